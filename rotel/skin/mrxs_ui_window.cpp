// The window's skin delegate.
#include "mrxs_ui_window.h"


#include "mrxs_ui_softkey_pane.h"
#include "resource_file_reader.h"
#include "t_container.h"
#include "t_window.h"
#include "t_window_stack.h"

JEP_IMPLEMENT_CLASS(MrxsUiWindow, TComponentUi)

TBackground* MrxsUiWindow::getBackground(TComponent* component) {
  TBackground* own = TComponentUi::getBackground(component);
  return own ? own : m_background.get();
}

bool MrxsUiWindow::layout(TComponent* component) {
  auto* window = dynamic_cast<TWindow*>(component);
  TWindowStack* stack = window ? window->getWindowStack() : nullptr;
  TContainer* pane = window ? window->getContentPane() : nullptr;
  if (!stack || !pane) return false;
  TRectangle screen = stack->getScreenBounds();
  CJepGraphics* g = stack->getGraphics();
  // The indicator strip is reserved only when there are graphics and the window does not cover it.
  int indicator = g && !window->isCoveringIndicator() ? g->getIndicatorHeight() : 0;
  int softkeys = MrxsUiSoftkeyPane::heightFor(window);
  // On a 240 x 320 screen with a 20-high indicator and 40 of soft keys, the pane gets (0, 20, 240,
  // 260).
  pane->setBounds(0, indicator, screen.getWidth(), screen.getHeight() - (indicator + softkeys));
  // False even after sizing the pane, as on the early exit.
  return false;
}

bool MrxsUiWindow::readSkin(TResourceFileReader* reader) {
  TObjectRef<TBackground> background(reader->readBackground());
  if (!background.isNull()) m_background = background.get();
  return true;
}

TComponentUi* MrxsUiWindow::clone(TComponentUi* target) {
  // A null target gets a new delegate, one of another type gives null; the background is shared,
  // not copied.
  auto* to = target ? dynamic_cast<MrxsUiWindow*>(target) : new MrxsUiWindow();
  if (!to) return nullptr;
  to->m_background = m_background.get();
  return to;
}

bool MrxsUiWindow::publishProperties() { return setProperty(kBackground, 8, &m_background); }
