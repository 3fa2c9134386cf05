// The platform registry database over SQLite: opening with its schema, packed result lists and the collaboration queries.
#pragma once
#include <sqlite3.h>

#include <string>

namespace varn {

constexpr int kAppInfoBuffer = 128;      // one application column, packed
constexpr int kUriOrMimeSearch = 1024;   // ids found for a URI or MIME type
constexpr int kRecordUriSize = 64;       // the collaboration record's URI field
constexpr int kRecordMimeSize = 48;      // a pouch's MIME type field

// The CREATE TABLE statements of the schema in creation order; null past the last.
const char* schemaStatement(int index);
// "<home>/system/db/varn.db" as a handset path (the home as the registry gives it).
std::string registryDatabasePath();
// The folders, the file with owner-only access, and the schema when the
// database is new; null on failure.
sqlite3* openRegistryDb();

// Packs column `column` of every row of `st` into `buffer`: each value and
// its NUL, one more NUL after the last. The count; -1 for a NULL value or a
// failed step; -18 as soon as the values reach size - 2 bytes.
int packResultColumn(sqlite3_stmt* st, int column, char* buffer, int size);

// Copies a text into a field of `width` bytes: cut so that it ends inside the
// field, never in the middle of a double-byte character.
void copyIntoField(char* field, int width, const char* text);

// The work behind the exported queries; arguments are checked by their callers.
int applicationInfo(sqlite3* db, const char* appId, const char* column, char* buffer);
int applicationRecord(const char* appId, char* record);
int collaborationApps(const char* action, const char* uri, const char* mime, char* buffer, int size);
int appCollaboration(sqlite3* db, const char* appId, char* uri, char* mime);
int appForUriOrMime(const char* text, char* appId);

}  // namespace varn
