// Reference counting and QueryInterface answers shared by the component's objects.
#pragma once
#include <atomic>

#include "objbase.h"

namespace hs {
namespace ole {

// An object implementing the interfaces I...: one count for all of them.
// Objects start with one reference, their creator's.
template <class... I>
class ComObject : public I... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// QueryInterface's answer when the object has the interface.
inline HRESULT give(IUnknown* it, void** out) {
  it->AddRef();
  *out = it;
  return S_OK;
}

// QueryInterface's answer when it has not.
inline HRESULT refuse(void** out) {
  if (out) *out = nullptr;
  return out ? E_NOINTERFACE : E_POINTER;
}

}  // namespace ole
}  // namespace hs
