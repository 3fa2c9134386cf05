// The text field's keys: press, repeat and release rules, the hand-over of typing keys to the input method and the
// placing of its committed text and composition, the handset keypad's answers, and the number formats of input
// types 1 and 2.
#include <algorithm>
#include <cstring>

#include "boxed_values.h"
#include "jeppl_memory.h"
#include "jeppl_system.h"
#include "t_application.h"
#include "t_text_field_state.h"

namespace {

constexpr int kImeTextKey = 258;
// The most the handset keypad holds.
constexpr int kKeypadBytes = 2048;

bool isTypingKey(int key) {
  return key == JEP_KEY_POUND || key == JEP_KEY_STAR || (key >= JEP_KEY_NUM0 && key <= JEP_KEY_NUM9);
}

bool qwertyShown() { return JEPPL_isKeypadExecuted() && JEPPL_isSupportQwertyKeypad(); }

// Inserts `n` bytes (not necessarily terminated) at `position`.
bool insertBytes(TTextModel* model, const char* bytes, int n, int position) {
  if (!model || n <= 0) return false;
  TString s;
  if (!s.setBytes(bytes, n)) return false;
  return model->insertText(s.c_str(), position, s.length());
}

bool insertBytes(TString& text, const char* bytes, int n, int position, int maximum) {
  if (n <= 0) return false;
  TString s;
  if (!s.setBytes(bytes, n)) return false;
  return TTextModel::insertString(text, s.c_str(), position, s.length(), maximum);
}

// Bytes of a text of at most `capacity` bytes that the input method may leave unterminated.
int boundedLength(const char* text, int capacity) {
  const void* end = std::memchr(text, 0, static_cast<size_t>(capacity));
  return end ? static_cast<int>(static_cast<const char*>(end) - text) : capacity;
}

// The length of the longest prefix of `text` (n bytes) that splits no double-byte character.
int wholeCharacters(const char* text, int n) {
  int p = 0;
  while (p < n) {
    int size = static_cast<unsigned char>(text[p]) >= 0x80 ? 2 : 1;
    if (p + size > n) break;
    p += size;
  }
  return p;
}

}  // namespace

// ---- number formats ----------------------------------------------------------------------------------------------

TString stripHyphens(const TString& text) {
  TString out;
  int from = 0;
  for (int hyphen = text.indexOf('-'); hyphen >= 0; hyphen = text.indexOf('-', from)) {
    out += text.substring(from, hyphen);
    from = hyphen + 1;
  }
  out += text.substring(from);
  return out;
}

// Takes the characters of `text` from byte `from` that end at or before byte `to`: a double-byte character that
// `to` would cut stays whole for the next piece (a text set from outside may hold more than digits).
static TString takeUpTo(const TString& text, int& from, int to) {
  TString piece = text.substring(from, to);
  from += piece.length();
  return piece;
}

TString formatPhoneNumber(const TString& digits) {
  int n = digits.length();
  int pos = 0;
  TString out;
  if (n > 0 && digits.charAt(0) == '0') {
    int prefix = 0;
    char second = n > 1 ? digits.charAt(1) : '\0';
    char third = n > 2 ? digits.charAt(2) : '\0';
    if (second == '0') {
      if ((third == '1' || third == '2' || third == '8') && n > 3) prefix = 3;
      else if ((third == '3' || third == '7') && n > 5) prefix = 5;
    } else if (second == '2') {
      if (n > 2) prefix = 2;
    } else if (n > 3) {
      prefix = 3;  // '1', '7', '8' and any other second digit
    }
    if (prefix > 0) {
      out += takeUpTo(digits, pos, prefix);
      out += "-";
    }
  }
  int middle = n - pos > 7 ? 4 : 3;
  out += takeUpTo(digits, pos, std::min(n, pos + middle));
  if (pos < n) {
    if (pos > 0) out += "-";
    out += digits.substring(pos);
  }
  return out;
}

TString hyphenateAfterSix(const TString& text) {
  if (text.length() <= 6) return text;
  int pos = 0;
  TString head = takeUpTo(text, pos, 6);
  return pos < text.length() ? head + "-" + text.substring(pos) : head;
}

// ---- input types -------------------------------------------------------------------------------------------------

void TTextField::setInputType(int type) {
  if (type < TYPE_FREE || type > TYPE_SIX_PREFIX) type = TYPE_FREE;
  m_trecord->inputType = type;
  if (type == TYPE_PHONE) {
    setInputMode(MODE_DIGITS);
    if (m_trecord->maxLength < 7) setMaxLength(13);
  } else if (type == TYPE_SIX_PREFIX) {
    setInputMode(MODE_DIGITS);
    setMaxLength(14);
  }
}
int TTextField::getInputType() const { return m_trecord->inputType; }

void TTextField::reformat() {
  TString text = getText();
  TString bare = stripHyphens(text);
  TString formatted = m_trecord->inputType == TYPE_PHONE ? formatPhoneNumber(bare) : hyphenateAfterSix(bare);
  // Hyphens that come or go move the text under a composition and the caret with it: the composition ends first.
  if (!tflag(kCommitted) && !(formatted == text)) commitComposition();
  setText(bare);
  setText(formatted);
}

// ---- the entry point ---------------------------------------------------------------------------------------------

bool TTextField::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  if (event->getType() != TEvent::KEY_EVENT) return false;
  if (isReadOnly()) {
    fireEvent(EV_READ_ONLY_KEY, 0);
    return false;
  }
  int key = event->getKeyValue();
  bool result = false;
  if (key == kImeTextKey) {
    result = handleImeTextEvent(event);
    setSizeChanged(true, false);
    setLayoutNeeded(true);
    return result;
  }
  switch (event->getKeyEventType()) {
    case TEvent::KEY_PRESSED:
      markKeyPressed(key);
      if (key == m_trecord->pendingKey.getKeyValue()) clearPendingKey();
      if (qwertyShown()) return false;
      switch (key) {
        case JEP_KEY_SOFT2:
          if (TApplication::isTouchMode() && JEPPL_isSupportOemKeypad()) return false;
          setInputMode(-1);
          setCompositionCommitted(true);
          setLayoutNeeded(true);
          repaint();
          return true;
        case JEP_KEY_CLEAR:
          return getText().isEmpty() ? fireEvent(EV_CLEAR_ON_EMPTY, 0) : true;
        case JEP_KEY_UP:
        case JEP_KEY_DOWN:
          setLayoutNeeded(true);
          return handleKeyReleased(event);
        case JEP_KEY_LEFT:
        case JEP_KEY_RIGHT:
          return true;
        case JEP_KEY_KEYPAD_DONE:
          readKeypadAnswer(event);
          fireEvent(EV_KEYPAD_OK, 0);
          fireTextChanged();
          return true;
        case JEP_KEY_KEYPAD_CANCEL:
          JEPPL_memFreeApp(m_trecord->keypadBuffer);
          m_trecord->keypadBuffer = nullptr;
          fireEvent(EV_KEYPAD_CANCEL, 0);
          return true;
        default:
          return TComponent::handleKeyEvent(event);
      }
    case TEvent::KEY_REPEATED:
      if (!isKeyPressed(key) || qwertyShown()) return false;
      result = handleKeyRepeated(event);
      break;
    case TEvent::KEY_RELEASED:
      if (!isKeyPressed(key)) return false;
      clearKeyPressed(key);
      if (key == m_trecord->pendingKey.getKeyValue()) {
        clearPendingKey();
        setLayoutNeeded(true);
        return true;
      }
      if (qwertyShown()) {
        result = handleQwertyKey(event);
      } else if (key == JEP_KEY_UP || key == JEP_KEY_DOWN) {
        return false;
      } else {
        result = handleKeyReleased(event);
      }
      break;
    default:
      return false;
  }
  setSizeChanged(true, false);
  setLayoutNeeded(true);
  return result;
}

// The keypad's OK: its text, read within the maximum length and the keypad's own 2,048 bytes and cut on a whole
// character, becomes the field's text.
void TTextField::readKeypadAnswer(const TEvent* event) {
  JEPPL_memFreeApp(m_trecord->keypadBuffer);
  m_trecord->keypadBuffer = nullptr;
  if (event->getNativeKeyCode() == 255) return;
  int n = std::max(0, std::min(m_trecord->maxLength, kKeypadBytes));
  auto* buffer = static_cast<char*>(JEPPL_memCallocApp(n + 1));
  if (!buffer) return;
  JEPPL_getKeypadStr(buffer, n);
  buffer[n] = '\0';
  int length = wholeCharacters(buffer, boundedLength(buffer, n));
  buffer[length] = '\0';
  setText(TString(buffer));
  JEPPL_memFreeApp(buffer);
  repaint();
}

// Each key restarts the idle commit while the caret blinks.
void TTextField::restartIfBlinking(bool showCursorWithRestartOnly) {
  bool restart = isCursorBlinking() && isFocused();
  if (restart) restartTimer();
  if (showCursorWithRestartOnly) {
    if (restart && isInPlaceEditing()) setTflag(kCursorShown, true);
  } else {
    showCursorIfEditing();
  }
}

// ---- releases ----------------------------------------------------------------------------------------------------

bool TTextField::handleKeyReleased(TEvent* event) {
  restartIfBlinking(false);
  int key = event->getKeyValue();
  bool editingKey = key == JEP_KEY_CLEAR || key == JEP_KEY_UP || key == JEP_KEY_DOWN || key == JEP_KEY_LEFT ||
                    key == JEP_KEY_RIGHT || isTypingKey(key);
  if (editingKey && m_trecord->mode != MODE_SYMBOL) m_trecord->lastMode = m_trecord->mode;
  TTextModel* model = getTextModel();
  if (!model) return false;
  int k = m_trecord->cursor;
  bool composing = !tflag(kCommitted);
  switch (key) {
    case JEP_KEY_CLEAR:
      return composing ? clearComposing() : clearCommitted();
    case JEP_KEY_UP:
    case JEP_KEY_DOWN:
      if (composing) stepOverCharAtCursor();
      commitComposition();
      repaint();
      return false;
    case JEP_KEY_LEFT:
      if (composing) {
        maskCharAtCursor();
      } else {
        setCursorPosition(prevCharPos(k));
      }
      commitComposition();
      repaint();
      return true;
    case JEP_KEY_RIGHT:
      return rightReleased(event);
    default:
      return isTypingKey(key) ? typeKey(event) : false;
  }
}

// CLEAR while composing: the input method takes the key back; when it still composes, its composition replaces the
// shown one, otherwise the character at the caret goes.
bool TTextField::clearComposing() {
  TTextModel* model = getTextModel();
  int k = m_trecord->cursor;
  char committed[TImeHandler::kOutputBytes + 1] = {}, composition[TImeHandler::kOutputBytes + 1] = {};
  int f = 0, p = 0;
  TImeHandler* ime = getImeHandler();
  bool took = ime && ime->handleKey(JEP_KEY_CLEAR, 1, committed, &f, composition, &p) == 1;
  p = took ? boundedLength(composition, std::min(std::max(p, 0), TImeHandler::kOutputBytes)) : 0;
  if (p > 0) {
    int old = std::min(p, textLength() - k);
    model->removeText(k, k + old);
    insertBytes(model, composition, p, k);
    if (tflag(kPassword)) {
      TTextModel::removeString(m_trecord->realText, k, std::min(k + p, m_trecord->realText.length()));
      insertBytes(m_trecord->realText, composition, p, k, m_trecord->maxLength);
    }
    m_trecord->compositionLength = p;
  } else {
    bool mirrored = passwordMirrorsBytes();
    int size = charSizeAt(k);
    if (size > 0) model->removeText(k, k + size);
    if (mirrored) {
      TTextModel::removeString(m_trecord->realText, k, k + size);
    } else if (tflag(kPassword) && k < m_trecord->realText.length()) {
      TTextModel::removeString(m_trecord->realText, k, k + 1);
    }
    setCompositionCommitted(true);
  }
  repaint();
  fireTextChanged();
  return true;
}

bool TTextField::clearCommitted() {
  if (!getTextModel()) return false;
  int t = textLength();
  int k = m_trecord->cursor;
  int removed = removeCharBeforeCaret(k);
  if (removed > 0) setCursorPosition(k - removed);
  if (m_trecord->inputType != TYPE_FREE) reformat();
  repaint();
  if (t > 0 && m_trecord->cursor != k) fireTextChanged();
  return true;
}

bool TTextField::rightReleased(TEvent* event) {
  TTextModel* model = getTextModel();
  int t = textLength();
  int k = m_trecord->cursor;
  bool committed = tflag(kCommitted);
  bool digitsOnly = getInputRestriction() == RESTRICT_DIGITS;
  if (digitsOnly && k == t) {
    repaint();
    // Past the end of a digits-only field RIGHT is a press for the container, which may move the focus.
    event->setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_RIGHT, event->getNativeKeyCode());
    return false;
  }
  if (k < t && (committed || JEPPL_isSupportOemIMEEvent()) && !digitsOnly) {
    maskCharAtCursor();
    fireTextChanged();
  } else if (k == t && committed && !digitsOnly) {
    if (tflag(kPassword)) return false;
    if (k >= m_trecord->maxLength) {
      fireTextFull();
    } else {
      model->insertText(" ", k, 1);
      fireTextChanged();
    }
  }
  setCursorPosition(nextCharPos(m_trecord->cursor));
  commitComposition();
  repaint();
  return true;
}

bool TTextField::typeKey(TEvent* event) {
  if (!tflag(kOverwrite) && tflag(kCommitted) && textLength() >= m_trecord->maxLength) {
    commitComposition();
    fireTextFull();
    repaint();
    return false;
  }
  char committed[TImeHandler::kOutputBytes + 1] = {}, composition[TImeHandler::kOutputBytes + 1] = {};
  int f = 0, p = 0;
  TImeHandler* ime = getImeHandler();
  if (!ime || ime->handleKey(event->getKeyValue(), 1, committed, &f, composition, &p) != 1) {
    committed[0] = composition[0] = '\0';
  }
  f = boundedLength(committed, TImeHandler::kOutputBytes);
  p = boundedLength(composition, TImeHandler::kOutputBytes);
  if (!fitsInputResult(f, p, !tflag(kCommitted))) return false;
  return applyInputResult(committed, f, composition, p);
}

// ---- repeats (held keys) -----------------------------------------------------------------------------------------

bool TTextField::handleKeyRepeated(TEvent* event) {
  restartIfBlinking(false);
  int key = event->getKeyValue();
  setPendingKey(key);
  TTextModel* model = getTextModel();
  if (!model) return false;
  switch (key) {
    case JEP_KEY_RIGHT:
      commitComposition();
      setCursorPosition(textLength());
      repaint();
      return true;
    case JEP_KEY_LEFT:
      event->setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_LEFT, 0);
      commitComposition();
      setCursorPosition(0);
      repaint();
      return true;
    case JEP_KEY_CLEAR: {
      int k = tflag(kCommitted) ? m_trecord->cursor : nextCharPos(m_trecord->cursor);
      commitComposition();
      setCompositionCommitted(true);
      repaint();
      if (k <= 0) return true;
      model->removeText(0, std::min(k, textLength()));
      setCursorPosition(0);
      if (tflag(kPassword))
        TTextModel::removeString(m_trecord->realText, 0, std::min(k, m_trecord->realText.length()));
      setLayoutNeeded(true);
      fireTextChanged();
      return true;
    }
    default:
      if (key >= JEP_KEY_NUM0 && key <= JEP_KEY_NUM9) return typeLongDigit(key);
      return false;
  }
}

// A held digit types the digit itself.
bool TTextField::typeLongDigit(int digit) {
  if (isReadOnly() || !(getInputRestriction() & (1 << MODE_DIGITS))) {
    clearPendingKey();
    return false;
  }
  TTextModel* model = getTextModel();
  char d[2] = {static_cast<char>(digit), '\0'};
  char mask[2] = {m_trecord->passwordChar, '\0'};
  int k = m_trecord->cursor;
  int length = textLength();
  bool full = length >= m_trecord->maxLength;
  bool password = tflag(kPassword), overwrite = tflag(kOverwrite);
  // In password mode the digit replaces the real text's whole character at the caret and shows as one password
  // character; otherwise it replaces the shown character.
  auto replaceAtK = [&](const char* with) {
    TString& real = m_trecord->realText;
    int size = password ? charSizeAt(k) : model->getCharSize(k);
    if (size > 0) model->removeText(k, k + size);
    model->insertText(password ? mask : with, k, 1);
    if (password && k < real.length()) {
      TTextModel::removeString(real, k, std::min(k + std::max(size, 1), real.length()));
      TTextModel::insertString(real, d, k, 1, m_trecord->maxLength);
    }
  };
  if (!tflag(kCommitted)) {
    if (password) {
      replaceAtK(d);
    } else if (overwrite && k < length) {
      replaceAtK(d);
    }
    if (k < textLength()) k += model->getCharSize(k);
  } else if (!full) {
    if (overwrite && k < length) {
      replaceAtK(d);
    } else if (password) {
      model->insertText(mask, k, 1);
      TTextModel::insertString(m_trecord->realText, d, k, 1, m_trecord->maxLength);
    } else {
      model->insertText(d, k, 1);
    }
    k += 1;
  } else if (overwrite && k < length) {
    replaceAtK(d);
    k += 1;
  }
  setCompositionCommitted(true);
  setCursorPosition(k);
  repaint();
  if (full) {
    fireTextFull();
  } else {
    fireTextChanged();
  }
  return true;
}

// ---- the input method's answer -----------------------------------------------------------------------------------

bool TTextField::fitsInputResult(int f, int p, bool composing) {
  int t = getText().length();
  int k = m_trecord->cursor;
  int q = m_trecord->compositionLength;
  int m = m_trecord->maxLength;
  auto refuse = [&](int cursor) {
    // A row that moves the caret behind a committed text the refusal never placed stops at the text's end.
    cursor = characterStartAtOrBefore(cursor);
    if (cursor != k) setCursorPosition(cursor);
    commitComposition();
    fireTextFull();
    repaint();
    return false;
  };
  if (!tflag(kOverwrite)) {
    if (f > 0 && p == 0 && t + f > m) return refuse(k);
    if (f > 0 && p > 0 &&
        ((!composing && t + p > m) || (composing && q < p && t > m) || (composing && t + p + f - q > m)))
      return refuse(k + f);
    if (f == 0 && p > 0 && ((!composing && t + p > m) || (composing && q < p && t + p - q > m)))
      return refuse(composing ? k + q : k);
  } else {
    if (k > m) return refuse(k);
    if (f > 0 && p > 0 && k + f < m && k + f + p > m) return refuse(k + f);
    if (f == 0 && p > 0 && q < 4 && p < 3 && k + p > m) return refuse(k);
    if (f > 0 && p == 0 && k + f > m) return refuse(k);
  }
  if (f > 0 && p > 0 && k + f >= m && q < 3 && t + f + p > m) {
    if (tflag(kPassword) && composing) {
      TTextModel* model = getTextModel();
      char mask[2] = {m_trecord->passwordChar, '\0'};
      if (model->removeText(k, std::min(k + f, textLength()))) model->insertText(mask, k, 1);
    }
    return refuse(k + f == m ? k + f : k);
  }
  if (p < 3 && k >= m && q < 4) return refuse(k);
  return true;
}

bool TTextField::applyInputResult(const char* committed, int f, const char* composition, int p) {
  TTextModel* model = getTextModel();
  if (!model) return false;
  f = committed ? std::max(f, 0) : 0;
  p = composition ? std::max(p, 0) : 0;
  int k = m_trecord->cursor;
  int q = m_trecord->compositionLength;
  int m = m_trecord->maxLength;
  bool composing = !tflag(kCommitted);
  bool password = tflag(kPassword), overwrite = tflag(kOverwrite);
  int oldLength = textLength();
  TString& real = m_trecord->realText;
  char mask[2] = {m_trecord->passwordChar, '\0'};
  auto removeAtK = [&](int n) {
    model->removeText(k, std::min(k + n, textLength()));
  };
  auto removeCharAtK = [&]() {
    int size = model->getCharSize(k);
    if (size > 0) model->removeText(k, k + size);
  };
  // Overwriting takes the character at the caret away; in password mode the real text's too, or the two would no
  // longer match byte for byte.
  auto overwriteAtK = [&]() {
    bool mirrored = password && passwordMirrorsBytes();
    int size = charSizeAt(k);
    if (size <= 0) return;
    model->removeText(k, k + size);
    if (mirrored) TTextModel::removeString(real, k, k + size);
  };
  // A text the model or the real text cannot take (the limit reached in a way the room check lets through, such as
  // a two-character composition in overwrite mode) ends the input as a full text, composition committed.
  auto full = [&]() {
    commitComposition();
    setCursorPosition(characterStartAtOrBefore(k));
    repaint();
    fireTextFull();
    return false;
  };
  auto insertComposition = [&]() {
    if (!insertBytes(model, composition, p, k)) return false;
    if (password && !insertBytes(real, composition, p, k, m)) {
      model->removeText(k, k + p);
      return false;
    }
    m_trecord->compositionLength = p;
    setTflag(kCommitted, false);
    return true;
  };
  // In password mode the real text takes the committed bytes and the model one password character.
  auto insertCommitted = [&]() {
    if (!password) return insertBytes(model, committed, f, k);
    if (!insertBytes(real, committed, f, k, m)) return false;
    if (model->insertText(mask, k, 1)) return true;
    TTextModel::removeString(real, k, k + f);
    return false;
  };
  if (f >= 1 && p >= 1) {
    int adjustment = 0;
    if (q > 2 && p > 2 && f > 1) {
      f = 0;
      adjustment = 2;
    } else if (q > 2) {
      k = std::max(0, k - 2);
    }
    if (composing) {
      if (password) {
        TTextModel::removeString(real, k, std::min(k + f, real.length()));
        removeCharAtK();
      } else {
        removeAtK(q - adjustment);
      }
    }
    if (f > 0) {
      if (!insertCommitted()) return full();
      k += password ? 1 : f;
    }
    if (overwrite && oldLength != k) overwriteAtK();
    if (textLength() + p > m) return full();
    if (!insertComposition()) return full();
    // The caret stands on the composition's last character: 2 bytes into a two-character composition, whether or
    // not a committed text was dropped for it.
    if (p > 2) k += 2;
  } else if (f == 0 && p >= 1) {
    if (q > 2) k = std::max(0, k - 2);
    if (composing) {
      removeAtK(q);
      if (password) TTextModel::removeString(real, k, std::min(k + q, real.length()));
    } else if (overwrite && p <= 2 && k != oldLength) {
      overwriteAtK();
    }
    if (!insertComposition()) return full();
    if (p > 2) k += 2;
  } else if (f >= 1) {
    if (overwrite && k != oldLength) overwriteAtK();
    if (q > 0) {
      removeAtK(q);
      if (password) TTextModel::removeString(real, k, std::min(k + q, real.length()));
    }
    if (!insertCommitted()) return full();
    k += f;
    setCompositionCommitted(true);
  }
  setCursorPosition(characterStartAtOrBefore(k));
  if (m_trecord->inputType != TYPE_FREE) reformat();
  repaint();
  fireTextChanged();
  return true;
}

// A position held to the text, moved back to the start of the character it falls in.
int TTextField::characterStartAtOrBefore(int position) {
  TTextModel* model = getTextModel();
  int len = textLength();
  if (!model || position <= 0) return 0;
  if (position >= len) return len;
  if (passwordMirrorsBytes()) {
    // The model shows one password character per byte: the real text's characters decide where one starts.
    const TString& real = m_trecord->realText;
    int start = 0;
    for (int p = 0; p <= position; p += TTextModel::charSizeOf(real.c_str(), len, p)) start = p;
    return start;
  }
  int next = model->getNextCharPos(position);
  int start = model->getPrevCharPos(next);
  return start <= position ? start : model->getPrevCharPos(start);
}

// In password mode the model holds one password character per byte of the real text; a step or a deletion goes by
// the real text's characters, or it would split a double-byte character the user cannot see.
bool TTextField::passwordMirrorsBytes() {
  return tflag(kPassword) && m_trecord->realText.length() == textLength();
}

int TTextField::charSizeAt(int position) {
  TTextModel* model = getTextModel();
  int len = textLength();
  if (!model || position < 0 || position >= len) return 0;
  if (passwordMirrorsBytes()) return TTextModel::charSizeOf(m_trecord->realText.c_str(), len, position);
  return model->getCharSize(position);
}

int TTextField::prevCharPos(int position) {
  if (passwordMirrorsBytes()) return position <= 0 ? 0 : characterStartAtOrBefore(position - 1);
  return getTextModel()->getPrevCharPos(position);
}

int TTextField::nextCharPos(int position) {
  if (passwordMirrorsBytes()) return std::min(textLength(), position + std::max(charSizeAt(position), 1));
  return getTextModel()->getNextCharPos(position);
}

// Removes the character before the position from the model and, in password mode, from the real text; returns the
// bytes the model lost.
int TTextField::removeCharBeforeCaret(int position) {
  TTextModel* model = getTextModel();
  if (passwordMirrorsBytes()) {
    int from = prevCharPos(position);
    if (from >= position) return 0;
    TTextModel::removeString(m_trecord->realText, from, position);
    model->removeText(from, position);
    return position - from;
  }
  if (tflag(kPassword)) TTextModel::removeCharBefore(m_trecord->realText, position);
  return model->removeCharBefore(position);
}

// ---- the handset's own keypads -----------------------------------------------------------------------------------

bool TTextField::handleQwertyKey(TEvent* event) {
  restartIfBlinking(true);
  TTextModel* model = getTextModel();
  if (!model) return false;
  unsigned char byte = event->getNativeKeyCode();
  if (byte == 8 && tflag(kCommitted)) {
    int k = m_trecord->cursor;
    int removed = removeCharBeforeCaret(k);
    if (removed > 0) setCursorPosition(k - removed);
    commitComposition();
    repaint();
    if (removed > 0) fireTextChanged();
    return true;
  }
  if (!tflag(kOverwrite) && tflag(kCommitted) && textLength() >= m_trecord->maxLength) {
    repaint();
    fireTextFull();
    return false;
  }
  char committed[TImeHandler::kOutputBytes + 1] = {}, composition[TImeHandler::kOutputBytes + 1] = {};
  int f = 0, p = 0;
  TImeHandler* ime = getImeHandler();
  if (!ime || ime->handleKey(byte, 1, committed, &f, composition, &p) != 1) committed[0] = composition[0] = '\0';
  f = boundedLength(committed, TImeHandler::kOutputBytes);
  p = boundedLength(composition, TImeHandler::kOutputBytes);
  if (!fitsInputResult(f, p, false)) return false;
  applyInputResult(committed, f, composition, p);
  return true;
}

bool TTextField::handleImeTextEvent(TEvent* event) {
  restartIfBlinking(true);
  TTextModel* model = getTextModel();
  if (!model) return false;
  char buffer[kKeypadBytes + 1] = {};
  int length = 0;
  TImeHandler* ime = getImeHandler();
  if (ime) ime->handleKey(event->getNativeKeyCode(), 1, buffer, &length, nullptr, nullptr);
  length = wholeCharacters(buffer, boundedLength(buffer, std::min(std::max(length, 0), kKeypadBytes)));
  buffer[length] = '\0';
  if (length > m_trecord->maxLength) {
    JEPPL_setKeypadStr(tflag(kPassword) ? m_trecord->realText.c_str() : model->text().c_str());
    setCursorPosition(m_trecord->cursor);
    commitComposition();
    fireTextFull();
    return false;
  }
  TString text(buffer);
  if (tflag(kPassword)) {
    m_trecord->realText = text;
    TString masked;
    for (int i = 0; i < length; ++i) masked += m_trecord->passwordChar;
    model->setText(masked, true);
  } else {
    model->setText(text, true);
  }
  setCompositionCommitted(true);
  m_trecord->cursor = std::max(0, std::min(JEPPL_getCursorPosition(), length));
  char last = length > 0 ? buffer[length - 1] : '\0';
  if (m_trecord->cursor == length && (last == '\n' || last == '\r')) {
    put(TString("textarea.newline"), TObjectRef<IObject>(new TObjTString(TString("add"))));
  } else {
    put(TString("textarea.newline"), TObjectRef<IObject>());
  }
  repaint();
  fireTextChanged();
  return true;
}
