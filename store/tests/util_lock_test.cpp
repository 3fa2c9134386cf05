// The store-lock record: PIN hashes that Python's hashlib agrees with both
// ways, the older clear form rewritten at its first load, a replacement cut
// short, and the reader's table of lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "handset_testkit.h"
#include "qvutil.h"
#include "store_test_support.h"

namespace {

// Runs a Python one-liner through the test kit's runner and returns what it printed, minus
// trailing newlines. A nonzero exit status is recorded as a failure that prints the script, but
// the output is still returned, so the caller's own comparison fails too. The shell wraps the
// script in single quotes, so the scripts here use only double quotes.
std::string python(const std::string& script) {
  std::string out;
  EXPECT_EQ(hs_test::run(std::string(VARN_PYTHON) + " -c '" + script + "'", &out), 0) << script;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Each test gets a fresh handset root with a home folder, the info folder made inside it, and the
// path of the lock record in that folder.
class StoreUtilLock : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = store_test::makeRootWithHome();
    QVUtil::makeInfoFolder();
    file_ = home_ + "/info/lockInfo.txt";
  }
  std::string home_, file_;
};

TEST_F(StoreUtilLock, ARecordTheStoreWritesVerifiesInPython) {
  // With no file yet, loading leaves no PIN and the lock off; the checks below start from this
  // empty state.
  QVUtil::loadLockInfo();
  EXPECT_FALSE(QVUtil::hasLockPin());
  EXPECT_FALSE(QVUtil::isLockEnabled());
  QVUtil::setLockPin("1234");
  QVUtil::setLockFlag("1");
  // The returned count must equal the file's size. The argument ends up as the record's flag
  // digit: this save writes '1', and the later save with 0 writes '0'.
  int written = QVUtil::saveLockInfo(1);
  std::string line = hs_test::readFile(file_);
  EXPECT_EQ(written, static_cast<int>(line.size()));
  // Nothing but the current form's fields: the version, salt, count, hash and flag.
  QVLockRecord record;
  EXPECT_TRUE(QVLock_parseLine(line.data(), line.size(), &record)) << line;
  // The expected length is "2;" (2) + 32 hex salt characters + ';' + a five-digit count + ';' + 64
  // hex hash characters + ";1" (2), which totals 107.
  ASSERT_EQ(line.size(), 2u + 32 + 1 + 5 + 1 + 64 + 2) << line;
  // Python splits the record on ';' into its five fields and hex-decodes the salt. It recomputes
  // PBKDF2-HMAC-SHA256 over "1234" with that salt and the stored count, for 32 bytes, and compares
  // the hex with the stored hash. "2 True 1" means version 2, a matching hash and flag 1.
  std::string verdict = python(
      "import hashlib\n"
      "v, salt, n, digest, flag = open(\"" + file_ + "\").read().split(\";\")\n"
      "ok = hashlib.pbkdf2_hmac(\"sha256\", b\"1234\", bytes.fromhex(salt), int(n), 32).hex() == digest\n"
      "print(v, ok, flag)\n");
  EXPECT_EQ(verdict, "2 True 1");
  // The PIN checks in memory and after a fresh load.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_TRUE(QVUtil::verifyLockPin("1234"));
    // A one-digit change, an empty, a shorter, a longer and a reversed PIN must all fail, as must
    // a null pointer.
    for (const char* other : {"1235", "", "123", "12345", "4321"}) EXPECT_FALSE(QVUtil::verifyLockPin(other)) << other;
    EXPECT_FALSE(QVUtil::verifyLockPin(nullptr));
    EXPECT_TRUE(QVUtil::isLockEnabled());
    // The second pass repeats the checks on the state read back from the file, so both the
    // in-memory and the loaded record are covered.
    QVUtil::loadLockInfo();
  }
  // A longer text sets its first four characters; each new PIN has a new salt.
  QVUtil::setLockPin("98765");
  EXPECT_TRUE(QVUtil::verifyLockPin("9876"));
  // Saving again with flag 0 is expected to write a record of the same length as the first.
  EXPECT_EQ(QVUtil::saveLockInfo(0), static_cast<int>(line.size()));
  std::string again = hs_test::readFile(file_);
  // Characters 2 to 33 are the salt field, so a differing substring shows the new PIN got a fresh
  // salt.
  EXPECT_NE(again.substr(2, 32), line.substr(2, 32));
  EXPECT_EQ(again.back(), '0');
  // After the reload, the lock reads as off but the PIN still verifies: the flag and the hash are
  // independent fields.
  QVUtil::loadLockInfo();
  EXPECT_FALSE(QVUtil::isLockEnabled());
  EXPECT_TRUE(QVUtil::verifyLockPin("9876"));
}

TEST_F(StoreUtilLock, ARecordPythonWritesVerifiesInTheStore) {
  // Python writes a version-2 record with a random 16-byte salt, a count of 1000 and the PBKDF2
  // hash of "4321". This checks the store's reader and verifier against an independent
  // implementation.
  python("import hashlib, os\n"
         "salt = os.urandom(16)\n"
         "digest = hashlib.pbkdf2_hmac(\"sha256\", b\"4321\", salt, 1000, 32).hex()\n"
         "open(\"" + file_ + "\", \"w\").write(\"2;\" + salt.hex() + \";1000;\" + digest + \";1\")\n");
  EXPECT_TRUE(QVUtil::hasLockFile());
  QVUtil::loadLockInfo();
  EXPECT_TRUE(QVUtil::hasLockPin());
  EXPECT_TRUE(QVUtil::isLockEnabled());
  EXPECT_TRUE(QVUtil::verifyLockPin("4321"));
  EXPECT_FALSE(QVUtil::verifyLockPin("1234"));
  // Saved again, the record keeps its own count.
  QVUtil::saveLockInfo(1);
  EXPECT_NE(hs_test::readFile(file_).find(";1000;"), std::string::npos);
}

TEST_F(StoreUtilLock, TheClearFormIsRewrittenAtItsFirstLoad) {
  // Each case holds the clear text put in the file, the PIN it should yield, whether the lock
  // should be on, and the flag digit the rewritten record must end with.
  const struct {
    std::string clear;
    const char* pin;  // null: none
    bool enabled;
    char flagDigit;
  } cases[] = {{"1234;1", "1234", true, '1'}, {"5678;0", "5678", false, '0'}, {"12;1", "12", false, '0'},
               {"0000;1\n", "0000", true, '1'}, {"", nullptr, false, '0'}, {";;;;;1", nullptr, true, '1'}};
  // "12;1" gives a two-digit PIN that verifies but leaves the lock off with flag '0'. A trailing
  // newline is accepted. An empty file gives no PIN. ";;;;;1" gives no PIN but turns the lock on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clear);
    // The truncating write replaces the record rewritten by the previous case, so each case starts
    // from clear text.
    std::ofstream(file_, std::ios::trunc) << c.clear;
    QVUtil::loadLockInfo();
    EXPECT_EQ(QVUtil::hasLockPin(), c.pin != nullptr);
    if (c.pin) EXPECT_TRUE(QVUtil::verifyLockPin(c.pin));
    EXPECT_EQ(QVUtil::isLockEnabled(), c.enabled);
    std::string now = hs_test::readFile(file_);
    // rfind from position 0 matches only at the start, so this checks that the file now begins
    // with "2;".
    EXPECT_EQ(now.rfind("2;", 0), 0u) << now;
    EXPECT_EQ(now.back(), c.flagDigit) << now;
    if (c.pin) {
      QVLockRecord record;
      EXPECT_TRUE(QVLock_parseLine(now.data(), now.size(), &record)) << now;
      EXPECT_TRUE(record.hasHash);
      // 107 is the same field layout whose length the first test breaks down.
      EXPECT_EQ(now.size(), 107u) << now;
    } else {
      // Without a PIN, the rewritten record has an empty salt and hash, a count of 0, and the
      // case's flag digit.
      EXPECT_EQ(now, std::string("2;;0;;") + c.flagDigit);
    }
    // Read again, it is the current form and the same record.
    QVUtil::loadLockInfo();
    // The second load finds the current form and leaves the file byte for byte as it was, so the
    // rewrite happens only once.
    EXPECT_EQ(hs_test::readFile(file_), now);
    if (c.pin) EXPECT_TRUE(QVUtil::verifyLockPin(c.pin));
  }
}

TEST_F(StoreUtilLock, AReplacementCutShortLeavesARecord) {
  // This is the temporary name beside the record; after a complete save, none may remain.
  const std::string replacement = file_ + ".new";
  EXPECT_FALSE(QVUtil::hasLockFile());
  QVUtil::loadLockInfo();
  EXPECT_FALSE(QVUtil::hasLockPin());
  QVUtil::setLockPin("2468");
  ASSERT_GT(QVUtil::saveLockInfo(1), 0);
  EXPECT_FALSE(std::filesystem::exists(replacement));
  // The cut came after the old record went and before the new one took its name.
  std::filesystem::rename(file_, replacement);
  EXPECT_TRUE(QVUtil::hasLockFile());
  EXPECT_TRUE(std::filesystem::exists(file_));
  QVUtil::loadLockInfo();
  EXPECT_TRUE(QVUtil::verifyLockPin("2468"));
  EXPECT_TRUE(QVUtil::isLockEnabled());
  // A replacement cut while it was written is not a record; nor does it replace one.
  std::string whole = hs_test::readFile(file_);
  // A truncated 50-byte replacement beside a good record must be ignored, and the record must stay
  // unchanged.
  std::ofstream(replacement) << whole.substr(0, 50);
  EXPECT_TRUE(QVUtil::hasLockFile());
  EXPECT_EQ(hs_test::readFile(file_), whole);
  // With only the broken replacement left, there is no lock file and loading yields no PIN, so a
  // partial write never becomes the record.
  std::filesystem::remove(file_);
  EXPECT_FALSE(QVUtil::hasLockFile());
  QVUtil::loadLockInfo();
  EXPECT_FALSE(QVUtil::hasLockPin());
}

TEST(StoreUtilLockReader, LinesOfTheCurrentForm) {
  // The salt is 32 lowercase hex characters and the hash is 64 hex characters, the field widths
  // the parser accepts.
  const std::string salt(32, 'a'), hash(64, '0');
  const struct {
    std::string line;
    bool taken, hasHash;
    int iterations;
    char flag;
  } cases[] = {
      {"2;" + salt + ";20000;" + hash + ";1", true, true, 20000, '1'},
      {"2;" + salt + ";1;" + hash + ";0", true, true, 1, '0'},
      {"2;;0;;1", true, false, 0, '1'},
      {"2;;0;;x", true, false, 0, 'x'},
      {"2;" + salt + ";10000000;" + hash + ";1", true, true, 10000000, '1'},
      {"2;" + salt + ";10000001;" + hash + ";1", false, false, 0, 0},
      {"2;" + salt + ";0;" + hash + ";1", false, false, 0, 0},
      {"2;" + salt + ";;" + hash + ";1", false, false, 0, 0},
      {"2;" + salt + ";-5;" + hash + ";1", false, false, 0, 0},
      {"2;" + std::string(32, 'A') + ";20000;" + hash + ";1", false, false, 0, 0},
      {"2;" + salt.substr(1) + ";20000;" + hash + ";1", false, false, 0, 0},
      {"2;" + salt + ";20000;" + hash + "0;1", false, false, 0, 0},
      {"2;" + salt + ";20000;;1", false, false, 0, 0},
      {"2;;0;" + hash + ";1", false, false, 0, 0},
      {"2;;5;;1", false, false, 0, 0},
      {"2;;0;;11", false, false, 0, 0},
      {"2;;0;;", false, false, 0, 0},
      {"2;;0;;1;", false, false, 0, 0},
      {"3;;0;;1", false, false, 0, 0},
      {"1234;1", false, false, 0, 0},
      {"", false, false, 0, 0},
  };
  // The parser accepts counts from 1 to 10000000, an empty salt and hash only with count 0, and
  // any single flag character. It rejects a larger, zero, empty or negative count, uppercase hex,
  // a 31-character salt, a 65-character hash, a hash without a salt, a two-character or missing
  // flag, a trailing ';', version 3, the clear form and empty input.
  for (const auto& c : cases) {
    QVLockRecord r;
    EXPECT_EQ(QVLock_parseLine(c.line.data(), c.line.size(), &r), c.taken) << c.line;
    // Field values are compared only for accepted lines.
    if (!c.taken) continue;
    EXPECT_EQ(r.hasHash, c.hasHash) << c.line;
    EXPECT_EQ(r.iterations, c.iterations) << c.line;
    EXPECT_EQ(r.flag, c.flag) << c.line;
  }
}

}  // namespace
