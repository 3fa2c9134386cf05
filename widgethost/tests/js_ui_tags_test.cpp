// The "frame", "text" and "image" tags in the script test host, as tables of scripts with the error record read
// back: frame flags, children, backgrounds and scroll points; text lines, automatic sizes, fonts, tickers and
// checks; image borders, offsets, placements, pictures by file name and from script XImage objects, backgrounds,
// border colours following the focus, and the natives' checks and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "js_ui_component.h"
#include "js_ui_ximage.h"
#include "script_host.h"
#include "t_application.h"
#include "t_background.h"
#include "t_container.h"
#include "t_event.h"
#include "t_font.h"
#include "t_image.h"
#include "t_label.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "t_text_field.h"
#include "toolkit_start.h"
#include "ui_set.h"

namespace {

using widget_test::ScriptHost;

class TagScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    // The handset's skin set, as the host program registers it at start.
    ASSERT_EQ(initToolkitModules(), 1);
    if (!TPlugUiManager::getCurrentUiSet()) ASSERT_EQ(initUiSet(), 1);
    ASSERT_TRUE(hs_test::install(std::string(UI_IMAGE_DIR) + "/pic.png", "\\My Storage\\script\\pic.png"));
  }
  TComponent* componentOf(const std::string& name) {
    jsval v = JSVAL_VOID;
    js_get_property(instance_->context->jsContext, instance_->context->globalObject, name.c_str(), &v);
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    auto* r = static_cast<JsuiRecord*>(js_get_private(instance_->context->jsContext, JSVAL_TO_OBJECT(v)));
    return r ? r->obj : nullptr;
  }
  static std::string rect(TComponent* c) {
    TRectangle b = c->getBounds();
    return std::to_string(b.getX()) + "," + std::to_string(b.getY()) + "," + std::to_string(b.getWidth()) + "," +
           std::to_string(b.getHeight());
  }
};

const char kFrames[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
    "<frame name=\"f\" x=\"0\" y=\"0\" width=\"240\" height=\"100\" autoSize=\"true\">"
    "<window name=\"a\" x=\"0\" y=\"0\" width=\"240\" height=\"80\"/><listitem name=\"li\"/><timer name=\"t\"/>"
    "<window name=\"b\" x=\"0\" y=\"80\" width=\"240\" height=\"150\"/></frame>"
    "<frame name=\"plain\"/></window>";

TEST_F(TagScript, FrameFlagsChildrenAndScrollPoints) {
  widget_reset_serial();
  ASSERT_EQ(start("var done = true;", kFrames), 0);
  check({
      {"f.autoSize + ' ' + plain.autoSize", "true false"},
      // A list item and a timer are refused inside a frame; the other children are built.
      {"f.getChildCount() + ' ' + typeof li + ' ' + typeof t + ' ' + typeof b", "2 undefined undefined object"},
      {"f.getExtentHeight()", "230"},
      {"f.getExtentHeight(1)", "<failed> 4 Not Exist Argument"},
      {"f.bgColor + ' ' + f.bgAlpha", "16777215 255"},
      {"f.bgImage = 'pic.png'; f.bgColor = 0xFF", "<failed> 0 "},
      {"f.bgImage = ''; f.bgColor = 0xFF; f.bgColor", "255"},
      {"f.scrollbarBgImage = 5", "<failed> 4 invalid parameter"},
      {"f.scrollbarBgImage = null; f.scrollbarFgImage = 'pic.png'; 1", "1"},
      {"f.onKeyEvent = {}", "<failed> 4 Frame callback should be function"},
      {"f.traversable = 1; f.traversable", "true"},
      {"f.autoScroll = 'no'", "<failed> 4 invalid parameter"},
      {"f.insert(99, plain)", "2"},
      {"f.getChildAt(5)", "<failed> 2 comp is null"},
  });
  // Without auto-scroll the point moves the bar only.
  auto* pane = dynamic_cast<TScrollPane*>(componentOf("f"));
  ASSERT_NE(pane, nullptr);
  check({{"f.autoScroll = false; f.scrollPointY = 120; f.scrollPointY", "0"}});
  EXPECT_EQ(pane->getScrollBar()->getValue(), 120);
  check({{"f.autoScroll = true; f.scrollPointY = 40; f.scrollPointY", "40"}});
  // A frame made by script: its default name carries its id, slot and serial.
  WidgetContext* context = instance_->context;
  int saved = context->components->nextIndex;
  context->components->nextIndex = 1;
  ASSERT_EQ(context->components->serial, 1);
  JSObject* made = widget_find_component_class("frame")(context->jsContext, context->globalObject, 0, nullptr);
  context->components->nextIndex = saved;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(componentOf("frame_469778433")->getTag(), 0x1C004001);
  EXPECT_EQ(eval("frame_469778433.name = 'x'; frame_469778433.name"), "frame_469778433");
}

const char kTexts[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
    "<text name=\"two\" x=\"0\" y=\"0\" width=\"200\" height=\"60\" multiline=\"true\" text=\"A\\nB\" "
    "onClick=\"clicked\"/>"
    "<text name=\"one\" x=\"0\" y=\"60\" width=\"10\" height=\"30\" autoSize=\"true\" text=\"Hello\"/>"
    "</window>";

TEST_F(TagScript, TextLinesSizesFontsAndChecks) {
  // The skin's label font, as the host's skin file gives it.
  TObjectRef<TFont> skinFont(new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN));
  ASSERT_TRUE(TPlugUiManager::getUi(TLabel::staticClass())->assignProperty(10001, skinFont.get()));
  ASSERT_EQ(start("var done = true; var clicks = 0; function clicked(o) { clicks++; return true; }", kTexts), 0);
  check({
      {"two.getLineCount()", "2"},
      {"two.text", "A\\nB"},
      {"two.ticker = true; two.ticker", "false"},
      {"one.ticker = true; one.ticker", "true"},
      {"two.bgAlpha + ' ' + two.bgColor", "0 16777215"},
      {"two.font = 5", "<failed> 4 vp is not String"},
      {"two.focusedFontColor = 'red'; two.focusedFontColor", "red"},
      {"two.fontColor = 'red'", "<failed> 4 invalid parameter"},
      {"two.visible = 2", "<failed> 4 invalid parameter"},
      {"two.lineGap = 1.5", "<failed> 4 invalid parameter"},
      {"two.onClick = 3", "<failed> 4 Text callback should be function"},
      {"two.setBounds(1, 2, 3)", "<failed> 4 Not Exist Argument"},
      {"two.getLineCount(1)", "<failed> 4 Not Exist Argument"},
      {"two.getParent() === page", "true"},
  });
  // A single-line text with an automatic size takes its line's width.
  auto* one = dynamic_cast<TLabel*>(componentOf("one"));
  ASSERT_NE(one, nullptr);
  // (This host has no window to measure with: the width is checked on the screen by the widget host's test.)
  EXPECT_EQ(one->getBounds().getWidth(), one->getLineWidth(0));
  // Three lines of 20 pixels with gaps of 4: 68.
  auto* two = dynamic_cast<TLabel*>(componentOf("two"));
  ASSERT_NE(two, nullptr);
  two->setLineHeight(20, true);
  check({{"two.lineGap = 4; two.autoSize = true; two.text = 'A\\\\nB\\\\nC'; two.height", "68"}});
  // A new font size keeps the face and style and sets the line height.
  TFont* before = dynamic_cast<TFont*>(static_cast<IObject*>(two->getComponentUi()->getProperty(10001)));
  ASSERT_NE(before, nullptr);
  std::string face = before->getFontName().c_str();
  int style = before->getFontStyle();
  check({{"two.fontSize = 30; two.fontSize", "30"}});
  TFont* after = dynamic_cast<TFont*>(static_cast<IObject*>(two->getComponentUi()->getProperty(10001)));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->getFontSizeEx(), 30);
  EXPECT_EQ(std::string(after->getFontName().c_str()), face);
  EXPECT_EQ(after->getFontStyle(), style);
  EXPECT_EQ(eval("two.getLineCount()"), "3");
  EXPECT_EQ(two->getLineHeight(), after->getHeight());
  // The action reaches onClick.
  TEvent action;
  action.setComponentEvent(two, JEP_EV_ACTION, 0);
  EXPECT_TRUE(two->fireComponentEvent(&action));
  EXPECT_EQ(eval("clicks"), "1");
  // A text in no container has no parent.
  WidgetContext* context = instance_->context;
  jsval args[1] = {STRING_TO_JSVAL(js_new_string_copy_z(context->jsContext, "lone"))};
  ASSERT_NE(widget_find_component_class("text")(context->jsContext, context->globalObject, 1, args), nullptr);
  check({{"lone.getParent()", "null"}, {"lone.text + '|' + lone.hAlign + '|' + lone.fontSize", "|LEFT|24"}});
}

const char kImages[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
    "<image name=\"pic\" x=\"0\" y=\"0\" width=\"100\" height=\"50\" borderThickness=\"2\" src=\"pic.png\" "
    "borderColor=\"#0000FF\" focusedBorderColor=\"#FF0000\"/>"
    "<image name=\"other\" x=\"0\" y=\"60\" width=\"10\" height=\"10\"/></window>";

TEST_F(TagScript, ImageBordersPlacementsPicturesAndChecks) {
  ASSERT_EQ(start("var done = true;", kImages), 0);
  auto* image = dynamic_cast<TContainer*>(componentOf("pic"));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->getComponentCount(), 5);
  TContainer* pane = dynamic_cast<TContainer*>(image->getComponent(0));
  EXPECT_EQ(rect(pane), "2,2,96,46");
  EXPECT_EQ(rect(image->getComponent(1)), "0,0,100,2");
  EXPECT_EQ(rect(image->getComponent(2)), "0,48,100,2");
  EXPECT_EQ(rect(image->getComponent(3)), "0,0,2,50");
  EXPECT_EQ(rect(image->getComponent(4)), "98,0,2,50");
  TBackground* shown = pane->getBackground(TComponent::BG_NORMAL);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->getImage(), nullptr);
  EXPECT_EQ(shown->getImage()->getWidth(), 200);
  check({
      {"pic.hOffset = 10; pic.hOffset", "10"},
      {"pic.hOffset = 'left'; pic.hOffset", "0"},
      {"pic.paintType = 'FIT'; pic.paintType", "FIT"},
      {"pic.bgAlpha + ' ' + pic.bgColor", "0 16777215"},
      {"pic.borderThickness = 'x'", "<failed> 4 invalid parameter"},
      {"pic.onClick = 3", "<failed> 4 "},
      {"pic.src = 'missing.png'", "<failed> 7 js image create fail.."},
      {"pic.src", "pic.png"},
      {"pic.src = '" + std::string(129, 'p') + "'", "<failed> 4 image name too long"},
      {"pic.setImage(null)", "<failed> 4 setImage() must have 1 arguments"},
      {"pic.setImage(1)", "<failed> 4 setImage() must have 1 arguments"},
      {"pic.setFocus(1)", "<failed> 4 setFocus() must have no arguments"},
      {"pic.getParent(1)", "<failed> 4 getParent() must have no arguments"},
      {"pic.refresh(1)", "<failed> 4 Not Exist Argument"},
      {"pic.setBounds(1, 2, 3)", "<failed> 4 setBounds() must have 4 arguments"},
      {"pic.getParent() === page", "true"},
  });
  // The old picture stayed through the refused file; an offset moves the pane inside the border.
  EXPECT_NE(shown->getImage(), nullptr);
  check({{"pic.hOffset = 10; 1", "1"}});
  EXPECT_EQ(rect(pane), "12,2,86,46");
  EXPECT_EQ(shown->getImageMode(), 2);
  check({{"pic.paintType = 'CENTER'; pic.paintType = 'bogus'; 1", "1"}});
  EXPECT_EQ(shown->getImageMode(), 1);
  EXPECT_EQ(shown->getAlignment(), 18);
  check({{"pic.paintType = 'TILE'; pic.paintType = null; pic.paintType", "NORMAL"}});
  EXPECT_EQ(shown->getImageMode(), 0);
  // A colour makes the background opaque.
  check({{"pic.bgColor = 0x00FF00; 1", "1"}});
  TBackground* own = image->getBackground(TComponent::BG_NORMAL);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->getColor().getValue() & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(own->getAlpha(), 255);
  // Outside touch mode the border shows the focused colour from focus gained to focus lost.
  TApplication::setTouchMode(false);
  auto stripColour = [&] {
    TBackground* b = image->getComponent(1)->getBackground(TComponent::BG_NORMAL);
    return b ? b->getColor().getValue() & 0xFFFFFF : 0xDEADu;
  };
  EXPECT_EQ(stripColour(), 0x0000FFu);
  TEvent gained;
  gained.setComponentEvent(image, JEP_EV_FOCUS_GAINED, 0);
  image->fireComponentEvent(&gained);
  EXPECT_EQ(stripColour(), 0xFF0000u);
  TEvent lost;
  lost.setComponentEvent(image, JEP_EV_FOCUS_LOST, 0);
  image->fireComponentEvent(&lost);
  EXPECT_EQ(stripColour(), 0x0000FFu);
  // The empty name takes the picture away; the same name reads the file again.
  check({{"pic.src = ''; 1", "1"}});
  EXPECT_EQ(shown->getImage(), nullptr);
  check({{"pic.src = 'pic.png'; pic.src = 'pic.png'; 1", "1"}});
  EXPECT_NE(shown->getImage(), nullptr);
  // setFocus makes the image its parent's focused child.
  auto* page = dynamic_cast<TContainer*>(componentOf("page"));
  check({{"other.setFocus(); 1", "1"}});
  EXPECT_EQ(page->getFocusedComponent(), componentOf("other"));
  // An image in no container: getParent answers undefined.
  WidgetContext* context = instance_->context;
  jsval args[1] = {STRING_TO_JSVAL(js_new_string_copy_z(context->jsContext, "lone"))};
  ASSERT_NE(widget_find_component_class("image")(context->jsContext, context->globalObject, 1, args), nullptr);
  check({{"typeof lone.getParent()", "undefined"}, {"lone.paintType + ' ' + lone.src", "NORMAL null"}});
}

// Offsets, thicknesses and sizes at the ends of the 32-bit range lay the border out with their sums held to that
// range instead of overflowing.
TEST_F(TagScript, ImageBorderLayoutHoldsAtTheEndsOfTheRange) {
  ASSERT_EQ(start("var done = true;", kImages), 0);
  auto* image = dynamic_cast<TContainer*>(componentOf("pic"));
  ASSERT_NE(image, nullptr);
  struct Case {
    const char* script;
    const char* pane;
    const char* rightStrip;
  } cases[] = {
      {"pic.hOffset = 2147483647", "2147483647,2,-2147483551,46", "98,0,2,50"},
      {"pic.hOffset = 0; pic.vOffset = -2147483648", "2,-2147483646,96,2147483647", "98,0,2,50"},
      {"pic.vOffset = 0; pic.borderThickness = 2147483647", "2147483647,2147483647,-2147483648,-2147483648",
       "-2147483547,0,2147483647,50"},
      {"pic.borderThickness = -2147483648; pic.width = 2147483647",
       "-2147483648,-2147483648,2147483647,2147483647", "2147483647,0,-2147483648,50"},
  };
  for (const Case& c : cases) {
    check({{std::string(c.script) + "; 1", "1"}});
    EXPECT_EQ(rect(image->getComponent(0)), c.pane) << c.script;
    EXPECT_EQ(rect(image->getComponent(4)), c.rightStrip) << c.script;
  }
}

// Texts longer than a toolkit string holds keep their first part, ending before a Korean (double-byte) character
// that would not fit whole; a text that fits is kept whole.
TEST_F(TagScript, LongTextsKeepTheirFirstPart) {
  ASSERT_EQ(start("function fill(unit, n) { var s = unit; while (s.length < n) s = s + s; return s.substring(0, n); }",
                  "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
                  "<text name=\"label\" x=\"0\" y=\"0\" width=\"200\" height=\"30\"/>"
                  "<text name=\"tick\" x=\"0\" y=\"40\" width=\"200\" height=\"30\" ticker=\"true\"/>"
                  "<textfield name=\"field\" x=\"0\" y=\"80\" width=\"200\" height=\"30\"/></window>"),
            0);
  struct Case {
    const char* name;
    const char* text;
    int length;
    const char* ending;
  } cases[] = {
      {"label", "fill('a', 70000)", 65535, "aa"},
      {"label", "fill('\\xB0\\xA1', 80000)", 65534, "\xB0\xA1"},
      {"tick", "'a' + fill('\\xB0\\xA1', 80000)", 65535, "\xB0\xA1"},
      // The field then keeps what its own limit allows (255 bytes unless the widget sets another).
      {"field", "fill('b', 65536)", 255, "bb"},
      {"field", "'a' + fill('\\xB0\\xA1', 80000)", 255, "\xB0\xA1"},
      {"label", "fill('c', 65535)", 65535, "cc"},
  };
  for (const Case& c : cases) {
    check({{std::string(c.name) + ".text = " + c.text + "; 1", "1"}});
    TComponent* component = componentOf(c.name);
    TString text;
    if (auto* field = dynamic_cast<TTextField*>(component))
      text = field->getText();
    else if (auto* label = dynamic_cast<TLabel*>(component))
      text = label->getText();
    EXPECT_EQ(text.length(), c.length) << c.name << " " << c.text;
    std::string kept(text.c_str(), static_cast<size_t>(text.length()));
    EXPECT_EQ(kept.substr(kept.size() - std::min<size_t>(kept.size(), 2)), c.ending) << c.name << " " << c.text;
  }
}

// setImage shows the picture a script XImage holds and src then reads null; an XImage without picture and every
// other object answer false and leave the picture shown as it was.
TEST_F(TagScript, ImageTakesThePictureOfAnXImage) {
  ASSERT_EQ(start("widget.createComponent('image', 'pic'); pic.setBounds(0, 0, 100, 50); pic.src = 'pic.png';"
                  "widget.createComponent('image', 'other'); var done = true;"),
            0);
  JSContext* cx = instance_->context->jsContext;
  std::ifstream in(std::string(UI_IMAGE_DIR) + "/pic.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  jsval bytes = STRING_TO_JSVAL(js_new_string_copy_n(cx, png.data(), png.size()));
  ASSERT_TRUE(js_set_property(cx, instance_->context->globalObject, "png", &bytes));
  // Half the file's size, so the picture shown cannot be the one the tag read by name.
  check({{"var half = new XImage(widget, 100, -1); half.setImage(png, png.length)", "true"},
         {"half.getWidth() + 'x' + half.getHeight()", "100x50"}});
  auto* image = dynamic_cast<TContainer*>(componentOf("pic"));
  ASSERT_NE(image, nullptr);
  TBackground* shown = image->getComponent(0)->getBackground(TComponent::BG_NORMAL);
  ASSERT_NE(shown, nullptr);
  TImage* byName = shown->getImage();
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->getWidth(), 200);
  const std::vector<Case> refused = {
      {"pic.setImage(new XImage(widget))", "false"},
      {"pic.setImage(new XImage(widget, 30, 20))", "false"},
      {"pic.setImage(new XImage(null))", "false"},
      {"pic.setImage({})", "false"},
      {"pic.setImage(widget)", "false"},
      {"pic.setImage(other)", "false"},
      {"pic.src", "pic.png"},
  };
  check(refused);
  EXPECT_EQ(shown->getImage(), byName);

  check({{"pic.setImage(half)", "true"}, {"pic.src", "null"}, {"pic.setImage(half)", "true"}});
  jsval half = JSVAL_VOID;
  ASSERT_TRUE(js_get_property(cx, instance_->context->globalObject, "half", &half));
  TImage* picture = js_ximage_get_image(cx, JSVAL_TO_OBJECT(half));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(shown->getImage(), picture);
  EXPECT_EQ(shown->getImage()->getWidth(), 100);
  EXPECT_EQ(shown->getImage()->getHeight(), 50);
  // The picture stays shown after the XImage takes another one and is collected.
  check({{"half.setImage(png, png.length); half = null; 1", "1"}});
  js_gc(cx);
  js_gc(cx);
  ASSERT_EQ(shown->getImage(), picture);
  EXPECT_EQ(picture->getWidth(), 100);
  // Refusals after a picture was set keep it, and a file name takes over again.
  check({{"pic.setImage(new XImage(widget))", "false"}, {"pic.src", "null"}});
  EXPECT_EQ(shown->getImage(), picture);
  check({{"pic.src = 'pic.png'; pic.src", "pic.png"}});
  ASSERT_NE(shown->getImage(), nullptr);
  EXPECT_EQ(shown->getImage()->getWidth(), 200);
}

}  // namespace
