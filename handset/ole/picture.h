// Pictures and bitmaps of the component: drawing, locks, sinks, rotation and resizing.
#pragma once
#include <vector>

#include "com_object.h"
#include "pixels.h"

namespace hs {
namespace ole {

class Picture final : public ComObject<IImage, IBitmapImage, IImageSink, IBasicBitmapOps> {
 public:
  // A bitmap answers for all four interfaces; a decoded picture only for IImage.
  Picture(Pixels&& pixels, const GUID& rawFormat, bool bitmap);

  // The picture behind an IImage of this component; null for any other.
  static Picture* of(IImage* image);
  const Pixels& pixels() const { return pixels_; }

  HRESULT QueryInterface(REFIID iid, void** object) override;

  HRESULT GetImageInfo(ImageInfo* info) override;
  HRESULT Draw(HDC hdc, const RECT* dstRect, const RECT* srcRect) override;

  HRESULT LockBits(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* locked) override;
  HRESULT UnlockBits(const BitmapData* locked) override;

  HRESULT BeginSink(ImageInfo* info, RECT* subarea) override;
  HRESULT EndSink(HRESULT status) override;
  HRESULT PushPixelData(const RECT* rect, const BitmapData* data, BOOL lastPass) override;

  HRESULT Rotate(float angle, InterpolationHint hints, IBitmapImage** result) override;
  HRESULT Resize(UINT width, UINT height, PixelFormatID format, InterpolationHint hints,
                 IBitmapImage** result) override;

 private:
  struct Lock {
    bool held = false;
    UINT flags = 0;
    RECT rect{};
    PixelFormatID format = PixelFormatDontCare;
    std::vector<uint8_t> converted;  // empty when the lock is on the pixels themselves
    UINT_PTR ticket = 0;
  };

  Pixels pixels_;
  GUID rawFormat_;
  bool bitmap_;
  Lock lock_;
  UINT_PTR tickets_ = 0;
};

// Hands a new bitmap over the pixels to the caller.
HRESULT newBitmap(Pixels&& pixels, IBitmapImage** result);

// Draws the pixels for IImage::Draw.
HRESULT drawPixels(const Pixels& pixels, HDC hdc, const RECT* dstRect, const RECT* srcRect);

}  // namespace ole
}  // namespace hs
