// The "canvas" tag in the script test host: what the drawing natives leave in the backing image, compared pixel
// by pixel with pictures the test draws itself with the graphics context's one-pixel operations; the clip
// rectangle, the drawing origin, resizing that keeps the old top-left content, the pictures of XImages stretched
// and cut, the argument checks, and coordinates far outside the canvas that finish at once.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "js_ui_canvas.h"
#include "js_ui_ximage.h"
#include "measuring_window.h"
#include "port_bootstrap.h"
#include "script_host.h"

namespace {

using widget_test::ScriptHost;

const char kPage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\"><canvas name=\"c\" x=\"0\" y=\"0\" width=\"40\" height=\"30\"/>"
    "</window>";

// A picture as rows of '#' (drawn) and '.' (white, as the tests clear to).
using Picture = std::vector<std::string>;

Picture pictureOf(TImage* image, int width, int height) {
  TObjectRef<CJepGraphics> g(image->getGraphics());
  TObjectRef<TImage> blank(TImage::createImage(1, 1));
  TObjectRef<CJepGraphics> b(blank->getGraphics());
  b->setColor(TColor(0xFFFFFFu));
  b->fillRect(TRectangle(0, 0, 1, 1));
  uint32_t empty = b->getPixel(0, 0).getValue();
  Picture out;
  for (int y = 0; y < height; y++) {
    std::string row;
    for (int x = 0; x < width; x++) row += g->getPixel(x, y).getValue() == empty ? '.' : '#';
    out.push_back(row);
  }
  return out;
}

// A picture as rows of 'r' (red), 'b' (blue), '.' (white) and '?' (anything else), each colour as the image holds it.
Picture colouredPictureOf(TImage* image, int width, int height) {
  TObjectRef<TImage> swatch(TImage::createImage(3, 1));
  TObjectRef<CJepGraphics> s(swatch->getGraphics());
  const uint32_t colours[3] = {0xFF0000u, 0x0000FFu, 0xFFFFFFu};
  for (int i = 0; i < 3; i++) {
    s->setColor(TColor(colours[i]));
    s->fillRect(TRectangle(i, 0, 1, 1));
  }
  TObjectRef<CJepGraphics> g(image->getGraphics());
  Picture out;
  for (int y = 0; y < height; y++) {
    std::string row;
    for (int x = 0; x < width; x++) {
      uint32_t v = g->getPixel(x, y).getValue();
      row += v == s->getPixel(0, 0).getValue() ? 'r' : v == s->getPixel(1, 0).getValue() ? 'b'
             : v == s->getPixel(2, 0).getValue() ? '.' : '?';
    }
    out.push_back(row);
  }
  return out;
}

// The picture the drawing makes in black on a white image of the size.
Picture reference(int width, int height, const std::function<void(CJepGraphics*)>& draw) {
  TObjectRef<TImage> image(TImage::createImage(width, height));
  TObjectRef<CJepGraphics> g(image->getGraphics());
  g->setColor(TColor(0xFFFFFFu));
  g->fillRect(TRectangle(0, 0, width, height));
  g->setColor(TColor(0u));
  draw(g.get());
  return pictureOf(image.get(), width, height);
}

std::string show(const Picture& p) {
  std::string s;
  for (const std::string& row : p) s += row + "\n";
  return s;
}

class CanvasScript : public ScriptHost {
 protected:
  // Pictures draw and fonts measure once the program has its window class and main window, as the widget host
  // has.
  void SetUp() override {
    ScriptHost::SetUp();
    ASSERT_TRUE(port_fixture::openMeasuringWindow("canvas"));
    char name[] = "canvas";
    char* argv[] = {name};
    ASSERT_EQ(createMainWindow(1, argv, 0, "CanvasTest"), 1);
    widget_test::pumpFor(100);
  }
  JsUiCanvasComponent* canvas(const char* name = "c") {
    jsval v = JSVAL_VOID;
    js_get_property(instance_->context->jsContext, instance_->context->globalObject, name, &v);
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    auto* r = static_cast<JsuiRecord*>(js_get_private(instance_->context->jsContext, JSVAL_TO_OBJECT(v)));
    return r ? dynamic_cast<JsUiCanvasComponent*>(r->obj) : nullptr;
  }
  // Clears the canvas, runs the drawing and returns what it left.
  Picture drawn(const std::string& script) {
    std::string value = eval("c.fillRect(0, 0, 40, 30, 0xFFFFFF); " + script);
    EXPECT_EQ(value, "undefined") << script << " " << error();
    return pictureOf(canvas()->backingImage(), 40, 30);
  }
  std::string failure(const std::string& script) {
    g_widgetError = WidgetError{};
    std::string value = eval(script);
    return value == "<failed>" ? error() : value;
  }
};

}  // namespace

TEST_F(CanvasScript, LinesOfEachThickness) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  ASSERT_NE(canvas(), nullptr);
  ASSERT_NE(canvas()->backingImage(), nullptr) << "a width and a height from the markup make the backing image";
  // Thickness 1 or less: one one-pixel line.
  Picture thin = reference(40, 30, [](CJepGraphics* g) { g->drawLine(CJepPoint(2, 3), CJepPoint(30, 20)); });
  for (int t : {0, 1, -5}) EXPECT_EQ(show(drawn("c.drawLine(2, 3, 30, 20, 0, " + std::to_string(t) + ")")), show(thin)) << t;
  // Thickness 4: filled 4 x 4 circles, one per step of the longer axis, both ends included.
  Picture thick = reference(40, 30, [](CJepGraphics* g) {
    int x = 5, y = 4, dx = 25, dy = 10, error = 2 * dy - dx;
    for (int i = 0; i <= dx; i++) {
      g->fillArc(TRectangle(x - 2, y - 2, 4, 4), 0, 360);
      if (error < 0) {
        x++;
        error += 2 * dy;
      } else {
        x++;
        y++;
        error += 2 * (dy - dx);
      }
    }
  });
  EXPECT_EQ(show(drawn("c.drawLine(5, 4, 30, 14, 0, 4)")), show(thick));
  // Ends near the 32-bit limits finish at once with the part inside the canvas drawn.
  auto began = std::chrono::steady_clock::now();
  Picture far = drawn("c.drawLine(-2147483648, -2147483648, 2147483647, 2147483647, 0, 4);"
                      "c.drawLine(-2147483648, 5, 2147483647, 5, 0, 1)");
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  EXPECT_EQ(far[10][10], '#');
  EXPECT_EQ(far[5][0], '#');
  EXPECT_EQ(far[5][39], '#');
  EXPECT_EQ(far[25][2], '.');
}

TEST_F(CanvasScript, RectangleAndArcInsetsAndFills) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  Picture three = reference(40, 30, [](CJepGraphics* g) {
    g->drawRect(TRectangle(2, 2, 10, 4));
    g->drawRect(TRectangle(3, 3, 8, 2));
    g->drawRect(TRectangle(4, 4, 6, 0));
  });
  EXPECT_EQ(show(drawn("c.drawRect(2, 2, 10, 4, 0, 3)")), show(three));
  Picture narrow = reference(40, 30, [](CJepGraphics* g) {
    g->drawRect(TRectangle(20, 5, 4, 10));
    g->drawRect(TRectangle(21, 6, 2, 8));
  });
  EXPECT_EQ(show(drawn("c.drawRect(20, 5, 4, 10, 0, 5)")), show(narrow));
  Picture blank = reference(40, 30, [](CJepGraphics*) {});
  EXPECT_EQ(show(drawn("c.drawRect(2, 2, 10, 4, 0, 0)")), show(blank));
  Picture arcs = reference(40, 30, [](CJepGraphics* g) {
    g->drawArc(TRectangle(5, 5, 20, 16), 0, 180);
    g->drawArc(TRectangle(6, 6, 18, 14), 0, 180);
  });
  EXPECT_EQ(show(drawn("c.drawArc(5, 5, 20, 16, 0, 180, 0, 2)")), show(arcs));
  Picture filled = reference(40, 30, [](CJepGraphics* g) {
    g->drawArc(TRectangle(4, 4, 24, 20), 45, 270);
    g->fillArc(TRectangle(4, 4, 24, 20), 45, 270);
    g->fillRect(TRectangle(30, 2, 5, 6));
  });
  EXPECT_EQ(show(drawn("c.fillArc(4, 4, 24, 20, 45, 270, 0); c.fillRect(30, 2, 5, 6, 0)")), show(filled));
  // A huge rectangle with a huge thickness finishes at once: only the outlines across the canvas are drawn.
  auto began = std::chrono::steady_clock::now();
  Picture huge = drawn("c.drawRect(-2147483647, -2147483647, 2147483647, 2147483647, 0, 2147483647);"
                       "c.drawArc(-1000000, -1000000, 2000000, 2000000, 0, 360, 0, 2147483647)");
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  (void)huge;
}

TEST_F(CanvasScript, ClipOriginAndResizing) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  // The default clip (0, 0, -1, -1) draws on the whole canvas; a clip beside the canvas draws nothing.
  EXPECT_EQ(eval("c.clipX + ',' + c.clipY + ',' + c.clipWidth + ',' + c.clipHeight"), "0,0,-1,-1");
  Picture all = reference(40, 30, [](CJepGraphics* g) { g->fillRect(TRectangle(0, 0, 40, 30)); });
  EXPECT_EQ(show(drawn("c.fillRect(-5, -5, 60, 60, 0)")), show(all));
  Picture part = reference(40, 30, [](CJepGraphics* g) { g->fillRect(TRectangle(10, 5, 8, 4)); });
  EXPECT_EQ(show(drawn("c.clipX = 10; c.clipY = 5; c.clipWidth = 8; c.clipHeight = 4; c.fillRect(0, 0, 40, 30, 0)")),
            show(part));
  Picture none = reference(40, 30, [](CJepGraphics*) {});
  EXPECT_EQ(show(drawn("c.clipX = 50; c.fillRect(0, 0, 40, 30, 0)")), show(none));
  eval("c.clipX = 0; c.clipY = 0; c.clipWidth = -1; c.clipHeight = -1");
  // The origin: 10 across, then 5 down.
  Picture moved = reference(40, 30, [](CJepGraphics* g) { g->fillRect(TRectangle(10, 5, 2, 2)); });
  EXPECT_EQ(show(drawn("c.translateX = 10; c.translateY = 5; c.fillRect(-10, -5, 40, 30, 0xFFFFFF);"
                       "c.fillRect(0, 0, 2, 2, 0)")),
            show(moved));
  // An origin at the int limits with drawing at the other end draws nothing and never wraps onto the canvas.
  Picture far = drawn("c.translateX = 2147483647; c.translateY = -2147483648; c.fillRect(0, 0, 40, 30, 0xFFFFFF);"
                      "c.fillArc(2147483647, 2147483647, 20, 20, 0, 360, 0); c.drawLine(-2147483648, 0, 0, 0, 0, 1);"
                      "c.fillRect(2147483647, -2147483648, 10, 10, 0)");
  EXPECT_EQ(show(far), show(none));
  eval("c.translateX = 0; c.translateY = 0");

  // Growing 100 x 100 to 200 x 50 keeps the top 100 x 50 of the old drawing; the rest is blank. A resize brings a
  // new origin at (0, 0).
  eval("c.setBounds(0, 0, 100, 100); c.fillRect(0, 0, 100, 100, 0)");
  eval("c.width = 200; c.height = 50");
  TImage* image = canvas()->backingImage();
  ASSERT_EQ(image->getWidth(), 200);
  ASSERT_EQ(image->getHeight(), 50);
  Picture grown = pictureOf(image, 200, 50);
  EXPECT_EQ(grown[0].substr(0, 100), std::string(100, '#'));
  EXPECT_EQ(grown[49].substr(0, 100), std::string(100, '#'));
  // The new part is the blank image's, not the drawing's black.
  TObjectRef<CJepGraphics> g(image->getGraphics());
  EXPECT_NE(g->getPixel(150, 25).getValue(), g->getPixel(50, 25).getValue());
  EXPECT_NE(g->getPixel(50, 25).getValue(), 0xFFFFFFu);
  // Sizes of 0 or less, or beyond the limit, keep the image.
  eval("c.width = 0; c.width = 5000; c.setBounds(0, 0, 100000, 100000)");
  EXPECT_EQ(canvas()->backingImage(), image);
}

TEST_F(CanvasScript, ArgumentChecksImagesTextAndScriptMadeCanvases) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"c.drawLine(1, 2, 3, 4, 0)", "4 Not Exist Argument"},
      {"c.drawLine(1, 2, 3, 4, 0, 'x')", "4 Not Exist Argument"},
      {"c.drawLine(1, 2, 3, undefined, 0, 1)", "4 Not Exist Argument"},
      {"c.fillRect(1, 2, 3, 4.5, 0)", "4 Not Exist Argument"},
      {"c.drawImage(5, 0, 0, 10, 10, 0, 0, 10, 10)", "4 Not Exist Argument"},
      {"c.getStringWidth('ab', 'DEFAULT')", "4 Not Exist Argument"},
      {"c.getStringWidth('ab', 'DEFAULT', 12)", "4 Not Exist Argument"},
      {"c.getStringWidth('ab') > 0", "true"},
      {"c.getStringWidth('ab', 'DEFAULT', 20, 'BOLD') > c.getStringWidth('a', 'DEFAULT', 20, 'BOLD')", "true"},
      // An object that holds no picture, null among them, draws nothing and is accepted.
      {"c.drawImage({}, 0, 0, 10, 10, 0, 0, 10, 10)", "undefined"},
      {"c.drawImage(null, 0, 0, 10, 10, 0, 0, 10, 10)", "undefined"},
      {"c.drawString('Hi', 2, 2, 'DEFAULT', 16, 'PLAIN', 0)", "undefined"},
      {"c.onKeyEvent = 5", "4 "},
      {"c.onKeyEvent = 'key'; c.onKeyEvent", "key"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.script), c.expected) << c.script;
  Picture text = pictureOf(canvas()->backingImage(), 40, 30);
  int inked = 0;
  for (const std::string& row : text)
    for (char p : row) inked += p == '#';
  EXPECT_GT(inked, 5) << "the text left its pixels";

  // A canvas made by script has no backing image until its size is set: drawing does nothing and is no error.
  WidgetContext* context = instance_->context;
  JSObject* made = widget_find_component_class("canvas")(context->jsContext, context->globalObject, 0, nullptr);
  ASSERT_NE(made, nullptr);
  jsval v = OBJECT_TO_JSVAL(made);
  js_set_property(context->jsContext, context->globalObject, "fresh", &v);
  EXPECT_EQ(failure("fresh.drawLine(0, 0, 10, 10, 0, 3) + ' ' + fresh.clipWidth + ' ' + fresh.visible"),
            "undefined -1 true");
  EXPECT_EQ(g_widgetError.code, 0);
}

// drawImage draws the picture an XImage holds (200 x 100: a red top-left quarter, a blue bottom-right quarter, white
// elsewhere), its source part stretched onto the destination and cut to the canvas and the clip rectangle. Each
// expected picture is drawn with the graphics context's filled rectangles.
TEST_F(CanvasScript, ImagesOfXImagesClippedAndScaled) {
  ASSERT_EQ(start("widget.createComponent('canvas', 'c'); c.setBounds(0, 0, 40, 30); var done = true;"), 0);
  JSContext* cx = instance_->context->jsContext;
  std::ifstream in(std::string(UI_IMAGE_DIR) + "/pic.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(png.empty());
  jsval bytes = STRING_TO_JSVAL(js_new_string_copy_n(cx, png.data(), png.size()));
  ASSERT_TRUE(js_set_property(cx, instance_->context->globalObject, "png", &bytes));
  ASSERT_EQ(eval("var pic = new XImage(widget); var empty = new XImage(widget); pic.setImage(png, png.length)"),
            "true");
  ASSERT_EQ(eval("pic.getWidth() + 'x' + pic.getHeight()"), "200x100");

  struct Rect {
    char colour;
    int x, y, w, h;
  };
  struct Case {
    const char* script;
    std::vector<Rect> expected;
  } cases[] = {
      // The whole picture at a tenth of its size.
      {"c.drawImage(pic, 0, 0, 20, 10, 0, 0, 200, 100)", {{'r', 0, 0, 10, 5}, {'b', 10, 5, 10, 5}}},
      // A source wider than the picture shrinks to fit, so the scale grows: the same as the whole picture.
      {"c.drawImage(pic, 0, 0, 20, 10, 0, 0, 400, 100)", {{'r', 0, 0, 10, 5}, {'b', 10, 5, 10, 5}}},
      // The right half (white over blue) at a fifth, its width shrunk from 200 to 100.
      {"c.drawImage(pic, 3, 2, 20, 20, 100, 0, 200, 100)", {{'b', 3, 12, 20, 10}}},
      // dx = -10 cuts off the left 10 destination pixels; the rest stays in place.
      {"c.drawImage(pic, -10, 0, 40, 20, 0, 0, 200, 100)", {{'r', 0, 0, 10, 10}, {'b', 10, 10, 20, 10}}},
      {"c.drawImage(pic, 0, -10, 40, 20, 0, 0, 200, 100)", {{'b', 20, 0, 20, 10}}},
      // A destination past the canvas's right edge is cut to the canvas.
      {"c.drawImage(pic, 30, 20, 40, 20, 0, 0, 200, 100)", {{'r', 30, 20, 10, 10}}},
      // The clip rectangle cuts the destination further.
      {"c.clipX = 5; c.clipWidth = 10; c.clipHeight = 30; c.drawImage(pic, 0, 0, 20, 10, 0, 0, 200, 100);"
       "c.clipX = 0; c.clipWidth = -1; c.clipHeight = -1",
       {{'r', 5, 0, 5, 5}, {'b', 10, 5, 5, 5}}},
      // Positions are taken from the drawing origin.
      {"c.translateX = 10; c.drawImage(pic, 0, 0, 20, 10, 0, 0, 200, 100); c.translateX = 0",
       {{'r', 10, 0, 10, 5}, {'b', 20, 5, 10, 5}}},
      // Nothing to draw, and no error: an empty destination or source, a destination wholly left of the canvas,
      // a source beyond the picture, a clip beside the destination, a scale beyond the int range, and objects
      // that hold no picture.
      {"c.drawImage(pic, 0, 0, 0, 10, 0, 0, 200, 100); c.drawImage(pic, 0, 0, 20, 10, 0, 0, 200, -1);"
       "c.drawImage(pic, -40, 0, 40, 20, 0, 0, 200, 100); c.drawImage(pic, 0, 0, 20, 10, 200, 0, 10, 100);"
       "c.clipX = 30; c.clipWidth = 10; c.clipHeight = 30; c.drawImage(pic, 0, 0, 20, 10, 0, 0, 200, 100);"
       "c.clipX = 0; c.clipWidth = -1; c.clipHeight = -1;"
       "c.drawImage(pic, 0, 0, 2147483647, 2147483647, 0, 0, 1, 1);"
       "c.drawImage(empty, 0, 0, 20, 10, 0, 0, 200, 100); c.drawImage(null, 0, 0, 20, 10, 0, 0, 200, 100);"
       "c.drawImage({}, 0, 0, 20, 10, 0, 0, 200, 100); c.drawImage(widget, 0, 0, 20, 10, 0, 0, 200, 100);"
       "c.drawImage(c, 0, 0, 20, 10, 0, 0, 200, 100)",
       {}},
  };
  for (const Case& c : cases) {
    TObjectRef<TImage> want(TImage::createImage(40, 30));
    TObjectRef<CJepGraphics> w(want->getGraphics());
    w->setColor(TColor(0xFFFFFFu));
    w->fillRect(TRectangle(0, 0, 40, 30));
    for (const Rect& r : c.expected) {
      w->setColor(TColor(r.colour == 'r' ? 0xFF0000u : 0x0000FFu));
      w->fillRect(TRectangle(r.x, r.y, r.w, r.h));
    }
    g_widgetError = WidgetError{};
    EXPECT_EQ(eval(std::string("c.fillRect(0, 0, 40, 30, 0xFFFFFF); ") + c.script + "; 'drawn'"), "drawn") << c.script;
    EXPECT_EQ(g_widgetError.code, 0) << c.script;
    EXPECT_EQ(show(colouredPictureOf(canvas()->backingImage(), 40, 30)), show(colouredPictureOf(want.get(), 40, 30)))
        << c.script;
  }
  // A picture held as a raw frame (one loaded from a saved frame) is stretched the same way: a 2 x 1 frame of a red
  // and a blue pixel, stretched from 2 x 1 to 20 x 10.
  std::string raw = "RAW0";
  for (uint32_t v : {2u, 1u, 20u}) raw += std::string{char(v), 0, 0, 0};
  raw += std::string{char(0x00), char(0xF8), char(0x1F), char(0x00)};
  jsval frame = STRING_TO_JSVAL(js_new_string_copy_n(cx, raw.data(), raw.size()));
  ASSERT_TRUE(js_set_property(cx, instance_->context->globalObject, "frame", &frame));
  ASSERT_EQ(eval("var held = new XImage(widget); held.setImage(frame, frame.length) + ' ' + held.getWidth()"),
            "true 2");
  EXPECT_EQ(eval("c.fillRect(0, 0, 40, 30, 0xFFFFFF); c.drawImage(held, 5, 5, 20, 10, 0, 0, 2, 1); 'drawn'"), "drawn");
  TObjectRef<TImage> want(TImage::createImage(40, 30));
  TObjectRef<CJepGraphics> w(want->getGraphics());
  w->setColor(TColor(0xFFFFFFu));
  w->fillRect(TRectangle(0, 0, 40, 30));
  w->setColor(TColor(0xFF0000u));
  w->fillRect(TRectangle(5, 5, 10, 10));
  w->setColor(TColor(0x0000FFu));
  w->fillRect(TRectangle(15, 5, 10, 10));
  EXPECT_EQ(show(colouredPictureOf(canvas()->backingImage(), 40, 30)), show(colouredPictureOf(want.get(), 40, 30)));

  // Ends at the int limits finish at once.
  auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(eval("c.drawImage(pic, -2147483648, -2147483648, 2147483647, 2147483647, -2147483648, -2147483648,"
                 " 2147483647, 2147483647); c.drawImage(pic, 2147483647, 2147483647, 2147483647, 2147483647,"
                 " 2147483647, 2147483647, 2147483647, 2147483647); c.drawImage(pic, 1, 1, 2147483647, 1,"
                 " -2147483648, 0, 1, 100)"),
            "undefined");
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
}
