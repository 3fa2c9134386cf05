// Plug-in tables of component reader creators, the registry that the component factory asks, and the UI module
// initialisers that carry a module's table and its start and stop hooks.
#pragma once
#include "jeppl_memory.h"

class TComponentReader;
typedef TComponentReader* (*TComponentReaderCreator)();

// A free entry has type id -1 and no creator.
struct TComponentReaderCreatorEntry {
  int typeId;
  TComponentReaderCreator creator;
};

// Maps component type codes to reader creators over an entry array that its maker provides and keeps alive.
class TComponentReaderCreatorTable {
 public:
  JEP_TOOLKIT_ALLOCATION

  TComponentReaderCreatorTable();
  TComponentReaderCreatorTable(int packageId, TComponentReaderCreatorEntry* entries, int capacity);
  TComponentReaderCreatorTable(const TComponentReaderCreatorTable&) = delete;
  TComponentReaderCreatorTable& operator=(const TComponentReaderCreatorTable&) = delete;
  // Takes this table out of the registry when it is there.
  virtual ~TComponentReaderCreatorTable();

  // False for a negative capacity or no entries; otherwise takes the entries as they are (count 0) and
  // registers the table, once.
  bool init(int packageId, TComponentReaderCreatorEntry* entries, int capacity);
  int getPackageId() const { return m_packageId; }
  void setPackageId(int packageId) { m_packageId = packageId; }
  int getCount() const { return m_count; }
  int getCapacity() const { return m_capacity; }

  // Puts the creator into the first free entry. False for a negative type id, no entries or no creator; false
  // with a message when the table is full or no entry is free.
  bool addCreatorEntry(int typeId, TComponentReaderCreator creator);
  // The creator of the first entry with the type id; null when none has it.
  TComponentReaderCreator getCreator(int typeId) const;

 private:
  int m_capacity;
  int m_count;
  int m_packageId;
  TComponentReaderCreatorEntry* m_entries;
};

// The registry: 20 slots for the whole program. addCreatorTable answers false with a message when it is full.
bool addCreatorTable(TComponentReaderCreatorTable* table);
// Empties the first slot whose table has the package id; false for a negative id or when none has it.
bool removeCreatorTable(int packageId);
TComponentReaderCreatorTable* findCreatorTable(int packageId);
// The creator of the first registered table, in slot order, that has one for the type id.
TComponentReaderCreator findCreator(int typeId);
int creatorTableCount();
// The toolkit's own table: package 1, 30 free entries, registered from program start to program end.
TComponentReaderCreatorTable* toolkitCreatorTable();

// A module's plug-in: its creator table, its package id and its start and stop hooks.
class TUiModuleInitializer {
 public:
  JEP_TOOLKIT_ALLOCATION

  TUiModuleInitializer();
  TUiModuleInitializer(const TUiModuleInitializer&) = delete;
  TUiModuleInitializer& operator=(const TUiModuleInitializer&) = delete;
  // Leaves the UI module table (with a message when it was not there), then unregisters its creator table.
  virtual ~TUiModuleInitializer();
  virtual bool initialize() { return false; }
  virtual bool finalize() { return false; }

  int getPackageId() const { return m_packageId; }
  // Stores the package id and sets up (and registers) the creator table over the entries; true.
  bool init(int packageId, TComponentReaderCreatorEntry* entries, int capacity);
  TComponentReaderCreatorTable& creatorTable() { return m_table; }

 private:
  TComponentReaderCreatorTable m_table;
  int m_packageId;
};

// The UI module table: 20 slots, not owning the initialisers. Failures answer false; a full table, a package id
// that is not registered, and no free slot are reported with a message.
bool registerUiModuleInitializer(int packageId, TUiModuleInitializer* initializer);
bool unregisterUiModuleInitializer(int packageId);
bool initializeUiModule(int packageId);
bool finalizeUiModule(int packageId);
int uiModuleInitializerCount();
