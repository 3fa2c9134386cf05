// The widget database engine and layer on a fresh handset root: one table of cases per
// manager, the file format against an independent Python writer and reader, and the Korean
// collation against Python's codecs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "handset_testkit.h"
#include "varn_fs.h"
#include "widgetdb.h"
#include "wpfile.h"

namespace {

constexpr const char* kOwner = "M100S00302";

// The handset root of this process (the platform keeps the first one it sees), with area 1
// (the program's own folder) present and emptied of the engine's files for each test.
std::string freshRoot() {
  static const std::string root = [] {
    std::string r = hs_test::makeRoot();  // named after the first test of this process
    char native[300];
    if (TFS_GetSystemAbsPath("/", native, sizeof native) == 1) std::filesystem::create_directories(r + "/fs" + native);
    return r;
  }();
  wpfile_remove_tree("db", WPFILE_AREA_APP);
  wpfile_remove_tree("config", WPFILE_AREA_APP);
  for (const char* f : {"DBPool.txt", "DBPool.tmp", "db_corrupt"}) wpfile_remove(f, WPFILE_AREA_APP);
  return root;
}

class Db : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = freshRoot();
    ASSERT_EQ(db_init(), 0);
  }
  void TearDown() override { db_shutdown(); }

  std::string host(const std::string& path) {
    char native[300];
    EXPECT_EQ(TFS_GetSystemAbsPath(("/" + path).c_str(), native, sizeof native), 1) << path;
    return root_ + "/fs" + native;
  }
  std::string bytes(const std::string& path) { return hs_test::readFile(host(path)); }
  void put(const std::string& path, const std::string& data) {
    int h = wpfile_open(path.c_str(), WPFILE_WRITE, WPFILE_AREA_APP);
    ASSERT_GT(h, 0) << path;
    if (!data.empty()) {
      ASSERT_EQ(wpfile_write(h, data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    }
    ASSERT_EQ(wpfile_close(h), 0);
  }
  // A database of the given field sizes, in "db/", private to kOwner with fill byte `fill`.
  void create(const char* name, std::vector<int32_t> sizes, int fill = 0, int access = 1) {
    ASSERT_EQ(db_create(name, static_cast<int>(sizes.size()), sizes.data(), access, fill, kOwner, "db"), 0) << name;
  }
  int open(const char* name, int loadAll, const char* owner = kOwner, int mode = 1, int readOnly = 0) {
    return db_open(name, loadAll, mode, readOnly, owner);
  }
  static int insert(int h, std::vector<const char*> texts) {
    return db_insert_record_texts(h, texts.data(), static_cast<int>(texts.size()));
  }
  static std::vector<int32_t> sorted(int h, int field, db_compare_fn cmp = nullptr, db_predicate_fn pred = nullptr) {
    std::vector<int32_t> ids(64);
    int n = db_sort_records(h, field, ids.data(), 64, cmp, pred);
    ids.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return ids;
  }
  std::string root_;
};

using Ids = std::vector<int32_t>;

std::string hex(const std::string& bytes);

TEST_F(Db, StoragePoolListingAndNames) {
  // A fresh root: "db" and an empty pool of 4 bytes.
  EXPECT_EQ(bytes("DBPool.txt"), std::string(4, '\0'));
  EXPECT_EQ(wpfile_is_dir("db", WPFILE_AREA_APP), 1);
  create("a", {1});
  create("b", {1});
  create("c", {1}, 0, 2);
  std::string pool = bytes("DBPool.txt");
  EXPECT_EQ(pool, std::string("\x03\0\0\0db/^a^db/^b^db/^c^", 22));
  int32_t one = 1;
  EXPECT_EQ(db_create("a", 1, &one, 1, 0, kOwner, "db"), -5);
  EXPECT_EQ(bytes("DBPool.txt"), pool);  // untouched
  EXPECT_EQ(wpfile_exists("DBPool.tmp", WPFILE_AREA_APP), -1);

  char list[16];
  EXPECT_EQ(db_list(list, 7, kOwner), 3);
  EXPECT_EQ(std::string(list, 7), std::string("a\0b\0c\0\0", 7));
  std::memset(list, 'x', sizeof list);
  EXPECT_EQ(db_list(list, 6, kOwner), -18);
  EXPECT_EQ(std::string(list, 6), std::string(6, '\0'));
  EXPECT_EQ(list[6], 'x');  // nothing written past the buffer
  // Another owner sees only the public one.
  EXPECT_EQ(db_list(list, 16, "OTHER"), 1);
  EXPECT_STREQ(list, "c");

  // Names and folders become paths: separators, "..", control bytes and lengths are refused.
  const struct {
    const char* name;
    const char* folder;
    int rc;
  } cases[] = {
      {"x/y", "db", -9},   {"x\\y", "db", -9},       {"x^y", "db", -9},          {"..", "db", -9},
      {"a..b", "db", -9},  {"x\ny", "db", -9},       {"", "db", -9},             {"n", "db/../up", -9},
      {"n", "other", -9},  {"n", "db/a/b", -9},      {"n", "db/w^", -9},         {"n", "", -9},
      {"0123456789012345678901234567890123", "db", -9}, {"n1", "db/wid", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(db_create(c.name, 1, &one, 1, 0, kOwner, c.folder), c.rc) << c.name;
  EXPECT_EQ(wpfile_exists("db/wid/n1", WPFILE_AREA_APP), 0);
  EXPECT_EQ(db_exists("x/y"), 0);
  EXPECT_EQ(db_exists(""), -9);
}

TEST_F(Db, StartReconcilesPoolAndResetsOpenCounts) {
  create("kept", {4});
  create("gone", {4});
  int h = open("kept", 0);
  ASSERT_EQ(insert(h, {"ab"}), 1);  // the header now stores open count 1
  db_shutdown();
  // As after a crash: "kept" still counted open, "gone"'s file lost, a stray file without entry.
  {
    std::string image = bytes("db/kept");
    ASSERT_EQ(image.size(), 107u + 8u);
    image[dbfile::kOffsetFieldSizes + 4 + dbfile::kAfterSizesOpenCount] = 1;
    put("db/kept", image);
  }
  wpfile_remove("db/gone", WPFILE_AREA_APP);
  put("db/stray", "half-made");
  ASSERT_EQ(db_init(), 0);
  EXPECT_EQ(bytes("DBPool.txt"), std::string("\x01\0\0\0db/^kept^", 13));
  EXPECT_EQ(wpfile_exists("db/stray", WPFILE_AREA_APP), -1);
  EXPECT_EQ(db_delete("kept", 1, kOwner), 0);  // not -8
}

// The pool is an index of the files: lost, emptied, cut or garbled, it is made again from the
// database files, each of which lies where its header's folder text and name put it; nothing
// that holds a header is deleted.
TEST_F(Db, LostOrDamagedPoolIsRebuiltFromTheFiles) {
  int32_t four = 4;
  create("a", {4});
  ASSERT_EQ(db_create("b", 1, &four, 1, 0, kOwner, "db/w"), 0);
  ASSERT_EQ(db_create("c", 1, &four, 2, 0, kOwner, "db"), 0);
  for (const char* name : {"a", "b", "c"}) {
    int h = open(name, 0);
    ASSERT_EQ(insert(h, {name}), 1);
    ASSERT_EQ(db_close(h), 0);
  }
  db_shutdown();
  const std::string rebuilt("\x03\0\0\0db/^a^db/^c^db/w/^b^", 24);
  std::string pool = bytes("DBPool.txt");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"missing", ""},
      {"empty", std::string()},
      {"count alone", std::string("\x03\0\0\0", 4)},
      {"cut inside an entry", pool.substr(0, 9)},
      {"garbage", std::string("\xff\xff\xff\x7f^^db/^^\x01", 10)},
      {"one entry of three", std::string("\x01\0\0\0db/^c^", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "missing")
      wpfile_remove("DBPool.txt", WPFILE_AREA_APP);
    else
      put("DBPool.txt", c.bytes);
    // Cuts the engine leaves behind: a file made but never given its header, and the
    // header-only copy of "c" that had not yet taken the file's place.
    put("db/w/cut", "");
    ASSERT_EQ(wpfile_rename("db/c", "db/c^", WPFILE_AREA_APP), 1);
    ASSERT_EQ(db_init(), 0);
    std::string now = bytes("DBPool.txt");
    EXPECT_TRUE(now == rebuilt || now == std::string("\x03\0\0\0db/^c^db/^a^db/w/^b^", 24)) << hex(now);
    EXPECT_EQ(wpfile_exists("db/w/cut", WPFILE_AREA_APP), -1);
    EXPECT_EQ(wpfile_exists("db/c^", WPFILE_AREA_APP), -1);
    for (const char* name : {"a", "b", "c"}) {
      int h = open(name, 1);
      ASSERT_GT(h, 0) << name;
      char rec[4];
      EXPECT_EQ(db_read_record(h, 1, rec, 4), 0);
      EXPECT_EQ(rec[0], name[0]);
      EXPECT_EQ(db_close(h), 0);
    }
    char list[16];
    EXPECT_EQ(db_list(list, sizeof list, "OTHER"), 1);  // the access types are the headers'
    EXPECT_STREQ(list, "c");
    db_shutdown();
  }
  ASSERT_EQ(db_init(), 0);
}

TEST_F(Db, DamagedHeadersAndPoolsAreRefused) {
  create("d", {10, 20});
  int h = open("d", 0);
  ASSERT_EQ(insert(h, {"a", "b"}), 1);
  ASSERT_EQ(db_close(h), 0);
  std::string good = bytes("db/d");
  ASSERT_EQ(good.size(), 111u + 34u);
  const struct {
    size_t offset;
    uint8_t byte;
  } damage[] = {
      {0, 110},                 // header length not 103 + 4N
      {82, 0},                  // no fields
      {82, 3},                  // N disagrees with L
      {86, 0},                  // a field of size 0
      {78, 31},                 // S not the sum
      {94, 5},                  // access type outside 1 to 4
      {103, 2},                 // more slots than the file holds
      {107, 2},                 // more live records than slots
      {106, 0x80},              // negative slot count
  };
  for (const auto& d : damage) {
    std::string bad = good;
    bad[d.offset] = static_cast<char>(d.byte);
    put("db/d", bad);
    EXPECT_LT(open("d", 0), 0) << d.offset;
    EXPECT_LT(open("d", 1), 0) << d.offset;
  }
  put("db/d", good);
  EXPECT_GT(open("d", 1), 0);
  db_shutdown();
  // A pool whose count claims more than it holds, with unsafe and overlong entries.
  put("DBPool.txt", std::string("\x09\0\0\0db/^d^db/../^x^db/^", 24) + std::string(40, 'n') + "^db/^y");
  ASSERT_EQ(db_init(), 0);
  EXPECT_EQ(bytes("DBPool.txt"), std::string("\x01\0\0\0db/^d^", 10));
}

TEST_F(Db, ManagerHandlesAccessAndInfo) {
  create("priv", {1});
  create("pub", {1}, 0, 2);
  create("t3", {1}, 0, 3);
  create("t4", {1}, 0, 4);
  const struct {
    const char* name;
    const char* owner;
    int mode;
    bool opens;
  } access[] = {
      {"priv", kOwner, 1, true}, {"priv", "B", 1, false}, {"priv", kOwner, 2, false}, {"priv", "B", 3, true},
      {"priv", "B", 4, true},    {"pub", "B", 2, true},   {"t3", kOwner, 1, false},   {"t3", "B", 3, true},
      {"t4", kOwner, 3, false},  {"t4", "B", 4, true},
  };
  for (const auto& a : access) {
    int h = open(a.name, 0, a.owner, a.mode);
    if (a.opens) {
      EXPECT_GT(h, 0) << a.name << " " << a.owner << " " << a.mode;
      EXPECT_EQ(db_close(h), 0);
    } else {
      EXPECT_EQ(h, -1) << a.name << " " << a.owner << " " << a.mode;
    }
  }
  db_shutdown();
  ASSERT_EQ(db_init(), 0);
  // Handles 1, 2; closing 1 and opening again gives 3; the same owner shares a handle.
  EXPECT_EQ(open("priv", 0), 1);
  EXPECT_EQ(open("pub", 0), 2);
  EXPECT_EQ(open("priv", 1), 1);
  EXPECT_EQ(db_close(1), 0);
  EXPECT_EQ(open("priv", 0), 3);
  EXPECT_EQ(open("pub", 0, "B", 2), 4);
  EXPECT_EQ(db_close(0), -2);
  EXPECT_EQ(db_close(99), -2);
  // Deleting: open -1, another owner's public -22, bad mode for type 4 -1.
  EXPECT_EQ(db_delete("priv", 1, kOwner), -1);
  EXPECT_EQ(db_close(3), 0);
  EXPECT_EQ(db_delete("pub", 1, "B"), -1);  // still open
  EXPECT_EQ(db_close(2), 0);
  EXPECT_EQ(db_close(4), 0);
  EXPECT_EQ(db_delete("pub", 1, "B"), -22);
  EXPECT_EQ(db_delete("t4", 3, kOwner), -1);
  EXPECT_EQ(db_delete("t3", 1, kOwner), -22);
  EXPECT_EQ(db_delete("none", 1, kOwner), -12);
  EXPECT_EQ(db_delete("priv", 1, kOwner), 0);
  EXPECT_EQ(db_get_access_type("t3", "B"), -27);
  EXPECT_EQ(db_get_access_type("pub", "B"), 2);
  // Field sizes 1, 2, 3, 4: a 119-byte header, record size 10; size 0 refused.
  int32_t four[] = {1, 2, 3, 4}, zero[] = {1, 0};
  EXPECT_EQ(db_create("four", 4, four, 1, 0, kOwner, "db"), 0);
  EXPECT_EQ(bytes("db/four").size(), 119u);
  EXPECT_EQ(db_create("zero", 2, zero, 1, 0, kOwner, "db"), -9);
  char info[4] = {};
  EXPECT_EQ(db_get_info(0, info, 3), 0);
  EXPECT_EQ(std::string(info, 3), "1.0");
  EXPECT_EQ(db_get_info(0, info, 2), -18);
  EXPECT_EQ(db_get_info(3, info, 4), -9);
}

TEST_F(Db, RecordsInBothModes) {
  for (int loadAll = 0; loadAll <= 1; ++loadAll) {
    SCOPED_TRACE(loadAll);
    const char* name = loadAll ? "mem" : "file";
    create(name, {5}, 0);
    int h = open(name, loadAll);
    ASSERT_GT(h, 0);
    // Ids: 1, 2, ...; the lowest deleted id is reused.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(insert(h, {"ab"}), i);
    EXPECT_EQ(db_delete_record(h, 3), 0);
    EXPECT_EQ(db_delete_record(h, 1), 0);
    EXPECT_EQ(db_delete_record(h, 1), -1);
    EXPECT_EQ(insert(h, {"x"}), 1);
    EXPECT_EQ(insert(h, {"y"}), 3);
    // Ids 1, 3, 5 with 2 and 4 deleted.
    EXPECT_EQ(db_delete_record(h, 2), 0);
    EXPECT_EQ(db_delete_record(h, 4), 0);
    int32_t ids[8];
    EXPECT_EQ(db_get_all_record_ids(h, ids, 8), 3);
    EXPECT_EQ(Ids(ids, ids + 3), (Ids{1, 3, 5}));
    EXPECT_EQ(db_get_all_record_ids(h, ids, 2), -18);
    char rec[8];
    EXPECT_EQ(db_read_record(h, 2, rec, 8), loadAll ? -22 : -23);
    EXPECT_EQ(db_read_record(h, 6, rec, 8), -1);
    EXPECT_EQ(db_read_record(h, 5, rec, 4), -18);
    EXPECT_EQ(db_read_record(h, 5, rec, 8), 0);
    EXPECT_EQ(std::string(rec, 5), std::string("ab\0\0\0", 5));  // text padded with fill byte 0
    EXPECT_EQ(insert(h, {"abcdef"}), -1);
    EXPECT_EQ(db_insert_record(h, "abcdef", 6), -17);
    EXPECT_EQ(db_insert_record(h, "abcd", 4), -18);
    EXPECT_EQ(db_update_record(h, 2, "zzzzz", 5), -1);
    EXPECT_EQ(db_update_record(h, 9, "zzzzz", 5), -9);
    EXPECT_EQ(db_update_record(h, 5, "abcd", 4), -1);
    EXPECT_EQ(db_update_record(h, 5, "zzzzz", 5), 0);
    EXPECT_EQ(db_record_exists(h, 2), 0);
    EXPECT_EQ(db_record_exists(h, 5), 1);
    EXPECT_EQ(db_record_exists(h, 6), -23);
    EXPECT_EQ(db_get_record_count(h), 3);
    EXPECT_EQ(db_delete_all_records(h), 0);
    EXPECT_EQ(db_get_all_record_ids(h, ids, 8), -12);
    EXPECT_EQ(insert(h, {"q"}), 1);
    EXPECT_EQ(db_delete_record(h, 1), 0);
    EXPECT_EQ(db_delete_all_records(h), 0);
    EXPECT_EQ(db_close(h), 0);
    // A flushed empty load-all database is exactly its header; file mode keeps its old slots.
    EXPECT_EQ(bytes(std::string("db/") + name).size(), loadAll ? 107u : 107u + 5 * 9);
    // A record inserted and deleted between two flushes still leaves a whole slot.
    h = open(name, loadAll);
    EXPECT_EQ(insert(h, {"q"}), 1);
    EXPECT_EQ(insert(h, {"r"}), 2);
    EXPECT_EQ(db_delete_record(h, 2), 0);
    EXPECT_EQ(db_close(h), 0);
    h = open(name, loadAll);
    EXPECT_GT(h, 0);
    EXPECT_EQ(db_get_record_count(h), 1);
    EXPECT_EQ(db_close(h), 0);
  }
}

int acceptNothing(const void*) { return 0; }
int descending(const void* a, const void* b, int n) { return -db_compare_default(a, b, n); }
int startsWithA(const void* v) { return static_cast<const char*>(v)[0] == 'a' ? 1 : 0; }

TEST_F(Db, SortFilterSearchAndIndexes) {
  for (int loadAll = 0; loadAll <= 1; ++loadAll) {
    SCOPED_TRACE(loadAll);
    const char* name = loadAll ? "mem" : "file";
    create(name, {8, 2});
    int h = open(name, loadAll);
    for (const char* v : {"q", "m", "q", "z"}) insert(h, {v, "1"});
    EXPECT_EQ(sorted(h, 0), (Ids{2, 1, 3, 4}));
    EXPECT_EQ(sorted(h, 0, nullptr, acceptNothing), Ids{});
    // Equal values keep their id order, wherever they start.
    insert(h, {"a", "1"});
    EXPECT_EQ(sorted(h, 0), (Ids{5, 2, 1, 3, 4}));
    EXPECT_EQ(sorted(h, 0, descending), (Ids{4, 1, 3, 2, 5}));
    EXPECT_EQ(db_sort_records(h, 2, nullptr, 4, nullptr, nullptr), -9);
    EXPECT_EQ(db_sort_records(h, 2, sorted(h, 0).data(), 4, nullptr, nullptr), -9);
    EXPECT_EQ(db_delete_all_records(h), 0);
    insert(h, {"abc", "1"});
    insert(h, {"abcd", "1"});
    insert(h, {"xabc", "1"});
    int32_t ids[8];
    for (int indexed = 0; indexed <= 1; ++indexed) {
      EXPECT_EQ(db_search_records(h, 0, ids, 8, "abc", 1), 1);
      EXPECT_EQ(ids[0], 1);
      EXPECT_EQ(db_search_records(h, 0, ids, 8, "abc", 2), 3);
      EXPECT_EQ(db_search_records(h, 0, ids, 8, "zz", 1), 0);
      EXPECT_EQ(db_search_records(h, 0, ids, 2, "abc", 1), -18);
      EXPECT_EQ(db_search_records(h, 0, ids, 8, "abc", 3), -1);
      if (!indexed) {
        EXPECT_EQ(db_create_index(h, 0), 0);
      }
    }
    EXPECT_EQ(db_filter_records(h, 0, ids, 8, startsWithA), 2);
    EXPECT_EQ(db_filter_records(h, 0, ids, 8, nullptr), -1);
    EXPECT_EQ(db_drop_index(h, 0), 0);
    EXPECT_EQ(db_drop_index(h, 0), -23);
    // The index of q, m, p lists 2, 3, 1; an inserted p goes before id 3.
    EXPECT_EQ(db_delete_all_records(h), 0);
    for (const char* v : {"q", "m", "p"}) insert(h, {v, ""});
    EXPECT_EQ(db_create_index(h, 0), 0);
    EXPECT_EQ(db_create_index(h, 0), -5);
    EXPECT_EQ(db_is_indexed(h, 0), 1);
    EXPECT_EQ(db_is_indexed(h, 1), 0);
    EXPECT_EQ(insert(h, {"p", ""}), 4);
    db_index_t* index = db_find_index(h, 0);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->ids, (Ids{2, 4, 3, 1}));
    EXPECT_EQ(db_set_field(h, 2, 0, "z", 1), 0);
    EXPECT_EQ(index->ids, (Ids{4, 3, 1, 2}));
    EXPECT_EQ(db_delete_record(h, 3), 0);
    EXPECT_EQ(index->ids, (Ids{4, 1, 2}));
    EXPECT_EQ(db_close(h), 0);
  }
}

// Thousands of records with few distinct values (Latin, digits, Hangul syllables and letters):
// every sort gives the order a stable sort by the same comparator gives, in both modes.
TEST_F(Db, LargeSortsAreStableInEveryCollation) {
  const char* alphabet[] = {"a", "B", "7", "#", "\xB0\xA1", "\xB3\xAA", "\xA4\xA1", "\xA4\xBF", "\xC7\xCF"};
  std::vector<std::string> values;
  unsigned seed = 7;
  for (int i = 0; i < 3000; ++i) {
    std::string v;
    for (int k = 0; k < 2; ++k) v += alphabet[(seed = seed * 1103515245u + 12345u) >> 16 & 7];
    values.push_back(v);
  }
  const db_compare_fn comparators[] = {nullptr, ksc_compare_ascending, ksc_compare_descending};
  for (int loadAll = 0; loadAll <= 1; ++loadAll) {
    const char* name = loadAll ? "mem" : "file";
    create(name, {6});
    int h = open(name, loadAll);
    for (const std::string& v : values) ASSERT_GT(insert(h, {v.c_str()}), 0);
    for (db_compare_fn cmp : comparators) {
      SCOPED_TRACE(std::to_string(loadAll) + (cmp ? cmp == ksc_compare_ascending ? " ascending" : " descending" : " bytes"));
      db_compare_fn by = cmp ? cmp : db_compare_default;
      Ids expected(values.size());
      for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int32_t>(i + 1);
      std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
        std::string x = values[static_cast<size_t>(a - 1)], y = values[static_cast<size_t>(b - 1)];
        x.resize(7, '\0');
        y.resize(7, '\0');
        return by(x.data(), y.data(), 6) < 0;
      });
      Ids ids(values.size());
      ASSERT_EQ(db_sort_records(h, 0, ids.data(), static_cast<int>(ids.size()), cmp, nullptr),
                static_cast<int>(values.size()));
      EXPECT_EQ(ids, expected);
    }
    EXPECT_EQ(db_close(h), 0);
  }
}

TEST_F(Db, FieldsPaddingAndClearing) {
  for (int loadAll = 0; loadAll <= 1; ++loadAll) {
    SCOPED_TRACE(loadAll);
    const char* zeroName = loadAll ? "mz" : "fz";
    const char* spaceName = loadAll ? "ms" : "fs";
    create(zeroName, {3, 2}, 0);
    create(spaceName, {3, 2}, ' ');
    int z = open(zeroName, loadAll), s = open(spaceName, loadAll);
    char buf[4] = {};
    EXPECT_EQ(db_get_field(z, 1, 0, buf, 3), -9);  // no record yet
    ASSERT_EQ(insert(z, {"abc", "de"}), 1);
    ASSERT_EQ(insert(s, {"abc", "de"}), 1);
    EXPECT_EQ(db_set_field(z, 1, 0, "x", 1), 0);
    EXPECT_EQ(db_get_field(z, 1, 0, buf, 3), 0);
    EXPECT_EQ(std::string(buf, 3), std::string("x\0\0", 3));
    EXPECT_EQ(db_clear_field(s, 1, 0), 0);
    EXPECT_EQ(db_get_field(s, 1, 0, buf, 3), 0);
    EXPECT_EQ(std::string(buf, 3), loadAll ? std::string(3, '\0') : std::string("   "));
    EXPECT_EQ(db_set_field(z, 1, 0, "wxyz", 4), -1);
    EXPECT_EQ(db_set_field(z, 1, 2, "w", 1), -1);
    EXPECT_EQ(db_set_field(z, 2, 0, "w", 1), -9);
    EXPECT_EQ(db_get_field(z, 1, 0, buf, 2), -18);
    int32_t sizes[2];
    EXPECT_EQ(db_get_field_sizes(z, sizes, 1), -18);
    EXPECT_EQ(db_get_field_sizes(z, sizes, 2), 0);
    EXPECT_EQ(db_get_field_count(z), 2);
    EXPECT_EQ(db_close(z), 0);
    EXPECT_EQ(db_close(s), 0);
  }
}

TEST_F(Db, TransactionsAndLocks) {
  for (int loadAll = 0; loadAll <= 1; ++loadAll) {
    SCOPED_TRACE(loadAll);
    const char* name = loadAll ? "mem" : "file";
    create(name, {4}, 0, 2);
    int h = open(name, loadAll);
    ASSERT_EQ(insert(h, {"a"}), 1);
    ASSERT_EQ(db_flush(h), 0);
    std::string before = bytes(std::string("db/") + name);
    EXPECT_EQ(db_commit(h), -23);
    EXPECT_EQ(db_begin_transaction(h), 0);
    EXPECT_EQ(db_begin_transaction(h), -5);
    EXPECT_EQ(insert(h, {"b"}), 2);
    EXPECT_EQ(db_get_record_count(h), 1);  // the handle itself is as before
    EXPECT_EQ(db_record_exists(h, 1), 1);
    EXPECT_EQ(db_record_exists(h, 2), -23);
    EXPECT_EQ(db_create_index(h, 0), -1);
    EXPECT_EQ(db_rollback(h), 0);
    EXPECT_EQ(db_get_record_count(h), 1);
    EXPECT_EQ(bytes(std::string("db/") + name), before);
    EXPECT_EQ(db_begin_transaction(h), 0);
    EXPECT_EQ(insert(h, {"b"}), 2);  // the same id again
    EXPECT_EQ(bytes(std::string("db/") + name), before);  // nothing written before commit
    EXPECT_EQ(db_commit(h), 0);
    EXPECT_EQ(db_get_record_count(h), 2);
    if (!loadAll) {
      EXPECT_EQ(bytes(std::string("db/") + name).size(), 107u + 2 * 8);
    }
    EXPECT_EQ(db_begin_transaction(h), 0);
    EXPECT_EQ(db_commit(h), 0);  // nothing changed
    EXPECT_EQ(db_rollback(h), -23);
    char rec[4];
    EXPECT_EQ(db_read_record(h, 2, rec, 4), 0);
    EXPECT_EQ(rec[0], 'b');

    // Locks: owner B opens the public database with its own handle.
    int b = open(name, loadAll, "B", 2);
    ASSERT_GT(b, 0);
    ASSERT_NE(b, h);
    EXPECT_EQ(db_lock(h, 3), -9);
    EXPECT_EQ(db_unlock(b), -23);
    EXPECT_EQ(db_lock(h, 2), 0);
    EXPECT_EQ(db_lock(h, 2), -5);
    EXPECT_EQ(db_lock(b, 2), -1);
    EXPECT_EQ(db_lock(b, 1), -1);  // may not turn another owner's exclusive lock into a shared one
    EXPECT_EQ(db_get_lock_mode(b), 2);
    db_lock_t lock{};
    EXPECT_EQ(db_get_lock(b, &lock), 0);  // asked by a handle that does not hold it
    EXPECT_EQ(lock.name, name);
    EXPECT_EQ(lock.holders, std::vector<std::string>{kOwner});
    EXPECT_EQ(lock.mode, 2);
    EXPECT_EQ(lock.holderCount, 1);
    EXPECT_EQ(db_get_lock(b, nullptr), -9);
    EXPECT_EQ(db_get_lock(0, &lock), -2);
    EXPECT_EQ(db_can_read(b), 0);
    EXPECT_EQ(db_can_write(b), 0);
    EXPECT_EQ(db_read_record(b, 1, rec, 4), -1);
    EXPECT_EQ(insert(b, {"c"}), -1);
    EXPECT_EQ(db_insert_record(b, "cccc", 4), -22);
    EXPECT_EQ(db_can_read(h), 1);
    EXPECT_EQ(db_can_write(h), 1);
    EXPECT_EQ(db_unlock(h), 0);
    EXPECT_EQ(db_lock(h, 1), 0);
    EXPECT_EQ(db_can_lock(h), 0);
    EXPECT_EQ(db_can_lock(b), 1);
    EXPECT_EQ(db_can_write(h), 0);
    EXPECT_EQ(db_can_read(h), 1);
    EXPECT_EQ(db_can_read(b), 0);
    EXPECT_EQ(db_lock(b, 1), 0);
    EXPECT_EQ(db_can_read(b), 1);
    ASSERT_EQ(db_get_lock(h, &lock), 0);
    EXPECT_EQ(lock.holders, (std::vector<std::string>{kOwner, "B"}));
    EXPECT_EQ(lock.mode, 1);
    EXPECT_EQ(lock.holderCount, 2);
    EXPECT_EQ(db_close(b), 0);  // releases B's share
    ASSERT_EQ(db_get_lock(h, &lock), 0);
    EXPECT_EQ(lock.holderCount, 1);
    EXPECT_EQ(db_unlock(h), 0);
    EXPECT_EQ(db_get_lock(h, &lock), -23);
    EXPECT_EQ(db_close(h), 0);
    EXPECT_EQ(db_delete(name, 1, kOwner), 0);
  }
}

// Runs the format script; its output lines (name, id, record hex) as a list.
std::vector<std::vector<std::string>> runFormatScript(const std::string& args) {
  std::string cmd = std::string(WIDGETDB_PYTHON) + " " + WIDGETDB_SCRIPTS + "/widgetdb_format.py " + args;
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<std::vector<std::string>> lines;
  if (!p) return lines;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    std::istringstream in(buf);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    lines.push_back(words);
  }
  EXPECT_EQ(pclose(p), 0) << cmd;
  return lines;
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST_F(Db, FormatMatchesIndependentWriter) {
  // The engine writes the fixtures: fields of 10 and 20 with fill '*' and a 32-character name,
  // record 5 deleted in file mode; a public one-field database in a widget folder, load-all.
  const char* name32 = "abcdefghijklmnopqrstuvwxyz012345";
  int32_t big[] = {10, 20}, small[] = {3};
  ASSERT_EQ(db_create(name32, 2, big, 1, '*', kOwner, "db"), 0);
  ASSERT_EQ(db_create("small", 1, small, 2, 0, kOwner, "db/wid"), 0);
  int h = open(name32, 0);
  for (int i = 1; i <= 5; ++i) {
    std::string r = "r" + std::to_string(i), v = "value " + std::to_string(i);
    ASSERT_EQ(insert(h, {r.c_str(), v.c_str()}), i);
  }
  ASSERT_EQ(db_delete_record(h, 5), 0);
  ASSERT_EQ(db_close(h), 0);
  h = open("small", 1);
  ASSERT_EQ(insert(h, {"ab"}), 1);
  ASSERT_EQ(insert(h, {"xyz"}), 2);
  ASSERT_EQ(db_flush(h), 0);  // a deleted slot keeps the bytes it had in the file
  ASSERT_EQ(db_delete_record(h, 1), 0);
  ASSERT_EQ(db_close(h), 0);
  std::string out = root_ + "/python";
  runFormatScript("write " + out);
  for (const std::string& f : std::vector<std::string>{"DBPool.txt", "db/wid/small", std::string("db/") + name32})
    EXPECT_EQ(hex(bytes(f)), hex(hs_test::readFile(out + "/" + f))) << f;

  // The script's own files open in the engine with the same records.
  db_shutdown();
  freshRoot();
  char native[300];
  ASSERT_EQ(TFS_GetSystemAbsPath("/", native, sizeof native), 1);
  auto expected = runFormatScript("write " + root_ + "/fs" + native + " alt");
  ASSERT_EQ(expected.size(), 3u);
  ASSERT_EQ(db_init(), 0);
  for (const auto& line : expected) {
    int x = db_open(line[0].c_str(), 1, line[0] == "other" ? 1 : 4, 1, kOwner);
    ASSERT_GT(x, 0) << line[0];
    std::string rec(static_cast<size_t>(db_get_record_size(x)), '\0');
    EXPECT_EQ(db_read_record(x, std::stoi(line[1]), &rec[0], static_cast<int>(rec.size())), 0);
    EXPECT_EQ(hex(rec), line[2]) << line[0] << " " << line[1];
  }
  int x = db_open("other", 0, 1, 1, kOwner);
  int32_t ids[4];
  EXPECT_EQ(db_get_all_record_ids(x, ids, 4), 2);
  EXPECT_EQ(Ids(ids, ids + 2), (Ids{1, 4}));
  EXPECT_EQ(db_get_fill_byte(x), ' ');
}

TEST_F(Db, KoreanCollationAgainstPythonCodecs) {
  // The same characters as the script: digits, Latin letters, the Hangul letters, all 2,350
  // syllables and three other characters; sorted by the engine with either comparator.
  std::vector<std::string> chars;
  for (char c = '0'; c <= '9'; ++c) chars.emplace_back(1, c);
  for (char c = 'A'; c <= 'Z'; ++c) chars.emplace_back(1, c);
  for (char c = 'a'; c <= 'z'; ++c) chars.emplace_back(1, c);
  for (int c = 0xA1; c < 0xD4; ++c) chars.push_back(std::string("\xA4") + static_cast<char>(c));
  for (int b1 = 0xB0; b1 < 0xC9; ++b1)
    for (int b2 = 0xA1; b2 < 0xFF; ++b2) chars.push_back(std::string(1, static_cast<char>(b1)) + static_cast<char>(b2));
  for (const char* other : {"#", "~", "\xA1\xA2"}) chars.emplace_back(other);
  create("ko", {2});
  int h = open("ko", 1);
  // Inserted in a scrambled order so that the sort does the work.
  std::vector<std::string> inserted;
  for (size_t i = 0; i < chars.size(); ++i) inserted.push_back(chars[(i * 7919) % chars.size()]);
  for (const std::string& c : inserted) ASSERT_GT(db_insert_record(h, (c + std::string(2 - c.size(), '\0')).data(), 2), 0);
  std::ofstream out(root_ + "/collation.txt");
  for (int descending = 0; descending <= 1; ++descending) {
    std::vector<int32_t> ids(chars.size());
    ASSERT_EQ(db_sort_records(h, 0, ids.data(), static_cast<int>(ids.size()),
                              descending ? ksc_compare_descending : ksc_compare_ascending, nullptr),
              static_cast<int>(chars.size()));
    out << (descending ? "desc" : "asc");
    for (int32_t id : ids) out << " " << hex(inserted[static_cast<size_t>(id - 1)]);
    out << "\n";
  }
  out.close();
  EXPECT_EQ(std::system((std::string(WIDGETDB_PYTHON) + " " + WIDGETDB_SCRIPTS + "/widgetdb_collation.py " + root_ +
                         "/collation.txt")
                            .c_str()),
            0);
}

// The database files below a host folder, as "db/..." paths.
void filesBelow(const std::string& hostDir, const std::string& prefix, std::set<std::string>* out) {
  for (const auto& e : std::filesystem::directory_iterator(hostDir)) {
    std::string name = prefix + "/" + e.path().filename().string();
    if (e.is_directory())
      filesBelow(e.path().string(), name, out);
    else
      out->insert(name);
  }
}

// Starts the crash worker with a seed and, unless null, a mode; *readEnd gets the pipe it writes.
pid_t startWorker(const std::string& seed, const char* mode, int* readEnd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execl(WIDGETDB_CRASH_WORKER, WIDGETDB_CRASH_WORKER, seed.c_str(), fd.c_str(), mode, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  *readEnd = fds[0];
  return pid;
}

// The paths ("folder/name") the pool file lists and the files below "db", which must agree.
void expectPoolListsTheFiles(const std::string& area, std::set<std::string>* listed, int round) {
  std::string pool = hs_test::readFile(area + "DBPool.txt");
  ASSERT_GE(pool.size(), 4u) << round;
  std::set<std::string> files;
  for (size_t at = 4; at < pool.size();) {
    size_t a = pool.find('^', at), b = pool.find('^', a + 1);
    ASSERT_NE(b, std::string::npos) << round;
    listed->insert(pool.substr(at, a - at) + pool.substr(a + 1, b - a - 1));
    at = b + 1;
  }
  EXPECT_EQ(static_cast<size_t>(static_cast<unsigned char>(pool[0])), listed->size()) << round;
  if (std::filesystem::exists(area + "db")) filesBelow(area + "db", "db", &files);
  EXPECT_EQ(*listed, files) << round;
}

TEST_F(Db, SurvivesKillsAtRandomMoments) {
  db_shutdown();
  char native[300];
  ASSERT_EQ(TFS_GetSystemAbsPath("/", native, sizeof native), 1);
  std::string area = root_ + "/fs" + native;
  int cutWrites = 0, seen = 0;
  for (int round = 0; round < 16; ++round) {
    int ready = -1;
    pid_t pid = startWorker(std::to_string(round + 1), nullptr, &ready);
    ASSERT_GT(pid, 0);
    char byte = 0;
    EXPECT_EQ(read(ready, &byte, 1), 1);  // the worker has started
    close(ready);
    usleep(static_cast<useconds_t>(2000 + (round * 37813) % 90000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the worker ended by itself: " << status;
    if (wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP) == 0) ++cutWrites;

    ASSERT_EQ(db_init(), 0);
    // The pool lists exactly the databases whose files exist, and each opens and deletes.
    std::set<std::string> listed;
    expectPoolListsTheFiles(area, &listed, round);
    seen += static_cast<int>(listed.size());
    for (const std::string& path : listed) {
      std::string name = path.substr(path.rfind('/') + 1);
      int h = db_open(name.c_str(), round % 2, 1, 0, kOwner);
      EXPECT_GT(h, 0) << round << " " << name;
      if (h > 0) {
        EXPECT_EQ(db_close(h), 0);
      }
      if (round % 3 == 0) {
        EXPECT_EQ(db_delete(name.c_str(), 1, kOwner), 0) << round << " " << name;
      }
    }
    ASSERT_EQ(db_shutdown(), 0);
    wpfile_remove(kWidgetDbMarker, WPFILE_AREA_APP);
  }
  RecordProperty("cut_writes", cutWrites);
  EXPECT_GT(seen, 0);  // the worker got far enough to leave databases behind
  ASSERT_EQ(db_init(), 0);
}

// A worker that only creates databases is killed while it writes the pool (each creation
// writes the pool, and most of a creation's time goes there): after each kill, every database
// whose creation had returned is listed, and so is every file the cut creation left.
TEST_F(Db, KillsDuringPoolWritesLoseNoDatabase) {
  db_shutdown();
  char native[300];
  ASSERT_EQ(TFS_GetSystemAbsPath("/", native, sizeof native), 1);
  std::string area = root_ + "/fs" + native;
  std::set<std::string> made;
  int cutPools = 0;
  for (int round = 0; round < 12; ++round) {
    int names = -1;
    pid_t pid = startWorker("1", "pool", &names);
    ASSERT_GT(pid, 0);
    FILE* in = fdopen(names, "r");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(std::fgetc(in), 'r');  // the worker has started
    char line[64];
    // A few creations of this round, timed; then the kill a part of one creation's time into
    // the next one, where its pool is written.
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration creation{};
    for (int seen = 0; seen < 2 + round % 3 && std::fgets(line, sizeof line, in); ++seen) {
      made.insert(std::string(line, std::strcspn(line, "\n")));
      auto now = std::chrono::steady_clock::now();
      creation = now - last;
      last = now;
    }
    std::this_thread::sleep_for(creation * (3 + round % 7) / 10);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the worker ended by itself: " << status;
    while (std::fgets(line, sizeof line, in)) made.insert(std::string(line, std::strcspn(line, "\n")));
    std::fclose(in);
    if (wpfile_exists("DBPool.tmp", WPFILE_AREA_APP) == 0 || wpfile_exists("DBPool.txt", WPFILE_AREA_APP) != 0)
      ++cutPools;

    ASSERT_EQ(db_init(), 0);
    for (const std::string& name : made) EXPECT_EQ(db_exists(name.c_str()), 1) << round << " " << name;
    std::set<std::string> listed;
    expectPoolListsTheFiles(area, &listed, round);
    for (const std::string& path : listed) made.insert(path.substr(path.rfind('/') + 1));
    ASSERT_EQ(db_shutdown(), 0);
    wpfile_remove(kWidgetDbMarker, WPFILE_AREA_APP);
  }
  RecordProperty("cut_pool_writes", cutPools);
  EXPECT_GT(cutPools, 0) << "no kill landed in a pool write";
  ASSERT_EQ(db_init(), 0);
}

// A worker rewrites every record of a load-all database and flushes, again and again, and is killed in the middle
// of a flush: the database then holds one flush's records whole, never a record or a set of records cut between two.
TEST_F(Db, KillsDuringLoadAllFlushesLeaveOneFlushWhole) {
  db_shutdown();
  int cut = 0;
  for (int round = 0; round < 10; ++round) {
    int flushes = -1;
    pid_t pid = startWorker(std::to_string(round + 1), "flush", &flushes);
    ASSERT_GT(pid, 0);
    char byte = 0;
    ASSERT_EQ(read(flushes, &byte, 1), 1);  // started
    // A few whole flushes, timed; then the kill a part of one flush's time into the next.
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration flush{};
    for (int seen = 0; seen < 2 + round % 3; ++seen) {
      ASSERT_EQ(read(flushes, &byte, 1), 1);
      auto now = std::chrono::steady_clock::now();
      flush = now - last;
      last = now;
    }
    std::this_thread::sleep_for(flush * (2 + round % 7) / 10);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(flushes);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the worker ended by itself: " << status;

    ASSERT_EQ(db_init(), 0);
    int h = db_open("f", 0, 1, 1, kOwner);
    ASSERT_GT(h, 0) << round;
    ASSERT_EQ(db_get_record_count(h), 3000) << round;
    std::set<char> letters;
    for (int id = 1; id <= 3000; ++id) {
      char record[59] = {};
      ASSERT_GE(db_read_record(h, id, record, sizeof record), 0) << round << " " << id;
      std::set<char> inRecord(record, record + sizeof record);
      EXPECT_EQ(inRecord.size(), 1u) << "record " << id << " cut in round " << round;
      letters.insert(inRecord.begin(), inRecord.end());
    }
    EXPECT_EQ(letters.size(), 1u) << "records of two flushes in round " << round;
    if (letters.size() != 1) ++cut;
    EXPECT_EQ(db_close(h), 0);
    ASSERT_EQ(db_shutdown(), 0);
    wpfile_remove(kWidgetDbMarker, WPFILE_AREA_APP);
  }
  RecordProperty("cut_flushes", cut);
  ASSERT_EQ(db_init(), 0);
}

// The engine port's memory and string functions: the standard results, and nothing done with null.
TEST(DbPort, MemoryAndStringFunctions) {
  char a[8] = "abcdef", b[8] = {};
  EXPECT_EQ(dbport_memcpy(b, a, 4), b);
  EXPECT_EQ(std::string(b), "abcd");
  EXPECT_EQ(dbport_memcpy(nullptr, a, 4), nullptr);
  EXPECT_EQ(dbport_memcpy(b, nullptr, 4), b);
  EXPECT_EQ(std::string(b), "abcd");
  EXPECT_EQ(dbport_memset(b + 1, 'z', 2), b + 1);
  EXPECT_EQ(std::string(b), "azzd");
  EXPECT_EQ(dbport_memset(nullptr, 'z', 2), nullptr);
  const struct {
    const void* x;
    const void* y;
    size_t n;
    int sign;
  } blocks[] = {{"ab", "ab", 2, 0}, {"ab", "ac", 2, -1}, {"\xff", "\x01", 1, 1}, {"ab", "ac", 1, 0},
                {nullptr, "a", 1, -1}, {"a", nullptr, 1, 1}, {nullptr, nullptr, 1, 0}, {nullptr, "a", 0, 0}};
  for (const auto& c : blocks) {
    int r = dbport_memcmp(c.x, c.y, c.n);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.n;
  }
  const struct {
    const char* x;
    const char* y;
    int sign;
  } texts[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"b", "abc", 1}, {"\xb0\xa1", "z", 1},
               {nullptr, "", 0}, {nullptr, "a", -1}, {"a", nullptr, 1}};
  for (const auto& c : texts) {
    int r = dbport_strcmp(c.x, c.y);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.x ? c.x : "null") << " " << (c.y ? c.y : "null");
  }
  EXPECT_EQ(dbport_strlen("\xb0\xa1x"), 3u);
  EXPECT_EQ(dbport_strlen(""), 0u);
  EXPECT_EQ(dbport_strlen(nullptr), 0u);
}

// ---- The widget database layer: one start per process, so one test each. ----

TEST(WidgetDb, LayerTableMarkerAndFolders) {
  freshRoot();
  ASSERT_EQ(widgetdb_init(), 0);
  EXPECT_EQ(widgetdb_init(), -1);
  int32_t sizes[] = {8};
  std::string id28(28, 'w');
  EXPECT_EQ(widgetdb_create("long", 1, sizes, id28.c_str()), 0);
  EXPECT_EQ(widgetdb_create("longer", 1, sizes, (id28 + "w").c_str()), -9);
  EXPECT_EQ(widgetdb_create("bad", 1, sizes, "../x"), -9);
  EXPECT_EQ(widgetdb_create("bad", 1, sizes, "a/b"), -9);
  db_desc_t d{};
  ASSERT_EQ(storage_read_header_by_name("long", &d), 0);
  EXPECT_EQ(std::string(d.folder), "db/" + id28 + "/");
  EXPECT_EQ(wpfile_is_dir(("db/" + id28).c_str(), WPFILE_AREA_APP), 1);

  ASSERT_EQ(widgetdb_create("shared", 1, sizes, nullptr), 0);
  int h = openWidgetDatabase("shared", 0, 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(openWidgetDatabase("shared", 1, 1), h);
  EXPECT_EQ(widgetdb_open("shared", 0, 0), h);
  // The marker stands for a batch of writes: from a handle's first write until it is at rest.
  EXPECT_EQ(widgetdb_insert_record(h, "1", 1), -18);  // a refused first write starts no batch
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), -1);
  EXPECT_EQ(widgetdb_insert_record(h, "12345678", 8), 1);
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), 0);
  EXPECT_EQ(widgetdb_insert_record(h, "1", 1), -18);
  EXPECT_EQ(widgetdb_update_record(h, 1, "87654321", 8), 0);
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), 0);
  EXPECT_EQ(widgetdb_flush(h), 0);
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), -1);
  EXPECT_EQ(widgetdb_delete_record(h, 1), 0);
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), 0);
  EXPECT_EQ(widgetdb_close(h), 0);
  EXPECT_EQ(widgetdb_close(h), 0);
  EXPECT_EQ(db_find_handle(h) != nullptr, true);
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), 0);  // still open
  EXPECT_EQ(widgetdb_close(h), 0);
  EXPECT_EQ(db_find_handle(h), nullptr);
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), -1);
  EXPECT_EQ(widgetdb_close(h), -1);

  // Nine databases grow the table from 8 to 16.
  EXPECT_EQ(widgetdb_table_capacity(), 8);
  std::vector<int> handles;
  for (int i = 0; i < 9; ++i) {
    std::string name = "t" + std::to_string(i);
    ASSERT_EQ(widgetdb_create(name.c_str(), 1, sizes, "wid"), 0);
    handles.push_back(openWidgetDatabase(name.c_str(), 0, 0));
    EXPECT_GT(handles.back(), 0);
  }
  EXPECT_EQ(widgetdb_table_capacity(), 16);
  EXPECT_EQ(widgetdb_table_used(), 9);
  for (int x : handles) EXPECT_EQ(widgetdb_close(x), 0);
  char list[256];
  EXPECT_EQ(widgetdb_list(list, sizeof list), 11);
  EXPECT_EQ(widgetdb_remove("t0"), 0);
  EXPECT_EQ(widgetdb_exists("t0"), 0);
  EXPECT_EQ(widgetdb_exists("t1"), 1);
  // Purging a widget's folder deletes its databases and the folder; a kept widget keeps it.
  EXPECT_EQ(widgetdb_purge_if_absent("wid", "db/wid"), 0);
  EXPECT_EQ(widgetdb_exists("t1"), 1);
  EXPECT_EQ(widgetdb_purge_folder("db/wid"), 0);
  EXPECT_EQ(widgetdb_exists("t1"), 0);
  EXPECT_EQ(widgetdb_exists("t8"), 0);
  EXPECT_EQ(wpfile_is_dir("db/wid", WPFILE_AREA_APP), 0);

  // Collated sorting: "DESCENT" puts vowel letters, digits, Latin letters, Hangul, others.
  int32_t two[] = {4};
  ASSERT_EQ(widgetdb_create("ko", 1, two, nullptr), 0);
  int k = openWidgetDatabase("ko", 1, 0);
  const char* values[] = {"\xA4\xBF", "7", "Q", "\xB0\xA1", "\xA4\xA1", "#"};
  for (const char* v : values) ASSERT_GT(widgetdb_insert_record(k, std::string(v).append(4 - std::strlen(v), '\0').data(), 4), 0);
  int32_t ids[8];
  ASSERT_EQ(widgetdb_sort_collated(k, 0, ids, 8, "DESCENT"), 6);
  EXPECT_EQ(Ids(ids, ids + 6), (Ids{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(widgetdb_sort_collated(k, 0, ids, 8, "ASCENT"), 6);
  EXPECT_EQ(Ids(ids, ids + 6), (Ids{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(widgetdb_close(k), 0);
  EXPECT_LT(ksc_compare_ascending("\xA4\xA1", "\xB0\xA1", 2), 0);
  EXPECT_LT(ksc_compare_ascending("\xB0\xA1", "A", 2), 0);
  EXPECT_EQ(ksc_compare_ascending("ab", "ac", 1), 0);
  // A lead byte before the end counts as the end.
  EXPECT_EQ(ksc_compare_ascending("a\xB0", "a", 8), 0);
  EXPECT_EQ(widgetdb_shutdown(), 0);
  EXPECT_EQ(widgetdb_table_capacity(), 0);
}

// Two handles write: the marker goes with the last of them, and a stop brings every batch to rest.
TEST(WidgetDb, MarkerSpansTheWritersOfABatch) {
  freshRoot();
  ASSERT_EQ(widgetdb_init(), 0);
  int32_t sizes[] = {4};
  ASSERT_EQ(widgetdb_create("x", 1, sizes, nullptr), 0);
  ASSERT_EQ(widgetdb_create("y", 1, sizes, "w"), 0);
  int x = openWidgetDatabase("x", 0, 0), y = openWidgetDatabase("y", 1, 0);
  ASSERT_GT(x, 0);
  ASSERT_GT(y, 0);
  EXPECT_EQ(widgetdb_insert_record(x, "abcd", 4), 1);
  EXPECT_EQ(widgetdb_insert_record(y, "abcd", 4), 1);
  EXPECT_EQ(widgetdb_close(x), 0);
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), 0);  // y's changes are in memory only
  EXPECT_EQ(widgetdb_delete_all_records(y), 0);
  EXPECT_EQ(widgetdb_shutdown(), 0);
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), -1);
}

// A database whose header is damaged in any way (or names another owner, or counts itself
// open) is removed by name through the layer and can be made again; one in use is kept.
TEST(WidgetDb, DamagedDatabasesAreRemovedByName) {
  freshRoot();
  ASSERT_EQ(widgetdb_init(), 0);
  int32_t sizes[] = {10, 20};
  const int n = 2, tail = dbfile::kOffsetFieldSizes + 4 * n;
  const struct {
    const char* what;
    size_t offset;
    std::string bytes;
  } damage[] = {
      {"header length", 0, std::string("\x6e", 1)},
      {"folder text", dbfile::kOffsetFolder, "xx/"},
      {"name", dbfile::kOffsetName, "other"},
      {"owner", dbfile::kOffsetOwner, "SOMEONE"},
      {"record size", dbfile::kOffsetRecordSize, std::string("\x1f", 1)},
      {"no fields", dbfile::kOffsetFieldCount, std::string("\0", 1)},
      {"field size 0", dbfile::kOffsetFieldSizes, std::string("\0", 1)},
      {"access type", tail + dbfile::kAfterSizesAccess, std::string("\x05", 1)},
      {"public of another owner", tail + dbfile::kAfterSizesAccess, std::string("\x02", 1)},
      {"open count", tail + dbfile::kAfterSizesOpenCount, std::string("\x07", 1)},
      {"slot count", tail + dbfile::kAfterSizesSlotCount, std::string("\x09", 1)},
      {"live count", tail + dbfile::kAfterSizesLiveCount, std::string("\x09", 1)},
      {"cut short", 60, ""},
      {"empty", 0, ""},
  };
  for (const auto& d : damage) {
    SCOPED_TRACE(d.what);
    const char* widget = std::strcmp(d.what, "name") == 0 ? "w" : nullptr;
    ASSERT_EQ(widgetdb_create("dmg", 2, sizes, widget), 0);
    int h = openWidgetDatabase("dmg", 0, 0);
    ASSERT_GT(h, 0);
    ASSERT_EQ(widgetdb_insert_record(h, std::string(30, 'r').data(), 30), 1);
    ASSERT_EQ(widgetdb_close(h), 0);
    std::string path = widget ? "db/w/dmg" : "db/dmg";
    int64_t size = wpfile_get_size(path.c_str(), WPFILE_AREA_APP);
    std::string image(static_cast<size_t>(size), '\0');
    int f = wpfile_open(path.c_str(), WPFILE_READ, WPFILE_AREA_APP);
    ASSERT_EQ(wpfile_read(f, &image[0], static_cast<int>(size)), size);
    wpfile_close(f);
    if (d.bytes.empty())
      image.resize(d.offset);
    else
      image.replace(d.offset, d.bytes.size(), d.bytes);
    if (std::strcmp(d.what, "public of another owner") == 0) image.replace(dbfile::kOffsetOwner, 7, "SOMEONE");
    f = wpfile_open(path.c_str(), WPFILE_WRITE, WPFILE_AREA_APP);
    if (!image.empty()) {
      ASSERT_EQ(wpfile_write(f, image.data(), static_cast<int>(image.size())), static_cast<int>(image.size()));
    }
    wpfile_close(f);

    EXPECT_EQ(widgetdb_remove("dmg"), 0);
    EXPECT_EQ(widgetdb_exists("dmg"), 0);
    EXPECT_EQ(wpfile_exists(path.c_str(), WPFILE_AREA_APP), -1);
    ASSERT_EQ(widgetdb_create("dmg", 2, sizes, widget), 0);
    h = openWidgetDatabase("dmg", 1, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(widgetdb_get_record_count(h), 0);
    EXPECT_EQ(widgetdb_remove("dmg"), -1);  // in use
    EXPECT_EQ(widgetdb_close(h), 0);
    EXPECT_EQ(widgetdb_remove("dmg"), 0);
  }
  EXPECT_EQ(widgetdb_remove("dmg"), -12);
  EXPECT_EQ(widgetdb_shutdown(), 0);
}

// A folder standing at a database's path, whether the pool names it or not, is a damaged database: it exists,
// does not open, is removed by name with what it holds, and the database can then be made again.
TEST(WidgetDb, AFolderAtADatabasesPathIsRemovedByName) {
  int32_t sizes[] = {10, 20};
  freshRoot();
  ASSERT_EQ(widgetdb_init(), 0);
  for (bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "named by the pool" : "named by no pool entry");
    ASSERT_EQ(db_shutdown(), 0);
    freshRoot();
    ASSERT_EQ(db_init(), 0);
    if (listed) {
      ASSERT_EQ(widgetdb_create("w1_memo", 2, sizes, "w1"), 0);
      ASSERT_EQ(wpfile_remove("db/w1/w1_memo", WPFILE_AREA_APP), 0);
    } else {
      for (const char* folder : {"db", "db/w1"})
        if (wpfile_exists(folder, WPFILE_AREA_APP) != 0) ASSERT_EQ(wpfile_mkdir(folder, WPFILE_AREA_APP), 0);
    }
    ASSERT_EQ(wpfile_mkdir("db/w1/w1_memo", WPFILE_AREA_APP), 0);
    int f = wpfile_open("db/w1/w1_memo/inside", WPFILE_WRITE, WPFILE_AREA_APP);
    ASSERT_GT(f, 0);
    wpfile_close(f);
    // The engine's next start.
    ASSERT_EQ(db_shutdown(), 0);
    ASSERT_EQ(db_init(), 0);

    EXPECT_EQ(widgetdb_exists("w1_memo"), 1);
    EXPECT_LT(openWidgetDatabase("w1_memo", 0, 0), 0);
    EXPECT_EQ(widgetdb_create("w1_memo", 2, sizes, "w1"), DB_ERR_EXISTS);
    EXPECT_EQ(widgetdb_remove("w1_memo"), 0);
    EXPECT_EQ(wpfile_exists("db/w1/w1_memo", WPFILE_AREA_APP), -1);
    EXPECT_EQ(widgetdb_exists("w1_memo"), 0);
    ASSERT_EQ(widgetdb_create("w1_memo", 2, sizes, "w1"), 0);
    int h = openWidgetDatabase("w1_memo", 0, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(widgetdb_close(h), 0);
    EXPECT_EQ(widgetdb_remove("w1_memo"), 0);
  }
  EXPECT_EQ(widgetdb_shutdown(), 0);
}

}  // namespace
