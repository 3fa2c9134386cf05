// CAACDecoderImpl: formats and the two decoding paths over FAAD2.
//
// The output format says what FAAD2 will really produce for the input's configuration: it is
// asked, with a scratch decoder set up exactly as the streaming one will be, when the input
// format is set. FAAD2 turns mono into two channels and may double a low rate for SBR, so the
// rate and channels of the input alone would play such streams at the wrong speed.
//
// Both paths decode one access unit after another into the one output buffer and stop before
// a frame that would not fit it; what was decoded before a failing frame is kept.
#include "aac_decoder_impl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codec_port_layer.h"
#include "decoder_filter.h"
#include "format_bytes.h"

using namespace format_bytes;

namespace {

const uint32_t kFrameRates[] = {96000, 88200, 64000, 48000, 44100, 32000,
                                24000, 22050, 16000, 12000, 11025, 8000};

constexpr uint8_t kObjectTypeLC = 2, kObjectTypeSBR = 5;
constexpr unsigned kMaxChannels = 64;

}  // namespace

CAACDecoderImpl::~CAACDecoderImpl() {
  CodecPort_Free(nullptr, m_inputFormat);
  CodecPort_Free(nullptr, m_outputFormat);
  m_inputFormat = m_outputFormat = nullptr;
  UnInitialize();
}

GUID CAACDecoderImpl::GetInputFormatType() { return FORMAT_WaveFormatEx; }
GUID CAACDecoderImpl::GetOutputMajorType() { return MEDIATYPE_Audio; }
GUID CAACDecoderImpl::GetOutputSubtype() { return MEDIASUBTYPE_PCM; }
GUID CAACDecoderImpl::GetOutputFormatType() { return FORMAT_WaveFormatEx; }

bool CAACDecoderImpl::frameConfig(uint32_t* rate, uint8_t* channels) const {
  const uint8_t* c = config();
  const unsigned index = (c[0] & 0x07) << 1 | c[1] >> 7;
  if (index >= sizeof kFrameRates / sizeof kFrameRates[0]) return false;
  *rate = kFrameRates[index];
  *channels = (c[1] >> 3) & 0x0F;
  return true;
}

NeAACDecHandle CAACDecoderImpl::openDecoder() const {
  NeAACDecHandle decoder = NeAACDecOpen();
  if (!decoder) return nullptr;
  NeAACDecConfigurationPtr settings = NeAACDecGetCurrentConfiguration(decoder);
  settings->outputFormat = FAAD_FMT_16BIT;
  settings->defObjectType = LC;
  if (framePath()) {
    uint32_t rate = 0;
    uint8_t channels = 0;
    if (!frameConfig(&rate, &channels)) {
      NeAACDecClose(decoder);
      return nullptr;
    }
    settings->defSampleRate = rate;
    // Raw frames say nothing about SBR: keep the rate the configuration's own signalling
    // implies, as a decoder set up from the whole configuration would.
    mp4AudioSpecificConfig info{};
    settings->dontUpSampleImplicitSBR =
        NeAACDecAudioSpecificConfig(const_cast<uint8_t*>(config()), configLength(), &info) == 0 &&
        info.sbr_present_flag == 0;
  }
  if (!NeAACDecSetConfiguration(decoder, settings)) {
    NeAACDecClose(decoder);
    return nullptr;
  }
  return decoder;
}

void CAACDecoderImpl::closeDecoders() {
  if (m_bufferDecoder) NeAACDecClose(m_bufferDecoder);
  if (m_frameDecoder) NeAACDecClose(m_frameDecoder);
  m_bufferDecoder = m_frameDecoder = nullptr;
  m_streamInfo = mp4AudioSpecificConfig{};
}

HRESULT CAACDecoderImpl::Initialize() {
  if (!m_inputFormat || m_inputFormatLength == 0) return E_POINTER;
  closeDecoders();
  m_firstSample = true;
  m_heldBack = false;
  m_setUp = true;
  if (framePath()) {
    m_frameDecoder = openDecoder();
    return m_frameDecoder ? S_OK : E_POINTER;
  }
  // An unreadable configuration starts no decoder; every Decode then fails.
  if (NeAACDecAudioSpecificConfig(m_inputFormat + kFormatBytes, configLength(), &m_streamInfo) != 0) {
    m_streamInfo = mp4AudioSpecificConfig{};
    return S_OK;
  }
  if ((m_streamInfo.objectTypeIndex != kObjectTypeLC && m_streamInfo.objectTypeIndex != kObjectTypeSBR) ||
      m_streamInfo.channelsConfiguration > kMaxChannels)
    return E_POINTER;
  m_bufferDecoder = openDecoder();
  unsigned long rate = 0;
  unsigned char channels = 0;
  if (m_bufferDecoder &&
      NeAACDecInit2(m_bufferDecoder, m_inputFormat + kFormatBytes, configLength(), &rate, &channels) < 0) {
    NeAACDecClose(m_bufferDecoder);
    m_bufferDecoder = nullptr;
  }
  return m_bufferDecoder ? S_OK : E_POINTER;
}

HRESULT CAACDecoderImpl::UnInitialize() {
  closeDecoders();
  return S_OK;
}

// FAAD2 gives nothing for the first frame after its set-up. That frame still lasts as long as the
// others (its sound is the encoder's start, nearly silent): once the next frame tells how long a
// frame is, it is played as silence, so that the sound keeps its length and its times.
// With a kept span, each frame's sound is placed on the input's time line (in samples from its
// start) and only what lies inside the span is kept.
bool CAACDecoderImpl::decodeFrames(NeAACDecHandle decoder, const BYTE* input, uint32_t length, BYTE* output,
                                   uint32_t capacity, uint32_t* produced) {
  uint32_t consumed = 0;
  *produced = 0;
  int64_t at = 0;
  // A frame held back at the end of the last input lies just before this one.
  bool heldBack = m_heldBack, carried = m_heldBack;
  m_heldBack = false;
  m_keptStart = -1;
  while (consumed < length) {
    NeAACDecFrameInfo info{};
    void* pcm = NeAACDecDecode(decoder, &info, const_cast<BYTE*>(input) + consumed, length - consumed);
    if (info.error != 0 || info.bytesconsumed > length - consumed || (!pcm && info.samples != 0)) return false;
    const uint32_t channels = info.channels ? info.channels : 1;
    const int64_t count = info.samples / channels;
    if (count == 0 && m_setUp) heldBack = true, carried = false;
    m_setUp = false;
    // The part of `count` samples at `at` to keep.
    auto kept = [&](int64_t* from, int64_t* to) {
      *from = 0, *to = count;
      if (!m_spanned || info.samplerate == 0) return;
      auto samples = [&info](LONGLONG t) {
        return t < 0 ? -1 : static_cast<int64_t>(((unsigned __int128)t * info.samplerate + 5000000) / 10000000);
      };
      *from = std::clamp<int64_t>(samples(m_keepFrom) - at, 0, count);
      *to = std::clamp<int64_t>(samples(m_keepTo) - at, *from, count);
      if (*to > *from && m_keptStart < 0)
        m_keptStart = static_cast<LONGLONG>(((unsigned __int128)(at + *from) * 10000000 + info.samplerate / 2) /
                                            info.samplerate);
    };
    int64_t silentFrom = 0, silentTo = 0;
    if (heldBack && count > 0) {
      heldBack = false;
      if (carried) at -= count;
      kept(&silentFrom, &silentTo);
      at += count;
    }
    int64_t from = 0, to = 0;
    kept(&from, &to);
    at += count;
    const uint64_t silence = uint64_t(silentTo - silentFrom) * channels * 2;
    const uint64_t bytes = uint64_t(to - from) * channels * 2;
    if (silence + bytes > capacity - *produced) break;  // the buffer is full: keep what is in it
    if (silence) std::memset(output + *produced, 0, silence);
    *produced += static_cast<uint32_t>(silence);
    if (bytes) CodecPort_MemCopy(output + *produced, static_cast<BYTE*>(pcm) + from * channels * 2, static_cast<uint32_t>(bytes));
    *produced += static_cast<uint32_t>(bytes);
    if (info.bytesconsumed == 0) break;
    consumed += static_cast<uint32_t>(info.bytesconsumed);
  }
  m_heldBack = heldBack;
  return true;
}

HRESULT CAACDecoderImpl::Decode(const BYTE* input, uint32_t inputLength, BYTE* output, uint32_t* outputLength,
                                int32_t*) {
  if (!output || !outputLength) return E_INVALIDARG;
  if (!input && inputLength != 0) return E_INVALIDARG;
  const uint32_t capacity = *outputLength;
  uint32_t produced = 0;
  if (framePath()) {
    if (!m_frameDecoder) return E_HANDLE;
    if (m_firstSample) {
      unsigned long rate = 0;
      unsigned char channels = 0;
      long skip = inputLength == 0 ? -1 : NeAACDecInit(m_frameDecoder, const_cast<BYTE*>(input), inputLength, &rate, &channels);
      if (skip < 0) {
        // FAAD2 cannot decode before it is set up: nothing comes of this sample and the next
        // one tries again, on a fresh decoder: a failed set-up may keep what it allocated, and
        // FAAD2 sets a decoder up once (a second set-up allocates anew and loses the first).
        NeAACDecClose(m_frameDecoder);
        m_frameDecoder = openDecoder();
        m_keptStart = -1;
        m_heldBack = false;
        m_setUp = true;
        *outputLength = 0;
        return S_OK;
      }
      m_firstSample = false;
      if (static_cast<unsigned long>(skip) > inputLength) skip = inputLength;
      input += skip;
      inputLength -= static_cast<uint32_t>(skip);
    }
    decodeFrames(m_frameDecoder, input, inputLength, output, capacity, &produced);
    *outputLength = produced;
    return S_OK;
  }
  if (!m_bufferDecoder) return E_POINTER;
  if (!decodeFrames(m_bufferDecoder, input, inputLength, output, capacity, &produced) && produced == 0)
    return E_FAIL;
  *outputLength = produced;
  return S_OK;
}

HRESULT CAACDecoderImpl::CheckMediaFormat(const GUID* outputSubtype, const BYTE* inputFormat, uint32_t length) {
  if (!inputFormat || !m_inputFormat) return E_POINTER;
  if (!outputSubtype || length < 2 || get16(inputFormat) != kRawAacTag ||
      !IsEqualGUID(*outputSubtype, MEDIASUBTYPE_PCM))
    return kDecoderNotFound;
  return S_OK;
}

HRESULT CAACDecoderImpl::GetOutputFormat(int, BYTE* buffer, uint32_t* length) {
  if (!length) return E_POINTER;
  if (!m_outputFormat) return E_FAIL;
  if (buffer) {
    if (*length < m_outputFormatLength) return E_OUTOFMEMORY;
    CodecPort_MemCopy(buffer, m_outputFormat, m_outputFormatLength);
  }
  *length = m_outputFormatLength;
  return S_OK;
}

HRESULT CAACDecoderImpl::SetInputFormat(const BYTE* format, uint32_t length) {
  if (!format || length == 0) return E_POINTER;
  uint8_t* copy = copyBlock(format, length);
  if (!copy) return E_OUTOFMEMORY;
  // A refused format leaves the last accepted one in place.
  uint8_t* kept = m_inputFormat;
  const uint32_t keptLength = m_inputFormatLength;
  m_inputFormat = copy;
  m_inputFormatLength = length;
  HRESULT hr = BuildOutputFormat();
  if (FAILED(hr)) {
    m_inputFormat = kept;
    m_inputFormatLength = keptLength;
    CodecPort_Free(nullptr, copy);
    return hr;
  }
  CodecPort_Free(nullptr, kept);
  return S_OK;
}

HRESULT CAACDecoderImpl::BuildOutputFormat() {
  if (!m_inputFormat) return E_POINTER;
  m_inputBufferSize = kInputBufferSize;
  m_outputBufferSize = kOutputBufferSize;
  // A WAVEFORMATEX with channels and at least the two bytes of configuration both paths read.
  if (m_inputFormatLength < kFormatBytes + 2 || get16(m_inputFormat + 2) == 0) return E_FAIL;

  NeAACDecHandle scratch = openDecoder();
  if (!scratch) return E_FAIL;
  unsigned long rate = 0;
  unsigned char channels = 0;
  long ok;
  if (framePath()) {
    // The frame path sets the decoder up on a raw frame as AAC LC with the configuration's
    // rate: the rate comes from that set-up; the channels from the configuration, as FAAD2
    // lays them out (mono as two).
    uint32_t frameRate = 0;
    uint8_t frameChannels = 0;
    frameConfig(&frameRate, &frameChannels);
    uint8_t raw[8] = {};
    ok = NeAACDecInit(scratch, raw, sizeof raw, &rate, &channels);
    NeAACDecHandle layout = openDecoder();
    uint8_t lc[2] = {static_cast<uint8_t>(kObjectTypeLC << 3 | (config()[0] & 0x07)),
                     static_cast<uint8_t>((config()[1] & 0x80) | frameChannels << 3)};
    unsigned long ignored = 0;
    if (ok >= 0 && (!layout || NeAACDecInit2(layout, lc, sizeof lc, &ignored, &channels) < 0)) ok = -1;
    if (layout) NeAACDecClose(layout);
  } else {
    ok = NeAACDecInit2(scratch, m_inputFormat + kFormatBytes, configLength(), &rate, &channels);
  }
  NeAACDecClose(scratch);
  if (ok < 0 || rate == 0 || channels == 0) return E_FAIL;

  uint8_t* block = static_cast<uint8_t*>(CodecPort_Alloc(nullptr, kFormatBytes));
  if (!block) return E_FAIL;
  CodecPort_MemCopy(block, m_inputFormat, kFormatBytes);
  put16(block + 0, 1);  // PCM
  put16(block + 2, channels);
  put32(block + 4, static_cast<uint32_t>(rate));
  put32(block + 8, static_cast<uint32_t>(rate) * channels * 2);
  put16(block + 12, channels * 2u);
  put16(block + 14, 16);
  put16(block + 16, 0);  // nothing follows the 18 bytes
  CodecPort_Free(nullptr, m_outputFormat);
  m_outputFormat = block;
  m_outputFormatLength = kFormatBytes;
  return S_OK;
}
