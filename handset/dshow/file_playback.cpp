// The handset's own playback of media files: a source over libavformat whose
// audio pin carries the file's coded audio as WAVEFORMATEX, and the handset's
// audio decoder over libavcodec that intelligent connect puts between that
// pin and the audio renderer. RenderFile uses them when no other handler is
// installed.
#include <algorithm>
#include <cmath>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "dshow_internal.h"
#include "file_playback.h"
#include "handset.h"
#include "windows.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace hs {
namespace dshow {
namespace {

constexpr CLSID kFileSourceClsid = {0x5A1E0C01, 0x7B1D, 0x4C6E, {0x9A, 0x30, 0x11, 0x52, 0x6D, 0x0E, 0x7A, 0x01}};
constexpr CLSID kAudioDecoderClsid = {0x5A1E0C02, 0x7B1D, 0x4C6E, {0x9A, 0x30, 0x11, 0x52, 0x6D, 0x0E, 0x7A, 0x02}};
#ifndef VFW_S_PARTIAL_RENDER
#define VFW_S_PARTIAL_RENDER ((HRESULT)0x00040242L)
#endif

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

REFERENCE_TIME toMediaTime(int64_t ts, AVRational base) {
  return av_rescale_q(ts, base, AVRational{1, 10000000});
}

class FileSource;

// One track of the file: its coded units, one per sample, stamped with
// stream times from 0 at every (re)start.
class FilePin : public CSourceStream, public CSourceSeeking {
 public:
  FilePin(FileSource* filter, HRESULT* hr, int index, const CMediaType& type, REFERENCE_TIME duration);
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
  FileSource* m_source;
  int m_index;
  CMediaType m_type;
  CCritSec m_seekLock;
  bool m_discontinuity = false;
};

class FileSource : public CSource {
 public:
  FileSource() : CSource("File Source", nullptr, kFileSourceClsid) {}
  ~FileSource() override { avformat_close_input(&m_fmt); }

  HRESULT Open(const std::string& hostPath) {
    if (avformat_open_input(&m_fmt, hostPath.c_str(), nullptr, nullptr) < 0) return VFW_E_UNSUPPORTED_STREAM;
    if (avformat_find_stream_info(m_fmt, nullptr) < 0) return VFW_E_UNSUPPORTED_STREAM;
    int made = 0;
    for (unsigned i = 0; i < m_fmt->nb_streams; ++i) {
      AVStream* st = m_fmt->streams[i];
      AVCodecParameters* par = st->codecpar;
      if (par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      CMediaType type;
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
      REFERENCE_TIME duration = 0;
      if (st->duration != AV_NOPTS_VALUE && st->duration > 0) duration = toMediaTime(st->duration, st->time_base);
      else if (m_fmt->duration > 0) duration = toMediaTime(m_fmt->duration, AVRational{1, AV_TIME_BASE});
      HRESULT hr = S_OK;
      new FilePin(this, &hr, static_cast<int>(i), type, duration);  // the filter owns its pins
      if (FAILED(hr)) return hr;
      ++made;
    }
    return made ? S_OK : VFW_E_UNSUPPORTED_STREAM;
  }

  // The next unit of the track, read under the filter's lock (the pins share
  // the demuxer). S_FALSE at the end of the file.
  HRESULT Next(int index, AVPacket* pkt) {
    CAutoLock l(&m_cStateLock);
    for (;;) {
      int r = av_read_frame(m_fmt, pkt);
      if (r == AVERROR_EOF) return S_FALSE;
      if (r < 0) return E_FAIL;
      if (pkt->stream_index == index) return S_OK;
      av_packet_unref(pkt);
    }
  }
  HRESULT Seek(int index, REFERENCE_TIME start) {
    CAutoLock l(&m_cStateLock);
    AVStream* st = m_fmt->streams[index];
    int64_t ts = av_rescale_q(start, AVRational{1, 10000000}, st->time_base);
    if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
    return av_seek_frame(m_fmt, index, ts, AVSEEK_FLAG_BACKWARD) < 0 && start > 0 ? E_FAIL : S_OK;
  }
  AVStream* stream(int index) { return m_fmt->streams[index]; }

 private:
  AVFormatContext* m_fmt = nullptr;
};

FilePin::FilePin(FileSource* filter, HRESULT* hr, int index, const CMediaType& type, REFERENCE_TIME duration)
    : CSourceStream("File Pin", hr, filter, u"Audio Out"),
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
      REFERENCE_TIME begin = pkt->pts == AV_NOPTS_VALUE ? 0 : toMediaTime(pkt->pts - first, st->time_base) - rtStart;
      REFERENCE_TIME end = begin + std::max<REFERENCE_TIME>(toMediaTime(pkt->duration, st->time_base), 1);
      s->SetTime(&begin, &end);
      s->SetDiscontinuity(m_discontinuity);
      s->SetSyncPoint(TRUE);
      m_discontinuity = false;
    }
  }
  av_packet_free(&pkt);
  return hr;
}

// Coded audio (MP3, AAC, AMR) to 16-bit interleaved PCM, one coded unit to
// one output sample.
class AudioDecoder : public CTransformFilter {
 public:
  AudioDecoder() : CTransformFilter("Audio Decoder", nullptr, kAudioDecoderClsid) {}
  ~AudioDecoder() override { close(); }

  HRESULT CheckInputType(const CMediaType* in) override {
    WAVEFORMATEX w;
    if (!waveFormat(in, &w)) return VFW_E_TYPE_NOT_ACCEPTED;
    return idOf(w.wFormatTag) != AV_CODEC_ID_NONE ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (FAILED(CheckInputType(in))) return VFW_E_TYPE_NOT_ACCEPTED;
    CMediaType mine;
    if (FAILED(GetMediaType(0, &mine))) return VFW_E_TYPE_NOT_ACCEPTED;
    return *out == mine ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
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
    close();
    WAVEFORMATEX w;
    const CMediaType& in = m_pInput->CurrentMediaType();
    if (!waveFormat(&in, &w)) return E_UNEXPECTED;
    const AVCodec* codec = avcodec_find_decoder(idOf(w.wFormatTag));
    if (!codec) return VFW_E_TYPE_NOT_ACCEPTED;
    m_ctx = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_ctx || !m_frame || !m_packet) return E_OUTOFMEMORY;
    m_ctx->thread_count = 1;
    m_ctx->sample_rate = static_cast<int>(w.nSamplesPerSec);
    av_channel_layout_default(&m_ctx->ch_layout, w.nChannels);
    if (w.cbSize && in.FormatLength() >= sizeof(WAVEFORMATEX) + w.cbSize) {
      m_ctx->extradata = static_cast<uint8_t*>(av_mallocz(w.cbSize + AV_INPUT_BUFFER_PADDING_SIZE));
      if (!m_ctx->extradata) return E_OUTOFMEMORY;
      std::memcpy(m_ctx->extradata, in.Format() + sizeof(WAVEFORMATEX), w.cbSize);
      m_ctx->extradata_size = w.cbSize;
    }
    if (avcodec_open2(m_ctx, codec, nullptr) < 0) return E_FAIL;
    m_channels = w.nChannels;
    return S_OK;
  }
  HRESULT StopStreaming() override {
    close();
    return S_OK;
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    if (!m_ctx) return E_UNEXPECTED;
    if (in->IsDiscontinuity() == S_OK) avcodec_flush_buffers(m_ctx);
    BYTE *src = nullptr, *dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    long length = in->GetActualDataLength();
    if (!src || !dst || length <= 0) return S_FALSE;
    if (av_new_packet(m_packet, static_cast<int>(length)) < 0) return E_OUTOFMEMORY;
    std::memcpy(m_packet->data, src, static_cast<size_t>(length));
    int sent = avcodec_send_packet(m_ctx, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0) return S_FALSE;  // a damaged unit is skipped
    size_t written = 0;
    size_t room = static_cast<size_t>(out->GetSize());
    while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
      written += convert(m_frame, dst + written, room - written);
      av_frame_unref(m_frame);
    }
    if (written == 0) return S_FALSE;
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
  // Interleaved 16-bit samples as ffmpeg's own conversion rounds them; what
  // does not fit the buffer is dropped.
  size_t convert(const AVFrame* f, BYTE* dst, size_t room) {
    int channels = f->ch_layout.nb_channels;
    if (channels != m_channels || f->nb_samples <= 0) return 0;
    size_t frames = std::min(static_cast<size_t>(f->nb_samples), room / (2u * channels));
    auto* o = reinterpret_cast<int16_t*>(dst);
    auto fmt = static_cast<AVSampleFormat>(f->format);
    bool planar = av_sample_fmt_is_planar(fmt);
    for (size_t i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) {
        size_t at = planar ? i : i * channels + c;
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
  void close() {
    avcodec_free_context(&m_ctx);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
  }
  AVCodecContext* m_ctx = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  int m_channels = 0;
};

}  // namespace

HRESULT CreateHandsetDecoders(std::vector<IBaseFilter*>* decoders) {
  auto* audio = new (std::nothrow) AudioDecoder;
  if (!audio) return E_OUTOFMEMORY;
  audio->NonDelegatingAddRef();
  decoders->push_back(audio);
  return S_OK;
}

HRESULT RenderMediaFile(IGraphBuilder* graph, LPCWSTR file) {
  char name[1024];
  char host[4096];
  if (WideCharToMultiByte(CP_UTF8, 0, file, -1, name, sizeof name, nullptr, nullptr) <= 0)
    return VFW_E_NOT_FOUND;
  if (HsHostPath(name, host, sizeof host) != 0) return VFW_E_NOT_FOUND;
  auto* source = new (std::nothrow) FileSource;
  if (!source) return E_OUTOFMEMORY;
  source->NonDelegatingAddRef();
  HRESULT hr = source->Open(host);
  if (SUCCEEDED(hr)) hr = graph->AddFilter(source, file);
  if (SUCCEEDED(hr)) {
    int rendered = 0;
    for (int i = 0; i < source->GetPinCount(); ++i)
      if (SUCCEEDED(graph->Render(source->GetPin(i)))) ++rendered;
    if (rendered == 0) {
      graph->RemoveFilter(source);
      hr = VFW_E_CANNOT_RENDER;
    } else {
      hr = rendered == source->GetPinCount() ? S_OK : VFW_S_PARTIAL_RENDER;
    }
  }
  source->Release();
  return hr;
}

}  // namespace dshow
}  // namespace hs
