// The soft-key pane's skin delegate.
#include "mrxs_ui_softkey_pane.h"

#include "resource_file_reader.h"
#include "t_softkey_pane.h"
#include "t_window.h"
#include "t_window_stack.h"

namespace {

// Sets the bounds of the pane's child at index, and its delegate when one is given. An index past
// the child count or a null child is skipped, so a pane with fewer children lays out those it has.
void place(TContainer* pane, int index, const TRectangle& r, TComponentUi* ui) {
  TComponent* child = index < pane->getComponentCount() ? pane->getComponent(index) : nullptr;
  if (!child) return;
  child->setBounds(r);
  if (ui) child->setComponentUi(ui, true);
}

}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiSoftkeyPane, TComponentUi)

MrxsUiSoftkeyPane::MrxsUiSoftkeyPane() : m_buttonSkin(new MrxsUiButton()), m_progressSkin(new MrxsUiProgressBar()) {}

int MrxsUiSoftkeyPane::heightFor(TWindow* window) {
  TWindowStack* stack = window ? window->getWindowStack() : nullptr;
  if (!stack || !window->isSoftkeyShown()) return 0;
  TSoftkeyPane* pane = stack->getSoftkeyPane();
  TComponentUi* ui = pane ? pane->getComponentUi() : nullptr;
  if (!ui) ui = stack->getDefaultSoftkeyUi();
  // The height is read through the published kHeight property, so a delegate that does not publish
  // it yields 0.
  const void* height = ui ? ui->getProperty(kHeight) : nullptr;
  return height ? *static_cast<const int*>(height) : 0;
}

TBackground* MrxsUiSoftkeyPane::getBackground(TComponent* component) {
  TBackground* own = component ? component->getBackground(0) : nullptr;
  return own ? own : m_background.get();
}

bool MrxsUiSoftkeyPane::layout(TComponent* component) {
  auto* pane = dynamic_cast<TContainer*>(component);
  TWindow* window = pane ? pane->getWindow() : nullptr;
  TWindowStack* stack = window ? window->getWindowStack() : nullptr;
  // Also returns true, doing nothing, when the component is not a container or not in a window
  // stack.
  if (!stack) return true;
  TRectangle s = stack->getScreenBounds();
  // The width splits into three cells with the remainder in the centre: 320 gives third 106 and
  // rest 2, so left is 0 to 106, centre 106 to 214 and right 214 to 320.
  int h = m_height, third = s.getWidth() / 3, rest = s.getWidth() % 3;
  const TMargin& cm = m_cellMargin;
  pane->setBounds(0, s.getHeight() - h, s.getWidth(), h);
  TRectangle left(0, 0, third, h), centre(third, 0, third + rest, h), right(2 * third + rest, 0, third, h);
  TString useDefault;
  // Children 4 to 6 are placed only when the pane's softkeyComp.useDefaultPos text is exactly
  // TRUE, and they keep their own delegates.
  if (pane->getTextProperty("softkeyComp.useDefaultPos", useDefault) && useDefault == TString("TRUE")) {
    place(pane, 4, shrunk(left, cm), nullptr);
    place(pane, 5, shrunk(centre, cm), nullptr);
    place(pane, 6, shrunk(right, cm), nullptr);
  }
  place(pane, 0, shrunk(left, cm), m_buttonSkin.get());
  place(pane, 1, shrunk(centre, cm), m_buttonSkin.get());
  place(pane, 2, shrunk(right, cm), m_buttonSkin.get());
  // Child 3 gets the progress skin at x third + rest and 2 * third wide, so it reaches the right
  // edge (108 and 212 on a 320 screen). Its height loses both cell margins, though its y stays 0.
  place(pane, 3, TRectangle(third + rest, 0, 2 * third, h - cm.top - cm.bottom), m_progressSkin.get());
  return true;
}

bool MrxsUiSoftkeyPane::refresh(TComponent* component) {
  if (m_buttonSkin.isNull()) return false;
  m_buttonSkin->refresh(component);
  return false;
}

// The button skin's data, then the progress skin's, precede the pane's height, background and cell
// margin. If either nested read fails, the pane's own fields stay unchanged.
bool MrxsUiSoftkeyPane::readSkin(TResourceFileReader* reader) {
  if (m_buttonSkin.isNull() || m_progressSkin.isNull()) return false;
  if (!m_buttonSkin->readSkin(reader) || !m_progressSkin->readSkin(reader)) return false;
  m_height = reader->readInt32();
  TObjectRef<TBackground> background(reader->readBackground());
  if (!background.isNull()) m_background = background.get();
  m_cellMargin = reader->readMargin();
  return true;
}

TComponentUi* MrxsUiSoftkeyPane::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiSoftkeyPane*>(target) : new MrxsUiSoftkeyPane();
  if (!to) return nullptr;
  // Nested skins are cloned into the target's own button and progress skins, not shared by
  // reference.
  if (!m_buttonSkin.isNull() && !to->m_buttonSkin.isNull()) m_buttonSkin->clone(to->m_buttonSkin.get());
  if (!m_progressSkin.isNull() && !to->m_progressSkin.isNull()) m_progressSkin->clone(to->m_progressSkin.get());
  to->m_height = m_height;
  to->m_background = m_background.get();
  to->m_cellMargin = m_cellMargin;
  return to;
}

bool MrxsUiSoftkeyPane::publishProperties() {
  setProperty(kHeight, 0, &m_height);
  setProperty(kCellMargin, 5, &m_cellMargin);
  setProperty(kBackground, 8, &m_background);
  setProperty(kButtonSkin, 9, &m_buttonSkin);
  return setProperty(kProgressSkin, 9, &m_progressSkin);
}
