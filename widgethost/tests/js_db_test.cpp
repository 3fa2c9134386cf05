// The script class DB through the script test host on a fresh handset root: argument errors, the database named
// after the widget id, field layouts, cut values, whole records with the zero bytes past them, whole-width search,
// Korean descending sort, ids by index, and open and close counted by the database layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "script_host.h"
#include "varn_fs.h"
#include "widgetdb.h"

namespace {

using widget_test::ScriptHost;

class DbScript : public ScriptHost {
 protected:
  // The program's own folder holds the databases, as an installed host's does.
  void begin(const std::string& script) {
    char native[300];
    ASSERT_EQ(TFS_GetSystemAbsPath("/", native, sizeof native), 1);
    std::filesystem::create_directories(root_ + "/fs" + native);
    ASSERT_EQ(start(script, "<widget name=\"widget\"/>", "/My Storage/W0000A1.widget"), 0);
  }
};

TEST_F(DbScript, ArgumentErrors) {
  begin("var db = new DB(widget, 'memo');");
  const std::string longName = "new DB(widget, '" + std::string(28, 'n') + "')";
  const struct {
    std::string script;
    const char* error;
  } cases[] = {
      {"new DB(widget)", "4 DB() invalid parameter"},
      {"new DB(null, 'memo')", "4 DB() invalid parameter"},
      {"new DB(widget, 5)", "4 DB() invalid parameter"},
      {"new DB({}, 'memo')", "2 DB() null value"},
      {"new DB(db, 'memo')", "2 DB() null value"},
      {longName, "4 DB() invalid db name"},
      {"new DB(widget, '../memo')", "4 DB() invalid db name"},
      {"new DB(widget, 'a\\\\b')", "4 DB() invalid db name"},
      {"db.exists(1)", "4 exists() invalid parameter"},
      {"db.create()", "4 create() invalid parameter"},
      {"db.create('10')", "4 create() invalid parameter"},
      {"db.open(1)", "4 open() invalid parameter count"},
      {"db.close(1)", "4 close() invalid parameter count"},
      {"db.remove(1)", "4 remove() invalid parameter count"},
      {"db.insertRecord()", "4 insertRecord() invalid parameter"},
      {"db.updateRecord('1', 'a')", "4 updateRecord() invalid parameter"},
      {"db.updateField(1, 0)", "4 updateField() invalid parameter"},
      {"db.deleteRecord('1')", "4 deleteRecord() invalid parameter"},
      {"db.getRecordCount(1)", "4 getRecordCount() invalid parameter"},
      {"db.getField(1)", "4 getField() invalid parameter"},
      {"db.searchRecord('0', 'a')", "4 searchRecord() invalid parameter"},
      {"db.getRecordID()", "4 getRecordID() invalid parameter"},
      {"db.getRecord(1, '30')", "4 getRecord() invalid parameter"},
      {"db.getAllRecords(1)", "4 getAllRecords() invalid parameter"},
      {"db.sort(0, 1)", "4 sort() invalid parameter"},
  };
  for (const auto& c : cases) {
    g_widgetError = {};
    EXPECT_EQ(eval(c.script), "<failed>") << c.script;
    EXPECT_EQ(error(), c.error) << c.script;
  }
  EXPECT_EQ(eval("db.getSearchedRecordID(1)"), "undefined");
  EXPECT_EQ(eval("db.getRecordCount()"), "0");
  EXPECT_EQ(eval("new DB(widget, '" + std::string(27, 'n') + "') instanceof DB"), "true");
}

TEST_F(DbScript, RecordsOfFixedFields) {
  begin("var db = new DB(widget, 'memo');");
  EXPECT_EQ(eval("db.exists()"), "false");
  EXPECT_EQ(eval("db.create(10, 0)"), "false");
  EXPECT_EQ(eval("db.exists()"), "false");
  EXPECT_EQ(eval("db.create(10, 20)"), "true");
  EXPECT_EQ(eval("db.exists()"), "true");
  EXPECT_GT(widgetdb_exists("W0000A1_memo"), 0);
  EXPECT_EQ(eval("db.insertRecord('ab', 'cd')"), "false");  // not open yet
  EXPECT_EQ(eval("db.open()"), "true");
  EXPECT_EQ(eval("db.searchRecord(0, 'ab')"), "0");  // nothing stored yet
  EXPECT_EQ(eval("var id = db.insertRecord('ab', 'cd'); id > 0"), "true");
  EXPECT_EQ(eval("db.insertRecord('ab')"), "false");
  EXPECT_EQ(eval("db.getRecord(id, 30)"), std::string("ab") + std::string(8, '\0') + "cd" + std::string(18, '\0'));
  // Past the record: zero bytes, never what the buffer held before.
  EXPECT_EQ(eval("db.getRecord(id, 64)"),
            std::string("ab") + std::string(8, '\0') + "cd" + std::string(18, '\0') + std::string(34, '\0'));
  EXPECT_EQ(eval("db.getRecord(id, 20)"), "null");
  EXPECT_EQ(eval("db.getRecord(id, 16777217)"), "null");
  EXPECT_EQ(eval("db.getField(id, 1) + ' ' + db.getField(id, 2) + ' ' + db.getField(-1, 0)"), "cd null null");
  // Values longer than their fields are cut.
  EXPECT_EQ(eval("var cut = db.insertRecord('0123456789ABC', 'x'); db.getField(cut, 0)"), "0123456789");
  EXPECT_EQ(eval("db.updateField(cut, 1, 'yz') && db.getField(cut, 1)"), "yz");
  EXPECT_EQ(eval("db.updateRecord(cut, 'k', 'l') && db.getField(cut, 0) + db.getField(cut, 1)"), "kl");
  // A search matches the whole field.
  EXPECT_EQ(eval("db.searchRecord(0, 'ab').join() == String(id)"), "true");
  EXPECT_EQ(eval("db.searchRecord(0, 'a')"), "null");
  EXPECT_EQ(eval("db.getAllRecords().join() == [id, cut].join()"), "true");
  EXPECT_EQ(eval("[db.getRecordCount(), db.getRecordID(1) == cut, db.getRecordID(5), db.getRecordID(-1)].join()"),
            "2,true,0,0");
  EXPECT_EQ(eval("db.deleteRecord(cut) && db.getRecordCount()"), "1");
  EXPECT_EQ(eval("db.close() + ' ' + db.close()"), "true false");
  EXPECT_EQ(eval("db.remove() + ' ' + db.exists()"), "true false");
}

TEST_F(DbScript, KoreanDescendingSortAndCountedOpens) {
  begin("var db = new DB(widget, 'names'); db.create(8, 4); db.open();"
        // CP949: ga, na, da and the Latin letter a.
        "var ga = db.insertRecord('\\xb0\\xa1', '1'), da = db.insertRecord('\\xb4\\xd9', '3'),"
        "    a = db.insertRecord('a', '0'), na = db.insertRecord('\\xb3\\xaa', '2');");
  // The layer's Korean collation: Hangul in its order, before Latin letters.
  EXPECT_EQ(eval("db.sort(0, 'DESCENT').join() == [a, da, na, ga].join()"), "true");
  EXPECT_EQ(eval("db.sort(0, 'ASCENT').join() == [ga, na, da, a].join()"), "true");
  EXPECT_EQ(eval("db.getRecordID(5)"), "0");
  // A second open gives back the use the first held: one close ends the object's use.
  EXPECT_EQ(eval("db.open() && db.close()"), "true");
  EXPECT_EQ(widgetdb_table_used(), 0);
  EXPECT_EQ(eval("new DB(widget, 'names').getRecordCount()"), "0");
  // The widget id, "_" and the name make at most 32 bytes: the engine refuses longer database names.
  EXPECT_EQ(eval("new DB(widget, '" + std::string(24, 'n') + "').create(4)"), "true");
  EXPECT_EQ(eval("new DB(widget, '" + std::string(25, 'n') + "').create(4)"), "false");
}

// Widget "W0000A1" naming its database "v_key" spells the full name of widget "W0000A1_v"'s database "key": that
// database stays out of reach, whatever the script does with it.
TEST_F(DbScript, AnotherWidgetsDatabaseOfTheSameFullName) {
  begin("var db = new DB(widget, 'v_key');");
  const int32_t width = 16;
  ASSERT_EQ(widgetdb_create("W0000A1_v_key", 1, &width, "W0000A1_v"), 0);
  int handle = widgetdb_open("W0000A1_v_key", 0, 0);
  ASSERT_GT(handle, 0);
  int id = widgetdb_insert_record(handle, "SECRET-OF-V\0\0\0\0\0", width);
  ASSERT_GT(id, 0);
  ASSERT_EQ(widgetdb_close(handle), 0);
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"db.exists()", "false"},      {"db.open()", "false"},
      {"db.getRecordCount()", "0"},  {"db.getField(1, 0)", "null"},
      {"db.updateRecord(1, 'x')", "false"}, {"db.insertRecord('x')", "false"},
      {"db.remove()", "false"},      {"db.create(16)", "false"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.script), c.result) << c.script;
  handle = widgetdb_open("W0000A1_v_key", 0, 0);
  ASSERT_GT(handle, 0);
  char field[17] = {};
  EXPECT_GE(widgetdb_get_field(handle, id, 0, field, sizeof field), 0);
  EXPECT_STREQ(field, "SECRET-OF-V");
  EXPECT_EQ(widgetdb_get_record_count(handle), 1);
  EXPECT_EQ(widgetdb_close(handle), 0);
  // The widget's own databases keep the names they always had.
  EXPECT_EQ(eval("var own = new DB(widget, 'memo'); own.create(4) && own.exists() && own.open()"), "true");
  EXPECT_EQ(storage_path_of("W0000A1_memo"), std::string("db/W0000A1/W0000A1_memo"));
  EXPECT_EQ(eval("own.close() && own.remove()"), "true");
}

}  // namespace
