// The component's pictures and bitmaps: locks, sink, rotation and resizing.
#include "picture.h"

#include <cmath>
#include <new>

#include "pixel_ops.h"

namespace hs {
namespace ole {

Picture::Picture(Pixels&& pixels, const GUID& rawFormat, bool bitmap)
    : pixels_(std::move(pixels)), rawFormat_(rawFormat), bitmap_(bitmap) {}

// Uses dynamic_cast, so foreign IImage objects give null.
Picture* Picture::of(IImage* image) { return dynamic_cast<Picture*>(image); }

HRESULT Picture::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IImage)) return give(static_cast<IImage*>(this), object);
  // Decoded pictures (bitmap_ false) refuse this and the next two interfaces.
  if (bitmap_ && IsEqualGUID(iid, IID_IBitmapImage)) return give(static_cast<IBitmapImage*>(this), object);
  if (bitmap_ && IsEqualGUID(iid, IID_IImageSink)) return give(static_cast<IImageSink*>(this), object);
  if (bitmap_ && IsEqualGUID(iid, IID_IBasicBitmapOps)) return give(static_cast<IBasicBitmapOps*>(this), object);
  return refuse(object);
}

HRESULT Picture::GetImageInfo(ImageInfo* info) {
  if (!info) return E_INVALIDARG;
  describe(pixels_, rawFormat_, info);
  return S_OK;
}

HRESULT Picture::Draw(HDC hdc, const RECT* dstRect, const RECT* srcRect) {
  return drawPixels(pixels_, hdc, dstRect, srcRect);
}

HRESULT Picture::LockBits(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* locked) {
  // flags must be nonzero and may hold only the read and write bits.
  if (!locked || !flags || (flags & ~static_cast<UINT>(ImageLockModeRead | ImageLockModeWrite))) return E_INVALIDARG;
  if (format == PixelFormatDontCare) format = pixels_.format;
  if (!isHandled(format)) return IMGERR_NOCONVERSION;
  // A null rect locks the whole picture; a rect must be non-empty and lie inside it.
  RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(pixels_.width), static_cast<LONG>(pixels_.height)};
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || static_cast<UINT>(r.right) > pixels_.width ||
      static_cast<UINT>(r.bottom) > pixels_.height)
    return E_INVALIDARG;
  // Only one lock may be held at a time.
  if (lock_.held) return IMGERR_OBJECTBUSY;
  UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
  size_t offset = static_cast<size_t>(r.left) * bytesPerPixel(pixels_.format);
  Lock lock;
  // In the same format, the lock points straight into the pixels and writes land at once;
  // otherwise a converted copy is made, filled only when reading was asked for.
  if (format == pixels_.format) {
    locked->Scan0 = pixels_.row(static_cast<UINT>(r.top)) + offset;
    locked->Stride = static_cast<INT>(pixels_.stride);
  } else {
    size_t stride = paddedRow(w, format);
    try {
      lock.converted.assign(stride * h, 0);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (flags & ImageLockModeRead)
      for (UINT y = 0; y < h; ++y)
        convertRow(pixels_.row(static_cast<UINT>(r.top) + y) + offset, pixels_.format,
                   lock.converted.data() + y * stride, format, w);
    locked->Scan0 = lock.converted.data();
    locked->Stride = static_cast<INT>(stride);
  }
  lock.held = true;
  lock.flags = flags;
  lock.rect = r;
  lock.format = format;
  // The ticket goes into Reserved so UnlockBits can tell this lock's BitmapData from a stale one.
  lock.ticket = ++tickets_;
  lock_ = std::move(lock);
  locked->Width = w;
  locked->Height = h;
  locked->PixelFormat = format;
  locked->Reserved = lock_.ticket;
  return S_OK;
}

HRESULT Picture::UnlockBits(const BitmapData* locked) {
  // Any mismatch, including a second unlock, fails without touching the pixels.
  if (!locked || !lock_.held || locked->Reserved != lock_.ticket) return IMGERR_BADUNLOCK;
  // Only a converted copy locked for writing is written back; a direct lock has nothing to copy.
  if ((lock_.flags & ImageLockModeWrite) && !lock_.converted.empty()) {
    RECT rect = lock_.rect;
    BitmapData data{static_cast<UINT>(rect.right - rect.left), static_cast<UINT>(rect.bottom - rect.top),
                    static_cast<INT>(paddedRow(static_cast<UINT>(rect.right - rect.left), lock_.format)),
                    lock_.format, lock_.converted.data(), 0};
    copyIn(pixels_, &rect, &data);
  }
  // Resetting the lock drops the converted copy and frees the picture for another lock.
  lock_ = Lock{};
  return S_OK;
}

HRESULT Picture::BeginSink(ImageInfo* info, RECT* subarea) {
  if (!info) return E_INVALIDARG;
  if (lock_.held) return IMGERR_OBJECTBUSY;
  info->PixelFormat = pixels_.format;
  // ORs in top-down and full-width while keeping the caller's own flags.
  info->Flags |= SinkFlagsTopDown | SinkFlagsFullWidth;
  if (subarea) *subarea = RECT{0, 0, static_cast<LONG>(pixels_.width), static_cast<LONG>(pixels_.height)};
  return S_OK;
}

HRESULT Picture::EndSink(HRESULT) { return S_OK; }

HRESULT Picture::PushPixelData(const RECT* rect, const BitmapData* data, BOOL) {
  if (lock_.held) return IMGERR_OBJECTBUSY;
  return copyIn(pixels_, rect, data);
}

HRESULT Picture::Rotate(float angle, InterpolationHint, IBitmapImage** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  if (!std::isfinite(angle) || std::fmod(angle, 90.0f) != 0.0f) return E_INVALIDARG;
  if (lock_.held) return IMGERR_OBJECTBUSY;
  // fmod keeps the sign: -90 gives quarters -1 and (-1 + 4) % 4 = 3; 450 gives fmod(5, 4) = 1.
  int quarters = static_cast<int>(std::fmod(angle / 90.0f, 4.0f));
  Pixels turned;
  HRESULT hr = rotate(pixels_, (quarters + 4) % 4, turned);
  return FAILED(hr) ? hr : newBitmap(std::move(turned), result);
}

HRESULT Picture::Resize(UINT width, UINT height, PixelFormatID format, InterpolationHint, IBitmapImage** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  if (lock_.held) return IMGERR_OBJECTBUSY;
  Pixels out;
  HRESULT hr = reshape(pixels_, width, height, format, out);
  return FAILED(hr) ? hr : newBitmap(std::move(out), result);
}

HRESULT newBitmap(Pixels&& pixels, IBitmapImage** result) {
  // Every bitmap reports the in-memory BMP raw format and answers all four interfaces.
  Picture* bitmap = new (std::nothrow) Picture(std::move(pixels), ImageFormatMemoryBMP, true);
  if (!bitmap) return E_OUTOFMEMORY;
  *result = bitmap;
  return S_OK;
}

}  // namespace ole
}  // namespace hs
