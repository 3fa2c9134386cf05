// Object model: counts, holders, destruction exactly once, identity, text form, requests by name, heap scopes.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include <sys/mman.h>

#include "boxed_values.h"
#include "debug_trace.h"
#include "object_ref.h"
#include "t_class.h"

namespace {

// Counts its destructions, and can run a hook from its destructor.
class Probe : public TObject {
 public:
  // The counter belongs to the caller and must outlive the probe, since the destructor writes
  // through it; several probes may share one counter.
  explicit Probe(int* destroyed) : m_destroyed(destroyed) {}
  // The counter rises before the hook runs, so a hook that takes a holder on this object runs
  // after the destruction has already been counted.
  ~Probe() override {
    ++*m_destroyed;
    if (m_onDestroy) m_onDestroy(this);
  }
  void (*m_onDestroy)(Probe*) = nullptr;
  // Destroying a probe releases whatever this holder keeps, which is how a parent's destruction
  // reaches its child.
  TObjectRef<TObject> m_child;

 private:
  int* m_destroyed;
};

class TLabel : public TObject {
  // Gives TLabel a class record of its own, which the type tests query and the text form names.
  JEP_DECLARE_CLASS()
};
// TRootClass is the parent here, so the chain that isKindOf walks for TFancyLabel is TFancyLabel,
// TLabel, TRootClass.
JEP_IMPLEMENT_CLASS(TLabel, TRootClass)

class TFancyLabel : public TLabel {
  JEP_DECLARE_CLASS()
};
JEP_IMPLEMENT_CLASS(TFancyLabel, TLabel)

// An interface object that is not counted.
class Plain : public IObject {};

// A fresh counted object starts at 0, not 1; the first holder brings it to 1. An uncounted IObject
// answers 0 to both addRef and release.
TEST(ObjectModel, NewObjectHasCountZeroAndIsSystemObject) {
  int destroyed = 0;
  Probe* p = new Probe(&destroyed);
  EXPECT_EQ(p->refCount(), 0);
  EXPECT_TRUE(p->isSystemObject());
  delete p;
  Plain plain;
  EXPECT_FALSE(plain.isSystemObject());
  EXPECT_EQ(plain.addRef(), 0);
  EXPECT_EQ(plain.release(), 0);
}

// Traced counts: a makes 1, b makes 2, base makes 3; the inner scope's end drops it back to 1 and
// the outer end to 0, the only destruction.
TEST(ObjectModel, HoldersDestroyExactlyOnceAtTheLastRelease) {
  int destroyed = 0;
  {
    TObjectRef<Probe> a(new Probe(&destroyed));
    EXPECT_EQ(a->refCount(), 1);
    {
      TObjectRef<Probe> b(a);
      EXPECT_EQ(a->refCount(), 2);
      TObjectRef<TObject> base(b);  // a holder of a derived class where a base holder is wanted
      EXPECT_EQ(a->refCount(), 3);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(a->refCount(), 1);
  }
  EXPECT_EQ(destroyed, 1);
}

// The cases share one pair of holders and run in order, so each countAfter follows from the cases
// before it.
TEST(ObjectModel, AssignmentCases) {
  int destroyed = 0;
  TObjectRef<Probe> a(new Probe(&destroyed));
  TObjectRef<Probe> b(a);
  Probe* p = a.get();

  struct Case {
    const char* what;
    void (*run)(TObjectRef<Probe>& a, TObjectRef<Probe>& b, Probe* p);
    int countAfter;
  } cases[] = {
      {"self", [](TObjectRef<Probe>& a, TObjectRef<Probe>&, Probe*) {
         TObjectRef<Probe>& same = a;
         // Self-assignment must not release before taking, or the count would pass through 0 and
         // destroy the object a still points at.
         a = same;
       }, 2},
      {"same object", [](TObjectRef<Probe>& a, TObjectRef<Probe>& b, Probe*) { a = b; }, 2},
      {"same pointer", [](TObjectRef<Probe>& a, TObjectRef<Probe>&, Probe* p) { a = p; }, 2},
      {"null", [](TObjectRef<Probe>&, TObjectRef<Probe>& b, Probe*) { b = nullptr; }, 1},
  };
  for (const Case& c : cases) {
    c.run(a, b, p);
    EXPECT_EQ(p->refCount(), c.countAfter) << c.what;
    EXPECT_EQ(destroyed, 0) << c.what;
  }
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(b == nullptr);
  // a is now the only holder, so clearing it destroys the probe.
  a = nullptr;
  EXPECT_EQ(destroyed, 1);
}

// Before the reassignment, the child's count is 1, held only by the parent's m_child.
TEST(ObjectModel, ReassigningToAnObjectTheOldOneOwnsKeepsItAlive) {
  // The holder moves from a parent to the child that only the parent holds.
  int destroyed = 0;
  Probe* parent = new Probe(&destroyed);
  Probe* child = new Probe(&destroyed);
  parent->m_child = child;
  TObjectRef<TObject> ref(parent);
  // The child must be taken before the parent is released: the child goes to 2, the parent is
  // destroyed, its m_child lets go, and the child ends at 1. Releasing first would destroy both.
  ref = child;
  EXPECT_EQ(destroyed, 1);  // the parent went, the child lives in the holder
  EXPECT_EQ(child->refCount(), 1);
  ref = nullptr;
  EXPECT_EQ(destroyed, 2);
}

TEST(ObjectModel, ExtraReleaseNeverDestroys) {
  int destroyed = 0;
  Probe* p = new Probe(&destroyed);
  // Releasing at count 0 answers kCountMask instead of going below zero, and nothing is destroyed.
  EXPECT_EQ(p->release(), static_cast<int>(TObject::kCountMask));
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(p->release(), static_cast<int>(TObject::kCountMask));  // pinned: the count is lost, never destroyed
  delete p;
}

TEST(ObjectModel, CountAtTheTopIsPinnedInsteadOfWrapping) {
  int destroyed = 0;
  Probe* p = new Probe(&destroyed);
  // kCountMask addRefs from 0 bring the count exactly to the top value.
  for (uint32_t i = 0; i < TObject::kCountMask; ++i) p->addRef();
  EXPECT_EQ(p->refCount(), static_cast<int>(TObject::kCountMask));
  EXPECT_EQ(p->addRef(), static_cast<int>(TObject::kCountMask));
  // A release at the top value leaves the count where it is, so the object is never destroyed
  // through it and must be deleted by hand.
  p->release();
  EXPECT_EQ(destroyed, 0);
  delete p;
}

TEST(ObjectModel, DestructorThatTakesAHolderOnItselfDoesNotDestroyAgain) {
  int destroyed = 0;
  Probe* p = new Probe(&destroyed);
  // The holder made inside the destructor takes the count up and back down to 0; the object must
  // not be destroyed a second time.
  p->m_onDestroy = [](Probe* self) { TObjectRef<Probe> again(self); };
  {
    TObjectRef<Probe> ref(p);
  }
  EXPECT_EQ(destroyed, 1);
}

// While any DispatchScope covers an object, a count of 0 does not destroy it; destruction waits
// for the outermost scope to end.
TEST(ObjectModel, ObjectReleasedDuringItsDispatchLivesUntilTheDispatchEnds) {
  int destroyed = 0;
  TObjectRef<Probe> owner(new Probe(&destroyed));
  Probe* p = owner.get();
  {
    TObject::DispatchScope outer(p);
    {
      TObject::DispatchScope inner(p);
      owner = nullptr;
      EXPECT_EQ(destroyed, 0);
      EXPECT_EQ(p->refCount(), 0);
    }
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);

  // Taken up again by a new holder before the dispatch ends: it lives on.
  TObjectRef<Probe> second(new Probe(&destroyed));
  Probe* q = second.get();
  TObjectRef<Probe> later;
  {
    TObject::DispatchScope scope(q);
    second = nullptr;
    // A holder taken inside the scope raises the count to 1 again, so the scope's end finds it
    // held and leaves it alive.
    later = q;
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(q->refCount(), 1);
}

TEST(ObjectModel, CopiesAreNewObjectsAndAssignmentKeepsHolders) {
  int destroyed = 0;
  TObjectRef<Probe> a(new Probe(&destroyed));
  TObjectRef<Probe> a2(a);
  // A copy is a new object with count 0; its holders are not copied.
  Probe copy(*a);
  EXPECT_EQ(copy.refCount(), 0);
  Probe other(&destroyed);
  *a = other;
  EXPECT_EQ(a->refCount(), 2);
}

TEST(ObjectModel, IdentityEqualityAndHashCode) {
  TObject a, b;
  EXPECT_TRUE(a.equals(&a));
  EXPECT_FALSE(a.equals(&b));
  EXPECT_FALSE(a.equals(nullptr));
  uintptr_t addr = reinterpret_cast<uintptr_t>(&a);
  // The hash folds the address: its low 32 bits XOR its high 32 bits, which on 32-bit addresses is
  // the address itself.
  EXPECT_EQ(a.hashCode(), static_cast<int>(static_cast<uint32_t>(addr) ^ static_cast<uint32_t>(uint64_t{addr} >> 32)));
}

TEST(ObjectModel, TextFormIsClassNameAndPaddedUpperCaseAddress) {
  TLabel label;
  char expected[64];
  // %08 pads to at least eight upper-case hex digits; longer addresses print in full.
  std::snprintf(expected, sizeof expected, "TLabel@0x%08" PRIXPTR, reinterpret_cast<uintptr_t>(&label));
  EXPECT_STREQ(label.toString().c_str(), expected);

  // An object at an address of fewer than eight digits is padded with zeros.
  void* page = mmap(reinterpret_cast<void*>(0x100000), 4096, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (page == reinterpret_cast<void*>(0x100000)) {
    // Placement new with an explicit destructor call, because this memory did not come from new
    // and is unmapped instead of deleted.
    TLabel* low = new (page) TLabel();
    EXPECT_STREQ(low->toString().c_str(), "TLabel@0x00100000");
    low->~TLabel();
    munmap(page, 4096);
  } else if (page != MAP_FAILED) {
    munmap(page, 4096);
  }

  TObject plain;
  EXPECT_EQ(plain.toString().indexOf(TString("TObject@0x")), 0);
}

TEST(ObjectModel, BrokerAnswersGetThisInAnyCaseOnly) {
  TLabel label;
  struct Case {
    const char* name;
    bool answered;
  } cases[] = {{"getThis", true}, {"GETTHIS", true}, {"getthis", true}, {"getThat", false}, {"", false}, {"getThisX", false}};
  for (const Case& c : cases) {
    // A sentinel value shows whether brokerFunction wrote the result: only an answered request may
    // change it.
    void* result = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(label.brokerFunction(TString(c.name), nullptr, nullptr, &result), c.answered) << c.name;
    EXPECT_EQ(result, c.answered ? static_cast<void*>(&label) : reinterpret_cast<void*>(0x1)) << c.name;
  }
}

TEST(ObjectModel, ClassRecordsAndTypeTests) {
  EXPECT_STREQ(TClass::getName(TFancyLabel::staticClass()), "TFancyLabel");
  EXPECT_TRUE(TFancyLabel::isClass(TFancyLabel::staticClass()));
  // isKindOf tests the ancestors only, while isClass is the exact match; so the root class is not
  // a kind of itself.
  EXPECT_FALSE(TFancyLabel::isKindOf(TFancyLabel::staticClass()));  // the class itself is not tested
  EXPECT_TRUE(TFancyLabel::isKindOf(TLabel::staticClass()));
  EXPECT_TRUE(TFancyLabel::isKindOf(TRootClass::staticClass()));
  EXPECT_FALSE(TLabel::isKindOf(TFancyLabel::staticClass()));
  EXPECT_FALSE(TRootClass::isKindOf(TRootClass::staticClass()));
  EXPECT_TRUE(TRootClass::isClass(TRootClass::staticClass()));
  // The root class makes no instance, but a registered class makes a fresh object of exactly that
  // class.
  EXPECT_EQ(TClass::newInstance(TRootClass::staticClass()), nullptr);

  TObjectRef<TObject> made(TClass::newInstance(TFancyLabel::staticClass()));
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->getClass(), TFancyLabel::staticClass());
}

TEST(ObjectModel, BoxedValues) {
  TObjectRef<TObjTCoord> coord(new TObjTCoord(-17));
  EXPECT_EQ(static_cast<int>(*coord), -17);
  TString text("applied");
  TObjectRef<TObjTString> boxed(new TObjTString(text));
  // Boxing a TString shares its buffer, so the share count becomes 2, and unboxing gives back the
  // same buffer.
  EXPECT_EQ(text.shareCount(), 2);  // shared, not copied
  TString out = *boxed;
  EXPECT_EQ(out.buffer(), text.buffer());
}

// The debugging aids have no effect: a tracer scope and a stack dump print nothing, and the position query answers
// 0 for any position, a missing file name included.
TEST(Debugging, TracerHasNoEffect) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    TStackTracer scope(__FILE__, __LINE__);
    TStackTracer::dumpStack();
    EXPECT_EQ(TStackTracer::trace(__FILE__, __LINE__), 0);
    EXPECT_EQ(TStackTracer::trace(nullptr, -1), 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Only the outermost TSystemHeapChecker sets and restores the switch; inner guards, true or false,
// change nothing.
TEST(HeapSwitch, NestedGuardsLeaveTheSwitchToTheOutermost) {
  ASSERT_EQ(JEPPL_memGetCppSysHeap(), 0);
  {
    TSystemHeapChecker outer(true);
    EXPECT_EQ(JEPPL_memGetCppSysHeap(), 1);
    {
      TSystemHeapChecker inner(true);
      TSystemHeapChecker off(false);
      EXPECT_EQ(JEPPL_memGetCppSysHeap(), 1);
    }
    EXPECT_EQ(JEPPL_memGetCppSysHeap(), 1);
  }
  EXPECT_EQ(JEPPL_memGetCppSysHeap(), 0);
  {
    TSystemHeapChecker never(false);
    EXPECT_EQ(JEPPL_memGetCppSysHeap(), 0);
  }
}

// Zero sizes, 2^40 bytes and negative sizes all give null, while a 64-byte block comes back filled
// with zeros.
TEST(HeapSwitch, ToolkitAllocationIsZeroFilledAndRefusesWhatItCannotExpress) {
  EXPECT_EQ(jepAlloc(0), nullptr);
  EXPECT_EQ(jepAlloc(size_t{1} << 40), nullptr);
  unsigned char* block = static_cast<unsigned char*>(jepAlloc(64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  jepFree(block);
  EXPECT_EQ(JEPPL_memCallocApp(0), nullptr);
  EXPECT_EQ(JEPPL_memCallocSys(-1), nullptr);
}

}  // namespace
