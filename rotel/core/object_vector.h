// Ordered, growable list of toolkit objects held by reference: children of containers, windows of the stack.
#pragma once
#include "object_ref.h"

// The storage of a vector: element pointers, each holding one reference. Capacity 5 to start, doubling when full.
class TPointerArray : public TObject {
 public:
  static constexpr int kInitialCapacity = 5;
  TPointerArray();
  ~TPointerArray() override;  // releases what it still holds, last element first
  TPointerArray(const TPointerArray&) = delete;
  TPointerArray& operator=(const TPointerArray&) = delete;

  int capacity() const { return m_capacity; }
  int count() const { return m_count; }
  IObject* at(int index) const { return m_items[index]; }
  // Makes room for one more element; false when no memory is left.
  bool reserveOneMore();
  void insertAt(int index, IObject* element);  // room must be there; the reference is taken by the caller
  IObject* takeAt(int index);                  // the caller gets the reference
  void replaceAt(int index, IObject* element) { m_items[index] = element; }

 private:
  int m_capacity;
  int m_count;
  IObject** m_items;
};

class TObjectVector : public TObject {
 public:
  TObjectVector();
  ~TObjectVector() override;

  virtual int insertElementAt(int index, IObject* element);
  virtual void addElement(IObject* element);
  virtual bool removeElement(IObject* element);
  virtual bool removeElementAt(int index);
  virtual void removeAllElements();

  int size() const;
  IObject* elementAt(int index) const;
  int indexOf(const IObject* element) const;
  bool setElementAt(int index, IObject* element);
  int capacity() const;

 private:
  TObjectRef<TPointerArray> m_array;
};
