// The text field's input modes (the restriction mask, the last mode, the mode's label or image on the right soft
// key, the symbol dialog of mode 1) and its touches (the handset keypad, caret placement and selection).
#include <algorithm>
#include <cstring>

#include "class_table.h"
#include "jeppl_memory.h"
#include "jeppl_system.h"
#include "t_application.h"
#include "t_frame.h"
#include "t_label.h"
#include "t_scroll_pane.h"
#include "t_text_field_state.h"
#include "t_window.h"
#include "t_window_stack.h"

namespace {

// Per mode: the input method's kind, the skin's label and image ids (0 for none) and the handset keypad's flag.
struct ModeInfo {
  int imeKind;
  int labelId;
  int imageId;
  uint32_t keypadFlag;
};
// The store's skins number the labels and images differently.
constexpr ModeInfo kModes[TTextField::MODE_COUNT] = {
#ifdef ROTEL_STORE_BUILD
    {TImeHandler::KIND_KOREAN, 14025, 14032, 0x80000000u},
    {-1, 0, 0, 0x08000000u},
    {TImeHandler::KIND_DIGITS, 14027, 14034, 0x40000000u},
    {TImeHandler::KIND_LOWER, 14028, 14035, 0x20000000u},
    {TImeHandler::KIND_OTHER, 14029, 14036, 0x10000000u},
#else
    {TImeHandler::KIND_KOREAN, 14002, 14008, 0x80000000u},
    {-1, 0, 0, 0x08000000u},
    {TImeHandler::KIND_DIGITS, 14004, 14010, 0x40000000u},
    {TImeHandler::KIND_LOWER, 14005, 14011, 0x20000000u},
    {TImeHandler::KIND_OTHER, 14006, 14012, 0x10000000u},
#endif
};
// The five per-mode keypad flags ORed together, sent to the keypad when every mode is allowed.
constexpr uint32_t kAllModesFlags = 0xF8000000u;

// Handset keypad kinds.
enum { KEYPAD_DEVICE_PASSWORD = 1, KEYPAD_NUMBER = 2, KEYPAD_TEXT = 3, KEYPAD_PASSWORD = 5 };

// Only the horizontal distance is compared, so a slide mostly up or down still counts as a tap.
const char kTapMove = 5;  // pixels below which a touch is a tap, not a drag

TString textProperty(TComponent* c, const char* key) {
  TString out;
  c->getTextProperty(key, out);
  return out;
}

TComponent* componentProperty(TComponent* c, const char* key) {
  return dynamic_cast<TComponent*>(c->get(TString(key)));
}

}  // namespace

// ---- restriction and modes ---------------------------------------------------------------------------------------

void TTextField::setInputRestriction(int mask) {
  // Only the low five bits of the mask are kept, one per mode, at bits 6 to 10 of the flags. For
  // example, mask 0b00101 (modes 0 and 2) sets bits 6 and 8. The record starts with all five set.
  m_trecord->flags = (m_trecord->flags & ~kRestrictionMask) |
                     ((static_cast<uint32_t>(mask) & 0x1Fu) << kRestrictionShift);
}
int TTextField::getInputRestriction() const {
  return static_cast<int>((m_trecord->flags & kRestrictionMask) >> kRestrictionShift);
}
int TTextField::getInputMode() const { return m_trecord->mode; }
void TTextField::setLastInputMode(int mode) { m_trecord->lastMode = mode; }
int TTextField::getLastInputMode() const { return m_trecord->lastMode; }
void TTextField::setShowsModeOnSoftkey(bool on) { setTflag(kModeAsText, on); }
bool TTextField::isShowsModeOnSoftkey() const { return tflag(kModeAsText); }
void TTextField::setShowsModeOnSoftkeyComp(bool on) { setTflag(kModeAsComponent, on); }
bool TTextField::isShowsModeOnSoftkeyComp() const { return tflag(kModeAsComponent); }

// Copies the skin's string under that id, or gives an empty string when there is no UI or no
// string.
TString TTextField::getSkinText(int id) {
  TComponentUi* ui = getComponentUi();
  auto* text = ui ? static_cast<const TString*>(ui->getProperty(id)) : nullptr;
  return text ? *text : TString();
}

TImage* TTextField::getSkinImage(int id) {
  TComponentUi* ui = getComponentUi();
  return ui ? dynamic_cast<TImage*>(static_cast<IObject*>(ui->getProperty(id))) : nullptr;
}

TDialog* TTextField::getSymbolDialog() const {
  TDialog* dialog = m_trecord->symbolDialog;
  // getWindow is not const, hence the cast. A field outside a window or stack reports no dialog.
  TWindow* window = const_cast<TTextField*>(this)->getWindow();
  TWindowStack* stack = window ? window->getWindowStack() : nullptr;
  // Only while it is still the top window: once popped its stack may have let it go.
  return dialog && stack && stack->getTopWindow() == dialog ? dialog : nullptr;
}

// Picks the next mode that the restriction mask allows. It then either opens the symbol dialog, or
// sets the IME kind and shows the mode's label or image. A negative mode means the one after the
// current.
void TTextField::setInputMode(int mode) {
  // Phone-like input types ask for digits whatever was requested; the mask scan below can still
  // move past them.
  if (m_trecord->inputType == TYPE_PHONE || m_trecord->inputType == TYPE_SIX_PREFIX) mode = MODE_DIGITS;
  // An open composition is committed first, so even the early return below leaves the text
  // committed.
  if (!tflag(kCommitted)) {
    stepOverCharAtCursor();
    commitComposition();
  }
  if (mode < 0) mode = m_trecord->mode + 1;
  int mask = getInputRestriction();
  // With no mode allowed, the mode stays as it was.
  if (mask == 0) return;
  commitComposition();
  if (m_trecord->lastMode < 0 && mode == MODE_SYMBOL) mode = MODE_DIGITS;
  // The mask is nonzero and holds only bits 0 to 4, so the wrapping scan stops within five steps.
  // For example, with current mode 3, mode -1 and mask 0b00101, mode 4 is tried first, then the
  // scan wraps to 0.
  int m = mode % MODE_COUNT;
  while (!(mask & (1 << m))) m = (m + 1) % MODE_COUNT;
  // The first change records a last mode, and both it and the chosen mode are moved off the symbol
  // mode.
  if (m_trecord->lastMode < 0) {
    if (m == MODE_SYMBOL) m = MODE_DIGITS;
    m_trecord->lastMode = m;
  }
  int previous = m_trecord->mode;
  m_trecord->mode = m;
  if (previous == MODE_SYMBOL && m != MODE_SYMBOL) closeSymbolDialog();
  // The symbol mode has no IME kind or softkey label. Opening its dialog fires the mode event
  // itself.
  if (m == MODE_SYMBOL) {
    openSymbolDialogNow();
    return;
  }
  const ModeInfo& info = kModes[m];
  TString label = getSkinText(info.labelId);
  TImage* image = getSkinImage(info.imageId);
  if (TImeHandler* ime = getImeHandler()) ime->setKind(info.imeKind);
  showModeOnSoftkeys(label, image);
  fireEvent(EV_MODE_CHANGED, 0);
}

// Nothing is shown without a stack that has a softkey pane, or in touch mode. The component form
// wins when both flags are set. Either form reaches the softkeys only while focused.
void TTextField::showModeOnSoftkeys(const TString& label, TImage* image) {
  TWindow* window = getWindow();
  TWindowStack* stack = window ? window->getWindowStack() : nullptr;
  if (!stack || !stack->getSoftkeyPane() || TApplication::isTouchMode()) return;
  if (tflag(kModeAsComponent)) {
    TObjectRef<TComponent> left(componentProperty(this, "softkeyComp.left"));
    TObjectRef<TComponent> center(componentProperty(this, "softkeyComp.center"));
    TObjectRef<TComponent> right;
    if (image) {
      // The right softkey gets the mode's image in a new image label; with no image it stays
      // empty.
      TObjectRef<TImageLabel> shown(new TImageLabel());
      if (!shown.isNull()) shown->setImage(image, true, false);
      right = shown.get();
    }
    if (isFocused()) setSoftkeyComponents(left, center, right, true);
  } else if (tflag(kModeAsText)) {
    if (isFocused()) setSoftkeys(textProperty(this, "softkey.left"), textProperty(this, "softkey.center"), label);
  }
}

// Leaving mode 1 closes the symbol dialog when it is still the top window.
void TTextField::closeSymbolDialog() {
  // Pops the top window only when it isn't the field's own window and its class is exactly
  // TStandardDialog.
  TWindow* window = getWindow();
  TWindowStack* stack = window ? window->getWindowStack() : nullptr;
  if (stack) {
    TWindow* top = stack->getTopWindow();
    const TClass* dialogClass = findClass("TStandardDialog");
    if (top && top != window && dialogClass && top->getClass() == dialogClass) stack->pop(nullptr, true);
  }
  // Without a stack the dialog is not reached: it was only remembered when a stack took it, and that stack owns it.
  m_trecord->symbolDialog = nullptr;
}

// The dialog comes from the openSymbolDialog hook. With no hook the event carries 0 instead.
void TTextField::openSymbolDialogNow() {
  if (!getWindow()) return;
  TDialog* dialog = openSymbolDialog ? openSymbolDialog(this) : nullptr;
  m_trecord->symbolDialog = dialog;
  fireEvent(EV_MODE_CHANGED, reinterpret_cast<intptr_t>(dialog));
}

// ---- in-place editing and touches --------------------------------------------------------------------------------

bool TTextField::handleTouchEvent(TEvent* event) {
  // Only a release that ends a press on the focused, editable field reaches the caret or keypad
  // code.
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  // Read before the base class handles the touch, since that handling can change the pressed
  // state.
  bool wasPressed = isPressed();
  TComponent::handleTouchEvent(event);
  if (isReadOnly()) return false;
  if (event->getTouchEventType() != TEvent::TOUCH_UP || !isFocused() || !wasPressed) return false;
  // Each enclosing scroll pane, matched by exact class or kind, stops tracking the touch.
  for (TContainer* c = getParent(); c; c = c->getParent()) {
    if (c->getClass() == TScrollPane::staticClass() || c->isKindOf(TScrollPane::staticClass()))
      static_cast<TScrollPane*>(c)->setTouchActive(false);
  }
  // Here the touch moves the caret instead of opening the keypad. The position is clamped to the
  // text, so a hit test of -1 gives 0, and 40 in 12 bytes gives 12.
  if (JEPPL_isKeypadExecuted() && !JEPPL_isSupportFullKeypad()) {
    commitComposition();
    // The skin's hit test answers the byte position under the touch: the caret goes there.
    setCursorPosition(std::max(0, std::min(hitTest(event), textLength())));
    repaint();
    return true;
  }
  openKeypad();
  return true;
}

// The device-password keypad is used while kDevicePassword is set, which it is by default. The
// number keypad is used only when the restriction is exactly digits.
int TTextField::getKeypadKind() const {
  if (tflag(kPassword)) return tflag(kDevicePassword) ? KEYPAD_DEVICE_PASSWORD : KEYPAD_PASSWORD;
  return getInputRestriction() == RESTRICT_DIGITS ? KEYPAD_NUMBER : KEYPAD_TEXT;
}

// For example, mask 0b00101 gives 0x80000000 | 0x40000000 = 0xC0000000.
uint32_t TTextField::getKeypadAllowedModes() const {
  int mask = getInputRestriction();
  if (mask == RESTRICT_ALL) return kAllModesFlags;
  uint32_t allowed = 0;
  for (int m = 0; m < MODE_COUNT; ++m)
    if (mask & (1 << m)) allowed |= kModes[m].keypadFlag;
  return allowed;
}

// A mode outside the table falls back to mode 0's flag.
uint32_t TTextField::getKeypadInitialMode() const {
  int mode = m_trecord->mode;
  return mode >= 0 && mode < MODE_COUNT ? kModes[mode].keypadFlag : kModes[0].keypadFlag;
}

// Copies the text into a zeroed buffer one byte longer than the text, so it ends in NUL. The
// buffer lives only for this call. An empty string is passed when allocation fails.
void TTextField::openKeypad() {
  TString text = getText();
  JEPPL_memFreeApp(m_trecord->keypadBuffer);
  m_trecord->keypadBuffer = static_cast<char*>(JEPPL_memCallocApp(text.length() + 1));
  if (m_trecord->keypadBuffer) std::memcpy(m_trecord->keypadBuffer, text.c_str(), static_cast<size_t>(text.length()));
  JEPPL_setKeypadOwner(this);
#ifdef ROTEL_STORE_BUILD
  // The store's screens name the data a field asks for.
  const TString title = m_trecord->keypadTitle;
  const char* shownTitle = title.c_str() ? title.c_str() : "";
#else
  const char* shownTitle = "";
#endif
  JEPPL_showOemKeypad(getKeypadKind(), static_cast<int>(getKeypadAllowedModes()),
                      static_cast<int>(getKeypadInitialMode()), m_trecord->maxLength, shownTitle,
                      m_trecord->keypadBuffer ? m_trecord->keypadBuffer : "");
  JEPPL_memFreeApp(m_trecord->keypadBuffer);
  m_trecord->keypadBuffer = nullptr;
}

// A tap collapses the selection at the touch-down point; a drag extends it from the anchor to the
// current point.
void TTextField::placeCursorAtTouch() {
  if (!isFocused()) return;
  TTextModel* model = getTextModel();
  if (!model) return;
  CJepPoint down = m_trecord->touchDown, now = m_trecord->touch;
  // Converts field x to model x. For example, a model at x 30 and a field at x 10 give a shift of
  // 20, so a touch at 65 looks up 45.
  int shift = model->getBounds().getX() - getBounds().getX();
  int before = m_trecord->cursor;
  if (std::abs(now.x - down.x) < kTapMove) {
    int at = model->getPositionAt(0, down.x - shift);
    setCursorPosition(at);
    m_trecord->selAnchor = m_trecord->selEnd = at;
    model->setSelection(at, at);
  } else {
    int at = model->getPositionAt(0, now.x - shift);
    setCursorPosition(at);
    m_trecord->selEnd = at;
    model->setSelection(m_trecord->selAnchor, at);
  }
  if (isCursorBlinking() && isFocused()) restartTimer();
  showCursorIfEditing();
  // Layout and repaint run only when the caret actually moved.
  if (m_trecord->cursor != before) {
    setLayoutNeeded(true);
    repaint();
  }
}
