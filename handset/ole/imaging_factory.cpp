// The imaging factory.
#include "imaging_factory.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "codecs.h"
#include "image_decoder.h"
#include "image_encoder.h"
#include "memory_stream.h"
#include "picture.h"
#include "pixel_ops.h"
#include "windows.h"

namespace hs {
namespace ole {
namespace {

// A picture made of the first frame of encoded data.
HRESULT decodedPicture(const uint8_t* data, size_t size, IImage** image) {
  // Decodes only the first frame; the Picture is built with bitmap false, so its QueryInterface
  // answers IUnknown and IImage but refuses the bitmap, sink and basic-ops interfaces.
  Format format;
  Pixels pixels;
  HRESULT hr = decodeFirstFrame(data, size, format, pixels);
  if (FAILED(hr)) return hr;
  Picture* picture = new (std::nothrow) Picture(std::move(pixels), rawFormatOf(format), false);
  if (!picture) return E_OUTOFMEMORY;
  *image = picture;
  return S_OK;
}

// The whole of a file at a handset path.
HRESULT readFile(const WCHAR* name, std::vector<uint8_t>& out) {
  // Opens an existing file for reading while letting others read it too; a failed open maps the
  // Win32 error into the returned HRESULT.
  HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
  DWORD high = 0, low = GetFileSize(file, &high);
  HRESULT hr = S_OK;
  // INVALID_FILE_SIZE is also a legal low word, so it counts as an error only when GetLastError
  // reports one.
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    hr = HRESULT_FROM_WIN32(GetLastError());
  } else if (high || low > kMaxEncodedBytes) {
    hr = E_OUTOFMEMORY;
  } else {
    try {
      out.resize(low);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
    // If resize threw, hr has already failed, so the read loop is skipped and the handle is still
    // closed.
    size_t done = 0;
    while (SUCCEEDED(hr) && done < out.size()) {
      DWORD got = 0;
      // ReadFile may return fewer bytes than asked, so the loop keeps reading from done until the
      // buffer is full.
      if (!ReadFile(file, out.data() + done, static_cast<DWORD>(out.size() - done), &got, nullptr))
        hr = HRESULT_FROM_WIN32(GetLastError());
      else if (!got)
        out.resize(done);  // the file shrank meanwhile
      done += got;
    }
  }
  // Reached on every path after a successful open, so the handle is never left open.
  CloseHandle(file);
  return hr;
}

// Counts the terminating null: L"BMP" gives (3 + 1) * sizeof(WCHAR) bytes.
size_t wideBytes(const WCHAR* s) { return (std::char_traits<WCHAR>::length(s) + 1) * sizeof(WCHAR); }

}  // namespace

HRESULT ImagingFactory::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IImagingFactory))
    return give(static_cast<IImagingFactory*>(this), object);
  return refuse(object);
}

// The out pointer is nulled before reading, so every failure after the argument check leaves it
// null.
HRESULT ImagingFactory::CreateImageFromFile(const WCHAR* fileName, IImage** image) {
  if (!fileName || !image) return E_INVALIDARG;
  *image = nullptr;
  std::vector<uint8_t> data;
  HRESULT hr = readFile(fileName, data);
  return FAILED(hr) ? hr : decodedPicture(data.data(), data.size(), image);
}

HRESULT ImagingFactory::CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal,
                                              IImage** image) {
  // Null or empty buffers are rejected before *image is touched.
  if (!buffer || !size || !image) return E_INVALIDARG;
  *image = nullptr;
  if (disposal != BufferDisposalFlagNone && disposal != BufferDisposalFlagCoTaskMemFree) return E_INVALIDARG;
  HRESULT hr = decodedPicture(static_cast<const uint8_t*>(buffer), size, image);
  // The buffer is freed only when decoding succeeds; on failure it stays with the caller.
  if (SUCCEEDED(hr) && disposal == BufferDisposalFlagCoTaskMemFree) CoTaskMemFree(const_cast<void*>(buffer));
  return hr;
}

HRESULT ImagingFactory::CreateNewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** bitmap) {
  if (!bitmap) return E_INVALIDARG;
  *bitmap = nullptr;
  Pixels pixels;
  HRESULT hr = pixels.allocate(width, height, format);
  return FAILED(hr) ? hr : newBitmap(std::move(pixels), bitmap);
}

HRESULT ImagingFactory::CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format,
                                              InterpolationHint, IBitmapImage** bitmap) {
  if (!image || !bitmap) return E_INVALIDARG;
  *bitmap = nullptr;
  // Only pictures made by this component can be reshaped; any other IImage gets E_NOTIMPL.
  Picture* picture = Picture::of(image);
  if (!picture) return E_NOTIMPL;
  const Pixels& from = picture->pixels();
  // The source size is used only when both sizes are zero; a single zero goes on to reshape
  // unchanged.
  if (!width && !height) {
    width = from.width;
    height = from.height;
  }
  Pixels out;
  HRESULT hr = reshape(from, width, height, format, out);
  return FAILED(hr) ? hr : newBitmap(std::move(out), bitmap);
}

HRESULT ImagingFactory::CreateImageDecoder(IStream* stream, DecoderInitFlag, IImageDecoder** decoder) {
  if (!stream || !decoder) return E_INVALIDARG;
  *decoder = nullptr;
  std::vector<uint8_t> data;
  // The whole rest of the stream, up to kMaxEncodedBytes, is read before the decoder exists; the
  // flags are ignored.
  HRESULT hr = readRest(stream, kMaxEncodedBytes, data);
  if (FAILED(hr)) return hr;
  ImageDecoder* made = new (std::nothrow) ImageDecoder;
  if (!made) return E_OUTOFMEMORY;
  hr = made->init(std::move(data));
  if (FAILED(hr)) {
    // Released rather than deleted, so the object's reference counting disposes of it.
    made->Release();
    return hr;
  }
  *decoder = made;
  return S_OK;
}

HRESULT ImagingFactory::CreateImageEncoderToStream(const CLSID* clsid, IStream* stream, IImageEncoder** encoder) {
  if (!clsid || !stream || !encoder) return E_INVALIDARG;
  *encoder = nullptr;
  // Matches the CLSID against kEncoders in order; the first match wins.
  for (const EncoderKind& kind : kEncoders) {
    if (!IsEqualGUID(*clsid, kind.clsid)) continue;
    ImageEncoder* made = new (std::nothrow) ImageEncoder(kind, stream);
    if (!made) return E_OUTOFMEMORY;
    *encoder = made;
    return S_OK;
  }
  // Reached only when no entry's CLSID matches.
  return IMGERR_CODECNOTFOUND;
}

HRESULT ImagingFactory::GetInstalledEncoders(UINT* count, ImageCodecInfo** encoders) {
  if (!count || !encoders) return E_INVALIDARG;
  *count = 0;
  *encoders = nullptr;
  // One block: the records, then their texts.
  size_t bytes = sizeof kEncoders / sizeof kEncoders[0] * sizeof(ImageCodecInfo);
  // Each string adds its length plus its terminator, so the block holds the records followed by
  // every string.
  for (const EncoderKind& kind : kEncoders)
    bytes += wideBytes(kind.name) + wideBytes(kind.extension) + wideBytes(kind.mimeType);
  // Records and strings share one CoTaskMemAlloc block, so a single CoTaskMemFree releases them
  // all.
  auto* block = static_cast<uint8_t*>(CoTaskMemAlloc(bytes));
  if (!block) return E_OUTOFMEMORY;
  auto* records = reinterpret_cast<ImageCodecInfo*>(block);
  // Strings start right after the last record and are packed in order: name, extension, MIME type.
  uint8_t* text = block + sizeof kEncoders / sizeof kEncoders[0] * sizeof(ImageCodecInfo);
  // Copies one string to text, returns where it landed inside the block, and moves text past it.
  auto place = [&text](const WCHAR* s) {
    size_t n = wideBytes(s);
    std::memcpy(text, s, n);
    const WCHAR* placed = reinterpret_cast<const WCHAR*>(text);
    text += n;
    return placed;
  };
  UINT n = 0;
  for (const EncoderKind& kind : kEncoders) {
    ImageCodecInfo& info = records[n++];
    info.Clsid = kind.clsid;
    info.FormatID = rawFormatOf(kind.format);
    info.CodecName = place(kind.name);
    info.FilenameExtension = place(kind.extension);
    info.MimeType = place(kind.mimeType);
  }
  *count = n;
  *encoders = records;
  return S_OK;
}

}  // namespace ole
}  // namespace hs
