// String-keyed table of toolkit objects: the named properties of components and UI delegates.
#pragma once
#include "chained_table.h"
#include "object_ref.h"

// String keys (equal byte for byte) to counted object references; 11 buckets to start.
class TStringObjectTable : public TChainedTable<TString, TObjectRef<IObject>, TStringKeyPolicy> {
 public:
  explicit TStringObjectTable(unsigned int buckets = 11) : TChainedTable(buckets) {}
  // A table that grows only past buckets x loadParameter entries.
  TStringObjectTable(unsigned int buckets, int loadParameter) : TChainedTable(buckets, loadParameter * 1024) {}
};

class TObjectHash : public TObject {
 public:
  TObjectHash();
  ~TObjectHash() override;

  // The object stored under the key, or null; no reference is added for the caller.
  IObject* get(const TString& key) const;
  // Stores the object under the key, replacing and releasing an earlier one; an empty holder removes the key.
  void put(const TString key, TObjectRef<IObject> value);
  // The table itself (shared by copies of this hash).
  TStringObjectTable* table() const { return m_table.get(); }

 private:
  TObjectRef<TStringObjectTable> m_table;
};
