// The toolkit's registries: class table and its chained tables, UI sets and the UI manager, the UI delegate's
// published properties, reader creator tables, UI module initialisers and behaviours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "behavior.h"
#include "class_table.h"
#include "creator_table.h"
#include "debug_log.h"
#include "type_id.h"
#include "ui_set.h"

namespace {

int g_liveDelegates = 0;
int g_readStyles = 0;

// Two delegate classes that count their instances.
class TestUiA : public TComponentUi {
  JEP_DECLARE_CLASS()

 public:
  TestUiA() { ++g_liveDelegates; }
  ~TestUiA() override { --g_liveDelegates; }
  bool readStyle(TResourceFileReader*) override {
    ++g_readStyles;
    return true;
  }
};
JEP_IMPLEMENT_CLASS(TestUiA, TComponentUi)

class TestUiB : public TestUiA {
  JEP_DECLARE_CLASS()
};
JEP_IMPLEMENT_CLASS(TestUiB, TestUiA)

// Component class records: the manager only compares them.
const TClass kLabel = {"TLabel", nullptr};
const TClass kButton = {"TButton", nullptr};
const TClass kSubLabel = {"TSubLabel", nullptr};

TEST(ClassTable, HashesBucketsAndGrowth) {
  struct HashCase {
    const char* text;
    unsigned int hash;
    unsigned int bucketOf31;
    unsigned int bucketOf11;
  };
  const HashCase hashes[] = {
      {"abc", 3014u, 7u, 0u},
      {"TWindow", 1666924u, 23u, 1666924u % 11},
      {"\xB0", 4294967216u, 4294967216u % 31, 4294967216u % 11},
  };
  for (const HashCase& c : hashes) {
    EXPECT_EQ(hashString(c.text), c.hash) << c.text;
    EXPECT_EQ(c.hash % 31, c.bucketOf31) << c.text;
    EXPECT_EQ(c.hash % 11, c.bucketOf11) << c.text;
  }

  // Keys come out in bucket order: "abc" (bucket 7) before "TWindow" (bucket 23), whatever the put order.
  TObjectRef<TClassTable> table(new TClassTable());
  TString* keys = reinterpret_cast<TString*>(1);
  EXPECT_EQ(table->keys(&keys), 0);
  EXPECT_EQ(keys, nullptr);  // a fresh table has no bucket array
  EXPECT_FALSE(table->containsKey("abc"));  // a table without buckets answers every lookup as absent
  EXPECT_FALSE(table->remove("abc"));
  EXPECT_FALSE(table->hasBuckets());
  table->put("TWindow", &kLabel);
  table->put("abc", &kButton);
  int n = table->keys(&keys);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(keys[0].c_str(), "abc");
  EXPECT_STREQ(keys[1].c_str(), "TWindow");
  TClassTable::freeKeys(keys, n);

  // 31 buckets, threshold 22: the 23rd put keeps the size, the 24th grows it first to 63 with threshold 46.
  TObjectRef<TClassTable> growing(new TClassTable());
  EXPECT_EQ(growing->threshold(), 22);
  for (int i = 1; i <= 24; ++i) {
    growing->put(TString::valueOf(i), &kLabel);
    EXPECT_EQ(growing->bucketCount(), i <= 23 ? 31u : 63u) << i;
  }
  EXPECT_EQ(growing->threshold(), 46);
  for (int i = 1; i <= 24; ++i) EXPECT_TRUE(growing->containsKey(TString::valueOf(i))) << i;

  TObjectRef<TClassStringTable> names(new TClassStringTable());
  EXPECT_EQ(names->bucketCount(), 11u);
  EXPECT_EQ(names->threshold(), 8);
  names->put(&kLabel, "mrxs");
  TString out;
  EXPECT_TRUE(names->get(&kLabel, out));
  EXPECT_STREQ(out.c_str(), "mrxs");
  EXPECT_FALSE(names->get(&kSubLabel, out));
}

TEST(ClassTable, FindsClassesByWholeNameBetweenStartAndStop) {
  EXPECT_EQ(findClass("TComponentUi"), nullptr);  // before the table exists
  registerClass(TestUiA::staticClass());          // nothing to register into: no effect
  ASSERT_EQ(initClassTable(), 1);
  EXPECT_EQ(findClass("TComponentUi"), TComponentUi::staticClass());
  EXPECT_EQ(findClass("TestUiA"), nullptr);
  EXPECT_EQ(registerClass(TestUiA::staticClass()), 0);
  EXPECT_EQ(findClass("TestUiA"), TestUiA::staticClass());
  EXPECT_EQ(findClass("TComponent"), nullptr);  // keys match whole, never as prefixes
  EXPECT_EQ(findClass("TComponentUiX"), nullptr);
  EXPECT_EQ(findClass(nullptr), nullptr);

  static const TClass otherA = {"TestUiA", nullptr};  // a second record of one name replaces the first
  registerClass(&otherA);
  EXPECT_EQ(findClass("TestUiA"), &otherA);

  TObjectRef<TObject> made(TClass::newInstance(findClass("TComponentUi")));
  ASSERT_NE(made.get(), nullptr);
  EXPECT_EQ(made->getClass(), TComponentUi::staticClass());
  EXPECT_EQ(finalizeClassTable(), 1);
  EXPECT_EQ(findClass("TComponentUi"), nullptr);
}

class UiManager : public ::testing::Test {
 protected:
  void SetUp() override { g_readStyles = 0; }
  void TearDown() override {
    EXPECT_TRUE(TPlugUiManager::destroy());
    finalizeClassTable();
    EXPECT_EQ(g_liveDelegates, 0);
  }
  // A set that binds TLabel to the delegate class.
  static TUiSet* makeSet(const char* name, const TClass* ui) {
    TUiSet* set = new TUiSet(name);
    EXPECT_TRUE(set->addUi(&kLabel, ui, false, 0x40000A));
    return set;
  }
};

TEST_F(UiManager, RegistryAndLookupOrder) {
  EXPECT_EQ(TPlugUiManager::getUi(&kLabel), nullptr);  // no manager yet
  EXPECT_STREQ(TPlugUiManager::getCurrentUiSetName().c_str(), "");

  TObjectRef<TUiSet> a(makeSet("a", TestUiA::staticClass()));
  TObjectRef<TUiSet> duplicate(makeSet("a", TestUiB::staticClass()));
  TObjectRef<TUiSet> b(makeSet("b", TestUiB::staticClass()));
  EXPECT_FALSE(TPlugUiManager::registerUiSet(nullptr));
  EXPECT_TRUE(TPlugUiManager::registerUiSet(a.get()));
  EXPECT_FALSE(TPlugUiManager::registerUiSet(duplicate.get()));  // the second set of one name is refused
  EXPECT_TRUE(TPlugUiManager::registerUiSet(b.get()));
  EXPECT_EQ(TPlugUiManager::getUiSet("a"), a.get());
  EXPECT_EQ(TPlugUiManager::getUiSet(""), nullptr);
  EXPECT_EQ(TPlugUiManager::getUiSet("ab"), nullptr);
  EXPECT_EQ(TPlugUiManager::getCurrentUiSet(), a.get());  // the first registered set is current
  EXPECT_FALSE(TPlugUiManager::setCurrentUiSet("c"));
  EXPECT_STREQ(TPlugUiManager::getCurrentUiSetName().c_str(), "a");

  TComponentUi* fromA = TPlugUiManager::getUi(&kLabel);
  ASSERT_NE(fromA, nullptr);
  EXPECT_EQ(fromA->getClass(), TestUiA::staticClass());
  EXPECT_EQ(TPlugUiManager::getUi(&kSubLabel), nullptr);  // bindings are by exact class only
  EXPECT_EQ(a->getUi(&kSubLabel), nullptr);
  EXPECT_EQ(a->newUi(&kSubLabel), nullptr);

  // An explicit binding goes before the current set; it is dropped with its set.
  EXPECT_TRUE(TPlugUiManager::bindUiSet(&kLabel, "b"));
  TComponentUi* fromB = TPlugUiManager::getUi(&kLabel);
  EXPECT_EQ(fromB->getClass(), TestUiB::staticClass());
  EXPECT_EQ(TPlugUiManager::getUi(&kLabel, ""), fromB);
  EXPECT_TRUE(TPlugUiManager::removeUiSet("b"));
  EXPECT_EQ(TPlugUiManager::getUi(&kLabel, ""), nullptr);
  EXPECT_EQ(TPlugUiManager::getUi(&kLabel), fromA);

  // bindUiSet to a set without a binding for the class: false, and nothing stored.
  TObjectRef<TUiSet> c(makeSet("c", TestUiB::staticClass()));
  EXPECT_TRUE(TPlugUiManager::registerUiSet(c.get()));
  EXPECT_FALSE(TPlugUiManager::bindUiSet(&kButton, "c"));
  EXPECT_FALSE(TPlugUiManager::bindUiSet(nullptr, "c"));
  EXPECT_FALSE(TPlugUiManager::bindUiSet(&kLabel, ""));
  EXPECT_TRUE(c->addUi(&kButton, TestUiB::staticClass(), false, 0));
  EXPECT_EQ(TPlugUiManager::getUi(&kButton, ""), nullptr);

  // With the current set removed and another registered, the walk over every set still finds a delegate.
  EXPECT_TRUE(TPlugUiManager::removeUiSet("a"));
  EXPECT_FALSE(TPlugUiManager::removeUiSet(""));
  EXPECT_STREQ(TPlugUiManager::getCurrentUiSetName().c_str(), "a");
  EXPECT_EQ(TPlugUiManager::getCurrentUiSet(), nullptr);
  TComponentUi* fromC = TPlugUiManager::getUi(&kLabel);
  ASSERT_NE(fromC, nullptr);
  EXPECT_EQ(fromC, c->getUi(&kLabel));
  EXPECT_TRUE(TPlugUiManager::removeUiSet("c"));
  EXPECT_EQ(TPlugUiManager::getUi(&kLabel), nullptr);
}

TEST_F(UiManager, SharedAndFreshDelegatesAndReplacedBindings) {
  TObjectRef<TUiSet> set(makeSet("mrxs", TestUiA::staticClass()));
  ASSERT_TRUE(TPlugUiManager::registerUiSet(set.get()));
  EXPECT_EQ(g_liveDelegates, 0);  // no preload: made on first use
  TComponentUi* shared = set->getUi(&kLabel);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(set->getUi(&kLabel), shared);
  EXPECT_EQ(TPlugUiManager::getUi(&kLabel, "mrxs"), shared);
  TObjectRef<TComponentUi> fresh1(TPlugUiManager::newUi(&kLabel, "mrxs"));
  TObjectRef<TComponentUi> fresh2(set->newUi(&kLabel));
  ASSERT_NE(fresh1.get(), nullptr);
  EXPECT_NE(fresh1.get(), shared);
  EXPECT_NE(fresh1.get(), fresh2.get());
  EXPECT_EQ(fresh1->refCount(), 1);  // the set keeps no hold on them
  EXPECT_EQ(TPlugUiManager::newUi(&kLabel, "other"), nullptr);
  EXPECT_EQ(g_liveDelegates, 3);
  EXPECT_EQ(g_readStyles, 0);  // a set without a resource reader gives unstyled delegates
  EXPECT_EQ(set->getResourceReader(), nullptr);

  // A later addUi replaces the binding; the old shared delegate lives on only with its holders.
  TObjectRef<TComponentUi> heldOld(shared);
  EXPECT_TRUE(set->addUi(&kLabel, TestUiB::staticClass(), true, 0));
  EXPECT_EQ(g_liveDelegates, 4);  // preload made the new shared delegate at once
  TComponentUi* replaced = set->getUi(&kLabel);
  EXPECT_NE(replaced, shared);
  EXPECT_EQ(replaced->getClass(), TestUiB::staticClass());
  heldOld = nullptr;
  EXPECT_EQ(g_liveDelegates, 3);

  // A delegate class whose factory makes no delegate gives none.
  static const TClass plain = {"TObject", [] { return new TObject(); }};
  EXPECT_TRUE(set->addUi(&kButton, &plain, true, 0));
  EXPECT_EQ(set->newUi(&kButton), nullptr);
  EXPECT_EQ(set->getUi(&kButton), nullptr);
  EXPECT_FALSE(set->addUi(nullptr, TestUiA::staticClass(), false, 0));
}

TEST_F(UiManager, BindByNameAndTeardownReleasesEverything) {
  ASSERT_EQ(initClassTable(), 1);
  registerClass(TestUiA::staticClass());
  registerClass(&kLabel);
  TUiSet* set = new TUiSet("mrxs");
  EXPECT_TRUE(set->bind("TLabel", "TestUiA", true, 0x40000A));
  EXPECT_FALSE(set->bind("TLabel", "MrxsUiLabel", true, 0));  // not registered
  EXPECT_FALSE(set->bind("TUnknownWidget", "TestUiA", true, 0));  // a class never registered by name
  EXPECT_EQ(g_liveDelegates, 1);
  // Only the manager holds the set: destroying it releases set, bindings and delegates while the tables empty.
  ASSERT_TRUE(TPlugUiManager::registerUiSet(set));
  ASSERT_TRUE(TPlugUiManager::bindUiSet(&kLabel, "mrxs"));
  EXPECT_EQ(TPlugUiManager::getUi(&kLabel)->getClass(), TestUiA::staticClass());
  EXPECT_TRUE(TPlugUiManager::destroy());
  EXPECT_EQ(g_liveDelegates, 0);
  EXPECT_EQ(TPlugUiManager::getUi(&kLabel), nullptr);
}

// A delegate that publishes four fields of the type ids 0, 5, 8 and 9.
class PublishingUi : public TestUiA {
 public:
  bool publishProperties() override {
    ++published;
    setProperty(10000, 0, &number);
    setProperty(10001, 5, &rect);
    setProperty(10002, 8, &image);
    setProperty(10003, 9, &other);
    return true;
  }
  TComponentUi* clone(TComponentUi* target) override {
    ++cloned;
    return target;
  }
  int published = 0;
  int cloned = 0;
  int number = 7;
  int spare = 11;
  TRectangle rect{1, 2, 30, 40};
  TObjectRef<IObject> image;
  TObjectRef<IObject> other;
};

class Delegate : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(initTypeIDs(), 1); }
  void TearDown() override {
    finalizeTypeIDs();
    EXPECT_EQ(g_liveDelegates, 0);
  }
};

TEST_F(Delegate, PropertiesPublishLazilyAndReadThroughTheirTypes) {
  TObjectRef<PublishingUi> ui(new PublishingUi());
  EXPECT_EQ(ui->getProperty(0), nullptr);  // id 0 publishes nothing
  EXPECT_FALSE(ui->getPropertyValue(-3, &ui->spare));
  EXPECT_EQ(ui->published, 0);

  TObjectRef<TObject> picture(new TObject());
  ui->image = picture.get();
  ui->other = ui->image;
  EXPECT_EQ(ui->getProperty(10000), &ui->number);  // the first lookup publishes, later ones do not
  EXPECT_EQ(ui->published, 1);
  int number = 0;
  ui->number = 99;  // a property reads the field's current value
  EXPECT_TRUE(ui->getPropertyValue(10000, &number));
  EXPECT_EQ(number, 99);
  TRectangle rect;
  EXPECT_TRUE(ui->getPropertyValue(10001, &rect));
  EXPECT_TRUE(rect == ui->rect);
  EXPECT_EQ(ui->getProperty(10002), picture.get());
  TObjectRef<IObject> held;
  EXPECT_TRUE(ui->getPropertyValue(10003, &held));
  EXPECT_EQ(held.get(), picture.get());
  EXPECT_EQ(picture->refCount(), 4);  // test, two fields, and the value read out
  EXPECT_EQ(ui->getProperty(10004), nullptr);
  EXPECT_FALSE(ui->getPropertyValue(10004, &number));
  EXPECT_EQ(ui->published, 1);

  // Two records of one id: the second stays.
  EXPECT_TRUE(ui->setProperty(10000, 0, &ui->spare));
  EXPECT_EQ(ui->getProperty(10000), &ui->spare);
  EXPECT_EQ(ui->published, 1);
}

TEST_F(Delegate, UnsharedCopiesOnlyWhenShared) {
  TObjectRef<PublishingUi> ui(new PublishingUi());
  EXPECT_EQ(ui->getUnshared(false), ui.get());  // one holder: itself
  TObjectRef<TComponentUi> copy(ui->getUnshared(true));
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_NE(copy.get(), ui.get());
  EXPECT_EQ(ui->cloned, 1);
  {
    TObjectRef<TComponentUi> second(ui.get());  // shared: a copy of the same class
    TObjectRef<TComponentUi> other(ui->getUnshared(false));
    EXPECT_NE(other.get(), ui.get());
    EXPECT_EQ(ui->cloned, 2);
  }
  // The base delegate: no background, nothing laid out, the root is its only ancestor.
  TObjectRef<TComponentUi> base(new TComponentUi());
  EXPECT_FALSE(base->paint(nullptr, nullptr));
  EXPECT_EQ(base->clone(nullptr), nullptr);
  EXPECT_TRUE(TComponentUi::isKindOf(TRootClass::staticClass()));
  EXPECT_TRUE(TestUiB::isKindOf(TComponentUi::staticClass()));
  EXPECT_TRUE(TestUiB::isClass(TestUiB::staticClass()));
  EXPECT_FALSE(TestUiB::isClass(TestUiA::staticClass()));
  void* self = nullptr;
  EXPECT_TRUE(base->brokerFunction("GETTHIS", nullptr, nullptr, &self));
  EXPECT_EQ(self, base.get());
}

// Captures what the toolkit's debug output writes.
class Messages : public IJepLogSink {
 public:
  Messages() { setJepLogSink(this); }
  ~Messages() override { setJepLogSink(nullptr); }
  void write(const char* text, int length) override { text_.append(text, static_cast<size_t>(length)); }
  void close() override {}
  std::string take() {
    std::string t = text_;
    text_.clear();
    return t;
  }

 private:
  std::string text_;
};

TComponentReader* makerA() { return nullptr; }
TComponentReader* makerB() { return nullptr; }

using Entries = std::vector<TComponentReaderCreatorEntry>;
Entries freeEntries(size_t n) { return Entries(n, TComponentReaderCreatorEntry{-1, nullptr}); }

TEST(CreatorTables, RegistryAndEntries) {
  Messages messages;
  // The toolkit's own table is there from the start.
  ASSERT_EQ(creatorTableCount(), 1);
  EXPECT_EQ(findCreatorTable(1), toolkitCreatorTable());
  EXPECT_EQ(toolkitCreatorTable()->getCapacity(), 30);

  // 19 more fill the 20 slots; the 21st is refused and changes nothing.
  std::vector<Entries> arrays(20, freeEntries(1));
  std::vector<std::unique_ptr<TComponentReaderCreatorTable>> tables;
  for (int i = 0; i < 19; ++i)
    tables.emplace_back(new TComponentReaderCreatorTable(100 + i, arrays[i].data(), 1));
  EXPECT_EQ(creatorTableCount(), 20);
  EXPECT_EQ(messages.take(), "");
  {
    TComponentReaderCreatorTable refused(200, arrays[19].data(), 1);
    EXPECT_EQ(messages.take(), "CRCTable array is full!!!");
    EXPECT_EQ(findCreatorTable(200), nullptr);
  }
  EXPECT_EQ(creatorTableCount(), 20);  // its end took nothing out
  tables.clear();
  EXPECT_EQ(creatorTableCount(), 1);

  // Capacity 2: the third entry is refused; a table whose entries its maker gave in use has none free.
  Entries two = freeEntries(2);
  TComponentReaderCreatorTable small(300, two.data(), 2);
  EXPECT_TRUE(small.addCreatorEntry(60, makerA));
  EXPECT_TRUE(small.addCreatorEntry(61, makerB));
  EXPECT_FALSE(small.addCreatorEntry(62, makerA));
  EXPECT_EQ(messages.take(), "CRCTable is full!!!");
  EXPECT_FALSE(small.addCreatorEntry(-1, makerA));
  EXPECT_FALSE(small.addCreatorEntry(63, nullptr));
  Entries taken = {{5, makerA}, {6, makerA}};
  TComponentReaderCreatorTable full(301, taken.data(), 2);
  EXPECT_FALSE(full.addCreatorEntry(7, makerB));
  EXPECT_EQ(messages.take(), "CRCTable has no available entry!!!");
  EXPECT_EQ(full.getCount(), 0);
  EXPECT_EQ(full.getCreator(6), makerA);

  // Two tables serving type 60: the lower slot wins until it leaves.
  Entries more = freeEntries(3);
  auto later = std::unique_ptr<TComponentReaderCreatorTable>(new TComponentReaderCreatorTable(302, more.data(), 3));
  EXPECT_TRUE(later->addCreatorEntry(60, makerB));
  EXPECT_EQ(findCreator(60), makerA);
  EXPECT_TRUE(removeCreatorTable(300));
  EXPECT_EQ(findCreator(60), makerB);
  EXPECT_EQ(findCreator(-1), nullptr);
  EXPECT_EQ(findCreator(99), nullptr);
  EXPECT_FALSE(removeCreatorTable(-1));
  EXPECT_FALSE(removeCreatorTable(300));

  // Removal past an empty slot 0.
  EXPECT_TRUE(removeCreatorTable(1));
  EXPECT_TRUE(removeCreatorTable(301));  // slot 1 was emptied by 300 already; 301 sits in slot 2
  EXPECT_EQ(findCreatorTable(302), later.get());
  EXPECT_TRUE(addCreatorTable(toolkitCreatorTable()));  // back into slot 0
  EXPECT_FALSE(addCreatorTable(nullptr));

  // A table that ends takes only itself out, never another table of its package.
  Entries same = freeEntries(1);
  auto twin = std::unique_ptr<TComponentReaderCreatorTable>(new TComponentReaderCreatorTable(302, same.data(), 1));
  EXPECT_EQ(creatorTableCount(), 3);
  twin.reset();
  EXPECT_EQ(findCreatorTable(302), later.get());
  later.reset();
  EXPECT_EQ(creatorTableCount(), 1);
  EXPECT_EQ(findCreatorTable(1), toolkitCreatorTable());
  EXPECT_EQ(messages.take(), "");
}

class CountingModule : public TUiModuleInitializer {
 public:
  bool initialize() override { return ++calls > 0; }
  bool finalize() override { return ++calls > 0; }
  int calls = 0;
};

TEST(CreatorTables, UiModuleInitializerTable) {
  Messages messages;
  std::vector<std::unique_ptr<CountingModule>> modules;
  for (int i = 0; i < 21; ++i) {
    modules.emplace_back(new CountingModule());
    modules.back()->init(10 + i, nullptr, 0);  // no entries: the creator table stays out of the registry
  }
  EXPECT_EQ(creatorTableCount(), 1);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(registerUiModuleInitializer(10 + i, modules[i].get()));
  EXPECT_FALSE(registerUiModuleInitializer(30, modules[20].get()));
  EXPECT_EQ(messages.take(), "Ui Module Initializer Table is full!!!");
  EXPECT_FALSE(registerUiModuleInitializer(-1, modules[20].get()));
  EXPECT_FALSE(registerUiModuleInitializer(31, nullptr));
  EXPECT_EQ(messages.take(), "");

  EXPECT_TRUE(initializeUiModule(12));
  EXPECT_TRUE(finalizeUiModule(12));
  EXPECT_EQ(modules[2]->calls, 2);
  EXPECT_TRUE(unregisterUiModuleInitializer(17));  // a full table still lets one go
  EXPECT_EQ(uiModuleInitializerCount(), 19);
  EXPECT_FALSE(unregisterUiModuleInitializer(17));
  EXPECT_FALSE(initializeUiModule(17));
  EXPECT_FALSE(finalizeUiModule(99));
  EXPECT_FALSE(unregisterUiModuleInitializer(-2));
  std::string notThere = "The Ui Module Initializer is not exist !!!";
  EXPECT_EQ(messages.take(), notThere + notThere + notThere);

  // An initialiser leaves the table when it ends; one that was not in it says so.
  modules[3].reset();
  EXPECT_EQ(uiModuleInitializerCount(), 18);
  EXPECT_EQ(messages.take(), "");
  modules[7].reset();
  EXPECT_EQ(messages.take(), notThere);
  modules.clear();
  EXPECT_EQ(uiModuleInitializerCount(), 0);
  messages.take();

  // init registers the module's creator table under its package.
  Entries entries = freeEntries(2);
  {
    TUiModuleInitializer module;
    EXPECT_TRUE(module.init(40, entries.data(), 2));
    EXPECT_EQ(module.getPackageId(), 40);
    EXPECT_EQ(findCreatorTable(40), &module.creatorTable());
    EXPECT_FALSE(module.initialize());
  }
  EXPECT_EQ(findCreatorTable(40), nullptr);
  EXPECT_EQ(messages.take(), notThere);
}

TEST(Behavior, ActionsOfComponentEvents) {
  TObjectRef<TBehavior> behavior(new TBehavior());
  behavior->setAction(JEP_KEY_SELECT, "open", TEvent::KEY_PRESSED);
  behavior->setAction(JEP_KEY_UP, "first", TEvent::KEY_RELEASED);
  behavior->setAction(JEP_KEY_UP, "up released", TEvent::KEY_RELEASED);  // replaces the text of key 261

  TEvent action;
  action.setComponentEvent(nullptr, 1, 0);
  EXPECT_STREQ(behavior->getAction(&action), "open");

  TEvent release;
  release.setKeyEvent(TEvent::KEY_RELEASED, JEP_KEY_UP, 0);
  TEvent byKey;
  byKey.setComponentEvent(nullptr, 4, reinterpret_cast<intptr_t>(&release));
  EXPECT_STREQ(behavior->getAction(&byKey), "up released");

  TEvent touch;
  touch.setTouchEvent(TEvent::TOUCH_UP, CJepPoint(1, 1));
  TEvent byTouch;
  byTouch.setComponentEvent(nullptr, 4, reinterpret_cast<intptr_t>(&touch));
  TEvent noCause;
  noCause.setComponentEvent(nullptr, 4, 0);
  TEvent focus;
  focus.setComponentEvent(nullptr, 2, 0);
  for (const TEvent* e : {&release, &touch, &byTouch, &noCause, &focus})
    EXPECT_EQ(behavior->getAction(e), nullptr);
  EXPECT_EQ(behavior->getAction(nullptr), nullptr);

  behavior->removeAction(JEP_KEY_UP, TEvent::KEY_RELEASED);
  EXPECT_EQ(behavior->getAction(&byKey), nullptr);
  IBehaviorHandler handler;
  EXPECT_EQ(handler.loadComponent(0x400002, true), nullptr);
}

}  // namespace
