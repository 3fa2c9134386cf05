// UI sets (named skins binding component classes to their UI delegate classes) and the plug-in UI manager that
// keeps them and answers which delegate serves a component class.
#pragma once
#include "class_table.h"
#include "component_ui.h"
#include "object_ref.h"

// One binding of a set: the delegate class, the resource id of its style (0: none) and the shared delegate,
// made on first use.
class TUiBinding : public TObject {
 public:
  TUiBinding(const TClass* uiClass, int styleId) : m_uiClass(uiClass), m_styleId(styleId) {}
  const TClass* uiClass() const { return m_uiClass; }
  int styleId() const { return m_styleId; }
  TObjectRef<TComponentUi>& shared() { return m_shared; }

 private:
  const TClass* m_uiClass;
  int m_styleId;
  TObjectRef<TComponentUi> m_shared;
};

// Component class record (by address) to its binding.
class TUiBindingTable : public TChainedTable<const TClass*, TObjectRef<TUiBinding>, TAddressKeyPolicy> {
 public:
  explicit TUiBindingTable(unsigned int buckets = 11) : TChainedTable(buckets) {}
};

class TUiSet : public TObject {
 public:
  explicit TUiSet(const TString& name);
  ~TUiSet() override;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  TString getName() const { return m_name; }
  // Binds the component class to the delegate class with its style id, replacing an earlier binding of the
  // class; with preload the shared delegate is made at once. False for a null component class or no memory.
  bool addUi(const TClass* componentClass, const TClass* uiClass, bool preload, int styleId);
  // addUi with both classes found by name in the class table; false when either is not registered.
  bool bind(const char* componentClassName, const char* uiClassName, bool preload, int styleId);
  // The shared delegate of the class's binding (exact class only), made on first use; null without a binding.
  TComponentUi* getUi(const TClass* componentClass);
  // A new, unstyled and unshared delegate of the binding's class; null without a binding.
  TComponentUi* newUi(const TClass* componentClass);

  // The skin's resource reader, held counted; null when the set has none. A set without a reader gives
  // unstyled delegates.
  TObject* getResourceReader() const { return m_reader.get(); }
  void setResourceReader(TObject* reader) { m_reader = reader; }

 private:
  TComponentUi* makeShared(TUiBinding* binding);

  TObjectRef<TUiBindingTable> m_bindings;
  TString m_name;
  TObjectRef<TObject> m_reader;
};

// What the UI manager's set table holds: one counted reference to a set.
class TUiSetHolder : public TObject {
 public:
  explicit TUiSetHolder(TUiSet* set) : m_set(set) {}
  TUiSet* get() const { return m_set.get(); }

 private:
  TObjectRef<TUiSet> m_set;
};

// The process-wide UI manager: made by the first registerUiSet, ended by destroy.
class TPlugUiManager {
 public:
  // False when a set of that name is registered (or for a null set, or no memory); the first set registered
  // becomes current. The manager keeps the set alive.
  static bool registerUiSet(TUiSet* set);
  // Drops the explicit bindings to the set and the set; false only for an empty name. The current name stays.
  static bool removeUiSet(const TString& name);
  static TUiSet* getUiSet(const TString& name);
  static TUiSet* getCurrentUiSet();
  static TString getCurrentUiSetName();
  static bool setCurrentUiSet(const TString& name);
  // Binds the class to the named set; true (binding stored) only when that set gives a delegate for the class.
  static bool bindUiSet(const TClass* componentClass, const TString& name);
  // The shared delegate of the named set for the class; with an empty name, the class's explicit binding.
  static TComponentUi* getUi(const TClass* componentClass, const TString& name);
  // The delegate a component of the class gets: its explicit binding, else the current set, else each
  // registered set in key order.
  static TComponentUi* getUi(const TClass* componentClass);
  // A new unshared delegate from the named set.
  static TComponentUi* newUi(const TClass* componentClass, const TString& name);
  // Asks the named set's skin reader to replace the file of the package by the named file (a skin change, with
  // the reader's mode flags); false when no such set is registered or the set has no reader.
  static bool replaceUiSetFile(const TString& setName, int package, const TString& fileName, int flags);
  // Deletes the manager and with it the sets it keeps; true.
  static bool destroy();

 private:
  static TComponentUi* getBoundUi(const TClass* componentClass);
};
