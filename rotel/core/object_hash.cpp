// String-keyed object table.
#include "object_hash.h"

// The table starts with 11 buckets; when it cannot be allocated the holder stays null, and get and
// put then do nothing.
TObjectHash::TObjectHash() : m_table(new TStringObjectTable()) {}

TObjectHash::~TObjectHash() = default;

IObject* TObjectHash::get(const TString& key) const {
  if (m_table.isNull()) return nullptr;
  const TObjectRef<IObject>* v = m_table->find(key);
  return v ? v->get() : nullptr;
}

void TObjectHash::put(const TString key, TObjectRef<IObject> value) {
  if (m_table.isNull()) return;
  // An empty holder deletes the key rather than storing a null entry.
  if (value.isNull())
    m_table->remove(key);
  else
    m_table->put(key, value);
}
