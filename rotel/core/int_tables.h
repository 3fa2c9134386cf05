// Integer-keyed tables: caches and bindings under resource ids, type codes and action keys.
#pragma once
#include "chained_table.h"
#include "object_ref.h"

// Ints to counted object references.
class TIntObjectTable : public TChainedTable<int, TObjectRef<IObject>, TIntKeyPolicy> {
 public:
  explicit TIntObjectTable(unsigned int buckets = 11) : TChainedTable(buckets) {}
};

// Ints to shared strings.
class TIntStringTable : public TChainedTable<int, TString, TIntKeyPolicy> {
 public:
  explicit TIntStringTable(unsigned int buckets = 11) : TChainedTable(buckets) {}
};

// Ints to plain words.
class TIntIntTable : public TChainedTable<int, int, TIntKeyPolicy> {
 public:
  explicit TIntIntTable(unsigned int buckets = 11) : TChainedTable(buckets) {}
};
