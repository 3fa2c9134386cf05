// The graphics context, images and backgrounds of the port on a fresh handset with the toolkit's main window:
// the worked values of the context (colours, clips, flush, clearing, aligned images), the four ways images are
// made, and the animation driver.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap_image.h"
#include "cebase.h"
#include "handset_testkit.h"
#include "kernel_windows.h"
#include "port_bootstrap.h"
#include "port_fixture.h"
#include "port_graphics.h"
#include "screen_image.h"
#include "t_file.h"
#include "varn_kernel.h"
#include "varn_timer.h"

namespace {

std::vector<unsigned char> readFixture(const char* name) {
  std::ifstream in(std::string(ROTEL_TEST_DATA) + "/" + name, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The signature and an "IHDR" chunk of a w x h PNG: all createImage reads before drawing.
std::vector<unsigned char> pngHeader(uint32_t w, uint32_t h) {
  std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  b.insert(b.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

class ToolkitGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startHandset(&root);
    char a0[] = "graphics";
    char* argv[] = {a0};
    ASSERT_EQ(createMainWindow(1, argv, 0, "GraphicsTest"), 1);
    pump(100);
    ASSERT_NE(getPlatformMainWindow(), 0u);
    ASSERT_EQ(getPlatformWindowSize(0, &window), 0);
  }
  void TearDown() override { CJepGraphics::destroy(); }
  void pump(int ms) { port_fixture::pump(ms); }
  TDimension window;
  std::string root;
};

// An image of a given size that records nothing but its size.
class SizedImage : public TImage {
 public:
  SizedImage(int w, int h) : m_size(w, h) {}
  TDimension getSize() override { return m_size; }
  TDimension m_size;
};

// A context that records where whole images are drawn.
class RecordingGraphics : public CJepGraphics {
 public:
  void drawImageRegion(const CJepPoint& at, TImage*, const TRectangle& source, int, bool) override {
    drawn.push_back(TRectangle(at.x, at.y, source.getWidth(), source.getHeight()));
  }
  std::vector<TRectangle> drawn;
};

}  // namespace

TEST_F(ToolkitGraphics, PlatformContextsDisplayAndImagePassThroughs) {
  TGC* made = createPlatformGC(getPlatformMainWindow());
  ASSERT_NE(made, nullptr);
  destroyPlatformGC(made);
  TGC* copy = copyPlatformGC();
  ASSERT_NE(copy, nullptr);
  TDimension display;
  EXPECT_EQ(getPlatformDisplaySize(&display), 0);
  TGRP_DisplayInfo info{};
  TGRP_GetDisplayInfo(0, &info);
  EXPECT_EQ(display, TDimension(info.width, info.height));
  EXPECT_GT(display.width, 0);
  // A part of a picture drawn into an off-screen frame: the frame outside the part stays as it was.
  std::vector<unsigned char> bytes = readFixture("scene/tile.png");
  TIMG* image = createPlatformImage(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_NE(image, nullptr);
  TFB* fb = createPlatformFrameBuffer(8, 8);
  ASSERT_NE(fb, nullptr);
  setPlatformForegroundColor(copy, 0x000000);
  fillPlatformRect(fb, 0, 0, 8, 8, copy);
  drawPlatformImage(fb, 2, 2, 4, 4, image, 0, 0, copy);
  EXPECT_EQ(getPlatformPixel(fb, 0, 0), 0u);
  EXPECT_NE(getPlatformPixel(fb, 3, 3), 0u);
  EXPECT_EQ(getPlatformPixel(fb, 7, 7), 0u);
  destroyPlatformFrameBuffer(fb);
  destroyPlatformImage(image);
  destroyPlatformGC(copy);
}

TEST_F(ToolkitGraphics, ContextWorkedValues) {
  CJepGraphics* screen = CJepGraphics::getGraphics(0, false);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(CJepGraphics::getGraphics(0, true), screen);
  CJepGraphics::setGraphics(nullptr, 0);
  EXPECT_EQ(CJepGraphics::getGraphics(0, false), screen);
  EXPECT_EQ(CJepGraphics::getGraphics(1, false), nullptr);

  // Colour read-back: expanded for the drawing colour, raw for the transparent colour.
  screen->setColor(TColor(0xFFFFFFu));
  EXPECT_EQ(screen->getColor().getValue(), (248u << 16) | (252u << 8) | 248u);
  static_cast<CPortGraphics*>(screen)->setTransColor(TColor(0xFFFFFFu));
  EXPECT_EQ(screen->getTransparentColor().getValue(), (31u << 16) | (63u << 8) | 31u);

  // Clips on a 240 x 320 frame: (200, 0, -1, 50) covers to the right edge; (250, 0, 10, 10) is refused.
  TObjectRef<CJepGraphics> off(CJepGraphics::getGraphics(240, 320));
  ASSERT_FALSE(off.isNull());
  off->setClip(TRectangle(200, 0, -1, 50));
  EXPECT_EQ(off->getClip(), TRectangle(200, 0, 40, 50));
  off->setClip(TRectangle(250, 0, 10, 10));
  EXPECT_EQ(off->getClip(), TRectangle(200, 0, 40, 50));

  // A small off-screen object reports the window's bounds, yet drawing stays inside its own frame.
  TObjectRef<CJepGraphics> small(CJepGraphics::getGraphics(100, 50));
  ASSERT_FALSE(small.isNull());
  EXPECT_EQ(small->getBounds(0), TRectangle(0, 0, window.width, window.height));
  small->setAlpha(255);
  small->reset();
  small->fillRect(small->getBounds(0));
  small->flush(TRectangle(0, 0, 10, 10));  // off-screen: nothing

  // Flush from x = -10 with width 30 copies 20 columns from x = 0 into the window's back buffer.
  screen->reset();
  screen->setAlpha(255);
  screen->setColor(TColor(0xFF0000u));
  screen->fillRect(TRectangle(0, 0, 40, 4));
  TFB* back = getPlatformWindowFrameBuffer();
  ASSERT_NE(back, nullptr);
  uint32_t before = getPlatformPixel(back, 20, 0);
  screen->flush(TRectangle(-10, 0, 30, 4));
  EXPECT_EQ(getPlatformPixel(back, 19, 0), 31u << 16);
  EXPECT_EQ(getPlatformPixel(back, 20, 0), before);
  EXPECT_EQ(getPlatformPixel(back, 0, 3), 31u << 16);

  // clearRect of height 0 changes nothing, not even the colour; clear darkens with black at 204 and leaves the
  // drawing colour at the clear colour and the alpha as it was.
  screen->setColor(TColor(0xFFFFFFu));
  screen->fillRect(TRectangle(0, 0, 4, 4));
  screen->setAlpha(77);
  screen->clearRect(TRectangle(0, 0, 10, 0), false);
  EXPECT_EQ(screen->getColor().getValue(), 0xF8FCF8u);
  EXPECT_EQ(screen->getPixel(1, 1).getValue(), 0x1F3F1Fu);
  screen->clear(true);
  EXPECT_EQ(screen->getColor().getValue(), 0u);
  EXPECT_EQ(screen->getAlpha(), 77);
  EXPECT_EQ(screen->getPixel(1, 1).getValue(), rgb565ToRaw(blendRgb565(0, 0xFFFF, alphaLevel(204))));
  EXPECT_EQ(screen->getPixel(-1, 0).getValue(), 0u);

  CJepGraphics::destroy();
  CJepGraphics* again = CJepGraphics::getGraphics(0, false);
  EXPECT_NE(again, nullptr);
}

// A context over an image's frame draws into the image while the image keeps that frame; once the image has taken
// another picture (its old frame gone) the context reports no pixels and draws nowhere.
TEST_F(ToolkitGraphics, AContextOverAnImagesFrameFollowsTheImage) {
  TObjectRef<TImage> image(TImage::createImage(8, 6));
  ASSERT_FALSE(image.isNull());
  TObjectRef<CJepGraphics> g(image->getGraphics());
  ASSERT_FALSE(g.isNull());
  g->setAlpha(255);
  g->setColor(TColor(0xFF0000u));
  g->setClip(TRectangle(0, 0, 8, 6));
  g->fillRect(TRectangle(0, 0, 8, 6));
  EXPECT_EQ(g->getPixel(1, 1).getValue(), 31u << 16);
  EXPECT_NE(g->getBuffer(), nullptr);
  EXPECT_EQ(g->getBitsPerPixel(), 16);

  std::vector<unsigned char> bytes = readFixture("scene/tile.png");
  TIMG* other = createPlatformImage(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_NE(other, nullptr);
  static_cast<TBitmapImage*>(image.get())->setNativeImage(reinterpret_cast<intptr_t>(other));
  EXPECT_EQ(g->getBuffer(), nullptr);
  EXPECT_EQ(g->getBitsPerPixel(), 0);
  // Under the sanitizers a write into the old frame would be a use after free.
  g->fillRect(TRectangle(0, 0, 8, 6));
  g->drawImageRegion(CJepPoint(0, 0), image.get(), TRectangle(0, 0, 8, 6), 0, false);
}

// The port's intrusive list: prepend after the head, append before it, and a second removal changes nothing.
TEST(PlatformList, RemovingTwiceChangesTheListOnce) {
  TPlatformListNode head, a{}, b{}, c{};
  initPlatformList(&head);
  prependPlatformList(&head, &a);
  prependPlatformList(&head, &b);
  appendPlatformList(&head, &c);
  EXPECT_EQ(head.next, &b);
  EXPECT_EQ(b.next, &a);
  EXPECT_EQ(a.next, &c);
  EXPECT_EQ(head.previous, &c);
  removePlatformList(&a);
  removePlatformList(&a);
  EXPECT_EQ(b.next, &c);
  EXPECT_EQ(c.previous, &b);
  EXPECT_EQ(a.next, nullptr);
  removePlatformList(&b);
  removePlatformList(&c);
  EXPECT_EQ(head.next, &head);
  EXPECT_EQ(head.previous, &head);
}

TEST_F(ToolkitGraphics, ImageInMarginAndBackgroundPieces) {
  RecordingGraphics g;
  SizedImage image(10, 10);
  image.addRef();
  g.drawImageInMargin(TRectangle(0, 0, 100, 50), TMargin(10, 10, 10, 10), 1, 2, &image);
  g.drawImageInMargin(TRectangle(0, 0, 100, 50), TMargin(0, 0, 0, -1), 0, 0, &image);
  ASSERT_EQ(g.drawn.size(), 1u);
  EXPECT_EQ(g.drawn[0], TRectangle(45, 30, 10, 10));

  // The base's nine regions: a 30 x 30 image with margins 10 into 100 x 40 gives the top edge eight times and
  // middle rows of height 10 twice: 3 + 8 rows of pieces... counted as drawn pieces meeting the clip.
  struct ClipAll : RecordingGraphics {
    TRectangle getClip() override { return TRectangle(0, 0, 1000, 1000); }
  } nine;
  TBackground b;
  b.addRef();
  EXPECT_EQ(b.getType(), 2);
  EXPECT_EQ(b.getAlignment(), 0x12);
  b.setType(9);
  b.setImageMode(6);
  EXPECT_EQ(b.getType(), 1);
  EXPECT_EQ(b.getImageMode(), 2);
  b.setType(2);
  b.setImageMode(0);
  SizedImage patch(30, 30);
  patch.addRef();
  b.setImage(&patch, TMargin(10, 10, 10, 10));
  nine.drawBackground(&b, TRectangle(0, 0, 100, 40));
  // Per band: left, 8 middle copies, right; bands top, two middle rows, bottom.
  EXPECT_EQ(nine.drawn.size(), 4u * 10u);
  EXPECT_EQ(nine.drawn[8], TRectangle(80, 0, 10, 10));
  b.setImage(nullptr, TMargin());
}

TEST_F(ToolkitGraphics, CreateImage) {
  // "RAW" 2 x 1 whatever size is asked.
  std::vector<unsigned char> raw = {'R', 'A', 'W', '0', 2, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 0x1F, 0, 0xE0, 0x07};
  TObjectRef<TImage> r = TImage::createImage(raw.data(), static_cast<int>(raw.size()), 50, 60);
  ASSERT_FALSE(r.isNull());
  EXPECT_EQ(r->getSize(), TDimension(2, 1));
  raw[12] = 40;  // a size beyond the data
  EXPECT_EQ(TImage::createImage(raw.data(), static_cast<int>(raw.size()), -1, -1), nullptr);

  // PNG of 10 x 20 kept encoded: the header answers for -1; both given need no header.
  struct { int w, h, ew, eh; bool scaled; } pngs[] = {{-1, 20, 10, 20, false}, {30, -1, 10, 20, true},
                                                      {30, 40, 30, 40, true}, {-1, -1, 10, 20, false}};
  auto png = pngHeader(10, 20);
  for (auto& c : pngs) {
    TObjectRef<TImage> p = TImage::createImage(png.data(), static_cast<int>(png.size()), c.w, c.h);
    ASSERT_FALSE(p.isNull());
    auto* bitmap = static_cast<TBitmapImage*>(p.get());
    EXPECT_EQ(p->getSize(), TDimension(c.ew, c.eh)) << c.w << "," << c.h;
    EXPECT_EQ(bitmap->isScaled(), c.scaled) << c.w << "," << c.h;
    EXPECT_TRUE(bitmap->isEncodedPng());
    EXPECT_FALSE(bitmap->hasPixels());
  }
  // An "IHDR" cut off at the data's end is not read.
  TObjectRef<TImage> cut = TImage::createImage(png.data(), 20, -1, -1);
  ASSERT_FALSE(cut.isNull());
  EXPECT_EQ(cut->getSize(), TDimension(0, 0));

  // A white 3 x 2 blank.
  TObjectRef<TImage> blank = TImage::createImage(3, 2);
  ASSERT_FALSE(blank.isNull());
  EXPECT_EQ(blank->getSize(), TDimension(3, 2));
  TObjectRef<CJepGraphics> off(CJepGraphics::getGraphics(4, 3));
  ASSERT_FALSE(off.isNull());
  off->setAlpha(255);
  off->drawImage(CJepPoint(0, 0), blank.get(), static_cast<IBackgroundAnimationTarget*>(nullptr), 0);
  EXPECT_EQ(off->getPixel(2, 1).getValue(), 0x1F3F1Fu);
  EXPECT_EQ(off->getPixel(3, 2).getValue(), 0u);
  // The raw bitmap drawn at (2, 2): blue then green, the second cut by the frame.
  off->drawImage(CJepPoint(2, 2), r.get(), static_cast<IBackgroundAnimationTarget*>(nullptr), 0);
  EXPECT_EQ(off->getPixel(2, 2).getValue(), 0x1Fu);
  EXPECT_EQ(off->getPixel(3, 2).getValue(), 0x3Fu << 8);

  // A five-frame GIF animates and wraps; made from an open file too, reading only what the file has.
  auto gif = readFixture("five_frames.gif");
  ASSERT_FALSE(gif.empty());
  TObjectRef<TImage> anim = TImage::createImage(gif.data(), static_cast<int>(gif.size()), -1, -1);
  ASSERT_FALSE(anim.isNull());
  auto* frames = static_cast<TBitmapImage*>(anim.get());
  EXPECT_TRUE(anim->isAnimated());
  EXPECT_EQ(frames->getFrameCount(), 5);
  bool wrapped = false;
  for (int i = 0; i < 5 && !wrapped; ++i) {
    EXPECT_GE(anim->nextFrame(false), 10);
    wrapped = frames->getCurrentFrame() == 0;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(TImage::createImage(TString("/nowhere/none.png"), -1, -1), nullptr);
  EXPECT_EQ(TImage::createImage(reinterpret_cast<const unsigned char*>("GIF89a"), 6, -1, -1), nullptr);
}

// Images and backgrounds read from files of the handset by their paths: a PNG at its own and an asked size, a raw
// bitmap, and files that hold no picture.
TEST_F(ToolkitGraphics, ImagesFromFiles) {
  char shared[] = "";
  ASSERT_EQ(TFile::createDir(shared, 2), 0);
  auto put = [](const char* name, const std::vector<unsigned char>& bytes) {
    TObjectRef<TFile> f(new TFile(name, 2));
    ASSERT_EQ(f->open(TFile::WRITE | TFile::CREATE | TFile::TRUNCATE, 2), 0);
    if (!bytes.empty()) {
      EXPECT_EQ(f->write(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    }
    f->close();
  };
  put("tile.png", readFixture("scene/tile.png"));
  put("raw1.raw", readFixture("scene/raw1.raw"));
  put("empty.png", {});
  put("junk.png", std::vector<unsigned char>(64, 0x5A));
  auto path = [](const char* name) { return TString(TFile::fullPath(name, 2)); };
  struct {
    const char* name;
    int w, h;
    bool made;
    TDimension size;
  } cases[] = {{"tile.png", -1, -1, true, TDimension(12, 12)}, {"tile.png", 24, 24, true, TDimension(24, 24)},
               {"raw1.raw", 50, 50, true, TDimension(4, 4)},   {"empty.png", -1, -1, false, TDimension()},
               {"junk.png", -1, -1, false, TDimension()},      {"none.png", -1, -1, false, TDimension()}};
  for (auto& c : cases) {
    TObjectRef<TImage> image(TImage::createImage(path(c.name), c.w, c.h));
    EXPECT_EQ(!image.isNull(), c.made) << c.name;
    if (!image.isNull()) {
      EXPECT_EQ(image->getSize(), c.size) << c.name;
    }
  }

  // A background of the PNG: its own size, drawn whole; the tile's top-left pixel is #c02080.
  TObjectRef<TBackground> bg(new TBackground(path("tile.png")));
  ASSERT_NE(bg->getImage(), nullptr);
  EXPECT_EQ(bg->getImage()->getSize(), TDimension(12, 12));
  EXPECT_EQ(bg->getType(), 2);
  TObjectRef<CJepGraphics> off(CJepGraphics::getGraphics(12, 12));
  ASSERT_FALSE(off.isNull());
  off->setAlpha(255);
  off->drawBackground(bg.get(), TRectangle(0, 0, 12, 12));
  EXPECT_EQ(off->getPixel(0, 0).getValue(), (0xC0u >> 3) << 16 | (0x20u >> 2) << 8 | 0x80u >> 3);
  TObjectRef<TBackground> none(new TBackground(path("junk.png")));
  EXPECT_EQ(none->getImage(), nullptr);
}

namespace {

// An animated image whose frames take the given delay; counts its frames.
class FakeAnimation : public TImage {
 public:
  bool isAnimated() override { return animated; }
  int nextFrame(bool restart) override {
    frames = restart ? 0 : frames + 1;
    return delay;
  }
  bool animated = true;
  int delay = 5;
  int frames = -1;
};

class Callback : public IAnimationCallback {
 public:
  bool onAnimationFrame(TImage*) override { return ++calls < keepFor; }
  int calls = 0;
  int keepFor = 0;
};

}  // namespace

TEST_F(ToolkitGraphics, AnimationDriver) {
  struct Case {
    const char* what;
    bool animated;
    int delay;
    int keepFor;  // frames the callback keeps the animation for
    bool started;
    int callbacks;
  } cases[] = {{"not animated", false, 5, 9, false, 0},
               {"no first frame", true, -1, 9, false, 0},
               {"callback answering false", true, 5, 1, true, 1},
               {"callback keeping three frames", true, 5, 3, true, 3}};
  for (auto& c : cases) {
    FakeAnimation image;
    image.addRef();
    image.animated = c.animated;
    image.delay = c.delay;
    Callback cb;
    cb.keepFor = c.keepFor;
    EXPECT_EQ(image.startAnimation(&cb, false), c.started) << c.what;
    pump(120);
    EXPECT_EQ(cb.calls, c.callbacks) << c.what;
    if (!c.animated) {
      EXPECT_EQ(image.getAnimationTimer(), nullptr);
    }
    EXPECT_FALSE(image.stopAnimation()) << c.what;  // ended by itself or never ran
  }
  // Only-if-stopped while running keeps the first callback; without it the animation restarts with the new one.
  FakeAnimation image;
  image.addRef();
  image.delay = 50;
  Callback first, second;
  ASSERT_TRUE(image.startAnimation(&first, true));
  EXPECT_FALSE(image.startAnimation(&second, true));
  EXPECT_EQ(image.getAnimationCallback(), &first);
  image.frames = 7;
  EXPECT_TRUE(image.startAnimation(&second, false));
  EXPECT_EQ(image.frames, 0);
  EXPECT_EQ(image.getAnimationCallback(), &second);
  EXPECT_TRUE(image.stopAnimation());
  EXPECT_FALSE(image.stopAnimation());
}

namespace {

TObjectRef<TImage> sceneImage(const char* name, int w = -1, int h = -1) {
  auto bytes = readFixture((std::string("scene/") + name).c_str());
  return TObjectRef<TImage>(TImage::createImage(bytes.data(), static_cast<int>(bytes.size()), w, h));
}

int rgb565At(const hs_test::RgbImage& im, int x, int y) {
  const uint8_t* p = &im.rgb[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 3];
  return (p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3;
}

}  // namespace

// A scene drawn into the screen graphics below the status bar and flushed: fills, backgrounds of a PNG in nine
// regions, three slices, aligned and stretched, an image part, raw bitmaps of the three modes and text; the
// screenshot against the picture made independently (scene/make_scene.py), exact in RGB565.
TEST_F(ToolkitGraphics, SceneOnTheScreen) {
  CJepGraphics* g = CJepGraphics::getGraphics(0, true);
  ASSERT_NE(g, nullptr);
  const int top = 60;  // below the status bar
  g->translate(CJepPoint(0, top));
  g->setAlpha(255);
  g->setColor(TColor(0xFFFFFFu));
  g->fillRect(TRectangle(0, 0, 240, 140));
  struct { uint32_t colour; int alpha; int x; } fills[] = {{0xFF0000, 128, 0}, {0x0000FF, 250, 20}, {0x00FF00, 0, 40}};
  for (auto& f : fills) {
    g->setColor(TColor(f.colour));
    g->setAlpha(static_cast<uint8_t>(f.alpha));
    g->fillRect(TRectangle(f.x, 0, 20, 20));
  }
  g->setAlpha(255);
  TObjectRef<TImage> tile = sceneImage("tile.png");
  ASSERT_FALSE(tile.isNull());
  struct { int mode; TMargin margin; TRectangle where; } backgrounds[] = {
      {0, TMargin(4, 4, 4, 4), TRectangle(0, 30, 40, 30)},
      {0, TMargin(0, 4, 0, 4), TRectangle(50, 30, 20, 30)},
      {1, TMargin(), TRectangle(80, 30, 30, 30)},
      {2, TMargin(), TRectangle(120, 30, 24, 36)},
      {0, TMargin(4, 0, 4, 0), TRectangle(170, 0, 40, 20)}};
  for (auto& b : backgrounds) {
    TObjectRef<TBackground> bg(new TBackground());
    bg->setImage(tile.get(), b.margin);
    bg->setImageMode(b.mode);
    g->drawComponentBackground(bg.get(), b.where, nullptr);
  }
  g->drawImage(CJepPoint(160, 30), tile.get(), TRectangle(2, 2, 8, 6), 0, false);
  const char* raws[] = {"raw0.raw", "raw1.raw", "raw2.raw"};
  for (int i = 0; i < 3; ++i) {
    TObjectRef<TImage> raw = sceneImage(raws[i], 99, 99);
    ASSERT_FALSE(raw.isNull()) << raws[i];
    g->drawImage(CJepPoint(10 * i, 70), raw.get(), static_cast<IBackgroundAnimationTarget*>(nullptr), 0);
  }
  // The tile made 24 x 24 by the platform (16-bit); the 32-bit picture plain at global alpha 255 and 200, made
  // 16 x 12 by the platform, and stretched to 20 x 15 while drawing.
  TObjectRef<TImage> bigTile = sceneImage("tile.png", 24, 24);
  g->drawImage(CJepPoint(40, 70), bigTile.get(), static_cast<IBackgroundAnimationTarget*>(nullptr), 0);
  TObjectRef<TImage> deep = sceneImage("deep.png"), bigDeep = sceneImage("deep.png", 16, 12);
  ASSERT_FALSE(deep.isNull() || bigDeep.isNull() || bigTile.isNull());
  g->drawImage(CJepPoint(70, 70), deep.get(), static_cast<IBackgroundAnimationTarget*>(nullptr), 0);
  g->setAlpha(200);
  g->drawImage(CJepPoint(80, 70), deep.get(), static_cast<IBackgroundAnimationTarget*>(nullptr), 0);
  g->setAlpha(255);
  g->drawImage(CJepPoint(90, 70), bigDeep.get(), static_cast<IBackgroundAnimationTarget*>(nullptr), 0);
  g->drawImage(CJepPoint(110, 70), deep.get(), TRectangle(0, 0, 20, 15), 0, true);
  g->setColor(TColor(0x000000u));
  g->drawString(CJepPoint(0, 100), "Text\n\n", 6);
  const char korean[] = "\xC7\xD1\xB1\xDB";  // two Korean syllables in the toolkit's code page
  g->drawString(CJepPoint(120, 100), korean, 4);
  g->flush(TRectangle(0, -top, 480, 800));  // translation plays no part in flushing
  pump(30);

  std::string file = root + "/shot.png";
  ASSERT_EQ(hs_test::ctl("screenshot '" + file + "'"), 0);
  hs_test::RgbImage shot, expected;
  ASSERT_TRUE(hs_test::readPng(file, shot));
  ASSERT_TRUE(hs_test::readPng(std::string(ROTEL_TEST_DATA) + "/scene/scene_expected.png", expected));
  ASSERT_EQ(expected.width, 240);
  int wrong = 0;
  for (int y = 0; y < 95; ++y)
    for (int x = 0; x < expected.width; ++x)
      if (rgb565At(shot, x, top + y) != rgb565At(expected, x, y) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << rgb565At(shot, x, top + y)
                      << " expected " << rgb565At(expected, x, y);
  EXPECT_EQ(wrong, 0);
  // Text: ink where the ASCII and the Korean words are.
  int ascii = 0, hangul = 0;
  for (int y = 100; y < 140; ++y)
    for (int x = 0; x < 240; ++x) (x < 120 ? ascii : hangul) += rgb565At(shot, x, top + y) != 0xFFFF;
  EXPECT_GT(ascii, 20);
  EXPECT_GT(hangul, 20);

  // The Korean words as the platform draws their UTF-8 form (made with iconv) with the same context: the toolkit's
  // code-page text reaches the platform as the same characters.
  TGC* gc = getWindowGC();
  TFB* ref = TFB_CreateOffScreenFrameBuffer(120, 40);
  ASSERT_NE(ref, nullptr);
  TGC_SetClip(gc, 0, 0, 120, 40);
  TGC_SetForeGroundColor(gc, 0xFFFF);
  TGRP_FillRect(ref, 0, 0, 120, 40, gc);
  TGC_SetForeGroundColor(gc, 0);
  TGRP_DrawUTF8String(ref, 0, 0, "\xED\x95\x9C\xEA\xB8\x80", 6, gc);
  int differ = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      differ += rgb565ToRaw(rgb565At(shot, 120 + x, top + 100 + y)) != getPlatformPixel(ref, x, y);
  TFB_DestroyOffScreenFrameBuffer(ref);
  EXPECT_EQ(differ, 0);
}
