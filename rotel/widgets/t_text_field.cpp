// The text field: state, text and password forms, caret and idle commit, editing operations and bookkeeping. Key
// input and composition are in t_text_field_keys.cpp, modes, soft keys and touch in t_text_field_modes.cpp.
//
// Invariants: every position is a byte index on a character boundary of the model's text; in password mode the
// model holds one password character per byte of the real text, so both have the same length; while composing
// (committed flag clear) the composition's bytes stand in the text at the caret and compositionLength counts them.
#include "t_text_field.h"

#include "t_application.h"
#include "t_text_field_state.h"
#include "t_ime_handler.h"
#include "t_window.h"
#include "jeppl_system.h"

JEP_IMPLEMENT_INSTANCE_CLASS(TTextField, TRootClass)

TTextField::TTextField() : m_trecord(new Record()) {
  // The pending key starts as a release of no key, which clearPendingKey restores, so no real key
  // matches it at first.
  m_trecord->pendingKey.setKeyEvent(TEvent::KEY_RELEASED, JEP_KEY_NONE, 0);
  // In-place editing is always on unless the application was in touch mode when the field was
  // made.
  setTflag(kInPlaceAlways, !TApplication::isTouchMode());
}

TTextField::~TTextField() {
  // The timer runs this field, so it is stopped before the record goes away.
  if (isCursorBlinking()) stopTimer();
  clearPressedKeys();
  delete m_trecord;
  m_trecord = nullptr;
}

bool TTextField::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  // Answers "getThis" with the field typed as TTextField; other names go to the component.
  if (name == "getThis") {
    if (result) *static_cast<TTextField**>(result) = this;
    return true;
  }
  return TComponent::brokerFunction(name, arg1, arg2, result);
}

// All flag bits live in the record and are read and written only through tflag and setTflag.
bool TTextField::tflag(uint32_t bit) const { return (m_trecord->flags & bit) != 0; }
void TTextField::setTflag(uint32_t bit, bool on) {
  m_trecord->flags = on ? (m_trecord->flags | bit) : (m_trecord->flags & ~bit);
}

// ---- text --------------------------------------------------------------------------------------------------------

TTextModel* TTextField::getTextModel() {
  // The model is created on first call; when creation fails nullptr is returned, and each caller
  // then does nothing or returns 0 or false.
  if (m_trecord->model.isNull()) {
    m_trecord->model = TTextModelEx::create();
    if (m_trecord->model.isNull()) return nullptr;
    m_trecord->model->setAlignment(0x11);
  }
  return m_trecord->model.get();
}

int TTextField::textLength() {
  TTextModel* model = getTextModel();
  return model ? model->text().length() : 0;
}

void TTextField::setText(const TString& given) {
  TTextModel* model = getTextModel();
  if (!model) return;
  TString text = given;
  // The multi-line text area keeps its line breaks.
  if (TString(getClass()->name) != "TTextArea") {
    // CRLF is replaced first so the pair becomes one space: "a\r\nb" turns into "a b", not "a  b".
    text = text.replace("\r\n", " ").replace("\n", " ").replace("\r", " ");
  }
  if (text.length() > m_trecord->maxLength) text = text.substring(0, m_trecord->maxLength);
  // In device-password mode only the text "SUCCESS" is accepted; it is replaced by the platform's
  // device password, read into 10 bytes with the last forced to a terminator, so at most 9
  // characters. Any other text becomes empty.
  if (tflag(kPassword) && tflag(kDevicePassword)) {
    if (text == "SUCCESS") {
      char placeholder[10] = {};
      JEPPL_getDevicePasswordStr(placeholder, sizeof placeholder);
      placeholder[sizeof placeholder - 1] = '\0';
      text = placeholder;
    } else {
      text = "";
    }
  }
  // Caret rule: empty text puts it at 0, a text of another length puts it at the end, a text of
  // the same length keeps it.
  if (text.isEmpty()) {
    m_trecord->cursor = 0;
  } else if (text.length() != getText().length()) {
    m_trecord->cursor = text.length();
  }
  if (tflag(kPassword)) {
    // The real text stays in the record and the model gets a mask of the same length: "abc" with
    // '*' shows as "***".
    m_trecord->realText = text;
    TString masked;
    char* bytes = masked.getBuffer(text.length());
    if (bytes || text.isEmpty()) {
      for (int i = 0; i < text.length(); ++i) bytes[i] = m_trecord->passwordChar;
    }
    model->setText(masked, true);
  } else {
    model->setText(text, true);
  }
  // A caret kept for a text of the same length may fall inside one of its double-byte characters.
  m_trecord->cursor = characterStartAtOrBefore(m_trecord->cursor);
  // Every setText asks for a layout, even when the text is unchanged.
  setLayoutNeeded(true);
}

TString TTextField::getText() {
  TString text;
  if (tflag(kPassword)) {
    // Password mode returns the real text, not the model's mask.
    text = m_trecord->realText;
  } else if (TTextModel* model = getTextModel()) {
    text = model->text();
  }
  int max = m_trecord->maxLength;
  if (text.length() <= max) return text;
  TString cut = text.substring(0, max);
  // A double-byte character that ends exactly at the limit is dropped as well: only a text already over the limit
  // (one that a subclass or the model took past it) reaches this.
  if (max > 0 && cut.length() >= max && static_cast<unsigned char>(cut.charAt(max - 1)) >= 0x80)
    cut = text.substring(0, max - 1);
  return cut;
}

void TTextField::setAlignment(int flags) {
  if (TTextModel* model = getTextModel()) model->setAlignment(static_cast<uint32_t>(flags));
  setLayoutNeeded(true);
}
int TTextField::getAlignment() {
  TTextModel* model = getTextModel();
  return model ? static_cast<int>(model->getAlignment()) : 0;
}

void TTextField::setMaxLength(int n) {
  // A six-prefix field accepts no length but 14.
  if (m_trecord->inputType == TYPE_SIX_PREFIX && n != 14) return;
  // The text is read before the limit changes so setText cuts it under the new one: a 20-byte text
  // with n 10 keeps its first 10 bytes and the caret goes to the end.
  TString text = getText();
  m_trecord->maxLength = n;
  if (TTextModel* model = getTextModel()) model->setMaxLength(n);
  if (text.length() > n) {
    setText(text);
    setCursorPosition(textLength());
    repaint();
  }
}
int TTextField::getMaxLength() const { return m_trecord->maxLength; }

void TTextField::setHintText(const TString& text) { m_trecord->hint = text; }
TString TTextField::getHintText() const { return m_trecord->hint; }
void TTextField::setKeypadTitle(const TString& title) { m_trecord->keypadTitle = title; }
TString TTextField::getKeypadTitle() const { return m_trecord->keypadTitle; }
void TTextField::setHintAlignment(int flags) { m_trecord->hintAlignment = flags; }
int TTextField::getHintAlignment() const { return m_trecord->hintAlignment; }

void TTextField::setLineHeight(int height, bool isExplicit) {
  TTextModel* model = getTextModel();
  if (!model) return;
  // An explicit height marks itself set; a later non-explicit one is ignored while the model holds
  // a valid height, so a skin value cannot replace a chosen one.
  if (isExplicit) {
    setTflag(kLineHeightSet, true);
  } else if (model->getLineHeight(0) >= 0 && tflag(kLineHeightSet)) {
    return;
  }
  model->setLineHeight(height);
  setSizeChanged(true, false);
}
int TTextField::getLineHeight() {
  TTextModel* model = getTextModel();
  return model ? model->getLineHeight(0) : 0;
}
void TTextField::setLineGap(int gap, bool isExplicit) {
  TTextModel* model = getTextModel();
  if (!model) return;
  if (isExplicit) {
    setTflag(kLineGapSet, true);
  } else if (model->getLineGap() >= 0 && tflag(kLineGapSet)) {
    return;
  }
  model->setLineGap(gap);
  setSizeChanged(true, false);
}
int TTextField::getLineGap() {
  TTextModel* model = getTextModel();
  return model ? model->getLineGap() : 0;
}
int TTextField::getLineWidth(int line) {
  TTextModel* model = getTextModel();
  return model ? model->getLineWidth(line) : 0;
}

// ---- password ----------------------------------------------------------------------------------------------------

void TTextField::setPasswordMode(bool on, bool devicePassword) {
  // Password mode switches only while the field is empty: turning it on or off with text present
  // is refused. Either of the low two input-restriction bits also refuses turning it on.
  bool holdsText = !getText().isEmpty();
  if (on) {
    if (getInputRestriction() & 3) return;
    if (!tflag(kPassword) && holdsText) return;
  } else if (tflag(kPassword) && holdsText) {
    return;
  }
  setTflag(kPassword, on);
  // The device-password flag is set together with the mode, also when turning it off.
  setTflag(kDevicePassword, devicePassword);
}
bool TTextField::isPasswordMode() const { return tflag(kPassword); }
bool TTextField::isDevicePassword() const { return tflag(kDevicePassword); }
void TTextField::setPasswordChar(char c) { m_trecord->passwordChar = c; }
char TTextField::getPasswordChar() const { return m_trecord->passwordChar; }

// ---- editing -----------------------------------------------------------------------------------------------------

bool TTextField::insertAtCursor(const TString& s) { return insertText(s, m_trecord->cursor); }

bool TTextField::insertText(const TString& s, int position) {
  if (tflag(kPassword)) return false;
  TTextModel* model = getTextModel();
  // The limit counts bytes and refuses the whole insert: with maximum 10 and 8 bytes held, a
  // 3-byte insert is refused, not cut.
  if (!model || textLength() + s.length() > m_trecord->maxLength) return false;
  if (!model->insertText(s.c_str(), position, s.length())) return false;
  // The caret ends behind the inserted text.
  setCursorPosition(position + s.length());
  setSizeChanged(true, false);
  setLayoutNeeded(true);
  return true;
}

bool TTextField::deleteForward(int count) {
  if (tflag(kPassword)) return false;
  TTextModel* model = getTextModel();
  // Removes count bytes forward from the caret; the caret stays where it is.
  if (!model || count < 0 || !model->removeText(m_trecord->cursor, m_trecord->cursor + count)) return false;
  setSizeChanged(true, false);
  setLayoutNeeded(true);
  return true;
}

bool TTextField::deleteText(int from, int to) {
  if (tflag(kPassword)) return false;
  TTextModel* model = getTextModel();
  if (!model) return false;
  if (from != to && !model->removeText(from, to)) return false;
  if (from < 0 || from > textLength()) return false;
  setCursorPosition(from);
  setSizeChanged(true, false);
  setLayoutNeeded(true);
  return true;
}

bool TTextField::setSelection(int a, int b) {
  if (tflag(kPassword)) return false;
  TTextModel* model = getTextModel();
  return model && model->setSelection(a, b);
}

bool TTextField::cut() {
  if (tflag(kPassword)) return false;
  TTextModel* model = getTextModel();
  int start = 0, end = 0;
  if (!model || !model->getSelection(&start, &end) || start >= end) return false;
  // The field keeps its own clipboard in the record; cut copies the selected bytes there before
  // removing them.
  m_trecord->clipboard = model->text().substring(start, end);
  bool removed = model->removeText(start, end);
  if (removed) {
    // After a successful removal the caret stands where the selection began.
    setCursorPosition(start);
    setSizeChanged(true, false);
  }
  setLayoutNeeded(true);
  return removed;
}

bool TTextField::copy() {
  if (tflag(kPassword)) return false;
  TTextModel* model = getTextModel();
  int start = 0, end = 0;
  if (!model || !model->getSelection(&start, &end) || start >= end) return false;
  m_trecord->clipboard = model->text().substring(start, end);
  return true;
}

bool TTextField::paste() {
  // Paste goes through insertAtCursor, so the length limit refuses a clipboard that does not fit.
  if (tflag(kPassword) || m_trecord->clipboard.isEmpty()) return false;
  return insertAtCursor(m_trecord->clipboard);
}

// ---- caret -------------------------------------------------------------------------------------------------------

void TTextField::setCursorPosition(int position) {
  m_trecord->cursor = position;
  // The platform is told every caret position as well.
  JEPPL_setCursorPosition(position);
}
int TTextField::getCursorPosition() const { return m_trecord->cursor; }

bool TTextField::moveCursor(int direction) {
  // The field itself moves only left (0) and right (1), one character at a time.
  if (direction != 0 && direction != 1) return false;
  commitComposition();
  TTextModel* model = getTextModel();
  if (!model) return false;
  int from = m_trecord->cursor;
  int to = direction == 0 ? prevCharPos(from) : nextCharPos(from);
  // At the start or end of the text nothing moves and the committed flag is left alone.
  if (to == from) return false;
  setTflag(kCommitted, true);
  setCursorPosition(to);
  repaint();
  return true;
}

void TTextField::setCursorBlink(bool on) { setTflag(kBlink, on); }
// The blink flag counts only while editing in place.
bool TTextField::isCursorBlinking() { return tflag(kBlink) && isInPlaceEditing(); }
bool TTextField::isCursorVisible() const { return tflag(kCursorShown); }
void TTextField::setCursorVisible(bool on) { setTflag(kCursorShown, on); }
void TTextField::setAlwaysShowCursor(bool on) { setTflag(kAlwaysShowCursor, on); }
bool TTextField::isAlwaysShowCursor() const { return tflag(kAlwaysShowCursor); }

void TTextField::setInPlaceEditingAlways(bool on) { setTflag(kInPlaceAlways, on); }
bool TTextField::isInPlaceEditing() {
  // With kInPlaceAlways, editing is in place in touch mode or on a device without touch; without
  // it, only in touch mode on a device with keys.
  if (tflag(kInPlaceAlways)) return TApplication::isTouchMode() || !JEPPL_isTouchDevice();
  return TApplication::isTouchMode() && JEPPL_isKeyDevice();
}

TTimer* TTextField::getCursorTimer() {
  if (m_trecord->timer.isNull()) {
    // The timer runs this field's onTimer on each tick.
    m_trecord->timer = new TTimer(true);
    if (!m_trecord->timer.isNull()) m_trecord->timer->setRunnable(this);
  }
  return m_trecord->timer.get();
}

void TTextField::resetIdleTicks() { m_trecord->idleTicks = 0; }

void TTextField::restartTimer() {
  m_trecord->idleTicks = 0;
  if (TTimer* timer = getCursorTimer()) {
    timer->resetTimer();
    timer->setTimer(kTickMs, this);
  }
}

void TTextField::armTimerIfIdle() {
  TTimer* timer = getCursorTimer();
  // Arms only an idle timer, so a running blink keeps its phase.
  if (timer && !timer->isRunning()) timer->setTimer(kTickMs, this);
}

void TTextField::stopTimer() {
  if (!m_trecord->timer.isNull() && m_trecord->timer->isRunning()) m_trecord->timer->resetTimer();
}

void TTextField::showCursorIfEditing() {
  if (isInPlaceEditing() && isFocused()) setTflag(kCursorShown, true);
}

// The character at the caret shows as the password character in the model (password mode only).
void TTextField::maskCharAtCursor() {
  TTextModel* model = getTextModel();
  int k = m_trecord->cursor;
  // Only in password mode and only for a caret inside the text.
  if (!model || !tflag(kPassword) || k < 0 || k >= textLength()) return;
  int size = model->getCharSize(k);
  char mask[2] = {m_trecord->passwordChar, '\0'};
  // The character's bytes are replaced by one password character.
  if (model->removeText(k, k + size)) model->insertText(mask, k, 1);
}

// Password mode masks the character being composed; the caret then moves behind it.
void TTextField::stepOverCharAtCursor() {
  maskCharAtCursor();
  TTextModel* model = getTextModel();
  if (!model) return;
  int k = m_trecord->cursor;
  if (k >= 0 && k < textLength()) setCursorPosition(k + model->getCharSize(k));
}

// Each tick re-arms the timer, counts an idle tick and toggles a blinking caret when focused or
// always shown. At kIdleCommitTicks an open composition is committed, masked and stepped over, and
// EV_IDLE_COMMIT is raised; the count restarts either way.
void TTextField::onTimer(void*) {
  ++m_trecord->idleTicks;
  if (TTimer* timer = getCursorTimer()) {
    timer->resetTimer();
    timer->setTimer(kTickMs, this);
  }
  if (isCursorBlinking() && (isAlwaysShowCursor() || isFocused())) setTflag(kCursorShown, !tflag(kCursorShown));
  if (m_trecord->idleTicks == kIdleCommitTicks) {
    if (!tflag(kCommitted)) {
      commitComposition();
      stepOverCharAtCursor();
      setTflag(kCommitted, true);
      fireEvent(EV_IDLE_COMMIT, 0);
    }
    m_trecord->idleTicks = 0;
  }
  repaint();
}

// ---- flags -------------------------------------------------------------------------------------------------------

void TTextField::setReadOnly(bool on) {
  setTflag(kReadOnly, on);
  // A read-only field stops showing the input mode on the soft key.
  setShowsModeOnSoftkey(!on);
}
bool TTextField::isReadOnly() const { return tflag(kReadOnly); }
void TTextField::setOverwriteMode(bool on) { setTflag(kOverwrite, on); }
bool TTextField::isOverwriteMode() const { return tflag(kOverwrite); }
void TTextField::setShowScrollArrows(bool on) { setTflag(kScrollArrows, on); }
bool TTextField::isShowScrollArrows() const { return tflag(kScrollArrows); }
void TTextField::setScrollArrowState(int state) { m_trecord->arrowState = state; }
int TTextField::getScrollArrowState() const { return m_trecord->arrowState; }

// ---- composition -------------------------------------------------------------------------------------------------

bool TTextField::isCompositionCommitted() const { return tflag(kCommitted); }

void TTextField::setCompositionCommitted(bool committed) {
  // The IME is flushed and the composition length cleared only on the change from open to
  // committed.
  if (committed && !tflag(kCommitted)) {
    if (TImeHandler* ime = getImeHandler()) ime->flush();
    m_trecord->compositionLength = 0;
  }
  setTflag(kCommitted, committed);
}

void TTextField::commitComposition() {
  setCompositionCommitted(true);
  // Flushes again even when the composition was already committed.
  if (TImeHandler* ime = getImeHandler()) ime->flush();
}

int TTextField::getCompositionLength() const { return m_trecord->compositionLength; }

TImeHandler* TTextField::getImeHandler() {
  if (m_trecord->ime.isNull()) m_trecord->ime = new TImeHandler();
  return m_trecord->ime.get();
}

// ---- focus -------------------------------------------------------------------------------------------------------

void TTextField::setFocused(bool focused, const TEvent* cause) {
  TComponent::setFocused(focused, cause);
  // Idle ticks, pending and pressed keys are reset on each focus change, so a key held across the
  // change starts nothing.
  m_trecord->idleTicks = 0;
  clearPendingKey();
  clearPressedKeys();
  if (focused) {
    getImeHandler();
    // Symbol mode is not restored on focus; -1 is passed instead.
    setInputMode(m_trecord->mode == MODE_SYMBOL ? -1 : m_trecord->mode);
    if (isInPlaceEditing() && isCursorBlinking() && isFocused()) {
      if (!m_trecord->timer.isNull() && !m_trecord->timer->isRunning()) m_trecord->timer->setTimer(kTickMs, this);
      // A read-only field gets a blinking timer but no visible caret.
      if (!tflag(kReadOnly)) setTflag(kCursorShown, true);
    } else if (isInPlaceEditing() && isFocused()) {
      setTflag(kCursorShown, true);
    }
    return;
  }
  // Losing focus ends an open composition: its character is masked, the caret steps over it and it
  // is committed.
  if (!tflag(kCommitted)) {
    stepOverCharAtCursor();
    setCompositionCommitted(true);
  }
  // An always-shown caret stays visible after focus is lost; the timer keeps running only while it
  // blinks.
  if (isInPlaceEditing() && isAlwaysShowCursor()) {
    if (isCursorBlinking()) {
      armTimerIfIdle();
    } else {
      stopTimer();
    }
    setTflag(kCursorShown, true);
    return;
  }
  if (isCursorBlinking()) stopTimer();
  // Otherwise an editable field hides its caret when focus is lost.
  if (isInPlaceEditing() && !tflag(kReadOnly)) setTflag(kCursorShown, false);
}

// ---- bookkeeping -------------------------------------------------------------------------------------------------

void TTextField::markKeyPressed(int key) {
  // Pressed keys are table keys with empty values; the table is made on the first press and a
  // second press of the same key adds nothing.
  if (m_trecord->pressedKeys.isNull()) m_trecord->pressedKeys = new TIntObjectTable();
  if (!m_trecord->pressedKeys.isNull() && !m_trecord->pressedKeys->containsKey(key))
    m_trecord->pressedKeys->put(key, TObjectRef<IObject>());
}
void TTextField::clearKeyPressed(int key) {
  if (!m_trecord->pressedKeys.isNull()) m_trecord->pressedKeys->remove(key);
}
bool TTextField::isKeyPressed(int key) {
  return !m_trecord->pressedKeys.isNull() && m_trecord->pressedKeys->containsKey(key);
}
void TTextField::clearPressedKeys() {
  if (!m_trecord->pressedKeys.isNull()) m_trecord->pressedKeys->removeAll();
}
void TTextField::setPendingKey(int key) {
  // The pending key is stored as a release event, and the handlers compare only its key value.
  m_trecord->pendingKey.setKeyEvent(TEvent::KEY_RELEASED, static_cast<JepKeyValue>(key), 0);
}
void TTextField::clearPendingKey() { setPendingKey(JEP_KEY_NONE); }
void TTextField::getPendingKeyEvent(TEvent& out) const { out = m_trecord->pendingKey; }

void TTextField::setTouchDownPoint(const CJepPoint& p) { m_trecord->touchDown = p; }
void TTextField::getTouchDownPoint(CJepPoint& out) const { out = m_trecord->touchDown; }
void TTextField::setTouchPoint(const CJepPoint& p) { m_trecord->touch = p; }
void TTextField::getTouchPoint(CJepPoint& out) const { out = m_trecord->touch; }
void TTextField::setSelectionAnchor(int position) { m_trecord->selAnchor = position; }
int TTextField::getSelectionAnchor() const { return m_trecord->selAnchor; }
void TTextField::setSelectionEnd(int position) { m_trecord->selEnd = position; }
int TTextField::getSelectionEnd() const { return m_trecord->selEnd; }

bool TTextField::fireTextFull() { return fireEvent(EV_TEXT_FULL, 0); }
bool TTextField::fireTextChanged() { return fireEvent(EV_TEXT_CHANGED, 0); }
