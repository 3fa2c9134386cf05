// The contents manager's queries over the installed applications. Kinds and
// categories select nothing in this build: every installed content counts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "contents_db.h"
#include "varn_dosk.h"

namespace {

// Buffer sizes the callers' buffers are taken to hold; kRecordSize is the sum of the seven field
// widths below.
constexpr int kListBuffer = 1024;
constexpr int kCollaborationBuffer = 4608;
constexpr int kSdpBuffer = 2048;
constexpr int kNotificationBuffer = 3840;
constexpr int kInterfaceBuffer = 1632;
constexpr int kInterfaceSearchBuffer = 6528;
constexpr int kRecordSize = 520;

const char* orEmpty(const char* text) { return text ? text : ""; }

// A new read-only connection is opened and closed on each call; a null buffer or a size below 1
// gives -9 before any database access.
int packed(const char* sql, std::initializer_list<const char*> params, char* buffer, int size) {
  if (!buffer || size < 1) return -9;
  dosk::Packer packer(buffer, size);
  dosk::ContentsDb db;
  return db.packRows(sql, params, packer);
}

int perApplication(const char* appId, const char* sql, char* buffer, int size) {
  if (!appId) return -9;
  return packed(sql, {appId}, buffer, size);
}

}  // namespace

extern "C" {

int dd_query_contentsList(int, char* buffer, int capacity) {
  // The caller's capacity is capped at kListBuffer.
  return packed("SELECT app_id FROM app_tbl ORDER BY app_id", {}, buffer, std::min(capacity, kListBuffer));
}

int dd_query_contentsInfo(const char* appId, char* record) {
  if (!appId || !record) return -9;
  // Cleared first so that with no row, or a short value, every field stays zero.
  std::memset(record, 0, kRecordSize);
  // Offsets follow from the widths: 0, 12, 24, 152, 280, 408 and 472, ending at 520, the record
  // size. Each field keeps at most width - 1 bytes and its zero.
  static const int kWidths[] = {12, 12, 128, 128, 128, 64, 48};
  char* fields[7];
  int offset = 0;
  for (int i = 0; i < 7; ++i) {
    fields[i] = record + offset;
    offset += kWidths[i];
  }
  // Returns 1 with the row, 0 when the application is not installed or the database is missing, -1
  // on failure.
  dosk::ContentsDb db;
  return db.firstRow("SELECT app_id, ver, title, mainIcon, subIcon, vender, data_type FROM app_tbl WHERE app_id = ?1",
                     appId, fields, kWidths, 7);
}

int dd_query_collaborationInfo(const char* appId, char* buffer) {
  return perApplication(appId,
                        "SELECT c.action, c.uri, c.mime FROM coll_tbl c JOIN coll_rel_tbl r ON c.coll_id = r.coll_id "
                        "WHERE r.app_id = ?1 ORDER BY c.rowid",
                        buffer, kCollaborationBuffer);
}

int dd_query_sdpInfo(const char* appId, char* buffer) {
  return perApplication(appId, "SELECT uri FROM sdp_tbl WHERE app_id = ?1 ORDER BY rowid", buffer, kSdpBuffer);
}

int dd_query_notiInfo(const char* appId, char* buffer) {
  return perApplication(appId,
                        "SELECT n.producer, n.channel FROM noti_tbl n JOIN noti_rel_tbl r ON n.noti_id = r.noti_id "
                        "WHERE r.app_id = ?1 ORDER BY n.rowid",
                        buffer, kNotificationBuffer);
}

int dd_query_interfaceInfo(const char* appId, char* buffer) {
  return perApplication(appId,
                        "SELECT interface, grp_name, dll_name FROM interface_tbl WHERE app_id = ?1 ORDER BY rowid",
                        buffer, kInterfaceBuffer);
}

int dd_search_interfaceInfo(const char* interfaceName, const char* groupName, char* buffer) {
  // An empty or null name or group matches any; ?1 and ?2 are each used twice but bound once.
  return packed("SELECT app_id, interface, grp_name, dll_name FROM interface_tbl "
                "WHERE (?1 = '' OR interface = ?1) AND (?2 = '' OR grp_name = ?2) ORDER BY rowid",
                {orEmpty(interfaceName), orEmpty(groupName)}, buffer, kInterfaceSearchBuffer);
}

int dd_query_serviceList(char* buffer, int) {
  // Only applications whose service type is neither null nor empty are listed.
  return packed("SELECT app_id FROM app_tbl WHERE svc_type IS NOT NULL AND svc_type <> '' ORDER BY app_id", {},
                buffer, kListBuffer);
}

int dd_query_application_on_collaboration(const char* action, const char* uri, const char* mime, char* buffer,
                                          int capacity) {
  // Any criterion given narrows the match while the empty ones match any; DISTINCT keeps an
  // application linked by several entries only once.
  if (!*orEmpty(action) && !*orEmpty(uri) && !*orEmpty(mime)) return -1;  // no criterion
  return packed("SELECT DISTINCT r.app_id FROM coll_tbl c JOIN coll_rel_tbl r ON c.coll_id = r.coll_id "
                "WHERE (?1 = '' OR c.action = ?1) AND (?2 = '' OR c.uri = ?2) AND (?3 = '' OR c.mime = ?3) "
                "ORDER BY r.app_id",
                {orEmpty(action), orEmpty(uri), orEmpty(mime)}, buffer, capacity);
}

int dd_query_application_on_servicetype(const char* type, char* buffer, int capacity) {
  if (!type) return -9;
  return packed("SELECT app_id FROM app_tbl WHERE svc_type = ?1 ORDER BY app_id", {type}, buffer, capacity);
}

int dd_query_application_on_notification(const char* producer, const char* channel, char* buffer, int capacity) {
  // Both texts are needed and must match exactly.
  if (!producer || !channel) return -9;
  return packed("SELECT DISTINCT r.app_id FROM noti_tbl n JOIN noti_rel_tbl r ON n.noti_id = r.noti_id "
                "WHERE n.producer = ?1 AND n.channel = ?2 ORDER BY r.app_id",
                {producer, channel}, buffer, capacity);
}

int dd_query_application_on_sqldataproxy(const char* name, char* buffer, int capacity) {
  if (!name) return -9;
  // At most one application: the one with the earliest matching row.
  return packed("SELECT app_id FROM sdp_tbl WHERE uri = ?1 ORDER BY rowid LIMIT 1", {name}, buffer, capacity);
}

int VARN_DoskGetContentsCount(int) {
  char list[kListBuffer];
  dosk::Packer packer(list, sizeof list);
  dosk::ContentsDb db;
  // count(*) gives one row of one column, packed as text; atoi reads the number up to its zero.
  // With no database the row count 0 is returned, and -1 or -18 pass through.
  int rows = db.packRows("SELECT count(*) FROM app_tbl", {}, packer);
  return rows == 1 ? std::atoi(list) : rows;
}

// One searchable text: the app ids, each followed by a line feed.
int VARN_DoskGetContentsList(char* buffer, int size, int) {
  if (!buffer || size < 1) return -9;
  dosk::Packer packer(buffer, size);
  // Entries end in a line feed instead of a zero, and the list ends at the zero kept in the last
  // byte: "a", line feed, "b", line feed, then zero. The row count is returned.
  packer.joinWith('\n');
  dosk::ContentsDb db;
  return db.packRows("SELECT app_id FROM app_tbl ORDER BY app_id", {}, packer);
}

}  // extern "C"
