// Telling the formats apart by their signatures, and the first frame of any.
#include <cstring>

#include "codecs.h"
#include "gif_animation.h"

namespace hs {
namespace ole {

// Tests signatures in the order BMP, PNG, JPEG, GIF; each test checks the size first, so short
// data is never read past its end, and anything else is Unknown.
Format sniff(const uint8_t* data, size_t size) {
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return Format::Bmp;
  if (size >= 8 && !std::memcmp(data, png, 8)) return Format::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::Jpeg;
  if (size >= 6 && (!std::memcmp(data, "GIF87a", 6) || !std::memcmp(data, "GIF89a", 6))) return Format::Gif;
  return Format::Unknown;
}

// Unknown, and any other value, maps to ImageFormatMemoryBMP.
const GUID& rawFormatOf(Format format) {
  switch (format) {
    case Format::Bmp:
      return ImageFormatBMP;
    case Format::Png:
      return ImageFormatPNG;
    case Format::Jpeg:
      return ImageFormatJPEG;
    case Format::Gif:
      return ImageFormatGIF;
    default:
      return ImageFormatMemoryBMP;
  }
}

HRESULT decodeFirstFrame(const uint8_t* data, size_t size, Format& format, Pixels& out) {
  // Null data is treated as Unknown without calling sniff, so it ends in IMGERR_CODECNOTFOUND.
  format = data ? sniff(data, size) : Format::Unknown;
  switch (format) {
    case Format::Bmp:
      return decodeBmp(data, size, out);
    case Format::Png:
      return decodePng(data, size, out);
    case Format::Jpeg:
      return decodeJpeg(data, size, out);
    case Format::Gif: {
      // A GIF is walked and then frame 0 is rendered, so the result is the composed screen in
      // 32bppARGB rather than the raw frame; the local GifAnimation is destroyed on return.
      GifAnimation gif;
      HRESULT hr = gif.open(data, size);
      return FAILED(hr) ? hr : gif.render(0, out);
    }
    default:
      return IMGERR_CODECNOTFOUND;
  }
}

}  // namespace ole
}  // namespace hs
