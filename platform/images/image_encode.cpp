// Encoding a frame-buffer area to JPEG, PNG or BMP through the handset's encoders.
#include <cstring>
#include <new>
#include <vector>

#include "fb_bind.h"
#include "image_bind.h"
#include "objbase.h"

namespace varn {

namespace {

// Releases what one encoding holds, whatever the path out.
struct EncodeSession {
  // The result is kept so the destructor calls CoUninitialize only when this initialization
  // succeeded; S_FALSE counts as success and still needs its matching uninitialize, while a
  // failure such as a thread already in another apartment mode skips it.
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IImagingFactory* factory = nullptr;
  IStream* stream = nullptr;
  IImageEncoder* encoder = nullptr;
  IImageSink* sink = nullptr;
  TFB* scratch = nullptr;
  EncodeSession() = default;
  EncodeSession(const EncodeSession&) = delete;
  EncodeSession& operator=(const EncodeSession&) = delete;
  // The scratch frame buffer and every interface are released before CoUninitialize, which comes
  // last because COM objects must not outlive the apartment they were made in.
  ~EncodeSession() {
    if (scratch) destroyOffScreenFrameBuffer(scratch);
    if (sink) sink->Release();
    if (encoder) encoder->Release();
    if (factory) factory->Release();
    if (stream) stream->Release();
    if (SUCCEEDED(com)) CoUninitialize();
  }
};

// Each narrow byte is widened as unsigned before comparison, and both texts must end together:
// "image/png" does not match L"image/pngx".
bool sameMime(const WCHAR* wide, const char* narrow) {
  if (!wide) return false;
  for (; *narrow; ++wide, ++narrow)
    if (*wide != static_cast<unsigned char>(*narrow)) return false;
  return *wide == 0;
}

// The installed encoder of the MIME type; false when the handset has none.
bool findEncoder(IImagingFactory* factory, const char* mime, CLSID* clsid) {
  UINT count = 0;
  ImageCodecInfo* list = nullptr;
  // The factory allocates the codec list, and it is freed with CoTaskMemFree whether or not a
  // match is found.
  if (FAILED(factory->GetInstalledEncoders(&count, &list))) return false;
  bool found = false;
  for (UINT i = 0; i < count && !found; ++i)
    if (sameMime(list[i].MimeType, mime)) {
      *clsid = list[i].Clsid;
      found = true;
    }
  CoTaskMemFree(list);
  return found;
}

}  // namespace

// Results: 1 for success, -9 for a dead frame buffer, -1 when no encoder serves the MIME type, -18
// when the output is too small, and 0 for every other failure. On -18, encodedLength already holds
// the size needed for a retry.
int encodeArea(TFB* fb, const char* mime, int x, int y, int width, int height, void* output, int outputSize,
               int* encodedLength) {
  bool jpeg = std::strcmp(mime, "image/jpeg") == 0;
  if (!liveFrameBuffer(fb) || !frameBufferSurface(fb)) return -9;
  if (!imageSizeAcceptable(width, height)) return 0;
  // JPEG gets 32-bit RGB; every other type gets 16-bit RGB565.
  int bits = jpeg ? 32 : 16;
  PixelFormatID format = jpeg ? PixelFormat32bppRGB : PixelFormat16bppRGB565;
  EncodeSession s;
  if (FAILED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                              reinterpret_cast<void**>(&s.factory))))
    return 0;
  CLSID clsid{};
  if (!findEncoder(s.factory, mime, &clsid)) return -1;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &s.stream)) ||
      FAILED(s.factory->CreateImageEncoderToStream(&clsid, s.stream, &s.encoder)) ||
      FAILED(s.encoder->GetEncodeSink(&s.sink)))
    return 0;
  s.scratch = newOffScreenFrameBuffer(width, height, bits);
  if (!s.scratch) return 0;
  BitBlt(s.scratch->surface, 0, 0, width, height, frameBufferSurface(fb), x, y, SRCCOPY);
  // The block is packed: a width of 101 at 16 bits gives rows of 202 bytes. Rows are copied one at
  // a time because the scratch buffer's bytesPerLine may be longer than that.
  size_t row = static_cast<size_t>(width) * (bits / 8);
  std::vector<uint8_t> block;
  try {
    block.resize(row * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int r = 0; r < height; ++r)
    std::memcpy(block.data() + r * row, s.scratch->data + static_cast<size_t>(r) * s.scratch->bytesPerLine, row);

  ImageInfo info{};
  info.RawDataFormat = ImageFormatMemoryBMP;
  info.PixelFormat = format;
  info.Width = static_cast<UINT>(width);
  info.Height = static_cast<UINT>(height);
  info.Flags = SinkFlagsTopDown | SinkFlagsFullWidth;
  BitmapData pixels{static_cast<UINT>(width), static_cast<UINT>(height), static_cast<INT>(row), format,
                    block.data(), 0};
  RECT area{0, 0, width, height};
  HRESULT hr = s.sink->BeginSink(&info, nullptr);
  if (SUCCEEDED(hr)) hr = s.sink->PushPixelData(&area, &pixels, TRUE);
  // EndSink runs even when BeginSink or PushPixelData failed, and it receives that failure;
  // TerminateEncoder always follows, so the encoder is finished on every path.
  HRESULT ended = s.sink->EndSink(hr);
  s.encoder->TerminateEncoder();
  if (FAILED(hr) || FAILED(ended)) return 0;

  STATSTG stat{};
  // Sizes above 0x7FFFFFFF cannot be returned through the int length.
  if (FAILED(s.stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 0x7FFFFFFF) return 0;
  int length = static_cast<int>(stat.cbSize.QuadPart);
  *encodedLength = length;
  if (length > outputSize) return -18;
  LARGE_INTEGER start{};
  ULONG read = 0;
  // The read starts from offset 0 whatever position the encoder left, and a short read counts as
  // failure.
  if (FAILED(s.stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
      FAILED(s.stream->Read(output, static_cast<ULONG>(length), &read)) || read != static_cast<ULONG>(length))
    return 0;
  return 1;
}

}  // namespace varn
