// The installed-application database of the contents manager: the platform registry database "varn.db".
#pragma once
#include <sqlite3.h>

#include <initializer_list>
#include <string>

namespace dosk {

// Texts laid back to back, each with its NUL, in a buffer cleared first; the
// last byte is kept for the NUL that ends the list.
class Packer {
 public:
  Packer(char* buffer, int size);
  bool add(const char* text);
  // Entries joined by `separator` into one text instead (a searchable list).
  void joinWith(char separator) { separator_ = separator; }

 private:
  char* buffer_;
  int size_;
  int used_ = 0;
  char separator_ = 0;
};

// A read-only connection to the database of the handset's platform home.
class ContentsDb {
 public:
  ContentsDb();
  ~ContentsDb();
  ContentsDb(const ContentsDb&) = delete;
  ContentsDb& operator=(const ContentsDb&) = delete;

  // False when the database exists but cannot be read; a missing database
  // holds no application.
  bool usable() const { return usable_; }

  // Runs the statement with the texts bound in order and packs every column
  // of every row. Returns the row count, -18 when the rows do not fit, -1
  // when the statement fails.
  int packRows(const char* sql, std::initializer_list<const char*> params, Packer& packer);
  // The first row's columns, each into its own buffer; 1, 0 without a row, -1 on failure.
  int firstRow(const char* sql, const char* param, char* const* fields, const int* widths, int count);

 private:
  // The statement with the first texts bound; null when it cannot be prepared.
  sqlite3_stmt* prepare(const char* sql, std::initializer_list<const char*> params);

  sqlite3* db_ = nullptr;
  bool usable_ = true;
};

}  // namespace dosk
