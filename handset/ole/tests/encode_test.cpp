// Encoding: pixels pushed into an encoder's sink come out of the memory
// stream as BMP, PNG or JPEG that the component and ImageMagick read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"

using namespace ole_test;

namespace {

// Searches the list in order for an exact MIME type match and returns a pointer into `list`, or
// null when no encoder matches. The pointer is valid only until the list is freed.
const ImageCodecInfo* encoderFor(const ImageCodecInfo* list, UINT count, const std::u16string& mime) {
  for (UINT i = 0; i < count; ++i)
    if (mime == list[i].MimeType) return &list[i];
  return nullptr;
}

// Pixels in `format` pushed whole into the encoder for `mime`, as a frame
// buffer area is encoded; the stream's bytes.
Bytes encode(IImagingFactory* f, const std::u16string& mime, const Image& image, PixelFormatID format) {
  UINT count = 0;
  ImageCodecInfo* list = nullptr;
  EXPECT_EQ(f->GetInstalledEncoders(&count, &list), S_OK);
  const ImageCodecInfo* codec = encoderFor(list, count, mime);
  EXPECT_NE(codec, nullptr);
  Held<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()), S_OK);
  Held<IImageEncoder> encoder;
  EXPECT_EQ(f->CreateImageEncoderToStream(&codec->Clsid, stream.get(), encoder.out()), S_OK);
  // The list is freed only after codec->Clsid has been used, since codec points into it.
  CoTaskMemFree(list);
  Held<IImageSink> sink;
  EXPECT_EQ(encoder->GetEncodeSink(sink.out()), S_OK);

  // Puts the picture into a bitmap of `format`, so the pushed bytes are already in the encoder's
  // input format.
  Held<IBitmapImage> bitmap(bitmapOf(f, image, format));
  BitmapData pixels{};
  EXPECT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, format, &pixels), S_OK);
  // Stride becomes width times bytes per pixel with no padding, so 48 pixels of RGB565 give 96
  // bytes a row.
  pixels.Stride = static_cast<INT>(image.width * GetPixelFormatSize(format) / 8);  // rows packed
  std::vector<uint8_t> block(static_cast<size_t>(pixels.Stride) * image.height);
  // Locked rows are read at the packed length rounded up to four bytes, so 63 bytes would become
  // 64. Only the packed part is copied, so the sink gets rows without padding.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(block.data() + y * pixels.Stride,
                static_cast<uint8_t*>(pixels.Scan0) + y * ((image.width * GetPixelFormatSize(format) / 8 + 3) / 4 * 4),
                static_cast<size_t>(pixels.Stride));
  EXPECT_EQ(bitmap->UnlockBits(&pixels), S_OK);

  ImageInfo info{};
  info.RawDataFormat = ImageFormatMemoryBMP;
  info.PixelFormat = format;
  info.Width = static_cast<UINT>(image.width);
  info.Height = static_cast<UINT>(image.height);
  // Announces top-down, full-width rows, which matches the single push of the whole rectangle
  // below.
  info.Flags = SinkFlagsTopDown | SinkFlagsFullWidth;
  EXPECT_EQ(sink->BeginSink(&info, nullptr), S_OK);
  RECT whole{0, 0, image.width, image.height};
  BitmapData data{info.Width, info.Height, pixels.Stride, format, block.data(), 0};
  EXPECT_EQ(sink->PushPixelData(&whole, &data, TRUE), S_OK);
  EXPECT_EQ(sink->EndSink(S_OK), S_OK);
  // The encoder is terminated after EndSink and before the stream is read back.
  EXPECT_EQ(encoder->TerminateEncoder(), S_OK);

  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  // The whole stream is read back from offset 0, with its length taken from Stat, and a short read
  // fails an expectation.
  Bytes out(static_cast<size_t>(stat.cbSize.QuadPart));
  LARGE_INTEGER start{};
  EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  ULONG read = 0;
  EXPECT_EQ(stream->Read(out.data(), static_cast<ULONG>(out.size()), &read), S_OK);
  EXPECT_EQ(read, out.size());
  return out;
}

}  // namespace

TEST(ImagingEncode, EachFormatDecodesBackToThePicture) {
  struct Case {
    std::u16string mime;
    const char* ext;
    PixelFormatID format;
    const GUID* raw;
    int tolerance;
  } cases[] = {
      {u"image/png", "png", PixelFormat16bppRGB565, &ImageFormatPNG, 0},
      {u"image/bmp", "bmp", PixelFormat16bppRGB565, &ImageFormatBMP, 0},
      {u"image/jpeg", "jpg", PixelFormat32bppRGB, &ImageFormatJPEG, 12},
      {u"image/png", "png", PixelFormat32bppARGB, &ImageFormatPNG, 0},
      {u"image/bmp", "bmp", PixelFormat24bppRGB, &ImageFormatBMP, 0},
  };
  Held<IImagingFactory> f(factory());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext + std::to_string(c.format));
    // The opaque formats use the 48 x 32 blocks. Only 32bppARGB uses the 21 x 13 pattern with an
    // alpha ramp, which PNG must keep.
    Image picture = c.format == PixelFormat32bppARGB ? pattern(21, 13, true) : blocks(48, 32);
    // RGB565 input already lost precision when bitmapOf wrote it, so the expected pixels are the
    // picture rounded by as565.
    Image want = c.format == PixelFormat16bppRGB565 ? as565(picture) : picture;
    Bytes data = encode(f.get(), c.mime, picture, c.format);
    ASSERT_FALSE(data.empty());
    Held<IImage> image;
    ASSERT_EQ(f->CreateImageFromBuffer(data.data(), static_cast<UINT>(data.size()), BufferDisposalFlagNone, image.out()),
              S_OK);
    ImageInfo info{};
    ASSERT_EQ(image->GetImageInfo(&info), S_OK);
    EXPECT_TRUE(IsEqualGUID(info.RawDataFormat, *c.raw));
    EXPECT_LE(difference(pixelsOf(f.get(), image.get()), want), c.tolerance);
    // ImageMagick must read the same bytes to the same pixels, so the files are checked outside
    // the component as well.
    EXPECT_LE(difference(decodeWithTool(data, c.ext), want), c.tolerance) << "as ImageMagick reads it";
  }
}

TEST(ImagingEncode, SinkCallsOutOfOrderOrOutOfBoundsAreRefused) {
  Held<IImagingFactory> f(factory());
  UINT count = 0;
  ImageCodecInfo* list = nullptr;
  ASSERT_EQ(f->GetInstalledEncoders(&count, &list), S_OK);
  Held<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()), S_OK);
  Held<IImageEncoder> encoder;
  // Uses the first installed encoder, whichever it is, and checks these refusals for that one
  // alone.
  ASSERT_EQ(f->CreateImageEncoderToStream(&list[0].Clsid, stream.get(), encoder.out()), S_OK);
  CoTaskMemFree(list);
  Held<IImageSink> sink;
  ASSERT_EQ(encoder->GetEncodeSink(sink.out()), S_OK);
  uint16_t pixels[4] = {};
  BitmapData data{2, 2, 4, PixelFormat16bppRGB565, pixels, 0};
  RECT whole{0, 0, 2, 2}, outside{1, 1, 3, 3};
  // Before BeginSink, both pushing and ending are out of order.
  EXPECT_EQ(sink->PushPixelData(&whole, &data, TRUE), E_UNEXPECTED);
  EXPECT_EQ(sink->EndSink(S_OK), E_UNEXPECTED);
  ImageInfo info{};
  info.PixelFormat = PixelFormat16bppRGB565;
  info.Width = 2;
  info.Height = 2;
  ASSERT_EQ(sink->BeginSink(&info, nullptr), S_OK);
  // The rectangle reaches x and y 3 on a 2 x 2 picture.
  EXPECT_EQ(sink->PushPixelData(&outside, &data, TRUE), E_INVALIDARG);
  data.Stride = 3;  // shorter than a row
  // Two RGB565 pixels need 4 bytes a row, so a stride of 3 is too short.
  EXPECT_EQ(sink->PushPixelData(&whole, &data, TRUE), E_INVALIDARG);
  data.Stride = 4;
  data.PixelFormat = PixelFormat8bppIndexed;
  // Indexed pixels have no conversion into the sink's format and are refused.
  EXPECT_EQ(sink->PushPixelData(&whole, &data, TRUE), IMGERR_NOCONVERSION);
  // EndSink with a failure returns that same failure, and the stream stays at zero bytes.
  EXPECT_EQ(sink->EndSink(E_FAIL), E_FAIL);  // nothing written
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 0u);
  EXPECT_EQ(encoder->TerminateEncoder(), S_OK);
  // After TerminateEncoder, the sink refuses new work, the encoder gives no new sink, and the out
  // pointer stays null.
  EXPECT_EQ(sink->BeginSink(&info, nullptr), E_UNEXPECTED);
  IImageSink* again = nullptr;
  EXPECT_EQ(encoder->GetEncodeSink(&again), E_UNEXPECTED);
  EXPECT_EQ(again, nullptr);
}
