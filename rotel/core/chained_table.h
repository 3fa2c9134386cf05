// The toolkit's chained hash table: buckets of singly linked entries that grow to 2n + 1 at a load of 750/1024.
#pragma once
#include <cstdint>
#include <new>

#include "object.h"

// Key policies: how a key is hashed and compared.
struct TStringKeyPolicy {
  static uint64_t hash(const TString& key);
  static bool equal(const TString& a, const TString& b) { return a.length() == b.length() && a.compareTo(b) == 0; }
};
struct TIntKeyPolicy {
  // A negative key is hashed as its unsigned 32-bit value.
  static uint64_t hash(int key) { return static_cast<uint32_t>(key); }
  static bool equal(int a, int b) { return a == b; }
};
// Keys that are addresses (class records): the whole address is the hash, never cut to 32 bits.
struct TAddressKeyPolicy {
  static uint64_t hash(const void* key) { return reinterpret_cast<uintptr_t>(key); }
  static bool equal(const void* a, const void* b) { return a == b; }
};

// h starts at 0; for each byte, taken as signed, h = h * 5 + byte, modulo 2^32.
unsigned int hashString(const char* text);

template <class Key, class Value, class Policy>
class TChainedTable : public TObject {
 public:
  static constexpr int kLoadFactor = 750;

  explicit TChainedTable(unsigned int buckets = 11, int loadFactor = kLoadFactor)
      : m_bucketCount(buckets ? buckets : 1),
        m_count(0),
        m_threshold(thresholdFor(m_bucketCount, loadFactor)),
        m_loadFactor(loadFactor),
        m_buckets(nullptr) {}
  TChainedTable(const TChainedTable&) = delete;
  TChainedTable& operator=(const TChainedTable&) = delete;
  ~TChainedTable() override {
    removeAll();
    jepFree(m_buckets);
  }

  // Stores the value under the key, replacing the value an existing entry has. False when no memory was left.
  // A replaced value is let go only after the entry holds the new one and the call is done with the entry:
  // letting go may run any destructor, which may change this table (even remove this very key).
  bool put(const Key& key, const Value& value) {
    if (!m_buckets) {
      m_buckets = newBuckets(m_bucketCount);
      if (!m_buckets) return false;
    }
    if (m_count > m_threshold) grow();
    Entry** head = &m_buckets[indexOf(key)];
    for (Entry* e = *head; e; e = e->next) {
      if (Policy::equal(e->key, key)) {
        [[maybe_unused]] Value replaced = e->value;  // let go at the return, with the table consistent
        e->value = value;
        return true;
      }
    }
    Entry* e = new Entry(key, value, *head);
    if (!e) return false;
    *head = e;
    ++m_count;
    return true;
  }

  // Copies the value of the key into `out`; false (out untouched) when the key is absent.
  bool get(const Key& key, Value& out) const {
    const Value* v = find(key);
    if (!v) return false;
    out = *v;
    return true;
  }

  // The stored value of the key in place, or null.
  const Value* find(const Key& key) const {
    if (!m_buckets) return nullptr;
    for (Entry* e = m_buckets[indexOf(key)]; e; e = e->next)
      if (Policy::equal(e->key, key)) return &e->value;
    return nullptr;
  }

  bool containsKey(const Key& key) const { return find(key) != nullptr; }

  // Unlinks the key's entry and hands its value to `out` (when given). The value is let go only after the table
  // is consistent again, since letting go of it may run any destructor.
  bool remove(const Key& key, Value* out = nullptr) {
    if (!m_buckets) return false;
    for (Entry** p = &m_buckets[indexOf(key)]; *p; p = &(*p)->next) {
      Entry* e = *p;
      if (!Policy::equal(e->key, key)) continue;
      *p = e->next;
      --m_count;
      Value held = e->value;
      delete e;
      if (out) *out = held;
      return true;
    }
    return false;
  }

  // Deletes every entry, bucket by bucket from bucket 0 and each chain from its head; the bucket array stays.
  void removeAll() {
    if (!m_buckets || m_count == 0) return;
    Entry* detached = nullptr;
    Entry** tail = &detached;
    for (unsigned int i = 0; i < m_bucketCount; ++i) {
      *tail = m_buckets[i];
      while (*tail) tail = &(*tail)->next;
      m_buckets[i] = nullptr;
    }
    m_count = 0;
    while (detached) {
      Entry* e = detached;
      detached = e->next;
      delete e;
    }
  }

  int count() const { return m_count; }
  bool isEmpty() const { return m_count == 0; }

  // A new array (toolkit heap, the caller frees it with jepFree after destroying the keys) of every key in bucket
  // order; null when no bucket array exists yet. Returns the entry count.
  int keys(Key** out) const {
    if (!out) return m_count;
    *out = nullptr;
    if (!m_buckets || m_count == 0) return m_count;
    Key* array = static_cast<Key*>(jepAlloc(sizeof(Key) * static_cast<size_t>(m_count)));
    if (!array) return 0;
    int n = 0;
    for (unsigned int i = 0; i < m_bucketCount; ++i)
      for (Entry* e = m_buckets[i]; e; e = e->next) new (&array[n++]) Key(e->key);
    *out = array;
    return m_count;
  }

  // Destroys and frees an array that keys() made.
  static void freeKeys(Key* array, int n) {
    if (!array) return;
    for (int i = 0; i < n; ++i) array[i].~Key();
    jepFree(array);
  }

  unsigned int bucketCount() const { return m_bucketCount; }
  int threshold() const { return m_threshold; }
  bool hasBuckets() const { return m_buckets != nullptr; }

 private:
  struct Entry {
    JEP_TOOLKIT_ALLOCATION
    Entry(const Key& k, const Value& v, Entry* n) : key(k), value(v), next(n) {}
    Key key;
    Value value;
    Entry* next;
  };

  static int thresholdFor(unsigned int buckets, int loadFactor) {
    return static_cast<int>(static_cast<int64_t>(buckets) * loadFactor / 1024);
  }
  static Entry** newBuckets(unsigned int n) { return static_cast<Entry**>(jepAlloc(sizeof(Entry*) * n)); }
  unsigned int indexOf(const Key& key) const { return static_cast<unsigned int>(Policy::hash(key) % m_bucketCount); }

  void grow() {
    unsigned int bigger = m_bucketCount * 2 + 1;
    Entry** fresh = newBuckets(bigger);
    if (!fresh) return;  // no memory: the table goes on with longer chains
    Entry** old = m_buckets;
    unsigned int oldCount = m_bucketCount;
    m_buckets = fresh;
    m_bucketCount = bigger;
    m_threshold = thresholdFor(bigger, m_loadFactor);
    for (unsigned int i = 0; i < oldCount; ++i) {
      for (Entry* e = old[i]; e;) {
        Entry* next = e->next;
        Entry** head = &m_buckets[indexOf(e->key)];
        e->next = *head;
        *head = e;
        e = next;
      }
    }
    jepFree(old);
  }

  unsigned int m_bucketCount;
  int m_count;
  int m_threshold;
  int m_loadFactor;
  Entry** m_buckets;
};
