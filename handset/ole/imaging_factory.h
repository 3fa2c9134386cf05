// The imaging factory: pictures from buffers and files, bitmaps, decoders and encoders.
#pragma once
#include "com_object.h"
#include "imaging.h"

namespace hs {
namespace ole {

// Every creation method checks its arguments, nulls the out pointer and fills it only on success;
// pictures come from decoding the first frame, and bitmaps come from Pixels through newBitmap.
class ImagingFactory final : public ComObject<IImagingFactory> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override;

  HRESULT CreateImageFromFile(const WCHAR* fileName, IImage** image) override;
  HRESULT CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal, IImage** image) override;
  HRESULT CreateNewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** bitmap) override;
  // The interpolation hint is ignored; scaling always picks the nearest pixel.
  HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format, InterpolationHint hints,
                                IBitmapImage** bitmap) override;
  // The decoder flags are ignored.
  HRESULT CreateImageDecoder(IStream* stream, DecoderInitFlag flags, IImageDecoder** decoder) override;
  HRESULT CreateImageEncoderToStream(const CLSID* clsid, IStream* stream, IImageEncoder** encoder) override;
  HRESULT GetInstalledEncoders(UINT* count, ImageCodecInfo** encoders) override;
};

}  // namespace ole
}  // namespace hs
