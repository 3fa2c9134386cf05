// Small pieces the catalogue and search list screens share: the row a press
// or release came from, a closed popup's id and result, and the repaint of a
// screen with the window stack below it.
#pragma once
#include "qv_page.h"
#include "qv_ui_parts.h"
#include "t_list.h"
#include "t_message_box.h"
#include "t_window_stack.h"

namespace qv_list_screen {

// The row container of `list` whose tag the event's component has, or null.
inline TContainer* eventRow(TList* list, TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source || !list) return nullptr;
  return dynamic_cast<TContainer*>(list->findComponentByTag(source->getTag()));
}

// A closed popup: its id (0 without one) and the button chosen (-1 when it is no message box).
struct PopupResult {
  int id;
  int result;
};
inline PopupResult popupResult(TEvent* event) {
  TComponent* box = event ? event->getComponent() : nullptr;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  return {box ? box->getTag() : 0, messageBox ? messageBox->getResult() : -1};
}

// The screen's root window and the dirty part of the window stack repainted.
inline void repaintWithStack(QVPage* page) {
  if (TWindow* root = page ? page->getRootWindow() : nullptr) root->repaint();
  if (TWindowStack* stack = QVUi_windowStack()) stack->repaintDirty(true);
}

}  // namespace qv_list_screen
