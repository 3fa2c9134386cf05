/*
 * Reads and writes 8-bit RGB PNG files through libpng's simplified png_image API, filling or
 * emptying an RgbImage's packed 3-byte pixel buffer; each function returns false when libpng
 * reports failure.
 */
#include "screen_image.h"

#include <png.h>

#include <cstring>

namespace hs_test {

bool readPng(const std::string& file, RgbImage& out) {
  png_image image;
  // The simplified API expects a zeroed png_image with only version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  // Setting the format after the header is read makes libpng convert any stored layout to 3 bytes
  // a pixel, and PNG_IMAGE_SIZE sizes the buffer for that format.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

bool writePng(const std::string& file, const RgbImage& in) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(in.width);
  image.height = static_cast<png_uint_32>(in.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, file.c_str(), 0, in.rgb.data(), 0, nullptr) != 0;
}

}  // namespace hs_test
