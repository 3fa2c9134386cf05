// The reference holder through which toolkit objects are shared: one pointer, counted.
#pragma once
#include "object.h"

template <class T>
class TObjectRef {
 public:
  TObjectRef() : m_ptr(nullptr) {}
  TObjectRef(T* p) : m_ptr(p) {  // NOLINT: holders are made from plain pointers throughout the toolkit
    if (m_ptr) m_ptr->addRef();
  }
  TObjectRef(const TObjectRef& other) : TObjectRef(other.m_ptr) {}
  template <class U>
  TObjectRef(const TObjectRef<U>& other) : TObjectRef(other.get()) {}
  ~TObjectRef() {
    if (m_ptr) m_ptr->release();
  }

  // The new object is referenced before the old one is released, so releasing an object that owns the new one
  // cannot destroy it on the way. Releasing may also destroy this holder (when the old object owned the record
  // the holder lies in), so nothing reads the holder after the release.
  T* operator=(T* p) {
    if (p == m_ptr) return p;
    if (p) p->addRef();
    T* old = m_ptr;
    m_ptr = p;
    if (old) old->release();
    return p;
  }
  T* operator=(const TObjectRef& other) { return *this = other.m_ptr; }
  template <class U>
  T* operator=(const TObjectRef<U>& other) {
    return *this = other.get();
  }

  T* get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }
  bool operator==(const T* p) const { return m_ptr == p; }
  bool operator!=(const T* p) const { return m_ptr != p; }
  bool isNull() const { return m_ptr == nullptr; }

 private:
  T* m_ptr;
};
