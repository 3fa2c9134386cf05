/* The platform registry database "varn.db": its schema, and the questions collaborations ask of it. */
#ifndef VARN_REGISTRYDB_H
#define VARN_REGISTRYDB_H

#include "varn_types.h"

VARN_BEGIN_DECLS

typedef struct sqlite3 sqlite3;

/* The schema: twelve CREATE TABLE statements, in creation order; index 12 and
   beyond give null. Everything that makes or reads the database uses these. */
#define VARN_REGISTRYDB_TABLES 12
const char* registryDatabaseSchema(int index);

/* Opens "<home>/system/db/varn.db", making the folders, the file and its
   schema when they are missing. 1 with *db open (the caller closes it with
   sqlite3_close), 0 on failure. */
int openRegistryDatabase(sqlite3** db);

/* One column of one application's app_tbl row as a packed list (each value
   and its NUL, one more NUL after the last) in `buffer` of 128 bytes: 1 when
   the query ran (a missing row, a NULL or a value too long leave the buffer
   empty), -1 when it failed or `column` is no column of app_tbl. */
int dd_query_application_info(sqlite3* db, const char* appId, const char* column, char* buffer);

/* The contents-information record (520 bytes) of an application: its id,
   then ver, vender, data_type, title, mainIcon and subIcon. The last query's
   result, -1 when the database cannot be opened. */
int queryApplicationRecord(const char* appId, char* record);

/* The applications whose collaboration entries match the criteria that are
   given (not null, not empty), packed into `buffer`: their number, 0 for none,
   -1 without criteria or on failure, -18 when they do not fit. */
int queryCollaborationApps(const char* action, const char* uri, const char* mime, char* buffer, int size);

/* The URI (64 bytes) and MIME type (48 bytes) of the application's first
   collaboration entry: 1, -28 when it has none, -1 on failure. */
int queryAppCollaboration(sqlite3* db, const char* appId, char* uri, char* mime);
int queryAppCollaborationOpen(const char* appId, char* uri, char* mime);

/* The application that takes `text` as a collaboration URI, or else as a
   MIME type, into `appId` (12 bytes): 1, or -63 when there is none. */
int findAppForUriOrMime(const char* text, char* appId);

VARN_END_DECLS

#endif
