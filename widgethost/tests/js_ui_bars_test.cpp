// The "subtitle", "maintitle" and "menubar" tags in the script test host, as tables of scripts with the error
// record read back: children refused and built, strict values, backgrounds, title fonts and the title button's
// event; the menu bar's image lists (cut into names, kept, refused whole when they do not fit), its backgrounds
// and the button released under the finger reaching "onButtonSelected".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_ui.h"
#include "handset_testkit.h"
#include "js_ui_component.h"
#include "js_ui_util.h"
#include "script_host.h"
#include "t_background.h"
#include "t_event.h"
#include "t_font.h"
#include "t_menubar.h"
#include "t_title.h"
#include "toolkit_start.h"
#include "ui_set.h"

namespace {

using widget_test::ScriptHost;

// The widget's pictures: the same file under the names the lists use.
const char* const kPictures[] = {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "bg.png", "other.png"};

class BarScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    ASSERT_EQ(initToolkitModules(), 1);
    if (!TPlugUiManager::getCurrentUiSet()) ASSERT_EQ(initUiSet(), 1);
    for (const char* name : kPictures)
      ASSERT_TRUE(hs_test::install(std::string(UI_IMAGE_DIR) + "/pic.png", std::string("\\My Storage\\script\\") + name));
  }
  // A free object of the tag made by its script constructor under the name.
  void make(const char* tag, const char* name) {
    WidgetContext* context = instance_->context;
    JSContext* cx = context->jsContext;
    WidgetComponentConstructor ctor = widget_find_component_class(tag);
    ASSERT_NE(ctor, nullptr) << tag;
    jsval arg = STRING_TO_JSVAL(js_new_string_copy_z(cx, name));
    ASSERT_NE(ctor(cx, context->globalObject, 1, &arg), nullptr) << tag;
  }
  TImage* picture(const char* name) { return jsui_loadImage(instance_->context, name); }
  // The bar's buttons as the pictures' names, normal/selected ("-" for none).
  std::string buttons(TMenubar* bar) {
    auto nameOf = [&](TImage* image) -> std::string {
      if (!image) return "-";
      for (const char* name : kPictures)
        if (picture(name) == image) return std::string(name, 1);
      return "?";
    };
    std::string s;
    for (int i = 0; i < bar->getButtonCount(); ++i)
      s += (s.empty() ? "" : " ") + nameOf(bar->getButtonImage(i, false)) + "/" + nameOf(bar->getButtonImage(i, true));
    return s;
  }
  // A press and a release at the point of the component.
  static void tap(TComponent* c, int x, int y) {
    for (int type : {TEvent::TOUCH_DOWN, TEvent::TOUCH_UP}) {
      TEvent e;
      e.setTouchEvent(type, CJepPoint(x, y));
      c->handleTouchEvent(&e);
    }
  }
};

const char kPage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
    "<maintitle name=\"title\" x=\"0\" y=\"0\" width=\"240\" height=\"40\" caption=\"Inbox\""
    " onButtonSelected=\"onTitleButton\"/>"
    "<subtitle name=\"sub\" x=\"0\" y=\"40\" width=\"240\" height=\"30\">"
    "<text name=\"t1\"/><timer name=\"tm\"/><frame name=\"fr\"/><text name=\"t2\"/></subtitle>"
    "<subtitle name=\"cut\"><text name=\"c1\"/><nosuchtag name=\"x\"/><text name=\"c2\"/></subtitle>"
    "<menubar name=\"bar\" x=\"0\" y=\"280\" width=\"240\" height=\"40\" bgImage=\"bg.png\""
    " buttonBgImage=\"other.png\" buttonImages=\"a.png, b.png, c.png\" onButtonSelected=\"onBarButton\"/>"
    "<menubar name=\"plain\" buttonBgImage=\"other.png\"/></window>";

const char kScript[] =
    "var seen = [];"
    "var consume = false;"
    "function onTitleButton(o) { seen.push('title ' + o.name); return consume; }"
    "function onBarButton(o, i) { seen.push('bar ' + o.name + ' ' + i); }";

}  // namespace

TEST_F(BarScript, SubtitleAndMaintitle) {
  // The skin's label font, as the host's skin file gives it.
  TObjectRef<TFont> skinFont(new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN));
  ASSERT_TRUE(TPlugUiManager::getUi(TTitle::staticClass())->assignProperty(10001, skinFont.get()));
  ASSERT_EQ(start(kScript, kPage), 0);
  make("subtitle", "free");
  check({
      // A timer and a frame inside a sub-title are refused; the children after them are still built.
      {"sub.getChildCount() + ' ' + (sub.getChildAt(1) === t2)", "2 true"},
      // A tag without constructor stops the building; the sub-title is kept.
      {"cut.getChildCount() + ' ' + typeof c2", "1 undefined"},
      {"t1.getParent() === sub", "true"},
      // Strict values: a string of digits is no integer, 1 is no boolean.
      {"sub.x = '12'", "<failed> 4 invalid parameter"},
      {"sub.x", "0"},
      {"title.visible = 1", "<failed> 4 invalid parameter"},
      {"title.visible", "true"},
      {"sub.onFocused = 3", "<failed> 4 subtitle callback should be function"},
      {"title.onFocused = 3", "<failed> 4 callback should be function"},
      // The empty text or null gives the default background back, and the property then holds the empty text.
      {"sub.bgImage = 'bg.png'; sub.bgImage", "bg.png"},
      {"sub.bgImage = null; '[' + sub.bgImage + ']'", "[]"},
      {"title.caption = 4", "<failed> 4 vp is not string"},
      {"title.caption", "Inbox"},
      // getParent of a bar outside any container fails instead of answering null.
      {"free.getParent()", "<failed> 2 parent is null"},
      {"sub.getParent() === page", "true"},
      {"sub.setBounds(0, 40, '240', 30)", "<failed> 4 setBounds() must have 4 arguments"},
      {"title.fontSize = 'big'", "<failed> 4 invalid parameter"},
  });
  TComponent* sub = componentOf("sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->getBackground(TComponent::BG_NORMAL), nullptr);

  // A title without font attributes: "고딕", BOLD and SHADOW (33), 32 pixels, white in both states.
  auto* title = dynamic_cast<TTitle*>(componentOf("title"));
  ASSERT_NE(title, nullptr);
  TComponentUi* ui = title->getComponentUi();
  ASSERT_NE(ui, nullptr);
  auto* font = dynamic_cast<TFont*>(static_cast<IObject*>(ui->getProperty(10001)));
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(font->getFontName().c_str(), "\xB0\xED\xB5\xF1");
  EXPECT_EQ(font->getFontStyle(), 33);
  EXPECT_EQ(font->getFontSizeEx(), 32);
  for (int id : {10004, 10002}) {
    auto* colour = static_cast<const TColor*>(ui->getProperty(id));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getValue() & 0xFFFFFF, 0xFFFFFFu) << id;
  }
  EXPECT_STREQ(title->getText().c_str(), "Inbox");

  // The button from the widget's picture (200 x 100): pressed and released on it, "onButtonSelected" gets the
  // title; a true answer consumes the event.
  check({{"title.buttonImage = 'b.png'; title.buttonImage", "b.png"}});
  ASSERT_EQ(ui = title->getComponentUi(), title->getComponentUi());
  EXPECT_EQ(static_cast<IObject*>(title->getComponentUi()->getProperty(73000)), static_cast<IObject*>(picture("b.png")));
  tap(title, 120, 20);
  check({{"seen.join(';')", "title title"}});
  check({{"title.buttonImage = ''; typeof title.buttonImage", "string"}});
  EXPECT_EQ(title->getComponentUi()->getProperty(73000), nullptr) << "the skin's default: none here";
}

TEST_F(BarScript, MenubarImageLists) {
  ASSERT_EQ(start(kScript, kPage), 0);
  auto* bar = dynamic_cast<TMenubar*>(componentOf("bar"));
  ASSERT_NE(bar, nullptr);
  check({{"bar.buttonImages", "a.png, b.png, c.png"}});
  EXPECT_EQ(buttons(bar), "a/- b/- c/-");
  // Only "bgImage" serves both backgrounds when the element has both; "buttonBgImage" alone serves too.
  TComponentUi* ui = bar->getComponentUi();
  ASSERT_NE(ui, nullptr);
  for (int id : {74000, 74001}) {
    auto* bg = dynamic_cast<TBackground*>(static_cast<IObject*>(ui->getProperty(id)));
    ASSERT_NE(bg, nullptr) << id;
    EXPECT_EQ(bg->getImage(), picture("bg.png")) << id;
  }
  auto* plain = dynamic_cast<TMenubar*>(componentOf("plain"));
  ASSERT_NE(plain, nullptr);
  auto* plainBg = dynamic_cast<TBackground*>(static_cast<IObject*>(plain->getComponentUi()->getProperty(74000)));
  ASSERT_NE(plainBg, nullptr);
  EXPECT_EQ(plainBg->getImage(), picture("other.png"));

  struct Case {
    const char* script;
    const char* result;
    const char* shown;
  };
  const std::string long257(257, 'a');
  const Case cases[] = {
      // The same text again changes nothing, even after the selected images changed the buttons.
      {"bar.selectedButtonImages = 'd.png, e.png'; bar.selectedButtonImages", "d.png, e.png", "a/d b/e c/-"},
      {"bar.buttonImages = 'a.png, b.png, c.png'", "a.png, b.png, c.png", "a/d b/e c/-"},
      // A space inside a name ends it: only the part before it loads.
      {"bar.buttonImages = 'f.png and more,b.png'", "f.png and more,b.png", "f/d b/e c/-"},
      // Null removes every button; the kept selected list stays, so the same text again changes nothing.
      {"bar.buttonImages = null; bar.buttonImages", "null", ""},
      {"bar.selectedButtonImages = 'd.png, e.png'", "d.png, e.png", ""},
      // Three selected names on two buttons: the third comes as a button with only a selected image.
      {"bar.buttonImages = 'a.png,b.png'; bar.selectedButtonImages = 'c.png, d.png, e.png'", "c.png, d.png, e.png",
       "a/c b/d -/e"},
      // A name that does not load leaves its button as it was.
      {"bar.buttonImages = 'nothere.png, a.png'", "nothere.png, a.png", "a/c a/d -/e"},
      {"bar.buttonImages = ''; bar.buttonImages", "", ""},
      // Lists that do not fit, or that hold an empty name, are refused whole.
      {"bar.buttonImages = 'a.png,b.png,c.png,d.png,e.png,f.png'", "<failed> 4 image list has an empty name or more than 5",
       ""},
      {"bar.buttonImages = 'a.png,,b.png'", "<failed> 4 image list has an empty name or more than 5", ""},
      {"bar.buttonImages = 'a.png, , b.png'", "<failed> 4 image list has an empty name or more than 5", ""},
      {"bar.buttonImages = 'a.png,'", "<failed> 4 image list has an empty name or more than 5", ""},
      {"bar.buttonImages", "", ""},
      {"bar.buttonImages = 'a.png,b.png,c.png,d.png,e.png'", "a.png,b.png,c.png,d.png,e.png", "a/- b/- c/- d/- e/-"},
      {"bar.buttonImages = 'a.png' + new Array(257).join(' ')", "<failed> 4 image list is too long", "a/- b/- c/- d/- e/-"},
      {"bar.onButtonSelected = 1", "<failed> 4 menubar callback should be function", "a/- b/- c/- d/- e/-"},
      {"bar.x = 1.5", "<failed> 4 invalid parameter", "a/- b/- c/- d/- e/-"},
  };
  for (const Case& c : cases) {
    check({{c.script, c.result}});
    EXPECT_EQ(buttons(bar), c.shown) << c.script;
  }

  // The finger let go on button 2 of three: "onButtonSelected" with (bar, 2).
  check({{"bar.buttonImages = null; bar.buttonImages = 'a.png,b.png,c.png'; bar.getParent() === page", "true"}});
  tap(bar, 200, 20);
  check({{"seen.join(';')", "bar bar 2"}});
  make("menubar", "made");
  check({{"made.buttonImages + ' ' + made.bgImage + ' ' + made.separatorImage", "null null null"}});
}
