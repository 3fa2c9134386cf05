// Reference counting, identity and requests by name of the toolkit's base object.
#include "object.h"

#include <cinttypes>
#include <cstdio>

#include "t_class.h"

namespace {
constexpr uint32_t kSystemFlag = 1u << 23;
constexpr uint32_t kDepthShift = 24;
constexpr uint32_t kDepthMask = 0x3Fu << kDepthShift;
constexpr uint32_t kPendingFlag = 1u << 30;
constexpr uint32_t kDyingFlag = 1u << 31;
}  // namespace

TObject::TObject() : m_header(kSystemFlag) {}

// A copy is a new object: nobody holds it yet, so it starts with count 0 whatever its source's count.
TObject::TObject(const TObject& other) : IObject(other), m_header(other.m_header & kSystemFlag) {}

// Assignment copies contents, never the count: the holders of this object stay its holders.
TObject& TObject::operator=(const TObject& other) {
  m_header = (m_header & ~kSystemFlag) | (other.m_header & kSystemFlag);
  return *this;
}

TObject::~TObject() = default;

int TObject::addRef() {
  uint32_t count = m_header & kCountMask;
  // A count at the top stays there: the object is pinned rather than wrapped round to a count that would let a
  // later release destroy it under its holders.
  if (count != kCountMask) ++count;
  m_header = (m_header & ~kCountMask) | count;
  return static_cast<int>(count);
}

int TObject::release() {
  uint32_t count = m_header & kCountMask;
  if (count == 0 || count == kCountMask) {
    // An extra release (or one on a pinned object) never destroys: the object stays pinned.
    m_header |= kCountMask;
    return static_cast<int>(kCountMask);
  }
  --count;
  m_header = (m_header & ~kCountMask) | count;
  if (count > 0) return static_cast<int>(count);
  if (m_header & kDyingFlag) return 0;  // released again while its destructor runs
  if (m_header & kDepthMask) {
    m_header |= kPendingFlag;
    return 0;
  }
  destroy();
  return 0;
}

void TObject::destroy() {
  m_header |= kDyingFlag;
  m_header &= ~kPendingFlag;
  delete this;
}

TObject::DispatchScope::DispatchScope(TObject* object) : m_object(object) {
  if (!m_object) return;
  uint32_t depth = (m_object->m_header & kDepthMask) >> kDepthShift;
  if (depth == (kDepthMask >> kDepthShift) || (m_object->m_header & kDyingFlag)) {
    m_object = nullptr;  // nested too deep or already going: this scope keeps nothing
    return;
  }
  m_object->m_header = (m_object->m_header & ~kDepthMask) | ((depth + 1) << kDepthShift);
}

TObject::DispatchScope::~DispatchScope() {
  if (!m_object) return;
  uint32_t depth = ((m_object->m_header & kDepthMask) >> kDepthShift) - 1;
  m_object->m_header = (m_object->m_header & ~kDepthMask) | (depth << kDepthShift);
  if (depth > 0 || !(m_object->m_header & kPendingFlag)) return;
  if (m_object->refCount() == 0)
    m_object->destroy();
  else
    m_object->m_header &= ~kPendingFlag;  // taken up again by a new holder during the span
}

bool TObject::equals(const IObject* other) const { return other == this; }

TString TObject::toString() const {
  const TClass* c = getClass();
  const char* name = c && c->name ? c->name : "TObject";
  // At least eight upper-case digits, and every digit of the address: a 64-bit address is never cut to 32 bits.
  char address[32];
  std::snprintf(address, sizeof address, "@0x%08" PRIXPTR, reinterpret_cast<uintptr_t>(this));
  return TString(name) + address;
}

const TClass* TObject::getClass() const { return nullptr; }

bool TObject::isSystemObject() const { return (m_header & kSystemFlag) != 0; }

int TObject::hashCode() const {
  // The address; on a 64-bit system its two halves folded into the int.
  uintptr_t a = reinterpret_cast<uintptr_t>(this);
  return static_cast<int>(static_cast<uint32_t>(a) ^ static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32));
}

bool TObject::answerGetThis(const TString& name, void* self, void* result) {
  if (name.compareToIgnoreCase("getThis") != 0) return false;
  if (result) *static_cast<void**>(result) = self;
  return true;
}

bool TObject::brokerFunction(TString name, void*, void*, void* result) { return answerGetThis(name, this, result); }
