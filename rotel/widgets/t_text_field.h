// The single-line text field: its text (Korean double-byte code page, byte positions that never split a character),
// password forms, hint, caret with its blink and idle commit, number keys through the input method with a visible
// composition, the handset's own keypad, five input modes named on the right soft key, the symbol dialog of mode 1,
// telephone-number formatting and touch placement of the caret. The skin's delegate paints it from its getters.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "object_ref.h"
#include "t_class.h"
#include "t_component.h"
#include "t_string.h"
#include "t_text_model.h"
#include "t_timer.h"

class TDialog;
class TImage;
class TImeHandler;
class TTextField;

// The hyphen rules of number fields. Each returns a new text; characters other than digits are taken as they are.
TString stripHyphens(const TString& text);
// Prefix, middle and last part of a telephone number joined by hyphens.
TString formatPhoneNumber(const TString& digits);
// Longer than six characters: the first six, "-", the rest; otherwise the text unchanged.
TString hyphenateAfterSix(const TString& text);

// The symbol dialog of a field entering mode 1, provided by the standard dialog's module: makes the dialog with the
// field's skin title and soft keys, gives it the field's text and settings, sets the field as its "dialog.caller"
// and pushes it on the field's window stack. Answers the pushed dialog (owned by the stack) or null when none was
// pushed. Called only for a field that has a window. Until that module is linked, mode 1 opens nothing.
extern TDialog* openSymbolDialog(TTextField* field) __attribute__((weak));

class TTextField : public TComponent, public ITimer {
 public:
  // Component events of the field (parameter 0 unless said).
  enum {
    EV_CLEAR_ON_EMPTY = 32,
    EV_TEXT_FULL = 33,
    EV_IDLE_COMMIT = 34,
    EV_TEXT_CHANGED = 35,
    EV_READ_ONLY_KEY = 36,
    EV_MODE_CHANGED = 37,  // parameter: the symbol dialog when one was opened
    EV_KEYPAD_OK = 38,
    EV_KEYPAD_CANCEL = 39,
  };
  // Input modes; a restriction mask allows mode m with bit m.
  enum { MODE_KOREAN = 0, MODE_SYMBOL = 1, MODE_DIGITS = 2, MODE_LOWER = 3, MODE_UPPER = 4, MODE_COUNT = 5 };
  enum { RESTRICT_ALL = 0x1F, RESTRICT_KOREAN = 1, RESTRICT_DIGITS = 4, RESTRICT_LETTERS = 24 };
  // Input types: free text, telephone number, six-digit-prefix number.
  enum { TYPE_FREE = 0, TYPE_PHONE = 1, TYPE_SIX_PREFIX = 2 };
  // Skin properties of the text-field delegate: symbol dialog title, its centre and right soft-key texts and
  // images, and each mode's label and image.
  // The store's skins number them differently (only the constants differ between the builds).
  enum {
#ifdef ROTEL_STORE_BUILD
    PROP_DIALOG_TITLE = 14024,
    PROP_DIALOG_CENTER_TEXT = 14030,
    PROP_DIALOG_RIGHT_TEXT = 14026,
    PROP_DIALOG_CENTER_IMAGE = 14031,
    PROP_DIALOG_RIGHT_IMAGE = 14033,
#else
    PROP_DIALOG_TITLE = 14000,
    PROP_DIALOG_CENTER_TEXT = 14001,
    PROP_DIALOG_RIGHT_TEXT = 14003,
    PROP_DIALOG_CENTER_IMAGE = 14007,
    PROP_DIALOG_RIGHT_IMAGE = 14009,
#endif
  };
  // The blink and idle tick; the fourth idle tick commits a composition.
  static constexpr int kTickMs = 550;
  static constexpr int kIdleCommitTicks = 4;
  static constexpr int kDefaultMaxLength = 20;

  TTextField();
  ~TTextField() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  void setFocused(bool focused, const TEvent* cause = nullptr) override;

  // New virtual operations, in slot order.
  virtual void setLineGap(int gap, bool isExplicit);
  virtual void setPasswordMode(bool on, bool devicePassword);
  virtual bool isPasswordMode() const;
  virtual bool isDevicePassword() const;
  virtual void setPasswordChar(char c);
  virtual char getPasswordChar() const;
  // 0 left, 1 right; commits a composition first. True when the caret moved.
  virtual bool moveCursor(int direction);
  virtual bool handleKeyReleased(TEvent* event);
  virtual bool handleKeyRepeated(TEvent* event);
  virtual bool handleQwertyKey(TEvent* event);
  virtual bool handleImeTextEvent(TEvent* event);
  virtual void placeCursorAtTouch();

  // Text. setText turns line breaks into spaces, cuts to the maximum on a character boundary and applies the
  // password forms; no event. getText is the real text in password mode.
  void setText(const TString& text);
  TString getText();
  TTextModel* getTextModel();
  void setAlignment(int flags);
  int getAlignment();
  // Ignored while the input type is 2 unless n is 14; a longer text is cut.
  void setMaxLength(int n);
  int getMaxLength() const;
  void setHintText(const TString& text);
  TString getHintText() const;
  // The title the handset's text-entry dialog is opened with (the store's build hands it on; the widget host's
  // opens the dialog untitled). Empty until set.
  void setKeypadTitle(const TString& title);
  TString getKeypadTitle() const;
  void setHintAlignment(int flags);
  int getHintAlignment() const;
  void setLineHeight(int height, bool isExplicit);
  int getLineHeight();
  int getLineGap();
  int getLineWidth(int line);

  // Editing; all refuse (false, nothing changed) in password mode.
  bool insertAtCursor(const TString& s);
  bool insertText(const TString& s, int position);
  bool deleteForward(int count);
  bool deleteText(int from, int to);
  bool setSelection(int a, int b);
  bool cut();
  bool copy();
  bool paste();

  // Caret.
  void setCursorPosition(int position);
  int getCursorPosition() const;
  void setCursorBlink(bool on);
  bool isCursorBlinking();
  bool isCursorVisible() const;
  void setCursorVisible(bool on);
  void setAlwaysShowCursor(bool on);
  bool isAlwaysShowCursor() const;
  void setInPlaceEditingAlways(bool on);
  bool isInPlaceEditing();
  TTimer* getCursorTimer();
  void resetIdleTicks();
  void onTimer(void* parameter) override;

  // Flags.
  void setReadOnly(bool on);
  bool isReadOnly() const;
  void setOverwriteMode(bool on);
  bool isOverwriteMode() const;
  void setShowScrollArrows(bool on);
  bool isShowScrollArrows() const;
  void setScrollArrowState(int state);
  int getScrollArrowState() const;

  // Composition.
  bool isCompositionCommitted() const;
  void setCompositionCommitted(bool committed);
  void commitComposition();
  int getCompositionLength() const;
  TImeHandler* getImeHandler();

  // Input modes: -1 (any negative value) is the next allowed mode; mode 1 opens the symbol dialog.
  void setInputMode(int mode);
  int getInputMode() const;
  void setInputRestriction(int mask);
  int getInputRestriction() const;
  void setLastInputMode(int mode);
  int getLastInputMode() const;
  void setShowsModeOnSoftkey(bool on);
  bool isShowsModeOnSoftkey() const;
  void setShowsModeOnSoftkeyComp(bool on);
  bool isShowsModeOnSoftkeyComp() const;
  // The symbol dialog opened by mode 1 while it is open (not owned), else null.
  TDialog* getSymbolDialog() const;
  // A text or image of the field's skin delegate ("" or null when the skin lacks it).
  TString getSkinText(int id);
  TImage* getSkinImage(int id);

  // What a tap opens the handset keypad with: its kind (1 device password, 2 number entry, 3 text entry,
  // 5 password) and the keypad flags of the allowed modes and of the current mode.
  int getKeypadKind() const;
  uint32_t getKeypadAllowedModes() const;
  uint32_t getKeypadInitialMode() const;

  // Input types 1 and 2 force the digit mode and reformat the text after each change.
  void setInputType(int type);
  int getInputType() const;
  // The room check and the placing of an input-method result (committed text, composition).
  bool fitsInputResult(int committedLength, int compositionLength, bool composing);
  bool applyInputResult(const char* committed, int committedLength, const char* composition, int compositionLength);

  // Key bookkeeping.
  void markKeyPressed(int key);
  void clearKeyPressed(int key);
  bool isKeyPressed(int key);
  void clearPressedKeys();
  void setPendingKey(int key);
  void clearPendingKey();
  void getPendingKeyEvent(TEvent& out) const;

  // Touch bookkeeping.
  void setTouchDownPoint(const CJepPoint& p);
  void getTouchDownPoint(CJepPoint& out) const;
  void setTouchPoint(const CJepPoint& p);
  void getTouchPoint(CJepPoint& out) const;
  void setSelectionAnchor(int position);
  int getSelectionAnchor() const;
  void setSelectionEnd(int position);
  int getSelectionEnd() const;

  bool fireTextFull();
  bool fireTextChanged();

 private:
  struct Record;
  Record* m_trecord;

  bool tflag(uint32_t bit) const;
  void setTflag(uint32_t bit, bool on);
  int textLength();
  int characterStartAtOrBefore(int position);
  bool passwordMirrorsBytes();
  int charSizeAt(int position);
  int prevCharPos(int position);
  int nextCharPos(int position);
  int removeCharBeforeCaret(int position);
  void restartTimer();
  void restartIfBlinking(bool showCursorWithRestartOnly);
  void armTimerIfIdle();
  void stopTimer();
  void showCursorIfEditing();
  void maskCharAtCursor();
  void stepOverCharAtCursor();
  void reformat();
  void showModeOnSoftkeys(const TString& label, TImage* image);
  void closeSymbolDialog();
  void openSymbolDialogNow();
  bool typeKey(TEvent* event);
  bool typeLongDigit(int digit);
  bool clearComposing();
  bool clearCommitted();
  bool rightReleased(TEvent* event);
  void readKeypadAnswer(const TEvent* event);
  void openKeypad();
};
