// Frames and dialogs.
#include "t_frame.h"

#include "boxed_values.h"
#include "t_image.h"
#include "t_label.h"
#include "t_window_stack.h"

namespace {
// The title and the image live in the window's properties under these keys; the setters store them
// there and only flag a layout, leaving the label for the skin to fill.
const char kTitleKey[] = "frame.text";
const char kImageKey[] = "frame.image";
}  // namespace

// ---- frames ------------------------------------------------------------------------------------------------------

struct TFrame::Record {
  // Both references stay null until getTitleBar makes the bar; the record itself is made lazily
  // too.
  TObjectRef<TContainer> titleBar;
  TObjectRef<TImageLabel> titleLabel;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TFrame, TWindow)

TFrame::TFrame() : m_frecord(nullptr) { resetTitleBar(TString("")); }
TFrame::TFrame(const TString& title) : m_frecord(nullptr) { resetTitleBar(title); }

TFrame::~TFrame() {
  delete m_frecord;
  m_frecord = nullptr;
}

bool TFrame::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TWindow::brokerFunction(name, arg1, arg2, result);
}

void TFrame::setTitle(const TString& title) {
  putText(kTitleKey, title);
  setLayoutNeeded(true);
}

TString TFrame::getTitle() {
  TString title;
  // The text stays empty when no property is stored under the key.
  getTextProperty(kTitleKey, title);
  return title;
}

void TFrame::setTitleImage(TImage* image) {
  put(TString(kImageKey), TObjectRef<IObject>(image));
  setLayoutNeeded(true);
}

// Null when the property is absent or holds an object that is not a TImage.
TImage* TFrame::getTitleImage() { return dynamic_cast<TImage*>(get(TString(kImageKey))); }

TContainer* TFrame::getTitleBar() {
  // If making the bar or the label fails, the record keeps null references and null is returned,
  // so a later call tries again.
  if (!m_frecord) m_frecord = new Record();
  Record& r = *m_frecord;
  if (r.titleBar.isNull()) {
    TObjectRef<TContainer> bar(new TContainer());
    TObjectRef<TImageLabel> label(new TImageLabel());
    if (bar.isNull() || label.isNull()) return nullptr;
    bar->setFocusable(false);
    // The bar is neither focusable nor enabled, and its label is not focusable.
    bar->setEnabled(false);
    label->setFocusable(false);
    label->setTextPosition(416);
    label->setAlignment(18);
    bar->add(label.get());
    // The bar is the frame's own child, beside the content pane, not a child of it.
    if (!TContainer::insert(TContainer::getComponentCount(), bar.get())) return nullptr;
    r.titleBar = bar;
    r.titleLabel = label;
  }
  return r.titleBar.get();
}

// Null when the title bar cannot be made.
TImageLabel* TFrame::getTitleLabel() { return getTitleBar() ? m_frecord->titleLabel.get() : nullptr; }

void TFrame::resetTitleBar(const TString& title) {
  // The old bar is taken out of the frame's children before the record is deleted, so the old bar
  // and label go when their last reference does.
  if (m_frecord && !m_frecord->titleBar.isNull()) {
    int at = TContainer::getComponentIndex(m_frecord->titleBar.get());
    if (at >= 0) TContainer::removeAt(at);
  }
  delete m_frecord;
  m_frecord = new Record();
  getTitleBar();
  setTitle(title);
}

// ---- dialogs -----------------------------------------------------------------------------------------------------

struct TDialog::Record {
  // Dialogs start dimming and centred; the dimming getter and setter work on the DFLAG_POPUP bit.
  uint32_t flags = DFLAG_POPUP | DFLAG_CENTERED;
  int autoCloseTime = 1500;
  // -2 is the no-icon default.
  int iconType = -2;
  // Made by onPushed only when auto-close is on, then reused by later pushes.
  TObjectRef<TTimer> timer;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TDialog, TFrame)

TDialog::TDialog() : m_drecord(new Record()) {
  // The content pane clips its children.
  setCloseOnOutsideTouch(false);
  if (TContainer* pane = getContentPane()) pane->setClipChildren(true);
}

TDialog::TDialog(const TString& title) : TFrame(title), m_drecord(new Record()) {
  setCloseOnOutsideTouch(false);
  if (TContainer* pane = getContentPane()) pane->setClipChildren(true);
}

TDialog::~TDialog() {
  // The timer is stopped before the record goes; stopTimer checks for the record itself.
  stopTimer();
  delete m_drecord;
  m_drecord = nullptr;
}

bool TDialog::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TFrame::brokerFunction(name, arg1, arg2, result);
}

bool TDialog::dflag(uint32_t bit) const { return (m_drecord->flags & bit) != 0; }
void TDialog::setDflag(uint32_t bit, bool on) {
  if (on)
    m_drecord->flags |= bit;
  else
    m_drecord->flags &= ~bit;
}

bool TDialog::isDimming() { return dflag(DFLAG_POPUP); }
void TDialog::setDimming(bool on) { setDflag(DFLAG_POPUP, on); }
void TDialog::setAutoClose(bool on) { setDflag(DFLAG_AUTO_CLOSE, on); }
bool TDialog::isAutoClose() { return dflag(DFLAG_AUTO_CLOSE); }
void TDialog::setAutoCloseTime(int milliseconds) {
  // The new time takes effect at the next push, since onPushed reads it only then.
  if (milliseconds > 0) m_drecord->autoCloseTime = milliseconds;
}
int TDialog::getAutoCloseTime() { return m_drecord->autoCloseTime; }
void TDialog::setCentered(bool on) { setDflag(DFLAG_CENTERED, on); }
bool TDialog::isCentered() { return dflag(DFLAG_CENTERED); }
void TDialog::setAutoSize(bool on) {
  setDflag(DFLAG_AUTO_SIZE, on);
  // Turning auto size on also turns centring on; turning it off leaves centring as it was.
  if (on) setDflag(DFLAG_CENTERED, true);
}
bool TDialog::isAutoSize() { return dflag(DFLAG_AUTO_SIZE); }
void TDialog::setIconType(int type) {
  m_drecord->iconType = type;
  setLayoutNeeded(true);
}
int TDialog::getIconType() { return m_drecord->iconType; }

void TDialog::stopTimer() {
  // The timer is reset only when it exists and is running.
  if (m_drecord && !m_drecord->timer.isNull() && m_drecord->timer->isRunning()) m_drecord->timer->resetTimer();
}

void TDialog::open(TWindowStack* stack, bool) {
  // A null stack opens nothing; the effect flag is not used here.
  if (stack) stack->push(this, nullptr);
}

void TDialog::close() {
  // The timer stops even when the dialog is not the top window and so stays on the stack.
  stopTimer();
  TWindowStack* stack = getWindowStack();
  if (stack && stack->getTopWindow() == this) stack->pop(nullptr, true);
}

bool TDialog::onPushed(TWindowStack* stack) {
  if (isAutoClose()) {
    if (m_drecord->timer.isNull()) m_drecord->timer = new TTimer();
    if (TTimer* timer = m_drecord->timer.get()) {
      // A running timer is reset first, so the delay counts from this push; with the default 1500
      // ms, onTimer runs 1500 ms after the push.
      if (timer->isRunning()) timer->resetTimer();
      timer->setRunnable(this);
      timer->setTimer(m_drecord->autoCloseTime, nullptr);
    }
  }
  return TWindow::onPushed(stack);
}

bool TDialog::onRemoved() {
  stopTimer();
  // The window stack's touch capture is let go as the dialog leaves the stack.
  if (TWindowStack* stack = getWindowStack()) stack->releaseTouchCapture();
  return TWindow::onRemoved();
}

void TDialog::onTimer(void*) {
  // Closing may let go of the dialog's last holder: it lives until this firing is over.
  TObject::DispatchScope alive(this);
  // The timer is stopped and not armed again; if the dialog is not the top window, close leaves it
  // on the stack.
  stopTimer();
  close();
}
