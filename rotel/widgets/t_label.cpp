// Label, image label and button state.
#include "t_label.h"

#include "boxed_values.h"
#include "t_application.h"
#include "t_window.h"

namespace {

// Flag layout: bits 0-3 hold the effective scroll mode, bits 4-9 the alignment, bits 10 and 11
// mark an explicit line height and gap, bit 12 the ellipsis, bit 16 start-outside, and bits 17-18
// the scroll state.
enum : uint32_t {
  kModeMask = 0xFu,
  kAlignShift = 4,
  kAlignMask = 0x3Fu << kAlignShift,
  kLineHeightSet = 1u << 10,
  kLineGapSet = 1u << 11,
  kEllipsis = 1u << 12,
  kStartOutside = 1u << 16,
  kStateShift = 17,
  kStateMask = 3u << kStateShift,
};

const char kOutlineMargin[] = "scrollPane.outlineMargin";
const char kAnimation[] = "bg.animation";
// The delegate's ticker step: kScrollStepProperty, which the store's skins number differently.
#ifdef ROTEL_STORE_BUILD
constexpr int kTickerStepProperty = 10008;
#else
constexpr int kTickerStepProperty = TLabel::kScrollStepProperty;
#endif

}  // namespace

struct TLabel::Record {
  TObjectRef<TTextModel> model;
  TObjectRef<TTimer> timer;
  // Starts with effective scroll mode 2 and the value 0x11 in the alignment field.
  uint32_t flags = 2u | (0x11u << kAlignShift);
  bool multiline = false;
  // A running ticker steps every 50 ms and first waits 800 ms.
  int interval = 50;
  int delay = 800;
  int offset = 0;
  TString ellipsis = TString("..");
  // The mode last asked for; modes 0 and 1 run as effective mode 2, so the two are kept apart.
  int requestedMode = 2;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TLabel, TRootClass)

TLabel::TLabel() : m_lrecord(new Record()) {}
TLabel::TLabel(const TString& text) : TLabel() {
  if (TTextModel* model = getTextModel()) model->setText(text, true);
}
TLabel::~TLabel() {
  // The ticker timer is stopped before the record goes.
  stopScrollTimer();
  delete m_lrecord;
  m_lrecord = nullptr;
}

void TLabel::setLabelFlag(uint32_t bit, bool on) {
  if (m_lrecord) m_lrecord->flags = on ? (m_lrecord->flags | bit) : (m_lrecord->flags & ~bit);
}
bool TLabel::labelFlag(uint32_t bit) const { return m_lrecord && (m_lrecord->flags & bit); }

TTextModel* TLabel::getTextModel() {
  if (!m_lrecord) return nullptr;
  if (m_lrecord->model.isNull()) {
    // The new model takes the label's current alignment and multiline setting, so settings made
    // before any text carry over; on failure null is returned and the next call tries again.
    m_lrecord->model = TTextModelEx::create();
    if (m_lrecord->model.isNull()) return nullptr;
    m_lrecord->model->setAlignment(static_cast<uint32_t>(getAlignment()));
    m_lrecord->model->setMultiline(m_lrecord->multiline);
  }
  return m_lrecord->model.get();
}

void TLabel::setText(const TString& text) {
  TTextModel* model = getTextModel();
  // Equal text changes nothing and flags no layout; the text model is made here if needed.
  if (!model || model->text() == text) return;
  model->setText(text, true);
  // The cut form belonged to the earlier text; the next layout makes the new one.
  setEllipsisText(TString());
  setLayoutNeeded(true);
  setSizeChanged(true, false);
}
TString TLabel::getText() const {
  // Reading the text never makes the model.
  return m_lrecord && !m_lrecord->model.isNull() ? m_lrecord->model->text() : TString();
}

void TLabel::setTextBounds(const TRectangle& r) {
  if (TTextModel* model = getTextModel()) model->setBounds(r);
}
TRectangle TLabel::getTextBounds() {
  TTextModel* model = getTextModel();
  return model ? model->getBounds() : TRectangle();
}

void TLabel::setBounds(int x, int y, int width, int height) { setBounds(TRectangle(x, y, width, height)); }
void TLabel::setBounds(const TRectangle& r) {
  TComponent::setBounds(r);
  // The text bounds follow the component bounds exactly.
  setTextBounds(r);
}

void TLabel::setAlignment(int flags) {
  if (!m_lrecord) return;
  // Only the low six bits are kept in the flags, while the model gets the full value: 0x51 is
  // stored as 0x11, and getAlignment returns 0x11.
  m_lrecord->flags = (m_lrecord->flags & ~kAlignMask) | ((static_cast<uint32_t>(flags) & 0x3F) << kAlignShift);
  if (!m_lrecord->model.isNull()) m_lrecord->model->setAlignment(static_cast<uint32_t>(flags));
}
int TLabel::getAlignment() const {
  return m_lrecord ? static_cast<int>((m_lrecord->flags & kAlignMask) >> kAlignShift) : 0;
}

void TLabel::setMultiline(bool on) {
  // An unchanged setting flags no layout.
  if (m_lrecord && m_lrecord->multiline != on) {
    m_lrecord->multiline = on;
    if (!m_lrecord->model.isNull()) m_lrecord->model->setMultiline(on);
    setLayoutNeeded(true);
  }
}
bool TLabel::isMultiline() const { return m_lrecord && m_lrecord->multiline; }
int TLabel::getLineCount() {
  TTextModel* model = getTextModel();
  return model ? model->getLineCount() : 0;
}
int TLabel::getLineWidth(int line) {
  TTextModel* model = getTextModel();
  return model ? model->getLineWidth(line) : 0;
}

void TLabel::setLineHeight(int height, bool isExplicit) {
  TTextModel* model = getTextModel();
  if (!model) return;
  // An explicit height is marked and always applied; a later implicit one is skipped while the
  // mark is set and the model's height is not negative, so an explicit 20 survives an implicit 18.
  if (isExplicit) {
    setLabelFlag(kLineHeightSet, true);
  } else if (model->getLineHeight(0) >= 0 && labelFlag(kLineHeightSet)) {
    return;
  }
  model->setLineHeight(height);
  setSizeChanged(true, false);
}
int TLabel::getLineHeight() {
  TTextModel* model = getTextModel();
  return model ? model->getLineHeight(0) : 0;
}
void TLabel::setLineGap(int gap, bool isExplicit) {
  TTextModel* model = getTextModel();
  if (!model) return;
  // Same rule as for the line height: an explicit gap holds against later implicit ones.
  if (isExplicit) {
    setLabelFlag(kLineGapSet, true);
  } else if (model->getLineGap() >= 0 && labelFlag(kLineGapSet)) {
    return;
  }
  model->setLineGap(gap);
  setSizeChanged(true, false);
}
int TLabel::getLineGap() {
  TTextModel* model = getTextModel();
  return model ? model->getLineGap() : 0;
}

void TLabel::setEllipsisEnabled(bool on) {
  // A layout is flagged only when the setting changes; the flag is stored either way.
  if (isEllipsisEnabled() != on) {
    if (TTextModel* model = getTextModel()) model->setLayoutNeeded(true);
    setLayoutNeeded(true);
  }
  setLabelFlag(kEllipsis, on);
}
bool TLabel::isEllipsisEnabled() const { return labelFlag(kEllipsis); }
void TLabel::setEllipsisText(const TString& text) {
  if (m_lrecord) m_lrecord->ellipsis = text;
}
TString TLabel::getEllipsisText() const { return m_lrecord ? m_lrecord->ellipsis : TString(); }

void TLabel::setScrollMode(int mode) {
  if (!m_lrecord) return;
  m_lrecord->requestedMode = mode;
  uint32_t effective;
  // Modes 0 and 1 both run as mode 2, with start-outside on for 1 and off for 0; other modes keep
  // their low four bits, so 3 stays 3 and 4 stays 4.
  if (mode == 0 || mode == 1) {
    effective = 2;
    setLabelFlag(kStartOutside, mode == 1);
  } else {
    effective = static_cast<uint32_t>(mode) & kModeMask;
  }
  m_lrecord->flags = (m_lrecord->flags & ~kModeMask) | effective;
  // Any ticker in progress is reset before a start under the new mode is tried.
  resetScroll();
  startScrollIfNeeded();
}
int TLabel::getScrollMode() const { return m_lrecord ? m_lrecord->requestedMode : 0; }
int TLabel::getEffectiveScrollMode() const { return m_lrecord ? static_cast<int>(m_lrecord->flags & kModeMask) : 0; }
void TLabel::setScrollStartOutside(bool on) { setLabelFlag(kStartOutside, on); }
bool TLabel::isScrollStartOutside() const { return labelFlag(kStartOutside); }
void TLabel::setScrollInterval(int ms) {
  if (m_lrecord) m_lrecord->interval = ms;
}
int TLabel::getScrollInterval() const { return m_lrecord ? m_lrecord->interval : 0; }
void TLabel::setScrollDelay(int ms) {
  if (m_lrecord) m_lrecord->delay = ms;
}
int TLabel::getScrollDelay() const { return m_lrecord ? m_lrecord->delay : 0; }

int TLabel::getScrollState() const {
  return m_lrecord ? static_cast<int>((m_lrecord->flags & kStateMask) >> kStateShift) : 0;
}
void TLabel::setScrollState(int state) {
  if (m_lrecord)
    m_lrecord->flags = (m_lrecord->flags & ~kStateMask) | ((static_cast<uint32_t>(state) & 3) << kStateShift);
}
int TLabel::getScrollOffset() const { return m_lrecord ? m_lrecord->offset : 0; }
void TLabel::setScrollOffset(int offset) {
  if (m_lrecord) m_lrecord->offset = offset;
}

void TLabel::startScrollIfNeeded() {
  int mode = getEffectiveScrollMode();
  // Mode 4 never scrolls, and a ticker that is already waiting or running is not restarted.
  if (mode == 4 || getScrollState() != SCROLL_IDLE) return;
  if (getBounds().getWidth() <= 0) return;
  TTextModel* model = getTextModel();
  if (!model) return;
  // Only text wider than its bounds scrolls: a 180-pixel line in 120-pixel text bounds does.
  bool wider = model->getLineWidth(0) > model->getBounds().getWidth();
  bool always = mode == 3 && wider;
  // Mode 3 scrolls whenever the text is wider; mode 2 only while pressed in touch mode or focused
  // otherwise; any other mode never starts.
  bool active = mode == 2 && (TApplication::isTouchMode() ? isPressed() : isFocused());
  if (!always && !(active && wider)) return;
  // The ticker first waits, with the timer armed for the scroll delay.
  setScrollState(SCROLL_WAITING);
  armScrollTimer(getScrollDelay());
}

void TLabel::resetScroll() {
  // An idle ticker is left as it is, its offset included.
  if (getScrollState() == SCROLL_IDLE) return;
  stopScrollTimer();
  setScrollState(SCROLL_IDLE);
  setScrollOffset(0);
}

void TLabel::startScrollStepTimer() { armScrollTimer(getScrollInterval()); }

void TLabel::stopScrollTimer() {
  if (m_lrecord && !m_lrecord->timer.isNull() && m_lrecord->timer->isRunning()) m_lrecord->timer->resetTimer();
}

void TLabel::armScrollTimer(int ms) {
  if (!m_lrecord) return;
  if (m_lrecord->timer.isNull()) {
    // The timer is made once, with this label as its runnable.
    m_lrecord->timer = new TTimer(true);
    if (m_lrecord->timer.isNull()) return;
    m_lrecord->timer->setRunnable(this);
  }
  // A running timer is left as it is, so a second arming keeps the current period.
  if (!m_lrecord->timer->isRunning()) m_lrecord->timer->setTimer(ms, this);
}

void TLabel::onTimer(void*) {
  TObject::DispatchScope hold(this);
  TTextModel* model = getTextModel();
  switch (getScrollState()) {
    case SCROLL_WAITING:
      startScrollStepTimer();
      setScrollState(SCROLL_RUNNING);
      // Scrolling starts at offset 0, or at minus the label's width when start-outside is set.
      setScrollOffset(isScrollStartOutside() ? -getBounds().getWidth() : 0);
      break;
    case SCROLL_RUNNING: {
      startScrollStepTimer();
      // The step is the skin's; without a delegate or that value the text stands still.
      TComponentUi* ui = getComponentUi();
      auto* step = ui ? static_cast<int*>(ui->getProperty(kTickerStepProperty)) : nullptr;
      int offset = getScrollOffset() + (step ? *step : 0);
      // Past the end of the first line the offset wraps and a pass event fires: with step 2, a
      // 180-pixel line and 120-pixel text bounds, offset 179 becomes 181, so it wraps to -120.
      if (model && offset > model->getLineWidth(0)) {
        offset = -model->getBounds().getWidth();
        setScrollOffset(offset);
        fireEvent(kTickerPassEvent, 0);
      } else {
        setScrollOffset(offset);
      }
      break;
    }
    default:
      // In any other state the timer stops; every firing still repaints.
      stopScrollTimer();
  }
  repaint();
}

void TLabel::setPressed(bool pressed, bool notify) {
  // The state before and after is compared, so only a real change of the pressed state starts or
  // resets the ticker.
  bool was = isPressed();
  TComponent::setPressed(pressed, notify);
  followFocusOrPress(was, isPressed());
}

void TLabel::setFocused(bool focused, const TEvent* cause) {
  bool was = isFocused();
  TComponent::setFocused(focused, cause);
  followFocusOrPress(was, isFocused());
}

void TLabel::followFocusOrPress(bool was, bool now) {
  if (was == now) return;
  if (now) {
    startScrollIfNeeded();
  } else if (getEffectiveScrollMode() != 3) {
    resetScroll();  // a mode-3 ticker runs whatever the focus
  }
}

bool TLabel::validate() {
  // Only auto-size labels are validated; a label without a delegate is given the default one
  // before any pending layout runs.
  if (!isAutoSize()) return false;
  TComponent::validate();
  if (!getComponentUi()) setComponentUi(nullptr, true);
  if (isLayoutNeeded()) {
    layout();
    setLayoutNeeded(false);
  }
  TTextModel* model = getTextModel();
  if (!model) return false;
  TRectangle v = getValidatedBounds(), lo = getMinimumBounds(), hi = getMaximumBounds();
  bool changed = false;
  // Clamps to the high bound first and the low one second, so the low bound wins when they cross:
  // 250 with low 20 and high 200 gives 200.
  auto fit = [](int value, int low, int high) {
    if (value > high) value = high;
    return value < low ? low : value;
  };
  // The width follows the first line's width only for single-line labels whose width is not fixed
  // by equal minimum, maximum and current widths; the height follows the text height under the
  // same test.
  if (!isMultiline() && !(v.getWidth() == lo.getWidth() && v.getWidth() == hi.getWidth())) {
    int w = fit(model->getLineWidth(0), lo.getWidth(), hi.getWidth());
    if (w != v.getWidth()) {
      v.setWidth(w);
      changed = true;
    }
  }
  if (!(v.getHeight() == lo.getHeight() && v.getHeight() == hi.getHeight())) {
    int h = fit(model->getTextHeight(), lo.getHeight(), hi.getHeight());
    if (h != v.getHeight()) {
      v.setHeight(h);
      changed = true;
    }
  }
  if (!changed) return false;
  setValidatedBounds(v);
  TString mark;
  // The outline-margin mark is read before setBounds and written back after it, so it reads
  // "applied" afterwards whenever it did before.
  bool applied = getTextProperty(kOutlineMargin, mark) && mark == "applied";
  setBounds(v);
  if (applied) putText(kOutlineMargin, TString("applied"));
  setLayoutNeeded(true);
  fireEvent(JEP_EV_SIZE_CHANGED, 0);
  repaint();
  return true;
}

// ---- image label -------------------------------------------------------------------------------------------------

struct TImageLabel::Record {
  int textPosition = 416;
  bool stretched = false;
  bool alwaysAnimate = false;
  // The focused and normal looks; getCurrentImage falls back to the other look when the wanted one
  // is empty.
  TObjectRef<TImage> focused;
  TObjectRef<TImage> normal;
  CJepPoint imageOffset;
  TMargin margins;
  TRectangle imageBounds;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TImageLabel, TLabel)

TImageLabel::TImageLabel() : m_irecord(new Record()) { setAlignment(17); }
TImageLabel::TImageLabel(const TString& text) : TLabel(text), m_irecord(new Record()) { setAlignment(17); }
// A null image leaves both looks empty; otherwise the image becomes the focused look, unstretched.
TImageLabel::TImageLabel(TImage* image) : TImageLabel() {
  if (image) setImage(image, true, false);
}
TImageLabel::TImageLabel(const TString& text, TImage* image) : TImageLabel(text) {
  if (image) setImage(image, true, false);
}
TImageLabel::TImageLabel(const TString& text, const TRectangle& margins) : TImageLabel(text) {
  // The rectangle's x, y, width and height are used as the four margin values in that order.
  if (m_irecord)
    m_irecord->margins = TMargin(margins.getX(), margins.getY(), margins.getWidth(), margins.getHeight());
}
TImageLabel::~TImageLabel() {
  // A background animation must not call back into a label that is going.
  if (auto* running = dynamic_cast<TImage*>(get(TString(kAnimation)))) {
    // The reference keeps the image alive while the property that may hold its last reference is
    // cleared and its animation stopped.
    TObjectRef<TImage> hold(running);
    put(TString(kAnimation), TObjectRef<IObject>());
    running->stopAnimation();
  }
  delete m_irecord;
  m_irecord = nullptr;
}

void TImageLabel::setImage(TImage* image, bool focusedLook, bool stretch) {
  if (!m_irecord) return;
  (focusedLook ? m_irecord->focused : m_irecord->normal) = image;
  if (image) {
    m_irecord->imageBounds = TRectangle(m_irecord->imageBounds.getX(), m_irecord->imageBounds.getY(),
                                        image->getWidth(), image->getHeight());
    m_irecord->stretched = stretch;
  }
  setSizeChanged(true, false);
  setLayoutNeeded(true);
}
TImage* TImageLabel::getImage(bool focusedLook) const {
  if (!m_irecord) return nullptr;
  return (focusedLook ? m_irecord->focused : m_irecord->normal).get();
}
bool TImageLabel::isImageStretched() const { return m_irecord && m_irecord->stretched; }
void TImageLabel::setTextPosition(int code) {
  if (!m_irecord) return;
  // Only the low 15 bits of the code are stored.
  m_irecord->textPosition = code & 0x7FFF;
  setSizeChanged(true, false);
}
int TImageLabel::getTextPosition() const { return m_irecord ? m_irecord->textPosition : 0; }
TRectangle TImageLabel::getImageBounds() const { return m_irecord ? m_irecord->imageBounds : TRectangle(); }
void TImageLabel::setImageBounds(const TRectangle& r) {
  if (m_irecord) m_irecord->imageBounds = r;
}
CJepPoint TImageLabel::getImageOffset() const { return m_irecord ? m_irecord->imageOffset : CJepPoint(); }
void TImageLabel::setImageOffset(const CJepPoint& p) {
  if (m_irecord) m_irecord->imageOffset = p;
}
TMargin TImageLabel::getMargins() const { return m_irecord ? m_irecord->margins : TMargin(); }

TImage* TImageLabel::getCurrentImage() {
  if (!m_irecord) return nullptr;
  bool active = TApplication::isTouchMode() ? isPressed() : isFocused();
  TImage* first = (active ? m_irecord->focused : m_irecord->normal).get();
  // With only a normal image set, a focused label shows the normal image.
  return first ? first : (active ? m_irecord->normal : m_irecord->focused).get();
}

void TImageLabel::setAlwaysAnimate(bool on) {
  if (!m_irecord) return;
  m_irecord->alwaysAnimate = on;
  // Turning this on starts the focused image's animation; turning it off does not stop it.
  if (on && !m_irecord->focused.isNull()) m_irecord->focused->startAnimation(this, false);
}
bool TImageLabel::isAlwaysAnimate() const { return m_irecord && m_irecord->alwaysAnimate; }

void TImageLabel::setFocused(bool focused, const TEvent* cause) {
  bool was = isFocused();
  TLabel::setFocused(focused, cause);
  TImage* image = m_irecord ? m_irecord->focused.get() : nullptr;
  // The focused image's animation follows the focus only when that image is animated,
  // always-animate is off and the focus really changed.
  if (!image || !image->isAnimated() || m_irecord->alwaysAnimate || was == isFocused()) return;
  if (isFocused()) {
    image->startAnimation(this, false);
  } else {
    image->stopAnimation();
  }
}

bool TImageLabel::onAnimationFrame(TImage* image) {
  TWindow* window = getWindow();
  // With no open window, the background animation property is cleared and false returned.
  if (!window || !window->isOpen() || !m_irecord) {
    put(TString(kAnimation), TObjectRef<IObject>());
    return false;
  }
  TImage* focused = m_irecord->focused.get();
  TImage* normal = m_irecord->normal.get();
  if (image && (image == focused || image == normal)) {
    // Frames of either look repaint while that look is the one showing and animated, or whenever
    // always-animate is on.
    bool goes = (isFocused() && focused && focused->isAnimated()) || (!isFocused() && normal && normal->isAnimated()) ||
                m_irecord->alwaysAnimate;
    if (goes) {
      repaint();
      return true;
    }
  }
  // Frames of the image stored under the background animation key also repaint; any other image
  // clears that property and returns false.
  if (image && image == dynamic_cast<TImage*>(get(TString(kAnimation)))) {
    repaint();
    return true;
  }
  put(TString(kAnimation), TObjectRef<IObject>());
  return false;
}

bool TImageLabel::validate() {
  // Unlike TLabel, no fitting is done here: every validation of an auto-size label runs a full
  // layout and reports whether it changed the bounds.
  if (!isAutoSize()) return false;
  TComponent::validate();
  if (!getComponentUi()) setComponentUi(nullptr, true);
  TRectangle before = getBounds();
  setValidatedBounds(before);
  layout();
  setLayoutNeeded(false);
  setSizeChanged(false, false);
  return getBounds() != before;
}

// ---- button ------------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(TButton, TImageLabel)

TButton::TButton() { setAlignment(18); }
TButton::TButton(const TString& text) : TImageLabel(text) { setAlignment(18); }
