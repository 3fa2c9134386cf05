// Picture formats read and written: BMP by the component, PNG and JPEG over libpng and libjpeg.
// (GIF, with its frames, is gif_animation.h.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels.h"

namespace hs {
namespace ole {

enum class Format { Unknown, Bmp, Png, Jpeg, Gif };

// The format of encoded data by its signature.
Format sniff(const uint8_t* data, size_t size);
const GUID& rawFormatOf(Format format);

// Each gives E_FAIL for data it cannot read (corrupt, truncated or of a kind
// it does not handle) and E_OUTOFMEMORY for pictures beyond the limits; the
// size is checked before the pixels are allocated.
HRESULT decodeBmp(const uint8_t* data, size_t size, Pixels& out);
HRESULT decodePng(const uint8_t* data, size_t size, Pixels& out);
HRESULT decodeJpeg(const uint8_t* data, size_t size, Pixels& out);

// 16bppRGB565 pixels are written as a 16-bit BMP, everything else as 24-bit.
HRESULT encodeBmp(const Pixels& pixels, std::vector<uint8_t>& out);
// With alpha when the pixel format has it.
HRESULT encodePng(const Pixels& pixels, std::vector<uint8_t>& out);
HRESULT encodeJpeg(const Pixels& pixels, std::vector<uint8_t>& out);

// The first frame of data of any format the component reads.
HRESULT decodeFirstFrame(const uint8_t* data, size_t size, Format& format, Pixels& out);

}  // namespace ole
}  // namespace hs
