// CH264DecoderImpl: the engine's life, the parameter sets and the decode of one access unit.
#include "h264_decoder_impl.h"

#include <cstring>

namespace {
constexpr uint32_t kFirstFailure = 3000;  // engine statuses from here on are failures
}

CH264DecoderImpl::~CH264DecoderImpl() { UnInitialize(); }

bool CH264DecoderImpl::AcceptsCode(const BYTE code[4]) const {
  // Lower case only: the source's upper-case codes are not this decoder's.
  return std::memcmp(code, "h264", 4) == 0 || std::memcmp(code, "x264", 4) == 0 || std::memcmp(code, "s264", 4) == 0;
}

// Each call builds a fresh engine: any existing one is destroyed first. m_info is cleared before
// the create, so a failed create leaves no pointer into the destroyed engine. The picture-info
// pointer is fetched once here and read after every decode.
HRESULT CH264DecoderImpl::DecoderInit() {
  if (!hasInputFormat() || !config()) return E_POINTER;
  if (m_codec) H264Dec_Destroy(m_codec);
  m_info = nullptr;
  m_codec = H264Dec_Create();
  if (!m_codec) return E_HANDLE;
  const uint32_t lowDelay = 1;
  H264Dec_SetOption(m_codec, H264DEC_OPT_LOW_DELAY, &lowDelay);
  H264Dec_GetOption(m_codec, H264DEC_OPT_PICTURE_INFO, &m_info);
  // The stored configuration goes in as the first access unit, with streamMode 1, so the engine
  // has the parameter sets before any sample. A failing status returns E_FAIL and keeps the new
  // engine.
  AccessUnitRecord record{};
  record.input = config();
  record.inputLength = configLength();
  record.streamMode = 1;
  if (H264Dec_Decode(m_codec, &record) >= kFirstFailure) return E_FAIL;
  return allocatePicture() ? S_OK : E_OUTOFMEMORY;
}

HRESULT CH264DecoderImpl::Initialize() {
  HRESULT hr = DecoderInit();
  if (FAILED(hr)) return hr;
  m_keyFrameSeen = false;
  return S_OK;
}

HRESULT CH264DecoderImpl::UnInitialize() {
  freeFormats();
  freePicture();
  if (m_codec) H264Dec_Destroy(m_codec);
  // Nulling the handle keeps the destructor's later UnInitialize from destroying the engine a
  // second time.
  m_codec = nullptr;
  m_info = nullptr;
  m_keyFrameSeen = false;
  return S_OK;
}

HRESULT CH264DecoderImpl::Decode(const BYTE* input, uint32_t inputLength, BYTE* output, uint32_t* outputLength,
                                 int32_t* keyFrame) {
  if (!decodeArgumentsOk(input, inputLength, output, outputLength)) return E_INVALIDARG;
  if (!m_codec) return E_HANDLE;
  AccessUnitRecord record{};
  record.input = input;
  record.inputLength = inputLength;
  // The same access unit is offered up to kMaxDecodeCalls (3) times until the info's status reads
  // 0. After the third call the info goes to ShowPicture whatever its status.
  for (int call = 0; call < kMaxDecodeCalls; ++call) {
    if (H264Dec_Decode(m_codec, &record) >= kFirstFailure) return E_FAIL;
    if (m_info && m_info->status == 0) break;
  }
  if (!m_info) return E_FAIL;
  return ShowPicture(*m_info, record.keyFrame, output, outputLength, keyFrame);
}
