// Decoding: pictures of every format from buffers and files, their
// information and pixels; GIF frames, their composition and delays.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "handset_testkit.h"

using namespace ole_test;

namespace {

// Returns the picture for the caller to release, or null on failure. The HRESULT goes to `result`
// when given, so callers can check failures without asserting.
IImage* decode(IImagingFactory* f, const Bytes& data, HRESULT* result = nullptr) {
  IImage* image = nullptr;
  HRESULT hr = f->CreateImageFromBuffer(data.data(), static_cast<UINT>(data.size()), BufferDisposalFlagNone, &image);
  if (result) *result = hr;
  return image;
}

// Copies the bytes into a new memory stream and rewinds it so the decoder starts at offset 0. Asks
// for built-in codecs first and returns a decoder that the caller must release.
IImageDecoder* decoderOf(IImagingFactory* f, const Bytes& data) {
  Held<IStream> s;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.out()), S_OK);
  ULONG n = 0;
  s->Write(data.data(), static_cast<ULONG>(data.size()), &n);
  LARGE_INTEGER start{};
  s->Seek(start, STREAM_SEEK_SET, nullptr);
  IImageDecoder* decoder = nullptr;
  EXPECT_EQ(f->CreateImageDecoder(s.get(), DecoderInitFlagBuiltIn1st, &decoder), S_OK);
  return decoder;
}

// The active frame decoded into a new bitmap of the picture's format, as an
// animation shows its next frame.
Image frameOf(IImagingFactory* f, IImageDecoder* decoder, const ImageInfo& info) {
  Held<IBitmapImage> bitmap;
  // The bitmap takes its size and pixel format from `info`, so the caller picks the format that
  // decoding converts into.
  EXPECT_EQ(f->CreateNewBitmap(info.Width, info.Height, info.PixelFormat, bitmap.out()), S_OK);
  Held<IImageSink> sink;
  EXPECT_EQ(bitmap->QueryInterface(IID_IImageSink, reinterpret_cast<void**>(sink.out())), S_OK);
  // BeginDecode, Decode and EndDecode must run in this order, and EndDecode receives Decode's own
  // result.
  EXPECT_EQ(decoder->BeginDecode(sink.get(), nullptr), S_OK);
  HRESULT hr = decoder->Decode();
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(decoder->EndDecode(hr), S_OK);
  return pixelsOf(bitmap.get());
}

// Frame `index` of an animation the size of `like`, decoded as above.
Image gifFrame(IImagingFactory* f, IImageDecoder* decoder, UINT index, const Image& like) {
  // The frame is selected before frameOf's BeginDecode. Frames are always decoded at the full
  // screen size as 32bppARGB, so cleared, transparent areas can be compared too.
  EXPECT_EQ(decoder->SelectActiveFrame(&FrameDimensionTime, index), S_OK);
  ImageInfo info{};
  info.Width = static_cast<UINT>(like.width);
  info.Height = static_cast<UINT>(like.height);
  info.PixelFormat = PixelFormat32bppARGB;
  return frameOf(f, decoder, info);
}

// One row of the format table: the picture, the ImageMagick format prefix and options that make
// it, and what GetImageInfo must report.
struct Case {
  const char* name;
  Image picture;
  const char* format;
  const char* options;
  const GUID* rawFormat;
  PixelFormatID pixelFormat;
  bool byTool;  // compared with what ImageMagick reads from the file (its own RGB565 rounding)
  // The largest per-channel difference that difference() may return for this case. 0 demands exact
  // pixels, and the JPEG case allows 12.
  int tolerance;
};

}  // namespace

// Every format reports its size, raw format and pixel format, and gives back
// the pixels it was made of.
TEST(ImagingDecode, EachFormatGivesItsInformationAndPixels) {
  // Paletted and 1-bit BMPs are expected to report 24bppRGB. Only the RGB565 BMP keeps a 16-bit
  // format, and the alpha formats report 32bppARGB. The 48 x 32 blocks picture uses at most six
  // colours, few enough for a 4-bit palette.
  const Case cases[] = {
      {"24-bit BMP", pattern(20, 7), "BMP3:", "-type TrueColor", &ImageFormatBMP, PixelFormat24bppRGB, false, 0},
      {"16-bit BMP", pattern(20, 7), "bmp:", "-define bmp:subtype=RGB565", &ImageFormatBMP, PixelFormat16bppRGB565,
       true, 3},
      {"8-bit BMP", pattern(20, 7), "BMP3:", "-type Palette -compress None", &ImageFormatBMP, PixelFormat24bppRGB,
       false, 0},
      {"8-bit RLE BMP", pattern(20, 7), "BMP3:", "-type Palette", &ImageFormatBMP, PixelFormat24bppRGB, false, 0},
      {"4-bit BMP", blocks(48, 32), "BMP3:", "-type Palette -compress None", &ImageFormatBMP, PixelFormat24bppRGB,
       false, 0},
      {"1-bit BMP", bilevel(11, 5), "BMP3:", "-type Bilevel", &ImageFormatBMP, PixelFormat24bppRGB, false, 0},
      {"32-bit BMP with alpha", pattern(8, 4, true), "bmp:", "", &ImageFormatBMP, PixelFormat32bppARGB, false, 0},
      {"PNG", pattern(13, 9), "png24:", "", &ImageFormatPNG, PixelFormat24bppRGB, false, 0},
      {"PNG with alpha", pattern(13, 9, true), "png32:", "", &ImageFormatPNG, PixelFormat32bppARGB, false, 0},
      {"interlaced PNG", pattern(13, 9), "png24:", "-interlace PNG", &ImageFormatPNG, PixelFormat24bppRGB, false, 0},
      {"JPEG", blocks(48, 32), "jpg:", "-quality 95", &ImageFormatJPEG, PixelFormat24bppRGB, false, 12},
      {"GIF", solid(5, 3, 0xFF10C020), "gif:", "", &ImageFormatGIF, PixelFormat32bppARGB, false, 0},
  };
  Held<IImagingFactory> f(factory());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = convertTo(c.picture, c.format, c.options);
    // Held releases the picture at the end of each case. The ASSERT ends the test at the first
    // format that fails to open.
    Held<IImage> image(decode(f.get(), data));
    ASSERT_NE(image.get(), nullptr);
    ImageInfo info{};
    ASSERT_EQ(image->GetImageInfo(&info), S_OK);
    EXPECT_TRUE(IsEqualGUID(info.RawDataFormat, *c.rawFormat));
    EXPECT_EQ(info.PixelFormat, c.pixelFormat);
    EXPECT_EQ(info.Width, static_cast<UINT>(c.picture.width));
    EXPECT_EQ(info.Height, static_cast<UINT>(c.picture.height));
    // Every format must report 96 dpi, compared exactly as a double.
    EXPECT_EQ(info.Xdpi, 96.0);
    // The alpha flag must be set exactly when the expected pixel format carries the
    // PixelFormatAlpha bit, so RGB pictures must not claim alpha.
    EXPECT_EQ((info.Flags & ImageFlagsHasAlpha) != 0, (c.pixelFormat & PixelFormatAlpha) != 0);
    // For byTool cases the reference is ImageMagick's decoding of `data` as BMP, not the source
    // picture.
    EXPECT_LE(difference(pixelsOf(f.get(), image.get()), c.byTool ? decodeWithTool(data, "bmp") : c.picture),
              c.tolerance);
  }
}

// ImageMagick writes no 4-bit run-length BMPs: one by hand, with every kind
// of run and escape.
TEST(ImagingDecode, FourBitRunLengthBmp) {
  // The 66 bytes before the pixels are a 14-byte file header, a 40-byte info header, and three
  // 4-byte palette entries in blue, green, red, reserved order. Rows run bottom up, so the first
  // run fills the last row of the result. The literal run of three is padded to two bytes to stay
  // word aligned, and the delta skips x 3 and 4, which stay black.
  Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0,  // file header: pixels at 66
               40, 0, 0, 0, 6, 0, 0, 0, 3, 0, 0, 0, 1, 0, 4, 0, 2, 0, 0, 0,  // 6 x 3, 4 bits, RLE4
               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,  // three colours
               0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0,                   // black, red, blue
               6, 0x12,                                                    // bottom row: 1 2 1 2 1 2
               0, 0,                                                       // end of row
               0, 3, 0x21, 0x20,                                           // literal 2 1 2
               0, 2, 2, 0,                                                 // two to the right
               1, 0x11,                                                    // 1
               0, 0,                                                       // end of row
               2, 0x00,                                                    // 0 0
               0, 1};                                                      // end of picture
  const uint32_t k = 0xFF000000, r = 0xFFFF0000, b = 0xFF0000FF;
  // Rows are listed top down. The top row is all black, since only two pixels of colour 0 come
  // before the end of picture. The middle row is blue, red, blue, two skipped pixels, then red.
  // The bottom row alternates red and blue, starting with red.
  Image want{6, 3, {k, k, k, k, k, k, b, r, b, k, k, r, r, b, r, b, r, b}};
  Held<IImagingFactory> f(factory());
  Held<IImage> image(decode(f.get(), bmp));
  ASSERT_NE(image.get(), nullptr);
  EXPECT_EQ(difference(pixelsOf(f.get(), image.get()), want), 0);
  // Every cut from 66, which has no pixel data at all, up to one byte short of the end must fail
  // with E_FAIL. So even a file lacking only part of the end-of-picture escape is refused.
  for (size_t cut = 66; cut < bmp.size(); ++cut) {
    HRESULT hr = S_OK;
    Held<IImage> none(decode(f.get(), Bytes(bmp.begin(), bmp.begin() + static_cast<ptrdiff_t>(cut)), &hr));
    EXPECT_EQ(hr, E_FAIL) << cut;
  }
}

TEST(ImagingDecode, AFourFrameGifHasItsFramesAndDelays) {
  const Image frames[] = {solid(6, 4, 0xFFFF0000), solid(6, 4, 0xFF00FF00), solid(6, 4, 0xFF0000FF),
                          pattern(6, 4)};
  // Delays are given in ImageMagick's hundredths of a second and come back ten times larger below:
  // 10 becomes 100, and 45 becomes 450.
  Bytes gif = animate({frames[0], frames[1], frames[2], frames[3]}, {10, 20, 30, 45});
  Held<IImagingFactory> f(factory());
  Held<IImage> image(decode(f.get(), gif));
  ASSERT_NE(image.get(), nullptr);
  ImageInfo info{};
  ASSERT_EQ(image->GetImageInfo(&info), S_OK);
  EXPECT_TRUE(IsEqualGUID(info.RawDataFormat, ImageFormatGIF));
  // A picture made from an animation gives the first frame's pixels.
  EXPECT_EQ(difference(pixelsOf(f.get(), image.get()), frames[0]), 0);

  Held<IImageDecoder> decoder(decoderOf(f.get(), gif));
  ASSERT_NE(decoder.get(), nullptr);
  UINT dimensions = 0;
  ASSERT_EQ(decoder->GetFrameDimensionsCount(&dimensions), S_OK);
  ASSERT_EQ(dimensions, 1u);
  GUID dimension{};
  ASSERT_EQ(decoder->GetFrameDimensionsList(&dimension, 1), S_OK);
  EXPECT_TRUE(IsEqualGUID(dimension, FrameDimensionTime));
  UINT count = 0;
  ASSERT_EQ(decoder->GetFrameCount(&dimension, &count), S_OK);
  EXPECT_EQ(count, 4u);
  // A GIF has only the time dimension, so asking for pages is an argument error.
  EXPECT_EQ(decoder->GetFrameCount(&FrameDimensionPage, &count), E_INVALIDARG);

  UINT size = 0;
  // The size covers the PropertyItem header plus the four delays stored after it in the same
  // block, and one byte less is refused. The delays are then read through item->value.
  ASSERT_EQ(decoder->GetPropertyItemSize(PropertyTagFrameDelay, &size), S_OK);
  std::vector<uint8_t> block(size);
  auto* item = reinterpret_cast<PropertyItem*>(block.data());
  EXPECT_EQ(decoder->GetPropertyItem(PropertyTagFrameDelay, size - 1, item), E_INVALIDARG);
  ASSERT_EQ(decoder->GetPropertyItem(PropertyTagFrameDelay, size, item), S_OK);
  EXPECT_EQ(item->type, PropertyTagTypeLong);
  ASSERT_EQ(item->length, 4 * sizeof(LONG));
  const LONG* delays = static_cast<const LONG*>(item->value);
  EXPECT_EQ(std::vector<LONG>(delays, delays + 4), (std::vector<LONG>{100, 200, 300, 450}));

  // Frames in order, round to the first again, and back from the last.
  for (UINT i : {0u, 1u, 2u, 3u, 0u, 3u, 1u})
    EXPECT_EQ(difference(gifFrame(f.get(), decoder.get(), i, frames[i]), frames[i]), 0) << "frame " << i;
  // Frames count from 0, so 4 is one past the last of the four.
  EXPECT_EQ(decoder->SelectActiveFrame(&dimension, 4), IMGERR_NOFRAME);
  EXPECT_EQ(decoder->Decode(), E_UNEXPECTED);  // no sink
}

// Frames that ImageMagick stores as changed areas over earlier ones, with
// transparency and restoring disposals, come out whole.
TEST(ImagingDecode, GifFramesAreComposedOnTheScreen) {
  std::vector<Image> frames;
  for (int i = 0; i < 4; ++i) {
    // Four 12 x 10 frames share one background, each with a 3 x 3 square at rows 2 to 4 and
    // columns 2i to 2i + 2. The square moves two pixels right per frame: columns 0 to 2, 2 to 4, 4
    // to 6, 6 to 8.
    Image frame = solid(12, 10, 0xFF2040C0);
    for (int y = 2; y < 5; ++y)
      for (int x = 2 * i; x < 2 * i + 3; ++x) frame.argb[static_cast<size_t>(y) * 12 + x] = 0xFFE0C000;
    frames.push_back(frame);
  }
  Held<IImagingFactory> f(factory());
  // Each option set makes ImageMagick store the frames differently: as cropped changed areas, with
  // unchanged pixels transparent, with previous-restoring disposal, or interlaced. Every one must
  // still give the whole frame.
  for (const char* options : {"-layers optimize", "-layers optimize-transparency", "-dispose previous -layers optimize",
                              "-interlace GIF"}) {
    SCOPED_TRACE(options);
    Bytes gif = animate(frames, {5, 5, 5, 5}, options);
    Held<IImageDecoder> decoder(decoderOf(f.get(), gif));
    ASSERT_NE(decoder.get(), nullptr);
    for (UINT i = 0; i < 4; ++i)
      EXPECT_EQ(difference(gifFrame(f.get(), decoder.get(), i, frames[i]), frames[i]), 0) << "frame " << i;
  }
}

// Frames smaller than the screen: one restores the screen it found, one
// clears its area to transparent.
TEST(ImagingDecode, GifDisposalsRestoreAndClear) {
  const uint32_t sea = 0xFF2040C0, sun = 0xFFE0C000, grass = 0xFF00C040, rose = 0xFFC000C0;
  // The last argument's options come before each frame's file. Frame 1 is a 3 x 3 sun at (2, 2)
  // that is undone after showing. Frame 2 is 4 x 2 grass at (6, 4) that is cleared to background
  // afterwards. Frame 3 is a 2 x 2 rose at the origin.
  Bytes gif = animate({solid(12, 10, sea), solid(3, 3, sun), solid(4, 2, grass), solid(2, 2, rose)}, {5, 5, 5, 5}, "",
                      {"-dispose none", "-dispose previous -page +2+2", "-dispose background -page +6+4",
                       "-dispose none -page +0+0"});
  // Takes the image by value and returns a painted copy, so base itself stays plain sea.
  auto paint = [](Image image, int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) image.argb[static_cast<size_t>(y) * image.width + x] = colour;
    return image;
  };
  Image base = solid(12, 10, sea);
  // Frame 2 shows no sun, because frame 1 restored what it covered. Frame 3 shows the grass area
  // as colour 0, fully transparent, because frame 2 cleared it, with the rose drawn on top.
  const Image want[] = {base, paint(base, 2, 2, 3, 3, sun), paint(base, 6, 4, 4, 2, grass),
                        paint(paint(base, 6, 4, 4, 2, 0), 0, 0, 2, 2, rose)};
  Held<IImagingFactory> f(factory());
  Held<IImageDecoder> decoder(decoderOf(f.get(), gif));
  ASSERT_NE(decoder.get(), nullptr);
  // Frame 2 is decoded again after frame 3, so going back must rebuild the screen rather than keep
  // frame 3's cleared area.
  for (UINT i : {0u, 1u, 2u, 3u, 2u})
    EXPECT_EQ(difference(gifFrame(f.get(), decoder.get(), i, base), want[i]), 0) << "frame " << i;
}

TEST(ImagingDecode, StillPicturesHaveOnePageAndNoDelays) {
  Held<IImagingFactory> f(factory());
  Held<IImageDecoder> decoder(decoderOf(f.get(), convertTo(pattern(5, 5), "png:")));
  ASSERT_NE(decoder.get(), nullptr);
  GUID dimension{};
  ASSERT_EQ(decoder->GetFrameDimensionsList(&dimension, 1), S_OK);
  // A still picture has the single page dimension, and asking for two dimensions is an argument
  // error.
  EXPECT_TRUE(IsEqualGUID(dimension, FrameDimensionPage));
  EXPECT_EQ(decoder->GetFrameDimensionsList(&dimension, 2), E_INVALIDARG);
  UINT count = 0;
  ASSERT_EQ(decoder->GetFrameCount(&dimension, &count), S_OK);
  EXPECT_EQ(count, 1u);
  // Only page 0 exists, so page 1 is refused.
  EXPECT_EQ(decoder->SelectActiveFrame(&dimension, 1), IMGERR_NOFRAME);
  UINT size = 0;
  EXPECT_EQ(decoder->GetPropertyItemSize(PropertyTagFrameDelay, &size), IMGERR_PROPERTYNOTFOUND);
  ImageInfo info{};
  info.Width = 5;
  info.Height = 5;
  // Decoding into an RGB565 bitmap rounds the colours, so the reference is the pattern after
  // as565.
  info.PixelFormat = PixelFormat16bppRGB565;
  EXPECT_EQ(difference(frameOf(f.get(), decoder.get(), info), as565(pattern(5, 5))), 0);
}

TEST(ImagingDecode, PicturesKeepNothingOfTheBuffer) {
  Held<IImagingFactory> f(factory());
  Bytes data = convertTo(pattern(6, 6), "png24:");
  // The second picture takes over this CoTaskMemAlloc copy through
  // BufferDisposalFlagCoTaskMemFree, and the test never frees it itself.
  auto* copy = static_cast<uint8_t*>(CoTaskMemAlloc(data.size()));
  std::copy(data.begin(), data.end(), copy);
  Held<IImage> borrowed(decode(f.get(), data));
  IImage* owned = nullptr;
  ASSERT_EQ(f->CreateImageFromBuffer(copy, static_cast<UINT>(data.size()), BufferDisposalFlagCoTaskMemFree, &owned),
            S_OK);  // the picture frees the copy
  Held<IImage> held(owned);
  // The caller's vector is zeroed after both pictures exist, and both must still give the pattern,
  // so neither may depend on the caller's bytes after creation.
  std::fill(data.begin(), data.end(), 0);
  EXPECT_EQ(difference(pixelsOf(f.get(), borrowed.get()), pattern(6, 6)), 0);
  EXPECT_EQ(difference(pixelsOf(f.get(), owned), pattern(6, 6)), 0);
}

TEST(ImagingDecode, FromFilesAtHandsetPaths) {
  hs_test::makeRoot();
  Bytes png = convertTo(pattern(7, 3), "png:");
  std::string host = testing::TempDir() + "ole_decode_file.png";
  FILE* out = std::fopen(host.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(png.data(), 1, png.size(), out);
  std::fclose(out);
  ASSERT_TRUE(hs_test::install(host, "\\My Pictures\\Photo.png"));
  // The host file is deleted before opening, so the picture can only come from the copy installed
  // at the handset path.
  std::remove(host.c_str());

  Held<IImagingFactory> f(factory());
  Held<IImage> image;
  // This path differs from the installed one only in letter case, and must still be found.
  ASSERT_EQ(f->CreateImageFromFile(u"\\my pictures\\PHOTO.PNG", image.out()), S_OK);
  EXPECT_EQ(difference(pixelsOf(f.get(), image.get()), pattern(7, 3)), 0);
  IImage* none = nullptr;
  EXPECT_TRUE(FAILED(f->CreateImageFromFile(u"\\My Pictures\\missing.png", &none)));
  EXPECT_EQ(none, nullptr);
  // A null path is an argument error, distinct from the failure for a missing file.
  EXPECT_EQ(f->CreateImageFromFile(nullptr, &none), E_INVALIDARG);
}
