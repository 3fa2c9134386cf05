// The multi-line text input: a text field whose model wraps lines, scrolled vertically by an offset, with an
// optional vertical scroll bar. The caret moves line by line on the release of UP and DOWN (a held key jumps to the
// first or last line); a read-only area scrolls its text by lines instead. Touches on the visible scroll bar drive
// it; other touches edit as in the text field. The skin lays it out and keeps the scroll bar's range in step.
#pragma once
#include <cstdint>

#include "t_class.h"
#include "t_text_field.h"

class TScrollBar;

class TTextArea : public TTextField {
 public:
  // The most bytes an area holds unless told otherwise.
  static constexpr int kDefaultMaxLength = 1024;
  // Skin properties the automatic size reads.
  enum { PROP_BAR_GAP_BEFORE = 30000, PROP_LINE_GAP = 30001, PROP_BAR_WIDTH = 30002, PROP_BAR_GAP_AFTER = 30003 };
  // A drag shorter than this in both directions is a tap.
  static constexpr int kDragThreshold = 5;

  TTextArea();
  ~TTextArea() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  bool validate() override;
  // Also gives the scroll bar one line (line height + gap) as its step.
  void setLineGap(int gap, bool isExplicit) override;
  // Directions 2 (up) and 3 (down) move between lines; the others as in the text field.
  bool moveCursor(int direction) override;
  // Drag selection over lines: a move of 5 pixels or more selects from the anchor to the point, a shorter one puts
  // cursor, anchor and end at the touch-down point.
  void placeCursorAtTouch() override;

  int getScrollY() const;
  void setScrollY(int offset);
  // Created on first use.
  TScrollBar* getScrollBar();
  void setScrollBarEnabled(bool on);
  bool isScrollBarEnabled() const;
  void setScrollBarAlwaysVisible(bool on);
  bool isScrollBarAlwaysVisible() const;
  // Enabled and (always visible or shown).
  bool isScrollBarVisible() const;
  void showScrollBar(bool show);
  bool isScrollBarDragged() const;
  int getLineCount();
  int getCursorLine();
  // False unless 0 <= line < line count; the cursor keeps its x as near as the line allows.
  bool moveCursorToLine(int line);
  // Scrolls so that the caret's line is in view and no empty space is left below the text; a text that fits
  // scrolls to the top and hides the scroll bar.
  void ensureCaretVisible();

 private:
  struct ScrollRecord;
  ScrollRecord* m_scroll;

  bool handleReadOnlyKey(TEvent* event);
  bool handleEditableKey(TEvent* event);
  bool scrollBarTouch(TEvent* event);
  // Commits a pending composition; the caret then stands past the composed character.
  void endComposition();
  void restartBlink();
  void syncBarValue();
};
