// System images: BMP, PNG, JPEG, GIF and whatever else the handset's imaging
// component reads, kept as its pictures, with a decoder for the frames.
#include <cstdio>
#include <cstring>
#include <new>

#include "fb_bind.h"
#include "image_bind.h"
#include "objbase.h"

namespace varn {

namespace {

// The caller owns the returned reference; the result is null when the factory cannot be created.
IImagingFactory* newFactory() {
  IImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                              reinterpret_cast<void**>(&factory))))
    return nullptr;
  return factory;
}

// The pointer is nulled after release, so a second call or a later cleanup finds nothing to
// release twice.
template <typename T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

bool acceptablePicture(const ImageInfo& info) {
  return imageSizeAcceptable(info.Width, info.Height);
}

// A decoder over a copy of the data in a memory stream; the decoder reads it
// whole, so the stream goes with this call. The frame dimensions and the
// count of the first; a decoder that cannot be made leaves one frame.
void attachDecoder(TIMG* image, const uint8_t* data, size_t length) {
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return;
  ULONG written = 0;
  LARGE_INTEGER start{};
  IImageDecoder* decoder = nullptr;
  // The length must fit the ULONG that Write takes, and a short write is rejected. The stream is
  // rewound so the decoder reads from the first byte.
  if (length <= 0xFFFFFFFFu && SUCCEEDED(stream->Write(data, static_cast<ULONG>(length), &written)) &&
      written == length && SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
    image->factory->CreateImageDecoder(stream, DecoderInitFlagBuiltIn1st, &decoder);
  stream->Release();
  if (!decoder) return;
  image->decoder = decoder;
  UINT dimensions = 0;
  // A count of zero or above 16 leaves frameDimensions empty, and frameCount keeps whatever value
  // it had.
  if (FAILED(decoder->GetFrameDimensionsCount(&dimensions)) || dimensions < 1 || dimensions > 16) return;
  image->frameDimensions.assign(dimensions, GUID{});
  if (FAILED(decoder->GetFrameDimensionsList(image->frameDimensions.data(), dimensions))) {
    image->frameDimensions.clear();
    return;
  }
  UINT count = 0;
  // Only the first frame dimension is counted; a failed or zero count leaves frameCount unchanged.
  if (SUCCEEDED(decoder->GetFrameCount(&image->frameDimensions[0], &count)) && count >= 1) image->frameCount = count;
}

// A picture made from a bitmap: its image interface, the bitmap released.
IImage* pictureOf(IBitmapImage* bitmap) {
  IImage* picture = nullptr;
  bitmap->QueryInterface(IID_IImage, reinterpret_cast<void**>(&picture));
  bitmap->Release();
  return picture;
}

}  // namespace

// Maps a PixelFormatID to its bits per pixel and returns 0 for any format not listed.
// systemFrameBuffer treats 0 like any depth below 32 and converts to 16 bits.
int pixelDepth(PixelFormatID format) {
  switch (static_cast<unsigned>(format)) {
    case 0x30101: return 1;
    case 0x30402: return 4;
    case 0x30803: return 8;
    case 0x21005: case 0x21006: case 0x61007: return 16;
    case 0x21808: return 24;
    case 0x22009: case 0xE200B: case 0x26200A: return 32;
    case 0x10300C: return 48;
    case 0x1C400E: case 0x34400D: return 64;
    default: return 0;
  }
}

// Returns null for null or empty data, for a length above 32 bits, or when the factory, picture,
// picture info or size check fails. A decoder that cannot be attached does not fail the image.
TIMG* newSystemImage(const uint8_t* data, size_t length) {
  if (!data || length < 1 || length > 0xFFFFFFFFu) return nullptr;
  TIMG* image = new (std::nothrow) TIMG;
  if (!image) return nullptr;
  image->factory = newFactory();
  // The component decodes at once: the picture owns its pixels, the caller's
  // buffer is free again when this returns.
  if (!image->factory ||
      FAILED(image->factory->CreateImageFromBuffer(data, static_cast<UINT>(length), BufferDisposalFlagNone,
                                                   &image->picture)) ||
      FAILED(image->picture->GetImageInfo(&image->pictureInfo)) || !acceptablePicture(image->pictureInfo)) {
    delete image;
    return nullptr;
  }
  attachDecoder(image, data, length);
  registerImage(image);
  return image;
}

int decodeNextSystemFrame(TIMG* image) {
  // An image with at most one frame counts as advanced without any decoding.
  if (image->frameCount <= 1) return 1;
  if (!image->decoder || image->frameDimensions.empty()) return -1;
  // The frame index wraps: with frameCount 3 and currentFrame 2, the next frame is 0.
  uint32_t next = image->currentFrame + 1 >= image->frameCount ? 0 : image->currentFrame + 1;
  IBitmapImage* bitmap = nullptr;
  IImageSink* sink = nullptr;
  const ImageInfo& info = image->pictureInfo;
  if (FAILED(image->decoder->SelectActiveFrame(&image->frameDimensions[0], next))) return -1;
  // When a bitmap in the picture's own pixel format cannot be made, 32-bit ARGB is tried before
  // giving up.
  if (FAILED(image->factory->CreateNewBitmap(info.Width, info.Height, info.PixelFormat, &bitmap)) &&
      FAILED(image->factory->CreateNewBitmap(info.Width, info.Height, PixelFormat32bppARGB, &bitmap)))
    return -1;
  bool decoded = SUCCEEDED(bitmap->QueryInterface(IID_IImageSink, reinterpret_cast<void**>(&sink))) &&
                 SUCCEEDED(image->decoder->BeginDecode(sink, nullptr));
  if (decoded) {
    HRESULT status = image->decoder->Decode();
    // Both Decode and EndDecode must succeed; EndDecode is called even after a failed Decode so
    // the decoder ends its pass.
    decoded = SUCCEEDED(image->decoder->EndDecode(status)) && SUCCEEDED(status);
  }
  release(sink);
  // On success pictureOf takes over the bitmap and releases it itself; on failure the bitmap is
  // released here.
  IImage* picture = decoded ? pictureOf(bitmap) : (bitmap->Release(), nullptr);
  ImageInfo fresh{};
  if (!picture || FAILED(picture->GetImageInfo(&fresh))) {
    release(picture);
    return -1;
  }
  // The old picture is replaced only after the new one has given its info, so any failure leaves
  // the previous frame, its info and currentFrame intact.
  release(image->picture);
  image->picture = picture;
  image->pictureInfo = fresh;
  image->currentFrame = next;
  return 1;
}

// Returns 0 without a decoder or a usable delay property. Otherwise it returns the first 4 bytes
// of the property value read as one int32, which is the first frame's entry; the size check
// guarantees room for the header plus those 4 bytes.
int systemDelay(TIMG* image) {
  if (!image->decoder) return 0;
  UINT size = 0;
  if (FAILED(image->decoder->GetPropertyItemSize(PropertyTagFrameDelay, &size)) || size < sizeof(PropertyItem) + 4)
    return 0;
  std::vector<uint8_t> block(size);
  auto* item = reinterpret_cast<PropertyItem*>(block.data());
  if (FAILED(image->decoder->GetPropertyItem(PropertyTagFrameDelay, size, item)) || item->length < 4 || !item->value)
    return 0;
  int32_t first = 0;
  std::memcpy(&first, item->value, sizeof first);
  return first;
}

// Decodes the whole data into a temporary image just to read its format, size and frame count, and
// destroys the image before returning. For formats other than the four named, *type is left as the
// caller set it.
int systemImageInfo(const uint8_t* data, size_t length, int* type, int* width, int* height, int* frames) {
  TIMG* image = newSystemImage(data, length);
  if (!image) return -1;
  const GUID& format = image->pictureInfo.RawDataFormat;
  if (IsEqualGUID(format, ImageFormatBMP)) *type = TIMG_TYPE_BMP;
  else if (IsEqualGUID(format, ImageFormatPNG)) *type = TIMG_TYPE_PNG;
  else if (IsEqualGUID(format, ImageFormatJPEG)) *type = TIMG_TYPE_JPEG;
  else if (IsEqualGUID(format, ImageFormatGIF)) *type = TIMG_TYPE_GIF;
  // Two or more frames override the format type with the animated type.
  if (image->frameCount >= 2) *type = TIMG_TYPE_ANIMATED;
  *width = static_cast<int>(image->pictureInfo.Width);
  *height = static_cast<int>(image->pictureInfo.Height);
  *frames = static_cast<int>(image->frameCount);
  destroyImage(image);
  return 1;
}

// Depths below 32 use a 16-bit RGB565 buffer whose width is rounded up to even (101 becomes 102);
// 32 bits and above use 32-bit ARGB at the picture's own width.
TFB* systemFrameBuffer(TIMG* image) {
  static const char kName[] = "timg_GetFrameBuffer_bind";
  int depth = pixelDepth(image->pictureInfo.PixelFormat);
  int width = static_cast<int>(image->pictureInfo.Width), height = static_cast<int>(image->pictureInfo.Height);
  bool deep = depth >= 32;
  if (!deep && width % 2) ++width;
  TFB* fb = newOffScreenFrameBuffer(width, height, deep ? 32 : 16);
  if (!fb) {
    std::printf("##VARN## %s:%d no memory!!\n", kName, __LINE__);
    return nullptr;
  }
  PixelFormatID format = deep ? PixelFormat32bppARGB : PixelFormat16bppRGB565;
  IBitmapImage* bitmap = nullptr;
  BitmapData locked{};
  RECT whole{0, 0, static_cast<LONG>(image->pictureInfo.Width), static_cast<LONG>(image->pictureInfo.Height)};
  bool copied = SUCCEEDED(image->factory->CreateBitmapFromImage(image->picture, 0, 0, format,
                                                                InterpolationHintDefault, &bitmap)) &&
                SUCCEEDED(bitmap->LockBits(&whole, ImageLockModeRead, format, &locked));
  if (copied) {
    // Row by row: the lock's rows and the frame buffer's may differ in length.
    size_t row = static_cast<size_t>(locked.Width) * (deep ? 4 : 2);
    // The copy proceeds only if the locked rows fit the frame buffer and the lock's stride. Each
    // row copies just locked.Width pixels, so the column added by rounding keeps whatever the new
    // frame buffer held.
    copied = locked.Width <= static_cast<UINT>(width) && locked.Height <= static_cast<UINT>(height) &&
             row <= static_cast<size_t>(fb->bytesPerLine) && locked.Stride >= 0 && row <= static_cast<size_t>(locked.Stride);
    for (UINT y = 0; copied && y < locked.Height; ++y)
      std::memcpy(fb->data + static_cast<size_t>(y) * fb->bytesPerLine,
                  static_cast<const uint8_t*>(locked.Scan0) + static_cast<size_t>(y) * locked.Stride, row);
    // Unlocked before the bitmap is released.
    bitmap->UnlockBits(&locked);
  }
  release(bitmap);
  // On any failure the new frame buffer is destroyed and null returned.
  if (!copied) {
    std::printf("##VARN## %s:%d getbitmap error!!\n", kName, __LINE__);
    destroyOffScreenFrameBuffer(fb);
    return nullptr;
  }
  return fb;
}

// For a rotation the copy is made at the source size (0 x 0 requested); for a resize the copy is
// requested at width x height and Resize then runs to the same size.
TIMG* transformSystemImage(TIMG* source, int degrees, int width, int height, bool rotate) {
  UINT w = rotate ? 0 : static_cast<UINT>(width), h = rotate ? 0 : static_cast<UINT>(height);
  IBitmapImage* copy = nullptr;
  if (FAILED(source->factory->CreateBitmapFromImage(source->picture, w, h, PixelFormatDontCare,
                                                    InterpolationHintNearestNeighbor, &copy)))
    return nullptr;
  // A failed rotation or resize keeps the plain copy.
  IBasicBitmapOps* ops = nullptr;
  // If the bitmap offers no basic operations, the plain copy is used as it is.
  if (SUCCEEDED(copy->QueryInterface(IID_IBasicBitmapOps, reinterpret_cast<void**>(&ops)))) {
    IBitmapImage* result = nullptr;
    HRESULT hr = rotate ? ops->Rotate(static_cast<float>(degrees), InterpolationHintNearestNeighbor, &result)
                        : ops->Resize(w, h, PixelFormatDontCare, InterpolationHintNearestNeighbor, &result);
    ops->Release();
    // The result replaces the copy only when the operation succeeded and produced a bitmap.
    if (SUCCEEDED(hr) && result) {
      copy->Release();
      copy = result;
    }
  }
  TIMG* image = new (std::nothrow) TIMG;
  if (!image) {
    copy->Release();
    return nullptr;
  }
  // pictureOf releases the copy in every case, so a null picture here leaves nothing of the copy
  // to free.
  image->picture = pictureOf(copy);
  // The factory is shared with the source, and the extra reference keeps it alive for as long as
  // this image holds it.
  image->factory = source->factory;
  image->factory->AddRef();
  if (!image->picture || FAILED(image->picture->GetImageInfo(&image->pictureInfo))) {
    delete image;
    return nullptr;
  }
  registerImage(image);
  return image;
}

}  // namespace varn
