// The thirteen value-type descriptors.
#include "type_id.h"

#include <cstring>

#include "object_ref.h"

namespace {
constexpr int kTypeCount = 13;
// One descriptor per id, owned here; all null until initTypeIDs and again after finalizeTypeIDs.
TTypeID* g_types[kTypeCount] = {};

// Plain storage of a fixed size, copied byte for byte.
class TBytesType : public TTypeID {
 public:
  TBytesType(int id, size_t size) : m_id(id), m_size(size) {}
  void* get(void* storage) const override { return storage; }
  void set(void* destination, const void* source) const override {
    // memmove copies correctly even when the two areas overlap; a null address on either side
    // leaves the destination untouched.
    if (destination && source) std::memmove(destination, source, m_size);
  }
  int getId() const override { return m_id; }

 private:
  int m_id;
  size_t m_size;
};

class TStringType : public TTypeID {
 public:
  void* get(void* storage) const override { return storage; }
  void set(void* destination, const void* source) const override {
    if (destination && source) *static_cast<TString*>(destination) = *static_cast<const TString*>(source);
  }
  int getId() const override { return 2; }
};

class TReferenceType : public TTypeID {
 public:
  explicit TReferenceType(int id) : m_id(id) {}
  // Unlike the other descriptors, hands back the referenced object rather than the storage
  // address; null storage gives null.
  void* get(void* storage) const override {
    return storage ? static_cast<TObjectRef<IObject>*>(storage)->get() : nullptr;
  }
  void set(void* destination, const void* source) const override {
    // The source is the object pointer itself, not the address of a stored reference; a null
    // destination is ignored.
    if (destination) *static_cast<TObjectRef<IObject>*>(destination) = static_cast<IObject*>(const_cast<void*>(source));
  }
  int getId() const override { return m_id; }

 private:
  int m_id;
};

// Every id not listed, which for the ids initTypeIDs passes means 8 to 12, becomes a reference
// descriptor.
TTypeID* makeType(int id) {
  switch (id) {
    case 0:
    case 3:
    case 4:
      return new TBytesType(id, 4);
    case 1:
      return new TBytesType(id, 1);
    case 2:
      return new TStringType();
    case 5:
    case 7:
      return new TBytesType(id, 16);
    case 6:
      return new TBytesType(id, 8);
    default:
      return new TReferenceType(id);
  }
}
}  // namespace

extern "C" {
int initTypeIDs(void) {
  for (int id = 0; id < kTypeCount; ++id) {
    delete g_types[id];  // a second start replaces the descriptors rather than leaking them
    g_types[id] = makeType(id);
  }
  return 1;
}

TTypeID* getTypeID(int id) { return id >= 0 && id < kTypeCount ? g_types[id] : nullptr; }

int finalizeTypeIDs(void) {
  for (int id = 0; id < kTypeCount; ++id) {
    // Nulling after delete lets getTypeID report null and lets a later initTypeIDs delete the
    // slots without a double delete.
    delete g_types[id];
    g_types[id] = nullptr;
  }
  return 1;
}
}
