// The widget database engine beside SQLite doing the same work with prepared statements: insert
// 10,000 records, read each by id, update each, search by a field, delete each. The engine
// works in file mode (every change reaches the file at once), as the script DB object uses it;
// SQLite commits every statement on its own, without syncing to the disk (neither does the
// engine). Two more pairs: the widget database layer's inserts (the path the script DB object
// takes, with its write marker) beside the same SQLite inserts, and a sort of the 10,000
// records by a field beside SQLite's ORDER BY.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_pairs.h"
#include "varn_fs.h"
#include "widgetdb.h"
#include "wpfile.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kSearches = 10;

std::string keyOf(int i) {
  char key[9];
  std::snprintf(key, sizeof key, "k%07d", i);
  return key;
}

// A handset root of its own, made by handsetctl from the build's image, with the program's folder
// (area 1) in it.
void setUp() {
  static bool ready = [] {
    std::string root = std::filesystem::temp_directory_path() / ("widgetdb_bench." + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::string create = std::string("'") + WIDGETDB_BENCH_HANDSETCTL + "' --root '" + root + "' create --image '" +
                         WIDGETDB_BENCH_IMAGE + "' >/dev/null";
    if (std::system(create.c_str()) != 0) return false;
    static const std::string made = root;
    std::atexit([] { std::filesystem::remove_all(made); });
    setenv("VARN_HANDSET_ROOT", root.c_str(), 1);
    char native[300];
    if (TFS_GetSystemAbsPath("/", native, sizeof native) == 1) std::filesystem::create_directories(root + "/fs" + native);
    return widgetdb_init() == 0;  // starts the engine too
  }();
  if (!ready) std::abort();
}

// A fresh SQLite database of the bench's table, committing without syncing, as the engine writes.
sqlite3* openSqlite(const std::string& path) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"
                   "CREATE TABLE r(id INTEGER PRIMARY KEY, k TEXT, v TEXT);",
               nullptr, nullptr, nullptr);
  return db;
}

// The record of index i: its 8-byte key, then a 32-byte text.
void recordOf(int i, char* record) {
  std::memcpy(record, keyOf(i).data(), 8);
  std::snprintf(record + 8, 32, "value of record %d", i);
}

// Keys in an order far from the ids' (i * 7919 modulo a prime above the count), so a sort moves them.
int scrambled(int i) { return static_cast<int>((static_cast<int64_t>(i) * 7919) % 10007); }

void BM_widgetdb(benchmark::State& state) {
  setUp();
  const int32_t sizes[] = {8, 32};
  char record[40] = {}, read[40];
  for (auto _ : state) {
    db_delete("bench", 1, kWidgetDbOwner);
    int created = db_create("bench", 2, sizes, 1, 0, kWidgetDbOwner, "db");
    if (created != 0) state.SkipWithError(("create " + std::to_string(created)).c_str());
    int h = db_open("bench", 0, 1, 0, kWidgetDbOwner);
    for (int i = 0; i < kRecords; ++i) {
      recordOf(i, record);
      if (db_insert_record(h, record, 40) != i + 1) state.SkipWithError("insert");
    }
    for (int id = 1; id <= kRecords; ++id)
      if (db_read_record(h, id, read, 40) != 0) state.SkipWithError("read");
    for (int id = 1; id <= kRecords; ++id) {
      std::memcpy(record, keyOf(id - 1).data(), 8);
      std::snprintf(record + 8, 32, "changed %d", id);
      db_update_record(h, id, record, 40);
    }
    static int32_t ids[kRecords];
    for (int s = 0; s < kSearches; ++s)
      if (db_search_records(h, 0, ids, kRecords, keyOf(s * 997).c_str(), 1) != 1) state.SkipWithError("search");
    for (int id = 1; id <= kRecords; ++id) db_delete_record(h, id);
    db_close(h);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_sqlite(benchmark::State& state) {
  std::string path = std::filesystem::temp_directory_path() / "widgetdb_bench.sqlite";
  for (auto _ : state) {
    sqlite3* db = openSqlite(path);
    sqlite3_stmt *insert, *select, *update, *search, *remove;
    sqlite3_prepare_v2(db, "INSERT INTO r(id, k, v) VALUES(?, ?, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "SELECT k, v FROM r WHERE id = ?", -1, &select, nullptr);
    sqlite3_prepare_v2(db, "UPDATE r SET k = ?, v = ? WHERE id = ?", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "SELECT id FROM r WHERE k = ?", -1, &search, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM r WHERE id = ?", -1, &remove, nullptr);
    char value[32];
    for (int i = 0; i < kRecords; ++i) {
      std::string key = keyOf(i);
      std::snprintf(value, sizeof value, "value of record %d", i);
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_text(insert, 2, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, value, -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert");
      sqlite3_reset(insert);
    }
    for (int id = 1; id <= kRecords; ++id) {
      sqlite3_bind_int(select, 1, id);
      if (sqlite3_step(select) != SQLITE_ROW) state.SkipWithError("read");
      benchmark::DoNotOptimize(sqlite3_column_text(select, 1));
      sqlite3_reset(select);
    }
    for (int id = 1; id <= kRecords; ++id) {
      std::string key = keyOf(id - 1);
      std::snprintf(value, sizeof value, "changed %d", id);
      sqlite3_bind_text(update, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(update, 2, value, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(update, 3, id);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    for (int s = 0; s < kSearches; ++s) {
      std::string key = keyOf(s * 997);
      sqlite3_bind_text(search, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(search) != SQLITE_ROW) state.SkipWithError("search");
      sqlite3_reset(search);
    }
    for (int id = 1; id <= kRecords; ++id) {
      sqlite3_bind_int(remove, 1, id);
      sqlite3_step(remove);
      sqlite3_reset(remove);
    }
    for (sqlite3_stmt* s : {insert, select, update, search, remove}) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  std::filesystem::remove(path);
}

// The layer's inserts into a new database in file mode, as a widget's script makes them.
void BM_widgetdb_layer_insert(benchmark::State& state) {
  setUp();
  const int32_t sizes[] = {8, 32};
  char record[40] = {};
  for (auto _ : state) {
    widgetdb_remove("layer");
    int created = widgetdb_create("layer", 2, sizes, "w");
    if (created != 0) state.SkipWithError(("create " + std::to_string(created)).c_str());
    int h = openWidgetDatabase("layer", 0, 0);
    for (int i = 0; i < kRecords; ++i) {
      recordOf(i, record);
      if (widgetdb_insert_record(h, record, 40) != i + 1) state.SkipWithError("insert");
    }
    widgetdb_close(h);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_sqlite_insert(benchmark::State& state) {
  std::string path = std::filesystem::temp_directory_path() / "widgetdb_bench_insert.sqlite";
  char record[40] = {};
  for (auto _ : state) {
    sqlite3* db = openSqlite(path);
    sqlite3_stmt* insert;
    sqlite3_prepare_v2(db, "INSERT INTO r(id, k, v) VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      recordOf(i, record);
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_text(insert, 2, record, 8, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, record + 8, -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// A sort of 10,000 records by their key field (file mode, the default comparator), the keys
// far from id order.
void BM_widgetdb_sort(benchmark::State& state) {
  setUp();
  const int32_t sizes[] = {8, 32};
  char record[40] = {};
  db_delete("sorted", 1, kWidgetDbOwner);
  db_create("sorted", 2, sizes, 1, 0, kWidgetDbOwner, "db");
  int h = db_open("sorted", 0, 1, 0, kWidgetDbOwner);
  for (int i = 0; i < kRecords; ++i) {
    recordOf(scrambled(i), record);
    db_insert_record(h, record, 40);
  }
  static int32_t ids[kRecords];
  for (auto _ : state)
    if (db_sort_records(h, 0, ids, kRecords, nullptr, nullptr) != kRecords) state.SkipWithError("sort");
  db_close(h);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_sqlite_order_by(benchmark::State& state) {
  std::string path = std::filesystem::temp_directory_path() / "widgetdb_bench_sort.sqlite";
  sqlite3* db = openSqlite(path);
  sqlite3_stmt *insert, *select;
  sqlite3_prepare_v2(db, "INSERT INTO r(id, k, v) VALUES(?, ?, ?)", -1, &insert, nullptr);
  char record[40] = {};
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < kRecords; ++i) {
    recordOf(scrambled(i), record);
    sqlite3_bind_int(insert, 1, i + 1);
    sqlite3_bind_text(insert, 2, record, 8, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, record + 8, -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db, "SELECT id FROM r ORDER BY k", -1, &select, nullptr);
  static int32_t ids[kRecords];
  for (auto _ : state) {
    int n = 0;
    while (sqlite3_step(select) == SQLITE_ROW) ids[n++ % kRecords] = sqlite3_column_int(select, 0);
    sqlite3_reset(select);
    benchmark::DoNotOptimize(ids);
    if (n != kRecords) state.SkipWithError("order by");
  }
  for (sqlite3_stmt* s : {insert, select}) sqlite3_finalize(s);
  sqlite3_close(db);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

BENCHMARK(BM_widgetdb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_widgetdb_layer_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_widgetdb_sort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_order_by)->Unit(benchmark::kMillisecond);
VARN_BENCH_PAIR("BM_widgetdb", "BM_sqlite", 2.0);
VARN_BENCH_PAIR("BM_widgetdb_layer_insert", "BM_sqlite_insert", 2.0);
VARN_BENCH_PAIR("BM_widgetdb_sort", "BM_sqlite_order_by", 2.0);
