// Test pictures made with ImageMagick at test time, and reading the component's pixels back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "imaging.h"

namespace ole_test {

using Bytes = std::vector<uint8_t>;

// Pixels as 0xAARRGGBB, rows from the top.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// A picture of distinct colours; with `alpha`, the alpha runs across it.
Image pattern(int width, int height, bool alpha = false);
// Flat blocks of 16 x 16, which JPEG keeps well.
Image blocks(int width, int height);
Image solid(int width, int height, uint32_t argb);
// Black and white.
Image bilevel(int width, int height);

// The picture written by ImageMagick as `format` ("png:", "BMP3:", "gif:" ...),
// with `options` before the output; a failure of the tool fails the test.
Bytes convertTo(const Image& image, const std::string& format, const std::string& options = "");
// Frames of an animation with delays in hundredths of a second; `before`
// holds settings for each frame (disposal, place), `options` for the whole.
Bytes animate(const std::vector<Image>& frames, const std::vector<int>& delays, const std::string& options = "",
              const std::vector<std::string>& before = {});
// Data decoded by ImageMagick, for a second opinion; `ext` names the format.
Image decodeWithTool(const Bytes& data, const std::string& ext);

// A fresh factory; the test fails without one.
IImagingFactory* factory();

// The picture's pixels, through a 32bppARGB bitmap copy.
Image pixelsOf(IImagingFactory* f, IImage* image);
Image pixelsOf(IBitmapImage* bitmap);
// A bitmap holding the picture in `format`.
IBitmapImage* bitmapOf(IImagingFactory* f, const Image& image, PixelFormatID format);

// The largest difference of one channel (alpha included) between the two;
// pictures of different sizes differ by 256.
int difference(const Image& a, const Image& b);
// What the colours become in a 16-bit RGB565 picture.
Image as565(const Image& image);

// Releases a COM pointer at the end of a scope.
template <class T>
struct Held {
  T* p = nullptr;
  Held() = default;
  explicit Held(T* q) : p(q) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
  T* get() const { return p; }
};

}  // namespace ole_test
