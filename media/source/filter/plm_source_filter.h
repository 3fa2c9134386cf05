// The source filter of the system's own content: a DirectShow source filter over the demuxer,
// with one output pin per chosen track, and the source level of the filter contract that the
// player's graph builder speaks to.
#pragma once
#include <cstdint>

#include "mvx_filter.h"
#include "mvx_player.h"
#include "plm_demuxer.h"
#include "streams.h"

class CPlmSourceFilter;

// The source level's GetPin under another name, since the DirectShow base filter has a GetPin
// of the same signature with its own result type.
class CMvxSourcePinLevel : public CMvxSourceFilterBase {
 public:
  IPin* GetPin(int32_t index) final { return GetOutputPin(index); }
  virtual IPin* GetOutputPin(int32_t index) = 0;
};

// An output pin: pushes its track's samples from its own thread, with stream times from 0 at
// every (re)start, and answers seeking of its own.
class CPlmSourceStream : public CSourceStream, public CSourceSeeking {
 public:
  CPlmSourceStream(ObjectName objectName, HRESULT* result, CPlmSourceFilter* filter, LPCWSTR pinName,
                   uint32_t track);
  ~CPlmSourceStream() override;
  DECLARE_IUNKNOWN_OF(CSourceStream)
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT Notify(IBaseFilter*, Quality) override { return S_OK; }

  void SetType(const CMediaType& type) { m_type = type; }
  void SetRtDuration(int32_t ms);

  using CSourceStream::GetMediaType;
  HRESULT GetMediaType(CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadStartPlay() override;
  HRESULT SetRate(double rate) override;

 protected:
  HRESULT ChangeStart() override;
  HRESULT ChangeStop() override;
  HRESULT ChangeRate() override { return S_OK; }
  HRESULT UpdateFromSeek();

 private:
  void MarkPlayedPart(IMediaSample* sample, const PlmPlacement& placed);
  CPlmSourceFilter* m_pPlmFilter;
  uint32_t m_track;
  BYTE m_bDiscontinuity = 0;
  // The next sample is the first since the stream (re)started.
  bool m_bFirstSample = true;
  // Where stream time 0 lies on the movie's time line, once the first sample has set it.
  REFERENCE_TIME m_rtBase = 0;
  REFERENCE_TIME m_rtCurrentPosition = 0;
  REFERENCE_TIME m_rtSampleTime = 0;
  REFERENCE_TIME m_rtMediaStart = 0, m_rtMediaEnd = 0;
  REFERENCE_TIME m_rtSampleStart = 0, m_rtSampleEnd = 0;
  CCritSec m_cSharedState;
  CMediaType m_type;
};

class CPlmSourceFilter : public CMvxSourcePinLevel, public CSource {
 public:
  CPlmSourceFilter();
  ~CPlmSourceFilter() override;

  // Common level.
  void Init(int32_t mode, const MvxFilterCanvas* canvas) override;
  void Term() override {}
  void Destroy() override { delete this; }
  LPCWSTR GetName() override;
  HRESULT QueryInterfaceX(REFIID iid, void** out) override;
  void SetCallback(MvxFilterCallback callback, void* context) override {
    m_callback = callback;
    m_callbackContext = context;
  }

  // Source level.
  HRESULT OpenResource(LPCWSTR url, int32_t flag) override;
  int32_t IGetContentsInfo(MvxProperty* property) override;
  int32_t GetPinCount() override { return CSource::GetPinCount(); }
  IPin* GetOutputPin(int32_t index) override;
  int32_t GetComponentID(int32_t kind) override;
  int64_t GetDuration() override;
  int64_t GetSeekPosition() override { return m_lastPosition; }
  HRESULT SetPosition(int64_t ms) override;
  void SetRotation(int32_t degrees) override { m_rotation = degrees; }

  // The DirectShow side.
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT CreateAudioOutputpin();
  HRESULT CreateVideoOutputpin();
  // Fills one media sample of a pin's track; 38 at the end of the track. `placement`, when given,
  // receives where the sample lies against the part of the track its edit list plays.
  HRESULT FetchSample(uint32_t track, IMediaSample* sample, PlmPlacement* placement = nullptr);
  // A pin's stream restarts after a seek: its track goes back to where the seek put it.
  void RestartTrack(uint32_t track);
  // The code's characters from the most significant byte, others as "."; null below length 1.
  static char* FourCCToText(uint32_t code, int length);

  const BYTE* AudioFormat() const { return m_audioFormat; }
  const BYTE* VideoFormat() const { return m_videoFormat; }

 private:
  void PictureSize(DemuxVideoInfo* info);

  CPlmDemuxer* m_demuxer = nullptr;
  BYTE* m_audioFormat = nullptr;
  BYTE* m_videoFormat = nullptr;
  MvxFilterCallback m_callback = nullptr;
  void* m_callbackContext = nullptr;
  int32_t m_rotation = 90;
  int32_t m_mode = 65535;
  MvxFilterCanvas m_canvas{};
  int64_t m_lastPosition = 0;
};

// FetchSample's answer at the end of a track.
constexpr HRESULT kPlmEndOfTrack = 38;
