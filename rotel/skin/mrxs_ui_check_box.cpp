// The check box's and the radio button's skin delegates.
#include "mrxs_ui_check_box.h"

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_check_box.h"

namespace {
// Sets a state image only when it changes: setting one marks the label for layout, which painting must not do
// on every frame.
void putStateImage(TImageLabel* label, TImage* image, bool focusedLook) {
  // The comparison is by pointer, so a different image object with the same pixels still counts as
  // a change and is set.
  if (label->getImage(focusedLook) != image) label->setImage(image, focusedLook, false);
}
}  // namespace

// ---- shared ------------------------------------------------------------------------------------------------------

void MrxsUiToggleBox::dress(TImageLabel* label, bool forLayout) {
  // The normal strip supplies both the frame size below and the unfocused image in every enabled
  // branch.
  TImage* normal = m_strips[NORMAL].get();
  // Disabled outranks every other state: only the focused look is set, to the disabled strip, and
  // the unfocused look keeps whatever it held.
  if (!label->isEnabled()) {
    putStateImage(label, m_strips[DISABLED].get(), true);
  } else if (label->isPressed()) {
    // Pressed: the focused look shows the focused strip and the unfocused look the normal one.
    putStateImage(label, m_strips[FOCUSED].get(), true);
    putStateImage(label, normal, false);
  } else if (TApplication::isTouchMode()) {
    // In touch mode the focused look is set to null, leaving only the normal strip.
    putStateImage(label, nullptr, true);
    putStateImage(label, normal, false);
  } else {
    putStateImage(label, normal, false);
    // Only a layout pass sets the focused strip here; a key-mode paint leaves the focused look as
    // the last layout or state change left it.
    if (forLayout) putStateImage(label, m_strips[FOCUSED].get(), true);
  }
  // Without a normal strip there is no frame size: the image bounds stay as the image set them.
  if (!normal) return;
  // Each strip holds two frames side by side: a 40x20 strip gives w = 20, h = 20.
  int w = normal->getWidth() / 2, h = normal->getHeight();
  // Checked shows the right frame (x = 20 in that example), unchecked the left (x = 0).
  label->setImageBounds(TRectangle(isOn(label) ? w : 0, 0, w, h));
}

bool MrxsUiToggleBox::paint(TComponent* component, CJepGraphics* g) {
  auto* label = dynamic_cast<TImageLabel*>(component);
  if (!label || !g) return false;
  // The paint is clipped to the part of the label inside the caller's clip, so nothing is dressed
  // or drawn outside it.
  TRectangle old = g->getClip(), area;
  if (!area.intersection(label->getBounds(), old)) return false;
  g->setClip(area);
  // Dressing before the base paint makes the images and the frame follow the widget's current
  // state; false keeps the focused strip out of the key-mode branch.
  dress(label, false);
  bool painted = MrxsUiImageLabel::paint(label, g);
  // The caller's clip is restored whatever the base paint answered.
  g->setClip(old);
  return painted;
}

bool MrxsUiToggleBox::layout(TComponent* component) {
  auto* label = dynamic_cast<TImageLabel*>(component);
  if (!label) return false;
  // Dressing first gives the base layout this frame's image bounds to place the text beside.
  dress(label, true);
  MrxsUiImageLabel::layout(label);
  return true;
}

bool MrxsUiToggleBox::readSkin(TResourceFileReader* reader) {
  // The base record comes first, then the three strip ids in NORMAL, FOCUSED, DISABLED order.
  if (!MrxsUiImageLabel::readSkin(reader)) return false;
  // An id that yields no image leaves the strip as it was.
  for (TObjectRef<TImage>& strip : m_strips) {
    TObjectRef<TImage> read(reader->readImageRef());
    if (!read.isNull()) strip = read.get();
  }
  return true;
}

int MrxsUiToggleBox::containsPoint(TComponent* component, const CJepPoint& point) {
  // A null component answers 1, as if the point were outside.
  if (!component) return 1;
  TRectangle b = component->getBounds();
  // The point is taken relative to the component's own origin: with bounds (30,40,100,20), (10,5)
  // answers 0 and (35,45) answers 1.
  return TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(point) ? 0 : 1;
}

void MrxsUiToggleBox::copyToggleFields(MrxsUiToggleBox* to) const {
  copyImageLabelFields(to);
  // The target's strips refer to the same image objects as this delegate's.
  for (int i = 0; i < STRIPS; ++i) to->m_strips[i] = m_strips[i].get();
}

bool MrxsUiToggleBox::publishProperties() {
  bool done = MrxsUiImageLabel::publishProperties();
  // The strips take consecutive ids from firstProperty(): 27000-27002 for the check box,
  // 28000-28002 for the radio button; done ends up holding the last setProperty result.
  for (int i = 0; i < STRIPS; ++i) done = setProperty(firstProperty() + i, 10, &m_strips[i]);
  return done;
}

// ---- the check box -----------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiCheckBox, MrxsUiImageLabel)

bool MrxsUiCheckBox::isOn(TComponent* component) const {
  // Anything that is not a TCheckBox reads as unchecked.
  auto* box = dynamic_cast<TCheckBox*>(component);
  return box && box->isChecked();
}

TComponentUi* MrxsUiCheckBox::clone(TComponentUi* target) {
  // A target of another delegate class makes the cast fail and the clone answer null; no target
  // makes a new check box delegate.
  auto* to = target ? dynamic_cast<MrxsUiCheckBox*>(target) : new MrxsUiCheckBox();
  if (!to) return nullptr;
  copyToggleFields(to);
  return to;
}

// ---- the radio button --------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiRadioButton, MrxsUiImageLabel)

bool MrxsUiRadioButton::isOn(TComponent* component) const {
  // Anything that is not a TRadioButton reads as unselected.
  auto* button = dynamic_cast<TRadioButton*>(component);
  return button && button->isSelected();
}

TComponentUi* MrxsUiRadioButton::clone(TComponentUi* target) {
  // A target of another delegate class answers null; no target makes a new radio button delegate.
  auto* to = target ? dynamic_cast<MrxsUiRadioButton*>(target) : new MrxsUiRadioButton();
  if (!to) return nullptr;
  copyToggleFields(to);
  return to;
}
