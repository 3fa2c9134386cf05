// The store build's pictures of components on a fresh handset with the toolkit's main window: the "RAW0" record a
// component renders into (size, header, fill, the component put back as it was), the sizes it refuses, the image's
// kept drawing context, the part of a component that can be seen, and a container that paints its cached picture
// with the same pixels as its live paint.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bitmap_image.h"
#include "jeppl_memory.h"
#include "mrxs_ui_label.h"
#include "mrxs_ui_scroll.h"
#include "object_ref.h"
#include "pixel_paths.h"
#include "platform_draw.h"
#include "port_bootstrap.h"
#include "port_fixture.h"
#include "port_graphics.h"
#include "t_application.h"
#include "t_background.h"
#include "t_container.h"
#include "t_font.h"
#include "t_label.h"
#include "t_scroll_pane.h"
#include "toolkit_start.h"
#include "type_id.h"

// The port starts and stops the toolkit through these when the program links them.
[[gnu::used]] static int (*volatile g_start)(void) = TJEP_Initialize;
[[gnu::used]] static int (*volatile g_stop)(void) = TJEP_Finalize;

namespace {

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

TObjectRef<TBackground> plain(uint32_t rgb) {
  TObjectRef<TBackground> b(new TBackground());
  b->setType(1);
  b->setColor(TColor(rgb), 255);
  return b;
}

// A container painted by the base delegate: its background, then its children.
TObjectRef<TContainer> box(const TRectangle& r, int rgb) {
  TObjectRef<TContainer> c(new TContainer());
  c->setComponentUi(new TComponentUi(), true);
  if (rgb >= 0) c->setBackground(plain(static_cast<uint32_t>(rgb)).get(), TComponent::BG_NORMAL);
  c->setBounds(r);
  return c;
}

class ComponentImage : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startHandset(&root, screenDepth());
    char a0[] = "images";
    char* argv[] = {a0};
    ASSERT_EQ(createMainWindow(1, argv, 0, "ComponentImageTest"), 1);
    port_fixture::pump(100);
    ASSERT_GE(TJEP_Initialize(), 1);
    initTypeIDs();
    screen = static_cast<CPortGraphics*>(CJepGraphics::getGraphics(0, false));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getBitsPerPixel(), 16);
    font = new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN);
    labelUi = new MrxsUiLabel();
    ASSERT_TRUE(labelUi->assignProperty(MrxsUiLabel::kFont, font.get()));
  }
  virtual int screenDepth() const { return 0; }
  void TearDown() override {
    labelUi = nullptr;
    font = nullptr;
    finalizeTypeIDs();
    TJEP_Finalize();
    CJepGraphics::destroy();
  }

  TObjectRef<TLabel> label(const char* text, const TRectangle& r) {
    TObjectRef<TLabel> l(new TLabel());
    l->setText(TString(text));
    l->setComponentUi(labelUi.get(), true);
    l->setBounds(r);
    return l;
  }

  // The screen's pixels inside r.
  std::vector<uint16_t> pixels(const TRectangle& r) {
    std::vector<uint16_t> out;
    auto* data = static_cast<const uint8_t*>(screen->getBuffer());
    int line = TFB_GetBPL(screen->getFrameBuffer());
    for (int y = r.getY(); y < r.getBottom(); ++y)
      for (int x = r.getX(); x < r.getRight(); ++x) {
        uint16_t v;
        std::memcpy(&v, data + static_cast<size_t>(y) * line + static_cast<size_t>(x) * 2, 2);
        out.push_back(v);
      }
    return out;
  }
  void clearScreen(uint32_t rgb) {
    screen->reset();
    screen->setAlpha(255);
    screen->setColor(TColor(rgb));
    screen->fillRect(screen->getBounds());
  }

  std::string root;
  CPortGraphics* screen = nullptr;
  TObjectRef<TFont> font;
  TObjectRef<MrxsUiLabel> labelUi;
};

// The record behind a component image, read back from the image that keeps it whole.
struct Record {
  std::string tag;
  uint32_t width, height, total;
  const uint8_t* pixels;
  uint16_t at(int x, int y) const {
    uint16_t v;
    std::memcpy(&v, pixels + (static_cast<size_t>(y) * width + x) * 2, 2);
    return v;
  }
};

Record recordOf(TImage* image) {
  TRawView view;
  EXPECT_TRUE(static_cast<TBitmapImage*>(image)->rawView(&view));
  const uint8_t* r = view.pixels - 16;
  return {std::string(reinterpret_cast<const char*>(r), 4), le32(r + 4), le32(r + 8), le32(r + 12), view.pixels};
}

TEST_F(ComponentImage, RecordsComponentsAndPutsThemBack) {
  const uint16_t fill = static_cast<uint16_t>(colorToRgb565(0x20A040));
  {
    // A 100 x 20 label placed at (10, 50): 16 + 4000 bytes, back at (10, 50) after the call.
    TObjectRef<TLabel> l = label("abc", TRectangle(10, 50, 100, 20));
    screen->setClip(TRectangle(7, 8, 90, 91));
    screen->setColor(TColor(0xFF0000));
    TObjectRef<TImage> image(screen->createComponentImage(l.get(), TColor(0x20A040)));
    ASSERT_FALSE(image.isNull());
    // The state all contexts share is put back: the screen draws on as before.
    EXPECT_EQ(screen->getClip(), TRectangle(7, 8, 90, 91));
    EXPECT_EQ(screen->getColor().getValue() & 0xFFFFFF, 0xF80000u);
    EXPECT_EQ(image->getSize(), TDimension(100, 20));
    Record r = recordOf(image.get());
    EXPECT_EQ(r.tag, "RAW0");
    EXPECT_EQ(r.width, 100u);
    EXPECT_EQ(r.height, 20u);
    EXPECT_EQ(r.total, 4016u);
    EXPECT_EQ(l->getBounds(), TRectangle(10, 50, 100, 20));
    // The text is drawn; what it leaves is the fill colour.
    int unpainted = 0, painted = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) (r.at(x, y) == fill ? unpainted : painted)++;
    EXPECT_GT(painted, 0);
    EXPECT_EQ(r.at(99, 19), fill);
    EXPECT_GT(unpainted, 1000);
  }
  {
    // A 240 x 300 pane of content 900 high, scrolled to 120: all of the content, and the same offset afterwards.
    TObjectRef<TScrollPane> pane(new TScrollPane());
    pane->setComponentUi(new MrxsUiScrollPane(), true);
    pane->setBounds(TRectangle(0, 30, 240, 300));
    const int colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 3; ++i) pane->add(box(TRectangle(0, 300 * i, 240, 300), colours[i]).get());
    pane->setScrollPosition(CJepPoint(0, 120));
    TObjectRef<TImage> image(screen->createComponentImage(pane.get(), TColor(0)));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image->getSize(), TDimension(240, 900));
    Record r = recordOf(image.get());
    EXPECT_EQ(r.total, 16u + 240u * 900u * 2u);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r.at(0, 300 * i), colorToRgb565(static_cast<uint32_t>(colours[i])));
      EXPECT_EQ(r.at(239, 300 * i + 299), colorToRgb565(static_cast<uint32_t>(colours[i])));
    }
    EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, 120));
    EXPECT_EQ(pane->getBounds(), TRectangle(0, 30, 240, 300));
    // Laid out for its own size as before: it still scrolls, and no layout is pending.
    EXPECT_TRUE(pane->isScrollable());
    EXPECT_FALSE(pane->isLayoutNeeded());
  }
  {
    // An odd width: the off-screen frame pads its rows, the record does not.
    TObjectRef<TContainer> row = box(TRectangle(5, 5, 33, 3), -1);
    row->add(box(TRectangle(1, 1, 31, 1), 0xFFFFFF).get());
    TObjectRef<TImage> image(screen->createComponentImage(row.get(), TColor(0x000000)));
    ASSERT_FALSE(image.isNull());
    Record r = recordOf(image.get());
    EXPECT_EQ(r.total, 16u + 33u * 3u * 2u);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 33; ++x) {
        bool inside = y == 1 && x >= 1 && x < 32;
        EXPECT_EQ(r.at(x, y), inside ? 0xFFFF : 0) << x << "," << y;
      }
  }
}

// On a 32-bit display the record's pixels are RGB565 all the same, as its header says.
class ComponentImageDeepDisplay : public ComponentImage {
 protected:
  int screenDepth() const override { return 32; }
};

TEST_F(ComponentImageDeepDisplay, RecordIsRgb565) {
  TObjectRef<TContainer> row = box(TRectangle(0, 0, 6, 4), -1);
  row->add(box(TRectangle(0, 0, 3, 4), 0x3366CC).get());
  TObjectRef<TImage> image(screen->createComponentImage(row.get(), TColor(0xFF8000)));
  ASSERT_FALSE(image.isNull());
  Record r = recordOf(image.get());
  EXPECT_EQ(r.tag, "RAW0");
  EXPECT_EQ(r.total, 16u + 6u * 4u * 2u);
  EXPECT_EQ(r.at(0, 0), colorToRgb565(0x3366CC));
  EXPECT_EQ(r.at(5, 3), colorToRgb565(0xFF8000));
}

TEST_F(ComponentImage, RefusesWithoutAllocating) {
  struct Case {
    const char* what;
    TRectangle bounds;
  } cases[] = {
      {"empty", TRectangle(0, 0, 0, 20)},
      {"negative", TRectangle(0, 0, 100, -5)},
      {"a side over 32767", TRectangle(0, 0, 32768, 1)},
      {"more than 16 MB of pixels", TRectangle(0, 0, 4096, 2049)},
      {"wider than an int's half", TRectangle(0, 0, 0x7FFFFFFF, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjectRef<TContainer> row = box(c.bounds, 0x123456);
    row->setLayoutNeeded(false);
    unsigned long before = jepAllocationCount();
    EXPECT_EQ(screen->createComponentImage(row.get(), TColor(0)), nullptr);
    EXPECT_EQ(jepAllocationCount(), before);
    EXPECT_EQ(row->getBounds(), c.bounds);
    // The container keeps painting live.
    row->cacheRendering(TColor(0));
    EXPECT_FALSE(row->hasCachedRendering());
  }
  // A pane whose content reaches past the limit is refused the same way.
  TObjectRef<TScrollPane> pane(new TScrollPane());
  pane->setBounds(TRectangle(0, 0, 240, 300));
  pane->add(box(TRectangle(0, 32700, 240, 100), 0).get());
  pane->setLayoutNeeded(false);
  EXPECT_EQ(screen->createComponentImage(pane.get(), TColor(0)), nullptr);
  unsigned long before = jepAllocationCount();
  EXPECT_EQ(screen->createComponentImage(nullptr, TColor(0)), nullptr);
  EXPECT_EQ(jepAllocationCount(), before);
  // The largest side is taken.
  TObjectRef<TContainer> line = box(TRectangle(0, 0, 32767, 1), 0x00FF00);
  TObjectRef<TImage> image(screen->createComponentImage(line.get(), TColor(0)));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image->getSize(), TDimension(32767, 1));
}

TEST_F(ComponentImage, ImageKeepsTheLastContextMadeForIt) {
  TObjectRef<TImage> image(TImage::createImage(8, 6));
  ASSERT_FALSE(image.isNull());
  TObjectRef<CJepGraphics> first(image->getGraphics());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->refCount(), 2);  // ours and the image's
  TObjectRef<CJepGraphics> second(image->getGraphics());
  ASSERT_FALSE(second.isNull());
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->refCount(), 1);
  EXPECT_EQ(second->refCount(), 2);
  // The kept context still draws into the image after the caller let it go.
  second = nullptr;
  image = nullptr;  // the image and its kept context end together
}

TEST_F(ComponentImage, VisibleScreenBounds) {
  TObjectRef<TContainer> top = box(TRectangle(10, 20, 200, 300), -1);
  TObjectRef<TContainer> middle = box(TRectangle(5, 5, 100, 100), -1);
  TObjectRef<TScrollPane> pane(new TScrollPane());
  pane->setBounds(TRectangle(0, 150, 200, 100));
  top->add(middle.get());
  top->add(pane.get());
  TObjectRef<TComponent> inner = box(TRectangle(10, 10, 20, 20), -1);
  TObjectRef<TComponent> edge = box(TRectangle(90, 90, 30, 30), -1);
  TObjectRef<TComponent> outside = box(TRectangle(300, 0, 10, 10), -1);
  TObjectRef<TComponent> rowA = box(TRectangle(0, 0, 200, 60), -1);
  TObjectRef<TComponent> rowB = box(TRectangle(0, 60, 200, 60), -1);
  for (TComponent* c : {inner.get(), edge.get(), outside.get()}) middle->add(c);
  pane->add(rowA.get());
  pane->add(rowB.get());
  pane->setScrollPosition(CJepPoint(0, 30));
  struct Case {
    const char* what;
    TComponent* component;
    TRectangle expected;
  } cases[] = {
      {"top level: its bounds", top.get(), TRectangle(10, 20, 200, 300)},
      {"inside two parents", inner.get(), TRectangle(25, 35, 20, 20)},
      {"cut by its parent", edge.get(), TRectangle(105, 115, 10, 10)},
      // A parent it does not meet leaves it where it is: only moved.
      {"outside its parent", outside.get(), TRectangle(315, 25, 10, 10)},
      // Scrolled by 30: the first row is half out above the pane, the second fully in, on the screen.
      {"scrolled half out", rowA.get(), TRectangle(10, 170, 200, 30)},
      {"scrolled in", rowB.get(), TRectangle(10, 200, 200, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.component->getVisibleScreenBounds(), c.expected);
  }
}

TEST_F(ComponentImage, CachedContainerPaintsItsPicture) {
  TObjectRef<TContainer> row = box(TRectangle(10, 50, 200, 60), 0x336699);
  row->add(label("store", TRectangle(4, 4, 120, 24)).get());
  TObjectRef<TContainer> badge = box(TRectangle(150, 10, 40, 40), 0xFFCC00);
  row->add(badge.get());
  const TRectangle area(0, 0, 240, 140);

  clearScreen(0xFFFFFF);
  ASSERT_TRUE(row->paint(screen));
  std::vector<uint16_t> live = pixels(area);

  row->cacheRendering(TColor(0));
  ASSERT_TRUE(row->hasCachedRendering());
  // A later change of a child does not show while the picture is held; a second cache keeps the first picture.
  badge->setBackground(plain(0x00FFFF).get(), TComponent::BG_NORMAL);
  row->cacheRendering(TColor(0));
  clearScreen(0xFFFFFF);
  screen->setClip(TRectangle(0, 0, 480, 800));
  ASSERT_TRUE(row->paint(screen));
  EXPECT_EQ(pixels(area), live);
  // Only the clipped part is drawn; a clip that misses the row paints nothing.
  clearScreen(0xFFFFFF);
  screen->setClip(TRectangle(0, 0, 60, 70));
  ASSERT_TRUE(row->paint(screen));
  EXPECT_EQ(screen->getClip(), TRectangle(0, 0, 60, 70));
  std::vector<uint16_t> cut = pixels(area);
  for (int y = 0; y < area.getHeight(); ++y)
    for (int x = 0; x < area.getWidth(); ++x) {
      size_t i = static_cast<size_t>(y) * area.getWidth() + x;
      ASSERT_EQ(cut[i], x < 60 && y < 70 ? live[i] : 0xFFFF) << x << "," << y;
    }
  screen->setClip(TRectangle(300, 300, 10, 10));
  EXPECT_FALSE(row->paint(screen));

  // A layout request drops the picture: the change shows.
  row->setLayoutNeeded(true);
  EXPECT_FALSE(row->hasCachedRendering());
  clearScreen(0xFFFFFF);
  ASSERT_TRUE(row->paint(screen));
  std::vector<uint16_t> changed = pixels(area);
  EXPECT_NE(changed, live);
  row->cacheRendering(TColor(0));
  clearScreen(0xFFFFFF);
  ASSERT_TRUE(row->paint(screen));
  EXPECT_EQ(pixels(area), changed);
  row->dropCachedRendering();
  EXPECT_FALSE(row->hasCachedRendering());
}

TEST_F(ComponentImage, CacheFillFollowsThePlainBackground) {
  struct Case {
    const char* what;
    bool plainBackground;
    uint32_t expected;
  } cases[] = {
      {"plain colour: its colour", true, 0x336699},
      {"image background: the colour given", false, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjectRef<TContainer> row = box(TRectangle(0, 0, 20, 10), -1);
    TObjectRef<TBackground> b(new TBackground());
    b->setType(c.plainBackground ? 1 : 2);
    b->setColor(TColor(0x336699), 255);
    row->setBackground(b.get(), TComponent::BG_NORMAL);
    // The base delegate is told not to paint the background, so the fill is what the picture shows.
    row->putText("bg.shows", "false");
    row->cacheRendering(TColor(0));
    ASSERT_TRUE(row->hasCachedRendering());
    clearScreen(0xFFFFFF);
    ASSERT_TRUE(row->paint(screen));
    EXPECT_EQ(pixels(TRectangle(19, 9, 1, 1)).front(), colorToRgb565(c.expected));
  }
}

TEST_F(ComponentImage, CachedPaneShowsItsOffset) {
  TObjectRef<TScrollPane> pane(new TScrollPane());
  pane->setComponentUi(new MrxsUiScrollPane(), true);
  pane->setBounds(TRectangle(20, 40, 240, 300));
  for (int i = 0; i < 9; ++i) {
    TObjectRef<TContainer> row = box(TRectangle(0, 100 * i, 240, 100), 0x102030 * (i + 1));
    row->add(label(("row " + std::to_string(i)).c_str(), TRectangle(10, 30, 200, 30)).get());
    pane->add(row.get());
  }
  const TRectangle area(0, 0, 300, 400);
  for (int offset : {0, 120, 555}) {
    SCOPED_TRACE(offset);
    pane->dropCachedRendering();
    pane->setScrollPosition(CJepPoint(0, offset));
    clearScreen(0xFFFFFF);
    ASSERT_TRUE(pane->paint(screen));
    std::vector<uint16_t> live = pixels(area);
    pane->cacheRendering(TColor(0));
    ASSERT_TRUE(pane->hasCachedRendering());
    EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, offset));
    clearScreen(0xFFFFFF);
    ASSERT_TRUE(pane->paint(screen));
    EXPECT_EQ(pixels(area), live);
  }
  // Moved on while cached: the picture is shifted, not repainted.
  pane->setScrollPosition(CJepPoint(0, 300));
  clearScreen(0xFFFFFF);
  ASSERT_TRUE(pane->paint(screen));
  std::vector<uint16_t> fromPicture = pixels(area);
  pane->dropCachedRendering();
  clearScreen(0xFFFFFF);
  ASSERT_TRUE(pane->paint(screen));
  EXPECT_EQ(pixels(area), fromPicture);
}

// The row copy against the per-pixel path on memory frames: the same pixels for every placement, and nothing
// written outside the clip, the frame or the bitmap.
TEST(RawRowCopy, DrawsWhatThePixelPathDrawsInsideClipAndBitmap) {
  constexpr int kW = 13, kH = 7, kFrameW = 20, kFrameH = 11;
  std::vector<uint8_t> record(16 + kW * kH * 2);
  std::memcpy(record.data(), "RAW0", 4);
  const uint32_t header[] = {kW, kH, static_cast<uint32_t>(record.size())};
  for (int i = 0; i < 3; ++i)
    for (int b = 0; b < 4; ++b) record[4 + 4 * i + b] = static_cast<uint8_t>(header[i] >> (8 * b));
  for (size_t i = 16; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 37 + 11);
  TRawView raw;
  ASSERT_GT(parseRawBlock(record.data(), static_cast<int>(record.size()), &raw), 0);
  struct Case {
    const char* what;
    TPixelClip clip;
    int x, y, sx, sy, sw, sh;
  } cases[] = {
      {"whole, inside", {0, 0, kFrameW, kFrameH}, 2, 1, 0, 0, kW, kH},
      {"cut by the clip on every side", {4, 3, 6, 2}, 2, 1, 0, 0, kW, kH},
      {"off the frame's top left", {0, 0, kFrameW, kFrameH}, -5, -4, 0, 0, kW, kH},
      {"off the frame's bottom right", {0, 0, kFrameW, kFrameH}, 15, 8, 0, 0, kW, kH},
      {"a region of the bitmap", {0, 0, kFrameW, kFrameH}, 1, 1, 3, 2, 5, 4},
      {"a source larger than the bitmap", {0, 0, kFrameW, kFrameH}, 0, 0, -4, -3, 40, 40},
      {"a source past the bitmap", {0, 0, kFrameW, kFrameH}, 0, 0, kW, kH, 5, 5},
      {"a clip beyond the frame", {-10, -10, 100, 100}, 3, 2, 0, 0, kW, kH},
      {"an empty clip", {5, 5, 0, 4}, 0, 0, 0, 0, kW, kH},
      {"whole rows cut at the top and bottom", {0, 2, kFrameW, 3}, 0, 0, 0, 0, kW, kH},
      {"whole rows off the frame's top", {0, 0, kFrameW, kFrameH}, 0, -3, 0, 0, kW, kH},
  };
  // A frame with a row gap after each row, which neither path may touch, and a frame of the bitmap's width without
  // one, where whole rows lie end to end on both sides.
  struct Shape {
    int width, line;
  } shapes[] = {{kFrameW, kFrameW * 2 + 6}, {kW, kW * 2}};
  for (const Shape& shape : shapes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " on a frame " + std::to_string(shape.width) + " wide");
      const size_t bytes = static_cast<size_t>(shape.line) * kFrameH;
      std::vector<uint8_t> rows(bytes, 0xA5), pixelwise(bytes, 0xA5);
      TPixelFrame f{rows.data(), shape.width, kFrameH, shape.line, 16};
      TPixelFrame p{pixelwise.data(), shape.width, kFrameH, shape.line, 16};
      ASSERT_TRUE(copyRawRows(f, c.clip, c.x, c.y, raw, c.sx, c.sy, c.sw, c.sh));
      drawRawPixels(p, c.clip, c.x, c.y, raw, c.sx, c.sy, c.sw, c.sh);
      EXPECT_EQ(rows, pixelwise);
    }
  }
  // Other depths and modes are left to the per-pixel path.
  std::vector<uint8_t> deep(kFrameW * kFrameH * 4);
  TPixelFrame d{deep.data(), kFrameW, kFrameH, kFrameW * 4, 32};
  EXPECT_FALSE(copyRawRows(d, {0, 0, kFrameW, kFrameH}, 0, 0, raw, 0, 0, kW, kH));
}

// A record whose header claims more than it holds makes no image, so nothing can be drawn from past its end.
TEST(RawRowCopy, StretchedHeadersMakeNoImage) {
  std::vector<uint8_t> record(16 + 4 * 3 * 2, 0x11);
  std::memcpy(record.data(), "RAW0", 4);
  struct Case {
    uint32_t width, height, total;
  } cases[] = {{5, 3, 40}, {4, 4, 40}, {4, 3, 41}, {0x40000000, 2, 40}, {4, 3, 15}};
  for (const Case& c : cases) {
    const uint32_t header[] = {c.width, c.height, c.total};
    for (int i = 0; i < 3; ++i)
      for (int b = 0; b < 4; ++b) record[4 + 4 * i + b] = static_cast<uint8_t>(header[i] >> (8 * b));
    TObjectRef<TImage> image(TImage::createImage(record.data(), static_cast<int>(record.size()), -1, -1));
    EXPECT_TRUE(image.isNull()) << c.width << " x " << c.height << " in " << c.total;
  }
}

}  // namespace
