// The text model over the handset's real fonts: layout of single and wrapped lines, line lookup, hit test, caret
// rectangles, editing on the model and on a separate string, drawing with its edges, and the cases that must not
// hang, split a double-byte character or read past the text. Korean texts are made from UTF-8 with iconv.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "jep_graphics.h"
#include "korean_text.h"
#include "object_ref.h"
#include "port_fixture.h"
#include "recording_graphics.h"
#include "t_font.h"
#include "t_text_model.h"

namespace {

// A CP949 text from UTF-8.
std::string kr(const std::string& utf8) { return korean_text::cp949(utf8); }
using korean_text::decodes;

class TextModel : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startWithWindow("text");
    font = new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN);
    ASSERT_GT(font->getHeight(), 0);
    ASSERT_GT(width(kr("가")), 0);
    model = TTextModelEx::create();
    ASSERT_TRUE(model->setFont(font.get()));
  }
  int width(const std::string& s) const { return font->getStringWidth(s.data(), static_cast<int>(s.size())); }
  void set(const std::string& text, bool multiline, int boundsWidth, uint32_t alignment = 0x11) {
    model->reset();
    model->setFont(font.get());
    model->setText(TString(text.c_str()), true);
    model->setMultiline(multiline);
    model->setAlignment(alignment);
    model->setBounds(TRectangle(10, 20, boundsWidth, 200));
  }
  std::vector<std::pair<int, int>> lines() {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < model->getLineCount(); ++i) out.emplace_back(model->getLine(i)->start, model->getLine(i)->end);
    return out;
  }
  TObjectRef<TFont> font;
  TObjectRef<TTextModelEx> model;
};

using Lines = std::vector<std::pair<int, int>>;

TEST_F(TextModel, LayoutOfTheEdgeCases) {
  std::string ga4 = kr("가나다라");
  struct Case {
    const char* name;
    std::string text;
    bool multiline;
    int boundsWidth;
    Lines expected;
  } cases[] = {
      {"empty single line still has one line", "", false, 100, {{0, -1}}},
      {"empty multi-line has none", "", true, 100, {}},
      {"single line stops at the break", "ab\ncd", false, 100, {{0, 1}}},
      {"empty line between two breaks", "a\n\nb", true, 100, {{0, 0}, {2, 1}, {3, 3}}},
      {"CR LF counts as one break", "a\r\nb", true, 100, {{0, 0}, {3, 3}}},
      {"no empty last line after a final break", "ab\n", true, 100, {{0, 1}}},
      {"wrapped by character, two per line", ga4, true, width(kr("가나")), {{0, 3}, {4, 7}}},
      {"narrower than one character: one per line", kr("가a나"), true, 1, {{0, 1}, {2, 2}, {3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.text, c.multiline, c.boundsWidth);
    EXPECT_EQ(lines(), c.expected);
  }
  // The single line's width is the whole text's, also past the break, and centring uses it.
  set("ab\ncd", false, 100, 2);
  EXPECT_EQ(model->getLineWidth(0), width("ab\ncd"));
  EXPECT_EQ(model->getLine(0)->x, (100 - width("ab\ncd")) / 2);
  // Empty single line: width -1, height of one line.
  set("", false, 100);
  EXPECT_EQ(model->getLineWidth(0), -1);
  EXPECT_EQ(model->getTextHeight(), model->getLineHeight(0));
  EXPECT_EQ(model->getLineHeight(0), font->getHeight());
  // Position 2 of "a\n\nb" is on the empty line.
  set("a\n\nb", true, 100);
  EXPECT_EQ(model->getLineAt(2), 1);
  EXPECT_EQ(model->getLineAt(99), 2);
  EXPECT_EQ(model->getLineAt(-3), 0);
  EXPECT_EQ(model->getTextHeight(), 3 * (model->getLineHeight(0) + model->getLineGap()) - model->getLineGap());
  EXPECT_EQ(model->getLineGap(), font->getHeight() / 5);
}

TEST_F(TextModel, AlignmentAndLazyLayout) {
  // Alignment 0 puts a single line at the left but right-aligns wrapped lines; 0x11 is left in both modes.
  struct Case {
    uint32_t alignment;
    bool multiline;
    int x;  // -1: right-aligned
  } cases[] = {{0, false, 0}, {0, true, -1}, {0x11, false, 0}, {0x11, true, 0}, {4, false, -1}, {2, true, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment * 2 + c.multiline);
    set("abc", c.multiline, 100, c.alignment);
    int free = 100 - width("abc");
    EXPECT_EQ(model->getLine(0)->x, c.x == -1 ? free : c.x == -2 ? free / 2 : c.x);
  }
  // A new height with the same width keeps the layout.
  set("abc", true, 100);
  model->getLineCount();
  model->setBounds(TRectangle(10, 20, 100, 5));
  EXPECT_FALSE(model->isLayoutNeeded());
  model->setBounds(TRectangle(10, 20, 101, 5));
  EXPECT_TRUE(model->isLayoutNeeded());
  // setText without the mark leaves the layout alone.
  model->getLineCount();
  model->setText(TString("other"), false);
  EXPECT_FALSE(model->isLayoutNeeded());
}

TEST_F(TextModel, HitTestAndCaret) {
  // Past the end of a wrapped line: the start of its last character, double-byte too.
  std::string text = kr("가나다라");
  set(text, true, width(kr("가나")));
  EXPECT_EQ(model->getPositionAt(0, 1000), 2);
  EXPECT_EQ(model->getPositionAt(1, 1000), 8);
  EXPECT_EQ(model->getPositionAt(2, 1000), 8);  // the line count means the last line
  EXPECT_EQ(model->getPositionAt(0, 0), 0);
  EXPECT_EQ(model->getPositionAt(0, width(kr("가")) + 1), 2);
  // On a line ended by a break: the break's position.
  set("ab\ncd", true, 100);
  EXPECT_EQ(model->getPositionAt(0, 1000), 2);
  // Caret of an empty single line: alignment offset, centred vertically, h / 2 wide.
  int h = font->getHeight();
  set("", false, 100, 2);
  model->setLineHeight(h + 6);
  EXPECT_EQ(model->getCharRect(0), TRectangle(50, 3, h / 2, h));
  // A text ending in a break: the final caret sits on the last line after everything from its start.
  set("ab\ncd\n", true, 100);
  EXPECT_EQ(model->getCharRect(6), TRectangle(width("cd\n"), model->getLine(1)->y, h / 2, h));
  EXPECT_EQ(model->getCharRect(4), TRectangle(width("c"), model->getLine(1)->y, width("d"), h));
  EXPECT_EQ(model->getCharRect(7), TRectangle());
  // Multi-line text that was never laid out (no area): no caret. Lines of an earlier text do not survive a text
  // change while the bounds have no area; for the same text they stay.
  set("abc", true, 0);
  EXPECT_EQ(model->getCharRect(1), TRectangle());
  set(kr("가나다라"), true, 100);
  ASSERT_EQ(model->getLineCount(), 1);
  model->setBounds(TRectangle(0, 0, 0, 0));
  EXPECT_EQ(model->getLineCount(), 1);
  model->setText(TString("ab"), true);
  EXPECT_EQ(model->getLineCount(), 0);
  EXPECT_TRUE(model->getLineText(0).isEmpty());
}

TEST_F(TextModel, EditingAndPositions) {
  struct Case {
    const char* name;
    int length, insert, maximum;
    bool ok;
  } cases[] = {{"over the maximum", 15, 3, 17, false}, {"at the maximum", 15, 3, 18, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->setText(TString(std::string(static_cast<size_t>(c.length), 'x').c_str()), true);
    model->setMaxLength(c.maximum);
    EXPECT_EQ(model->insertText("abc", 4, 3), c.ok);
    EXPECT_EQ(model->text().length(), c.ok ? c.length + 3 : c.length);
    EXPECT_EQ(model->getRun(0)->length, model->text().length());
  }
  // The maximum holds for the bytes really inserted, not the count claimed.
  model->setText(TString("abc"), true);
  model->setMaxLength(5);
  EXPECT_FALSE(model->insertText("defgh", 0, 1));
  EXPECT_TRUE(model->insertText("de", 3, 2));
  EXPECT_STREQ(model->text().c_str(), "abcde");
  EXPECT_FALSE(model->insertText("x", 6, 1));
  EXPECT_FALSE(model->insertText("x", 0, 0));

  model->setText(TString("abcd"), true);
  EXPECT_FALSE(model->removeText(1, 1));
  EXPECT_FALSE(model->removeText(1, 5));
  EXPECT_TRUE(model->removeText(3, 1));
  EXPECT_STREQ(model->text().c_str(), "ad");
  EXPECT_TRUE(model->removeText(0, 2));
  EXPECT_TRUE(model->text().isEmpty());

  // Characters: a trailing lone lead byte is one byte; nothing reads past the text.
  std::string text = "a" + kr("가") + "b\xB0";
  model->setText(TString(text.c_str()), true);
  struct Pos {
    int at, prev, next, size;
  } positions[] = {{0, 0, 1, 1}, {1, 0, 3, 2}, {2, 1, 3, 2}, {3, 1, 4, 1},
                   {4, 3, 5, 1}, {5, 4, 5, 0}, {6, 6, 6, 0}, {-1, -1, -1, 0}};
  for (const Pos& p : positions) {
    SCOPED_TRACE(p.at);
    EXPECT_EQ(model->getPrevCharPos(p.at), p.prev);
    EXPECT_EQ(model->getNextCharPos(p.at), p.next);
    EXPECT_EQ(model->getCharSize(p.at), p.size);
  }
  // Removing before a position: the whole character, also past the end.
  EXPECT_EQ(model->removeCharBefore(99), 1);
  EXPECT_EQ(model->removeCharBefore(3), 2);
  EXPECT_EQ(model->text().length(), 2);
  EXPECT_EQ(model->removeCharBefore(0), 0);

  // The same rules on a separate string.
  TString s("abc");
  EXPECT_TRUE(TTextModel::removeString(s, 1, 1));
  EXPECT_STREQ(s.c_str(), "abc");
  EXPECT_TRUE(TTextModel::insertString(s, kr("가").c_str(), 1, 2, 5));
  EXPECT_FALSE(TTextModel::insertString(s, "z", 0, 1, 5));
  EXPECT_EQ(TTextModel::removeCharBefore(s, 3), 2);
  EXPECT_STREQ(s.c_str(), "abc");
}

TEST_F(TextModel, DrawsEdgesThenTextInTheCallersColour) {
  RecordingGraphics g;
  set("ab\ncd", false, 100, 0x11);
  model->setLineHeight(font->getHeight() + 4);
  struct Case {
    int effect, style;
    uint32_t edge;
    int dy;  // 0: no edge
  } cases[] = {{3, 0, 0, 0}, {0, 0, TTextModel::kDarkEdge, -1}, {1, 0, 0xFFFFFF, 1}, {3, 64, 0xFFFFFF, 1},
               {2, 0, 0x123456, -1}};
  font->setShadowColor(TColor(0x123456u));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect * 1000 + c.style);
    g.drawn.clear();
    model->setTextEffect(c.effect);
    model->getRun(0)->style = c.style;
    g.setColor(TColor(0xAA0000u));
    model->draw(&g);
    ASSERT_EQ(g.drawn.size(), c.dy ? 2u : 1u);
    const auto& text = g.drawn.back();
    EXPECT_EQ(text.text, "ab");
    EXPECT_EQ(text.colour, 0xAA0000u);
    EXPECT_EQ(text.x, 10);
    EXPECT_EQ(text.y, 22);
    if (c.dy) {
      EXPECT_EQ(g.drawn[0].colour, c.edge);
      EXPECT_EQ(g.drawn[0].y, 22 + c.dy);
      EXPECT_EQ(g.drawn[0].text, "ab\ncd");
    }
  }
  // Wrapped lines: the break lines are not drawn, lines below the clip are not either.
  model->setTextEffect(3);
  model->getRun(0)->style = 0;
  set("a\nb\nc", true, 100);
  g.drawn.clear();
  g.clip = TRectangle(0, 0, 1000, 20 + model->getLine(1)->y + 1);
  model->draw(&g);
  ASSERT_EQ(g.drawn.size(), 2u);
  EXPECT_EQ(g.drawn[1].text, "b");
  EXPECT_EQ(g.drawn[1].y, 20 + model->getLine(1)->y);
  // An empty text draws nothing.
  set("", false, 100);
  g.drawn.clear();
  model->draw(&g);
  EXPECT_TRUE(g.drawn.empty());
}

TEST_F(TextModel, RandomLayoutsKeepWholeCharactersInOrder) {
  // Random Korean and ASCII with line breaks, in widths from narrower than one character to wide: every line
  // decodes, lines follow each other and stay inside the text.
  std::mt19937 rng(7);
  const std::string pieces[] = {kr("가"), kr("한글"), kr("뷁"), "a", "W", " ", "\n", "\r\n", "12"};
  for (int round = 0; round < 60; ++round) {
    std::string text;
    int n = static_cast<int>(rng() % 80);
    for (int i = 0; i < n; ++i) text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    int boundsWidth = static_cast<int>(rng() % 120) + 1;
    SCOPED_TRACE(round);
    set(text, true, boundsWidth);
    int count = model->getLineCount();
    int previousEnd = -1;
    for (int i = 0; i < count; ++i) {
      const TTextLine* l = model->getLine(i);
      ASSERT_GE(l->start, previousEnd + 1);
      ASSERT_LE(l->end, static_cast<int>(text.size()) - 1);
      ASSERT_GE(l->end, l->start - 1);
      EXPECT_TRUE(decodes(text.substr(0, static_cast<size_t>(l->start))));
      std::string bytes = text.substr(static_cast<size_t>(l->start), static_cast<size_t>(l->end - l->start + 1));
      EXPECT_TRUE(decodes(bytes)) << bytes;
      previousEnd = l->end;
    }
  }
}

}  // namespace
