// Damaged data: truncated and corrupt files of every format, and headers
// claiming huge pictures, give errors and nothing else (run under the
// sanitizers).
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>

#include "fixtures.h"

using namespace ole_test;

namespace {

// One format's sample file: the name labels failures through SCOPED_TRACE, and the bytes are a
// complete file that must decode.
struct Fixture {
  const char* name;
  Bytes data;
};

// Six samples made with ImageMagick at test time: three BMP variants, a PNG with alpha, a JPEG,
// and a four-frame GIF that ImageMagick optimizes. Only the GIF is 8 x 6, which matches the bitmap
// that exercise decodes frames into.
std::vector<Fixture> fixtures() {
  return {
      {"24-bit BMP", convertTo(pattern(20, 6), "BMP3:", "-type TrueColor")},
      {"16-bit BMP", convertTo(pattern(20, 6), "bmp:", "-define bmp:subtype=RGB565")},
      {"8-bit RLE BMP", convertTo(pattern(20, 6), "BMP3:", "-type Palette")},
      {"PNG", convertTo(pattern(20, 6, true), "png32:")},
      {"JPEG", convertTo(blocks(32, 16), "jpg:")},
      {"GIF", animate({solid(8, 6, 0xFFFF0000), pattern(8, 6), solid(8, 6, 0xFF0000FF), pattern(8, 6)},
                      {10, 10, 10, 10}, "-layers optimize")},
  };
}

// Everything the component does with data: the picture, its pixels, and
// every frame through a decoder. Returns the picture's result.
HRESULT exercise(IImagingFactory* f, const uint8_t* data, size_t size) {
  IImage* image = nullptr;
  // The picture's result is what exercise returns. On success, the picture must also convert to an
  // RGB565 bitmap, so an accepted but damaged picture is still read through.
  HRESULT hr = f->CreateImageFromBuffer(data, static_cast<UINT>(size), BufferDisposalFlagNone, &image);
  if (SUCCEEDED(hr)) {
    Held<IImage> held(image);
    Held<IBitmapImage> copy;
    EXPECT_EQ(f->CreateBitmapFromImage(image, 0, 0, PixelFormat16bppRGB565, InterpolationHintDefault, copy.out()), S_OK);
  } else {
    EXPECT_EQ(image, nullptr);
  }
  // The decoder path runs whatever the picture's result was. It works on its own copy of the data
  // in a memory stream rewound to offset 0, so the stream decoder sees the same bytes even when
  // the buffer path refused them.
  Held<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()), S_OK);
  ULONG n = 0;
  stream->Write(data, static_cast<ULONG>(size), &n);
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  Held<IImageDecoder> decoder;
  // A refused stream ends the walk, and the caller still gets the buffer path's result.
  if (FAILED(f->CreateImageDecoder(stream.get(), DecoderInitFlagNone, decoder.out()))) return hr;
  GUID dimension{};
  UINT frames = 0;
  EXPECT_EQ(decoder->GetFrameDimensionsList(&dimension, 1), S_OK);
  EXPECT_EQ(decoder->GetFrameCount(&dimension, &frames), S_OK);
  // Each frame is decoded into a fresh 8 x 6 ARGB bitmap. The results of selecting, decoding and
  // ending are ignored, since here only memory errors caught by the sanitizers count.
  for (UINT i = 0; i < frames; ++i) {
    Held<IBitmapImage> bitmap;
    EXPECT_EQ(f->CreateNewBitmap(8, 6, PixelFormat32bppARGB, bitmap.out()), S_OK);
    Held<IImageSink> sink;
    bitmap->QueryInterface(IID_IImageSink, reinterpret_cast<void**>(sink.out()));
    decoder->SelectActiveFrame(&dimension, i);
    decoder->BeginDecode(sink.get(), nullptr);
    decoder->EndDecode(decoder->Decode());
  }
  return hr;
}

}  // namespace

TEST(ImagingDamage, TruncatedFilesOfEveryFormatGiveErrors) {
  Held<IImagingFactory> f(factory());
  for (const Fixture& fx : fixtures()) {
    SCOPED_TRACE(fx.name);
    // The whole file must decode first, so a failure below comes from the cut and not from the
    // sample.
    ASSERT_EQ(exercise(f.get(), fx.data.data(), fx.data.size()), S_OK);
    // Every length from 1 to 80 is tried, which covers the headers. After that every seventh is
    // tried: 80, 87, 94 and so on, up to the last length short of the whole file.
    for (size_t length = 1; length < fx.data.size(); length += length < 80 ? 1 : 7) {
      // An exact-size copy, so that reading past it is caught.
      Bytes cut(fx.data.begin(), fx.data.begin() + static_cast<ptrdiff_t>(length));
      HRESULT hr = exercise(f.get(), cut.data(), cut.size());
      // Every strictly shorter file must be refused by the buffer path. The stream path runs only
      // for the sanitizers.
      EXPECT_TRUE(FAILED(hr)) << "length " << length << " of " << fx.data.size();
    }
  }
}

// Bytes flipped at random: whatever the result, nothing is read or written
// out of bounds.
TEST(ImagingDamage, CorruptFilesAreHarmless) {
  Held<IImagingFactory> f(factory());
  // A fixed seed repeats the same damage on every run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  for (const Fixture& fx : fixtures()) {
    SCOPED_TRACE(fx.name);
    for (int round = 0; round < 300; ++round) {
      Bytes bad = fx.data;
      // Each copy gets one to four flips. Each XOR uses a value from 1 to 255, so the chosen byte
      // always changes, though two flips may land on the same byte.
      int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i) bad[random() % bad.size()] ^= static_cast<uint8_t>(1 + random() % 255);
      // The result is ignored, since a corrupt file may still decode. The test fails only through
      // a sanitizer or an expectation inside exercise.
      exercise(f.get(), bad.data(), bad.size());
    }
  }
}

TEST(ImagingDamage, HugePicturesAreRefusedBeforeDecoding) {
  Held<IImagingFactory> f(factory());
  struct Case {
    const char* name;
    Bytes data;
  };
  std::vector<Case> cases;

  // The BMP info header holds the width at 18 and the height at 22, each four bytes little-endian.
  // The 4 x 4 picture's width bytes 4, 0, 0, 0 become FF, FF, 00, 00.
  Bytes bmp = convertTo(pattern(4, 4), "BMP3:", "-type TrueColor");
  bmp[18] = 0xFF, bmp[19] = 0xFF, bmp[20] = 0x00;  // width 65535 + ...
  cases.push_back({"BMP width", bmp});
  bmp = convertTo(pattern(4, 4), "BMP3:", "-type TrueColor");
  bmp[22] = 0x00, bmp[23] = 0x00, bmp[24] = 0x00, bmp[25] = 0x80;  // height INT32_MIN
  cases.push_back({"BMP height", bmp});

  Bytes png = convertTo(pattern(4, 4), "png24:");
  // IHDR starts at 8: length, "IHDR", width, height, ..., CRC over type and data.
  png[16] = 0x00, png[17] = 0x00, png[18] = 0x4E, png[19] = 0x20;  // 20000
  png[20] = 0x00, png[21] = 0x00, png[22] = 0x4E, png[23] = 0x20;
  // The CRC is recomputed over the 4 type bytes and 13 data bytes at 12 to 28, then stored
  // big-endian at 29 to 32. The decoder therefore meets a valid header and must refuse it for its
  // size, not for its checksum.
  uLong crc = crc32(0, png.data() + 12, 17);
  png[29] = static_cast<uint8_t>(crc >> 24), png[30] = static_cast<uint8_t>(crc >> 16);
  png[31] = static_cast<uint8_t>(crc >> 8), png[32] = static_cast<uint8_t>(crc);
  cases.push_back({"PNG", png});

  Bytes jpeg = convertTo(blocks(16, 16), "jpg:");
  // The scan starts past the two-byte start-of-image marker and changes only the first baseline
  // frame header it finds.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // the frame header: height and width at 5..8
      jpeg[i + 5] = jpeg[i + 7] = 0xC0;  // 49152 x 49152: below libjpeg's own limit
      jpeg[i + 6] = jpeg[i + 8] = 0x00;
      break;
    }
  cases.push_back({"JPEG", jpeg});

  Bytes gif = animate({solid(4, 4, 0xFFFF0000)}, {0});
  // The logical screen's width and height are the two little-endian words right after the six-byte
  // signature.
  gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;  // logical screen 65535 x 65535
  cases.push_back({"GIF screen", gif});
  gif = animate({solid(4, 4, 0xFFFF0000), solid(4, 4, 0xFF00FF00)}, {0, 0});
  // Scanning starts at 13, past the signature and screen descriptor. Only the first image
  // descriptor found is changed, so the second frame stays 4 x 4.
  for (size_t i = 13; i + 9 < gif.size(); ++i)
    if (gif[i] == 0x2C) {  // the first image descriptor: width and height at 5..8
      gif[i + 5] = gif[i + 6] = gif[i + 7] = gif[i + 8] = 0xFF;
      break;
    }
  cases.push_back({"GIF frame", gif});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IImage* image = nullptr;
    HRESULT hr = f->CreateImageFromBuffer(c.data.data(), static_cast<UINT>(c.data.size()), BufferDisposalFlagNone, &image);
    // Each claimed size must be refused as out of memory when the picture is created, before any
    // pixels are decoded, and no picture may be handed back.
    EXPECT_EQ(hr, E_OUTOFMEMORY) << std::hex << hr;
    EXPECT_EQ(image, nullptr);
  }
}

TEST(ImagingDamage, DataOfNoKnownFormat) {
  Held<IImagingFactory> f(factory());
  IImage* image = nullptr;
  // sizeof text includes the closing NUL, so the whole array is passed.
  const uint8_t text[] = "SIS\x01 not a picture";
  // The buffer is readable but matches no codec. Zero length, a null buffer, and a disposal flag
  // cast from 1 on this array that is not the callee's to free are argument errors instead.
  EXPECT_EQ(f->CreateImageFromBuffer(text, sizeof text, BufferDisposalFlagNone, &image), IMGERR_CODECNOTFOUND);
  EXPECT_EQ(f->CreateImageFromBuffer(text, 0, BufferDisposalFlagNone, &image), E_INVALIDARG);
  EXPECT_EQ(f->CreateImageFromBuffer(nullptr, 4, BufferDisposalFlagNone, &image), E_INVALIDARG);
  EXPECT_EQ(f->CreateImageFromBuffer(text, sizeof text, static_cast<BufferDisposalFlag>(1), &image), E_INVALIDARG);
  EXPECT_EQ(image, nullptr);
  Held<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()), S_OK);
  IImageDecoder* decoder = nullptr;
  // An empty stream matches no codec either, and the out pointer stays null.
  EXPECT_EQ(f->CreateImageDecoder(stream.get(), DecoderInitFlagNone, &decoder), IMGERR_CODECNOTFOUND);
  EXPECT_EQ(decoder, nullptr);
}
