// Value-type descriptors: read and assign a property's value knowing only its type id.
#pragma once
#include "jeppl_memory.h"

// Storage forms by id: 0 and 3 a 32-bit word, 1 a byte, 2 a TString, 4 four bytes, 5 a rectangle (16 bytes),
// 6 eight bytes, 7 sixteen bytes, 8 to 12 a counted reference held in a TObjectRef<IObject>.
class TTypeID {
 public:
  JEP_TOOLKIT_ALLOCATION
  virtual ~TTypeID() = default;
  // The value as a property reader receives it: the storage address, or for references the object itself.
  virtual void* get(void* storage) const = 0;
  // Assigns the source value to the destination; for references the source is the object pointer itself.
  virtual void set(void* destination, const void* source) const = 0;
  virtual int getId() const = 0;
};

extern "C" {
// Creates the 13 descriptors (ids 0 to 12); 1.
int initTypeIDs(void);
// The descriptor of an id 0 to 12; null for any other id and before initTypeIDs.
TTypeID* getTypeID(int id);
// Deletes every descriptor in id order; 1.
int finalizeTypeIDs(void);
}
