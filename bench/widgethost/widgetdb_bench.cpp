// The widget database engine beside SQLite doing the same work with prepared statements: insert
// 10,000 records, read each by id, update each, search by a field, delete each. The engine
// works in file mode (every change reaches the file at once), as the script DB object uses it;
// SQLite commits every statement on its own, without syncing to the disk (neither does the
// engine).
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
    return db_init() == 0;
  }();
  if (!ready) std::abort();
}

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
      std::string key = keyOf(i);
      std::memcpy(record, key.data(), 8);
      std::snprintf(record + 8, 32, "value of record %d", i);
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
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"
                     "CREATE TABLE r(id INTEGER PRIMARY KEY, k TEXT, v TEXT);",
                 nullptr, nullptr, nullptr);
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

}  // namespace

BENCHMARK(BM_widgetdb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite)->Unit(benchmark::kMillisecond);
VARN_BENCH_PAIR("BM_widgetdb", "BM_sqlite", 2.0);
