// Root of the toolkit's object model: the IObject interface and its reference-counted base TObject.
#pragma once
#include <cstdint>

#include "jeppl_memory.h"
#include "t_string.h"

struct TClass;

// Every shared toolkit object: reference counting, identity, a text form and its class record. The defaults do
// nothing, so a class may implement IObject without being counted.
class IObject {
 public:
  JEP_TOOLKIT_ALLOCATION

  IObject() = default;
  IObject(const IObject&) = default;
  IObject& operator=(const IObject&) = default;

  virtual int addRef() { return 0; }
  virtual int release() { return 0; }
  virtual bool equals(const IObject* other) const {
    (void)other;
    return false;
  }
  virtual TString toString() const { return TString(); }
  virtual const TClass* getClass() const { return nullptr; }
  virtual bool isSystemObject() const { return false; }
  virtual ~IObject() = default;
};

// The reference-counted base of almost every toolkit class. A new object has count 0; the release that brings the
// count back to 0 destroys it.
class TObject : public IObject {
 public:
  static constexpr uint32_t kCountMask = 0x7FFFFF;  // 23-bit count

  TObject();
  TObject(const TObject& other);
  TObject& operator=(const TObject& other);
  ~TObject() override;

  int addRef() override;
  int release() override;
  bool equals(const IObject* other) const override;
  TString toString() const override;
  const TClass* getClass() const override;
  bool isSystemObject() const override;
  virtual int hashCode() const;
  // A request by name; the one name the toolkit answers is "getThis" (any case), which stores this object's
  // address through `result`. True when the request was answered.
  virtual bool brokerFunction(TString name, void* arg1, void* arg2, void* result);

  int refCount() const { return static_cast<int>(m_header & kCountMask); }

  // Marks the span of a call made on this object (an event, a timer firing): a release that brings the count to 0
  // inside it only marks the object, which is destroyed when the outermost span ends.
  class DispatchScope {
   public:
    explicit DispatchScope(TObject* object);
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

   private:
    TObject* m_object;
  };

  // True when `name` is "getThis" in any case; stores `self` through `result` then. Interfaces outside the
  // counted tree answer through it too.
  static bool answerGetThis(const TString& name, void* self, void* result);


 private:
  void destroy();

  // Bits 0-22 count, bit 23 system-object flag; the rest is the object's own bookkeeping: bits 24-29 the depth
  // of dispatch spans, bit 30 destruction put off to the end of the span, bit 31 destruction under way.
  uint32_t m_header;
};
