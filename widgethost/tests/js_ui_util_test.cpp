// The bindings' helper module: key and touch names, the style, alignment and input-mode parsers as tables; and
// through the script test host, images by file name (decoded once, cache keys bounded, sizes completed from the
// picture's proportions), the image information of each picture format, script objects found from components,
// rooted string slots, backgrounds and soft keys with the host command they send.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "js_ui_util.h"
#include "script_host.h"
#include "t_background.h"
#include "t_font.h"
#include "t_image.h"
#include "t_label.h"
#include "toolkit_start.h"
#include "ui_set.h"
#include "wp_image.h"

namespace {

using widget_test::ScriptHost;

// Key codes map to names: 1 to 13 are the named keys (4 excepted, which reads "Invalid"), the
// character codes of '#', '*' and the digits name themselves, and 256 has its own name; codes in
// the gaps and negatives give "Invalid".
TEST(JsuiNames, KeyTouchAndActionNames) {
  const std::pair<int, const char*> keys[] = {
      {1, "SEND"},    {2, "END"},       {3, "CLEAR"}, {4, "Invalid"}, {5, "UP"},         {6, "DOWN"},
      {7, "LEFT"},    {8, "RIGHT"},     {9, "SELECT"}, {10, "SOFT1"}, {11, "SOFT2"},      {12, "VOL_UP"},
      {13, "VOL_DOWN"}, {35, "#"},      {42, "*"},    {48, "0"},      {57, "9"},          {256, "OEM_DONE"},
      {0, "Invalid"}, {14, "Invalid"},  {-1, "Invalid"}, {255, "Invalid"}, {257, "Invalid"}};
  for (const auto& k : keys) EXPECT_STREQ(jsui_keyName(k.first), k.second) << k.first;
  // Indexes 0 to 2 name the three phases of a key or a touch; 3 and -1 both fall back to
  // "Invalid".
  const char* const keyActions[] = {"PRESS", "RELEASE", "REPEAT", "Invalid"};
  const char* const touchActions[] = {"DOWN", "MOVE", "UP", "Invalid"};
  for (int i = 0; i < 4; i++) {
    EXPECT_STREQ(jsui_keyActionName(i), keyActions[i]);
    EXPECT_STREQ(jsui_touchActionName(i), touchActions[i]);
  }
  EXPECT_STREQ(jsui_keyActionName(-1), "Invalid");
  EXPECT_STREQ(jsui_touchActionName(-1), "Invalid");
}

// Style words match in upper case only and may be joined by '|' or a space; lower-case, empty and
// null text all parse to 0.
TEST(JsuiParsers, StyleAlignmentAndInputModes) {
  const std::pair<const char*, int> styles[] = {
      {"BOLD|SHADOW_WHITE", 97}, {"SHADOW_GRAY", 32}, {"NORMAL", 0},      {"ITALIC UNDERLINE", 6},
      {"OUTLINE", 8},            {"VARIABLEWIDTH", 16}, {"bold", 0},      {"", 0},
      {nullptr, 0}};
  for (const auto& s : styles) EXPECT_EQ(jsui_parseFontStyle(s.first), s.second) << (s.first ? s.first : "null");
  // The alignment parsers take the current value and a word: a word they don't know still clears
  // the part they parse, so 0x21 becomes 0x20, and a null word does the same.
  EXPECT_EQ(jsui_parseHAlign(0x21, "CENTER"), 0x22);
  EXPECT_EQ(jsui_parseHAlign(0x21, "nothing"), 0x20);
  EXPECT_EQ(jsui_parseHAlign(0x0C, "RIGHT"), 0x0C);
  EXPECT_EQ(jsui_parseHAlign(0x08, "LEFT|RIGHT"), 0x09);
  EXPECT_EQ(jsui_parseVAlign(0x12, "BOTTOM"), 0x22);
  EXPECT_EQ(jsui_parseVAlign(0x3A, "MIDDLE"), 0x12);
  EXPECT_EQ(jsui_parseVAlign(0x3A, nullptr), 0x02);
  // Mode words give one mode index, and case decides the mode ("eng" and "ENGLISH" differ);
  // unknown words give -1. The set parser gives -1 for "ALL" and 0 for a word it doesn't know.
  const std::pair<const char*, int> modes[] = {{"ENGLISH", 4}, {"kor", -1}, {"KOR", 0}, {"SPC", 1},
                                               {"NUM", 2},     {"eng", 3},  {"", -1}};
  for (const auto& m : modes) EXPECT_EQ(jsui_parseInputMode(m.first), m.second) << m.first;
  const std::pair<const char*, int> sets[] = {{"ALL", -1}, {"KOR|ENG", 1}, {"NUM", 4}, {"ENG", 24}, {"x", 0}};
  for (const auto& m : sets) EXPECT_EQ(jsui_parseInputModes(m.first), m.second) << m.first;
}

// Reads the whole file from the image folder; a file that can't be opened yields an empty vector,
// which the callers assert against.
std::vector<unsigned char> fixture(const std::string& name) {
  std::ifstream in(std::string(UI_IMAGE_DIR) + "/" + name, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(JsuiImageInfo, EveryPictureFormat) {
  const std::pair<const char*, const char*> files[] = {
      {"pic.bmp", "image/bmp"}, {"pic.png", "image/png"}, {"pic.jpg", "image/jpg"}, {"pic.gif", "image/gif"}};
  for (const auto& f : files) {
    std::vector<unsigned char> bytes = fixture(f.first);
    ASSERT_FALSE(bytes.empty()) << f.first;
    // "untouched" fills all 10 bytes with its terminator, so any write by a failing call would
    // show in the final comparison.
    char mime[10] = "untouched";
    int width = 0;
    int height = 0;
    EXPECT_EQ(wp_get_image_info(bytes.data(), int(bytes.size()), mime, 10, &width, &height), 0) << f.first;
    EXPECT_STREQ(mime, f.second);
    EXPECT_EQ(width, 200) << f.first;
    EXPECT_EQ(height, 100) << f.first;
  }
  // Unreadable data and missing arguments leave the text alone.
  char mime[10] = "untouched";
  int width = 0;
  int height = 0;
  const unsigned char junk[] = "not a picture at all";
  // -1 for bytes no format recognises, -9 for null data or a null size pointer; none of the three
  // touches the type text.
  EXPECT_EQ(wp_get_image_info(junk, int(sizeof junk), mime, 10, &width, &height), -1);
  EXPECT_EQ(wp_get_image_info(nullptr, 10, mime, 10, &width, &height), -9);
  EXPECT_EQ(wp_get_image_info(junk, int(sizeof junk), mime, 10, nullptr, &height), -9);
  EXPECT_STREQ(mime, "untouched");
}

// Copies the four pictures into the script folder of the handset's storage before the script
// starts, so the loaders find them by bare file name.
class JsuiHost : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    for (const char* name : {"pic.png", "pic.bmp", "pic.jpg", "pic.gif"})
      ASSERT_TRUE(hs_test::install(std::string(UI_IMAGE_DIR) + "/" + name, std::string("\\My Storage\\script\\") + name));
    ASSERT_EQ(start("var done = true;"), 0);
    // Read only after start, which fills instance_.
    context_ = instance_->context;
  }
  WidgetContext* context_ = nullptr;
};

// Loads are cached per context by name: a second load returns the same object until forgetImage
// drops the entry.
TEST_F(JsuiHost, ImagesDecodedOnceUntilForgotten) {
  for (const char* name : {"pic.png", "pic.bmp", "pic.jpg", "pic.gif"}) {
    // Holding the first image keeps it alive, so the decoded-again object cannot reuse its address
    // and pass the inequality by chance.
    TObjectRef<TImage> first(jsui_loadImage(context_, name));
    ASSERT_FALSE(first.isNull()) << name;
    EXPECT_EQ(first->getWidth(), 200);
    EXPECT_EQ(first->getHeight(), 100);
    EXPECT_EQ(jsui_loadImage(context_, name), first.get()) << name;
    jsui_forgetImage(context_, name);
    TImage* again = jsui_loadImage(context_, name);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first.get()) << name << " was not decoded again";
  }
  // A missing file, an empty name and a null context all give null.
  EXPECT_EQ(jsui_loadImage(context_, "missing.png"), nullptr);
  EXPECT_EQ(jsui_loadImage(context_, ""), nullptr);
  EXPECT_EQ(jsui_loadImage(nullptr, "pic.png"), nullptr);
  // The key "script/<name>" holds 127 characters: one more is refused, never cut to another file's key.
  std::string longest = "pic.png" + std::string(127 - 7 - 7, '/');
  // Cleared so the check reads this call's error only.
  g_widgetError = WidgetError{};
  EXPECT_EQ(jsui_loadImage(context_, (longest + "x").c_str()), nullptr);
  EXPECT_EQ(error(), "4 image name too long");
}

TEST_F(JsuiHost, CreatedImagesKeepTheirProportions) {
  struct Case {
    int width, height, expectedWidth, expectedHeight;
  };
  // -1 asks for the size from the 200x100 picture's proportions: -1x50 gives 100 wide, 50x-1 gives
  // 25 high, both -1 keep 200x100, and given sizes are taken as they are even against the
  // proportions.
  const Case cases[] = {{-1, 50, 100, 50}, {50, -1, 50, 25}, {-1, -1, 200, 100}, {30, 40, 30, 40}};
  for (const char* name : {"pic.png", "pic.bmp", "pic.jpg", "pic.gif"}) {
    std::vector<unsigned char> bytes = fixture(name);
    for (const Case& c : cases) {
      TObjectRef<TImage> image(jsui_createImage(bytes.data(), int(bytes.size()), c.width, c.height));
      ASSERT_FALSE(image.isNull()) << name;
      EXPECT_EQ(image->getWidth(), c.expectedWidth) << name << " " << c.width << "x" << c.height;
      EXPECT_EQ(image->getHeight(), c.expectedHeight) << name << " " << c.width << "x" << c.height;
    }
  }
}

TEST_F(JsuiHost, ScriptObjectsOfComponents) {
  JSObject* widget = nullptr;
  jsval v = JSVAL_VOID;
  ASSERT_TRUE(js_get_property(context_->jsContext, context_->globalObject, "widget", &v));
  widget = JSVAL_TO_OBJECT(v);
  // The "widget" global is the script object of the shown root component.
  EXPECT_EQ(jsui_getJsObject(context_, shown_.get()), widget);
  // A component made outside the script has no matching tag, so no object is found.
  TObjectRef<TComponent> other(new TComponent());
  EXPECT_EQ(jsui_getJsObject(context_, other.get()), nullptr);
  // A script component id whose index is beyond the filled slots, and the root's index under a foreign id.
  other->setTag(widget_component_tag(context_->components->serial, 9999));
  EXPECT_EQ(jsui_getJsObject(context_, other.get()), nullptr);
  other->setTag(shown_->getTag() & 0x3FFF);
  EXPECT_EQ(jsui_getJsObject(context_, other.get()), nullptr);
  // A null component is answered with null rather than looked up.
  EXPECT_EQ(jsui_getJsObject(context_, nullptr), nullptr);
}

// A stored string stays rooted, so it survives js_gc with its bytes intact, 0x80 included; empty
// text is stored as "undefined", and a second store into a slot replaces the first.
TEST_F(JsuiHost, StringSlotsLiveWhileRooted) {
  JSContext* cx = context_->jsContext;
  jsval slots[3] = {JSVAL_VOID, JSVAL_VOID, JSVAL_VOID};
  ASSERT_NE(jsui_setStringValue(cx, &slots[0], "A\x80" "B"), jsval(0));
  ASSERT_NE(jsui_setStringValue(cx, &slots[1], ""), jsval(0));
  ASSERT_NE(jsui_setStringValue(cx, &slots[2], "first"), jsval(0));
  ASSERT_NE(jsui_setStringValue(cx, &slots[2], "second"), jsval(0));
  js_gc(cx);
  auto text = [&](jsval v) {
    JSString* s = JSVAL_TO_STRING(v);
    return std::string(js_get_string_bytes(s), js_get_string_length(s));
  };
  EXPECT_EQ(text(slots[0]), "A\x80" "B");
  EXPECT_EQ(text(slots[1]), "undefined");
  EXPECT_EQ(text(slots[2]), "second");
  // Release unroots each slot and leaves it void.
  for (jsval& slot : slots) jsui_releaseStringValue(cx, &slot);
  EXPECT_TRUE(JSVAL_IS_VOID(slots[2]));
}

// Alpha keeps only its low byte (0x180 becomes 0x80), and the later colour keeps that alpha; the
// last argument chooses the focused background over the normal one.
TEST_F(JsuiHost, BackgroundsKeepWhatTheyAreNotTold) {
  TObjectRef<TComponent> c(new TComponent());
  ASSERT_TRUE(jsui_setBackgroundAlpha(context_, c.get(), 0x180, false));
  ASSERT_TRUE(jsui_setBackgroundColor(context_, c.get(), 0x123456, false));
  TBackground* normal = c->getBackground(TComponent::BG_NORMAL);
  ASSERT_NE(normal, nullptr);
  // Type 1 is a colour background, type 2 an image one.
  EXPECT_EQ(normal->getType(), 1);
  EXPECT_EQ(normal->getAlpha(), 0x80);
  EXPECT_EQ(normal->getColor().getValue() & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(c->getBackground(TComponent::BG_FOCUSED), nullptr);
  ASSERT_TRUE(jsui_setBackgroundImage(context_, c.get(), "pic.png", true));
  TBackground* focused = c->getBackground(TComponent::BG_FOCUSED);
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->getType(), 2);
  EXPECT_EQ(focused->getImage(), jsui_loadImage(context_, "pic.png"));
  // A failed image load returns false and leaves the normal background as it was.
  EXPECT_FALSE(jsui_setBackgroundImage(context_, c.get(), "missing.png", false));
  EXPECT_EQ(c->getBackground(TComponent::BG_NORMAL), normal);
  EXPECT_EQ(normal->getType(), 1);
}

TEST_F(JsuiHost, SkinPropertiesChangeACopyOfTheClassDelegate) {
  // -12345 marks a property the delegate doesn't have.
  constexpr int kLineHeightProperty = 10009;
  // The handset's skin set, as the host program registers it at start.
  ASSERT_EQ(initToolkitModules(), 1);
  if (!TPlugUiManager::getCurrentUiSet()) ASSERT_EQ(initUiSet(), 1);
  {
    TObjectRef<TLabel> label(new TLabel());
    TObjectRef<TLabel> other(new TLabel());
    TComponentUi* shared = TPlugUiManager::getUi(TLabel::staticClass());
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(label->getComponentUi(), shared);
    auto valueOf = [](TComponentUi* ui) {
      const int* p = static_cast<const int*>(ui->getProperty(kLineHeightProperty));
      return p ? *p : -12345;
    };
    const int skin = valueOf(shared);
    ASSERT_NE(skin, -12345);
    const int changed = skin + 33;
    // The first change on a label still sharing its class's delegate gives it a copy of its own;
    // the shared delegate and the other label keep the skin's value.
    ASSERT_TRUE(jsui_setUiProperty(label.get(), kLineHeightProperty, static_cast<const void*>(&changed)));
    TComponentUi* own = label->getComponentUi();
    EXPECT_NE(own, shared);
    EXPECT_EQ(valueOf(own), changed);
    // The class's delegate and the other labels keep the skin's value.
    EXPECT_EQ(valueOf(shared), skin);
    EXPECT_EQ(other->getComponentUi(), shared);
    // Later changes go to the label's own delegate.
    ASSERT_TRUE(jsui_resetUiProperty(label.get(), kLineHeightProperty));
    EXPECT_EQ(label->getComponentUi(), own);
    EXPECT_EQ(valueOf(own), skin);
    // A negative property id is refused.
    EXPECT_FALSE(jsui_setUiProperty(label.get(), -1, static_cast<const void*>(&changed)));
    EXPECT_FALSE(jsui_resetFontPart(label.get(), kLineHeightProperty, 3));
  }
  finalizeToolkitModules();
}

// Global, since the host hook is a captureless lambda used as a plain function pointer.
std::vector<std::string> g_commands;

// Slot 0 with a null label is refused and sends nothing; each accepted call sends one command, "1
// 0" while a label is set (slot 7 included) and "0 0" once the empty label clears the soft keys.
TEST_F(JsuiHost, SoftkeysTellTheHostWhetherTheyShow) {
  g_commands.clear();
  widget_get_runtime()->onCommand = [](WidgetInstance*, const char*, const char* command, intptr_t a, intptr_t b) {
    g_commands.push_back(std::string(command) + " " + std::to_string(a) + " " + std::to_string(b));
    return 0;
  };
  TObjectRef<TComponent> c(new TComponent());
  EXPECT_FALSE(jsui_setSoftkey(context_, c.get(), 0, nullptr));
  EXPECT_TRUE(jsui_setSoftkey(context_, c.get(), 2, "Back"));
  EXPECT_TRUE(c->hasSoftkeys());
  EXPECT_TRUE(jsui_setSoftkey(context_, c.get(), 7, "ignored"));
  EXPECT_TRUE(jsui_setSoftkey(context_, c.get(), 2, ""));
  EXPECT_FALSE(c->hasSoftkeys());
  // Unhooked so later tests don't write into this test's list.
  widget_get_runtime()->onCommand = nullptr;
  const std::vector<std::string> expected = {"SET_SOFTKEY 1 0", "SET_SOFTKEY 1 0", "SET_SOFTKEY 0 0"};
  EXPECT_EQ(g_commands, expected);
}

}  // namespace
