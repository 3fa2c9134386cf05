// Package data and device values on a fresh handset root, set as a person
// would with handsetctl: the registry's package key and the handset's profile.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "handset_testkit.h"
#include "qvlstd.h"

namespace {

// A model's device files from the platform's fixtures, the vendor and model code in its device file replaced
// when given.
void useModel(const std::string& model, const std::string& code = "", const std::string& vendor = "") {
  ASSERT_EQ(hs_test::ctl("profile set model " + model), 0);
  for (const auto& f : std::filesystem::directory_iterator(PLATFORM_FIXTURES "/system/" + model))
    ASSERT_TRUE(hs_test::install(f.path().string(), "\\VARN\\system\\" + model + "\\" + f.path().filename().string()));
  if (!code.empty()) {
    // The device file is edited where the loop above installed it under VARN_HANDSET_ROOT, so this
    // edit must come after the install.
    std::string file = std::string(std::getenv("VARN_HANDSET_ROOT")) + "/fs/VARN/system/" + model + "/sysinfo.xml";
    std::string text = hs_test::readFile(file);
    size_t at = text.find("MODEL_CODE=");
    // This replaces the text from "MODEL_CODE=" up to the newline, keeping the newline. For
    // example, code "F5" and vendor "LG" give "MODEL_CODE=F5\nVENDOR=LG".
    text.replace(at, text.find('\n', at) - at, "MODEL_CODE=" + code + "\nVENDOR=" + vendor);
    std::ofstream(file) << text;
  }
  // This is the number that the PHONENUMBER case expects to get back.
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\Phone' Number sz 01012345678"), 0);
}

// The value, or "rc N" and whether the buffer was left empty.
std::string value(const char* name, int size = 128) {
  char buffer[256];
  // The 'x' fill shows whether a failing call wrote a zero into buffer[0] ("empty") or left it
  // untouched ("filled").
  std::memset(buffer, 'x', sizeof buffer);
  // `size` can be smaller than the 256 bytes of `buffer`, so the short sizes below test the
  // layer's own limit, not the real buffer.
  int rc = QVLStd_getPackageInfo(name, buffer, size);
  if (rc == 0) return buffer;
  return "rc " + std::to_string(rc) + (buffer[0] == 0 ? " empty" : " filled");
}

TEST(StorePortPackage, ValuesOfTheSystemStatusAndThePackageKey) {
  hs_test::makeRoot();
  useModel("SCH-M710");
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\Package' VERSION sz 1.18.00"), 0);
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\Package' AID sz QA00051802"), 0);
  // The model is read as characters 5 to 8 of the profile, so the profile needs at least 9
  // characters.
  std::string profile = value("PROFILEURI");
  ASSERT_GE(profile.size(), 9u) << profile;
  // A size must hold the value plus its zero. The four-character model fits in 5 but gets -18 in
  // 4, and "1.18.00" fits in 8 but not in 7. An unknown or empty name gives -16.
  const struct {
    const char* name;
    int size;
    std::string expected;
  } cases[] = {
      {"MODEL", 128, profile.substr(5, 4)},
      {"MODEL", 5, profile.substr(5, 4)},
      {"MODEL", 4, "rc -18 empty"},
      {"PHONENUMBER", 128, "01012345678"},
      {"VENDOR", 128, "SS"},
      {"PACKAGE_VER", 128, "1.18.00"},
      {"PACKAGE_VER", 8, "1.18.00"},
      {"PACKAGE_VER", 7, "rc -18 empty"},
      {"PACKAGE_AID", 128, "QA00051802"},
      {"PROFILEURI", 4, "rc -18 empty"},
      {"MODEMTYPE", 128, "rc -16 empty"},
      {"", 128, "rc -16 empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(value(c.name, c.size), c.expected) << c.name << " in " << c.size;
  EXPECT_EQ(value("CARRIER").find("MRX") != std::string::npos, true) << value("CARRIER");
  char buffer[8];
  // A null name, a null buffer or a zero size each give -9.
  EXPECT_EQ(QVLStd_getPackageInfo(nullptr, buffer, 8), -9);
  EXPECT_EQ(QVLStd_getPackageInfo("MODEL", nullptr, 8), -9);
  EXPECT_EQ(QVLStd_getPackageInfo("MODEL", buffer, 0), -9);
  // Without the package key's values.
  ASSERT_EQ(hs_test::ctl("reg delete 'HKLM\\Software\\Morvane\\Package' VERSION"), 0);
  // Deleting only VERSION leaves AID readable. Deleting the whole key below then loses AID too.
  EXPECT_EQ(value("PACKAGE_VER"), "rc -16 empty");
  EXPECT_EQ(value("PACKAGE_AID"), "QA00051802");
  ASSERT_EQ(hs_test::ctl("reg delete 'HKLM\\Software\\Morvane\\Package'"), 0);
  EXPECT_EQ(value("PACKAGE_AID"), "rc -16 empty");
}

TEST(StorePortPackage, AKnownModelCodeGivesItsNumberAndName) {
  hs_test::makeRoot();
  useModel("LG-SU210", "F5", "LG");
  EXPECT_EQ(value("MODEL"), "LGF5");
  // Code "LGF5" maps to number 147 in the layer's table, and 151 names "HD2" from the same table.
  EXPECT_EQ(QVLStd_getDeviceModelId(), 147);
  EXPECT_STREQ(QVLStd_getModelName(147), "LG-SU210");
  EXPECT_STREQ(QVLStd_getModelName(151), "HD2");
  // Any other number names the handset's own code.
  EXPECT_STREQ(QVLStd_getModelName(0), "LGF5");
  // 152 has no table entry, so like 0 it falls back to the handset's own code.
  EXPECT_STREQ(QVLStd_getModelName(152), "LGF5");
}

TEST(StorePortPackage, AnUnknownModelHasNumberZeroAndNoNameWithoutAProfile) {
  hs_test::makeRoot();
  EXPECT_EQ(QVLStd_getDeviceModelId(), 0);
  // Without a profile there is no own code to fall back on, so the name is null.
  EXPECT_EQ(QVLStd_getModelName(0), nullptr);
  useModel("SCH-M710");
  EXPECT_EQ(QVLStd_getDeviceModelId(), 0);  // "SSM7" is not in the table
  EXPECT_STREQ(QVLStd_getModelName(0), value("MODEL").c_str());
}

TEST(StorePortPackage, RoamingFollowsTheHandset) {
  hs_test::makeRoot();
  useModel("SCH-M710");
  EXPECT_FALSE(QVLStd_isRoaming());
  // The result follows handsetctl's roaming switch each time, both on and off.
  ASSERT_EQ(hs_test::ctl("roaming on"), 0);
  EXPECT_TRUE(QVLStd_isRoaming());
  ASSERT_EQ(hs_test::ctl("roaming off"), 0);
  EXPECT_FALSE(QVLStd_isRoaming());
}

}  // namespace
