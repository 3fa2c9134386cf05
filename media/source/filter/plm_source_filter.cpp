// The source filter object: opening the media through the demuxer, the pins with their media
// types and format blocks, the builder's questions and the samples the pins fetch.
#include "plm_source_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "videokit.h"

namespace {

const char16_t kFilterName[] = u"Ostrel PLM Source Filter";
constexpr CLSID kClsidPlmSource = {0x082FB1AE, 0x7DBF, 0x4CF9, {0xA5, 0x42, 0x9F, 0x2B, 0x74, 0xCA, 0x0E, 0xFA}};
// The video pin's subtype outside display mode 0.
constexpr GUID kVideoSubtype = {0xE436EB8E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

constexpr uint32_t kAudioSampleSize = 65535;

void PutFourCC(BYTE* at, const char (&code)[5]) { std::memcpy(at, code, 4); }

template <class T>
void Put(BYTE* block, size_t offset, T value) {
  std::memcpy(block + offset, &value, sizeof value);
}

}  // namespace

CPlmSourceFilter::CPlmSourceFilter() : CSource("Ostrel PLM Source Filter", nullptr, kClsidPlmSource) {}

CPlmSourceFilter::~CPlmSourceFilter() {
  {
    // A pin's thread still fetching (the filter released while not stopped) finishes first; the
    // pins' threads end with the base filter.
    CAutoLock lock(pStateLock());
    delete m_demuxer;
    m_demuxer = nullptr;
  }
  std::free(m_audioFormat);
  std::free(m_videoFormat);
  m_audioFormat = m_videoFormat = nullptr;
}

void CPlmSourceFilter::Init(int32_t mode, const MvxFilterCanvas* canvas) {
  m_mode = mode;
  if (canvas) {
    m_rotation = canvas->m_nRotation;
    m_canvas = *canvas;
  }
}

LPCWSTR CPlmSourceFilter::GetName() { return kFilterName; }

HRESULT CPlmSourceFilter::QueryInterfaceX(REFIID iid, void** out) {
  if (!out || !IsEqualGUID(iid, IID_IBaseFilter)) return E_FAIL;
  *out = static_cast<IBaseFilter*>(this);
  return S_OK;
}

HRESULT CPlmSourceFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  HRESULT hr = CSource::NonDelegatingQueryInterface(iid, object);
  if (FAILED(hr) || !*object) return FAILED(hr) ? hr : E_NOINTERFACE;
  static const IID* const granted[] = {&IID_IUnknown,      &IID_IMediaSeeking,      &IID_IAsyncReader,
                                       &IID_IMediaPosition, &IID_IAMFilterMiscFlags, &IID_IVideoWindow,
                                       &IID_IBasicAudio,    &IID_IBasicVideo};
  for (const IID* id : granted)
    if (IsEqualGUID(iid, *id)) return hr;
  // The base produced an interface the filter does not hand out: the reference goes back.
  static_cast<IUnknown*>(*object)->Release();
  *object = nullptr;
  return E_NOINTERFACE;
}

IPin* CPlmSourceFilter::GetOutputPin(int32_t index) {
  CBasePin* pin = CSource::GetPin(index);
  return pin ? static_cast<IPin*>(pin) : nullptr;
}

int32_t CPlmSourceFilter::GetComponentID(int32_t kind) { return m_demuxer ? m_demuxer->GetComponentID(kind) : -1; }

int64_t CPlmSourceFilter::GetDuration() { return m_demuxer ? static_cast<int64_t>(m_demuxer->GetDuration()) : 0; }

HRESULT CPlmSourceFilter::SetPosition(int64_t ms) {
  if (!m_demuxer) return E_FAIL;
  CAutoLock lock(pStateLock());
  m_lastPosition = ms;
  // A paused graph's pins wait in delivery: the seek that follows flushes them, and what they
  // read at the new place meanwhile is flushed with it. Each track then goes back to that place
  // when its pin restarts (RestartTrack).
  m_demuxer->KeepSeekTargets(m_State == State_Paused);
  return m_demuxer->SetPosition(ms);
}

void CPlmSourceFilter::RestartTrack(uint32_t track) {
  CAutoLock lock(pStateLock());
  if (m_demuxer) m_demuxer->RestartTrack(track);
}

HRESULT CPlmSourceFilter::OpenResource(LPCWSTR url, int32_t) {
  if (!url) return E_POINTER;
  auto* demuxer = new (std::nothrow) CPlmDemuxer();
  if (!demuxer) return E_POINTER;
  demuxer->SetMode(m_mode);
  HRESULT hr = demuxer->Open(url);
  if (FAILED(hr)) {
    delete demuxer;
    return hr;
  }
  {
    // A reopen replaces the demuxer the pins fetch from; the one it replaces goes now.
    CAutoLock lock(pStateLock());
    delete m_demuxer;
    m_demuxer = demuxer;
  }
  // The pins of the first open stay for a reopen of the same media.
  if (CSource::GetPinCount() > 0) return S_OK;
  if (m_demuxer->AudioTrack() != 0) hr = CreateAudioOutputpin();
  if (SUCCEEDED(hr) && m_demuxer->VideoTrack() != 0) hr = CreateVideoOutputpin();
  if (FAILED(hr)) {
    CAutoLock lock(pStateLock());
    delete m_demuxer;
    m_demuxer = nullptr;
    return hr;
  }
  return S_OK;
}

HRESULT CPlmSourceFilter::CreateAudioOutputpin() {
  if (!m_demuxer) return E_POINTER;
  const DemuxAudioInfo* info = m_demuxer->AudioInfo();
  // Without a time scale the sound has no times and no length: nothing could be played at its time.
  if (info->timeScale == 0) return VFW_E_UNSUPPORTED_STREAM;
  HRESULT hr = S_OK;
  auto* pin = new (std::nothrow) CPlmSourceStream("Output Pin", &hr, this, u"Audio Out", info->trackNumber);
  if (!pin) return E_POINTER;
  if (FAILED(hr)) {
    delete pin;
    return hr;
  }
  uint32_t configLength = 0;
  m_demuxer->GetDecoderConfigSize(info->trackNumber, &configLength);
  BYTE* block = static_cast<BYTE*>(std::calloc(1, size_t{18} + configLength));
  if (!block) {
    delete pin;
    return E_POINTER;
  }
  uint16_t channels = static_cast<uint16_t>(info->channelCount);
  uint16_t blockAlign = static_cast<uint16_t>(channels * 16 / 8);
  Put<uint16_t>(block, 0, 0x00FF);
  Put<uint16_t>(block, 2, channels);
  Put<uint32_t>(block, 4, info->sampleRateField);
  Put<uint32_t>(block, 8, info->sampleRateField * blockAlign);
  Put<uint16_t>(block, 12, blockAlign);
  Put<uint16_t>(block, 14, 16);
  // 18 whatever the configuration's length: receivers take that from the format's length.
  Put<uint16_t>(block, 16, 18);
  if (configLength) m_demuxer->GetDecoderConfig(info->trackNumber, block + 18, configLength);
  std::free(m_audioFormat);
  m_audioFormat = block;

  CMediaType type;
  type.InitMediaType();
  type.SetType(&MEDIATYPE_Audio);
  type.SetSubtype(&GUID_NULL);
  type.SetSampleSize(kAudioSampleSize);
  type.SetTemporalCompression(FALSE);
  type.SetFormatType(&FORMAT_WaveFormatEx);
  type.SetFormat(block, 18 + configLength);
  pin->SetType(type);
  pin->SetRtDuration(static_cast<int32_t>(static_cast<uint32_t>(info->duration)));
  return S_OK;
}

// The picture size the video engine reads from the configuration; the record keeps its own size
// when the engine cannot tell.
void CPlmSourceFilter::PictureSize(DemuxVideoInfo* info) {
  uint32_t length = 0;
  m_demuxer->GetDecoderConfigSize(info->trackNumber, &length);
  if (length == 0 || (info->codecId != kPlmCodecH264 && info->codecId != kPlmCodecMpeg4)) return;
  uint8_t* config = static_cast<uint8_t*>(std::malloc(length));
  if (!config) return;
  if (m_demuxer->GetDecoderConfig(info->trackNumber, config, length) != length) {
    std::free(config);
    return;
  }
  AccessUnitRecord unit{};
  unit.input = config;
  unit.inputLength = length;
  unit.streamMode = 1;
  uint32_t size[2] = {0, 0};
  bool known = false;
  if (info->codecId == kPlmCodecH264) {
    if (void* engine = H264Dec_Create()) {
      if (H264Dec_Decode(engine, &unit) < H264DEC_ERR_ARGUMENT &&
          H264Dec_GetOption(engine, H264DEC_OPT_PICTURE_SIZE, size) < H264DEC_ERR_ARGUMENT)
        known = true;
      H264Dec_Destroy(engine);
    }
  } else if (void* engine = Mp4vDec_Create()) {
    if (Mp4vDec_Decode(engine, &unit) < MP4VDEC_ERR_ARGUMENT &&
        Mp4vDec_Control(engine, MP4VDEC_CTL_PICTURE_SIZE, size) < MP4VDEC_ERR_ARGUMENT)
      known = true;
    Mp4vDec_Destroy(engine);
  }
  std::free(config);
  if (known && size[0] && size[1]) {
    info->width = size[0];
    info->height = size[1];
  }
}

HRESULT CPlmSourceFilter::CreateVideoOutputpin() {
  if (!m_demuxer) return E_POINTER;
  DemuxVideoInfo* info = m_demuxer->VideoInfo();
  // The H.264 decoder decodes Baseline streams, one picture out per sample in; a stream whose
  // pictures come out in another order (B-frames) would show black at its start, lose its last
  // pictures and be shown out of order, so it is refused.
  if (info->codecId == kPlmCodecH264 && m_demuxer->VideoReordered()) return VFW_E_UNSUPPORTED_STREAM;
  // Without a time scale every picture's time is 0: nothing could be shown at its time.
  if (info->timeScale == 0) return VFW_E_UNSUPPORTED_STREAM;
  if (info->frameRate == 0) info->frameRate = 1;
  PictureSize(info);
  HRESULT hr = S_OK;
  auto* pin = new (std::nothrow) CPlmSourceStream("Output Pin", &hr, this, u"Video Out", info->trackNumber);
  if (!pin) return E_POINTER;
  if (FAILED(hr)) {
    delete pin;
    return hr;
  }
  uint32_t configLength = 0;
  if (m_mode != 0) m_demuxer->GetDecoderConfigSize(info->trackNumber, &configLength);
  BYTE* block = static_cast<BYTE*>(std::calloc(1, size_t{88} + configLength));
  if (!block) {
    delete pin;
    return E_POINTER;
  }
  int32_t left = 0, top = 0, right = static_cast<int32_t>(info->width), bottom = static_cast<int32_t>(info->height);
  if ((m_rotation == 90 || m_rotation == 270) && m_mode != 0) {
    left = m_canvas.m_nLeft;
    top = m_canvas.m_nTop;
    right = m_canvas.m_nRight;
    bottom = m_canvas.m_nBottom;
  }
  for (size_t rect : {size_t{0}, size_t{16}}) {
    Put<int32_t>(block, rect, left);
    Put<int32_t>(block, rect + 4, top);
    Put<int32_t>(block, rect + 8, right);
    Put<int32_t>(block, rect + 12, bottom);
  }
  Put<uint32_t>(block, 32, info->bitRate ? info->bitRate : 256000);
  Put<int64_t>(block, 40, int64_t{10000000 / info->frameRate});
  Put<uint32_t>(block, 48, 40);
  Put<int32_t>(block, 52, right - left);
  Put<int32_t>(block, 56, bottom - top);
  Put<uint16_t>(block, 60, 1);
  Put<uint16_t>(block, 62, 8);
  if (info->codecId == kPlmCodecH264) PutFourCC(block + 64, m_mode == 0 ? "s264" : "h264");
  else if (info->codecId == kPlmCodecMpeg4) PutFourCC(block + 64, "mp4v");
  // One picture's bytes, or more when a coded sample is larger: the buffer holds every sample,
  // and the decoder takes this size as the largest input it accepts.
  uint32_t sampleBytes = info->width * info->height;
  sampleBytes = std::max(sampleBytes, m_demuxer->LargestVideoDelivery());
  Put<uint32_t>(block, 68, sampleBytes);
  if (configLength) m_demuxer->GetDecoderConfig(info->trackNumber, block + 88, configLength);
  std::free(m_videoFormat);
  m_videoFormat = block;

  CMediaType type;
  type.InitMediaType();
  type.SetType(&MEDIATYPE_Video);
  type.SetSubtype(m_mode == 0 ? &GUID_NULL : &kVideoSubtype);
  type.SetSampleSize(sampleBytes);
  type.SetTemporalCompression(FALSE);
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetFormat(block, 88 + configLength);
  pin->SetType(type);
  pin->SetRtDuration(static_cast<int32_t>(static_cast<uint32_t>(info->duration)));
  return S_OK;
}

HRESULT CPlmSourceFilter::FetchSample(uint32_t track, IMediaSample* sample, PlmPlacement* placement) {
  if (!sample || !m_demuxer) return E_POINTER;
  LONG size = sample->GetSize();
  BYTE* buffer = nullptr;
  HRESULT hr = sample->GetPointer(&buffer);
  if (FAILED(hr)) return hr;
  sample->SetActualDataLength(0);
  uint32_t length = size > 0 ? static_cast<uint32_t>(size) : 0;
  uint32_t start = 0, end = 0;
  // Every run of audio frames starts a frame; a video sample's flag comes from the demuxer.
  int sync = track == m_demuxer->AudioTrack() ? 1 : 0;
  if (m_demuxer->GetSample(track, buffer, &length, &start, &end, &sync) == 0) return kPlmEndOfTrack;
  if (length == 0) return E_FAIL;
  LONGLONG mediaStart = LONGLONG{start} * 10000, mediaEnd = LONGLONG{end} * 10000;
  sample->SetMediaTime(&mediaStart, &mediaEnd);
  sample->SetActualDataLength(static_cast<LONG>(length));
  sample->SetSyncPoint(sync ? TRUE : FALSE);
  if (placement) *placement = m_demuxer->LastPlacement(track);
  return S_OK;
}

int32_t CPlmSourceFilter::IGetContentsInfo(MvxProperty* property) {
  if (!property || !property->m_pszName || !property->m_pValue) return GMVX_INVALID_ARGUMENT;
  const char* name = property->m_pszName;
  for (const char* quiet : {"URL", "DURATION", "AUDIO_BITRATE", "VIDEO_BITRATE", "VIDEO_FRAMERATE", "VIDEO_WIDTH",
                            "VIDEO_HEIGHT"})
    if (std::strcmp(name, quiet) == 0) return GMVX_OK;
  const char* text = nullptr;
  if (std::strcmp(name, "AUDIO_CODEC_NAME") == 0) {
    if (!m_audioFormat) return GMVX_FAIL;
    text = "AAC";
  } else if (std::strcmp(name, "VIDEO_CODEC_NAME") == 0) {
    if (!m_videoFormat) return GMVX_FAIL;
    char code[5] = {};
    std::memcpy(code, m_videoFormat + 64, 4);
    if (!std::strcmp(code, "h264") || !std::strcmp(code, "H264") || !std::strcmp(code, "s264") ||
        !std::strcmp(code, "S264"))
      text = "H264";
    else if (!std::strcmp(code, "mp4v") || !std::strcmp(code, "MP4V"))
      text = "MPEG4";
    else
      text = "Unknown";
  } else {
    return GMVX_NOT_SUPPORTED_PROPERTY;
  }
  int32_t length = static_cast<int32_t>(std::strlen(text));
  // The text goes only into a buffer that holds it with its terminating zero.
  if (property->m_nValueLength < length + 1) return GMVX_INVALID_ARGUMENT;
  std::memcpy(property->m_pValue, text, static_cast<size_t>(length) + 1);
  property->m_nValueLength = length;
  return GMVX_OK;
}

char* CPlmSourceFilter::FourCCToText(uint32_t code, int length) {
  if (length < 1) return nullptr;
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (!text) return nullptr;
  for (int i = 0; i < length; ++i) {
    uint8_t c = i < 4 ? static_cast<uint8_t>(code >> (24 - 8 * i)) : 0;
    text[i] = c >= 32 && c <= 126 ? static_cast<char>(c) : '.';
  }
  text[length] = 0;
  return text;
}

extern "C" __attribute__((visibility("default"))) HRESULT CreateMvxFilter(IMvxFilter** filter) {
  if (!filter) return E_POINTER;
  auto* object = new (std::nothrow) CPlmSourceFilter();
  *filter = object;
  return object ? S_OK : E_OUTOFMEMORY;
}
