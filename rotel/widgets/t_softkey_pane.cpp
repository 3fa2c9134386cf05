// The soft-key pane.
#include "t_softkey_pane.h"

#include <initializer_list>

#include "t_label.h"
#include "t_progress_bar.h"
#include "t_window.h"
#include "t_window_stack.h"

namespace {

// Indexed by position: LEFT, CENTER, RIGHT.
const char* const kTextKeys[] = {"softkey.left", "softkey.center", "softkey.right"};
const char* const kComponentKeys[] = {"softkeyComp.left", "softkeyComp.center", "softkeyComp.right"};

// A focusable, hidden label that holds a position's component slot when no component is given.
TComponent* hiddenPlaceholder() {
  auto* label = new TImageLabel();
  if (!label) return nullptr;
  label->setFocusable(true);
  label->setVisible(false);
  return label;
}

}  // namespace

struct TSoftkeyPane::Record {
  // Set by any visible text, real component or progress. Cleared only by clear.
  bool hasContent = false;
  TObjectRef<TButton> buttons[3];
  TObjectRef<TProgressBar> progress;
  TObjectRef<TComponent> components[3];
  TComponent* pressed = nullptr;  // not counted: a child of the pane while it is pressed
};

JEP_IMPLEMENT_INSTANCE_CLASS(TSoftkeyPane, TContainer)

TSoftkeyPane::TSoftkeyPane() : m_skrecord(new Record()) {
  Record* r = m_skrecord;
  if (!r) return;
  for (auto& button : r->buttons) {
    button = new TButton();
    if (button.isNull()) continue;
    button->setFocusable(true);
    add(button.get());
  }
  r->progress = new TProgressBar(100, 0, 0);
  if (!r->progress.isNull()) add(r->progress.get());
  for (auto& component : r->components) {
    auto* label = new TImageLabel();
    component = label;
    if (!label) continue;
    label->setFocusable(true);
    add(label);
  }
}

TSoftkeyPane::~TSoftkeyPane() {
  delete m_skrecord;
  m_skrecord = nullptr;
}

// The position is not checked here; both callers validate it. The pressed pointer is dropped so
// that it never names a removed child.
void TSoftkeyPane::removeComponentAt(int position) {
  TObjectRef<TComponent>& held = m_skrecord->components[position];
  if (held.isNull()) return;
  if (m_skrecord->pressed == held.get()) m_skrecord->pressed = nullptr;
  remove(held.get());
  held = nullptr;
}

// The component at the position is removed even for an empty text. An empty text only hides the
// button and keeps its old text.
void TSoftkeyPane::setSoftkeyText(int position, const TString& text) {
  if (!m_skrecord || !validPosition(position)) return;
  removeComponentAt(position);
  TButton* button = m_skrecord->buttons[position].get();
  if (!button) return;
  if (text.length() == 0) {
    button->setVisible(false);
    return;
  }
  button->setText(text);
  button->setVisible(true);
  m_skrecord->hasContent = true;
}

TString TSoftkeyPane::getSoftkeyText(int position) {
  TButton* button = getSoftkeyButton(position);
  return button ? button->getText() : TString("");
}

void TSoftkeyPane::setSoftkeyTexts(const TString& left, const TString& center, const TString& right) {
  // When all three texts are empty, nothing changes, so fillFrom leaves earlier texts in place.
  if (!m_skrecord || (left.length() == 0 && center.length() == 0 && right.length() == 0)) return;
  setSoftkeyText(LEFT, left);
  setSoftkeyText(CENTER, center);
  setSoftkeyText(RIGHT, right);
  if (!m_skrecord->progress.isNull()) m_skrecord->progress->setVisible(false);
  repaint();
}

void TSoftkeyPane::getSoftkeyTexts(TString& left, TString& center, TString& right) {
  left = getSoftkeyText(LEFT);
  center = getSoftkeyText(CENTER);
  right = getSoftkeyText(RIGHT);
}

void TSoftkeyPane::setSoftkeyComponent(int position, TComponent* component) {
  if (!m_skrecord || !validPosition(position)) return;
  removeComponentAt(position);
  // A null component is replaced by a hidden placeholder, which does not count as content.
  TObjectRef<TComponent> placed(component ? component : hiddenPlaceholder());
  if (!placed.isNull()) {
    m_skrecord->components[position] = placed;
    // Aims for child index 4 + position, clamped to the child count. Example: with only the three
    // buttons and the bar left (count 4), position 2 goes to index 4.
    insert(position + 4 <= getComponentCount() ? position + 4 : getComponentCount(), placed.get());
    if (component) m_skrecord->hasContent = true;
  }
  // The button is hidden even when only a placeholder was placed.
  if (!m_skrecord->buttons[position].isNull()) m_skrecord->buttons[position]->setVisible(false);
}

void TSoftkeyPane::setSoftkeyComponents(TComponent* left, TComponent* center, TComponent* right) {
  if (!m_skrecord || (!left && !center && !right)) return;
  setSoftkeyComponent(LEFT, left);
  setSoftkeyComponent(CENTER, center);
  setSoftkeyComponent(RIGHT, right);
  if (!m_skrecord->progress.isNull()) m_skrecord->progress->setVisible(false);
  repaint();
}

TButton* TSoftkeyPane::getSoftkeyButton(int position) {
  if (!m_skrecord || !validPosition(position)) return nullptr;
  TButton* button = m_skrecord->buttons[position].get();
  return button && button->isVisible() ? button : nullptr;
}

void TSoftkeyPane::getSoftkeyButtons(TButton*& left, TButton*& center, TButton*& right) {
  left = getSoftkeyButton(LEFT);
  center = getSoftkeyButton(CENTER);
  right = getSoftkeyButton(RIGHT);
}

TComponent* TSoftkeyPane::getSoftkeyComponent(int position) {
  return m_skrecord && validPosition(position) ? m_skrecord->components[position].get() : nullptr;
}

TProgressBar* TSoftkeyPane::getProgressBar() { return m_skrecord ? m_skrecord->progress.get() : nullptr; }

void TSoftkeyPane::showProgress(const TString& text, int value) {
  if (!m_skrecord) return;
  if (TButton* left = m_skrecord->buttons[LEFT].get()) {
    left->setText(text);
    left->setVisible(text.length() > 0);
  }
  for (int p : {CENTER, RIGHT})
    if (!m_skrecord->buttons[p].isNull()) m_skrecord->buttons[p]->setVisible(false);
  if (TProgressBar* bar = m_skrecord->progress.get()) {
    bar->setVisible(true);
    // The value is clamped to the bar's range. Example: on a bar from 0 to 100, a value of 150
    // shows as 100.
    bar->setValue(value < bar->getMinimum() ? bar->getMinimum() : value > bar->getMaximum() ? bar->getMaximum() : value);
  }
  m_skrecord->hasContent = true;
  repaint();
}

void TSoftkeyPane::setProgress(int value) {
  if (!m_skrecord || m_skrecord->progress.isNull()) return;
  // Unlike showProgress, this does not clamp the value.
  m_skrecord->progress->setValue(value);
  m_skrecord->progress->repaint();
}

bool TSoftkeyPane::hasContent() { return m_skrecord && m_skrecord->hasContent; }

void TSoftkeyPane::clear() {
  if (!m_skrecord) return;
  // Empty texts hide the buttons, then placeholders replace the components. Neither sets
  // hasContent, so it ends false.
  for (int p = LEFT; p <= RIGHT; ++p) setSoftkeyText(p, TString(""));
  for (int p = LEFT; p <= RIGHT; ++p) setSoftkeyComponent(p, nullptr);
  if (!m_skrecord->progress.isNull()) m_skrecord->progress->setVisible(false);
  m_skrecord->hasContent = false;
  repaint();
}

// Whether anything was found is ignored, so old keys may stay.
void TSoftkeyPane::updateSoftkeys(TComponent* start) { fillFrom(start); }

void TSoftkeyPane::updateFrom(TComponent* focused) {
  if (!focused || !fillFrom(focused)) clear();
}

// The nearest component up the parents wins for each position. Only components that report soft
// keys or soft-key components are asked.
bool TSoftkeyPane::fillFrom(TComponent* start) {
  TString texts[3];
  TObjectRef<TComponent> components[3];
  bool wantText[3] = {true, true, true}, wantComponent[3] = {true, true, true};
  int textsWanted = 3, componentsWanted = 3;
  // The walk stops as soon as all three texts or all three components are found, whichever comes
  // first.
  for (TComponent* c = start; c && textsWanted > 0 && componentsWanted > 0; c = c->getParent()) {
    if (!c->hasSoftkeys() && !c->hasSoftkeyComponents()) continue;
    for (int p = 0; p < 3; ++p) {
      // An empty text counts as not found, so a parent further up may supply it.
      if (wantText[p] && c->getTextProperty(kTextKeys[p], texts[p]) && texts[p].length() > 0) {
        wantText[p] = false;
        --textsWanted;
      }
      if (wantComponent[p]) {
        auto* found = dynamic_cast<TComponent*>(c->get(TString(kComponentKeys[p])));
        if (found) {
          components[p] = found;
          wantComponent[p] = false;
          --componentsWanted;
        }
      }
    }
  }
  setSoftkeyTexts(texts[0], texts[1], texts[2]);
  setSoftkeyComponents(components[0].get(), components[1].get(), components[2].get());
  // True when at least one text or component was found.
  return textsWanted < 3 || componentsWanted < 3;
}

void TSoftkeyPane::repaint() {
  // Nothing is repainted while the bounds are unset. Otherwise it is the whole pane in its own
  // coordinates.
  if (!isBoundsUnset()) repaint(TRectangle(CJepPoint(), getBounds().getSize()));
}

void TSoftkeyPane::repaint(const TRectangle& r) {
  TWindowStack* stack = getWindow() ? getWindow()->getWindowStack() : nullptr;
  if (!stack) return;
  TRectangle moved = r;
  // Moved by the pane's location before it is added to the stack's dirty area.
  moved.move(getLocation());
  stack->addDirtyRect(moved);
}

// The position whose button or component is the child; -1 for any other child or null.
int TSoftkeyPane::positionOf(TComponent* child) {
  for (int p = LEFT; p <= RIGHT; ++p)
    if (child && (child == m_skrecord->buttons[p].get() || child == m_skrecord->components[p].get())) return p;
  return -1;
}

bool TSoftkeyPane::handleTouchEvent(TEvent* event) {
  if (!event || !m_skrecord || !isVisible()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  // Focusable only while the children are hit-tested, so that the pane never keeps the key focus.
  setFocusable(true);
  bool taken = TContainer::handleTouchEvent(event);
  setFocusable(false);
  int type = event->getTouchEventType();
  // A press on a child captures the touch and remembers the child. A release on the remembered
  // child ends the capture and rewrites the event in place into a SOFT1 or SOFT2 key press for the
  // left or right key. The centre key gives no key press.
  if (taken) {
    if (type == TEvent::TOUCH_DOWN) {
      captureTouch();
      m_skrecord->pressed = getFocusedComponent();
      return true;
    }
    if (type == TEvent::TOUCH_UP && m_skrecord->pressed) {
      releaseTouch();
      int position = positionOf(m_skrecord->pressed);
      m_skrecord->pressed = nullptr;
      if (position == LEFT) event->setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SOFT1, 0);
      if (position == RIGHT) event->setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SOFT2, 0);
      return true;
    }
  }
  // For types 1 and 3, the touch is kept while the point stays inside the pane and inside the
  // pressed child.
  if ((type == 1 || type == 3) && m_skrecord->pressed) {
    CJepPoint p = event->getPoint();
    TRectangle b = getBounds();
    if (TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(p) && m_skrecord->pressed->getBounds().contains(p))
      return true;
  }
  // Any other touch ends the capture and forgets the pressed child.
  releaseTouch();
  m_skrecord->pressed = nullptr;
  return false;
}
