// The payment screens' look helper: a component takes a look of the resource files by its id.
#pragma once
#include "component_ui.h"
#include "resource_reader.h"
#include "t_component.h"

namespace qv_payment_looks {

// Nothing without the component, the reader or the look.
inline void setLook(TResourceReader* pool, TComponent* c, int id) {
  if (!c || !pool) return;
  if (TComponentUi* ui = pool->getComponentUi(id, true, nullptr)) c->setComponentUi(ui, true);
}

}  // namespace qv_payment_looks
