// Where the store's build of the toolkit behaves differently from the widget host's: fonts by handset, the missing
// wheel, the skin property ids of the label, text field and image label, the keypad title, the message box, tab and
// slider, and seven delegate rules. The same source is built twice, against the store's build and against the
// widget host's, with each build's expectations, so that no difference leaks into the widget host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "class_table.h"
#include "animator.h"
#include "component_reader.h"
#include "file_font_backend.h"
#include "handset.h"
#include "handset_testkit.h"
#include "korean_text.h"
#include "jeppl_system.h"
#include "main_window.h"
#include "mrxs_ui_image_label.h"
#include "mrxs_ui_label.h"
#include "mrxs_ui_message_box.h"
#include "mrxs_ui_progress.h"
#include "mrxs_ui_spin.h"
#include "mrxs_ui_text_field.h"
#include "mrxs_ui_title.h"
#include "object_ref.h"
#include "port_fixture.h"
#include "recording_graphics.h"
#include "resource_format.h"
#include "sized_image.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_font.h"
#include "t_label.h"
#include "t_list.h"
#include "t_message_box.h"
#include "t_scroll_pane.h"
#include "t_search_field.h"
#include "t_slider.h"
#include "t_spin.h"
#include "t_tab.h"
#include "t_text_area.h"
#include "t_text_field.h"
#include "t_title.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "toolkit_events.h"
#include "type_id.h"
#include "varn_font.h"

// Each build's tests under names of their own.
#ifdef ROTEL_STORE_BUILD
constexpr bool kStore = true;
#define BUILD_SUITE(name) Store##name
#else
constexpr bool kStore = false;
#define BUILD_SUITE(name) WidgetHost##name
#endif

using korean_text::cp949;

namespace {

// What the text field last handed to the handset's text-entry dialog (the dialog itself is not opened).
struct KeypadCall {
  int calls = 0;
  std::string title;
} g_keypad;

}  // namespace

extern "C" int __wrap_JEPPL_showOemKeypad(int, int, int, int, const char* title, const char*) {
  ++g_keypad.calls;
  g_keypad.title = title ? title : "<null>";
  return 0;
}

namespace {

std::string str(const TString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }
TString ts(const std::string& s) {
  TString out;
  out.setBytes(s.data(), static_cast<int>(s.size()));
  return out;
}

// ---- fonts by handset ----------------------------------------------------------------------------------------------

class BUILD_SUITE(Fonts) : public ::testing::Test {
 protected:
  // A handset whose code is vendor + model code, with a window to measure fonts on.
  void useHandset(const char* vendor, const char* modelCode) {
    port_fixture::startHandsetWithCode(vendor, modelCode);
    ASSERT_TRUE(port_fixture::openMeasuringWindow("fonts"));
  }
  // The platform font's measures (height, width of a long text) for a face and size.
  static std::pair<int, int> measures(const char* face, int size) {
    TFONT* f = TFONT_GetFont(face, size, 0, 0);
    if (!f) return {-1, -1};
    std::pair<int, int> m{TFONT_GetHeight(f), TFONT_GetStringWidth(f, "WWWWWWWWWWWWWWWWWWWW", 20)};
    TFONT_ReleaseFont(f);
    return m;
  }

  struct Case {
    const char* face;
    int size;  // pixels, or a size class when byClass
    bool byClass;
    const char* name;  // the face the font records
    const char* used;  // the face the platform font was made from
    int pixels;
  };
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.size) + (c.byClass ? " (class)" : ""));
      TObjectRef<TFont> f(c.byClass ? new TFont(c.face, static_cast<FontSize>(c.size), FONT_STYLE_PLAIN)
                                    : new TFont(c.face, c.size, FONT_STYLE_PLAIN, 0));
      ASSERT_NE(f->getNativeFont(), 0);
      EXPECT_EQ(str(f->getFontName()), c.name);
      std::pair<int, int> want = measures(c.used, c.pixels);
      EXPECT_EQ(f->getHeight(), want.first);
      EXPECT_EQ(f->getStringWidth("WWWWWWWWWWWWWWWWWWWW", 20), want.second);
    }
  }
};

const char kGulim[] = "\xB1\xBC\xB8\xB2";  // "굴림"

TEST_F(BUILD_SUITE(Fonts), OnTheLGF5Handset) {
  useHandset("LG", "F5");
  // The sizes must tell each other apart for the table to mean anything.
  ASSERT_NE(measures("Tahoma", 13), measures("Tahoma", 10));
  ASSERT_NE(measures("Tahoma", 15), measures("Tahoma", 14));
  if (kStore) {
    check({{kGulim, 10, false, "Tahoma", "Tahoma", 13},
           {"Arial", 14, false, "Tahoma", "Tahoma", 15},
           {"DEFAULT", 11, false, "Tahoma", "Tahoma", 14},
           {"DEFAULT", 30, false, "Tahoma", "Tahoma", 15},
           {kGulim, FONT_SIZE_MEDIUM, true, "Tahoma", "Tahoma", 15},
           {"No Such Face", 8, false, "Tahoma", "Tahoma", 11}});
  } else {
    check({{kGulim, 10, false, kGulim, kGulim, 10},
           {"DEFAULT", 14, false, "Tahoma", "Tahoma", 18},
           {kGulim, FONT_SIZE_MEDIUM, true, kGulim, kGulim, 16}});
  }
}

TEST_F(BUILD_SUITE(Fonts), OnTheSSZTHandset) {
  useHandset("SS", "ZT");
  ASSERT_NE(measures("Tahoma", 30), measures("Tahoma", 28));
  if (kStore) {
    check({{"Arial", 20, false, "Tahoma", "Tahoma", 22},
           {"DEFAULT", 16, false, "Tahoma", "Tahoma", 18},
           {kGulim, FONT_SIZE_LARGE, true, "Tahoma", "Tahoma", 30},
           {kGulim, FONT_SIZE_SMALL, true, "Tahoma", "Tahoma", 20}});
  } else {
    check({{"DEFAULT", 16, false, kGulim, kGulim, 16}, {kGulim, FONT_SIZE_LARGE, true, kGulim, kGulim, 28}});
  }
}

TEST_F(BUILD_SUITE(Fonts), OnOtherHandsetsOnlyTheDefaultFaceChanges) {
  useHandset("SS", "M7");
  const char* fallback = getDefaultFontName();
  check({{"DEFAULT", 16, false, kGulim, kGulim, 16},
         {"Tahoma", 12, false, "Tahoma", "Tahoma", 12},
         {"DEFAULT", FONT_SIZE_LARGE, true, kGulim, kGulim, 28},
         // A face the platform lacks: its name kept, the default face drawn.
         {"No Such Face", 17, false, "No Such Face", fallback, 17}});
}

// ---- the wheel -----------------------------------------------------------------------------------------------------

// A wheel in a resource is read as a component of a type without a reader: its container keeps the children read
// before it and reads no further, and the resource's other records are read whole. A type no build knows (99) is
// read the same way in both.
TEST(BUILD_SUITE(ComponentTypes), AWheelInAResourceIsReadAsATypeWithoutReader) {
  ASSERT_EQ(initClassTable(), 1);
  std::vector<unsigned char> bytes = SkinInMemory::bytesOf(WHEEL_FIXTURE);
  ASSERT_FALSE(bytes.empty());
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(bytes));
  struct Case {
    int record;
    std::vector<std::string> children;  // by class, the labels by text
  } cases[] = {{1, kStore ? std::vector<std::string>{"before"} : std::vector<std::string>{"before", "TWheel", "after"}},
               {3, {"before"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    TObjectRef<TComponent> root(skin.owner->getComponent(skin_format::makeId(40, c.record), false));
    ASSERT_FALSE(root.isNull());
    auto* container = dynamic_cast<TContainer*>(root.get());
    ASSERT_NE(container, nullptr);
    std::vector<std::string> seen;
    for (int i = 0; i < container->getComponentCount(); ++i) {
      TComponent* child = container->getComponent(i);
      auto* label = dynamic_cast<TLabel*>(child);
      seen.push_back(label ? str(label->getText()) : child->getClass()->name);
    }
    EXPECT_EQ(seen, c.children);
  }
  TObjectRef<TComponent> alone(skin.owner->getComponent(skin_format::makeId(40, 2), false));
  auto* label = dynamic_cast<TLabel*>(alone.get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(str(label->getText()), "alone");

  TResourceFileReader* file = skin.owner->findFile(skin_format::makeId(40, 0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(findClass("TWheel") == nullptr, kStore);
  EXPECT_EQ(TResourceFileReader::getComponentClass(79) == nullptr, kStore);
  EXPECT_EQ(file->createComponentReader(79) == nullptr, kStore);
  // The sliding tab and the media keep their readers and classes.
  for (int code : {101, 102}) {
    EXPECT_NE(file->createComponentReader(code), nullptr) << code;
    EXPECT_NE(TResourceFileReader::getComponentClass(code), nullptr) << code;
  }
  finalizeClassTable();
}

// ---- widgets on a window stack ------------------------------------------------------------------------------------

class Screen : public RecordingGraphics {
 public:
  TRectangle getBounds(int) override { return TRectangle(0, 0, 240, 320); }
};

class Quiet : public TApplication {
 public:
  void terminate() override {}
};

// Component events 32 (a value taken), by the component's tag.
class Events : public TNotificationHandler {
 public:
  bool note(TEvent* e) {
    seen.push_back(e->getComponentEventType());
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&Events::note), -1, 0, 32}, {nullptr, 0, 0, 0}};
    return map;
  }
  std::vector<int> seen;
};

TBackground* backgroundOf(int w, int h) {
  auto* b = new TBackground();
  TObjectRef<TImage> image(new SizedImage(w, h));
  b->setImage(image.get(), TMargin());
  return b;
}

class BUILD_SUITE(Widgets) : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startWithWindow("widgets");
    setMainWindowHandle(hs_test::plainWindow(u"store-main", u"main"));
    initTypeIDs();
    CJepGraphics::setGraphics(new Screen(), 0);
    app = new Quiet();
    app->addRef();
    TApplication::setTouchMode(true);
    stack = app->getWindowStack(0);
    window = new TWindow();
    window->setBounds(0, 0, 240, 320);
    window->getContentPane()->setBounds(0, 0, 240, 320);
    window->setNotificationHandler(&events);
    stack->push(window, nullptr);
    bytes = SkinInMemory::bytesOf(DEFAULT_SKIN);
    ASSERT_TRUE(skin.open(bytes));
  }
  void TearDown() override {
    window->setNotificationHandler(nullptr);
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::setGraphics(nullptr, 0);
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
    setMainWindowHandle(nullptr);
  }
  // A delegate of the class filled from the default skin's record of that class.
  template <class Ui>
  TObjectRef<Ui> fromSkin(int record) {
    TObjectRef<Ui> ui(new Ui());
    EXPECT_NE(skin.reader->getComponentUi(record, false, ui.get()), nullptr) << record;
    return ui;
  }

  Quiet* app = nullptr;
  TWindowStack* stack = nullptr;
  TWindow* window = nullptr;
  Events events;
  std::vector<unsigned char> bytes;
  SkinInMemory skin;
};

// The ids each delegate binds, whatever the record: bound ids answer, the others do not.
TEST_F(BUILD_SUITE(Widgets), SkinPropertyIdsOfTheLabelTextFieldAndImageLabel) {
  struct Range {
    const char* what;
    TObjectRef<TComponentUi> ui;
    int low, high;
    std::vector<int> unbound;
  };
  TObjectRef<MrxsUiLabel> label = fromSkin<MrxsUiLabel>(0x40000A);
  TObjectRef<MrxsUiImageLabel> image = fromSkin<MrxsUiImageLabel>(0x400019);
  TObjectRef<MrxsUiTextField> text = fromSkin<MrxsUiTextField>(0x40000E);
  std::vector<Range> ranges =
      kStore ? std::vector<Range>{{"label", label.get(), 10000, 10012, {10000, 10009}},
                                  {"image label", image.get(), 25000, 25005, {25000}},
                                  {"text field", text.get(), 14000, 14036, {14000}}}
             : std::vector<Range>{{"label", label.get(), 10000, 10012, {10011, 10012}},
                                  {"image label", image.get(), 25000, 25005, {25005}},
                                  {"text field", text.get(), 14000, 14036, {14036}}};
  for (const Range& r : ranges)
    for (int id = r.low; id <= r.high; ++id) {
      bool expectBound = std::find(r.unbound.begin(), r.unbound.end(), id) == r.unbound.end();
      EXPECT_EQ(r.ui->getProperty(id) != nullptr, expectBound) << r.what << " " << id;
    }

  // The record's values under each build's numbers: the label's ticker step and line height, the text field's
  // symbol dialog title and first mode label.
  const int step = kStore ? 10008 : 10000, lineHeight = kStore ? 10011 : 10009;
  ASSERT_NE(label->getProperty(step), nullptr);
  EXPECT_EQ(*static_cast<int*>(label->getProperty(step)), 3);
  int nine = 9;
  EXPECT_TRUE(label->assignProperty(lineHeight, &nine));
  EXPECT_EQ(label->lineHeight(), 9);

  TObjectRef<TTextField> field(new TTextField());
  field->setComponentUi(text.get(), true);
  const int title = kStore ? 14024 : 14000, korean = kStore ? 14025 : 14002;
  EXPECT_EQ(str(field->getSkinText(title)), cp949("기호"));
  EXPECT_EQ(str(field->getSkinText(korean)), cp949("한글"));
  // A record under the store's number sets what the shared one sets, and the field asks for it there.
  TString named = ts(cp949("기호표"));
  EXPECT_EQ(text->assignProperty(title, &named), true);
  EXPECT_EQ(str(field->getSkinText(TTextField::PROP_DIALOG_TITLE)), cp949("기호표"));
  if (kStore) {
    TString other("other");
    EXPECT_FALSE(text->assignProperty(14000, &other));
    EXPECT_EQ(str(field->getSkinText(TTextField::PROP_DIALOG_TITLE)), cp949("기호표"));
  }
}

TEST_F(BUILD_SUITE(Widgets), KeypadTitleOfTextFieldsTextAreasAndSearchFields) {
  std::vector<TObjectRef<TTextField>> fields{TObjectRef<TTextField>(new TTextField()),
                                             TObjectRef<TTextField>(new TTextArea()),
                                             TObjectRef<TTextField>(new TSearchField())};
  TEvent down = touch(TEvent::TOUCH_DOWN, 100, 15), up = touch(TEvent::TOUCH_UP, 100, 15);
  for (size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(i);
    TTextField* f = fields[i].get();
    f->setBounds(10, 10, 200, 30);
    f->setFocusable(true);
    window->add(f);
    window->getContentPane()->setFocusedIndex(window->getContentPane()->getComponentCount() - 1);
    struct Step {
      const char* set;  // null: leave the title as it is
      std::string handed;
    } steps[] = {{nullptr, ""},
                 {"E-mail", kStore ? "E-mail" : ""},
                 {"", ""},
                 {"\xC0\xCC\xB8\xDE\xC0\xCF", kStore ? "\xC0\xCC\xB8\xDE\xC0\xCF" : ""}};
    for (const Step& s : steps) {
      if (s.set) f->setKeypadTitle(TString(s.set));
      g_keypad = KeypadCall();
      JEPPL_setKeypadExecuted(0);
      f->handleTouchEvent(&down);
      f->handleTouchEvent(&up);
      ASSERT_EQ(g_keypad.calls, 1);
      EXPECT_EQ(g_keypad.title, s.handed);
      JEPPL_setKeypadOwner(nullptr);
    }
    // The getter hands out a copy.
    TString copy = f->getKeypadTitle();
    copy += "!";
    EXPECT_EQ(str(f->getKeypadTitle()), "\xC0\xCC\xB8\xDE\xC0\xCF");
    window->getContentPane()->remove(f);
  }
}

TEST_F(BUILD_SUITE(Widgets), MessageBoxButtonsByType) {
  struct Case {
    int type;
    const char* label;
    bool shown;
  } cases[] = {{1, "확인", true}, {5, "취소", true}, {6, kStore ? "" : "취소", !kStore}, {7, "확인", true},
               {10, "취소", true}};
  TObjectRef<TMessageBox> box(new TMessageBox());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    box->setType(c.type);
    EXPECT_EQ(box->getButtonCount(), 1);
    auto* button = dynamic_cast<TButton*>(box->getPart(TMessageBox::PART_BUTTON1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(str(button->getText()), cp949(c.label));
    EXPECT_EQ(button->isVisible(), c.shown);
    EXPECT_EQ(button->isFocusable(), c.shown);
  }
}

TEST_F(BUILD_SUITE(Widgets), MessageBoxKeepsTheEffectOfItsLastAnimatedOpening) {
  TObjectRef<TMessageBox> box(new TMessageBox(1, TString("M"), TString("T")));
  box->setBounds(20, 100, 200, 120);
  auto lastEffect = [&]() -> TObjectRef<TObject> {
    TAnimator* animator = box->getAnimator();
    TObjectVector* effects = animator ? animator->getEffects() : nullptr;
    if (!effects || effects->size() == 0) return TObjectRef<TObject>();
    return TObjectRef<TObject>(dynamic_cast<TObject*>(effects->elementAt(effects->size() - 1)));
  };
  box->open(stack, true);
  TObjectRef<TObject> first = lastEffect();
  ASSERT_FALSE(first.isNull());
  // The box's own reference is what the store's build adds.
  ASSERT_TRUE(port_fixture::pumpUntil([&] { return box->getAnimator()->getRunningCount() == 0; }, 20000));
  EXPECT_EQ(first->refCount(), kStore ? 2 : 1);
  stack->pop(nullptr, true);

  // Opened without an effect: the kept one stays.
  box->open(stack, false);
  EXPECT_EQ(first->refCount(), kStore ? 2 : 1);
  stack->pop(nullptr, true);

  // A second animated opening replaces it.
  box->open(stack, true);
  TObjectRef<TObject> second = lastEffect();
  ASSERT_FALSE(second.isNull());
  ASSERT_NE(second.get(), first.get());
  ASSERT_TRUE(port_fixture::pumpUntil([&] { return box->getAnimator()->getRunningCount() == 0; }, 20000));
  EXPECT_EQ(first->refCount(), 1);
  EXPECT_EQ(second->refCount(), kStore ? 2 : 1);
  stack->pop(nullptr, true);
}

TEST_F(BUILD_SUITE(Widgets), TabSpinTickerAndEllipsis) {
  TObjectRef<TTab> tab(new TTab());
  TSpin* spin = tab->getSpin();
  ASSERT_NE(spin, nullptr);
  EXPECT_TRUE(spin->isFocusable());
  EXPECT_EQ(spin->getScrollMode(), kStore ? 2 : 4);
  EXPECT_EQ(spin->isEllipsisEnabled(), !kStore);
  TString mark;
  EXPECT_TRUE(spin->getTextProperty("tab.spin", mark));
  EXPECT_EQ(str(mark), "true");
}

// A slider 110 wide with a 10-pixel thumb and no inset: a touch at x gives the value x - 5 over 0 to 100.
TEST_F(BUILD_SUITE(Widgets), SliderTouchesBeyondTheTrack) {
  TObjectRef<MrxsUiSlider> ui(new MrxsUiSlider());
  TObjectRef<TImage> thumb(new SizedImage(10, 10));
  ASSERT_TRUE(ui->assignProperty(MrxsUiSlider::kThumb, thumb.get()));
  TObjectRef<TSlider> slider(new TSlider());
  slider->setBounds(10, 10, 110, 20);
  slider->setComponentUi(ui.get(), true);
  slider->setTag(5);
  window->add(slider.get());
  struct Case {
    int x;
    int value;   // afterwards
    int events;  // component events 32
  } cases[] = {{80, 75, 1},
               {80, 75, 0},
               {30, 25, 1},
               {200, kStore ? 25 : 100, kStore ? 0 : 1},
               {-50, kStore ? 25 : 0, kStore ? 0 : 1},
               {55, 50, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    events.seen.clear();
    slider->setThumbPosition(c.x);
    EXPECT_EQ(slider->getValue(), c.value);
    EXPECT_EQ(static_cast<int>(events.seen.size()), c.events);
    EXPECT_FALSE(slider->isValueDriven());
  }
  window->getContentPane()->remove(slider.get());
}

// A list as tall as its rows inside a pane whose content is taller: a drag that starts on the list and stays on it
// moves the pane in the store's build (the list has nothing to drag), and only the list's own content in the widget
// host's, where the pane takes the drag over once the finger leaves the list.
TEST_F(BUILD_SUITE(Widgets), DragOnAListThatFitsInsideAScrollingPane) {
  TObjectRef<TScrollPane> pane(new TScrollPane());
  pane->setBounds(0, 0, 240, 200);
  pane->setFocusable(true);
  TObjectRef<TList> list(new TList());
  list->setBounds(0, 50, 240, 120);
  list->setFocusable(true);
  for (int i = 0; i < 3; ++i) {
    TObjectRef<TContainer> row(new TContainer());
    row->setBounds(0, 0, 240, 40);
    row->setFocusable(true);
    list->addItem(row.get(), i, i, true);
  }
  for (int i = 0; i < 3; ++i) list->getComponent(i)->setBounds(0, i * 40, 240, 40);
  pane->add(list.get());
  TObjectRef<TLabel> below(new TLabel());
  below->setBounds(0, 300, 240, 100);
  pane->add(below.get());
  window->add(pane.get());
  auto touch = [&](int type, int y) {
    TEvent e;
    e.setTouchEvent(type, CJepPoint(120, y));
    stack->dispatchEvent(&e);
  };
  // Down on the middle row, 25 and then 40 pixels up, all of it on the list; the finger rests and lifts.
  touch(TEvent::TOUCH_DOWN, 100);
  touch(TEvent::TOUCH_MOVED, 75);
  touch(TEvent::TOUCH_MOVED, 60);
  EXPECT_EQ(pane->getScrollPosition().y, kStore ? 40 : 0);
  EXPECT_EQ(list->getScrollPosition().y, kStore ? 0 : 40);
  touch(TEvent::TOUCH_MOVED, 60);
  touch(TEvent::TOUCH_UP, 60);
  EXPECT_EQ(pane->getScrollPosition().y, kStore ? 40 : 0);

  // A strip that scrolls across, its one picture as wide as itself, keeps a drag across it in both builds: the
  // pane around it scrolls the other way, and would take the drag for a tap.
  pane->setScrollPosition(CJepPoint(0, 0));
  list->setScrollPosition(CJepPoint(0, 0));
  TObjectRef<TScrollPane> strip(new TScrollPane());
  strip->setBounds(0, 0, 240, 45);
  strip->setFocusable(true);
  strip->setScrollDirection(1);
  TObjectRef<TLabel> picture(new TLabel());
  picture->setBounds(0, 0, 240, 45);
  picture->setFocusable(true);
  strip->add(picture.get());
  pane->add(strip.get());
  auto across = [&](int type, int x) {
    TEvent e;
    e.setTouchEvent(type, CJepPoint(x, 20));
    stack->dispatchEvent(&e);
  };
  across(TEvent::TOUCH_DOWN, 200);
  across(TEvent::TOUCH_MOVED, 170);
  across(TEvent::TOUCH_MOVED, 150);
  EXPECT_EQ(strip->getScrollPosition().x, 50);
  EXPECT_EQ(pane->getScrollPosition().y, 0);
  across(TEvent::TOUCH_UP, 150);
  window->getContentPane()->remove(pane.get());
}

// ---- delegates ---------------------------------------------------------------------------------------------------

TEST_F(BUILD_SUITE(Widgets), ImageLabelBackgroundOfAFocusedPart) {
  TObjectRef<MrxsUiImageLabel> ui(new MrxsUiImageLabel());
  TObjectRef<TBackground> disabled(backgroundOf(2, 2)), normal(backgroundOf(3, 3)), focused(backgroundOf(4, 4));
  ASSERT_TRUE(ui->assignProperty(MrxsUiImageLabel::kDisabledBackground, disabled.get()));
  ASSERT_TRUE(ui->assignProperty(MrxsUiImageLabel::kFocusableBackground, normal.get()));
  ASSERT_TRUE(ui->assignProperty(MrxsUiImageLabel::kFocusedBackground, focused.get()));
  TObjectRef<TButton> button(new TButton(TString("B")));
  button->setBounds(10, 10, 60, 30);
  window->add(button.get());
  button->setFocusable(true);
  window->getContentPane()->setFocusedIndex(window->getContentPane()->getComponentCount() - 1);
  ASSERT_TRUE(button->isFocused());
  struct Case {
    bool enabled, touchMode, pressed;
    TBackground* shown;
  } cases[] = {{false, true, false, kStore ? normal.get() : disabled.get()},
               {false, false, false, kStore ? focused.get() : disabled.get()},
               {true, true, false, normal.get()},
               {true, false, false, focused.get()},
               {true, true, true, focused.get()},
               {false, true, true, focused.get()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.touchMode) + std::to_string(c.pressed));
    button->setEnabled(c.enabled);
    TApplication::setTouchMode(c.touchMode);
    button->setPressed(c.pressed, false);
    EXPECT_EQ(ui->getBackground(button.get()), c.shown);
  }
  button->setPressed(false, false);
  window->getContentPane()->remove(button.get());
}

// Notes where images are drawn.
class Drawing : public Screen {
 public:
  void drawImage(const CJepPoint& at, TImage* image, IBackgroundAnimationTarget*, int) override {
    drawn.push_back({at.x, at.y, image});
  }
  struct Drawn {
    int x, y;
    TImage* image;
  };
  std::vector<Drawn> drawn;
};

TEST_F(BUILD_SUITE(Widgets), TitleButtonOfADisabledTitle) {
  TObjectRef<MrxsUiTitle> ui(new MrxsUiTitle());
  TObjectRef<TImage> button(new SizedImage(20, 10));
  int margin = 6;
  ASSERT_TRUE(ui->assignProperty(73000, button.get()));
  ASSERT_TRUE(ui->assignProperty(73002, &margin));
  TObjectRef<TTitle> title(new TTitle());
  title->setBounds(0, 0, 240, 40);
  title->setFocusable(true);
  title->setComponentUi(ui.get(), true);
  struct Case {
    bool enabled, touchMode, drawn;
  } cases[] = {{true, true, true}, {false, true, kStore}, {true, false, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.touchMode));
    title->setEnabled(c.enabled);
    TApplication::setTouchMode(c.touchMode);
    Drawing g;
    EXPECT_TRUE(ui->paint(title.get(), &g));
    int found = 0;
    for (const auto& d : g.drawn)
      if (d.image == button.get()) {
        ++found;
        EXPECT_EQ(d.x, 240 - 6 - 20);
        EXPECT_EQ(d.y, 15);
      }
    EXPECT_EQ(found, c.drawn ? 1 : 0);
  }
}

// The message's height after the layout, with 50000 at 4 and the other spacing value as given.
TEST_F(BUILD_SUITE(Widgets), MessageBoxHeightLeavesOutTheSecondSpacingValue) {
  auto messageHeight = [&](int reserve) {
    TObjectRef<MrxsUiMessageBox> ui(new MrxsUiMessageBox());
    int buttonHeight = 4, width = 120, lineHeight = 20;
    ui->assignProperty(MrxsUiMessageBox::kButtonHeight, &buttonHeight);
    ui->assignProperty(MrxsUiMessageBox::kBottomReserve, &reserve);
    ui->assignProperty(MrxsUiMessageBox::kOneButtonWidth, &width);
    ui->assignProperty(MrxsUiMessageBox::kMessageLineHeight, &lineHeight);
    TObjectRef<TMessageBox> box(new TMessageBox(1));
    box->setCentered(false);
    box->setText(TString("M"));
    box->setBounds(0, 100, 200, 150);
    box->setComponentUi(ui.get(), true);
    box->open(stack, false);
    ui->layout(box.get());
    int h = box->getPart(TMessageBox::PART_MESSAGE)->getBounds().getHeight();
    stack->pop(nullptr, true);
    return h;
  };
  int without = messageHeight(0), with = messageHeight(10);
  ASSERT_GT(without, 10);
  EXPECT_EQ(without - with, kStore ? 0 : 10);
}

TEST_F(BUILD_SUITE(Widgets), SpinTextIsNotCut) {
  TObjectRef<MrxsUiSpin> ui = fromSkin<MrxsUiSpin>(0x40001D);
  TObjectRef<TSpin> spin(new TSpin());
  spin->setBounds(0, 0, 80, 30);
  spin->setEllipsisEnabled(true);
  spin->setText(TString("a text far too long for so narrow a spin"));
  spin->setComponentUi(ui.get(), true);
  EXPECT_TRUE(ui->layout(spin.get()));
  std::string cut = str(spin->getEllipsisText());
  if (kStore) {
    EXPECT_EQ(cut, "");
  } else {
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut.substr(cut.size() - 2), "..");
  }
  TString applied;
  EXPECT_TRUE(spin->getTextProperty("scrollPane.outlineMargin", applied));
  EXPECT_EQ(str(applied), "applied");
}

TEST_F(BUILD_SUITE(Widgets), LabelCutKeepsOrSetsTheLayoutMark) {
  TObjectRef<MrxsUiLabel> ui = fromSkin<MrxsUiLabel>(0x40000A);
  TObjectRef<TLabel> label(new TLabel(TString("a text far too long for so narrow a label")));
  label->setBounds(0, 0, 60, 20);
  label->setEllipsisEnabled(true);
  label->getTextModel()->setFont(ui->font());
  label->getTextModel()->setLayoutNeeded(false);
  ASSERT_TRUE(MrxsUiLabel::computeCutText(label.get(), TRectangle(0, 0, 60, 20)));
  EXPECT_NE(str(label->getEllipsisText()), "");
  EXPECT_EQ(label->getTextModel()->isLayoutNeeded(), !kStore);
}

TEST_F(BUILD_SUITE(Widgets), SliderAtItsMinimumAfterASetValue) {
  TObjectRef<MrxsUiSlider> ui(new MrxsUiSlider());
  TObjectRef<TImage> thumb(new SizedImage(10, 10));
  TObjectRef<TBackground> fill(backgroundOf(4, 4));
  ASSERT_TRUE(ui->assignProperty(MrxsUiSlider::kThumb, thumb.get()));
  ASSERT_TRUE(ui->assignProperty(MrxsUiProgressBar::kFill, fill.get()));
  TObjectRef<TBackground> bar(backgroundOf(4, 6));
  ASSERT_TRUE(ui->assignProperty(MrxsUiProgressBar::kBar, bar.get()));
  TObjectRef<TSlider> slider(new TSlider());
  slider->setBounds(0, 0, 110, 20);
  slider->setComponentUi(ui.get(), true);
  auto empty = [&] {
    TRectangle r = ui->sliderFillRect(slider.get());
    return r.getX() == 0 && r.getY() == 0 && r.getWidth() == 0 && r.getHeight() == 0;
  };
  ASSERT_EQ(slider->getValue(), slider->getMinimum());
  EXPECT_FALSE(empty()) << "never set";
  slider->setValue(slider->getMinimum());
  EXPECT_EQ(empty(), kStore);
  slider->setValue(slider->getMinimum() + 1);
  EXPECT_FALSE(empty());
}

#ifdef ROTEL_STORE_BUILD
// The store's rule for the text position under a touch, on a field 100 wide with margins of 5 on both sides.
TEST_F(BUILD_SUITE(Widgets), TextPositionUnderATouchFollowsTheScrollAndTheMargin) {
  TObjectRef<MrxsUiTextField> ui = fromSkin<MrxsUiTextField>(0x40000E);
  ASSERT_NE(ui->font(), nullptr);
  TMargin m(5, 2, 5, 2);
  ASSERT_TRUE(ui->assignProperty(MrxsUiTextField::kMargin, &m));
  TObjectRef<TTextField> field(new TTextField());
  field->setMaxLength(200);
  field->setBounds(0, 0, 100, 24);
  field->setComponentUi(ui.get(), true);
  auto width = [&](const std::string& s) { return ui->font()->getStringWidth(s.c_str(), static_cast<int>(s.size())); };
  // The first position whose prefix reaches the width.
  auto reaching = [&](const std::string& s, int target) {
    int p = 0;
    while (p < static_cast<int>(s.size()) && width(s.substr(0, static_cast<size_t>(p))) < target) ++p;
    return p;
  };
  EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(50, 10)), 0) << "empty";

  std::string wide;
  while (width(wide) < 200) wide += "ab";
  field->setText(ts(wide));
  field->getTextModel()->setScrollX(30, true);
  struct Case {
    int x, target;
  } scrolled[] = {{5, 30}, {2, 30}, {50, 75}, {98, 120}, {95, 120}};
  for (const Case& c : scrolled)
    EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(c.x, 10)), reaching(wide, c.target)) << c.x;

  std::string narrow;
  while (width(narrow + "a") <= 40) narrow += "a";
  field->setText(ts(narrow));
  field->setAlignment(2);
  int w = width(narrow), start = 5 + (90 - w) / 2;
  EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(start, 10)), 0);
  EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(start + w, 10)), static_cast<int>(narrow.size()));
  EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(start + 20, 10)), reaching(narrow, 20));
  EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(2, 10)), 0);
  EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(99, 10)), static_cast<int>(narrow.size()));

  // A double-byte character is stepped over whole.
  field->setAlignment(0);
  std::string korean = cp949("가나다라");
  field->setText(ts(korean));
  int at = ui->containsPoint(field.get(), CJepPoint(5 + width(cp949("가")) + 1, 10));
  EXPECT_EQ(at, 4);

  // Without a font: the text's length.
  TObjectRef<MrxsUiTextField> bare(new MrxsUiTextField());
  field->setText(TString("abc"));
  EXPECT_EQ(bare->containsPoint(field.get(), CJepPoint(50, 10)), 3);
}
#endif

}  // namespace
