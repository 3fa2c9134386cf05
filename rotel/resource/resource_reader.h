// The set of skin resource files one owner works with (a UI set's skin, the application component manager's
// screens): one file reader per file, the serving file of a resource id found by its package, and for packages
// none of its files has, the other live readers asked in the order they were made.
//
// Every reader that exists is in one process-wide registry (plain pointers, no references): readers add
// themselves when made and remove themselves when destroyed, so the registry never names a dead reader.
#pragma once
#include "behavior.h"
#include "object.h"
#include "object_hash.h"
#include "object_ref.h"
#include "object_vector.h"
#include "resource_file_reader.h"

class TResourceReaderRegistry;

class TResourceReader : public TObject, public IBehaviorHandler {
 public:
  TResourceReader();
  explicit TResourceReader(TResourceFileReader* file);
  ~TResourceReader() override;
  TResourceReader(const TResourceReader&) = delete;
  TResourceReader& operator=(const TResourceReader&) = delete;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  // Loads a component tree by id, the nested lookups taking this call's cache flag.
  TComponent* loadComponent(int resourceId, bool cache) override;

  // True when a file of that name is listed already; otherwise opens and lists it, false when it cannot be opened.
  bool addFile(const TString& name, int mode, int location);
  bool addFile(const char* name, int mode, int location) { return addFile(TString(name), mode, location); }
  // A skin change: the listed file of the package (-1: read from the new file's header) replaced by the named file.
  // With mode bit 0x8 the old reader is kept for a later switch back, and listed again when the new file cannot
  // be opened (the call then answers false); otherwise the old reader reloads in place and refreshes by the mode.
  bool replaceFile(const TString& name, int mode, int package, int location);
  bool replaceFile(const char* name, int mode, int package, int location) {
    return replaceFile(TString(name), mode, package, location);
  }
  // Lists the reader unless one of the same file name is listed; true.
  bool addFileReader(TResourceFileReader* file);
  // Lists only this reader.
  void setFileReader(TResourceFileReader* file);
  // Unlists the first file of the package (the argument's low 10 bits, signed); true when one was removed.
  bool removePackage(int package);
  bool removeFileByPackage(int package) { return removePackage(package); }
  TResourceFileReader* findFile(int resourceId) const;
  // The first live reader, in the order readers were made, with a listed file of the id's package.
  static TResourceReader* findReaderForPackage(int resourceId);

  // From this reader's own files only.
  TComponent* getComponent(int id, bool cache);
  // From the serving file: this reader's, else the first live reader's that has the package.
  TImage* getImage(int id, bool cache, int width, int height);
  TFont* getFont(int id, bool cache);
  TString& getString(TString& out, int id, bool cache);
  TString* getStringArray(int id, int* count);
  int* getIntArray(int id, int* count);
  TComponentUi* getComponentUi(int id, bool cache, TComponentUi* ui);
  unsigned char* getData(int id, int* size);
  TResourceReader* getParentReader() const { return m_parent; }

  // While a component tree loads, lookups take the load's cache flag instead of their own.
  bool effectiveCache(bool cache) const { return m_nestedLoad ? m_nestedCache != 0 : cache; }
  int getFileCount() const;
  TResourceFileReader* getFileAt(int index) const;

 private:
  // The file reader that serves the id: this reader's own, else the first live reader's; null when none.
  TResourceFileReader* servingFile(int id) const;
  static int readPackageNumber(const TString& name, int location);

  TResourceReader* m_parent;
  TObjectRef<TObjectVector> m_files;
  uint8_t m_nestedLoad;
  uint8_t m_nestedCache;
  TObjectRef<TObjectHash> m_replaced;
  TObjectRef<TResourceReaderRegistry> m_registry;
};

// The registry of live readers: a growable array of plain pointers (5 to start, doubling), in construction order.
class TResourceReaderRegistry : public TObject {
 public:
  TResourceReaderRegistry();
  ~TResourceReaderRegistry() override;
  TResourceReaderRegistry(const TResourceReaderRegistry&) = delete;
  TResourceReaderRegistry& operator=(const TResourceReaderRegistry&) = delete;

  // Inserts at 0..size (size: append); false for another index or no memory.
  bool insertAt(int index, TResourceReader* reader);
  void removeAt(int index);
  int indexOf(const TResourceReader* reader) const;
  int size() const { return m_count; }
  int capacity() const { return m_capacity; }
  TResourceReader* at(int index) const { return index >= 0 && index < m_count ? m_items[index] : nullptr; }

  // The registry, made on first use; null while none exists and make is false.
  static TResourceReaderRegistry* get(bool make);

 private:
  TResourceReader** m_items;
  int m_count;
  int m_capacity;
};
