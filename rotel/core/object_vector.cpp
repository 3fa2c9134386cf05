// Object vector over its pointer array.
#include "object_vector.h"

#include <cstring>

TPointerArray::TPointerArray()
    : m_capacity(kInitialCapacity),
      m_count(0),
      m_items(static_cast<IObject**>(jepAlloc(sizeof(IObject*) * kInitialCapacity))) {
  // When the allocation fails the array starts at capacity 0, and reserveOneMore asks for five
  // slots again on the first insertion.
  if (!m_items) m_capacity = 0;
}

TPointerArray::~TPointerArray() {
  // Released from the last to the first; the array is emptied first, so a destructor that runs meanwhile finds it
  // consistent.
  while (m_count > 0) {
    IObject* e = m_items[--m_count];
    m_items[m_count] = nullptr;
    e->release();
  }
  jepFree(m_items);
}

bool TPointerArray::reserveOneMore() {
  if (m_count < m_capacity) return true;
  // Capacity goes 5, 10, 20 and so on; from 0 it goes back to 5.
  int bigger = m_capacity > 0 ? m_capacity * 2 : kInitialCapacity;
  IObject** fresh = static_cast<IObject**>(jepAlloc(sizeof(IObject*) * static_cast<size_t>(bigger)));
  // On failure the old storage and count are untouched, so the caller can refuse the insertion
  // with nothing changed.
  if (!fresh) return false;
  if (m_count > 0) std::memcpy(fresh, m_items, sizeof(IObject*) * static_cast<size_t>(m_count));
  jepFree(m_items);
  m_items = fresh;
  m_capacity = bigger;
  return true;
}

void TPointerArray::insertAt(int index, IObject* element) {
  // The tail moves up one slot: with 3 elements and index 1 two pointers move, and an index equal
  // to the count moves none and appends.
  std::memmove(m_items + index + 1, m_items + index, sizeof(IObject*) * static_cast<size_t>(m_count - index));
  m_items[index] = element;
  ++m_count;
}

IObject* TPointerArray::takeAt(int index) {
  IObject* e = m_items[index];
  std::memmove(m_items + index, m_items + index + 1, sizeof(IObject*) * static_cast<size_t>(m_count - index - 1));
  m_items[--m_count] = nullptr;
  return e;
}

TObjectVector::TObjectVector() : m_array(new TPointerArray()) {}

TObjectVector::~TObjectVector() = default;

int TObjectVector::size() const { return m_array.isNull() ? 0 : m_array->count(); }

int TObjectVector::capacity() const { return m_array.isNull() ? 0 : m_array->capacity(); }

IObject* TObjectVector::elementAt(int index) const {
  return index < 0 || index >= size() ? nullptr : m_array->at(index);
}

int TObjectVector::indexOf(const IObject* element) const {
  for (int i = 0; i < size(); ++i)
    if (m_array->at(i) == element) return i;
  return -1;
}

int TObjectVector::insertElementAt(int index, IObject* element) {
  // Null elements are refused, so every stored pointer can be released without a check; an index
  // equal to the size appends.
  if (!element || m_array.isNull() || index < 0 || index > size()) return -1;
  if (!m_array->reserveOneMore()) return -1;
  // The reference is taken only once room is secured, so a refusal leaves the element's count as
  // it was.
  element->addRef();
  m_array->insertAt(index, element);
  return index;
}

void TObjectVector::addElement(IObject* element) { insertElementAt(size(), element); }

bool TObjectVector::setElementAt(int index, IObject* element) {
  if (!element || index < 0 || index >= size()) return false;
  IObject* old = m_array->at(index);
  if (old == element) return true;
  // The new element is referenced and stored before the old one is released, so whatever that
  // release runs finds the array already holding its new entry.
  element->addRef();
  m_array->replaceAt(index, element);
  old->release();
  return true;
}

bool TObjectVector::removeElement(IObject* element) {
  int index = indexOf(element);
  // Only the first occurrence is removed.
  return index >= 0 && removeElementAt(index);
}

bool TObjectVector::removeElementAt(int index) {
  if (index < 0 || index >= size()) return false;
  // Out of the array first, released after: the release may destroy the element and run anything.
  m_array->takeAt(index)->release();
  return true;
}

void TObjectVector::removeAllElements() {
  // The local holder keeps the old array alive until return while the vector already points at a
  // fresh one, so destructors run by old elements find the vector empty; if no array can be made,
  // size is 0 and insertions are refused.
  TObjectRef<TPointerArray> old = m_array;
  m_array = new TPointerArray();
  // The old array releases its elements, last first, when this was its last holder.
}
