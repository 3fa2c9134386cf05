// Component reader creator tables, their registry, and the UI module table.
#include "creator_table.h"

#include "debug_log.h"

namespace {

constexpr int kSlots = 20;

// Namespace-scope arrays are zero-initialised before any constructor runs, so every slot starts
// null and each count at 0, even while g_toolkitTable registers itself during static construction.
TComponentReaderCreatorTable* g_tables[kSlots];
int g_tableCount;

TUiModuleInitializer* g_modules[kSlots];
int g_moduleCount;

// The message goes through a "%s" format so that its own text is never read as a format.
void report(const char* message) { debugAssertf("%s", message); }

// Puts the item into the first empty one of the 20 slots; false with a message when none is left.
template <class T>
bool putInFreeSlot(T* (&slots)[kSlots], int& count, T* item, const char* fullMessage, const char* noSlotMessage) {
  // The count is checked before scanning: a full registry reports fullMessage, and noSlotMessage
  // appears only when the count is below 20 yet no slot is null.
  if (count >= kSlots) {
    report(fullMessage);
    return false;
  }
  for (T*& slot : slots) {
    if (slot) continue;
    slot = item;
    ++count;
    return true;
  }
  report(noSlotMessage);
  return false;
}

bool isRegistered(const TComponentReaderCreatorTable* table) {
  for (TComponentReaderCreatorTable* slot : g_tables)
    if (slot == table) return true;
  return false;
}

// Empties the slot of this very table: a table going away never takes another table of its package with it.
void removeTable(const TComponentReaderCreatorTable* table) {
  for (TComponentReaderCreatorTable*& slot : g_tables) {
    if (slot != table) continue;
    slot = nullptr;
    --g_tableCount;
    return;
  }
}

// Thirty free entries, each with type id -1, that the toolkit table fills through addCreatorEntry.
TComponentReaderCreatorEntry g_toolkitEntries[30] = {
    {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr},
    {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr},
    {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr},
    {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr},
    {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}};
// Constructed during static initialisation, where init registers it into g_tables; its destructor
// at program end takes it out again.
TComponentReaderCreatorTable g_toolkitTable(1, g_toolkitEntries, 30);

}  // namespace

TComponentReaderCreatorTable::TComponentReaderCreatorTable()
    : m_capacity(0), m_count(0), m_packageId(0), m_entries(nullptr) {}

TComponentReaderCreatorTable::TComponentReaderCreatorTable(int packageId, TComponentReaderCreatorEntry* entries,
                                                           int capacity)
    : TComponentReaderCreatorTable() {
  init(packageId, entries, capacity);
}

// A table that never got a slot matches none, so the count is left as it is.
TComponentReaderCreatorTable::~TComponentReaderCreatorTable() { removeTable(this); }

bool TComponentReaderCreatorTable::init(int packageId, TComponentReaderCreatorEntry* entries, int capacity) {
  if (capacity < 0 || !entries) return false;
  m_packageId = packageId;
  m_entries = entries;
  m_capacity = capacity;
  m_count = 0;
  // The isRegistered check keeps a second init from taking a second slot; addCreatorTable's result
  // is dropped, so init answers true even when the registry was full.
  if (!isRegistered(this)) addCreatorTable(this);
  return true;
}

bool TComponentReaderCreatorTable::addCreatorEntry(int typeId, TComponentReaderCreator creator) {
  // Type id -1 marks a free entry, which is why negative ids are refused; an id already present is
  // not checked for, and getCreator then finds the earlier entry.
  if (typeId < 0 || !m_entries || !creator) return false;
  if (m_count >= m_capacity) {
    report("CRCTable is full!!!");
    return false;
  }
  for (int i = 0; i < m_capacity; ++i) {
    if (m_entries[i].typeId != -1) continue;
    m_entries[i].typeId = typeId;
    m_entries[i].creator = creator;
    ++m_count;
    return true;
  }
  report("CRCTable has no available entry!!!");
  return false;
}

TComponentReaderCreator TComponentReaderCreatorTable::getCreator(int typeId) const {
  if (typeId < 0 || !m_entries) return nullptr;
  // Free entries can lie anywhere in the array, so the scan covers the whole capacity and not just
  // the first m_count entries.
  for (int i = 0; i < m_capacity; ++i)
    if (m_entries[i].typeId == typeId) return m_entries[i].creator;
  return nullptr;
}

bool addCreatorTable(TComponentReaderCreatorTable* table) {
  if (!table && g_tableCount < kSlots) return false;  // a full registry says so even for a null table
  return putInFreeSlot(g_tables, g_tableCount, table, "CRCTable array is full!!!",
                       "CRCTable Array has no available slot!!!");
}

bool removeCreatorTable(int packageId) {
  if (packageId < 0) return false;
  for (TComponentReaderCreatorTable* slot : g_tables) {
    // Only the first table with the package id is taken out; other tables sharing that id stay
    // registered.
    if (slot && slot->getPackageId() == packageId) {
      removeTable(slot);
      return true;
    }
  }
  return false;
}

TComponentReaderCreatorTable* findCreatorTable(int packageId) {
  if (packageId < 0) return nullptr;
  for (TComponentReaderCreatorTable* slot : g_tables)
    if (slot && slot->getPackageId() == packageId) return slot;
  return nullptr;
}

TComponentReaderCreator findCreator(int typeId) {
  if (typeId < 0) return nullptr;
  for (TComponentReaderCreatorTable* slot : g_tables) {
    if (!slot) continue;
    if (TComponentReaderCreator creator = slot->getCreator(typeId)) return creator;
  }
  return nullptr;
}

int creatorTableCount() { return g_tableCount; }

TComponentReaderCreatorTable* toolkitCreatorTable() { return &g_toolkitTable; }

TUiModuleInitializer::TUiModuleInitializer() : m_packageId(0) {}

// The slot is found by address; after this body the member m_table is destroyed, and its
// destructor takes the creator table out of the registry.
TUiModuleInitializer::~TUiModuleInitializer() {
  for (TUiModuleInitializer*& slot : g_modules) {
    if (slot != this) continue;
    slot = nullptr;
    --g_moduleCount;
    return;
  }
  report("The Ui Module Initializer is not exist !!!");
}

bool TUiModuleInitializer::init(int packageId, TComponentReaderCreatorEntry* entries, int capacity) {
  m_packageId = packageId;
  // The result of m_table.init is dropped: with no entries or a negative capacity the creator
  // table stays unregistered, and init still answers true.
  m_table.init(packageId, entries, capacity);
  return true;
}

namespace {
TUiModuleInitializer** moduleSlot(int packageId) {
  // The slot's address is returned so that callers can empty it in place.
  for (TUiModuleInitializer*& slot : g_modules)
    if (slot && slot->getPackageId() == packageId) return &slot;
  return nullptr;
}
}  // namespace

bool registerUiModuleInitializer(int packageId, TUiModuleInitializer* initializer) {
  // Later lookups match initializer->getPackageId(), not this argument, which is only checked for
  // sign; registering one initialiser twice takes two slots.
  if (packageId < 0 || !initializer) return false;
  return putInFreeSlot(g_modules, g_moduleCount, initializer, "Ui Module Initializer Table is full!!!",
                       "Ui Module Initializer Table has no available slot!!!");
}

bool unregisterUiModuleInitializer(int packageId) {
  if (packageId < 0) return false;
  TUiModuleInitializer** slot = moduleSlot(packageId);
  if (!slot) {
    report("The Ui Module Initializer is not exist !!!");
    return false;
  }
  *slot = nullptr;
  // The initialiser is not owned, so only its slot is emptied and the object lives on.
  --g_moduleCount;
  return true;
}

namespace {
bool runModuleHook(int packageId, bool (TUiModuleInitializer::*hook)()) {
  if (packageId < 0) return false;
  TUiModuleInitializer** slot = moduleSlot(packageId);
  if (!slot) {
    report("The Ui Module Initializer is not exist !!!");
    return false;
  }
  // The hook is called through a pointer to a virtual member, so a subclass override runs; the
  // base hooks answer false.
  return ((*slot)->*hook)();
}
}  // namespace

bool initializeUiModule(int packageId) { return runModuleHook(packageId, &TUiModuleInitializer::initialize); }
bool finalizeUiModule(int packageId) { return runModuleHook(packageId, &TUiModuleInitializer::finalize); }

int uiModuleInitializerCount() { return g_moduleCount; }
