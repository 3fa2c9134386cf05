// Push records made from raw pushes, records injected ready-made, and the aid mapping tables.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aid_mapping.h"
#include "appmgr_protocol.h"
#include "handset_testkit.h"
#include "push_record.h"

namespace {

using ambroker::AidEntry;

// Reads the text of one fixed-width field: it stops after width bytes or at the first zero byte,
// so a field filled to its end with no zero comes back with all width characters. Callers pass a
// field that lies inside the record.
std::string field(const std::vector<uint8_t>& r, size_t offset, size_t width) {
  std::string s;
  for (size_t i = offset; i < offset + width && r[i]; ++i) s += static_cast<char>(r[i]);
  return s;
}

// Feeds the raw text to buildPushRecord with the optional aid mapping. A refusal is recorded as a
// non-fatal failure tagged with the raw text, and the resulting record is still returned so the
// caller's size checks report too.
std::vector<uint8_t> build(const std::string& raw, const std::vector<AidEntry>& mapping = {}) {
  std::vector<uint8_t> record;
  EXPECT_TRUE(ambroker::buildPushRecord(reinterpret_cast<const uint8_t*>(raw.data()), static_cast<int>(raw.size()),
                                        mapping, record))
      << raw;
  return record;
}

TEST(PushRecord, FieldsOfARawPush) {
  std::vector<uint8_t> r = build("abcdhello");
  // The fixed fields fill bytes 0 to 161, and the first four raw characters go into the PID field.
  // The body is the rest of the raw text plus a NUL: 162 + (9 - 4) + 1 = 168, which is the raw
  // length plus 159.
  ASSERT_EQ(r.size(), 9u + 159u);
  EXPECT_EQ(field(r, 0, 30), "push.smsc.morvane.co.kr");
  // The host text is 23 characters, which leaves its 30-byte field room for the terminating zero.
  EXPECT_EQ(std::strlen("push.smsc.morvane.co.kr"), 23u);
  EXPECT_EQ(field(r, 30, 12), "");
  // The PID field is the prefix PID_ followed by the first four characters of the raw push.
  EXPECT_EQ(field(r, 42, 30), "PID_abcd");
  EXPECT_EQ(field(r, 72, 30), "00000000000");
  EXPECT_EQ(field(r, 102, 30), "");
  // The time field holds a fixed 14-digit timestamp text.
  EXPECT_EQ(field(r, 132, 30), "19700101000000");
  // The body starts at 162 with the raw text after its four PID characters, and the record's last
  // byte is the body's NUL.
  EXPECT_EQ(field(r, 162, 6), "hello");
  EXPECT_EQ(r.back(), 0);
  // Only the four PID characters: an empty body and its NUL.
  std::vector<uint8_t> empty = build("425c");
  // With only the four PID characters the size is 4 + 159 = 163, and the body is just the NUL at
  // index 162.
  ASSERT_EQ(empty.size(), 163u);
  EXPECT_EQ(empty[162], 0);
}

// Only the channel whose PID characters are 425c has an aid. The aid is the text after the third
// vertical tab, lower-cased and cut to ten characters (ABCDEFGHIJrest gives abcdefghij); it ends
// early at a NUL or at the body's end. A mapping entry whose source equals the lower-cased aid
// puts that entry's target in the 12-byte target field; otherwise the aid itself goes there.
TEST(PushRecord, TheAidAfterTheThirdVerticalTabNamesTheTarget) {
  // The second entry's source is upper case, so the lower-cased aid src0000002 never matches it.
  const std::vector<AidEntry> mapping = {{"svc", "src0000001", "t000000007"}, {"svc", "SRC0000002", "t000000008"}};
  struct {
    const char* what;
    std::string raw;
    const char* target;
  } const cases[] = {
      {"upper case, no mapping", "425ca\vb\vc\vABCDEFGHIJrest", "abcdefghij"},
      {"mapped", "425ca\vb\vc\vSRC0000001", "t000000007"},
      {"sources compare with the lower-cased aid", "425ca\vb\vc\vSRC0000002", "src0000002"},
      {"two separators only", "425ca\vb\vABCDEFGHIJ", ""},
      {"the body ends inside the aid", "425c\v\v\vABC", "abc"},
      {"a NUL ends the aid", std::string("425c\v\v\vAB\0CDEFGHIJ", 15), "ab"},
      {"another channel has no aid", "425da\vb\vc\vABCDEFGHIJ", ""},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> r = build(c.raw, mapping);
    EXPECT_EQ(field(r, 30, 12), c.target) << c.what;
    // The aid only fills the target field and the body still carries everything after the PID, so
    // the size stays the raw length plus 159.
    EXPECT_EQ(r.size(), c.raw.size() + 159) << c.what;
  }
}

// Refused inputs are: no data, fewer than the four PID characters, a negative length, or more
// bytes than kRawPushMax.
TEST(PushRecord, MalformedRawPushesAreRefused) {
  std::vector<uint8_t> record;
  const std::string tooLong(appmgr::kRawPushMax + 1, 'x');
  struct {
    const char* what;
    const uint8_t* data;
    int length;
  } const cases[] = {
      {"null", nullptr, 10},
      {"empty", reinterpret_cast<const uint8_t*>(""), 0},
      {"three bytes", reinterpret_cast<const uint8_t*>("425"), 3},
      {"negative length", reinterpret_cast<const uint8_t*>("425c"), -1},
      {"longer than a delivery carries", reinterpret_cast<const uint8_t*>(tooLong.data()), appmgr::kRawPushMax + 1},
  };
  for (const auto& c : cases) EXPECT_FALSE(ambroker::buildPushRecord(c.data, c.length, {}, record)) << c.what;
  // A push of exactly kRawPushMax bytes is accepted, and its record of kRawPushMax + 159 bytes is
  // exactly kPushRecordMax.
  std::string longest(appmgr::kRawPushMax, 'y');
  EXPECT_TRUE(ambroker::buildPushRecord(reinterpret_cast<const uint8_t*>(longest.data()), appmgr::kRawPushMax, {},
                                        record));
  EXPECT_EQ(record.size(), static_cast<size_t>(appmgr::kPushRecordMax));
}

// acceptPushRecord takes a record that is already built. It needs at least 163 bytes (162 of
// fields plus the body's NUL) and at most kPushRecordMax, and it refuses a null pointer or a
// negative length.
TEST(PushRecord, InjectedRecordsAreCheckedAndTheirTextsEndInTheirFields) {
  std::vector<uint8_t> raw(200, 'z');
  std::vector<uint8_t> record;
  EXPECT_FALSE(ambroker::acceptPushRecord(raw.data(), 162, record));  // no room for the body's NUL
  EXPECT_FALSE(ambroker::acceptPushRecord(raw.data(), -5, record));
  EXPECT_FALSE(ambroker::acceptPushRecord(nullptr, 170, record));
  EXPECT_FALSE(ambroker::acceptPushRecord(raw.data(), appmgr::kPushRecordMax + 1, record));
  ASSERT_TRUE(ambroker::acceptPushRecord(raw.data(), 200, record));
  // The 200 bytes of z hold no zero, yet each of these texts comes back one byte shorter than its
  // field. So the accepted copy has a zero in the last byte of these fields and of the record.
  EXPECT_EQ(field(record, 0, 30).size(), 29u);
  EXPECT_EQ(field(record, 30, 12).size(), 11u);
  EXPECT_EQ(field(record, 132, 30).size(), 29u);
  EXPECT_EQ(record.back(), 0);
}

// Each aid inside a service becomes one entry of service name, source and target, in document
// order, and elements other than service are passed over. An aid with an over-long source or with
// no source is skipped. A service with an over-long name gives no entries.
TEST(AidMapping, ServicesAndTheirAidsBecomeEntries) {
  std::vector<AidEntry> entries;
  ASSERT_TRUE(ambroker::parseAidMappingTable(
      "<?xml version=\"1.0\"?><table>"
      "<service name=\"mms\"><aid source=\"a1\" target=\"t000000001\"/><aid source=\"a2\" target=\"t000000002\"/>"
      "</service><other/><service name=\"wap\"><aid source=\"b1\" target=\"t000000003\"/>"
      "<aid source=\"much-too-long-source\" target=\"t000000004\"/><aid target=\"t000000005\"/></service>"
      "<service name=\"name-beyond-eleven\"><aid source=\"c1\" target=\"t000000006\"/></service></table>",
      entries));
  // What remains is mms/a1, mms/a2 and wap/b1, in that order.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].service, "mms");
  EXPECT_EQ(entries[1].target, "t000000002");
  EXPECT_EQ(entries[2].source, "b1");
}

// A DOCTYPE declaration is refused whether it holds internal entities, an external entity or an
// external subset, just as text that does not parse is.
TEST(AidMapping, DocumentsThatDeclareATypeOrDoNotParseAreRefused) {
  struct {
    const char* what;
    std::string document;
  } const cases[] = {
      {"not XML", "service name=x"},
      {"no root element", "<?xml version=\"1.0\"?>"},
      {"unclosed", "<table><service name=\"a\"><aid source=\"s\" target=\"t\"/></table>"},
      {"internal entities",
       "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
       "<t><service name=\"s\"><aid source=\"&b;\" target=\"x\"/></service></t>"},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<t><service name=\"s\"><aid source=\"&x;\" target=\"x\"/></service></t>"},
      {"external subset over the network",
       "<?xml version=\"1.0\"?><!DOCTYPE t SYSTEM \"http://127.0.0.1:9/t.dtd\"><t/>"},
  };
  for (const auto& c : cases) {
    std::vector<AidEntry> entries;
    EXPECT_FALSE(ambroker::parseAidMappingTable(c.document, entries)) << c.what;
    // A refused document leaves the output empty, with nothing kept from the part read before the
    // failure.
    EXPECT_TRUE(entries.empty()) << c.what;
  }
}

// The handset folder \VARN maps to fs/VARN under the test root, and its aidmappingtable folder is
// read in name order. 2.txt is skipped while 3.xml.bak is read. The refused 4.xml ends the
// loading, so 5.xml is never read, and the entries read before it are kept.
TEST(AidMapping, FilesAreReadInNameOrderUntilOneIsRefused) {
  std::string root = hs_test::makeRoot();
  std::string folder = root + "/fs/VARN/aidmappingtable";
  // The quotes keep a root path with spaces in one shell argument.
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  auto put = [&](const std::string& name, const std::string& text) {
    FILE* f = fopen((folder + "/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
  };
  put("1.xml", "<t><service name=\"a\"><aid source=\"s1\" target=\"t1\"/></service></t>");
  put("2.txt", "<t><service name=\"b\"><aid source=\"s2\" target=\"t2\"/></service></t>");  // not a table
  put("3.xml.bak", "<t><service name=\"c\"><aid source=\"s3\" target=\"t3\"/></service></t>");
  put("4.xml", "<broken");
  put("5.xml", "<t><service name=\"e\"><aid source=\"s5\" target=\"t5\"/></service></t>");
  std::vector<AidEntry> entries = ambroker::loadAidMappingTables("\\VARN");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].source, "s1");
  EXPECT_EQ(entries[1].source, "s3");
  EXPECT_TRUE(ambroker::loadAidMappingTables("\\nothere").empty());
}

}  // namespace
