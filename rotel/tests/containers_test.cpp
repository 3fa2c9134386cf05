// Object containers and integer-keyed tables: references taken and released, growth points, bucket order.
#include <gtest/gtest.h>

#include <vector>

#include "int_tables.h"
#include "object_hash.h"
#include "object_vector.h"

namespace {

// Records the order in which objects are destroyed.
class Item : public TObject {
 public:
  Item(int id, std::vector<int>* log) : m_id(id), m_log(log) {}
  ~Item() override {
    if (m_log) m_log->push_back(m_id);
  }
  int m_id;

 private:
  std::vector<int>* m_log;
};

TEST(ObjectVector, EmptyAndGrowth) {
  TObjectRef<TObjectVector> v(new TObjectVector());
  EXPECT_EQ(v->size(), 0);
  EXPECT_EQ(v->elementAt(0), nullptr);
  EXPECT_EQ(v->capacity(), 5);
  std::vector<int> log;
  const int capacities[] = {5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 20};
  for (int i = 0; i < 11; ++i) {
    v->addElement(new Item(i, &log));
    EXPECT_EQ(v->capacity(), capacities[i]) << i;
  }
  for (int i = 0; i < 11; ++i) EXPECT_EQ(static_cast<Item*>(v->elementAt(i))->m_id, i);
  EXPECT_EQ(v->elementAt(11), nullptr);
  EXPECT_EQ(v->elementAt(-1), nullptr);
  v = nullptr;  // the vector held the only references: destroyed last element first
  EXPECT_EQ(log, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(ObjectVector, InsertSetRemoveAndCounts) {
  TObjectVector v;
  TObjectRef<Item> a(new Item(1, nullptr)), b(new Item(2, nullptr)), c(new Item(3, nullptr));
  v.addElement(a.get());
  EXPECT_EQ(v.insertElementAt(1, b.get()), 1);  // at size: appends
  EXPECT_EQ(v.insertElementAt(0, c.get()), 0);
  EXPECT_EQ(v.insertElementAt(4, c.get()), -1);
  EXPECT_EQ(v.insertElementAt(-1, c.get()), -1);
  EXPECT_EQ(c->refCount(), 2);
  EXPECT_EQ(v.indexOf(a.get()), 1);
  EXPECT_EQ(v.indexOf(nullptr), -1);

  EXPECT_TRUE(v.setElementAt(0, c.get()));  // same object: no count changes
  EXPECT_EQ(c->refCount(), 2);
  EXPECT_TRUE(v.setElementAt(0, a.get()));
  EXPECT_EQ(c->refCount(), 1);
  EXPECT_EQ(a->refCount(), 3);
  EXPECT_FALSE(v.setElementAt(3, a.get()));

  TObjectRef<Item> stranger(new Item(9, nullptr));
  EXPECT_FALSE(v.removeElement(stranger.get()));
  EXPECT_EQ(stranger->refCount(), 1);
  EXPECT_TRUE(v.removeElement(a.get()));  // the first of the two slots holding it
  EXPECT_EQ(v.size(), 2);
  EXPECT_EQ(v.indexOf(a.get()), 0);
  EXPECT_EQ(v.elementAt(1), b.get());
  EXPECT_FALSE(v.removeElementAt(2));
  EXPECT_TRUE(v.removeElementAt(0));
  EXPECT_EQ(v.size(), 1);
  v.removeAllElements();
  EXPECT_EQ(v.size(), 0);
  EXPECT_EQ(v.capacity(), 5);
  EXPECT_EQ(a->refCount(), 1);
  EXPECT_EQ(b->refCount(), 1);
}

// An element whose destruction removes another element from the same vector.
class Meddler : public TObject {
 public:
  explicit Meddler(TObjectVector* v) : m_v(v) {}
  ~Meddler() override { m_v->removeElementAt(0); }
  TObjectVector* m_v;
};

TEST(ObjectVector, ReleasingAnElementMayChangeTheVector) {
  std::vector<int> log;
  TObjectVector v;
  v.addElement(new Item(1, &log));
  v.addElement(new Meddler(&v));
  v.addElement(new Item(3, &log));
  EXPECT_TRUE(v.removeElementAt(1));
  EXPECT_EQ(log, std::vector<int>{1});
  EXPECT_EQ(v.size(), 1);
}

TEST(ObjectHash, PutGetReplaceRemove) {
  std::vector<int> log;
  TObjectHash h;
  TObjectRef<Item> first(new Item(1, &log));
  h.put(TString("TRUE"), first);
  h.put(TString("true"), TObjectRef<IObject>(new Item(2, &log)));
  EXPECT_EQ(h.get(TString("TRUE")), first.get());
  EXPECT_NE(h.get(TString("true")), first.get());
  EXPECT_EQ(first->refCount(), 2);
  first = nullptr;
  h.put(TString("TRUE"), TObjectRef<IObject>(new Item(3, &log)));  // replaces and releases the first value
  EXPECT_EQ(log, std::vector<int>{1});
  EXPECT_EQ(h.table()->count(), 2);
  h.put(TString("TRUE"), TObjectRef<IObject>());
  EXPECT_EQ(h.get(TString("TRUE")), nullptr);
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  h.put(TString("missing"), TObjectRef<IObject>());
  EXPECT_EQ(h.table()->count(), 1);
}

// A value whose destruction removes its own key from the table it sits in.
class SelfRemoving : public TObject {
 public:
  SelfRemoving(TObjectHash* h, TIntObjectTable* t) : m_hash(h), m_table(t) {}
  ~SelfRemoving() override {
    if (m_hash) m_hash->put(TString("k"), TObjectRef<IObject>());
    if (m_table) m_table->remove(7);
  }

 private:
  TObjectHash* m_hash;
  TIntObjectTable* m_table;
};

// Replacing a value releases the old one only once the table is consistent, so the old value's destructor may
// change the table, down to removing the very key being replaced (a use after free under the sanitizer before).
TEST(ObjectHash, ReplacedValueMayRemoveItsOwnKey) {
  TObjectRef<TObjectHash> hash(new TObjectHash());
  hash->put(TString("k"), TObjectRef<IObject>(new SelfRemoving(hash.get(), nullptr)));
  hash->put(TString("k"), TObjectRef<IObject>(new TObject()));
  EXPECT_EQ(hash->get(TString("k")), nullptr);  // the destructor ran last and removed the key
  EXPECT_EQ(hash->table()->count(), 0);
  hash->put(TString("k"), TObjectRef<IObject>(new TObject()));
  EXPECT_NE(hash->get(TString("k")), nullptr);

  TIntObjectTable table;
  table.put(7, TObjectRef<IObject>(new SelfRemoving(nullptr, &table)));
  table.put(8, TObjectRef<IObject>(new TObject()));
  table.put(7, TObjectRef<IObject>(new TObject()));
  EXPECT_FALSE(table.containsKey(7));
  EXPECT_TRUE(table.containsKey(8));
  EXPECT_EQ(table.count(), 1);
}

// An object that owns the holder through which it is replaced: the assignment must not touch the holder after
// releasing it.
class OwnsItsHolder : public TObject {
 public:
  TObjectRef<IObject>* m_holder = new TObjectRef<IObject>();
  ~OwnsItsHolder() override { delete m_holder; }
};

TEST(ObjectRef, AssignmentThatDestroysTheHolder) {
  std::vector<int> log;
  auto* owner = new OwnsItsHolder();
  TObjectRef<IObject>* holder = owner->m_holder;
  *holder = owner;  // the holder is the owner's only reference
  TObjectRef<Item> next(new Item(9, &log));
  EXPECT_EQ(*holder = next.get(), next.get());  // releases the owner, which deletes the holder
  EXPECT_EQ(next->refCount(), 1);  // the deleted holder gave back the reference it had taken
  EXPECT_TRUE(log.empty());
}

TEST(ObjectHash, GrowthPoints) {
  TStringObjectTable t;
  EXPECT_FALSE(t.hasBuckets());
  struct Point {
    int keys;
    unsigned buckets;
  } points[] = {{1, 11}, {9, 11}, {10, 23}, {17, 23}, {18, 47}, {35, 47}, {36, 95}};
  int put = 0;
  for (const Point& p : points) {
    while (put < p.keys) {
      t.put(TString::valueOf(put), TObjectRef<IObject>(new TObject()));
      ++put;
    }
    EXPECT_EQ(t.bucketCount(), p.buckets) << p.keys << " keys";
  }
  for (int i = 0; i < put; ++i) EXPECT_TRUE(t.containsKey(TString::valueOf(i))) << i;
  EXPECT_EQ(t.threshold(), 95 * 750 / 1024);
}

TEST(ObjectHash, StringHash) {
  EXPECT_EQ(hashString(""), 0u);
  EXPECT_EQ(hashString("a"), 97u);
  EXPECT_EQ(hashString("ab"), 97u * 5 + 98);
  EXPECT_EQ(hashString("\xB0"), static_cast<unsigned>(-80));  // bytes above 127 count as negative
}

TEST(ObjectHash, CopiesShareTheTableAndDestructionReleasesEveryValue) {
  std::vector<int> log;
  {
    TObjectHash h;
    h.put(TString("k"), TObjectRef<IObject>(new Item(7, &log)));
    TObjectHash copy(h);
    EXPECT_EQ(copy.get(TString("k")), h.get(TString("k")));
    EXPECT_EQ(h.table(), copy.table());
  }
  EXPECT_EQ(log, std::vector<int>{7});
}

TEST(IntTables, BucketsChainsAndGrowth) {
  TIntObjectTable t;
  TObjectRef<IObject> out;
  EXPECT_FALSE(t.get(5, out));
  EXPECT_FALSE(t.hasBuckets());  // a lookup makes no bucket array

  for (int key : {0, 11, 22}) t.put(key, TObjectRef<IObject>(new TObject()));
  int* keys = nullptr;
  EXPECT_EQ(t.keys(&keys), 3);
  EXPECT_EQ(keys[0], 22);  // one chain in bucket 0, newest first
  EXPECT_EQ(keys[1], 11);
  EXPECT_EQ(keys[2], 0);
  TIntObjectTable::freeKeys(keys, 3);

  for (int key = 100; key < 107; ++key) t.put(key, TObjectRef<IObject>(new TObject()));
  EXPECT_EQ(t.bucketCount(), 23u);  // the tenth distinct key grew it
  EXPECT_EQ(t.threshold(), 16);
  for (int key : {0, 11, 22, 100, 106}) EXPECT_TRUE(t.containsKey(key)) << key;

  TIntStringTable neg;
  neg.put(-1, TString("minus one"));
  neg.put(3, TString("three"));
  int* order = nullptr;
  ASSERT_EQ(neg.keys(&order), 2);
  EXPECT_EQ(order[0], 3);  // 4294967295 mod 11 = 3: the same bucket as 3, newest first
  EXPECT_EQ(order[1], -1);
  TIntStringTable::freeKeys(order, 2);
}

TEST(IntTables, ValuesRemoveAndRemoveAll) {
  TIntStringTable s;
  TString text("shared");
  s.put(1, text);
  TString got;
  EXPECT_TRUE(s.get(1, got));
  EXPECT_EQ(got.buffer(), text.buffer());
  TString removed;
  EXPECT_TRUE(s.remove(1, &removed));
  EXPECT_STREQ(removed.c_str(), "shared");
  EXPECT_FALSE(s.remove(1, &removed));
  EXPECT_TRUE(s.isEmpty());

  std::vector<int> log;
  TIntObjectTable o;
  TObjectRef<Item> item(new Item(4, &log));
  o.put(8, item);
  o.put(8, item);  // the same object again: no change
  EXPECT_EQ(item->refCount(), 2);
  TObjectRef<IObject> held;
  EXPECT_TRUE(o.get(8, held));
  EXPECT_EQ(item->refCount(), 3);
  held = nullptr;
  item = nullptr;
  unsigned buckets = o.bucketCount();
  o.removeAll();
  EXPECT_EQ(log, std::vector<int>{4});
  EXPECT_EQ(o.count(), 0);
  o.put(2, TObjectRef<IObject>(new TObject()));
  EXPECT_EQ(o.bucketCount(), buckets);

  TIntIntTable map;
  map.put(1000, -7);
  int v = 0;
  EXPECT_TRUE(map.get(1000, v));
  EXPECT_EQ(v, -7);
  EXPECT_FALSE(map.get(1001, v));
  EXPECT_EQ(v, -7);
}

}  // namespace
