// The installed-application database of the contents manager.
#include "contents_db.h"

#include <cstring>

#include "handset.h"
#include "varn_fs.h"

namespace dosk {

namespace {

// Copies at most width - 1 bytes, never cutting a double-byte character in two.
void copyField(char* dst, int width, const char* src) {
  // Example, width 12: with 10 bytes taken and a lead byte next, 12 would pass 11, so the copy
  // stops at 10 and the pair is left out. A byte of 0x81 or more counts as a lead byte only when a
  // byte follows it.
  int n = 0;
  while (src[n]) {
    int step = static_cast<unsigned char>(src[n]) >= 0x81 && src[n + 1] ? 2 : 1;
    if (n + step > width - 1) break;
    n += step;
  }
  std::memcpy(dst, src, static_cast<size_t>(n));
  dst[n] = 0;
}

}  // namespace

// The whole buffer is cleared first, which leaves every unused byte, and the reserved last one, as
// zero.
Packer::Packer(char* buffer, int size) : buffer_(buffer), size_(size) {
  if (size_ > 0) std::memset(buffer_, 0, static_cast<size_t>(size_));
}

bool Packer::add(const char* text) {
  int len = static_cast<int>(std::strlen(text));
  // Each entry needs its length plus one, and the last byte stays free. Example, size 10: "abcd"
  // takes 5, "abc" takes 4, and then even an empty text fails.
  if (len + 1 > size_ - 1 - used_) return false;
  std::memcpy(buffer_ + used_, text, static_cast<size_t>(len));
  buffer_[used_ + len] = separator_;
  used_ += len + 1;
  return true;
}

ContentsDb::ContentsDb() {
  char native[260], host[4096];
  if (TFS_GetSystemAbsPath("/system/db/varn.db", native, sizeof native) != 1 ||
      HsHostPath(native, host, sizeof host) != 0) {
    // A path that cannot be found makes the database unusable, so queries fail with -1 rather than
    // report no rows.
    usable_ = false;
    return;
  }
  if (sqlite3_open_v2(host, &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // A handle can be returned even when the open fails, so it is closed here too.
    sqlite3_close(db_);
    db_ = nullptr;  // a missing database: nothing is installed
    return;
  }
  sqlite3_busy_timeout(db_, 3000);  // another process's write is waited out, not taken for "none"
}

ContentsDb::~ContentsDb() { sqlite3_close(db_); }

sqlite3_stmt* ContentsDb::prepare(const char* sql, std::initializer_list<const char*> params) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  int i = 1;
  // Numbering starts at 1. The texts are bound without copies, so they must outlive the statement;
  // they do for the whole packRows or firstRow call.
  for (const char* p : params) sqlite3_bind_text(st, i++, p, -1, SQLITE_STATIC);
  return st;
}

int ContentsDb::packRows(const char* sql, std::initializer_list<const char*> params, Packer& packer) {
  if (!usable_) return -1;
  if (!db_) return 0;
  sqlite3_stmt* st = prepare(sql, params);
  if (!st) return -1;
  int rows = 0, rc;
  // Rows that fit are counted; a value that does not fit stops everything with -18.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const unsigned char* text = sqlite3_column_text(st, c);
      if (!packer.add(text ? reinterpret_cast<const char*>(text) : "")) {
        sqlite3_finalize(st);
        return -18;
      }
    }
    ++rows;
  }
  sqlite3_finalize(st);
  // A failing step, such as a database still busy after the timeout, gives -1 even when rows were
  // already packed.
  return rc == SQLITE_DONE ? rows : -1;
}

int ContentsDb::firstRow(const char* sql, const char* param, char* const* fields, const int* widths, int count) {
  if (!usable_) return -1;
  if (!db_) return 0;
  sqlite3_stmt* st = prepare(sql, {param});
  if (!st) return -1;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    for (int c = 0; c < count; ++c) {
      const unsigned char* text = sqlite3_column_text(st, c);
      copyField(fields[c], widths[c], text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(st);
  // Fields are filled only when a row exists.
  return rc == SQLITE_ROW ? 1 : (rc == SQLITE_DONE ? 0 : -1);
}

}  // namespace dosk
