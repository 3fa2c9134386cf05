// The title bars' skin delegates.
#include "mrxs_ui_title.h"

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_title.h"

namespace {

// Reads one image reference; a null one keeps the image the field already holds.
void readInto(TResourceFileReader* reader, TObjectRef<TImage>& field) {
  TObjectRef<TImage> read(reader->readImageRef());
  if (!read.isNull()) field = read.get();
}

}  // namespace

// ---- the main title ----------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiTitle, MrxsUiImageLabel)

bool MrxsUiTitle::readSkin(TResourceFileReader* reader) {
  // The image label's record comes first, then the button, the pressed button and the margin.
  if (!MrxsUiImageLabel::readSkin(reader)) return false;
  readInto(reader, m_button);
  readInto(reader, m_pressedButton);
  m_buttonMargin = reader->readInt32();
  return true;
}

TComponentUi* MrxsUiTitle::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiTitle*>(target) : new MrxsUiTitle();
  if (!to) return nullptr;
  // Copies the image label's values into the target before the title's own ones.
  copyImageLabelFields(to);
  to->m_button = m_button.get();
  to->m_pressedButton = m_pressedButton.get();
  to->m_buttonMargin = m_buttonMargin;
  return to;
}

bool MrxsUiTitle::publishProperties() {
  // The title's own properties are published before the image label's.
  setProperty(kButton, 10, &m_button);
  setProperty(kPressedButton, 10, &m_pressedButton);
  setProperty(kButtonMargin, 0, &m_buttonMargin);
  return MrxsUiImageLabel::publishProperties();
}

bool MrxsUiTitle::layout(TComponent* component) {
  // The title's alignment is set anew on every layout, before the image label lays it out.
  if (auto* title = dynamic_cast<TLabel*>(component)) title->setAlignment(18);
  return MrxsUiImageLabel::layout(component);
}

bool MrxsUiTitle::paint(TComponent* component, CJepGraphics* g) {
  // The button is drawn after the label, so it appears on top of it.
  MrxsUiImageLabel::paint(component, g);
  auto* title = dynamic_cast<TTitle*>(component);
#ifdef ROTEL_STORE_BUILD  // the store draws the button of a disabled title too
  if (!title || !g || !TApplication::isTouchMode() || !title->isFocusable()) return true;
#else
  if (!title || !g || !TApplication::isTouchMode() || !title->isFocusable() || !title->isEnabled()) return true;
#endif
  // While the button is pressed, only the pressed image is used; if the skin lacks that image, no
  // button is drawn.
  TImage* image = title->isButtonPressed() ? m_pressedButton.get() : m_button.get();
  if (!image) return true;
  TRectangle b = title->getBounds();
  // Computed in 64 bits before the cast. With x 0, width 240, a margin of 10 and a 30-pixel image,
  // the button's left edge is at 200.
  int64_t x = int64_t{b.getX()} + b.getWidth() - m_buttonMargin - image->getWidth();
  int64_t y = b.getY() + (int64_t{b.getHeight()} - image->getHeight()) / 2;
  g->drawImage(CJepPoint(static_cast<int>(x), static_cast<int>(y)), image, nullptr, 0);
  return true;
}

int MrxsUiTitle::containsPoint(TComponent* component, const CJepPoint& point) {
  if (m_button.isNull() || !component) return TTitle::HIT_NO_BUTTON;
  TRectangle b = component->getBounds();
  int iw = m_button->getWidth(), ih = m_button->getHeight();
  // The point is taken relative to the title, and the area is measured with the unpressed image.
  // With width 240, a 30-pixel image and a margin of 10, it covers x from 195 to 235.
  TRectangle area(b.getWidth() - iw - m_buttonMargin - 5, (b.getHeight() - ih) / 2 - 5, iw + 10, ih + 10);
  return area.contains(point) ? TTitle::HIT_BUTTON : TTitle::HIT_OFF_BUTTON;
}

// ---- the sub-title -----------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiSubTitle, TComponentUi)

bool MrxsUiSubTitle::readSkin(TResourceFileReader* reader) {
  TObjectRef<TBackground> read(reader->readBackground());
  // A null background keeps the one already held.
  if (!read.isNull()) m_background = read.get();
  return true;
}

TComponentUi* MrxsUiSubTitle::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiSubTitle*>(target) : new MrxsUiSubTitle();
  if (!to) return nullptr;
  to->m_background = m_background.get();
  return to;
}

bool MrxsUiSubTitle::publishProperties() { return setProperty(kBackground, 8, &m_background); }

TBackground* MrxsUiSubTitle::getBackground(TComponent* component) {
  // A background set on the component itself takes precedence over the skin's.
  if (TBackground* own = TComponentUi::getBackground(component)) return own;
  return m_background.get();
}
