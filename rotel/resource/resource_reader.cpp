// The resource reader over several skin files, and the registry of live readers.
#include "resource_reader.h"

#include <cstring>

#include "object_hash.h"
#include "object_vector.h"
#include "resource_format.h"
#include "t_file.h"
#include "t_window.h"
#include "ui_set.h"

namespace sf = skin_format;

namespace {
// Set by get(true) when the first reader is made, and cleared by the registry's own destructor, so
// get never hands out a destroyed registry.
TResourceReaderRegistry* g_registry = nullptr;
}

// ---- registry --------------------------------------------------------------------------------------------------

TResourceReaderRegistry::TResourceReaderRegistry() : m_items(nullptr), m_count(0), m_capacity(0) {}

// Only the global registry clears the global pointer; any other instance just frees its array.
TResourceReaderRegistry::~TResourceReaderRegistry() {
  jepFree(m_items);
  if (g_registry == this) g_registry = nullptr;
}

TResourceReaderRegistry* TResourceReaderRegistry::get(bool make) {
  if (!g_registry && make) g_registry = new TResourceReaderRegistry();
  return g_registry;
}

bool TResourceReaderRegistry::insertAt(int index, TResourceReader* reader) {
  if (index < 0 || index > m_count) return false;
  // Growth when full: capacity 0 becomes 5, then 10, 20 and so on. Example: count 5, capacity 5,
  // insert at 2 allocates 10 slots, copies the 5 pointers, then shifts items 2..4 up one slot.
  if (m_count == m_capacity) {
    int bigger = m_capacity ? m_capacity * 2 : 5;
    auto* items = static_cast<TResourceReader**>(jepAlloc(sizeof(TResourceReader*) * static_cast<size_t>(bigger)));
    if (!items) return false;
    if (m_count) std::memcpy(items, m_items, sizeof(TResourceReader*) * static_cast<size_t>(m_count));
    jepFree(m_items);
    m_items = items;
    m_capacity = bigger;
  }
  // Moves m_count - index pointers; with index == m_count nothing moves and the call is an append.
  std::memmove(m_items + index + 1, m_items + index, sizeof(TResourceReader*) * static_cast<size_t>(m_count - index));
  m_items[index] = reader;
  ++m_count;
  return true;
}

void TResourceReaderRegistry::removeAt(int index) {
  // An index outside 0..count-1 is ignored, so removeAt(indexOf(x)) does nothing when x is not
  // listed (-1).
  if (index < 0 || index >= m_count) return;
  // Shifts the count - index - 1 pointers after the slot down by one, closing the gap.
  std::memmove(m_items + index, m_items + index + 1, sizeof(TResourceReader*) * static_cast<size_t>(m_count - index - 1));
  --m_count;
}

int TResourceReaderRegistry::indexOf(const TResourceReader* reader) const {
  for (int i = 0; i < m_count; ++i)
    if (m_items[i] == reader) return i;
  return -1;
}

// ---- reader ----------------------------------------------------------------------------------------------------

TResourceReader::TResourceReader() : m_parent(nullptr), m_nestedLoad(0), m_nestedCache(0) {
  // Appending keeps the registry in construction order, which is the order findReaderForPackage
  // asks readers in.
  m_registry = TResourceReaderRegistry::get(true);
  if (!m_registry.isNull()) m_registry->insertAt(m_registry->size(), this);
  // The parent is the current UI set's reader, unless that reader is this one (a set's own reader
  // has no parent).
  if (TUiSet* set = TPlugUiManager::getCurrentUiSet()) {
    auto* parent = static_cast<TResourceReader*>(set->getResourceReader());
    if (parent != this) m_parent = parent;
  }
}

TResourceReader::TResourceReader(TResourceFileReader* file) : TResourceReader() { addFileReader(file); }

TResourceReader::~TResourceReader() {
  // Unregisters first, so from here on no package lookup through the registry can reach this
  // reader.
  if (!m_registry.isNull()) m_registry->removeAt(m_registry->indexOf(this));
  // Files that other holders keep outlive this reader, listed or replaced: they forget it and serve only their
  // own package.
  auto forget = [this](IObject* object) {
    // Entries that are not file readers are skipped, and so are file readers owned by another
    // reader.
    auto* file = dynamic_cast<TResourceFileReader*>(object);
    if (file && file->getOwner() == this) file->forgetOwner();
  };
  for (int i = 0; i < getFileCount(); ++i) forget(getFileAt(i));
  if (!m_replaced.isNull() && m_replaced->table()) {
    TString* names = nullptr;
    // keys allocates the name array; freeKeys is called even when it is null, with a count of 0.
    int n = m_replaced->table()->keys(&names);
    for (int i = 0; names && i < n; ++i) forget(m_replaced->get(names[i]));
    TStringObjectTable::freeKeys(names, names ? n : 0);
  }
  // The files go before the registry: their destructors may still look things up.
  m_files = nullptr;
  // Dropping the references here, rather than at member destruction, fixes the order: files, then
  // replaced files, then the registry.
  m_replaced = nullptr;
  m_registry = nullptr;
}

bool TResourceReader::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  // Answers the get-this query with this object; every other name goes to TObject.
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}

int TResourceReader::getFileCount() const { return m_files.isNull() ? 0 : m_files->size(); }

TResourceFileReader* TResourceReader::getFileAt(int index) const {
  if (m_files.isNull() || index < 0 || index >= m_files->size()) return nullptr;
  return static_cast<TResourceFileReader*>(m_files->elementAt(index));
}

bool TResourceReader::addFileReader(TResourceFileReader* file) {
  // A null reader is accepted without being listed, and so is one whose file name is already
  // listed; the listed one stays.
  if (!file) return true;
  for (int i = 0; i < getFileCount(); ++i)
    if (getFileAt(i)->getFileName() == file->getFileName()) return true;
  if (m_files.isNull()) m_files = new TObjectVector();
  if (!m_files.isNull()) m_files->addElement(file);
  return true;
}

void TResourceReader::setFileReader(TResourceFileReader* file) {
  // The extra reference keeps the reader alive when it was the only listed one and
  // removeAllElements drops its list reference.
  TObjectRef<TResourceFileReader> keep(file);  // it may be listed already
  if (!m_files.isNull()) m_files->removeAllElements();
  if (file) {
    if (m_files.isNull()) m_files = new TObjectVector();
    if (!m_files.isNull()) m_files->addElement(file);
  }
}

bool TResourceReader::addFile(const TString& name, int mode, int location) {
  // A listed name answers true without reopening, so the mode and location of this call are
  // ignored.
  for (int i = 0; i < getFileCount(); ++i)
    if (getFileAt(i)->getFileName() == name) return true;
  TObjectRef<TResourceFileReader> file(new TResourceFileReader(this));
  // A reader that fails to open is never listed; the local reference frees it on return.
  if (file.isNull() || !file->open(name, mode, location)) return false;
  if (m_files.isNull()) m_files = new TObjectVector();
  if (m_files.isNull()) return false;
  m_files->addElement(file.get());
  return true;
}

bool TResourceReader::removePackage(int package) {
  // Only the low 10 bits count, read as a signed number (the width of a package in an id).
  int wanted = ((package & 0x3FF) ^ 0x200) - 0x200;
  for (int i = 0; i < getFileCount(); ++i)
    if (getFileAt(i)->getPackageNumber() == wanted) return m_files->removeElementAt(i);
  return false;
}

TResourceFileReader* TResourceReader::findFile(int resourceId) const {
  // An arithmetic shift keeps the sign: (3 << 22) | 10 gives package 3.
  int package = sf::packageOf(resourceId);
  for (int i = 0; i < getFileCount(); ++i)
    if (getFileAt(i)->getPackageNumber() == package) return getFileAt(i);
  return nullptr;
}

TResourceReader* TResourceReader::findReaderForPackage(int resourceId) {
  // get(false) never makes a registry; this reader itself is asked in its turn like any other.
  TResourceReaderRegistry* registry = TResourceReaderRegistry::get(false);
  for (int i = 0; registry && i < registry->size(); ++i)
    if (registry->at(i)->findFile(resourceId)) return registry->at(i);
  return nullptr;
}

TResourceFileReader* TResourceReader::servingFile(int id) const {
  // This reader's own file wins over any other reader's file of the same package.
  if (TResourceFileReader* own = findFile(id)) return own;
  TResourceReader* other = findReaderForPackage(id);
  return other ? other->findFile(id) : nullptr;
}

int TResourceReader::readPackageNumber(const TString& name, int location) {
  TObjectRef<TFile> file(TFile::createFile(name.c_str(), location));
  if (file.isNull() || file->open(TFile::READ, location) != TFile::OK) return -1;
  unsigned char b[4];
  // The full u32 at offset 8 is returned; a file that cannot be opened, seeked or read gives -1.
  if (file->seek(sf::kPackageAt, 0) < 0 || file->read(b, 4) != 4) return -1;
  return static_cast<int>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

bool TResourceReader::replaceFile(const TString& name, int mode, int package, int location) {
  if (package == -1) {
    package = readPackageNumber(name, location);
    if (package == -1) return false;
  }
  // Only the low 10 bits survive the shift. Example: package 7 gives id 0x1C00000, local id 0. The
  // reference keeps the old reader alive after it is unlisted below.
  TObjectRef<TResourceFileReader> old(findFile(static_cast<int>(static_cast<uint32_t>(package) << sf::kPackageShift)));
  if (old.isNull()) return false;
  // -1 keeps the mode the old file was loaded with.
  if (mode == -1) mode = old->getMode();
  // Without the keep bit, the old reader reloads the new file in place and refreshes its caches by
  // the mode.
  if (!(mode & sf::kModeKeepReplaced)) return old->reopen(name, mode, location);
  if (m_replaced.isNull()) m_replaced = new TObjectHash();
  if (m_replaced.isNull()) return false;
  // Stored under its own file name so that a later switch back to that name finds it.
  m_replaced->put(old->getFileName(), TObjectRef<IObject>(old.get()));
  m_files->removeElement(old.get());
  // A name that was replaced earlier brings back its kept reader instead of opening the file
  // again.
  if (auto* kept = static_cast<TResourceFileReader*>(m_replaced->get(name))) return addFileReader(kept);
  if (addFile(name, mode, location)) return true;
  // The new file cannot be read: the package keeps the file it had.
  addFileReader(old.get());
  return false;
}

TComponent* TResourceReader::getComponent(int id, bool cache) {
  TResourceFileReader* file = findFile(id);
  // Components come only from this reader's files, never from other readers.
  return file ? file->getComponent(id, effectiveCache(cache)) : nullptr;
}

TComponent* TResourceReader::loadComponent(int resourceId, bool cache) {
  // Set around the lookup so that nested lookups made while the tree is read take this call's
  // cache flag through effectiveCache.
  m_nestedLoad = 1;
  m_nestedCache = cache ? 1 : 0;
  TComponent* component = getComponent(resourceId, cache);
  m_nestedLoad = 0;
  // A window loads further trees through this reader.
  if (auto* window = dynamic_cast<TWindow*>(component)) window->setBehaviorHandler(this);
  return component;
}

TImage* TResourceReader::getImage(int id, bool cache, int width, int height) {
  TResourceFileReader* file = servingFile(id);
  return file ? file->getImage(id, effectiveCache(cache), width, height) : nullptr;
}

TFont* TResourceReader::getFont(int id, bool cache) {
  TResourceFileReader* file = servingFile(id);
  return file ? file->getFont(id, effectiveCache(cache)) : nullptr;
}

TString& TResourceReader::getString(TString& out, int id, bool cache) {
  TResourceFileReader* file = servingFile(id);
  if (file) return file->getString(out, id, effectiveCache(cache));
  // Without a serving file the output is emptied rather than left with its old text.
  out.clear();
  return out;
}

TString* TResourceReader::getStringArray(int id, int* count) {
  TResourceFileReader* file = servingFile(id);
  // The count is zeroed only when no file serves the id; otherwise the file's lookup sets it.
  if (count && !file) *count = 0;
  return file ? file->getStringArray(id, count) : nullptr;
}

int* TResourceReader::getIntArray(int id, int* count) {
  TResourceFileReader* file = servingFile(id);
  if (count && !file) *count = 0;
  return file ? file->getIntArray(id, count) : nullptr;
}

TComponentUi* TResourceReader::getComponentUi(int id, bool cache, TComponentUi* ui) {
  TResourceFileReader* file = servingFile(id);
  return file ? file->getComponentUi(id, effectiveCache(cache), ui) : nullptr;
}

unsigned char* TResourceReader::getData(int id, int* size) {
  TResourceFileReader* file = servingFile(id);
  if (size && !file) *size = 0;
  return file ? file->getData(id, size) : nullptr;
}
