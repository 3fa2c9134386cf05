// The payment screens' look helpers: a component takes a look of the resource files by its id; a secret's
// field takes digits only and shows them as stars.
#pragma once
#include "component_ui.h"
#include "resource_reader.h"
#include "t_component.h"
#include "t_text_field.h"

namespace qv_payment_looks {

// Nothing without the component, the reader or the look.
inline void setLook(TResourceReader* pool, TComponent* c, int id) {
  if (!c || !pool) return;
  if (TComponentUi* ui = pool->getComponentUi(id, true, nullptr)) c->setComponentUi(ui, true);
}

// Digits only, shown as stars, as the message box's PIN field takes them: the field shows no stars for text it
// could take in other modes, so the digits come first.
inline void maskDigits(TTextField* field) {
  if (!field) return;
  field->setInputMode(TTextField::MODE_DIGITS);
  field->setInputRestriction(TTextField::RESTRICT_DIGITS);
  field->setPasswordMode(true, false);
}

}  // namespace qv_payment_looks
