// Questions to the platform registry database: one application's columns, and which applications collaborate on what.
//
// Every value from a caller or from an earlier query is bound as a parameter;
// the SQL texts are made of fixed table and column names only.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cebase.h"
#include "registrydb_bind.h"

namespace varn {

namespace {

constexpr int kAppIdSize = 12;
constexpr int kMaxBoundIds = 32766;  // SQLite's limit of parameters in one statement

// Closes the database when the query is done, whichever way it ends.
struct OpenDb {
  sqlite3* db = openRegistryDb();
  ~OpenDb() { sqlite3_close(db); }
};

struct Statement {
  sqlite3_stmt* st = nullptr;
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      st = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(st); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return st != nullptr; }
  void bind(int index, const char* text) { sqlite3_bind_text(st, index, text, -1, SQLITE_TRANSIENT); }
};

// The columns of app_tbl that may be asked for: the column name becomes SQL text.
bool isApplicationColumn(const char* column) {
  static const char* const kColumns[] = {"app_id",     "ver",        "size",     "title", "mainIcon",
                                         "subIcon",    "vender",     "data_type", "bin_fmt", "player_ver",
                                         "proxy_port", "add_info",   "dright",   "svc_name", "svc_type"};
  for (const char* c : kColumns)
    if (std::strcmp(c, column) == 0) return true;
  return false;
}

void queryFailed(const char* function, int line, const std::string& sql) {
  std::printf("[ERROR] ");
  std::printf("[%s:%s:%d] ", __FILE_NAME__, function, line);
  std::fflush(stdout);
  ShowErrorCode("Query Fail: %s\n", sql.c_str());
}

bool counts(const char* criterion) { return criterion && *criterion; }

// "coll_id = ?n" for the parameters lo+1 .. hi, joined by OR. The terms are
// grouped in halves: a flat chain of OR nests one level per term and SQLite
// refuses an expression nested deeper than 1000 levels.
std::string anyCollaboration(size_t lo, size_t hi) {
  if (hi - lo == 1) return "coll_id = ?" + std::to_string(hi);
  size_t mid = lo + (hi - lo) / 2;
  return "(" + anyCollaboration(lo, mid) + " OR " + anyCollaboration(mid, hi) + ")";
}

}  // namespace

int packResultColumn(sqlite3_stmt* st, int column, char* buffer, int size) {
  if (size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
  int used = 0, count = 0, rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    // The type first: it is only meaningful before the value is converted to text.
    const bool isNull = sqlite3_column_type(st, column) == SQLITE_NULL;
    const unsigned char* text = sqlite3_column_text(st, column);
    int result = 0;
    if (isNull || !text) {
      result = -1;
    } else {
      int length = sqlite3_column_bytes(st, column);
      if (used + length + 1 >= size - 2) {
        result = -18;
      } else {
        std::memcpy(buffer + used, text, static_cast<size_t>(length));
        used += length + 1;
        ++count;
      }
    }
    if (result < 0) {
      // A refused list leaves nothing behind.
      if (size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
      return result;
    }
  }
  return rc == SQLITE_DONE ? count : -1;
}

void copyIntoField(char* field, int width, const char* text) {
  int n = 0;
  while (text[n]) {
    int step = static_cast<unsigned char>(text[n]) >= 0x81 && text[n + 1] ? 2 : 1;
    if (n + step > width - 1) break;
    n += step;
  }
  std::memcpy(field, text, static_cast<size_t>(n));
  std::memset(field + n, 0, static_cast<size_t>(width - n));
}

int applicationInfo(sqlite3* db, const char* appId, const char* column, char* buffer) {
  std::memset(buffer, 0, kAppInfoBuffer);
  if (!isApplicationColumn(column)) return -1;
  std::string sql = std::string("SELECT DISTINCT ") + column + " FROM app_tbl WHERE app_id = ?1";
  Statement q(db, sql);
  if (!q) {
    queryFailed(__func__, __LINE__, sql);
    return -1;
  }
  q.bind(1, appId);
  packResultColumn(q.st, 0, buffer, kAppInfoBuffer);
  return 1;
}

int applicationRecord(const char* appId, char* record) {
  copyIntoField(record, kAppIdSize, appId);
  OpenDb open;
  if (!open.db) return -1;
  struct Field {
    const char* column;
    int offset, width;
  } const fields[] = {{"ver", 12, 12},        {"vender", 408, 64},   {"data_type", 472, 48},
                      {"title", 24, 128},     {"mainIcon", 152, 128}, {"subIcon", 280, 128}};
  int result = -1;
  for (const Field& f : fields) {
    char value[kAppInfoBuffer];
    result = applicationInfo(open.db, appId, f.column, value);
    if (result == 1) copyIntoField(record + f.offset, f.width, value);
  }
  return result;
}

int collaborationApps(const char* action, const char* uri, const char* mime, char* buffer, int size) {
  // The first filter whose criteria all count.
  const bool a = counts(action), u = counts(uri), m = counts(mime);
  struct Filter {
    bool action, uri, mime;
  } const filters[] = {{true, true, true}, {true, true, false}, {true, false, true}, {false, true, true},
                       {true, false, false}, {false, true, false}, {false, false, true}};
  const Filter* chosen = nullptr;
  for (const Filter& f : filters) {
    if ((!f.action || a) && (!f.uri || u) && (!f.mime || m)) {
      chosen = &f;
      break;
    }
  }
  if (!chosen) return -1;
  OpenDb open;
  if (!open.db) return -1;

  std::string where;
  std::vector<const char*> values;
  auto add = [&](bool on, const char* column, const char* value) {
    if (!on) return;
    where += where.empty() ? " WHERE " : " AND ";
    where += std::string(column) + " = ?" + std::to_string(values.size() + 1);
    values.push_back(value);
  };
  add(chosen->action, "action", action);
  add(chosen->uri, "uri", uri);
  add(chosen->mime, "mime", mime);
  Statement groups(open.db, "SELECT DISTINCT coll_id FROM coll_tbl" + where + " ORDER BY coll_id DESC");
  if (!groups) return -1;
  for (size_t i = 0; i < values.size(); ++i) groups.bind(static_cast<int>(i + 1), values[i]);
  std::vector<sqlite3_int64> ids;
  int rc;
  while ((rc = sqlite3_step(groups.st)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(groups.st, 0));
  if (rc != SQLITE_DONE) return -1;
  if (ids.empty()) return 0;
  if (ids.size() > static_cast<size_t>(kMaxBoundIds)) return -1;

  Statement apps(open.db, "SELECT DISTINCT app_id FROM coll_rel_tbl WHERE " + anyCollaboration(0, ids.size()));
  if (!apps) return -1;
  for (size_t i = 0; i < ids.size(); ++i) sqlite3_bind_int64(apps.st, static_cast<int>(i + 1), ids[i]);
  return packResultColumn(apps.st, 0, buffer, size);
}

int appCollaboration(sqlite3* db, const char* appId, char* uri, char* mime) {
  Statement q(db,
              "SELECT DISTINCT coll_tbl.uri, coll_tbl.mime FROM coll_tbl JOIN coll_rel_tbl "
              "ON coll_tbl.coll_id = coll_rel_tbl.coll_id WHERE coll_rel_tbl.app_id = ?1");
  if (!q) return -1;
  q.bind(1, appId);
  int rc = sqlite3_step(q.st);
  if (rc == SQLITE_DONE) return -28;
  if (rc != SQLITE_ROW || sqlite3_column_count(q.st) != 2) return -1;
  // A NULL value leaves its output as it was.
  if (const unsigned char* text = sqlite3_column_text(q.st, 0))
    copyIntoField(uri, kRecordUriSize, reinterpret_cast<const char*>(text));
  if (const unsigned char* text = sqlite3_column_text(q.st, 1))
    copyIntoField(mime, kRecordMimeSize, reinterpret_cast<const char*>(text));
  return 1;
}

int appForUriOrMime(const char* text, char* appId) {
  char found[kUriOrMimeSearch];
  int n = collaborationApps(nullptr, text, nullptr, found, sizeof found);
  if (n == 0) n = collaborationApps(nullptr, nullptr, text, found, sizeof found);
  if (n < 1) return -63;
  copyIntoField(appId, kAppIdSize, found);
  return 1;
}

}  // namespace varn
