// The platform registry database's entry points: arguments checked, then handed to the binding.
#include "registrydb_bind.h"
#include "varn_registrydb.h"

extern "C" {

const char* registryDatabaseSchema(int index) { return varn::schemaStatement(index); }

// 1 with an open handle that the caller closes with sqlite3_close; 0 for a null argument or a
// failed open, and in the failed case *db is left null.
int openRegistryDatabase(sqlite3** db) {
  if (!db) return 0;
  *db = varn::openRegistryDb();
  return *db ? 1 : 0;
}

int dd_query_application_info(sqlite3* db, const char* appId, const char* column, char* buffer) {
  if (!db || !appId || !column || !buffer) return -1;
  return varn::applicationInfo(db, appId, column, buffer);
}

// The record must hold at least 520 bytes, since the furthest field, data_type, starts at 472 and
// is 48 bytes wide.
int queryApplicationRecord(const char* appId, char* record) {
  if (!appId || !record) return -1;
  return varn::applicationRecord(appId, record);
}

// The criteria are not checked here: a null or empty one counts as absent, and -1 comes back when
// all three are absent.
int queryCollaborationApps(const char* action, const char* uri, const char* mime, char* buffer, int size) {
  if (!buffer || size < 1) return -1;
  return varn::collaborationApps(action, uri, mime, buffer, size);
}

int queryAppCollaboration(sqlite3* db, const char* appId, char* uri, char* mime) {
  if (!db || !appId || !uri || !mime) return -1;
  return varn::appCollaboration(db, appId, uri, mime);
}

// This opens and closes its own handle, so a database that cannot be opened also gives -1, the
// same result as a failed query.
int queryAppCollaborationOpen(const char* appId, char* uri, char* mime) {
  if (!appId || !uri || !mime) return -1;
  sqlite3* db = nullptr;
  if (openRegistryDatabase(&db) != 1) return -1;
  int result = varn::appCollaboration(db, appId, uri, mime);
  sqlite3_close(db);
  return result;
}

int findAppForUriOrMime(const char* text, char* appId) {
  if (!text || !appId) return -63;
  return varn::appForUriOrMime(text, appId);
}

}  // extern "C"
