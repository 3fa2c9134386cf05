// Class records of the toolkit's run-time class model: name and factory, type tests, creation from a record.
#pragma once

class TObject;

// One static record per toolkit class, compared by address and never freed.
struct TClass {
  const char* name;
  TObject* (*factory)();

  static const char* getName(const TClass* c) { return c ? c->name : nullptr; }
  // A new object made by the record's factory; null when the record has none or the allocation failed.
  static TObject* newInstance(const TClass* c) { return c && c->factory ? c->factory() : nullptr; }
};

// The root of the class tree: the base that the type tests of classes without a recorded base end at.
struct TRootClass {
  static const TClass* staticClass();
  static const TClass* getSuperclass() { return nullptr; }
  static bool isClass(const TClass* c) { return c == staticClass(); }
  static bool isKindOf(const TClass*) { return false; }
};

// The class-level operations every recorded class has: its record, the type tests against it and its ancestors,
// its factory and the instance's getClass.
#define JEP_DECLARE_CLASS()                  \
 public:                                     \
  static const TClass* staticClass();        \
  static bool isClass(const TClass* c);      \
  static bool isKindOf(const TClass* c);     \
  static TObject* createInstance();          \
  const TClass* getClass() const override;

#define JEP_IMPLEMENT_CLASS_RECORD(Cls, Base, recordFactory)                          \
  const TClass* Cls::staticClass() {                                                    \
    static const TClass record = {#Cls, recordFactory};                                 \
    return &record;                                                                     \
  }                                                                                     \
  bool Cls::isClass(const TClass* c) { return c == staticClass(); }                     \
  bool Cls::isKindOf(const TClass* c) { return Base::isClass(c) || Base::isKindOf(c); } \
  const TClass* Cls::getClass() const { return staticClass(); }

// A class whose objects the factory makes with the default constructor (null when no memory is left).
#define JEP_IMPLEMENT_CLASS(Cls, Base)                  \
  TObject* Cls::createInstance() { return new Cls(); }  \
  JEP_IMPLEMENT_CLASS_RECORD(Cls, Base, &Cls::createInstance)
// A class that cannot be made from its record (abstract, or without a default constructor).
#define JEP_IMPLEMENT_ABSTRACT_CLASS(Cls, Base)        \
  TObject* Cls::createInstance() { return nullptr; }   \
  JEP_IMPLEMENT_CLASS_RECORD(Cls, Base, nullptr)

// The class frame of a class whose type test is an instance operation (components, readers): its record with the
// default-constructor factory, getClass, and isKindOf true for the base's record and the base's ancestors (a base
// of TRootClass: the root only).
#define JEP_IMPLEMENT_INSTANCE_CLASS(Cls, Base)                                                               \
  const TClass* Cls::staticClass() {                                                                          \
    static const TClass record = {#Cls, &Cls::createInstance};                                                \
    return &record;                                                                                           \
  }                                                                                                           \
  TObject* Cls::createInstance() { return new Cls(); }                                                        \
  const TClass* Cls::getClass() const { return staticClass(); }                                               \
  bool Cls::isKindOf(const TClass* cls) const { return cls == Base::staticClass() || Base::isKindOf(cls); }
