// Images: types and sizes of every format, frames of animations, drawing with
// alpha and keys, turning, resizing and encoding, read back from the pixels.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gc_bind.h"
#include "image_fixture.h"
#include "window_image_seam.h"

namespace {

// The fixture picture: red, blue / lime, white quadrants of an 8 x 6 picture.
int quadrant(int x, int y) {
  // The top three rows are red on the left half and blue on the right; rows 3 to 5 are lime and
  // white. For example, (5, 4) gives kWhite.
  if (y < 3) return x < 4 ? kRed : kBlue;
  return x < 4 ? kLime : kWhite;
}

// Channels of two RGB565 colours differ by at most `tolerance` (in 8-bit steps).
bool near(int a, int b, int tolerance) {
  // Each channel is widened to an 8-bit scale so that the 5-bit and 6-bit channels share one
  // tolerance. For example, a 5-bit 31 gives 255 and a 5-bit 16 gives 16 * 255 / 31 = 131.
  auto ch = [](int c, int shift, int bits) { return ((c >> shift) & ((1 << bits) - 1)) * 255 / ((1 << bits) - 1); };
  return std::abs(ch(a, 11, 5) - ch(b, 11, 5)) <= tolerance && std::abs(ch(a, 5, 6) - ch(b, 5, 6)) <= tolerance &&
         std::abs(ch(a, 0, 5) - ch(b, 0, 5)) <= tolerance;
}

// Reads a frame file of little-endian 16-bit pixels. An odd trailing byte is dropped by the halved
// size.
std::vector<uint16_t> expectedFrame(const std::string& file) {
  std::vector<uint8_t> bytes = platformFixture(file);
  std::vector<uint16_t> out(bytes.size() / 2);
  // Low byte first: the bytes 0x34, 0x12 give 0x1234.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return out;
}

// Frame lines of one stream in the decoder library's manifest: delay and 16-bit pixels file.
std::vector<std::pair<int, std::string>> framesOf(const std::string& stream) {
  std::vector<std::pair<int, std::string>> out;
  std::ifstream in(std::string(PICTA_FIXTURE_DIR) + "/manifest.txt");
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, a, b, c;
    words >> kind;
    // A stream line sets which stream the following frame lines belong to, so frame lines are
    // matched by their position after it.
    if (kind == "stream" && words >> current) continue;
    int index, delay;
    // Only frame lines under the named stream count. Their delay and file are kept in manifest
    // order; the index is read just to step past it.
    if (kind == "frame" && current == stream && words >> index >> delay >> a) out.emplace_back(delay, a);
  }
  return out;
}

TEST_F(ImageTest, EveryFormatReportsItsTypeSizeAndFrames) {
  struct Case {
    const char* file;
    int type, frames;
  } cases[] = {{"quad.bmp", 0, 1}, {"quad.png", 1, 1}, {"quad.jpg", 2, 1}, {"quad.gif", 3, 1}, {"anim.gif", 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> data = fixture(c.file);
    ASSERT_FALSE(data.empty());
    // The type starts at -7 so that a call which leaves it unset cannot pass by chance.
    int type = -7, width = 0, height = 0, frames = 0, key = 0;
    ASSERT_EQ(TIMG_GetImageInfo(data.data(), static_cast<int>(data.size()), &type, &width, &height, &frames, &key, 0), 1);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(key, -1);
    TIMG* image = fromBytes(data);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(TIMG_GetWidth(image), 8);
    EXPECT_EQ(TIMG_GetHeight(image), 6);
    EXPECT_EQ(TIMG_GetFrameCount(image), c.frames);
    EXPECT_EQ(TIMG_GetCurrentFrame(image), 0);
    EXPECT_EQ(TIMG_GetTransColor(image), -1);
  }
  std::vector<PlatformStream> streams = platformStreams();
  ASSERT_GE(streams.size(), 5u);
  for (const PlatformStream& s : streams) {
    SCOPED_TRACE(s.file);
    std::vector<uint8_t> data = platformFixture(s.file);
    int type = -7, width = 0, height = 0, frames = 0, key = 0;
    ASSERT_EQ(TIMG_GetImageInfo(data.data(), static_cast<int>(data.size()), &type, &width, &height, &frames, &key, 0), 1);
    EXPECT_EQ(type, 5);
    // Platform stream widths come back rounded up to even: 63 gives 64, and 64 stays 64.
    EXPECT_EQ(width, s.width + s.width % 2);
    EXPECT_EQ(height, s.height);
    EXPECT_EQ(frames, s.frames);
    TIMG* image = fromBytes(data);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(TIMG_GetFrameCount(image), s.frames);
    EXPECT_EQ(TIMG_GetImageBufferBPP(image), 16);  // the handset's display is 16-bit
    // The image's transparent colour must equal the key that the info call reported for the same
    // bytes.
    EXPECT_EQ(TIMG_GetTransColor(image), key);
  }
  // Data nobody reads.
  const char junk[] = "not a picture at all";
  int type = -7, width, height, frames, key;
  EXPECT_EQ(TIMG_GetImageInfo(junk, sizeof junk, &type, &width, &height, &frames, &key, 0), -1);
  // Bytes that begin with "SIS" but hold nothing usable give 0, which is kept apart from the -1
  // returned for bytes that no decoder recognises.
  EXPECT_EQ(TIMG_GetImageInfo("SIS-junk-junk", 13, &type, &width, &height, &frames, &key, 0), 0);
  EXPECT_EQ(TIMG_CreateImageFromBuffer(junk, sizeof junk), nullptr);
  EXPECT_EQ(TIMG_CreateImageFromBuffer(nullptr, 5), nullptr);
  EXPECT_EQ(TIMG_CreateImageFromBuffer(junk, 0), nullptr);
}

TEST_F(ImageTest, PicturesDrawWholeAndByArea) {
  for (const char* file : {"quad.bmp", "quad.png", "quad.gif", "quad.jpg"}) {
    SCOPED_TRACE(file);
    bool lossy = std::strcmp(file, "quad.jpg") == 0;
    // The picture keeps nothing of the caller's buffer.
    std::vector<uint8_t> data = fixture(file);
    TIMG* image = fromBytes(data);
    ASSERT_NE(image, nullptr);
    // The caller's bytes are zeroed and then released before drawing, so any pixel read afterwards
    // must come from the image's own copy.
    std::fill(data.begin(), data.end(), 0);
    std::vector<uint8_t>().swap(data);
    TFB* fb = buffer(12, 10, 0x1234);
    // The picture is drawn at (2, 3), so buffer pixel (x, y) inside the area shows picture pixel
    // (x - 2, y - 3). For example, (6, 3) shows (4, 0), which is blue.
    TIMG_DrawImage(fb, 2, 3, 8, 6, image, 0, 0, gc);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        bool inside = x >= 2 && x < 10 && y >= 3 && y < 9;
        int want = inside ? quadrant(x - 2, y - 3) : 0x1234;
        if (lossy && inside) {
          // Away from the edges between colours.
          if ((x - 2) % 4 == 1 || (x - 2) % 4 == 2) {
            EXPECT_TRUE(near(at(fb, x, y), want, 24)) << x << "," << y;
          }
        } else {
          ASSERT_EQ(at(fb, x, y), want) << x << "," << y;
        }
      }
    if (lossy) continue;
    // The blue and white column of the right half, to a corner.
    TFB* part = buffer(6, 6, 0x1234);
    // Source x 4 with width 4 takes the right half into columns 0 to 3; columns 4 and 5 of the
    // 6-wide buffer must keep the background.
    TIMG_DrawImage(part, 0, 0, 4, 6, image, 4, 0, gc);
    for (int y = 0; y < 6; ++y) {
      EXPECT_EQ(at(part, 0, y), y < 3 ? kBlue : kWhite);
      EXPECT_EQ(at(part, 5, y), 0x1234);
    }
    // Nothing for empty sizes or negative sources.
    TFB* none = buffer(4, 4, 0x1234);
    // A zero width, a negative source x and a null context must each draw nothing.
    TIMG_DrawImage(none, 0, 0, 0, 4, image, 0, 0, gc);
    TIMG_DrawImage(none, 0, 0, 4, 4, image, -1, 0, gc);
    TIMG_DrawImage(none, 0, 0, 4, 4, image, 0, 0, nullptr);
    EXPECT_EQ(at(none, 0, 0), 0x1234);
  }
}

TEST_F(ImageTest, PlatformFramesMatchTheDecoderAndComeRoundAgain) {
  std::vector<std::pair<int, std::string>> frames = framesOf("sis_bits");
  ASSERT_EQ(frames.size(), 4u);
  TIMG* image = fromBytes(platformFixture("sis_bits.sis"));
  ASSERT_NE(image, nullptr);
  // Compares the image's current frame buffer with the decoder's expected pixels, in row-major
  // order at index y * width + x.
  auto matches = [&](size_t frame) {
    std::vector<uint16_t> want = expectedFrame(frames[frame].second);
    TFB* fb = TIMG_GetFrameBuffer(image);
    EXPECT_EQ(want.size(), static_cast<size_t>(TFB_GetWidth(fb) * TFB_GetHeight(fb)));
    for (int y = 0; y < TFB_GetHeight(fb); ++y)
      for (int x = 0; x < TFB_GetWidth(fb); ++x)
        if (at(fb, x, y) != want[static_cast<size_t>(y) * TFB_GetWidth(fb) + x]) return false;
    return true;
  };
  EXPECT_TRUE(matches(0));
  EXPECT_EQ(TIMG_GetCurrentFrame(image), 0);
  EXPECT_EQ(TIMG_GetDelayTime(image), frames[0].first);
  // The first call decodes frame 0 again, then 1, 2, 3 and round to 0.
  for (size_t i = 0; i < 5; ++i) {
    ASSERT_EQ(TIMG_DecodeNextImage(image), 1);
    EXPECT_TRUE(matches(i % 4)) << "frame " << i % 4;
    EXPECT_EQ(TIMG_GetDelayTime(image), frames[i % 4].first);
    EXPECT_EQ(TIMG_GetCurrentFrame(image), static_cast<int>((i + 1) % 4));
  }
  // Drawn straight from its frame buffer.
  TFB* fb = rendered(image);
  // The whole buffer is compared, BPL bytes per row times the height, so any row padding must
  // match as well.
  EXPECT_TRUE(std::memcmp(TFB_GetData(fb), TFB_GetData(TIMG_GetFrameBuffer(image)),
                          static_cast<size_t>(TFB_GetBPL(fb)) * TFB_GetHeight(fb)) == 0);
  // Rotation and resizing are both refused for this platform image.
  EXPECT_EQ(TIMG_RotateImage(image, 90), nullptr);
  EXPECT_EQ(TIMG_ResizeImage(image, 4, 4), nullptr);
}

TEST(DeepScreenImage, PlatformFramesAreKeptInWords) {
  // The decoder writes 0x00RRGGBB words on a 32-bit display: the frame buffer is as deep.
  hs_test::makeRoot();
  // The profile is switched to 32-bit depth before the image is created.
  ASSERT_EQ(hs_test::ctl("profile set screen.depth 32"), 0);
  std::vector<std::pair<int, std::string>> frames = framesOf("sis_bits");
  ASSERT_EQ(frames.size(), 4u);
  std::vector<uint8_t> data = platformFixture("sis_bits.sis");
  // This test has no fixture to release images on teardown, so the unique_ptr destroys the image
  // on every exit, failed assertions included.
  std::unique_ptr<TIMG, void (*)(TIMG*)> owned(TIMG_CreateImageFromBuffer(data.data(), static_cast<int>(data.size())),
                                              TIMG_DestroyImage);
  TIMG* image = owned.get();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(TIMG_GetImageBufferBPP(image), 32);
  TFB* fb = TIMG_GetFrameBuffer(image);
  ASSERT_EQ(TFB_GetBPP(fb), 32);
  // The last three characters of the frame file name are swapped for "e24" to find the 32-bit
  // reference, so "frame0.xyz" becomes "frame0.e24".
  std::string e24 = frames[0].second.substr(0, frames[0].second.size() - 3) + "e24";
  std::vector<uint8_t> want = platformFixture(e24);
  // The reference packs 4 bytes per pixel with no padding. Rows are compared one at a time because
  // the buffer's BPL may be wider than width * 4.
  ASSERT_EQ(want.size(), static_cast<size_t>(TFB_GetWidth(fb) * TFB_GetHeight(fb) * 4));
  for (int y = 0; y < TFB_GetHeight(fb); ++y)
    ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(TFB_GetData(fb)) + static_cast<size_t>(y) * TFB_GetBPL(fb),
                          want.data() + static_cast<size_t>(y) * TFB_GetWidth(fb) * 4,
                          static_cast<size_t>(TFB_GetWidth(fb)) * 4),
              0)
        << "row " << y;
}

TEST_F(ImageTest, GifFramesAdvanceAndTheFifthShowsTheFirst) {
  TIMG* image = fromBytes(fixture("anim.gif"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(TIMG_GetDelayTime(image), 100);
  const int colours[] = {kRed, kLime, kBlue, kWhite};
  // Pixel (3, 3) carries the single colour of each frame. Call i should show colours[i % 4], so
  // call 4 returns to red and call 5 shows lime.
  EXPECT_EQ(at(rendered(image), 3, 3), kRed);
  for (int i = 1; i <= 5; ++i) {
    ASSERT_EQ(TIMG_DecodeNextImage(image), 1);
    EXPECT_EQ(TIMG_GetCurrentFrame(image), i % 4);
    EXPECT_EQ(at(rendered(image), 3, 3), colours[i % 4]) << "call " << i;
  }
  // A still picture stays where it is.
  TIMG* still = fromBytes(fixture("quad.png"));
  EXPECT_EQ(TIMG_DecodeNextImage(still), 1);
  EXPECT_EQ(TIMG_GetCurrentFrame(still), 0);
  EXPECT_EQ(TIMG_GetDelayTime(still), 0);
}

TEST_F(ImageTest, ConstantAlphaBlendsTheArea) {
  std::vector<uint16_t> red(16, kRed);
  // A 4 x 4 all-red image built from 16-bit raw pixels.
  TIMG* raw = keep(TIMG_CreateImageFromRawData(red.data(), 4, 4, 16));
  TIMG* png = fromBytes(fixture("quad.png"));
  TIMG* withBuffer = fromBytes(fixture("quad.png"));
  // This PNG differs from the one before only in that its frame buffer has been requested, so both
  // PNG images are put through the same blend.
  ASSERT_NE(TIMG_GetFrameBuffer(withBuffer), nullptr);
  int want = varn::blendColour(kRed, kBlue, 128);
  for (TIMG* image : {raw, png, withBuffer}) {
    TFB* fb = buffer(6, 6, kBlue);
    // Alpha is put back to 255 straight after drawing, so later draws are opaque again.
    TGC_SetAlpha(gc, 128);
    // The 3 x 3 area at (1, 1) covers pixels 1 to 3 on each axis, so (0, 0) and (4, 4) must stay
    // blue.
    TIMG_DrawImage(fb, 1, 1, 3, 3, image, 0, 0, gc);
    TGC_SetAlpha(gc, 255);
    EXPECT_TRUE(near(at(fb, 2, 2), want, 9)) << std::hex << at(fb, 2, 2) << " " << want;
    EXPECT_EQ(at(fb, 0, 0), kBlue);
    EXPECT_EQ(at(fb, 4, 4), kBlue);
  }
}

TEST_F(ImageTest, TheTransparentColourKeysBothKindsOfImage) {
  // With red as the key, the red quadrant of the PNG must show the 0x1234 background, and every
  // other pixel must keep its own colour.
  ASSERT_EQ(TGC_SetTransColor(gc, kRed), 1);
  TIMG* png = fromBytes(fixture("quad.png"));
  TFB* fb = rendered(png, 0x1234);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(at(fb, x, y), quadrant(x, y) == kRed ? 0x1234 : quadrant(x, y));

  // A platform image keyed by a colour of its own first frame.
  TIMG* sis = fromBytes(platformFixture("sis_bits.sis"));
  TFB* own = TIMG_GetFrameBuffer(sis);
  // The context refuses its background (white) and current colour as a key.
  int key = -1;
  // Row-major scan for the first pixel that is neither white nor the 0x0841 foreground set in
  // SetUp. Pixel i lies at (i % width, i / width).
  for (int i = 0; key == -1 && i < TFB_GetWidth(own) * TFB_GetHeight(own); ++i) {
    int c = at(own, i % TFB_GetWidth(own), i / TFB_GetWidth(own));
    if (c != kWhite && c != 0x0841) key = c;
  }
  ASSERT_EQ(TGC_SetTransColor(gc, key), 1);
  TFB* keyed = rendered(sis, 0x1234);
  int hidden = 0;
  for (int y = 0; y < TFB_GetHeight(own); ++y)
    for (int x = 0; x < TFB_GetWidth(own); ++x) {
      int source = at(own, x, y);
      hidden += source == key;
      ASSERT_EQ(at(keyed, x, y), source == key ? 0x1234 : source) << x << "," << y;
    }
  // The key must actually hide at least one pixel; otherwise the loop above proves nothing.
  EXPECT_GT(hidden, 0);
}

TEST_F(ImageTest, RotationAndResizingMakeIndependentPictures) {
  TIMG* source = fromBytes(fixture("quad.png"));
  // Negative angles and angles that are not multiples of 90 are refused, while 450 is accepted as
  // 90.
  for (int degrees : {-90, 45, 100}) EXPECT_EQ(TIMG_RotateImage(source, degrees), nullptr) << degrees;
  EXPECT_EQ(TIMG_RotateImage(nullptr, 90), nullptr);
  struct Case {
    int degrees;
    int width, height;
    int topLeft, bottomLeft;
  } cases[] = {{0, 8, 6, kRed, kLime}, {90, 6, 8, kBlue, kRed}, {450, 6, 8, kBlue, kRed}, {180, 8, 6, kWhite, kBlue}};
  for (const Case& c : cases) {
    TIMG* turned = keep(TIMG_RotateImage(source, c.degrees));
    ASSERT_NE(turned, nullptr) << c.degrees;
    EXPECT_EQ(TIMG_GetWidth(turned), c.width);
    EXPECT_EQ(TIMG_GetHeight(turned), c.height);
    TFB* fb = rendered(turned);
    EXPECT_EQ(at(fb, 0, 0), c.topLeft) << c.degrees;
    EXPECT_EQ(at(fb, 0, c.height - 1), c.bottomLeft) << c.degrees;
  }
  TIMG* big = keep(TIMG_ResizeImage(source, 16, 12));
  ASSERT_NE(big, nullptr);
  // The source was the first image kept, so removing the front entry stops TearDown from
  // destroying it a second time. Drawing `big` afterwards shows that the resized picture does not
  // depend on its source.
  TIMG_DestroyImage(source);
  images.erase(images.begin());
  EXPECT_EQ(TIMG_GetWidth(big), 16);
  EXPECT_EQ(TIMG_GetHeight(big), 12);
  TFB* fb = rendered(big);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(at(fb, x, y), quadrant(x / 2, y / 2)) << x << "," << y;
  // A zero width and a very large size are both refused.
  EXPECT_EQ(TIMG_ResizeImage(big, 0, 5), nullptr);
  EXPECT_EQ(TIMG_ResizeImage(big, 100000, 100000), nullptr);
}

TEST_F(ImageTest, FrameBuffersOfPicturesFollowTheirDepth) {
  TIMG* png = fromBytes(fixture("quad.png"));
  int depth = TIMG_GetImageBufferBPP(png);
  EXPECT_TRUE(depth == 24 || depth == 32) << depth;
  TFB* fb = TIMG_GetFrameBuffer(png);
  ASSERT_NE(fb, nullptr);
  // Asking twice returns the same frame buffer, not a new one.
  EXPECT_EQ(TIMG_GetFrameBuffer(png), fb);
  EXPECT_EQ(TIMG_GetImageBufferBPP(png), TFB_GetBPP(fb));
  EXPECT_EQ(TIMG_GetWidth(png), 8);
  // Drawing through the frame buffer's copy gives the same pixels.
  TFB* copy = rendered(png);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(at(copy, x, y), quadrant(x, y));
  EXPECT_EQ(TIMG_GetFrameBuffer(nullptr), nullptr);
}

TEST_F(ImageTest, RawPixelsAndRefusedArguments) {
  const uint16_t pixels[6] = {kRed, kLime, kBlue, kWhite, 0, 0x1234};
  struct Case {
    const void* pixels;
    int width, height, bits;
    bool made;
  } cases[] = {{pixels, 3, 2, 16, true}, {nullptr, 3, 2, 16, false}, {pixels, 0, 2, 16, false},
               {pixels, 3, -1, 16, false}, {pixels, 3, 2, 32, false}};
  for (const Case& c : cases) {
    TIMG* image = keep(TIMG_CreateImageFromRawData(c.pixels, c.width, c.height, c.bits));
    ASSERT_EQ(image != nullptr, c.made) << c.width << "x" << c.height << "@" << c.bits;
    if (!image) continue;
    // Raw images keep their width, unlike platform streams, whose widths are rounded up to even.
    EXPECT_EQ(TIMG_GetWidth(image), 3);  // odd widths stay odd
    TFB* fb = rendered(image);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(at(fb, i % 3, i / 3), pixels[i]);
  }
  EXPECT_EQ(TIMG_GetWidth(nullptr), 0);
  EXPECT_EQ(TIMG_GetHeight(nullptr), 0);
  EXPECT_EQ(TIMG_GetFrameCount(nullptr), 0);
  EXPECT_EQ(TIMG_GetCurrentFrame(nullptr), -1);
  EXPECT_EQ(TIMG_GetDelayTime(nullptr), 0);
  EXPECT_EQ(TIMG_GetTransColor(nullptr), -1);
  EXPECT_EQ(TIMG_GetImageBufferBPP(nullptr), 0);
  EXPECT_EQ(TIMG_DecodeNextImage(nullptr), -1);
  // These arguments give -16.
  EXPECT_EQ(TIMG_ResizeRawImage(1, 2, 3, 4, 5, 6, 7), -16);
  TIMG_DestroyImage(nullptr);
}

TEST_F(ImageTest, EncodedAreasDecodeBackToTheSamePicture) {
  TIMG* source = fromBytes(fixture("quad.png"));
  for (int format : {TGRP_FORMAT_RGB565, TGRP_FORMAT_RGB32}) {
    // The picture is drawn at (5, 2) in a 20 x 10 buffer of each depth, and that same 8 x 6 area
    // is encoded.
    TFB* fb = TFB_CreateOffScreenFrameBufferEx(20, 10, format);
    buffers.push_back(fb);
    TIMG_DrawImage(fb, 5, 2, 8, 6, source, 0, 0, gc);
    for (const char* mime : {"image/png", "image/bmp", "image/jpeg"}) {
      SCOPED_TRACE(std::string(mime) + " from " + std::to_string(format));
      std::vector<uint8_t> out(8192);
      int length = 0;
      // 8192 bytes is enough room for every encoding of this small area; success returns 1 and
      // sets the length used.
      ASSERT_EQ(TIMG_EncodeImage(fb, mime, 5, 2, 8, 6, 0, out.data(), static_cast<int>(out.size()), &length), 1);
      ASSERT_GT(length, 0);
      out.resize(static_cast<size_t>(length));
      // One byte short: the needed length comes back.
      std::vector<uint8_t> small(static_cast<size_t>(length - 1));
      int needed = 0;
      // A buffer that is too small gives -18 and still reports the full length needed.
      EXPECT_EQ(TIMG_EncodeImage(fb, mime, 5, 2, 8, 6, 0, small.data(), length - 1, &needed), -18);
      EXPECT_EQ(needed, length);
      int type = -1, width, height, frames, key;
      ASSERT_EQ(TIMG_GetImageInfo(out.data(), length, &type, &width, &height, &frames, &key, 0), 1);
      // The type numbers match those in the first test: PNG 1, BMP 0, JPEG 2.
      EXPECT_EQ(type, std::strcmp(mime, "image/png") == 0 ? 1 : std::strcmp(mime, "image/bmp") == 0 ? 0 : 2);
      TFB* back = rendered(fromBytes(out));
      bool lossy = std::strcmp(mime, "image/jpeg") == 0;
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
          if (!lossy) {
            ASSERT_EQ(at(back, x, y), quadrant(x, y)) << x << "," << y;
          } else if (x % 4 == 1 || x % 4 == 2) {
            // JPEG output is checked away from colour edges with a wider tolerance of 48, twice
            // that of a directly loaded JPEG.
            EXPECT_TRUE(near(at(back, x, y), quadrant(x, y), 48)) << x << "," << y;
          }
        }
    }
  }
  TFB* fb = buffer(4, 4, kRed);
  char out[64];
  int length = 0;
  struct Bad {
    TFB* fb;
    const char* mime;
    int x, y, width, height;
    void* out;
    int size;
  } bad[] = {{nullptr, "image/png", 0, 0, 2, 2, out, 64}, {fb, nullptr, 0, 0, 2, 2, out, 64},
             {fb, "image/gif", 0, 0, 2, 2, out, 64},      {fb, "image/png", -1, 0, 2, 2, out, 64},
             {fb, "image/png", 0, -1, 2, 2, out, 64},     {fb, "image/png", 0, 0, 0, 2, out, 64},
             {fb, "image/png", 0, 0, 2, 0, out, 64},      {fb, "image/png", 0, 0, 2, 2, nullptr, 64},
             {fb, "image/png", 0, 0, 2, 2, out, 0}};
  // Every refused argument gives -9: a null buffer or type, an unsupported type, a negative
  // origin, an empty area, or a null or zero-sized output.
  for (const Bad& b : bad)
    EXPECT_EQ(TIMG_EncodeImage(b.fb, b.mime, b.x, b.y, b.width, b.height, 0, b.out, b.size, &length), -9)
        << (b.mime ? b.mime : "null") << " " << b.x << "," << b.y << " " << b.width << "x" << b.height << " " << b.size;
}

TEST_F(ImageTest, FilesChooseTheirDecoderByName) {
  ASSERT_TRUE(hs_test::install(std::string(IMAGE_FIXTURE_DIR) + "/quad.png", "\\pic.png"));
  ASSERT_TRUE(hs_test::install(std::string(PICTA_FIXTURE_DIR) + "/sis_bits.sis", "\\anim.sis"));
  // The same platform bytes are installed a second time under an upper-case extension.
  ASSERT_TRUE(hs_test::install(std::string(PICTA_FIXTURE_DIR) + "/sis_bits.sis", "\\upper.SIS"));
  TIMG* png = keep(TIMG_CreateImageFromFile("/abspath/pic.png"));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(TIMG_GetWidth(png), 8);
  TIMG* sis = keep(TIMG_CreateImageFromFile("/abspath/anim.sis"));
  ASSERT_NE(sis, nullptr);
  EXPECT_EQ(TIMG_GetFrameCount(sis), 4);
  // The upper-case ".SIS" copy is refused although its bytes match anim.sis, so the decoder is
  // chosen by the exact lower-case name.
  EXPECT_EQ(TIMG_CreateImageFromFile("/abspath/upper.SIS"), nullptr);
  EXPECT_EQ(TIMG_CreateImageFromFile("/abspath/missing.png"), nullptr);
  EXPECT_EQ(TIMG_CreateImageFromFile(nullptr), nullptr);
  // The windows' loading animation reaches the same family.
  const varn::AnimationImages* family = varn::animationImages();
  ASSERT_NE(family, nullptr);
  void* animation = family->createFromFile("/abspath/anim.sis");
  ASSERT_NE(animation, nullptr);
  // The family reports the platform stream's width and decodes its next frame like TIMG does, and
  // it is destroyed through the family's own call.
  EXPECT_EQ(family->width(animation), 64);
  EXPECT_EQ(family->decodeNext(animation), 1);
  family->destroy(animation);
}

}  // namespace
