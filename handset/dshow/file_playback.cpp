// The handset's own playback of media files: a source over libavformat whose
// pins carry the file's coded streams as the handset presents them (audio as
// WAVEFORMATEX, video as VIDEOINFOHEADER with the sample-entry code and the
// decoder configuration after it), and the handset's decoders over libavcodec
// (audio to 16-bit PCM, video to RGB565 through libswscale) that intelligent
// connect puts between those pins and the renderers. RenderFile uses them
// when no other handler is installed.
#include <algorithm>
#include <cmath>
#include <new>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dshow_internal.h"
#include "file_playback.h"
#include "handset.h"
#include "windows.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace hs {
namespace dshow {
namespace {

constexpr CLSID kAudioDecoderClsid = {0x5A1E0C02, 0x7B1D, 0x4C6E, {0x9A, 0x30, 0x11, 0x52, 0x6D, 0x0E, 0x7A, 0x02}};
#ifndef VFW_S_PARTIAL_RENDER
#define VFW_S_PARTIAL_RENDER ((HRESULT)0x00040242L)
#endif

constexpr CLSID kVideoDecoderClsid = {0x5A1E0C03, 0x7B1D, 0x4C6E, {0x9A, 0x30, 0x11, 0x52, 0x6D, 0x0E, 0x7A, 0x03}};
constexpr long kMaxPacket = 1 << 20;        // a larger coded unit is refused
constexpr long kMaxDecodedBytes = 1 << 20;  // room for one decoded audio frame

// The subtype of a WAVEFORMATEX format tag: the tag in the base GUID.
GUID audioSubtype(WORD tag) {
  if (tag == WAVE_FORMAT_PCM) return MEDIASUBTYPE_PCM;
  return GUID{tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

struct Codec {
  AVCodecID id;
  WORD tag;
};
const Codec kAudioCodecs[] = {
    {AV_CODEC_ID_MP3, 0x0055}, {AV_CODEC_ID_AAC, 0x00FF}, {AV_CODEC_ID_AMR_NB, 0x0057}};

// Video codecs by the sample-entry code the handset presents them with.
struct VideoCodec {
  AVCodecID id;
  const char* code;
};
const VideoCodec kVideoCodecs[] = {{AV_CODEC_ID_H264, "avc1"}, {AV_CODEC_ID_H264, "h264"},
                                   {AV_CODEC_ID_H264, "s264"}, {AV_CODEC_ID_MPEG4, "mp4v"},
                                   {AV_CODEC_ID_H263, "s263"}};

DWORD fourcc(const char* code) {
  return static_cast<DWORD>(static_cast<uint8_t>(code[0])) | static_cast<DWORD>(static_cast<uint8_t>(code[1])) << 8 |
         static_cast<DWORD>(static_cast<uint8_t>(code[2])) << 16 | static_cast<DWORD>(static_cast<uint8_t>(code[3])) << 24;
}
GUID videoSubtype(DWORD code) {
  return GUID{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
AVCodecID videoIdOf(DWORD code) {
  for (const VideoCodec& c : kVideoCodecs)
    if (fourcc(c.code) == code) return c.id;
  return AV_CODEC_ID_NONE;
}
DWORD videoCodeOf(AVCodecID id) {
  for (const VideoCodec& c : kVideoCodecs)
    if (c.id == id) return fourcc(c.code);
  return 0;
}

WORD tagOf(AVCodecID id) {
  for (const Codec& c : kAudioCodecs)
    if (c.id == id) return c.tag;
  return 0;
}
AVCodecID idOf(WORD tag) {
  for (const Codec& c : kAudioCodecs)
    if (c.tag == tag) return c.id;
  return AV_CODEC_ID_NONE;
}

// At least `count` buffers of `bytes`; a smaller grant fails the connection.
HRESULT askBuffers(IMemAllocator* a, ALLOCATOR_PROPERTIES* r, long count, long bytes) {
  r->cBuffers = std::max<long>(r->cBuffers, count);
  r->cbBuffer = std::max<long>(r->cbBuffer, bytes);
  ALLOCATOR_PROPERTIES got;
  HRESULT hr = a->SetProperties(r, &got);
  if (FAILED(hr)) return hr;
  return got.cbBuffer >= bytes && got.cBuffers >= count ? S_OK : E_FAIL;
}

// Times and sample counts from a file are kept this far from the ends of
// their range, so that sums of a few of them never overflow.
constexpr int64_t kFar = int64_t{1} << 62;

int64_t rescaled(int64_t value, AVRational from, AVRational to) {
  return std::clamp<int64_t>(av_rescale_q(value, from, to), -kFar, kFar);
}

REFERENCE_TIME toMediaTime(int64_t ts, AVRational base) { return rescaled(ts, base, AVRational{1, 10000000}); }

// A unit's timestamp from the track's first; one too far from it to tell
// counts as the first.
int64_t sinceFirst(int64_t pts, int64_t first) {
  int64_t d = 0;
  if (pts == AV_NOPTS_VALUE || __builtin_sub_overflow(pts, first, &d)) return 0;
  return d;
}

class FileSource;

// One track of the file: its coded units, one per sample, stamped with
// stream times from 0 at every (re)start.
class FilePin : public CSourceStream, public CSourceSeeking {
 public:
  FilePin(FileSource* filter, HRESULT* hr, int index, const CMediaType& type, REFERENCE_TIME duration,
          LPCWSTR name);
  DECLARE_IUNKNOWN_OF(CSourceStream)
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (IsEqualGUID(iid, IID_IMediaSeeking)) return CSourceSeeking::NonDelegatingQueryInterface(iid, object);
    return CSourceStream::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT GetMediaType(CMediaType* type) override {
    *type = m_type;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* r) override {
    return askBuffers(a, r, 4, kMaxPacket);
  }
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadStartPlay() override {
    m_discontinuity = true;
    return DeliverNewSegment(m_rtStart, m_rtStop, m_dRateSeeking);
  }
  HRESULT FillBuffer(IMediaSample* s) override;
  HRESULT ChangeStart() override {
    if (!ThreadExists()) return S_OK;
    DeliverBeginFlush();
    Stop();
    DeliverEndFlush();
    OnThreadCreate();
    return Run();
  }
  HRESULT ChangeStop() override { return S_OK; }
  HRESULT ChangeRate() override { return S_OK; }

 private:
  static void setAudioSpan(IMediaSample* s, const AVPacket* pkt, const AVStream* st, int64_t first,
                           REFERENCE_TIME rtStart);
  FileSource* m_source;
  int m_index;
  CMediaType m_type;
  CCritSec m_seekLock;
  bool m_discontinuity = false;
};

class FileSource : public CSource, public IFileSourceFilter {
 public:
  FileSource() : CSource("File Source", nullptr, CLSID_HsFileSource) {}
  ~FileSource() override {
    clearQueues();
    avformat_close_input(&m_fmt);
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (object && IsEqualGUID(iid, IID_IFileSourceFilter))
      return GetInterface(static_cast<IFileSourceFilter*>(this), object);
    return CSource::NonDelegatingQueryInterface(iid, object);
  }

  // ---- IFileSourceFilter: one file a filter, opened outside any graph run ----
  HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE*) override {
    if (!file) return E_POINTER;
    CAutoLock l(&m_cStateLock);
    if (m_fmt || !m_file.empty()) return E_UNEXPECTED;
    char name[1024];
    char host[4096];
    if (WideCharToMultiByte(CP_UTF8, 0, file, -1, name, sizeof name, nullptr, nullptr) <= 0) return VFW_E_NOT_FOUND;
    if (HsHostPath(name, host, sizeof host) != 0) return VFW_E_NOT_FOUND;
    m_file = file;
    return Open(host);
  }
  HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override {
    if (!file) return E_POINTER;
    *file = nullptr;
    CAutoLock l(&m_cStateLock);
    if (m_file.empty()) return E_FAIL;
    size_t bytes = (m_file.size() + 1) * sizeof(WCHAR);
    *file = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*file) return E_OUTOFMEMORY;
    std::memcpy(*file, m_file.c_str(), bytes);
    if (type) {
      std::memset(type, 0, sizeof *type);
      if (m_iPins > 0) CopyMediaType(type, &m_firstType);
    }
    return S_OK;
  }

  HRESULT Open(const std::string& hostPath) {
    if (avformat_open_input(&m_fmt, hostPath.c_str(), nullptr, nullptr) < 0) return VFW_E_UNSUPPORTED_STREAM;
    if (avformat_find_stream_info(m_fmt, nullptr) < 0) return VFW_E_UNSUPPORTED_STREAM;
    int made = 0;
    for (unsigned i = 0; i < m_fmt->nb_streams; ++i) {
      AVStream* st = m_fmt->streams[i];
      AVCodecParameters* par = st->codecpar;
      CMediaType type;
      REFERENCE_TIME duration = 0;
      if (st->duration != AV_NOPTS_VALUE && st->duration > 0) duration = toMediaTime(st->duration, st->time_base);
      else if (m_fmt->duration > 0) duration = toMediaTime(m_fmt->duration, AVRational{1, AV_TIME_BASE});
      if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        HRESULT hr = videoType(st, &type);
        if (hr == E_OUTOFMEMORY) return hr;
        if (FAILED(hr)) continue;
        m_queues[static_cast<int>(i)];
        new FilePin(this, &hr, static_cast<int>(i), type, duration, u"Video Out");
        if (FAILED(hr)) return hr;
        if (!made++) m_firstType = type;
        continue;
      }
      if (par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      WORD tag = par->codec_id == AV_CODEC_ID_PCM_S16LE ? WAVE_FORMAT_PCM : tagOf(par->codec_id);
      if (!tag || par->ch_layout.nb_channels < 1 || par->ch_layout.nb_channels > 8 || par->sample_rate <= 0)
        continue;
      size_t extra = tag == WAVE_FORMAT_PCM ? 0 : static_cast<size_t>(std::max(par->extradata_size, 0));
      if (extra > 0xFFFF - sizeof(WAVEFORMATEX)) continue;
      WAVEFORMATEX w{};
      w.wFormatTag = tag;
      w.nChannels = static_cast<WORD>(par->ch_layout.nb_channels);
      w.nSamplesPerSec = static_cast<DWORD>(par->sample_rate);
      w.wBitsPerSample = tag == WAVE_FORMAT_PCM ? 16 : 0;
      w.nBlockAlign = tag == WAVE_FORMAT_PCM ? static_cast<WORD>(2 * w.nChannels) : 1;
      w.nAvgBytesPerSec = tag == WAVE_FORMAT_PCM ? w.nSamplesPerSec * w.nBlockAlign
                                                 : static_cast<DWORD>(par->bit_rate / 8);
      w.cbSize = static_cast<WORD>(extra);
      type.SetType(&MEDIATYPE_Audio);
      GUID sub = audioSubtype(tag);
      type.SetSubtype(&sub);
      type.SetFormatType(&FORMAT_WaveFormatEx);
      BYTE* f = type.AllocFormatBuffer(static_cast<ULONG>(sizeof w + extra));
      if (!f) return E_OUTOFMEMORY;
      std::memcpy(f, &w, sizeof w);
      if (extra) std::memcpy(f + sizeof w, par->extradata, extra);
      HRESULT hr = S_OK;
      m_queues[static_cast<int>(i)];
      new FilePin(this, &hr, static_cast<int>(i), type, duration, u"Audio Out");  // the filter owns its pins
      if (FAILED(hr)) return hr;
      if (!made++) m_firstType = type;
    }
    return made ? S_OK : VFW_E_UNSUPPORTED_STREAM;
  }

  // VIDEOINFOHEADER with the sample-entry code as compression, the stream's
  // frame time, and the decoder configuration after it.
  static HRESULT videoType(AVStream* st, CMediaType* type) {
    AVCodecParameters* par = st->codecpar;
    DWORD code = videoCodeOf(par->codec_id);
    if (!code || par->width < 1 || par->width > 4096 || par->height < 1 || par->height > 4096) return E_FAIL;
    size_t extra = static_cast<size_t>(std::max(par->extradata_size, 0));
    if (extra > (1u << 20)) return E_FAIL;
    VIDEOINFOHEADER v{};
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) v.AvgTimePerFrame = av_rescale(10000000, rate.den, rate.num);
    v.dwBitRate = static_cast<DWORD>(std::max<int64_t>(par->bit_rate, 0));
    v.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    v.bmiHeader.biWidth = par->width;
    v.bmiHeader.biHeight = par->height;
    v.bmiHeader.biPlanes = 1;
    v.bmiHeader.biBitCount = 24;
    v.bmiHeader.biCompression = code;
    v.bmiHeader.biSizeImage = static_cast<DWORD>(kMaxPacket);
    type->SetType(&MEDIATYPE_Video);
    GUID sub = videoSubtype(code);
    type->SetSubtype(&sub);
    type->SetFormatType(&FORMAT_VideoInfo);
    BYTE* f = type->AllocFormatBuffer(static_cast<ULONG>(sizeof v + extra));
    if (!f) return E_OUTOFMEMORY;
    std::memcpy(f, &v, sizeof v);
    if (extra) std::memcpy(f + sizeof v, par->extradata, extra);
    return S_OK;
  }

  // The next unit of the track, under the filter's lock: the pins share the
  // demuxer, and units of another track read on the way wait in that track's
  // queue (a track nobody takes from keeps at most kMaxQueued). S_FALSE at
  // the end of the file.
  HRESULT Next(int index, AVPacket* pkt) {
    CAutoLock l(&m_cStateLock);
    m_consumed.insert(index);
    std::deque<AVPacket*>& mine = m_queues[index];
    if (!mine.empty()) {
      av_packet_move_ref(pkt, mine.front());
      av_packet_free(&mine.front());
      mine.pop_front();
      return S_OK;
    }
    for (;;) {
      int r = av_read_frame(m_fmt, pkt);
      if (r == AVERROR_EOF) return S_FALSE;
      if (r < 0) return E_FAIL;
      if (pkt->stream_index == index) return S_OK;
      auto other = m_queues.find(pkt->stream_index);
      if (other != m_queues.end() && other->second.size() < kMaxQueued) {
        AVPacket* kept = av_packet_alloc();
        if (kept) {
          av_packet_move_ref(kept, pkt);
          other->second.push_back(kept);
        }
      }
      av_packet_unref(pkt);
    }
  }
  // Every pin asks for its start when its stream (re)starts: the demuxer
  // moves once for all of them, unless this pin has read since it last did.
  HRESULT Seek(int index, REFERENCE_TIME start) {
    CAutoLock l(&m_cStateLock);
    if (start == m_epoch && !m_consumed.count(index)) return S_OK;
    m_epoch = start;
    m_consumed.clear();
    clearQueues();
    AVStream* st = m_fmt->streams[index];
    int64_t ts = av_rescale_q(start, AVRational{1, 10000000}, st->time_base);
    if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
    return av_seek_frame(m_fmt, index, ts, AVSEEK_FLAG_BACKWARD) < 0 && start > 0 ? E_FAIL : S_OK;
  }
  AVStream* stream(int index) { return m_fmt->streams[index]; }

 private:
  static constexpr size_t kMaxQueued = 4096;
  void clearQueues() {
    for (auto& q : m_queues)
      for (AVPacket*& p : q.second) av_packet_free(&p);
    for (auto& q : m_queues) q.second.clear();
  }
  AVFormatContext* m_fmt = nullptr;
  std::map<int, std::deque<AVPacket*>> m_queues;  // one per pin's track
  std::set<int> m_consumed;                       // tracks read since the last seek
  REFERENCE_TIME m_epoch = 0;
  std::u16string m_file;  // as Load was given it
  CMediaType m_firstType;
};

FilePin::FilePin(FileSource* filter, HRESULT* hr, int index, const CMediaType& type, REFERENCE_TIME duration,
                 LPCWSTR name)
    : CSourceStream("File Pin", hr, filter, name),
      CSourceSeeking("File Pin", static_cast<IPin*>(this), hr, &m_seekLock),
      m_source(filter),
      m_index(index),
      m_type(type) {
  m_rtDuration = duration;
  m_rtStop = duration;
}

HRESULT FilePin::OnThreadCreate() {
  REFERENCE_TIME start;
  {
    CAutoLock l(&m_seekLock);
    start = m_rtStart;
  }
  return m_source->Seek(m_index, start);
}

// An audio unit's media times say which of its decoded samples are played,
// counted in samples from the play position: before 0 lies the encoder's
// priming (or what precedes a seek target inside the unit); the stop is where
// the container says the padding of the last unit begins, and without such a
// word the unit plays to its last decoded sample (as ffmpeg does).
void FilePin::setAudioSpan(IMediaSample* s, const AVPacket* pkt, const AVStream* st, int64_t first,
                           REFERENCE_TIME rtStart) {
  int rate = st->codecpar->sample_rate;
  if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || rate <= 0 || pkt->pts == AV_NOPTS_VALUE) return;
  AVRational perSample{1, rate};
  LONGLONG from = rescaled(sinceFirst(pkt->pts, first), st->time_base, perSample) - av_rescale(rtStart, rate, 10000000);
  LONGLONG to = std::numeric_limits<LONGLONG>::max();
  size_t size = 0;
  const uint8_t* skip = av_packet_get_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, &size);
  if (skip && size >= 8 && pkt->duration > 0) {  // the discarded tail: 32 bits little-endian after the head's
    LONGLONG count = rescaled(pkt->duration, st->time_base, perSample);
    LONGLONG tail = static_cast<LONGLONG>(skip[4]) | skip[5] << 8 | skip[6] << 16 | static_cast<LONGLONG>(skip[7]) << 24;
    if (tail > 0 && count > 0) to = from + count - std::min(tail, count);
  }
  s->SetMediaTime(&from, &to);
}

HRESULT FilePin::FillBuffer(IMediaSample* s) {
  AVPacket* pkt = av_packet_alloc();
  if (!pkt) return E_OUTOFMEMORY;
  HRESULT hr = m_source->Next(m_index, pkt);
  if (hr == S_OK) {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    if (pkt->size <= 0 || pkt->size > s->GetSize() || !p) {
      hr = E_FAIL;
    } else {
      std::memcpy(p, pkt->data, static_cast<size_t>(pkt->size));
      s->SetActualDataLength(pkt->size);
      AVStream* st = m_source->stream(m_index);
      int64_t first = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
      REFERENCE_TIME rtStart;
      {
        CAutoLock l(&m_seekLock);
        rtStart = m_rtStart;
      }
      REFERENCE_TIME begin = toMediaTime(sinceFirst(pkt->pts, first), st->time_base) - rtStart;
      REFERENCE_TIME end = begin + std::max<REFERENCE_TIME>(toMediaTime(pkt->duration, st->time_base), 1);
      s->SetTime(&begin, &end);
      setAudioSpan(s, pkt, st, first, rtStart);
      // A unit that ends before the play position (after a seek, from the
      // key frame before it) is decoded but not shown.
      s->SetPreroll(end <= 0);
      s->SetDiscontinuity(m_discontinuity);
      s->SetSyncPoint(TRUE);
      m_discontinuity = false;
    }
  }
  av_packet_free(&pkt);
  return hr;
}

// What the handset's decoders share: a libavcodec decoder opened when
// streaming starts, fed one coded unit per input sample, and an output type
// of their own making.
class CodecFilter : public CTransformFilter {
 public:
  CodecFilter(ObjectName name, REFCLSID clsid) : CTransformFilter(name, nullptr, clsid) {}
  ~CodecFilter() override { close(); }

  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (FAILED(CheckInputType(in))) return VFW_E_TYPE_NOT_ACCEPTED;
    CMediaType mine;
    if (FAILED(GetMediaType(0, &mine))) return VFW_E_TYPE_NOT_ACCEPTED;
    return *out == mine ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT StopStreaming() override {
    close();
    return S_OK;
  }
  // A seek: nothing decoded before it comes out after it.
  HRESULT EndFlush() override {
    if (m_ctx) avcodec_flush_buffers(m_ctx);
    return CTransformFilter::EndFlush();
  }

 protected:
  // A new decoder with the stream's configuration bytes (when any).
  template <typename Setup>
  HRESULT openCodec(AVCodecID id, const BYTE* config, size_t length, Setup setup) {
    close();
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) return VFW_E_TYPE_NOT_ACCEPTED;
    m_ctx = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_ctx || !m_frame || !m_packet) return E_OUTOFMEMORY;
    m_ctx->thread_count = 1;
    if (config && length > 0 && length < (1u << 24)) {
      m_ctx->extradata = static_cast<uint8_t*>(av_mallocz(length + AV_INPUT_BUFFER_PADDING_SIZE));
      if (!m_ctx->extradata) return E_OUTOFMEMORY;
      std::memcpy(m_ctx->extradata, config, length);
      m_ctx->extradata_size = static_cast<int>(length);
    }
    setup(m_ctx);
    return avcodec_open2(m_ctx, codec, nullptr) < 0 ? E_FAIL : S_OK;
  }
  // Hands the sample's unit to the decoder: S_FALSE when there is nothing
  // to decode or the decoder refuses it (a damaged unit is skipped).
  HRESULT sendUnit(IMediaSample* in) {
    if (!m_ctx) return E_UNEXPECTED;
    BYTE* src = nullptr;
    in->GetPointer(&src);
    long length = in->GetActualDataLength();
    if (!src || length <= 0) return S_FALSE;
    if (av_new_packet(m_packet, static_cast<int>(length)) < 0) return E_OUTOFMEMORY;
    std::memcpy(m_packet->data, src, static_cast<size_t>(length));
    // The unit's stream time goes with it, to come back on the picture it becomes.
    REFERENCE_TIME start = 0, stop = 0;
    m_packet->pts = in->GetTime(&start, &stop) == S_OK ? start : AV_NOPTS_VALUE;
    int sent = avcodec_send_packet(m_ctx, m_packet);
    av_packet_unref(m_packet);
    return sent < 0 ? S_FALSE : S_OK;
  }
  void close() {
    avcodec_free_context(&m_ctx);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
  }
  AVCodecContext* m_ctx = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
};

// Coded audio (MP3, AAC, AMR) to 16-bit interleaved PCM, one coded unit to
// one output sample.
class AudioDecoder : public CodecFilter {
 public:
  AudioDecoder() : CodecFilter("Audio Decoder", kAudioDecoderClsid) {}

  HRESULT CheckInputType(const CMediaType* in) override {
    WAVEFORMATEX w;
    if (!waveFormat(in, &w)) return VFW_E_TYPE_NOT_ACCEPTED;
    return idOf(w.wFormatTag) != AV_CODEC_ID_NONE ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
    WAVEFORMATEX in;
    if (!waveFormat(&m_pInput->CurrentMediaType(), &in)) return E_UNEXPECTED;
    WAVEFORMATEX w{WAVE_FORMAT_PCM, in.nChannels, in.nSamplesPerSec,
                   in.nSamplesPerSec * 2u * in.nChannels, static_cast<WORD>(2 * in.nChannels), 16, 0};
    type->SetType(&MEDIATYPE_Audio);
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    type->SetFormatType(&FORMAT_WaveFormatEx);
    type->SetFormat(reinterpret_cast<BYTE*>(&w), sizeof w);
    type->SetSampleSize(kMaxDecodedBytes);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* r) override {
    return askBuffers(a, r, 2, kMaxDecodedBytes);
  }
  HRESULT StartStreaming() override {
    WAVEFORMATEX w;
    const CMediaType& in = m_pInput->CurrentMediaType();
    if (!waveFormat(&in, &w)) return E_UNEXPECTED;
    bool config = w.cbSize && in.FormatLength() >= sizeof(WAVEFORMATEX) + w.cbSize;
    m_channels = w.nChannels;
    m_rate = static_cast<int>(w.nSamplesPerSec);
    return openCodec(idOf(w.wFormatTag), config ? in.Format() + sizeof(WAVEFORMATEX) : nullptr, w.cbSize,
                     [&w](AVCodecContext* c) {
                       c->sample_rate = static_cast<int>(w.nSamplesPerSec);
                       av_channel_layout_default(&c->ch_layout, w.nChannels);
                     });
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    if (m_ctx && in->IsDiscontinuity() == S_OK) avcodec_flush_buffers(m_ctx);
    HRESULT hr = sendUnit(in);
    if (hr != S_OK) return hr;
    BYTE* dst = nullptr;
    out->GetPointer(&dst);
    if (!dst) return E_POINTER;
    // Media times on the unit say which decoded samples to play (see the
    // file source); without them every sample is.
    LONGLONG from = 0, to = 0;
    bool span = in->GetMediaTime(&from, &to) == S_OK && to >= from;
    from = std::clamp(from, -kFar, kFar);
    to = std::clamp(to, -kFar, kFar);
    LONGLONG at = from, firstKept = -1;
    size_t written = 0;
    size_t room = static_cast<size_t>(out->GetSize());
    while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
      LONGLONG n = std::max(m_frame->nb_samples, 0);
      LONGLONG skip = 0, keep = n;
      if (span) {
        skip = std::clamp<LONGLONG>(-at, 0, n);
        keep = std::clamp<LONGLONG>(to - at, 0, n) - skip;
        if (keep > 0 && firstKept < 0) firstKept = at + skip;
        at += n;
      }
      if (keep > 0)
        written += convert(m_frame, static_cast<size_t>(skip), static_cast<size_t>(keep), dst + written,
                           room - written);
      av_frame_unref(m_frame);
    }
    if (written == 0) return S_FALSE;
    REFERENCE_TIME start = 0, stop = 0;
    if (span && firstKept > from && in->GetTime(&start, &stop) == S_OK) {
      // The sample starts where its first kept sample plays.
      start += av_rescale(firstKept - from, 10000000, m_rate);
      stop = start + av_rescale(static_cast<int64_t>(written / (2u * m_channels)), 10000000, m_rate);
      out->SetTime(&start, &stop);
    }
    out->SetMediaTime(nullptr, nullptr);
    return out->SetActualDataLength(static_cast<long>(written));
  }

 private:
  static bool waveFormat(const CMediaType* t, WAVEFORMATEX* w) {
    if (!IsEqualGUID(t->majortype, MEDIATYPE_Audio) || !IsEqualGUID(t->formattype, FORMAT_WaveFormatEx) ||
        !t->pbFormat || t->cbFormat < sizeof(WAVEFORMATEX))
      return false;
    std::memcpy(w, t->pbFormat, sizeof *w);
    return w->nChannels >= 1 && w->nChannels <= 8 && w->nSamplesPerSec > 0 &&
           IsEqualGUID(t->subtype, audioSubtype(w->wFormatTag));
  }
  // Interleaved 16-bit samples as ffmpeg's own conversion rounds them, of
  // `count` samples from `first` on; what does not fit the buffer is dropped.
  size_t convert(const AVFrame* f, size_t first, size_t count, BYTE* dst, size_t room) {
    int channels = f->ch_layout.nb_channels;
    if (channels != m_channels || f->nb_samples <= 0 || first + count > static_cast<size_t>(f->nb_samples)) return 0;
    size_t frames = std::min(count, room / (2u * channels));
    auto* o = reinterpret_cast<int16_t*>(dst);
    auto fmt = static_cast<AVSampleFormat>(f->format);
    bool planar = av_sample_fmt_is_planar(fmt);
    for (size_t i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) {
        size_t at = planar ? first + i : (first + i) * channels + c;
        const uint8_t* plane = f->extended_data[planar ? c : 0];
        int16_t v = 0;
        switch (av_get_packed_sample_fmt(fmt)) {
          case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const int16_t*>(plane)[at]; break;
          case AV_SAMPLE_FMT_S32: v = static_cast<int16_t>(reinterpret_cast<const int32_t*>(plane)[at] >> 16); break;
          case AV_SAMPLE_FMT_FLT: {
            long s = lrintf(reinterpret_cast<const float*>(plane)[at] * 32768.0f);
            v = static_cast<int16_t>(std::clamp(s, -32768L, 32767L));
            break;
          }
          default: return 0;
        }
        o[i * channels + c] = v;
      }
    return frames * 2u * channels;
  }
  int m_channels = 0;
  int m_rate = 1;
};

// Coded video (H.264, MPEG-4, H.263) to top-down RGB565 pictures of the
// stream's own size, one coded unit to one picture.
class VideoDecoder : public CodecFilter {
 public:
  VideoDecoder() : CodecFilter("Video Decoder", kVideoDecoderClsid) {}
  ~VideoDecoder() override { sws_freeContext(m_sws); }

  HRESULT CheckInputType(const CMediaType* in) override {
    const VIDEOINFOHEADER* v = videoInfo(in);
    if (!v) return VFW_E_TYPE_NOT_ACCEPTED;
    return videoIdOf(v->bmiHeader.biCompression) != AV_CODEC_ID_NONE ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
    const VIDEOINFOHEADER* in = videoInfo(&m_pInput->CurrentMediaType());
    if (!in) return E_UNEXPECTED;
    VIDEOINFOHEADER v{};
    v.AvgTimePerFrame = in->AvgTimePerFrame;
    v.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    v.bmiHeader.biWidth = in->bmiHeader.biWidth;
    v.bmiHeader.biHeight = -std::abs(in->bmiHeader.biHeight);
    v.bmiHeader.biPlanes = 1;
    v.bmiHeader.biBitCount = 16;
    v.bmiHeader.biCompression = BI_BITFIELDS;
    v.bmiHeader.biSizeImage = static_cast<DWORD>(pictureBytes(in));
    DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    type->SetType(&MEDIATYPE_Video);
    type->SetSubtype(&MEDIASUBTYPE_RGB565);
    type->SetFormatType(&FORMAT_VideoInfo);
    BYTE* f = type->AllocFormatBuffer(sizeof v + sizeof masks);
    if (!f) return E_OUTOFMEMORY;
    std::memcpy(f, &v, sizeof v);
    std::memcpy(f + sizeof v, masks, sizeof masks);
    type->SetSampleSize(v.bmiHeader.biSizeImage);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* r) override {
    const VIDEOINFOHEADER* in = videoInfo(&m_pInput->CurrentMediaType());
    if (!in) return E_UNEXPECTED;
    // Three: a unit that completes two pictures fills a second while the renderer holds one.
    return askBuffers(a, r, 3, static_cast<long>(pictureBytes(in)));
  }
  HRESULT StartStreaming() override {
    const CMediaType& in = m_pInput->CurrentMediaType();
    const VIDEOINFOHEADER* v = videoInfo(&in);
    if (!v) return E_UNEXPECTED;
    m_width = v->bmiHeader.biWidth;
    m_height = std::abs(v->bmiHeader.biHeight);
    m_frameTime = v->AvgTimePerFrame > 0 ? v->AvgTimePerFrame : 1;
    // Pictures come out in presentation order: a stream that reorders them (B-frames) holds
    // some back, which the end of the stream drains.
    return openCodec(videoIdOf(v->bmiHeader.biCompression), in.Format() + sizeof(VIDEOINFOHEADER),
                     in.FormatLength() - sizeof(VIDEOINFOHEADER), [](AVCodecContext*) {});
  }
  // Each picture the unit completes, in presentation order and stamped with the time of the unit
  // it was coded in: all but the last in buffers of their own, the last in `out`.
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    HRESULT hr = sendUnit(in);
    if (hr != S_OK) return hr;
    return deliverPictures(out);
  }
  HRESULT EndOfStream() override {
    if (m_ctx && avcodec_send_packet(m_ctx, nullptr) == 0) {
      // The pictures still held for reordering.
      IMediaSample* out = nullptr;
      if (SUCCEEDED(m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0)) && out) {
        if (deliverPictures(out) == S_OK) m_pOutput->Deliver(out);
        out->Release();
      }
    }
    return CodecFilter::EndOfStream();
  }

 private:
  static const VIDEOINFOHEADER* videoInfo(const CMediaType* t) {
    if (!IsEqualGUID(t->majortype, MEDIATYPE_Video) || !IsEqualGUID(t->formattype, FORMAT_VideoInfo) ||
        !t->pbFormat || t->cbFormat < sizeof(VIDEOINFOHEADER))
      return nullptr;
    auto* v = reinterpret_cast<const VIDEOINFOHEADER*>(t->pbFormat);
    const BITMAPINFOHEADER& b = v->bmiHeader;
    if (b.biWidth < 1 || b.biWidth > 4096 || b.biHeight == 0 || b.biHeight < -4096 || b.biHeight > 4096 ||
        (b.biWidth & 1))
      return nullptr;
    return v;
  }
  static size_t pictureBytes(const VIDEOINFOHEADER* v) {
    return static_cast<size_t>(v->bmiHeader.biWidth) * std::abs(v->bmiHeader.biHeight) * 2;
  }
  // Converts the decoded picture into the sample and stamps it; false when it is not shown: of
  // another size than the negotiated one, or ending before the play position (decoded, after a
  // seek, for the pictures after it).
  bool fill(const AVFrame* f, IMediaSample* s) {
    BYTE* dst = nullptr;
    s->GetPointer(&dst);
    REFERENCE_TIME start = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    if (start == AV_NOPTS_VALUE) start = 0;
    REFERENCE_TIME stop = start + m_frameTime;
    if (!dst || stop <= 0 || f->width != m_width || f->height != m_height ||
        static_cast<size_t>(s->GetSize()) < static_cast<size_t>(m_width) * m_height * 2)
      return false;
    m_sws = sws_getCachedContext(m_sws, m_width, m_height, static_cast<AVPixelFormat>(f->format), m_width, m_height,
                                 AV_PIX_FMT_RGB565LE, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_sws) return false;
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    int strides[4] = {m_width * 2, 0, 0, 0};
    sws_scale(m_sws, f->data, f->linesize, 0, m_height, planes, strides);
    s->SetTime(&start, &stop);
    s->SetPreroll(FALSE);
    s->SetActualDataLength(m_width * m_height * 2);
    return true;
  }
  // The pictures the decoder has ready: S_OK when the last of them is in `out`, S_FALSE when
  // `out` holds none. Each shown one ready before it goes out first, in a buffer of its own.
  HRESULT deliverPictures(IMediaSample* out) {
    bool filled = false;
    while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
      if (filled) {
        IMediaSample* earlier = nullptr;
        HRESULT hr = m_pOutput->GetDeliveryBuffer(&earlier, nullptr, nullptr, 0);
        if (FAILED(hr) || !earlier) {
          av_frame_unref(m_frame);
          return FAILED(hr) ? hr : E_FAIL;
        }
        BYTE *from = nullptr, *to = nullptr;
        out->GetPointer(&from);
        earlier->GetPointer(&to);
        REFERENCE_TIME start = 0, stop = 0;
        out->GetTime(&start, &stop);
        long bytes = out->GetActualDataLength();
        std::memcpy(to, from, static_cast<size_t>(bytes));
        earlier->SetTime(&start, &stop);
        earlier->SetActualDataLength(bytes);
        earlier->SetSyncPoint(TRUE);
        hr = m_pOutput->Deliver(earlier);
        earlier->Release();
        if (hr != S_OK) {
          av_frame_unref(m_frame);
          return hr;
        }
      }
      filled = fill(m_frame, out);
      av_frame_unref(m_frame);
    }
    return filled ? S_OK : S_FALSE;
  }
  SwsContext* m_sws = nullptr;
  int m_width = 0, m_height = 0;
  REFERENCE_TIME m_frameTime = 1;
};

}  // namespace

HRESULT CreateHandsetDecoders(std::vector<IBaseFilter*>* decoders) {
  auto* audio = new (std::nothrow) AudioDecoder;
  if (!audio) return E_OUTOFMEMORY;
  audio->NonDelegatingAddRef();
  decoders->push_back(audio);
  auto* video = new (std::nothrow) VideoDecoder;
  if (!video) return E_OUTOFMEMORY;
  video->NonDelegatingAddRef();
  decoders->push_back(video);
  return S_OK;
}

namespace {

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A class id as the registry writes it: "{8-4-4-4-12}" in hexadecimal digits.
bool parseClassId(const char16_t* text, CLSID* out) {
  static const int kGroups[] = {8, 4, 4, 4, 12};
  uint8_t bytes[16];
  int n = 0;
  const char16_t* p = text;
  if (*p++ != u'{') return false;
  for (int g = 0; g < 5; ++g) {
    if (g && *p++ != u'-') return false;
    for (int d = 0; d < kGroups[g]; d += 2, ++n) {
      int hi = hexDigit(p[0]), lo = hi < 0 ? -1 : hexDigit(p[1]);
      if (lo < 0) return false;
      bytes[n] = static_cast<uint8_t>(hi << 4 | lo);
      p += 2;
    }
  }
  if (p[0] != u'}' || p[1] != 0) return false;
  out->Data1 = static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
  out->Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  out->Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  std::memcpy(out->Data4, bytes + 8, 8);
  return true;
}

// The source class registered for the file's extension, when there is one:
// HKCR "\Media Type\Extensions\<.ext>", string value "Source Filter".
bool registeredSource(LPCWSTR file, CLSID* clsid) {
  const char16_t* dot = nullptr;
  for (const char16_t* p = file; *p; ++p) {
    if (*p == u'.') dot = p;
    else if (*p == u'\\' || *p == u'/') dot = nullptr;
  }
  if (!dot || !dot[1]) return false;
  std::u16string key = u"\\Media Type\\Extensions\\";
  key += dot;
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  WCHAR value[64] = {};
  DWORD type = 0, bytes = sizeof value - sizeof(WCHAR);  // room for the terminator, stored or not
  LONG rc = RegQueryValueExW(k, u"Source Filter", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS && type == REG_SZ && parseClassId(value, clsid);
}

// Adds the source under the file's name and renders each of its output
// pins; a source none of whose pins renders leaves the graph again.
HRESULT renderSource(IGraphBuilder* graph, IBaseFilter* source, LPCWSTR file) {
  HRESULT hr = graph->AddFilter(source, file);
  if (FAILED(hr)) return hr;
  std::vector<IPin*> outputs;
  IEnumPins* pins = nullptr;
  if (SUCCEEDED(source->EnumPins(&pins)) && pins) {
    IPin* p = nullptr;
    ULONG got = 0;
    while (pins->Next(1, &p, &got) == S_OK && got == 1) {
      PIN_DIRECTION d = PINDIR_INPUT;
      p->QueryDirection(&d);
      if (d == PINDIR_OUTPUT) outputs.push_back(p);
      else p->Release();
    }
    pins->Release();
  }
  size_t rendered = 0;
  for (IPin* p : outputs) {
    if (SUCCEEDED(graph->Render(p))) ++rendered;
    p->Release();
  }
  if (rendered == 0) {
    graph->RemoveFilter(source);
    return VFW_E_CANNOT_RENDER;
  }
  return rendered == outputs.size() ? S_OK : VFW_S_PARTIAL_RENDER;
}

// A source of the class registered for the file's extension, loaded with
// the file: VFW_E_NOT_FOUND when none is registered, a failure when the
// class cannot be made, cannot load the file or renders nothing.
HRESULT renderThroughRegistered(IGraphBuilder* graph, LPCWSTR file) {
  CLSID clsid;
  if (!registeredSource(file, &clsid)) return VFW_E_NOT_FOUND;
  IBaseFilter* source = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&source));
  if (FAILED(hr) || !source) return FAILED(hr) ? hr : E_NOINTERFACE;
  IFileSourceFilter* loader = nullptr;
  hr = source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&loader));
  if (SUCCEEDED(hr) && loader) {
    hr = loader->Load(file, nullptr);
    loader->Release();
    if (SUCCEEDED(hr)) hr = renderSource(graph, source, file);
  } else if (SUCCEEDED(hr)) {
    hr = E_NOINTERFACE;
  }
  source->Release();
  return hr;
}

}  // namespace

HRESULT CreateFileSource(IBaseFilter** source) {
  auto* f = new (std::nothrow) FileSource;
  if (!f) return E_OUTOFMEMORY;
  f->NonDelegatingAddRef();
  *source = f;
  return S_OK;
}

// A class registered for the extension first, as the platform does; the
// handset's own source when none is, or when that class does not play it.
HRESULT RenderMediaFile(IGraphBuilder* graph, LPCWSTR file) {
  HRESULT hr = renderThroughRegistered(graph, file);
  if (SUCCEEDED(hr)) return hr;
  auto* source = new (std::nothrow) FileSource;
  if (!source) return E_OUTOFMEMORY;
  source->NonDelegatingAddRef();
  hr = source->Load(file, nullptr);
  if (SUCCEEDED(hr)) hr = renderSource(graph, source, file);
  source->Release();
  return hr;
}

}  // namespace dshow
}  // namespace hs
