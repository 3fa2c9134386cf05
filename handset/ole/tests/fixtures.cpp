// Test pictures made with ImageMagick at test time.
#include "fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ole_test {
namespace {

namespace fs = std::filesystem;

// A folder of this test process, removed when it ends.
struct Scratch {
  // Each process gets its own folder named by its pid, so test processes running side by side do
  // not share files.
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() / ("ole_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const fs::path& scratch() {
  // As a function-local static, the folder is created on first use and removed by the destructor
  // at program exit.
  static Scratch s;
  return s.dir;
}

// Gives names f1.ext, f2.ext and so on in the scratch folder, a new name on each call within this
// process.
std::string fresh(const std::string& ext) {
  static int n = 0;
  return (scratch() / ("f" + std::to_string(++n) + "." + ext)).string();
}

// A missing file gives an empty result, which run() reports.
Bytes readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const Bytes& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
}

// The picture as a PAM file (with alpha) or a PPM file (without).
std::string netpbm(const Image& image) {
  // PAM is chosen only when some pixel has alpha below 255; otherwise PPM is used.
  bool alpha = std::any_of(image.argb.begin(), image.argb.end(), [](uint32_t c) { return c >> 24 != 255; });
  std::string path = fresh(alpha ? "pam" : "ppm");
  std::string head = alpha ? "P7\nWIDTH " + std::to_string(image.width) + "\nHEIGHT " + std::to_string(image.height) +
                                 "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                           : "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  Bytes data(head.begin(), head.end());
  // Each ARGB word is written as the bytes R, G, B, plus A for PAM.
  for (uint32_t c : image.argb) {
    data.push_back(static_cast<uint8_t>(c >> 16));
    data.push_back(static_cast<uint8_t>(c >> 8));
    data.push_back(static_cast<uint8_t>(c));
    if (alpha) data.push_back(static_cast<uint8_t>(c >> 24));
  }
  writeAll(path, data);
  return path;
}

Bytes run(const std::string& args, const std::string& out) {
  // Standard error is sent to the same place as standard output, so ImageMagick's messages reach
  // the test output.
  std::string command = std::string(HS_CONVERT) + " " + args + " 2>&1";
  int rc = std::system(command.c_str());
  // A nonzero exit or an empty output file fails an expectation but does not stop the test, and
  // whatever bytes were read, possibly none, are returned.
  EXPECT_EQ(rc, 0) << command;
  Bytes data = readAll(out);
  EXPECT_FALSE(data.empty()) << command;
  return data;
}

}  // namespace

Image pattern(int width, int height, bool alpha) {
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Alpha ramps from 0 in the first column to 255 in the last; for width 8, x = 3 gives 255 *
      // 3 / 7 = 109. The max keeps a width of 1 from dividing by zero.
      uint32_t a = alpha ? static_cast<uint32_t>(255 * x / std::max(1, width - 1)) : 255;
      // Each channel wraps at 256. At x = 1, y = 0, red is 53, green 30 and blue 119.
      uint32_t r = (x * 53 + y * 17) & 255, g = (y * 71 + 30) & 255, b = (x * 29 + y * 113 + 90) & 255;
      image.argb.push_back(a << 24 | r << 16 | g << 8 | b);
    }
  return image;
}

Image blocks(int width, int height) {
  static const uint32_t colours[] = {0xFFC03020, 0xFF20A040, 0xFF3050D0, 0xFFE0E0E0, 0xFF202020, 0xFFD0B010};
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.argb.push_back(colours[(x / 16 + 2 * (y / 16)) % 6]);
  return image;
}

Image solid(int width, int height, uint32_t argb) {
  return Image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb)};
}

Image bilevel(int width, int height) {
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.argb.push_back((x + y) % 3 ? 0xFFFFFFFFu : 0xFF000000u);
  return image;
}

Bytes convertTo(const Image& image, const std::string& format, const std::string& options) {
  std::string out = fresh("out");
  // The format prefix is glued to the output path, for example "png:" followed by the path, so the
  // .out ending plays no part in choosing the format.
  return run(netpbm(image) + " " + options + " " + format + out, out);
}

Bytes animate(const std::vector<Image>& frames, const std::vector<int>& delays, const std::string& options,
              const std::vector<std::string>& before) {
  std::string args;
  for (size_t i = 0; i < frames.size(); ++i)
    args += (i < before.size() ? before[i] : "") + " -delay " + std::to_string(delays[i]) + " " + netpbm(frames[i]) + " ";
  std::string out = fresh("gif");
  // Options after all the frames apply to the whole sequence.
  return run(args + options + " -loop 0 gif:" + out, out);
}

Image decodeWithTool(const Bytes& data, const std::string& ext) {
  std::string in = fresh(ext), out = fresh("pam");
  writeAll(in, data);
  // -depth 8 gives one byte per sample, the only sample size parsed below.
  Bytes pam = run(in + " -depth 8 pam:" + out, out);
  // The header: WIDTH, HEIGHT and DEPTH lines up to ENDHDR.
  std::string text(pam.begin(), pam.end());
  size_t end = text.find("ENDHDR\n");
  Image image;
  if (end == std::string::npos) return image;
  int depth = 0;
  std::sscanf(text.c_str() + text.find("WIDTH"), "WIDTH %d", &image.width);
  std::sscanf(text.c_str() + text.find("HEIGHT"), "HEIGHT %d", &image.height);
  std::sscanf(text.c_str() + text.find("DEPTH"), "DEPTH %d", &depth);
  // Pixel data starts just past the 7 characters of "ENDHDR\n".
  const uint8_t* p = pam.data() + end + 7;
  size_t count = static_cast<size_t>(image.width) * image.height;
  // Depth 1 is grey, 2 is grey with alpha, 3 is RGB and 4 is RGBA. Any other depth, or too little
  // data, gives an empty Image, which difference() treats as a size mismatch.
  if (depth < 1 || depth > 4 || pam.size() < end + 7 + count * depth) return Image{};
  for (size_t i = 0; i < count; ++i, p += depth) {
    uint32_t r = p[0], g = depth >= 3 ? p[1] : r, b = depth >= 3 ? p[2] : r;
    uint32_t a = depth == 4 ? p[3] : depth == 2 ? p[1] : 255;
    image.argb.push_back(a << 24 | r << 16 | g << 8 | b);
  }
  return image;
}

// Returns a new factory for the caller to release, or null after a failed expectation.
IImagingFactory* factory() {
  IImagingFactory* f = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                             reinterpret_cast<void**>(&f)),
            S_OK);
  return f;
}

Image pixelsOf(IBitmapImage* bitmap) {
  BitmapData data{};
  Image image;
  // The 32bppARGB lock holds each pixel as the bytes blue, green, red, alpha, with rows Stride
  // bytes apart, so rows are stepped by Stride rather than width times four.
  if (bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data) != S_OK) {
    ADD_FAILURE() << "LockBits";
    return image;
  }
  image.width = static_cast<int>(data.Width);
  image.height = static_cast<int>(data.Height);
  for (UINT y = 0; y < data.Height; ++y) {
    const auto* row = static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    for (UINT x = 0; x < data.Width; ++x) {
      const uint8_t* p = row + 4 * x;
      image.argb.push_back(static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
    }
  }
  EXPECT_EQ(bitmap->UnlockBits(&data), S_OK);
  return image;
}

Image pixelsOf(IImagingFactory* f, IImage* image) {
  Held<IBitmapImage> bitmap;
  if (f->CreateBitmapFromImage(image, 0, 0, PixelFormat32bppARGB, InterpolationHintDefault, bitmap.out()) != S_OK) {
    ADD_FAILURE() << "CreateBitmapFromImage";
    return Image{};
  }
  return pixelsOf(bitmap.get());
}

// Pixels are written through a 32bppARGB lock on a bitmap created in `format`. Returns the bitmap
// for the caller to release, or null if creation failed.
IBitmapImage* bitmapOf(IImagingFactory* f, const Image& image, PixelFormatID format) {
  IBitmapImage* bitmap = nullptr;
  EXPECT_EQ(f->CreateNewBitmap(static_cast<UINT>(image.width), static_cast<UINT>(image.height), format, &bitmap), S_OK);
  if (!bitmap) return nullptr;
  BitmapData data{};
  EXPECT_EQ(bitmap->LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), S_OK);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      uint32_t c = image.at(x, y);
      uint8_t* p = static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride + 4 * x;
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
      p[3] = static_cast<uint8_t>(c >> 24);
    }
  EXPECT_EQ(bitmap->UnlockBits(&data), S_OK);
  return bitmap;
}

int difference(const Image& a, const Image& b) {
  // 256 is larger than any channel difference can be, so mismatched sizes fail every tolerance.
  if (a.width != b.width || a.height != b.height || a.argb.size() != b.argb.size()) return 256;
  int worst = 0;
  // The result is the largest absolute difference of any single channel, alpha included. For
  // example, 0xFF102030 against 0xFF10201C gives 0x30 - 0x1C = 20.
  for (size_t i = 0; i < a.argb.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(static_cast<int>(a.argb[i] >> shift & 255) - static_cast<int>(b.argb[i] >> shift & 255)));
  return worst;
}

Image as565(const Image& image) {
  Image out = image;
  for (uint32_t& c : out.argb) {
    // Keeps the top 5, 6 and 5 bits and repeats their high bits in the freed low bits, so 31
    // becomes 255, and a red of 53 keeps 6, which becomes 49. Alpha is forced to 255.
    uint32_t r = c >> 19 & 31, g = c >> 10 & 63, b = c >> 3 & 31;
    c = 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
  }
  return out;
}

}  // namespace ole_test
