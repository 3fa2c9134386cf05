// The label and its skin delegate over the handset's real fonts: the ticker counted in timer ticks, line height
// and gap pairs, auto-size limits, the cut text, and the text colour the delegate paints with by state; the
// extended label's lines broken around its inset box, its fitted height, and the lines it draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korean_text.h"
#include "mrxs_ui_label.h"
#include "mrxs_ui_label_ex.h"
#include "object_ref.h"
#include "port_fixture.h"
#include "recording_graphics.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_label.h"
#include "t_label_ex.h"
#include "type_id.h"

namespace {

std::string kr(const std::string& utf8) { return korean_text::cp949(utf8); }

// Records the ticker's timer instead of arming it, and the events the label fires.
class TickedLabel : public TLabel {
 public:
  std::vector<int> armed;
  std::vector<int> events;
  bool running = false;
  void tick() {
    running = false;
    onTimer(this);
  }
  bool fireComponentEvent(TEvent* event) override {
    events.push_back(event->getComponentEventType());
    return true;
  }

 protected:
  void armScrollTimer(int ms) override {
    if (running) return;
    running = true;
    armed.push_back(ms);
  }
};

class LabelSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startWithWindow("labels");
    initTypeIDs();
    font = new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN);
    ASSERT_GT(font->getStringWidth("abc", 3), 0);
    ui = new MrxsUiLabel();
    ASSERT_TRUE(ui->assignProperty(MrxsUiLabel::kFont, font.get()));
    int step = 7, height = -1;
    ui->assignProperty(MrxsUiLabel::kScrollStep, &step);
    ui->assignProperty(MrxsUiLabel::kLineHeight, &height);
    ui->assignProperty(MrxsUiLabel::kLineGap, &height);
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 3; ++i) {
      TColor c(colours[i]);
      ui->assignProperty(MrxsUiLabel::kFocusedColour + 2 * i, &c);
    }
  }
  void TearDown() override {
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
  }
  int width(const std::string& s) const { return font->getStringWidth(s.data(), static_cast<int>(s.size())); }
  template <class L>
  TObjectRef<L> label(const std::string& text, int w, int h) {
    TObjectRef<L> l(new L());
    l->setText(TString(text.c_str()));
    l->setComponentUi(ui.get(), true);
    l->setBounds(0, 0, w, h);
    ui->layout(l.get());
    return l;
  }
  TObjectRef<TFont> font;
  TObjectRef<MrxsUiLabel> ui;
};

TEST_F(LabelSkin, TickerCountedInTimerTicks) {
  TApplication::setTouchMode(false);
  std::string text = "a rather long caption that does not fit";
  TObjectRef<TickedLabel> l(label<TickedLabel>(text, 60, 20));
  l->setFocusable(true);
  l->setScrollMode(1);  // entering from the right
  EXPECT_TRUE(l->armed.empty());
  l->setFocused(true);
  ASSERT_EQ(l->armed, std::vector<int>({800}));
  EXPECT_EQ(l->getScrollState(), TLabel::SCROLL_WAITING);
  l->tick();
  EXPECT_EQ(l->armed, std::vector<int>({800, 50}));
  EXPECT_EQ(l->getScrollState(), TLabel::SCROLL_RUNNING);
  EXPECT_EQ(l->getScrollOffset(), -60);
  // One step a tick until the text has passed, then it enters again from the right: event 32 once per pass.
  int lineWidth = l->getLineWidth(0), ticks = 0;
  while (l->events.empty() && ticks < 1000) {
    int before = l->getScrollOffset();
    l->tick();
    ++ticks;
    if (l->events.empty()) EXPECT_EQ(l->getScrollOffset(), before + 7);
  }
  EXPECT_EQ(ticks, (lineWidth + 60) / 7 + 1);
  EXPECT_EQ(l->events, std::vector<int>({TLabel::kTickerPassEvent}));
  EXPECT_EQ(l->getScrollOffset(), -60);
  EXPECT_EQ(l->armed.size(), static_cast<size_t>(2 + ticks));
  // A mode-2 ticker stops when the focus goes; a text that fits never starts.
  l->setFocused(false);
  EXPECT_EQ(l->getScrollState(), TLabel::SCROLL_IDLE);
  EXPECT_EQ(l->getScrollOffset(), 0);
  TObjectRef<TickedLabel> fits(label<TickedLabel>("ab", 60, 20));
  fits->setScrollMode(3);
  EXPECT_TRUE(fits->armed.empty());
  // Without a delegate the step is 0.
  TObjectRef<TickedLabel> bare(new TickedLabel());
  bare->setText(TString(text.c_str()));
  bare->setBounds(0, 0, 60, 20);
  bare->setScrollMode(3);
  bare->tick();
  bare->tick();
  EXPECT_EQ(bare->getScrollOffset(), 0);
  EXPECT_EQ(bare->getScrollState(), TLabel::SCROLL_RUNNING);
}

TEST_F(LabelSkin, LineHeightPairsAndAutoSizeLimits) {
  TObjectRef<TLabel> l(new TLabel());
  struct Step {
    int value;
    bool isExplicit;
    int expected;
  } steps[] = {{12, true, 12}, {16, false, 12}, {16, true, 16}};
  for (const Step& s : steps) {
    l->setLineHeight(s.value, s.isExplicit);
    l->setLineGap(s.value, s.isExplicit);
    EXPECT_EQ(l->getLineHeight(), s.expected);
    EXPECT_EQ(l->getLineGap(), s.expected);
  }
  // Auto-size: the width of the text between the minimum and the maximum bounds.
  struct Case {
    const char* text;
    int minimum, maximum, expected;
    bool changed;
  } cases[] = {{"abcdefghij", 10, 500, -1, true}, {"abcdefghij", 10, 30, 30, true}, {"a", 50, 500, 50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maximum);
    TObjectRef<TickedLabel> a(label<TickedLabel>(c.text, 50, 20));
    a->setMinimumBounds(TRectangle(0, 0, c.minimum, 20));
    a->setMaximumBounds(TRectangle(0, 0, c.maximum, 20));
    a->setAutoSize(true);
    EXPECT_EQ(a->validate(), c.changed);
    EXPECT_EQ(a->getBounds().getWidth(), c.expected < 0 ? width(c.text) : c.expected);
    EXPECT_EQ(a->events.size(), c.changed ? 1u : 0u);
  }
  TObjectRef<TLabel> fixed(label<TLabel>("abcdefghij", 5, 20));
  EXPECT_FALSE(fixed->validate());
}

TEST_F(LabelSkin, CutTextEndsInDotsAndNeverSplitsACharacter) {
  std::string text = kr("가나다라마바");
  struct Case {
    const char* name;
    int w;
    bool cut;
  } cases[] = {{"fits", width(text), false}, {"one pixel short", width(text) - 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TObjectRef<TLabel> l(new TLabel());
    l->setEllipsisEnabled(true);
    l->setText(TString(text.c_str()));
    l->setComponentUi(ui.get(), true);
    l->setBounds(0, 0, c.w, 20);
    ui->layout(l.get());
    std::string cut = l->getEllipsisText().c_str();
    if (!c.cut) {
      EXPECT_TRUE(cut.empty());
      continue;
    }
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut.substr(cut.size() - 2), "..");
    EXPECT_TRUE(korean_text::decodes(cut));
    EXPECT_LE(width(cut), c.w);
    // The cut form of this text goes when the text changes.
    l->setText(TString("x"));
    EXPECT_TRUE(l->getEllipsisText().isEmpty());
  }
  // In a width where the text less one character plus ".." is one pixel too wide, a whole character more goes.
  std::string head = kr("가나다");
  TObjectRef<TLabel> l(new TLabel());
  l->setEllipsisEnabled(true);
  l->setText(TString(text.c_str()));
  l->setComponentUi(ui.get(), true);
  l->setBounds(0, 0, width(head + "..") + width(kr("라")) - 1, 20);
  ui->layout(l.get());
  std::string cut = l->getEllipsisText().c_str();
  EXPECT_TRUE(korean_text::decodes(cut)) << cut;
  EXPECT_LE(width(cut), l->getBounds().getWidth());
  // A wrapped text shorter than its room less "가나다" is not cut.
  TObjectRef<TLabel> m(new TLabel());
  m->setEllipsisEnabled(true);
  m->setMultiline(true);
  m->setText(TString("ab"));
  m->setComponentUi(ui.get(), true);
  m->setBounds(0, 0, 100, 40);
  ui->layout(m.get());
  EXPECT_TRUE(m->getEllipsisText().isEmpty());
}

TEST_F(LabelSkin, TextColourByState) {
  struct Case {
    const char* name;
    bool enabled, focusable, focused, pressed, touch;
    const char* override;
    uint32_t colour;
  } cases[] = {
      {"touch, focused, not pressed", true, true, true, false, true, nullptr, 0x00FF00},
      {"touch, focused, pressed", true, true, true, true, true, nullptr, 0xFF0000},
      {"keys, focused", true, true, true, false, false, nullptr, 0xFF0000},
      {"enabled, not focusable", true, false, false, false, true, nullptr, 0x0000FF},
      {"disabled with a colour of its own", false, true, false, false, true, "255", 0x0000FF},
      {"disabled, own colour", false, true, false, false, true, "16711935", 0xFF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TApplication::setTouchMode(c.touch);
    TObjectRef<TLabel> l(label<TLabel>("ab", 100, 20));
    l->setFocusable(c.focusable);
    l->setEnabled(c.enabled);
    if (c.focused) l->setFocused(true);
    if (c.pressed) l->setPressed(true, false);
    if (c.override) l->putText("fontInfo.disabledFontColor", TString(c.override));
    RecordingGraphics g;
    EXPECT_TRUE(ui->paint(l.get(), &g));
    ASSERT_EQ(g.drawn.size(), 1u);
    EXPECT_EQ(g.drawn[0].colour, c.colour);
    EXPECT_EQ(g.drawn[0].text, "ab");
  }
}

// The default skin's label record read whole, and cut short by a record size that ends inside it: a short record
// leaves the delegate with every value it had, none half read.
TEST_F(LabelSkin, ShortRecordKeepsTheDelegatesValues) {
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  ASSERT_GT(file.size(), 100u);
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
  };
  // The size word of the label's record in the style section's index table.
  size_t directory = file[skin_format::kDirectoryAt] | file[skin_format::kDirectoryAt + 1] << 8, sizeAt = 0;
  int entries = (file[skin_format::kDirectorySizeAt] | file[skin_format::kDirectorySizeAt + 1] << 8) / 12;
  for (int i = 0; i < entries; ++i) {
    size_t e = directory + static_cast<size_t>(i) * 12;
    if (u32(e) != 8) continue;
    for (uint32_t k = 0; k < u32(e + 8); ++k)
      if (u32(u32(e + 4) + k * 12) == 0x40000Au) sizeAt = u32(e + 4) + k * 12 + 8;
  }
  ASSERT_NE(sizeAt, 0u);
  uint32_t whole = u32(sizeAt);
  struct Case {
    uint32_t size;
    bool read;
  } cases[] = {{whole, true}, {whole - 2, false}, {4 + 4 + 6 * 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    for (int i = 0; i < 4; ++i) file[sizeAt + static_cast<size_t>(i)] = static_cast<unsigned char>(c.size >> (8 * i));
    SkinInMemory skin;
    ASSERT_TRUE(skin.open(file));
    TObjectRef<MrxsUiLabel> fresh(new MrxsUiLabel());
    TComponentUi* styled = skin.reader->getComponentUi(0x40000A, false, fresh.get());
    EXPECT_EQ(styled != nullptr, c.read);
    EXPECT_EQ(fresh->font() != nullptr, c.read);
    EXPECT_EQ(fresh->textColour(mrxs_text::DISABLED).getValue(), c.read ? 0x8C8C8Cu : 0u);
    EXPECT_EQ(fresh->lineHeight(), c.read ? -1 : 0);
  }
}

}  // namespace

namespace {

// The lines of a laid-out extended label.
std::vector<std::string> linesOf(TLabelEx* label) {
  std::vector<std::string> out;
  TTextLineList* list = label->getLineList();
  for (int i = 0; list && i < list->count(); ++i) out.push_back(list->lineAt(i).c_str());
  return out;
}

}  // namespace

TEST_F(LabelSkin, ExtendedLabelLinesFlowAroundTheInsetBox) {
  TObjectRef<MrxsUiLabelEx> skin(new MrxsUiLabelEx());
  ASSERT_TRUE(skin->assignProperty(MrxsUiLabelEx::kFont, font.get()));
  int lineHeight = 16, gap = 4;
  TMargin margin(2, 3, 4, 5);
  skin->assignProperty(MrxsUiLabelEx::kLineHeight, &lineHeight);
  skin->assignProperty(MrxsUiLabelEx::kLineGap, &gap);
  skin->assignProperty(MrxsUiLabelEx::kMargin, &margin);
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};  // focused, text, disabled
  for (int i = 0; i < 3; ++i) {
    TColor c(colours[i]);
    skin->assignProperty(MrxsUiLabelEx::kFocusedColour + i, &c);
  }
  const int step = lineHeight + gap, margins = margin.top + margin.bottom;
  // A text area (the bounds less the margin) `area` wide.
  auto laidOut = [&](const std::string& text, int area, TRectangle box = TRectangle(), bool multiline = true) {
    TObjectRef<TLabelEx> l(new TLabelEx());
    l->setText(TString(text.c_str()));
    l->setInsetBox(box);
    l->setMultiline(multiline);
    l->setFocusable(true);
    l->setBounds(10, 20, area + margin.left + margin.right, 500);
    EXPECT_TRUE(skin->layout(l.get()));
    return l;
  };

  const std::string ga = kr("가"), na = kr("나"), da = kr("다"), ra = kr("라");
  struct Case {
    const char* name;
    std::string text;
    int area;
    std::vector<std::string> lines;
    int height;  // of the text, margins excluded
  } cases[] = {
      {"a line feed ends the first line", "abc\ndef", 1000, {"abc\n", "def"}, step + lineHeight},
      {"a closing line feed adds no empty line", "abc\n", 1000, {"abc\n"}, step},
      {"a last letter that does not fit stands alone", "abcde", width("abcd"), {"abcd", "e"}, step + lineHeight},
      {"two-byte characters stay whole", ga + na + da + ra, width(ga + na) + 1, {ga + na, da + ra},
       step + lineHeight},
      {"a character wider than the line keeps a line of its own", ga + "a", 1, {ga, "a"}, step + lineHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TObjectRef<TLabelEx> l(laidOut(c.text, c.area));
    EXPECT_EQ(linesOf(l.get()), c.lines);
    EXPECT_EQ(l->getBounds(), TRectangle(10, 20, c.area + margin.left + margin.right, c.height + margins));
  }

  // Beside a box 40 wide and 30 high the first two lines (tops 0 and 20) have 60 pixels; the third has 100.
  std::string text(60, 'm');
  TObjectRef<TLabelEx> flowing(laidOut(text, 100, TRectangle(0, 0, 40, 30)));
  std::vector<std::string> lines = linesOf(flowing.get());
  ASSERT_GE(lines.size(), 3u);
  const int m = width("m");
  for (int i = 0; i < 2; ++i) {
    EXPECT_LE(width(lines[i]), 60) << i;
    EXPECT_GT(width(lines[i]) + m, 60) << i;
  }
  EXPECT_GT(width(lines[2]), 60);
  EXPECT_LE(width(lines[2]), 100);
  RecordingGraphics g;
  EXPECT_FALSE(skin->paint(flowing.get(), &g));
  ASSERT_GE(g.drawn.size(), 3u);
  const int ax = 10 + margin.left, ay = 20 + margin.top;
  EXPECT_EQ(g.drawn[0].x, ax + 40);
  EXPECT_EQ(g.drawn[1].x, ax + 40);
  EXPECT_EQ(g.drawn[1].y, ay + step);
  EXPECT_EQ(g.drawn[2].x, ax);
  EXPECT_EQ(g.drawn[0].colour, 0x00FF00u);

  // A box as wide as the text area pushes the first line down by its height; the rest use the full width.
  TObjectRef<TLabelEx> under(laidOut("abc\ndef", 100, TRectangle(0, 0, 100, 25)));
  EXPECT_EQ(under->getBounds().getHeight(), 25 + step + lineHeight + margins);
  RecordingGraphics below;
  skin->paint(under.get(), &below);
  ASSERT_EQ(below.drawn.size(), 2u);
  EXPECT_EQ(below.drawn[0].y, ay + 25);
  EXPECT_EQ(below.drawn[0].text, "abc") << "the closing line feed is not drawn";
  EXPECT_EQ(below.drawn[1].x, ax);

  // Single-line: the height of one line whatever the lines, and only the first drawn, right of the box.
  TObjectRef<TLabelEx> single(laidOut("abcde", width("ab"), TRectangle(0, 0, 5, 5), false));
  EXPECT_EQ(linesOf(single.get()).size(), 3u);
  EXPECT_EQ(single->getBounds().getHeight(), lineHeight + margins);
  RecordingGraphics one;
  skin->paint(single.get(), &one);
  ASSERT_EQ(one.drawn.size(), 1u);
  EXPECT_EQ(one.drawn[0].x, ax + 5);

  // A disabled label draws in the disabled colour, focused or not.
  flowing->setFocused(true);
  flowing->setEnabled(false);
  RecordingGraphics disabled;
  skin->paint(flowing.get(), &disabled);
  ASSERT_FALSE(disabled.drawn.empty());
  EXPECT_EQ(disabled.drawn[0].colour, 0x0000FFu);

  // An empty text empties the list and leaves the height.
  flowing->setText(TString(""));
  int before = flowing->getBounds().getHeight();
  EXPECT_TRUE(skin->layout(flowing.get()));
  EXPECT_EQ(flowing->getLineList()->count(), 0);
  EXPECT_EQ(flowing->getBounds().getHeight(), before);
}
