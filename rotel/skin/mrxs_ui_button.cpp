// The button's skin delegate.
#include "mrxs_ui_button.h"

#include "resource_file_reader.h"
#include "t_application.h"
#include "t_label.h"

JEP_IMPLEMENT_CLASS(MrxsUiButton, MrxsUiImageLabel)

bool MrxsUiButton::readSkin(TResourceFileReader* reader) {
  // The image label's fields come first in the record; its failure stops the read before the flag.
  if (!MrxsUiImageLabel::readSkin(reader)) return false;
  // The button adds one boolean after its parent's fields.
  m_textShadow = reader->readBool();
  return true;
}

TComponentUi* MrxsUiButton::clone(TComponentUi* target) {
  // With no target a fresh button delegate is made; a target of another class gives null.
  auto* to = target ? dynamic_cast<MrxsUiButton*>(target) : new MrxsUiButton();
  if (!to) return nullptr;
  copyImageLabelFields(to);
  to->m_textShadow = m_textShadow;
  return to;
}

bool MrxsUiButton::publishProperties() {
  // The flag is published before the parent's properties.
  setProperty(kTextShadow, 1, &m_textShadow);
  return MrxsUiImageLabel::publishProperties();
}

bool MrxsUiButton::paint(TComponent* component, CJepGraphics* g) {
  auto* button = dynamic_cast<TButton*>(component);
  if (!button || !g) return false;
  TTextModel* model = button->getTextModel();
  TFont* skinFont = font();
  // Without a skin font or a text model the button paints as a plain image label, with no text
  // edge or shadow change.
  if (!skinFont || !model) return MrxsUiImageLabel::paint(button, g);
  model->setTextEffect(m_textShadow ? 2 : 3);
  // Pressed always counts as active; focus counts only outside touch mode.
  bool active = button->isPressed() || (!TApplication::isTouchMode() && button->isFocused());
  // The skin font is shared by every button: the shadow colour holds for this drawing only.
  TColor kept = skinFont->getShadowColor();
  skinFont->setShadowColor(TColor(active ? kPressedShadow : kShadow));
  bool painted = MrxsUiImageLabel::paint(button, g);
  // Restored whatever the painting answered, so the next button starts from the shared colour.
  skinFont->setShadowColor(kept);
  return painted;
}
