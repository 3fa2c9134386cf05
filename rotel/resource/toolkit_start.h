// The toolkit's start and stop inside a program: the class model filled and torn down, the UI set "mrxs" bound to
// the default skin file, and the input-method resource library loaded for the text-entry dialog. Also the reader
// sets, named tables from component class to a component reader.
#pragma once
#include "chained_table.h"
#include "object.h"
#include "object_ref.h"
#include "t_class.h"
#include "t_string.h"

extern "C" {
// The start count after the call: the first start builds everything and answers 1, later ones only count.
int TJEP_Initialize(void);
// The start count after the call: the stop that brings it from 1 to 0 tears everything down; without a start, 0.
int TJEP_Finalize(void);
// "2.0 (<build date> <build time>)", cut to size - 1 bytes and always ended by a zero byte.
void TJEP_getJepVersion(char* buffer, int size);
}

// The steps of the start and the stop.
int initToolkitModules();
int finalizeToolkitModules();
int initUiSet();
int finalizeUiSet();
int registerUiClasses();
int registerReaderClasses();
// The module handle of "rotelImeRes.dll" while the toolkit is up and the library was found; null otherwise.
void* getImeResourceModule();

// Component class record (by address) to a counted component reader.
class TReaderTable : public TChainedTable<const TClass*, TObjectRef<IObject>, TAddressKeyPolicy> {
 public:
  explicit TReaderTable(unsigned int buckets = 11) : TChainedTable(buckets) {}
};

class TReaderSet : public TObject {
 public:
  explicit TReaderSet(const TString& name);
  ~TReaderSet() override;

  TString getName() const { return m_name; }
  // One reader made by the reader class's factory, stored under the component class (replacing an earlier one);
  // false when either record is null or the reader cannot be made.
  bool addReader(const TClass* componentClass, const TClass* readerClass);
  // The stored reader (no reference added), or null.
  TObject* getReader(const TClass* componentClass) const;

  // The set "std": the window, text field and text area readers, as far as those classes are registered.
  static TReaderSet* makeStandardSet();

 private:
  TString m_name;
  TObjectRef<TReaderTable> m_readers;
};
