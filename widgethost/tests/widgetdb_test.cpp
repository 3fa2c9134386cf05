// The widget database engine and layer on a fresh handset root: one table of cases per
// manager, the file format against an independent Python writer and reader, and the Korean
// collation against Python's codecs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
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
    EXPECT_EQ(db_close(b), 0);  // releases B's share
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

TEST_F(Db, SurvivesKillsAtRandomMoments) {
  db_shutdown();
  char native[300];
  ASSERT_EQ(TFS_GetSystemAbsPath("/", native, sizeof native), 1);
  std::string area = root_ + "/fs" + native;
  int cutWrites = 0, seen = 0;
  for (int round = 0; round < 16; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      std::string seed = std::to_string(round + 1), fd = std::to_string(ready[1]);
      execl(WIDGETDB_CRASH_WORKER, WIDGETDB_CRASH_WORKER, seed.c_str(), fd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);  // the worker has started
    close(ready[0]);
    usleep(static_cast<useconds_t>(2000 + (round * 37813) % 90000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the worker ended by itself: " << status;
    if (wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP) == 0) ++cutWrites;

    ASSERT_EQ(db_init(), 0);
    // The pool lists exactly the databases whose files exist, and each opens and deletes.
    std::string pool = hs_test::readFile(area + "DBPool.txt");
    ASSERT_GE(pool.size(), 4u);
    std::set<std::string> listed, files;
    size_t at = 4;
    while (at < pool.size()) {
      size_t a = pool.find('^', at), b = pool.find('^', a + 1);
      ASSERT_NE(b, std::string::npos) << round;
      listed.insert(pool.substr(at, a - at) + pool.substr(a + 1, b - a - 1));
      at = b + 1;
    }
    EXPECT_EQ(static_cast<size_t>(static_cast<unsigned char>(pool[0])), listed.size()) << round;
    if (std::filesystem::exists(area + "db")) filesBelow(area + "db", "db", &files);
    EXPECT_EQ(listed, files) << round;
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

// ---- The widget database layer: one start per process, so one test. ----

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
  EXPECT_EQ(widgetdb_insert_record(h, "12345678", 8), 1);
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), -1);
  EXPECT_EQ(widgetdb_insert_record(h, "1", 1), -18);  // refused, still no marker
  EXPECT_EQ(wpfile_exists(kWidgetDbMarker, WPFILE_AREA_APP), -1);
  EXPECT_EQ(widgetdb_close(h), 0);
  EXPECT_EQ(widgetdb_close(h), 0);
  EXPECT_EQ(db_find_handle(h) != nullptr, true);
  EXPECT_EQ(widgetdb_close(h), 0);
  EXPECT_EQ(db_find_handle(h), nullptr);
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

}  // namespace
