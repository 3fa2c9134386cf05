// CVideoCodecImpl: formats, the key-frame gate and the picture conversion of both video decoders.
#include "video_codec_impl.h"

#include <cstdlib>

#include "codec_port_layer.h"
#include "decoder_filter.h"
#include "format_bytes.h"
#include "conversion_plan.h"
#include "img_conv.h"

using namespace format_bytes;

namespace {

// Format codes for the converter descriptors: the engine's planar 4:2:0 picture as the source,
// 16-bit RGB565 as the target.
constexpr uint32_t kPlanar420 = 15, kRgb565 = 5;
constexpr int32_t kMirrorVertically = 5;

// Only format, width and height decide whether a kept converter still fits; the descriptor's
// fourth field is not compared.
bool SameDescriptor(const ImgConvDescriptor& a, const ImgConvDescriptor& b) {
  return a.format == b.format && a.width == b.width && a.height == b.height;
}

}  // namespace

// Reuses the kept handle while source, target and flags all match the last plan; any difference
// throws the old plan away and plans again. For example, a new decoded size or a changed rotation
// passed in as flags gives one more plan.
int32_t CKeptConverter::Convert(const ImgConvDescriptor& source, const ImgConvDescriptor& target, int32_t flags,
                                const ImgConvBuffer& from, const ImgConvBuffer& to) {
  if (!m_handle || !SameDescriptor(source, m_source) || !SameDescriptor(target, m_target) || flags != m_flags) {
    Release();
    const ImgConvOptions options{1, 0, 3, 0, 0, 0, 0};
    // Counts each planning attempt, failed ones included, so callers can see how often a converter
    // was rebuilt.
    ++m_plans;
    const int32_t code = ImgConv_CreateFlagged(&source, &target, &options, flags, &m_handle);
    if (code != kImgConvOk) {
      // A failed plan leaves no handle, so the next call plans again instead of converting with a
      // stale plan.
      Release();
      return code;
    }
    m_source = source;
    m_target = target;
    m_flags = flags;
  }
  return ImgConv_Convert(m_handle, &from, &to);
}

void CKeptConverter::Release() {
  if (m_handle) ImgConv_Destroy(m_handle);
  m_handle = nullptr;
  // Together with the null handle, resetting the flags keeps a released converter from ever
  // matching a later call.
  m_flags = -1;
}

CVideoCodecImpl::~CVideoCodecImpl() {
  freeFormats();
  freePicture();
}

GUID CVideoCodecImpl::GetInputFormatType() { return FORMAT_VideoInfo; }
GUID CVideoCodecImpl::GetOutputMajorType() { return MEDIATYPE_Video; }
GUID CVideoCodecImpl::GetOutputSubtype() { return MEDIASUBTYPE_RGB565; }
GUID CVideoCodecImpl::GetOutputFormatType() { return FORMAT_VideoInfo; }

// Any angle other than 0, 90 or 270 gives 0, the same as 180, so 45 and -90 are treated as
// upright.
int32_t CVideoCodecImpl::Orientation(int degrees) {
  switch (degrees) {
    case 0: return 3;
    case 90: return 2;
    case 270: return 1;
    default: return 0;
  }
}

void CVideoCodecImpl::freeFormats() {
  CodecPort_Free(nullptr, m_inputFormat);
  CodecPort_Free(nullptr, m_config);
  CodecPort_Free(nullptr, m_outputFormat);
  m_inputFormat = m_config = m_outputFormat = nullptr;
  m_inputFormatLength = m_configLength = m_outputFormatLength = 0;
}

void CVideoCodecImpl::freePicture() {
  // Releasing both converters here means every new picture buffer also forces both to be planned
  // again.
  m_turn.Release();
  m_mirror.Release();
  CodecPort_Free(nullptr, m_picture);
  m_picture = nullptr;
  m_pictureBytes = 0;
}

HRESULT CVideoCodecImpl::CheckMediaFormat(const GUID* outputSubtype, const BYTE* inputFormat, uint32_t length) {
  // A null block, or no format and configuration stored yet, is refused before the length is
  // looked at.
  if (!inputFormat || !m_inputFormat || !m_config) return E_POINTER;
  if (length < kHeaderBytes) return E_INVALIDARG;
  // The four-character code sits at offset 64 of the header. A null output subtype counts as an
  // unsupported decoder rather than a bad pointer.
  if (!AcceptsCode(inputFormat + 64) || !outputSubtype || !IsEqualGUID(*outputSubtype, MEDIASUBTYPE_RGB565))
    return kDecoderNotFound;
  return S_OK;
}

// With no buffer this only reports the block's length, or 0 before a format is built, and the
// index is not checked.
HRESULT CVideoCodecImpl::GetOutputFormat(int index, BYTE* buffer, uint32_t* length) {
  if (!length) return E_POINTER;
  if (buffer) {
    if (index > 0) return E_INVALIDARG;
    // The size check runs before the existence check, so a caller with a large enough buffer but
    // no built block gets E_FAIL.
    if (*length < m_outputFormatLength) return E_OUTOFMEMORY;
    if (!m_outputFormat) return E_FAIL;
    CodecPort_MemCopy(buffer, m_outputFormat, m_outputFormatLength);
  }
  *length = m_outputFormat ? m_outputFormatLength : 0;
  return S_OK;
}

HRESULT CVideoCodecImpl::SetInputFormat(const BYTE* format, uint32_t length) {
  if (!format || length == 0) return E_POINTER;
  // The whole block is kept even when it carries no configuration, replacing the earlier header,
  // while the earlier configuration stays.
  uint8_t* copy = copyBlock(format, length);
  if (!copy) return E_OUTOFMEMORY;
  CodecPort_Free(nullptr, m_inputFormat);
  m_inputFormat = copy;
  m_inputFormatLength = length;
  // The header alone carries no decoder configuration: such a stream cannot be decoded here.
  if (length <= kHeaderBytes) return E_FAIL;
  uint8_t* config = copyBlock(format + kHeaderBytes, length - kHeaderBytes);
  if (!config) return E_OUTOFMEMORY;
  CodecPort_Free(nullptr, m_config);
  m_config = config;
  m_configLength = length - kHeaderBytes;
  // The input buffer size is the header field at offset 68. Decode later refuses any sample longer
  // than this.
  m_inputBufferSize = static_cast<uint32_t>(get32(m_inputFormat + 68));
  return BuildOutputFormat();
}

HRESULT CVideoCodecImpl::BuildOutputFormat() {
  if (!m_inputFormat) return E_POINTER;
  if (m_inputFormatLength < kHeaderBytes) return E_FAIL;
  // Computed in 64 bits so that a huge width times height cannot wrap. For example, 240 by 400
  // gives 192000 bytes.
  const int64_t width = get32(m_inputFormat + 52), height = get32(m_inputFormat + 56);
  const int64_t bytes = width * height * 16 / 8;
  // A size that is not a picture or whose bytes do not fit the 32-bit field is no format.
  if (width <= 0 || height <= 0 || bytes > INT32_MAX) return E_FAIL;
  auto* block = static_cast<uint8_t*>(CodecPort_Alloc(nullptr, kOutputBytes));
  if (!block) return E_POINTER;
  // The copied header is then patched: bit count 16, BI_BITFIELDS compression, the image size, and
  // the three RGB565 masks after the header.
  CodecPort_MemCopy(block, m_inputFormat, kHeaderBytes);
  put16(block + 62, 16);
  put32(block + 64, 3);  // BI_BITFIELDS
  put32(block + 68, static_cast<uint32_t>(bytes));
  put32(block + 88, 0xF800);
  put32(block + 92, 0x07E0);
  put32(block + 96, 0x001F);
  CodecPort_Free(nullptr, m_outputFormat);
  m_outputFormat = block;
  m_outputFormatLength = kOutputBytes;
  m_outputBufferSize = static_cast<uint32_t>(bytes);
  return S_OK;
}

bool CVideoCodecImpl::decodeArgumentsOk(const BYTE* input, uint32_t inputLength, const BYTE* output,
                                        const uint32_t* outputLength) const {
  // Each input sample must fit the negotiated input size, and the output must hold a whole
  // negotiated picture.
  return input && inputLength != 0 && inputLength <= m_inputBufferSize && output && outputLength &&
         *outputLength >= m_outputBufferSize;
}

// Starts from the size set through SetPictureSize, but a built output block's width and height
// always win. A 240 by 400 canvas with a negotiated 120 by 160 gives 120 by 160.
void CVideoCodecImpl::targetSize(int* width, int* height) const {
  *width = m_pictureWidth;
  *height = m_pictureHeight;
  if (!m_outputFormat) return;
  const int negotiatedWidth = get32(m_outputFormat + 52), negotiatedHeight = get32(m_outputFormat + 56);
  if (negotiatedWidth != *width || negotiatedHeight != *height) {
    *width = negotiatedWidth;
    *height = negotiatedHeight;
  }
}

bool CVideoCodecImpl::allocatePicture() {
  freePicture();
  int width = 0, height = 0;
  targetSize(&width, &height);
  // Without a size there is no buffer, yet this still counts as success. ShowPicture allocates
  // later if a picture arrives.
  if (width <= 0 || height <= 0) return true;  // nothing to convert into until a format is set
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 2;
  if (bytes > UINT32_MAX) return false;
  m_picture = static_cast<uint8_t*>(CodecPort_Alloc(nullptr, static_cast<uint32_t>(bytes)));
  if (!m_picture) return false;
  m_pictureBytes = bytes;
  return true;
}

// The planner applies its mirrors on the target's axes after any transpose, so the output's
// vertical mirror is the turn's flags with the one down the columns flipped.
int32_t CVideoCodecImpl::MirroredFlags(int degrees) { return ImgConv_RotationCode(Orientation(degrees)) ^ imgconv::kMirrorV; }

// Both conversion paths use the turning converter, so a new decoded size or new flags replan it.
int32_t CVideoCodecImpl::ConvertPicture(const DecodedPictureInfo& info, int width, int height, uint8_t* into,
                                        int32_t flags) {
  const ImgConvDescriptor source{kPlanar420, info.width, info.height, 0};
  const ImgConvDescriptor target{kRgb565, uint32_t(width), uint32_t(height), 0};
  const ImgConvBuffer from{info.y, int32_t(info.lumaStride), info.u, int32_t(info.chromaStride),
                           info.v, int32_t(info.chromaStride)};
  const ImgConvBuffer to{into, width * 2, nullptr, 0, nullptr, 0};
  return m_turn.Convert(source, target, flags, from, to);
}

int32_t CVideoCodecImpl::CopyToOutput(BYTE* output, int width, int height) {
  const ImgConvDescriptor picture{kRgb565, uint32_t(width), uint32_t(height), 0};
  const ImgConvBuffer from{m_picture, width * 2, nullptr, 0, nullptr, 0};
  const ImgConvBuffer to{output, width * 2, nullptr, 0, nullptr, 0};
  // The flags are constant and the size is the target's, so this converter is planned again only
  // when the target size changes or the picture is reallocated.
  return m_mirror.Convert(picture, picture, ImgConv_RotationCode(kMirrorVertically), from, to);
}

HRESULT CVideoCodecImpl::ShowPicture(const DecodedPictureInfo& info, uint32_t recordKey, BYTE* output,
                                     uint32_t* length, int32_t* key) {
  // A blank status zeroes the caller's whole buffer. The length, the key flag and the key-frame
  // gate are all left unchanged.
  if (info.status == 2) {  // a blank picture
    CodecPort_MemSet(output, 0, *length);
    return S_OK;
  }
  // No picture from this call: nothing goes out, rather than the buffer's old content.
  if (info.presence == 0) return S_FALSE;
  int width = 0, height = 0;
  targetSize(&width, &height);
  const uint64_t bytes = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) * 2;
  // The picture must fit the caller's buffer. For example, 120 by 160 needs 38400 bytes.
  if (bytes == 0 || bytes > *length) return E_UNEXPECTED;
  // The buffer only grows; a smaller picture reuses the larger buffer.
  if (bytes > m_pictureBytes) {
    // The picture size changed after Initialize.
    if (!allocatePicture() || bytes > m_pictureBytes) return E_OUTOFMEMORY;
  }
  // Not scaled, the picture and its mirror are one pass of the converter straight into the output:
  // each pixel lands where the two passes put it.
  const int32_t mirrored = MirroredFlags(m_rotation);
  // When the turn swaps axes, a decoded picture fills the target unscaled only if its width equals
  // the target's height and its height equals the target's width.
  const bool turned = (mirrored & imgconv::kTranspose) != 0;
  const uint32_t across = turned ? uint32_t(height) : uint32_t(width), down = turned ? uint32_t(width) : uint32_t(height);
  if (info.width == across && info.height == down) {
    ConvertPicture(info, width, height, output, mirrored);
  } else {
    // A picture that needs scaling is turned into the kept picture buffer and then mirrored into
    // the output, taking two plans.
    ConvertPicture(info, width, height, m_picture, ImgConv_RotationCode(Orientation(m_rotation)));
    CopyToOutput(output, width, height);
  }
  *length = static_cast<uint32_t>(bytes);
  if (key) *key = static_cast<int32_t>(recordKey);
  // The first key picture is shown and opens the gate. Every earlier picture is still converted,
  // then overwritten with zeros.
  if (!m_keyFrameSeen) {
    // Until a key frame, pictures built on references not decoded show as black.
    if (recordKey) m_keyFrameSeen = true;
    else CodecPort_MemSet(output, 0, *length);
  }
  return S_OK;
}
