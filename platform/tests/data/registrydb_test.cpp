// The platform registry database: made with its schema on a new handset, and answering the collaboration queries.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "registry_fixture.h"
#include "varn_registrydb.h"

namespace {

// What a tool prints for a command (stdout), "" when it fails.
std::string run(const std::string& cmd) {
  // The whole of stdout is read before pclose, so a command that prints a lot cannot block on a
  // full pipe while the test waits for it.
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A nonzero exit status throws away whatever was read, so a failed command and one that printed
  // nothing both give an empty string.
  return pclose(p) == 0 ? out : std::string();
}

// The path goes inside single quotes and the statement inside double quotes on the shell line, so
// statements given here use only single quotes inside them.
std::string sql(const std::string& db, const std::string& statement) {
  return run("sqlite3 '" + db + "' \"" + statement + "\"");
}

// Reads `count` NUL-terminated strings stored back to back, the layout the collaboration query
// writes. For example, "ab\0c\0" with count 2 gives {"ab", "c"}. The buffer must hold at least
// `count` strings.
std::vector<std::string> packed(const char* buffer, int count) {
  std::vector<std::string> out;
  for (const char* p = buffer; count-- > 0; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

// Duplicates collapse here, so a caller that compares the set's size with the returned count
// learns whether any id came back twice.
std::set<std::string> asSet(const char* buffer, int count) {
  auto v = packed(buffer, count);
  return std::set<std::string>(v.begin(), v.end());
}

TEST(RegistryDatabase, ANewHandsetGetsTheFoldersAndTheWholeSchemaInOneGo) {
  std::string root = hs_test::makeRoot();
  // A home that does not exist yet, on a volume that does: the open makes it, then system/ and db/.
  ASSERT_EQ(system(("mkdir '" + root + "/fs/fresh'").c_str()), 0);
  // The home becomes \fresh, so the handset's files sit under fs/fresh, a folder that exists but
  // is still empty.
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\VARN' PATH sz '\\fresh'"), 0);
  // The database lives at VARN/system/db/varn.db below the home, and none of those folders exist
  // before the query below.
  std::string db = root + "/fs/fresh/VARN/system/db/varn.db";
  char record[520] = {};
  // The first query opens the database, which makes the folders and the schema. It still returns 1
  // here: the asked id is at offset 0 and an empty text is at offset 12.
  EXPECT_EQ(queryApplicationRecord("m100s00302", record), 1);
  EXPECT_STREQ(record, "m100s00302");
  EXPECT_STREQ(record + 12, "");

  // SQLite adds sqlite_sequence by itself when the first AUTOINCREMENT table is created, so it
  // shows up right after attr_rel_tbl in creation order.
  const std::string expected =
      "CREATE TABLE app_tbl (app_id TEXT PRIMARY KEY, ver TEXT, size TEXT, title TEXT, mainIcon TEXT, subIcon TEXT, "
      "vender TEXT, data_type TEXT, bin_fmt TEXT, player_ver TEXT, proxy_port TEXT, add_info TEXT, dright TEXT, "
      "svc_name TEXT, svc_type TEXT);\n"
      "CREATE TABLE attr_rel_tbl (attr_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id TEXT);\n"
      "CREATE TABLE sqlite_sequence(name,seq);\n"
      "CREATE TABLE attr_tbl (attr_id INTEGER, attr_key TEXT, attr_value TEXT);\n"
      "CREATE TABLE sdp_tbl (app_id TEXT KEY, uri TEXT KEY);\n"
      "CREATE TABLE coll_rel_tbl (coll_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id TEXT);\n"
      "CREATE TABLE coll_tbl (coll_id INTEGER, action TEXT, uri TEXT, mime TEXT);\n"
      "CREATE TABLE noti_rel_tbl (noti_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id TEXT);\n"
      "CREATE TABLE noti_tbl (noti_id INTEGER, producer TEXT, channel TEXT);\n"
      "CREATE TABLE interrupt_rel_tbl (interrupt_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id TEXT, profile_name "
      "TEXT);\n"
      "CREATE TABLE interrupt_tbl (interrupt_id INTEGER, event TEXT, action TEXT, param1 TEXT, param2 TEXT);\n"
      "CREATE TABLE interface_tbl (app_id TEXT, interface TEXT KEY, grp_name TEXT KEY, dll_name TEXT);\n"
      "CREATE TABLE loadimage_tbl (id TEXT, _default TEXT, _instance TEXT);\n";
  // The schema is compared as text, which checks table order and column spelling as well as which
  // tables exist.
  EXPECT_EQ(run("sqlite3 '" + db + "' .schema"), expected);
  struct stat st;
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits. Only owner read and write may remain.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Valid indexes run from 0 to VARN_REGISTRYDB_TABLES - 1. One past the end and -1 both give
  // nullptr.
  for (int i = 0; i < VARN_REGISTRYDB_TABLES; ++i) EXPECT_NE(registryDatabaseSchema(i), nullptr);
  EXPECT_EQ(registryDatabaseSchema(VARN_REGISTRYDB_TABLES), nullptr);
  EXPECT_EQ(registryDatabaseSchema(-1), nullptr);
}

TEST(RegistryDatabase, AnExistingDatabaseIsOpenedAsItIs) {
  std::string root = hs_test::makeRoot();
  std::string db = regfix::registryDbPath(root);
  // This app_tbl has only some of the columns, in a different order. The record still has the
  // version at offset 12, so columns are read by name and not by position.
  ASSERT_EQ(system(("mkdir -p \"$(dirname '" + db + "')\" && sqlite3 '" + db +
                    "' \"CREATE TABLE app_tbl (app_id TEXT, ver TEXT, vender TEXT, data_type TEXT, title TEXT, "
                    "mainIcon TEXT, subIcon TEXT); INSERT INTO app_tbl VALUES ('a', '9', 'v', 't', 'x', 'm', 's');\"")
                       .c_str()),
            0);
  char record[520] = {};
  EXPECT_EQ(queryApplicationRecord("a", record), 1);
  EXPECT_STREQ(record + 12, "9");
  EXPECT_EQ(sql(db, "SELECT count(*) FROM sqlite_master"), "1\n");  // no CREATE ran
}

TEST(RegistryDatabase, AFailedSchemaLeavesNoHalfOfItAndEveryQueryFails) {
  std::string root = hs_test::makeRoot();
  std::string db = regfix::registryDbPath(root);
  // The last table of the schema is in the way: its CREATE fails and the rest is rolled back.
  ASSERT_EQ(system(("mkdir -p \"$(dirname '" + db + "')\" && sqlite3 '" + db +
                    "' 'CREATE TABLE loadimage_tbl (x);'")
                       .c_str()),
            0);
  // appId is 12 bytes: a 10-character id, its NUL and one spare byte.
  char buffer[64], appId[12];
  EXPECT_EQ(queryCollaborationApps("VIEW", nullptr, nullptr, buffer, sizeof buffer), -1);
  EXPECT_EQ(findAppForUriOrMime("http", appId), -63);
  // group_concat lists every table name. Only the table that was already there remains, so none of
  // the earlier CREATEs stayed.
  EXPECT_EQ(sql(db, "SELECT group_concat(name) FROM sqlite_master"), "loadimage_tbl\n");
}

TEST(RegistryDatabase, ALockedDatabaseIsUsedAsItIsAndAnyNumberOfMatchesIsFound) {
  std::string root = hs_test::makeRoot();
  // 1200 applications share one action: far more groups than SQLite lets one expression nest.
  ASSERT_TRUE(regfix::makeRegistryDb(
      root, FIXTURE_DIR "/make_contents_db.sql",
      "INSERT INTO coll_rel_tbl (app_id) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200)"
      "  SELECT printf('many%06d', i) FROM n;"
      "INSERT INTO coll_tbl SELECT coll_id, 'MANY', 'many://', 'x/many' FROM coll_rel_tbl WHERE app_id LIKE 'many%';"));
  // Each id such as "many000001" takes 10 bytes plus its NUL, so 1200 × 11 = 13200. The 16 spare
  // bytes keep the packed list below the size - 2 limit tested in Fixture.
  std::vector<char> buffer(1200 * 11 + 16);
  ASSERT_EQ(queryCollaborationApps("MANY", nullptr, nullptr, buffer.data(), static_cast<int>(buffer.size())), 1200);
  // 1200 distinct ids in the set means no application came back twice and none was dropped.
  std::set<std::string> ids = asSet(buffer.data(), 1200);
  EXPECT_EQ(ids.size(), 1200u);
  EXPECT_EQ(ids.count("many000001") + ids.count("many001200"), 2u);

  // Another connection holds the database: the probe is refused as busy, the
  // handle is given as it is, no schema is made, and the queries fail.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(regfix::registryDbPath(root).c_str(), &holder), SQLITE_OK);
  // The exclusive transaction keeps every other connection from reading until the COMMIT below.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3* db = nullptr;
  // The open still returns 1 and hands back a handle. The caller owns that handle and must close
  // it, as shown below.
  EXPECT_EQ(openRegistryDatabase(&db), 1);
  char value[128];
  // A query on a handle that cannot read fails with -1 and does not wait for the lock to go.
  EXPECT_EQ(dd_query_application_info(db, "many000001", "title", value), -1);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
  EXPECT_EQ(queryCollaborationApps("MANY", nullptr, nullptr, buffer.data(), static_cast<int>(buffer.size())), -1);
  sqlite3_exec(holder, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // Every query closed its handle: the database is free again.
  EXPECT_EQ(sql(regfix::registryDbPath(root), "BEGIN EXCLUSIVE; SELECT count(*) FROM coll_tbl; COMMIT;"), "1202\n");
}

// The fixture's rows, with ids, actions and URIs that hold quotes.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    // Ids, versions, actions and URIs hold both quote kinds so that every query has to bind or
    // escape them. The coll_tbl ids 3 and 4 must match the rows coll_rel_tbl gives the two
    // applications inserted just before. The korean0001 vender value is longer than its field in
    // the record.
    ASSERT_TRUE(regfix::makeRegistryDb(
        root_, FIXTURE_DIR "/make_contents_db.sql",
        "INSERT INTO app_tbl (app_id, ver, title, vender, data_type) VALUES "
        "  ('q''uote\"1', '1''0', 'It''s', 'O\"Neil', 'application/x-varn-app'),"
        "  ('long000001', '1', replace(printf('%124s', ''), ' ', 'x'), '', ''), ('long000002', '1', replace(printf('%125s', ''), ' ', 'x'), '', ''),"
        "  ('korean0001', '1', 'k', X'B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1"
        "B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1B0A1', '');"
        "INSERT INTO coll_rel_tbl (app_id) VALUES ('q''uote\"1'), ('other00001');"
        "INSERT INTO coll_tbl VALUES (3, 'SHARE''S', 'it''s://x', 'text/\"q\"'), (4, 'SHARE''S', 'mailto', 'text/x'),"
        "  (3, 'EDIT', 'edit://', 'text/plain');"));
  }
  std::string root_;
};

TEST_F(Fixture, ApplicationRecordsAndColumns) {
  char record[520];
  // 0x55 fills every byte, so a field the call did not terminate would fail STREQ rather than pass
  // by chance.
  std::memset(record, 0x55, sizeof record);
  // The record's fields sit at fixed offsets: id 0, version 12, title 24, vender 408 and data type
  // 472.
  ASSERT_EQ(queryApplicationRecord("q'uote\"1", record), 1);
  EXPECT_STREQ(record, "q'uote\"1");
  EXPECT_STREQ(record + 12, "1'0");
  EXPECT_STREQ(record + 24, "It's");
  EXPECT_STREQ(record + 408, "O\"Neil");
  EXPECT_STREQ(record + 472, "application/x-varn-app");
  EXPECT_STREQ(record + 152, "");  // NULL in the database: an empty text

  char value[128];
  struct {
    const char* appId;
    const char* column;
    int result;
    size_t length;  // of the packed first value
  } const cases[] = {
      {"long000001", "title", 1, 124},  // 124 + NUL = 125 < 128 - 2: fits
      {"long000002", "title", 1, 0},    // 125 + NUL reaches 126: refused, the buffer stays empty
      {"s200a00001", "vender", 1, 6},
      {"nothere", "title", 1, 0},
      {"s200a00001", "nocolumn", -1, 0},
      {"s200a00001", "title FROM app_tbl; DROP TABLE app_tbl; --", -1, 0},
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(openRegistryDatabase(&db), 1);
  for (const auto& c : cases) {
    // Each case starts from a buffer with no NUL in it. A length of 0 therefore means the call
    // wrote a terminator at the start, even on failure.
    std::memset(value, 0x55, sizeof value);
    EXPECT_EQ(dd_query_application_info(db, c.appId, c.column, value), c.result) << c.appId << " " << c.column;
    // strnlen stops at the buffer's size, so an unterminated value reads as 128 instead of running
    // past the array.
    EXPECT_EQ(strnlen(value, sizeof value), c.length) << c.appId << " " << c.column;
  }
  char uri[64], mime[48];
  EXPECT_EQ(queryAppCollaboration(db, "q'uote\"1", uri, mime), 1);
  // An application with no collaboration entry gives -28.
  EXPECT_EQ(queryAppCollaboration(db, "nothere", uri, mime), -28);
  EXPECT_EQ(dd_query_application_info(nullptr, "a", "title", value), -1);
  sqlite3_close(db);
  // Six rows remain, the four inserted here plus two from the script, so the column text with DROP
  // TABLE never ran as SQL.
  EXPECT_EQ(sql(regfix::registryDbPath(root_), "SELECT count(*) FROM app_tbl"), "6\n");

  // A value longer than its field is cut inside it, never through a double-byte character.
  ASSERT_EQ(queryApplicationRecord("korean0001", record), 1);
  // The vender field runs from 408 to 472, which is 64 bytes or 63 characters plus the NUL.
  // Cutting on character boundaries leaves an even 62.
  EXPECT_EQ(std::strlen(record + 408), 62u);
}

TEST_F(Fixture, CollaborationSearchChoosesTheFirstFilterWhoseCriteriaAllCount) {
  struct {
    const char* action;
    const char* uri;
    const char* mime;
    int result;
    std::set<std::string> ids;
  } const cases[] = {
      {"VIEW", nullptr, nullptr, 2, {"m100s00302", "s200a00001"}},  // two entries, two applications, each once
      {"VIEW", "", "text/html", 1, {"m100s00302"}},                // empty URI: action and MIME type
      {"VIEW", "weather", "text/html", 0, {}},
      {nullptr, "weather", nullptr, 1, {"s200a00001"}},
      {nullptr, nullptr, "text/x-weather", 1, {"s200a00001"}},
      {"SHARE'S", nullptr, nullptr, 2, {"q'uote\"1", "other00001"}},
      {"SHARE'S", "it's://x", "text/\"q\"", 1, {"q'uote\"1"}},
      {"EDIT", "edit://", nullptr, 1, {"q'uote\"1"}},
      {"", nullptr, nullptr, -1, {}},
      {nullptr, "", "", -1, {}},
      {"VIEW' OR '1'='1", nullptr, nullptr, 0, {}},
  };
  // Only positive counts are compared as sets, so the order of the returned ids is not checked.
  for (const auto& c : cases) {
    char buffer[64];
    int n = queryCollaborationApps(c.action, c.uri, c.mime, buffer, sizeof buffer);
    EXPECT_EQ(n, c.result) << (c.action ? c.action : "-") << " " << (c.uri ? c.uri : "-");
    if (n > 0) {
      EXPECT_EQ(asSet(buffer, n), c.ids);
    }
  }
  char small[24];  // "m100s00302\0s200a00001\0" is 22 bytes: it reaches 24 - 2
  EXPECT_EQ(queryCollaborationApps("VIEW", nullptr, nullptr, small, sizeof small), -18);
  EXPECT_EQ(small[0], 0);
  // With 25 bytes the limit is 23, and the 22 packed bytes stay below it.
  char fits[25];
  EXPECT_EQ(queryCollaborationApps("VIEW", nullptr, nullptr, fits, sizeof fits), 2);
}

TEST_F(Fixture, ApplicationForAUriOrElseAMimeType) {
  struct {
    const char* text;
    int result;
    const char* appId;
  } const cases[] = {
      {"http", 1, "m100s00302"},
      {"text/x-weather", 1, "s200a00001"},  // no URI: found by the second search
      {"it's://x", 1, "q'uote\"1"},
      {"text/\"q\"", 1, "q'uote\"1"},
      {"ftp", -63, ""},
      {"", -63, ""},
  };
  for (const auto& c : cases) {
    // The id is cleared on each pass, so a failed lookup must leave it empty rather than keep the
    // last match.
    char appId[12] = {};
    EXPECT_EQ(findAppForUriOrMime(c.text, appId), c.result) << c.text;
    EXPECT_STREQ(appId, c.appId) << c.text;
  }
  char uri[64] = "untouched", mime[48] = "untouched";
  // This variant takes no database handle: it opens and closes its own.
  EXPECT_EQ(queryAppCollaborationOpen("s200a00001", uri, mime), 1);
  EXPECT_STREQ(uri, "weather");
  EXPECT_STREQ(mime, "text/x-weather");
  EXPECT_EQ(queryAppCollaborationOpen("nothere", uri, mime), -28);
  // On -28 the outputs keep their earlier contents, so a miss writes nothing.
  EXPECT_STREQ(uri, "weather");
}

}  // namespace
