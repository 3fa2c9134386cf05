// The text model of every text-bearing component: the text (Korean double-byte code page), its layout inside a
// rectangle as one line or as wrapped lines, geometric questions (line of a position, position under a point,
// caret rectangle, text height), byte-position editing and drawing through a graphics context. The model never
// paints a background, caret or selection; the delegates do, from the rectangles it answers.
//
// Every position is a byte offset. A byte of 0x80 or above starts a two-byte character, except as the text's last
// byte, where it stands alone: no operation reads past the text or splits a character.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry.h"
#include "object.h"
#include "object_ref.h"
#include "t_font.h"

class CJepGraphics;

// One laid-out line: bytes start..end (inclusive; an empty line has end = start - 1, and the line-break bytes
// that end a line are never part of it), placed at x, y relative to the bounds.
struct TTextLine {
  JEP_TOOLKIT_ALLOCATION
  int start = 0;
  int end = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = -1;
};

// The font of a stretch of text. Effects: 0 dark edge, 1 light edge, 2 shadow edge, 3 none.
struct TFontRun {
  JEP_TOOLKIT_ALLOCATION
  int style = 0;
  TColor colour;
  int sizeClass = 0;
  int length = 0;
  TString face;
  TObjectRef<TFont> font;
  int effect = 3;
};

class TTextModel : public TObject {
 public:
  static constexpr int kDefaultMaxLength = 0xEFFFFF;
  // Edge colours of the text effects.
  static constexpr uint32_t kDarkEdge = 0x0D1421;
  static constexpr uint32_t kLightEdge = 0xFFFFFF;
  static constexpr uint32_t kRunDarkEdge = 0xC0C0C0;

  TTextModel();
  ~TTextModel() override;
  TTextModel(const TTextModel&) = delete;
  TTextModel& operator=(const TTextModel&) = delete;

  // Virtual operations, in slot order; the base answers the neutral value where the concrete model does the work.
  virtual void setLineHeight(int height);
  virtual int getLineHeight(int line);
  virtual void setLineGap(int gap);
  virtual int getLineGap();
  virtual bool insertText(const char* text, int position, int count);
  virtual bool removeText(int from, int to);
  virtual void setExtraValue(int value) { m_extra = value; }
  virtual int getExtraValue() { return m_extra; }
  virtual TRectangle getCharRect(int position);
  virtual int removeCharBefore(int position);
  virtual int getPrevCharPos(int position);
  virtual int getNextCharPos(int position);
  virtual int getTextHeight();
  virtual int getPositionAt(int line, int x);
  virtual int getLineAtY(int y);
  virtual void layout();
  virtual int reservedTextOp1(TString) { return 0; }
  virtual bool setFont(TFont* font);
  virtual int getTextEffect();
  virtual void setTextEffect(int effect);
  virtual bool reservedRangeOp1(int, int, int) { return false; }
  virtual int reservedTextOp2(TString) { return 0; }
  virtual bool reservedRangeOp2(int, int, int) { return false; }
  virtual bool reservedRangeOp3(int, int, int) { return false; }
  virtual void setAuxFlag(bool on) { m_aux = on; }
  virtual bool getAuxFlag() { return m_aux; }
  virtual void setLayoutNeeded(bool on) { m_needsLayout = on; }
  virtual bool isLayoutNeeded() { return m_needsLayout; }
  virtual TString getLineText(int line);
  virtual TTextLine* getLine(int line);
  virtual void reset();
  virtual bool breakLines() { return false; }
  virtual void positionLines() {}
  virtual void drawSingleLine(CJepGraphics*) {}
  virtual void drawMultiLine(CJepGraphics*) {}
  virtual void drawLineRuns(CJepGraphics* g, TTextLine* line, int firstRun);

  // Replaces the text and keeps only the first run, spanning it; the layout mark becomes `mark`.
  void setText(const TString& text, bool mark);
  TString& getText(TString& out) const;
  const TString& text() const { return m_text; }
  void setAlignment(uint32_t bits);
  uint32_t getAlignment() const { return m_alignment; }
  void setMultiline(bool on);
  bool isMultiline() const { return m_multiline; }
  // Marks for layout only when the width changes.
  void setBounds(const TRectangle& bounds);
  TRectangle getBounds() const { return m_bounds; }
  void setMaxLength(int bytes) { m_maxLength = bytes; }
  int getMaxLength() const { return m_maxLength; }
  bool setSelection(int a, int b);
  bool getSelection(int* start, int* end) const;
  int getCharSize(int position) const;
  int getScrollX() const { return m_scrollX; }
  void setScrollX(int x, bool active) {
    m_scrollX = x;
    m_scrollXActive = active;
  }
  bool isScrollXActive() const { return m_scrollXActive; }
  int getScrollY() const { return m_scrollY; }
  void setScrollY(int y) { m_scrollY = y; }
  int getLineAt(int position);
  int getLineCount();
  int getLineWidth(int line);
  int getLineTop(int line) const;
  TFont* getFontAt(int position) const;
  int getRunCount() const { return static_cast<int>(m_runs.size()); }
  TFontRun* getRun(int index) const;
  TFontRun* getRunAt(int position) const;
  int getTextWidth() const { return m_textWidth; }
  static bool isLineBreak(char byte, char next, int* size);
  void draw(CJepGraphics* g);

  // The editing rules applied to a separate string (a password field's real text); the model's text is untouched.
  static bool insertString(TString& text, const char* insert, int position, int count, int maximum);
  static bool removeString(TString& text, int from, int to);
  static int removeCharBefore(TString& text, int position);
  // Size of the character at pos of a separate string (a password field's real text), as the model counts them.
  static int charSizeOf(const char* text, int length, int pos) { return charSizeIn(text, length, pos); }

 protected:
  // Size of the character at pos in these bytes: 2 for a lead byte followed by another byte, else 1.
  static int charSizeIn(const char* text, int length, int pos);
  int charSizeAt(int pos) const { return charSizeIn(m_text.c_str(), m_text.length(), pos); }
  TFont* firstFont() const;
  int widthOf(int from, int to) const;
  void clearLines();
  void layoutSingleLine();
  void layIfNeeded() {
    if (m_needsLayout) layout();
  }
  void drawEdge(CJepGraphics* g, const CJepPoint& at, const char* bytes, int length);
  void firstRunSpansText();

  bool m_multiline = false;
  bool m_aux = false;
  uint32_t m_alignment = 0;
  TString m_text;
  int m_textWidth = 0;
  int m_lineHeight = -1;
  int m_lineGap = -1;
  int m_maxLength = kDefaultMaxLength;
  int m_selStart = 0;
  int m_selEnd = 0;
  int m_scrollX = 0;
  bool m_scrollXActive = false;
  int m_scrollY = 0;
  int m_extra = 0;
  bool m_needsLayout = true;
  TRectangle m_bounds;
  std::vector<std::unique_ptr<TTextLine>> m_lines;
  TString m_linesText;  // the text the line table was made for
  std::vector<std::unique_ptr<TFontRun>> m_runs;
};

// The concrete model: line breaking, geometry, editing and drawing.
class TTextModelEx : public TTextModel {
 public:
  TTextModelEx();
  // A new model, null when memory is short.
  static TTextModelEx* create();

  void setLineHeight(int height) override;
  int getLineHeight(int line) override;
  void setLineGap(int gap) override;
  int getLineGap() override;
  bool insertText(const char* text, int position, int count) override;
  bool removeText(int from, int to) override;
  TRectangle getCharRect(int position) override;
  int removeCharBefore(int position) override;
  int getTextHeight() override;
  int getPositionAt(int line, int x) override;
  bool breakLines() override;
  void positionLines() override;
  void drawSingleLine(CJepGraphics* g) override;
  void drawMultiLine(CJepGraphics* g) override;

 private:
  // The last character start at or before target, walking from `from` (a known character start).
  int alignToCharBoundary(int from, int target) const;
  void addLine(int start, int length, int y);
};
