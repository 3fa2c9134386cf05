// The UI delegate base.
#include "component_ui.h"

#include "boxed_values.h"
#include "jep_graphics.h"
#include "t_component.h"
#include "type_id.h"

// One published field: the value is not copied, the record points at the delegate's own field.
class TUiProperty : public TObject {
 public:
  // Keeps the address of the delegate's own field, so that field must live as long as this record
  // stays published.
  TUiProperty(int id, int type, void* value) : m_id(id), m_type(type), m_value(value) {}
  int id() const { return m_id; }
  int type() const { return m_type; }
  void* value() const { return m_value; }

 private:
  int m_id;
  int m_type;
  void* m_value;
};

JEP_IMPLEMENT_CLASS(TComponentUi, TRootClass)

TComponentUi::TComponentUi() = default;
TComponentUi::~TComponentUi() = default;

bool TComponentUi::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  // A request that answerGetThis recognises is answered with this delegate; any other goes on to
  // the TObjectHash handler.
  if (answerGetThis(name, this, result)) return true;
  return TObjectHash::brokerFunction(name, arg1, arg2, result);
}

TBackground* TComponentUi::getBackground(TComponent* component) {
  if (!component) return nullptr;
  TString shows;
  // Only the exact text "false" hides the background; a missing property or any other text keeps
  // it.
  if (component->getTextProperty("bg.shows", shows) && shows.equals(TString("false"))) return nullptr;
  TBackground* background = component->getBackground(TComponent::BG_CHOOSE);
  return background && background->getType() != 0 ? background : nullptr;
}

void TComponentUi::paintBackground(TComponent* component, CJepGraphics* g) {
  TBackground* background = getBackground(component);
  if (!background || !g || background->getType() == 4) return;
  g->drawComponentBackground(background, component->getBounds(), component);
}

bool TComponentUi::paint(TComponent* component, CJepGraphics* g) {
  paintBackground(component, g);
  return false;
}

bool TComponentUi::layout(TComponent*) { return false; }
bool TComponentUi::refresh(TComponent*) { return false; }
bool TComponentUi::readStyle(TResourceFileReader*) { return false; }
int TComponentUi::containsPoint(TComponent* component, const CJepPoint& point) {
  if (!component) return 0;
  TRectangle b = component->getBounds();
  // The bounds are moved to the origin because the point is in the component's own coordinates:
  // with bounds 40, 10, 100, 20 the point 5, 5 is inside and 105, 5 is not.
  return TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(point) ? 1 : 0;
}
TComponentUi* TComponentUi::clone(TComponentUi*) { return nullptr; }
bool TComponentUi::publishProperties() { return true; }

TComponentUi* TComponentUi::getUnshared(bool forceCopy) {
  // A refCount() of 1 or less means the caller is the only holder, so changing this delegate
  // cannot affect another component.
  if (!forceCopy && refCount() <= 1) return this;
  TObject* made = TClass::newInstance(getClass());
  TComponentUi* copy = dynamic_cast<TComponentUi*>(made);
  if (!copy) {
    // Wrapping the made object in a reference releases it when this scope ends.
    TObjectRef<TObject> discard(made);  // a record whose factory makes something else gives no delegate
    return nullptr;
  }
  // clone's result is not used; with the base clone, which copies nothing, the copy stays a
  // freshly made default delegate.
  clone(copy);
  return copy;
}

void TComponentUi::copyFrom(TComponentUi* source) {
  if (source) source->clone(this);
}

bool TComponentUi::setProperty(int id, int type, void* value) {
  TSystemHeapChecker systemHeap(true);
  if (m_properties.isNull()) {
    m_properties = new TIntObjectTable();
    if (m_properties.isNull()) return false;
  }
  TObjectRef<IObject> record(new TUiProperty(id, type, value));
  if (record.isNull()) return false;
  // An id published twice keeps only the newer record; put lets the old record go only once the
  // table is consistent again.
  return m_properties->put(id, record);
}

const TUiProperty* TComponentUi::findProperty(int id) {
  if (id < 1) return nullptr;
  if (m_properties.isNull()) {
    m_properties = new TIntObjectTable();
    if (m_properties.isNull()) return nullptr;
  }
  // Publishing runs lazily on the first lookup; when publishProperties adds nothing, every later
  // lookup calls it again.
  if (m_properties->isEmpty()) publishProperties();
  const TObjectRef<IObject>* found = m_properties->find(id);
  // setProperty is the only member that puts into this private table, and it always puts a
  // TUiProperty, which is what makes the static cast hold.
  return found ? static_cast<const TUiProperty*>(found->get()) : nullptr;
}

void* TComponentUi::getProperty(int id) {
  const TUiProperty* p = findProperty(id);
  TTypeID* type = p ? getTypeID(p->type()) : nullptr;
  return type ? type->get(p->value()) : nullptr;
}

bool TComponentUi::getPropertyValue(int id, void* out) {
  const TUiProperty* p = findProperty(id);
  TTypeID* type = p ? getTypeID(p->type()) : nullptr;
  if (!type || !out) return false;
  // get hands out the field's address for plain values and the object for references: the form set takes.
  type->set(out, type->get(p->value()));
  return true;
}

bool TComponentUi::assignProperty(int id, const void* value) {
  const TUiProperty* p = findProperty(id);
  TTypeID* type = p ? getTypeID(p->type()) : nullptr;
  // A null value is refused only for type codes below 8; for codes of 8 and above it is handed to
  // set as it is.
  if (!type || (!value && p->type() < 8)) return false;
  type->set(p->value(), value);
  return true;
}
