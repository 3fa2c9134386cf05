// UI sets and the plug-in UI manager.
#include "ui_set.h"

#include "resource_reader.h"

TUiSet::TUiSet(const TString& name) : m_name(name) {}
TUiSet::~TUiSet() = default;

bool TUiSet::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  return TObject::brokerFunction(name, arg1, arg2, result);
}

// Instantiates the binding's delegate class and stores the delegate as the binding's shared one,
// so later getUi calls return it without making another.
TComponentUi* TUiSet::makeShared(TUiBinding* binding) {
  TObject* made = TClass::newInstance(binding->uiClass());
  TComponentUi* ui = dynamic_cast<TComponentUi*>(made);
  if (!ui) {
    TObjectRef<TObject> discard(made);  // a delegate class that makes no delegate gives none
    return nullptr;
  }
  // The set's skin styles the delegate by the binding's style record; the delegate is kept whether or not the
  // record was found.
  binding->shared() = ui;
  // A style id of 0 skips styling, as does a resource reader that is not a TResourceReader.
  if (binding->styleId() != 0)
    if (auto* reader = dynamic_cast<TResourceReader*>(m_reader.get())) reader->getComponentUi(binding->styleId(), true, ui);
  return ui;
}

// Creates the binding table on first use; unlike bind, it accepts a null delegate class, giving a
// binding that getUi answers with null.
bool TUiSet::addUi(const TClass* componentClass, const TClass* uiClass, bool preload, int styleId) {
  if (!componentClass) return false;
  if (m_bindings.isNull()) {
    m_bindings = new TUiBindingTable();
    if (m_bindings.isNull()) return false;
  }
  TObjectRef<TUiBinding> binding(new TUiBinding(uiClass, styleId));
  if (binding.isNull()) return false;
  // Preloading makes the shared delegate now instead of on the first getUi.
  if (preload && uiClass) makeShared(binding.get());
  return m_bindings->put(componentClass, binding);
}

bool TUiSet::bind(const char* componentClassName, const char* uiClassName, bool preload, int styleId) {
  const TClass* componentClass = findClass(componentClassName);
  const TClass* uiClass = findClass(uiClassName);
  // Both class names must resolve, so bind never stores a binding without a delegate class.
  if (!componentClass || !uiClass) return false;
  return addUi(componentClass, uiClass, preload, styleId);
}

TComponentUi* TUiSet::getUi(const TClass* componentClass) {
  if (m_bindings.isNull() || !componentClass) return nullptr;
  const TObjectRef<TUiBinding>* found = m_bindings->find(componentClass);
  if (!found) return nullptr;
  TUiBinding* binding = found->get();
  // The cached delegate first; otherwise it is made on this first request and cached by
  // makeShared.
  if (!binding->shared().isNull()) return binding->shared().get();
  return binding->uiClass() ? makeShared(binding) : nullptr;
}

// Makes a fresh delegate on every call; unlike makeShared it neither caches nor styles it.
TComponentUi* TUiSet::newUi(const TClass* componentClass) {
  if (m_bindings.isNull() || !componentClass) return nullptr;
  const TObjectRef<TUiBinding>* found = m_bindings->find(componentClass);
  if (!found) return nullptr;
  TObject* made = TClass::newInstance((*found)->uiClass());
  TComponentUi* ui = dynamic_cast<TComponentUi*>(made);
  if (!ui) {
    TObjectRef<TObject> discard(made);
  }
  return ui;
}

namespace {

// The manager's state: registered sets by name, per-class set choices, and the current set's name.
struct PlugUiManager {
  JEP_TOOLKIT_ALLOCATION
  TObjectRef<TStringObjectTable> sets;      // set name -> TUiSetHolder
  TObjectRef<TClassStringTable> bindings;   // component class -> set name
  TString current;
};

// Made by the first registerUiSet and deleted by destroy; every lookup treats null as no sets.
PlugUiManager* g_manager = nullptr;

TUiSet* setNamed(const TString& name) {
  if (!g_manager || g_manager->sets.isNull() || name.isEmpty()) return nullptr;
  const TObjectRef<IObject>* found = g_manager->sets->find(name);
  return found ? static_cast<TUiSetHolder*>(found->get())->get() : nullptr;
}

}  // namespace

bool TPlugUiManager::registerUiSet(TUiSet* set) {
  if (!set) return false;
  if (!g_manager) {
    g_manager = new PlugUiManager();
    if (!g_manager) return false;
  }
  if (g_manager->sets.isNull()) {
    g_manager->sets = new TStringObjectTable();
    if (g_manager->sets.isNull()) return false;
  }
  TString name = set->getName();
  // A name already registered is refused, so the first set under a name keeps it.
  if (g_manager->sets->containsKey(name)) return false;
  TObjectRef<IObject> holder(new TUiSetHolder(set));
  if (holder.isNull() || !g_manager->sets->put(name, holder)) return false;
  // The first set registered becomes current.
  if (g_manager->current.isEmpty()) g_manager->current = name;
  return true;
}

bool TPlugUiManager::removeUiSet(const TString& name) {
  if (name.isEmpty()) return false;
  // With no manager there is nothing to remove, which still counts as success.
  if (!g_manager) return true;
  if (!g_manager->bindings.isNull()) {
    TClassStringTable* bindings = g_manager->bindings.get();
    const TClass** classes = nullptr;
    int n = bindings->keys(&classes);
    // Drops every class binding that names this set; the length test skips compareTo for names of
    // other lengths.
    for (int i = 0; classes && i < n; ++i) {
      const TString* bound = bindings->find(classes[i]);
      if (bound && bound->length() == name.length() && bound->compareTo(name) == 0) bindings->remove(classes[i]);
    }
    TClassStringTable::freeKeys(classes, n);
  }
  // current is not cleared, so if it named this set getCurrentUiSet returns null until
  // setCurrentUiSet picks another.
  if (!g_manager->sets.isNull()) g_manager->sets->remove(name);
  return true;
}

TUiSet* TPlugUiManager::getUiSet(const TString& name) { return setNamed(name); }

TUiSet* TPlugUiManager::getCurrentUiSet() { return g_manager ? setNamed(g_manager->current) : nullptr; }

TString TPlugUiManager::getCurrentUiSetName() { return g_manager ? g_manager->current : TString(); }

bool TPlugUiManager::setCurrentUiSet(const TString& name) {
  // Only a registered name can become current; setNamed succeeding also proves g_manager exists.
  if (!setNamed(name)) return false;
  g_manager->current = name;
  return true;
}

bool TPlugUiManager::bindUiSet(const TClass* componentClass, const TString& name) {
  if (!componentClass || name.isEmpty()) return false;
  TSystemHeapChecker systemHeap(true);
  // The set must exist and give a delegate for the class, which also guarantees g_manager is
  // non-null below.
  if (!getUi(componentClass, name)) return false;
  if (g_manager->bindings.isNull()) {
    g_manager->bindings = new TClassStringTable();
    if (g_manager->bindings.isNull()) return false;
  }
  return g_manager->bindings->put(componentClass, name);
}

TComponentUi* TPlugUiManager::getBoundUi(const TClass* componentClass) {
  if (!g_manager || g_manager->bindings.isNull()) return nullptr;
  TSystemHeapChecker systemHeap(true);
  const TString* bound = g_manager->bindings->find(componentClass);
  TUiSet* set = bound ? setNamed(*bound) : nullptr;
  return set ? set->getUi(componentClass) : nullptr;
}

TComponentUi* TPlugUiManager::getUi(const TClass* componentClass, const TString& name) {
  if (!g_manager || !componentClass) return nullptr;
  // An empty name means the class's bound set.
  if (name.isEmpty()) return getBoundUi(componentClass);
  TUiSet* set = setNamed(name);
  return set ? set->getUi(componentClass) : nullptr;
}

// Tries the class's bound set, then the current set, then every registered set in the table's key
// order, returning the first delegate found.
TComponentUi* TPlugUiManager::getUi(const TClass* componentClass) {
  if (!g_manager || !componentClass) return nullptr;
  if (TComponentUi* ui = getBoundUi(componentClass)) return ui;
  if (!g_manager->current.isEmpty())
    if (TComponentUi* ui = getUi(componentClass, g_manager->current)) return ui;
  if (g_manager->sets.isNull()) return nullptr;
  TString* names = nullptr;
  int n = g_manager->sets->keys(&names);
  TComponentUi* ui = nullptr;
  for (int i = 0; names && i < n && !ui; ++i) ui = getUi(componentClass, names[i]);
  TStringObjectTable::freeKeys(names, n);
  return ui;
}

// Empty or unknown names give null here; unlike getUi there is no fallback to bound or current
// sets.
TComponentUi* TPlugUiManager::newUi(const TClass* componentClass, const TString& name) {
  TUiSet* set = setNamed(name);
  return set ? set->newUi(componentClass) : nullptr;
}

bool TPlugUiManager::replaceUiSetFile(const TString& setName, int package, const TString& fileName, int flags) {
  TUiSet* set = getUiSet(setName);
  auto* reader = set ? dynamic_cast<TResourceReader*>(set->getResourceReader()) : nullptr;
  // False when the set is unknown or its reader is not a TResourceReader.
  return reader && reader->replaceFile(fileName, flags, package, 0);
}

// Deletes the manager with its tables; a later registerUiSet starts a new, empty one.
bool TPlugUiManager::destroy() {
  PlugUiManager* manager = g_manager;
  g_manager = nullptr;  // a set's last release may run any destructor: none of them finds a half-gone manager
  delete manager;
  return true;
}
