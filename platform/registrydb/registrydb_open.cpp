// The platform registry database's file: where it lies, how it is opened, and the schema a new one gets.
#include <cstdio>
#include <cstring>
#include <string>

#include "cebase.h"
#include "handset.h"
#include "registrydb_bind.h"
#include "varn_registrydb.h"
#include "virtual_path.h"

namespace varn {

namespace {

constexpr size_t kHomeBuffer = 512;

// Declared types as the database has always had them ("TEXT KEY" gives text
// affinity and no constraint).
const char* const kSchema[] = {
    "CREATE TABLE app_tbl (app_id TEXT PRIMARY KEY, ver TEXT, size TEXT, title TEXT, mainIcon TEXT, subIcon TEXT, "
    "vender TEXT, data_type TEXT, bin_fmt TEXT, player_ver TEXT, proxy_port TEXT, add_info TEXT, dright TEXT, "
    "svc_name TEXT, svc_type TEXT);",
    "CREATE TABLE attr_rel_tbl (attr_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id TEXT);",
    "CREATE TABLE attr_tbl (attr_id INTEGER, attr_key TEXT, attr_value TEXT);",
    "CREATE TABLE sdp_tbl (app_id TEXT KEY, uri TEXT KEY);",
    "CREATE TABLE coll_rel_tbl (coll_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id TEXT);",
    "CREATE TABLE coll_tbl (coll_id INTEGER, action TEXT, uri TEXT, mime TEXT);",
    "CREATE TABLE noti_rel_tbl (noti_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id TEXT);",
    "CREATE TABLE noti_tbl (noti_id INTEGER, producer TEXT, channel TEXT);",
    "CREATE TABLE interrupt_rel_tbl (interrupt_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id TEXT, profile_name TEXT);",
    "CREATE TABLE interrupt_tbl (interrupt_id INTEGER, event TEXT, action TEXT, param1 TEXT, param2 TEXT);",
    "CREATE TABLE interface_tbl (app_id TEXT, interface TEXT KEY, grp_name TEXT KEY, dll_name TEXT);",
    "CREATE TABLE loadimage_tbl (id TEXT, _default TEXT, _instance TEXT);",
};
static_assert(sizeof kSchema / sizeof kSchema[0] == VARN_REGISTRYDB_TABLES, "twelve tables");

std::string home() {
  std::string h = handsetLookups().platformHome();
  return h.size() < kHomeBuffer ? h : std::string();
}

// Runs one statement that returns no rows of interest; SQLite's code.
int execute(sqlite3* db, const char* sql, char** message) { return sqlite3_exec(db, sql, nullptr, nullptr, message); }

// Creates the twelve tables in one transaction; false after the first failure.
bool createSchema(sqlite3* db) {
  char* message = nullptr;
  if (execute(db, "BEGIN;", &message) != SQLITE_OK) {
    xcefprintf(stderr, "fail to BEGIN, %s\n", message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
  }
  bool created = true;
  for (const char* statement : kSchema) {
    if (execute(db, statement, nullptr) != SQLITE_OK) {
      created = false;
      break;
    }
  }
  // A failed table leaves the transaction open: closing the handle rolls it
  // back, so the next open finds no schema and tries again.
  if (!created) return false;
  if (execute(db, "COMMIT;", &message) != SQLITE_OK) {
    xcefprintf(stderr, "fail to COMMIT, %s\n", message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
  }
  return true;
}

}  // namespace

const char* schemaStatement(int index) {
  return index >= 0 && index < VARN_REGISTRYDB_TABLES ? kSchema[index] : nullptr;
}

std::string registryDatabasePath() {
  std::string h = home();
  return h.empty() ? std::string() : h + "/system/" + "db/" + "varn.db";
}

sqlite3* openRegistryDb() {
  std::string h = home();
  if (h.empty()) return nullptr;
  // Parents first; a folder that is there already is no error.
  xcemkdir(h.c_str(), 0777);
  xcemkdir((h + "/system/").c_str(), 0777);
  xcemkdir((h + "/system/db/").c_str(), 0777);
  std::string path = registryDatabasePath();
  char host[4096];
  if (HsHostPath(path.c_str(), host, sizeof host) != 0) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(host, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  xcechmod(path.c_str(), 0600);

  char* message = nullptr;
  int rc = sqlite3_exec(db, "SELECT * FROM app_tbl", nullptr, nullptr, &message);
  sqlite3_free(message);
  // Only the generic error (a missing table) means a new database; a locked
  // or busy one is used as it is.
  if (rc != SQLITE_ERROR) return db;
  if (!createSchema(db)) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace varn
