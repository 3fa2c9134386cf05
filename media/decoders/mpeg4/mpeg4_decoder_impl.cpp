// CMPEG4DecoderImpl: the engine's life and the decode of one access unit.
#include "mpeg4_decoder_impl.h"

#include <cstring>

#include "codec_port_layer.h"

namespace {
constexpr uint32_t kFirstFailure = 4096;  // engine statuses from here on are failures
}

CMPEG4DecoderImpl::~CMPEG4DecoderImpl() { UnInitialize(); }

bool CMPEG4DecoderImpl::AcceptsCode(const BYTE code[4]) const { return std::memcmp(code, "mp4v", 4) == 0; }

// The input format must already be set. Any earlier engine is replaced and m_info is dropped
// because it came from that engine. m_firstSample is reset so the next Decode sends the decoder
// configuration again.
HRESULT CMPEG4DecoderImpl::Initialize() {
  if (!hasInputFormat()) return E_POINTER;
  if (m_codec) Mp4vDec_Destroy(m_codec);
  m_info = nullptr;
  m_codec = Mp4vDec_Create();
  if (!m_codec) return E_HANDLE;
  m_firstSample = true;
  m_keyFrameSeen = false;
  return allocatePicture() ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMPEG4DecoderImpl::UnInitialize() {
  freeFormats();
  freePicture();
  if (m_codec) Mp4vDec_Destroy(m_codec);
  m_codec = nullptr;
  m_info = nullptr;
  return S_OK;
}

HRESULT CMPEG4DecoderImpl::Decode(const BYTE* input, uint32_t inputLength, BYTE* output, uint32_t* outputLength,
                                  int32_t* keyFrame) {
  if (!decodeArgumentsOk(input, inputLength, output, outputLength)) return E_INVALIDARG;
  if (!m_codec) return E_HANDLE;
  AccessUnitRecord record{};
  uint8_t* joined = nullptr;
  // Only on the first sample, the engine is told to keep its pictures, which also yields m_info.
  // The configuration and the input are then joined into one buffer. The sum is taken in 64 bits
  // so that an oversized total is refused instead of wrapping the 32-bit length; for example, a
  // 20-byte configuration plus 1000 input bytes gives a 1020-byte unit.
  if (m_firstSample) {
    if (Mp4vDec_Control(m_codec, MP4VDEC_CTL_KEEP_PICTURES, &m_info) != MP4VDEC_OK || !m_info) return E_FAIL;
    const uint64_t total = uint64_t{configLength()} + inputLength;
    if (total > UINT32_MAX) return E_POINTER;
    joined = static_cast<uint8_t*>(CodecPort_Alloc(nullptr, static_cast<uint32_t>(total)));
    if (!joined) return E_POINTER;
    CodecPort_MemCopy(joined, config(), configLength());
    CodecPort_MemCopy(joined + configLength(), input, inputLength);
    record.input = joined;
    record.inputLength = static_cast<uint32_t>(total);
  } else {
    record.input = input;
    record.inputLength = inputLength;
  }
  record.streamMode = 1;
  HRESULT hr = E_FAIL;
  // The second call collects the picture of the unit the first one took.
  if (Mp4vDec_Decode(m_codec, &record) < kFirstFailure && Mp4vDec_Decode(m_codec, &record) < kFirstFailure)
    hr = m_info ? ShowPicture(*m_info, record.keyFrame, output, outputLength, keyFrame) : E_FAIL;
  // m_firstSample is cleared only once the joined buffer existed, even if decoding failed. An
  // earlier failure, such as Control or allocation, leaves it set so the next call tries the join
  // again.
  if (joined) {
    CodecPort_Free(nullptr, joined);
    m_firstSample = false;
  }
  return hr;
}
