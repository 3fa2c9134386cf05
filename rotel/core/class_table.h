// The process-wide class table (classes found and made by name) and the chained tables of the class model.
#pragma once
#include "chained_table.h"
#include "object_hash.h"
#include "t_class.h"

// Class name to class record (records are static and not owned); 31 buckets to start.
class TClassTable : public TChainedTable<TString, const TClass*, TStringKeyPolicy> {
 public:
  explicit TClassTable(unsigned int buckets = 31) : TChainedTable(buckets) {}
};

// Class record (by address) to a text: the UI set name bound to a component class; 11 buckets to start.
class TClassStringTable : public TChainedTable<const TClass*, TString, TAddressKeyPolicy> {
 public:
  explicit TClassStringTable(unsigned int buckets = 11) : TChainedTable(buckets) {}
};

// Puts the record under its name, replacing a record of the same name; 0. Nothing happens before initClassTable.
int registerClass(const TClass* record);
// The record registered under the name; null when there is none or no class table exists.
const TClass* findClass(const char* name);
// Creates the class table and registers the toolkit's classes; a second call keeps the existing table. 1, or 0
// when the table could not be made.
int initClassTable();
// Drops the class table (the records stay); 1.
int finalizeClassTable();
