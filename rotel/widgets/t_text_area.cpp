// The text area: scroll record, keys by lines, scroll-bar touches, drag selection and the automatic height.
#include "t_text_area.h"

#include <algorithm>
#include <cstdlib>

#include "component_ui.h"
#include "object_ref.h"
#include "t_scroll_bar.h"
#include "t_text_model.h"
#include "t_timer.h"

// Bits of ScrollRecord::flags. Bits 0 and 1 are settings changed only through their setters. Bits
// 16 and 17 are runtime state: the bar is shown because the text overflows, and a touch on the bar
// is in progress.
JEP_IMPLEMENT_INSTANCE_CLASS(TTextArea, TTextField)

namespace {

enum : uint32_t {
  kAreaBarAlwaysVisible = 1u << 0,
  kAreaBarEnabled = 1u << 1,
  kAreaBarShown = 1u << 16,
  kAreaBarDragged = 1u << 17,
};

// The key value whose events carry composed input text; handleKeyEvent sends them to
// handleImeTextEvent instead of treating them as keys.
constexpr int kAreaImeTextKey = 258;
// The text field delegate's text margin, numbered differently in the store's skins.
#ifdef ROTEL_STORE_BUILD
constexpr int kFieldMarginProperty = 14017;
#else
constexpr int kFieldMarginProperty = 14014;
#endif
// Text property that validate() reads before setBounds and writes back after it, so a margin
// already marked "applied" stays marked through the resize.
constexpr char kAreaOutlineMargin[] = "scrollPane.outlineMargin";

// Reads an int skin property through the delegate; a missing delegate or property gives the
// fallback, so an unset PROP_BAR_WIDTH gives a bar width of 0.
int areaSkinInt(TComponentUi* ui, int id, int fallback) {
  auto* value = ui ? static_cast<int*>(ui->getProperty(id)) : nullptr;
  return value ? *value : fallback;
}

}  // namespace

// Scroll state owned by the area through m_scroll: the lazily created bar, the pixel offset of the
// text hidden above the view, and the flag bits. A new record has only the enabled bit set, so the
// bar is enabled but not visible.
struct TTextArea::ScrollRecord {
  TObjectRef<TScrollBar> bar;
  int offset = 0;
  uint32_t flags = kAreaBarEnabled;
};

// setText checks the class name, so an object of this class keeps its line breaks while the model
// wraps and counts lines.
TTextArea::TTextArea() : m_scroll(new ScrollRecord()) {
  setMaxLength(kDefaultMaxLength);
  if (TTextModel* model = getTextModel()) model->setMultiline(true);
}

TTextArea::~TTextArea() {
  delete m_scroll;
  m_scroll = nullptr;
}

// Answers "getThis" with the area typed as TTextArea; all other names go to the text field's
// broker.
bool TTextArea::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (name == "getThis") {
    if (result) *static_cast<TTextArea**>(result) = this;
    return true;
  }
  return TTextField::brokerFunction(name, arg1, arg2, result);
}

// ---- scroll record -----------------------------------------------------------------------------------------------

int TTextArea::getScrollY() const { return m_scroll->offset; }
// Stores the offset without clamping it or moving the bar; ensureCaretVisible and the read-only
// key handler later bring it back into 0..textHeight-viewHeight.
void TTextArea::setScrollY(int offset) { m_scroll->offset = offset; }

TScrollBar* TTextArea::getScrollBar() {
  if (m_scroll->bar.isNull()) m_scroll->bar = new TScrollBar();
  return m_scroll->bar.get();
}

void TTextArea::setScrollBarEnabled(bool on) {
  m_scroll->flags = on ? (m_scroll->flags | kAreaBarEnabled) : (m_scroll->flags & ~kAreaBarEnabled);
}
bool TTextArea::isScrollBarEnabled() const { return (m_scroll->flags & kAreaBarEnabled) != 0; }
void TTextArea::setScrollBarAlwaysVisible(bool on) {
  m_scroll->flags = on ? (m_scroll->flags | kAreaBarAlwaysVisible) : (m_scroll->flags & ~kAreaBarAlwaysVisible);
}
bool TTextArea::isScrollBarAlwaysVisible() const { return (m_scroll->flags & kAreaBarAlwaysVisible) != 0; }
bool TTextArea::isScrollBarVisible() const {
  return isScrollBarEnabled() && (m_scroll->flags & (kAreaBarAlwaysVisible | kAreaBarShown)) != 0;
}
bool TTextArea::isScrollBarDragged() const { return (m_scroll->flags & kAreaBarDragged) != 0; }

// A disabled bar only loses its shown bit and asks for no layout, so isScrollBarVisible stays
// false however often it is shown.
void TTextArea::showScrollBar(bool show) {
  if (!isScrollBarEnabled()) {
    m_scroll->flags &= ~kAreaBarShown;
    return;
  }
  m_scroll->flags = show ? (m_scroll->flags | kAreaBarShown) : (m_scroll->flags & ~kAreaBarShown);
  // Layout is requested when show differs from the always-visible setting: an always-visible bar
  // already has its space reserved, so showing it changes nothing, while a regular bar gains or
  // loses its space.
  if (show != isScrollBarAlwaysVisible()) setLayoutNeeded(true);
}

// Keeps the bar's thumb in step after keyboard or caret scrolling; the bar is created here if it
// does not exist yet.
void TTextArea::syncBarValue() {
  if (TScrollBar* bar = getScrollBar()) bar->setValue(m_scroll->offset);
}

// ---- lines and caret ---------------------------------------------------------------------------------------------

int TTextArea::getLineCount() {
  TTextModel* model = getTextModel();
  return model ? model->getLineCount() : 0;
}

int TTextArea::getCursorLine() {
  TTextModel* model = getTextModel();
  // A negative line from the model is clamped to 0, so the first line is reported instead.
  return model ? std::max(0, model->getLineAt(getCursorPosition())) : 0;
}

bool TTextArea::moveCursorToLine(int line) {
  TTextModel* model = getTextModel();
  if (!model || line < 0 || line >= model->getLineCount()) return false;
  // Keeps the caret's x: a caret at x 40 moving to another line asks the model for that line's
  // position nearest x 40.
  int x = model->getCharRect(getCursorPosition()).getX();
  setCursorPosition(model->getPositionAt(line, x));
  return true;
}

void TTextArea::setLineGap(int gap, bool isExplicit) {
  TTextField::setLineGap(gap, isExplicit);
  if (TScrollBar* bar = getScrollBar()) bar->setStep(getLineHeight() + getLineGap());
}

bool TTextArea::moveCursor(int direction) {
  if (direction != 2 && direction != 3) return TTextField::moveCursor(direction);
  // The composition is committed before the move, so a composed character stays on the line where
  // it was typed.
  commitComposition();
  setCompositionCommitted(true);
  int line = getCursorLine() + (direction == 2 ? -1 : 1);
  if (!moveCursorToLine(line)) return false;
  repaint();
  return true;
}

void TTextArea::ensureCaretVisible() {
  TTextModel* model = getTextModel();
  if (!model) return;
  TRectangle bounds = model->getBounds();
  // A model not laid out yet has no view to scroll in, so offset and bar stay as they are.
  if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0) return;
  TRectangle k = model->getCharRect(getCursorPosition());
  int lh = model->getLineHeight(0);
  int th = model->getTextHeight();
  int vh = bounds.getHeight();
  TScrollBar* bar = getScrollBar();
  // Only text taller than the view gives the bar a range: extent is the view height, maximum the
  // text height.
  if (th > vh) {
    if (bar) {
      bar->setExtent(vh);
      bar->setMaximum(th);
    }
    int o = m_scroll->offset;
    if (k.getY() >= o && k.getY() + lh < o + vh) {
      if (th - o < vh) o = th - vh;
    } else if (k.getY() < o) {
      o = k.getY();
    } else {
      o = k.getY() + lh - vh;
    }
    m_scroll->offset = o;
    syncBarValue();
    showScrollBar(true);
  } else {
    // Text that fits returns to the top and the bar gets an empty range.
    m_scroll->offset = 0;
    showScrollBar(false);
    if (bar) {
      bar->setValue(0);
      bar->setMaximum(0);
    }
  }
}

// ---- keys --------------------------------------------------------------------------------------------------------

bool TTextArea::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  // Behavior events come before everything else and end the dispatch when they consume the event.
  if (handleBehaviorEvent(event)) return true;
  if (event->getType() != TEvent::KEY_EVENT) return false;
  if (event->getKeyValue() == kAreaImeTextKey) {
    bool result = handleImeTextEvent(event);
    // Composed text can add or remove lines, so a new size and layout are asked for; the scroll
    // offset is not checked here.
    setSizeChanged(true, false);
    setLayoutNeeded(true);
    return result;
  }
  // Read-only keys scroll the text instead of the caret, so ensureCaretVisible is skipped and does
  // not pull the offset back to the caret.
  if (isReadOnly()) return handleReadOnlyKey(event);
  bool result = handleEditableKey(event);
  // After every editable key the view follows the caret.
  ensureCaretVisible();
  return result;
}

bool TTextArea::handleReadOnlyKey(TEvent* event) {
  if (TComponent::handleKeyEvent(event)) return true;
  int key = event->getKeyValue();
  // Keys other than UP and DOWN raise EV_READ_ONLY_KEY after the component's own handling declined
  // them.
  if (key != JEP_KEY_UP && key != JEP_KEY_DOWN) {
    bool result = fireEvent(EV_READ_ONLY_KEY, 0);
    repaint();
    return result;
  }
  TTextModel* model = getTextModel();
  if (!model) return false;
  int th = model->getTextHeight();
  int vh = model->getBounds().getHeight();
  // Text that fits has nothing to scroll; m is the largest offset.
  if (th <= vh) return false;
  int m = th - vh;
  int& o = m_scroll->offset;
  bool up = key == JEP_KEY_UP;
  switch (event->getKeyEventType()) {
    case TEvent::KEY_PRESSED:
      // A press is recorded only when scrolling that way is possible: UP at offset 0 or DOWN at m
      // is refused. The scroll itself happens on release.
      if (up ? o < 1 : o >= m) return false;
      markKeyPressed(key);
      return true;
    case TEvent::KEY_RELEASED: {
      if (!isKeyPressed(key)) return false;
      clearKeyPressed(key);
      TEvent pending;
      getPendingKeyEvent(pending);
      // A release that follows a repeat finds its own key pending and does not step again, since
      // the repeat already jumped to the end.
      if (pending.getKeyValue() == key) {
        clearPendingKey();
        return true;
      }
      int step = getLineHeight() + getLineGap();
      // One line per release: with line height 18, gap 2 and offset 30, UP gives max(0, 10) = 10;
      // DOWN with m 50 from offset 40 gives min(50, 60) = 50.
      o = up ? std::max(0, o - step) : std::min(m, o + step);
      break;
    }
    case TEvent::KEY_REPEATED:
      if (!isKeyPressed(key)) return false;
      setPendingKey(key);
      // A held key jumps to the top or bottom and marks itself pending for the coming release.
      o = up ? 0 : m;
      break;
    default:
      return false;
  }
  syncBarValue();
  repaint();
  return true;
}

void TTextArea::endComposition() {
  if (isCompositionCommitted()) return;
  commitComposition();
  if (TTextModel* model = getTextModel()) setCursorPosition(model->getNextCharPos(getCursorPosition()));
}

void TTextArea::restartBlink() {
  // Restarts only for a blinking focused caret; clearing the idle ticks postpones the idle commit,
  // and restarting the timer restarts the blink.
  if (!isCursorBlinking() || !isFocused()) return;
  resetIdleTicks();
  if (TTimer* timer = getCursorTimer()) {
    timer->resetTimer();
    timer->setTimer(kTickMs, this);
  }
}

bool TTextArea::handleEditableKey(TEvent* event) {
  int key = event->getKeyValue();
  if (key != JEP_KEY_UP && key != JEP_KEY_DOWN) return TTextField::handleKeyEvent(event);
  bool up = key == JEP_KEY_UP;
  // Whether a target line exists is decided before any move, from the caret line at the time of
  // the key.
  int target = getCursorLine() + (up ? -1 : 1);
  bool exists = target >= 0 && target < getLineCount();
  TEvent pending;
  getPendingKeyEvent(pending);
  switch (event->getKeyEventType()) {
    case TEvent::KEY_PRESSED:
      markKeyPressed(key);
      // A new press clears a pending key left by an earlier repeat. Nothing moves on press; the
      // return value tells whether a release will move.
      if (pending.getKeyValue() == key) clearPendingKey();
      endComposition();
      repaint();
      return exists;
    case TEvent::KEY_RELEASED:
      if (!isKeyPressed(key)) return false;
      clearKeyPressed(key);
      if (pending.getKeyValue() == key) {
        clearPendingKey();
        return true;
      }
      endComposition();
      restartBlink();
      if (isInPlaceEditing() && isFocused()) setCursorVisible(true);
      // The caret is made visible and blinking restarts even when no line exists in that
      // direction.
      if (!exists) return false;
      moveCursorToLine(target);
      repaint();
      return true;
    case TEvent::KEY_REPEATED:
      if (!isKeyPressed(key)) return false;
      setPendingKey(key);
      endComposition();
      // A held key jumps to the first or last line.
      moveCursorToLine(up ? 0 : getLineCount() - 1);
      repaint();
      return true;
    default:
      return false;
  }
}

// ---- touches -----------------------------------------------------------------------------------------------------

bool TTextArea::scrollBarTouch(TEvent* event) {
  TScrollBar* bar = getScrollBar();
  if (!bar || !isScrollBarVisible()) return false;
  int kind = event->getTouchEventType();
  CJepPoint p = event->getPoint();
  TRectangle b = bar->getBounds();
  bool dragged = isScrollBarDragged();
  // The bar gets touches only during a drag or for a down inside its bounds, so a drag that leaves
  // the bar keeps driving it until the touch goes up.
  if (!dragged && !(kind == TEvent::TOUCH_DOWN && b.contains(p))) return false;
  TEvent inBar;
  // Converts to bar coordinates: with the bar at (200, 10), a touch at (205, 60) becomes (5, 50).
  inBar.setTouchEvent(kind, CJepPoint(p.x - b.getX(), p.y - b.getY()));
  int value = 0;
  if (bar->handleScrollTouch(this, &inBar, &value) != TScrollBar::SCROLL_UNCHANGED) {
    m_scroll->offset = bar->getValue();
    repaint();
  }
  // A down starts the drag, presses the area and captures the touch so later moves arrive wherever
  // they land; an up ends all three. Any touch the bar took returns true.
  if (kind == TEvent::TOUCH_DOWN) {
    m_scroll->flags |= kAreaBarDragged;
    if (!isPressed()) setPressed(true, true);
    captureTouch();
  } else if (kind == TEvent::TOUCH_UP) {
    m_scroll->flags &= ~kAreaBarDragged;
    if (isPressed()) setPressed(false, true);
    releaseTouch();
  }
  return true;
}

bool TTextArea::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  // An unfocused or read-only area lets the component handle the touch before the bar sees it.
  if (!isFocused() || isReadOnly()) TComponent::handleTouchEvent(event);
  if (scrollBarTouch(event)) return true;
  // Only a focused, editable area goes on to edit by touch.
  if (isReadOnly() || !isFocused()) return false;
  switch (event->getTouchEventType()) {
    case TEvent::TOUCH_UP: {
      // The field's own touch handling raises the action (event 1) of a press released on it, once, and opens the
      // keypad.
      bool handled = TTextField::handleTouchEvent(event);
      return TComponent::handleTouchEvent(event) || handled;
    }
    case TEvent::TOUCH_DOWN:
    case 4:
      return TComponent::handleTouchEvent(event);
    default:
      return false;
  }
}

void TTextArea::placeCursorAtTouch() {
  if (!isFocused()) return;
  TTextModel* model = getTextModel();
  if (!model) return;
  CJepPoint down, now;
  getTouchDownPoint(down);
  getTouchPoint(now);
  TRectangle mb = model->getBounds(), fb = getBounds();
  // The model's offset inside the field turns touch points into model coordinates.
  int dx = mb.getX() - fb.getX(), dy = mb.getY() - fb.getY();
  int before = getCursorPosition();
  // Example: down at (10, 10) and now at (13, 14) is a tap at the down point; now at (16, 10) is a
  // drag, and the current point is used.
  bool dragged = std::abs(now.x - down.x) >= kDragThreshold || std::abs(now.y - down.y) >= kDragThreshold;
  const CJepPoint& at = dragged ? now : down;
  // The y picks the line and the x picks the position within it.
  int position = model->getPositionAt(model->getLineAtY(at.y - dy), at.x - dx);
  setCursorPosition(position);
  setSelectionEnd(position);
  // A tap moves the anchor to the touched position, so the selection collapses; a drag keeps the
  // earlier anchor and selects from it.
  if (!dragged) setSelectionAnchor(position);
  model->setSelection(getSelectionAnchor(), position);
  restartBlink();
  if (isInPlaceEditing()) setCursorVisible(true);
  ensureCaretVisible();
  if (getCursorPosition() != before) repaint();
}

// ---- automatic size ----------------------------------------------------------------------------------------------

bool TTextArea::validate() {
  // Only auto-size areas resize; the result is true only when the height changed.
  if (!isAutoSize()) return false;
  TComponent::validate();
  if (!getComponentUi()) setComponentUi(nullptr, true);
  if (isLayoutNeeded()) {
    layout();
    setLayoutNeeded(false);
  }
  TRectangle bounds = getBounds();
  int height = bounds.getHeight();
  int minimum = getMinimumBounds().getHeight(), maximum = getMaximumBounds().getHeight();
  // A height fixed by equal minimum and maximum cannot change.
  if (height == minimum && height == maximum) return false;
  // Without a delegate margin, 6 pixels are used vertically and horizontally; a negative line gap
  // falls back to the skin's.
  int vertical = 6, horizontal = 6, barWidth = 0, gapBefore = 0, gapAfter = 0, lineGap = getLineGap();
  TMargin margin;
  if (TComponentUi* ui = getComponentUi()) {
    if (auto* m = static_cast<TMargin*>(ui->getProperty(kFieldMarginProperty))) {
      margin = *m;
      vertical = m->top + m->bottom;
      horizontal = m->left + m->right;
    }
    barWidth = areaSkinInt(ui, PROP_BAR_WIDTH, 0);
    gapBefore = areaSkinInt(ui, PROP_BAR_GAP_BEFORE, 0);
    gapAfter = areaSkinInt(ui, PROP_BAR_GAP_AFTER, 0);
    if (lineGap < 0) lineGap = areaSkinInt(ui, PROP_LINE_GAP, 0);
  }
  TTextModel* model = getTextModel();
  if (!model) return false;
  TRectangle mb = model->getBounds();
  // A model not laid out yet gets the inner area, less the bar's width and gaps when the bar is
  // always visible: width 200, margins 3+3, bar 10 and gaps 2+2 give 200-6-14 = 180.
  if (mb.getWidth() <= 0 || mb.getHeight() <= 0) {
    int reserve = isScrollBarAlwaysVisible() ? barWidth + gapBefore + gapAfter : 0;
    model->setBounds(TRectangle(margin.left, margin.top, bounds.getWidth() - horizontal - reserve, height - vertical));
    mb = model->getBounds();
  }
  int t = model->getTextHeight() + lineGap;
  // A bar shown only for overflow whose text now fits gives its space back: the model widens to
  // the full inner width and the text is measured again, since wider lines may wrap less.
  if (isScrollBarVisible() && !isScrollBarAlwaysVisible() && t < height - vertical) {
    mb.setWidth(bounds.getWidth() - horizontal);
    model->setBounds(mb);
    t = model->getTextHeight();
  }
  // Clamped to the height limits: text 300 with maximum 200 gives 200, and with 6 pixels of margin
  // the area wants 206.
  if (t > maximum) t = maximum;
  if (t < minimum) t = minimum;
  int wanted = t + vertical;
  if (wanted == height) return false;
  TString mark;
  bool applied = getTextProperty(kAreaOutlineMargin, mark) && mark == TString("applied");
  setBounds(bounds.getX(), bounds.getY(), bounds.getWidth(), wanted);
  if (applied) putText(kAreaOutlineMargin, "applied");
  setLayoutNeeded(true);
  fireEvent(JEP_EV_SIZE_CHANGED, 0);
  repaint();
  return true;
}
