// The source filter's view of one MP4/3GP file: it picks one audio and one video track,
// recognises their codecs, keeps their decoder configurations and hands out their samples with
// start and end times in milliseconds, one sample read ahead per track.
#pragma once
#include <cstdint>
#include <vector>

#include "aac_info.h"
#include "objbase.h"
#include "m4_api.h"
#include "resource_impl.h"

// Codec ids, indexes into the codec type names.
enum PlmCodecId : uint32_t {
  kPlmCodecNone = 0,
  kPlmCodecMp3 = 10,
  kPlmCodecAac = 14,
  kPlmCodecAacPlus = 15,
  kPlmCodecEvrc = 17,
  kPlmCodecAmrWb = 18,
  kPlmCodecAmrNb = 19,
  kPlmCodecMpeg4 = 23,
  kPlmCodecH263 = 24,
  kPlmCodecH264 = 25,
};
constexpr uint32_t kPlmCodecNameCount = 26;
// Thirteen-byte zero-padded names by codec id.
extern const char kPlmCodecTypeNames[kPlmCodecNameCount][13];

struct VideoFormatRecord {
  const char* videoTypeName = nullptr;  // into kPlmCodecTypeNames
  uint8_t* data = nullptr;              // owned (M4_Alloc): the configuration as kept
  uint32_t length = 0;
  const char* audioTypeName = nullptr;
};

struct DemuxVideoInfo {
  uint32_t trackNumber = 0;  // 0: no video track
  uint32_t sampleCount = 0;
  uint32_t nextSample = 1;
  uint32_t bitRate = 0;
  uint32_t codecId = 0;
  uint32_t timeScale = 0;
  uint64_t duration = 0;  // ms
  uint32_t frameRate = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  int reset = 0;
  VideoFormatRecord* format = nullptr;  // owned
};

// Where a delivered sample (or run of audio samples) lies against the part of its track that the
// edit list plays, in 100-ns units.
struct PlmPlacement {
  int64_t start = 0;     // where the sample's start is shown on the movie's time line (negative: before it)
  int64_t partAt = 0;    // where the part it belongs to is shown (an empty edit before it delays it)
  int64_t since = 0;     // where the track was last positioned on that line (0 until a seek)
  int64_t length = 0;    // the sample's own time
  int64_t keepFrom = 0;  // the part of that time inside the played part, from the sample's start
  int64_t keepTo = 0;
  // The played part starts after the sample's start or ends before its decoded end (which may
  // run past its time: the last frame of sound decodes whole).
  bool cut = false;
  // The sample is the first the track delivers of an edit it jumped to: its time follows from
  // where that edit is shown, not from the samples before it.
  bool jump = false;
};

// The parts of a track that its edit list plays, on the time line of the track's sample times.
struct PlayedSpan {
  // The edit list leaves out some of the media, or plays it in more than one part.
  bool edited = false;
  // At least one once set: without a list, the whole media shown from 0.
  std::vector<PlayedEdit> parts{PlayedEdit()};
  size_t current = 0;     // the part being delivered
  bool jumped = false;    // the next sample delivered is the first of the current part
  int64_t since = 0;      // where the last seek put the track, in 100-ns units
  uint64_t shift = 0;     // where the first sample starts on the sample time line
  uint64_t trackEnd = 0;  // where the last sample ends
  const PlayedEdit& part() const { return parts[current]; }
};

class CPlmDemuxer {
 public:
  CPlmDemuxer();
  ~CPlmDemuxer();
  CPlmDemuxer(const CPlmDemuxer&) = delete;
  CPlmDemuxer& operator=(const CPlmDemuxer&) = delete;

  void SetMode(int mode) { m_mode = mode; }
  int Mode() const { return m_mode; }

  // Opens the URL as a file resource and chooses the tracks.
  HRESULT Open(const WCHAR* url);
  // The same over a resource already open, which the demuxer then owns (closes and destroys).
  HRESULT OpenResource(ResourceImpl* resource);

  DemuxAudioInfo* AudioInfo() { return &m_audio; }
  DemuxVideoInfo* VideoInfo() { return &m_video; }
  uint32_t AudioTrack() const { return m_audio.trackNumber; }
  uint32_t VideoTrack() const { return m_video.trackNumber; }

  HRESULT GetDecoderConfigSize(uint32_t track, uint32_t* length);
  // The bytes a pin puts into its media type; the copied length, or 0 unless `length` is exactly
  // what GetDecoderConfigSize reports.
  uint32_t GetDecoderConfig(uint32_t track, uint8_t* buffer, uint32_t length);

  // 1 with a sample (or a run of audio samples) in the buffer, 0 at the end of the track or on
  // failure. *length is the buffer's capacity on entry and the delivered length on return.
  int GetSample(uint32_t track, uint8_t* buffer, uint32_t* length, uint32_t* startMs, uint32_t* endMs,
                int* sync);
  // Where the sample GetSample delivered last for the track lies against the played part.
  PlmPlacement LastPlacement(uint32_t track) const;
  HRESULT SetPosition(int64_t ms);
  // Positions the track again where the last SetPosition put it, when it was asked to keep that
  // place (KeepSeekTargets) and has not been restarted there since: a pin whose stream is
  // restarted after a seek read, and lost in the flush, what it had been positioned at.
  void RestartTrack(uint32_t track);
  // Whether SetPosition keeps its places for RestartTrack (while the pins wait for the flush
  // that follows a seek) or forgets them (nothing will flush what the tracks read next).
  void KeepSeekTargets(bool keep) { m_keepSeekTargets = keep; }
  uint64_t GetDuration() const;
  // The most bytes GetSample delivers for one video sample: the largest sample as delivered (NAL
  // length fields become 4-byte start codes), with the configuration mode 0 puts in front.
  uint32_t LargestVideoDelivery() const;
  // Whether the video track's pictures are decoded in another order than they are shown in.
  bool VideoReordered() const;
  int32_t GetComponentID(int32_t kind) const;
  // Whether the delivered bytes of a video sample begin a picture that needs no other.
  bool IsSyncSample(const uint8_t* data, uint32_t length) const;

 private:
  void Close();
  void SelectTrack(uint32_t track, uint32_t handler);
  HRESULT SetAudioInfo();
  HRESULT SetAudioFormat();
  HRESULT SetVideoInfo();
  HRESULT SetVideoFormat();
  HRESULT SetH263Format();
  HRESULT SetVideoConfigFormat();
  void BuildAnnexBConfig();
  uint32_t ToMilliseconds(uint32_t track, uint32_t time) const;
  uint64_t TrackDurationMs(uint32_t track) const;
  uint32_t ComputeFrameRate() const;
  bool ReadSample(uint32_t track, uint32_t number, SampleRecord* sample);
  void DropPending(SampleRecord* sample);
  int GetVideoSample(uint8_t* buffer, uint32_t* length, uint32_t* startMs, uint32_t* endMs, int* sync);
  int GetAudioSample(uint8_t* buffer, uint32_t* length, uint32_t* startMs, uint32_t* endMs);
  bool CopyVideoSample(const SampleRecord* sample, uint8_t* buffer, uint32_t capacity, uint32_t* written);
  bool SampleIsSync(const SampleRecord* sample, const uint8_t* delivered, uint32_t length) const;
  void SetPlayedSpan(uint32_t track, PlayedSpan* span, uint64_t* durationMs);
  // The placement of samples from `first` to `next` (sample times) of a track.
  static PlmPlacement Place(PlayedSpan& span, uint32_t timeScale, uint64_t first, uint64_t next);
  // When a delivery reaching `next` ends the current part and another follows, the track goes on
  // at that part's start (`preroll` samples earlier, a video track from the key frame before it);
  // the end of the delivery becomes the part's end. False when the track goes on as it is.
  bool NextPart(uint32_t track, PlayedSpan& span, uint32_t* nextSample, SampleRecord* pending, uint64_t next,
                uint32_t preroll, uint32_t* endMs);
  // The part of the span shown at `ms`, after a seek.
  static void PartAt(PlayedSpan& span, uint32_t timeScale, int64_t ms);
  // Where the track's last sample ends, in ms.
  uint32_t TrackEndMs(uint32_t track, const PlayedSpan& span) const;
  HRESULT SetPosition4Video(int64_t ms, uint32_t* shownAt);
  HRESULT SetPosition4Audio(int64_t ms);

  ResourceImpl* m_resource = nullptr;
  MovieRecord* m_movie = nullptr;
  int m_firstVideo = 1;
  int m_firstAudio = 1;
  DemuxAudioInfo m_audio;
  DemuxVideoInfo m_video;
  SampleRecord* m_pendingAudio = nullptr;
  SampleRecord* m_pendingVideo = nullptr;
  int m_mode = 65535;
  // H.264: the size of each NAL unit's length field (from the configuration record) and the
  // parameter sets with start codes that the pins and the mode-0 prefix carry.
  uint32_t m_nalLengthSize = 4;
  uint8_t* m_annexB = nullptr;
  uint32_t m_annexBLength = 0;
  // Where the last SetPosition put each track (0: nowhere to restart at).
  bool m_keepSeekTargets = false;
  uint32_t m_videoSeekSample = 0;
  uint32_t m_audioSeekSample = 0;
  size_t m_videoSeekPart = 0;
  size_t m_audioSeekPart = 0;
  PlayedSpan m_audioPlayed;
  PlayedSpan m_videoPlayed;
  PlmPlacement m_audioPlaced;
  PlmPlacement m_videoPlaced;
  // Whether the video track has a sync sample table to take sync flags from.
  bool m_videoSyncTable = false;
};
