// System status and device information on handsets of two models, each with
// its setting maps and "sysinfo.xml" from the fixtures: the mappings between
// the platform's values and the registry's, the table of keys, ring tones,
// power, the password check and the device profile string.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "devinfo_profile.h"
#include "handset.h"
#include "handset_testkit.h"
#include "regext.h"
#include "status_setting_map.h"
#include "varn_container.h"
#include "varn_kernel.h"
#include "varn_status.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// Registry key under HKEY_LOCAL_MACHINE whose "Number" value the device-information and roaming
// tests set before they read the profile string.
const WCHAR kPhone[] = u"Software\\Morvane\\Phone";

// Installs the model's fixtures and makes it the handset's model.
void useModel(const std::string& model) {
  // gtest's ASSERT in a void helper returns from the helper only, so a failed install stops the
  // copying but the calling test goes on.
  ASSERT_EQ(HsProfileSet("model", model.c_str()), 0);
  fs::path dir = fs::path(FIXTURE_DIR) / "system" / model;
  // A model with no fixture folder is still made the handset's model; it simply gets no setting
  // maps and no sysinfo.xml.
  if (!fs::exists(dir)) return;
  for (const auto& f : fs::directory_iterator(dir))
    ASSERT_TRUE(hs_test::install(f.path().string(), "\\VARN\\system\\" + model + "\\" + f.path().filename().string()));
}

int32_t readNumber(const char* category, const char* key, int* rc = nullptr) {
  // v starts at a value none of the checks expect, so a call that leaves it unwritten cannot pass
  // as a real 0 or 1.
  int32_t v = -12345;
  int r = TSS_GetSystemStatus(category, key, &v, sizeof v);
  if (rc) *rc = r;
  // Callers that pass rc judge the result themselves; the others require success, which these
  // calls report as 1.
  EXPECT_TRUE(rc || r == 1) << key << " " << r;
  return v;
}

int writeNumber(const char* category, const char* key, int32_t v) {
  return TSS_SetSystemStatus(category, key, &v, sizeof v);
}

std::string readText(const char* category, const char* key, int* rc = nullptr, int32_t first = 0, int32_t second = 0) {
  // Zeroed so that unused fields are 0 and the text ends in a zero; first and second select the
  // item for keys that list several, such as bell categories or tones.
  TSS_TextRecord r{};
  r.first = first;
  r.second = second;
  int result = TSS_GetSystemStatus(category, key, &r, sizeof r);
  if (rc) *rc = result;
  EXPECT_TRUE(rc || result == 1) << key << " " << result;
  // Any result other than 1 gives an empty string, so a caller checking rc never sees stale text.
  return result == 1 ? std::string(r.text) : std::string();
}

int writeText(const char* category, const char* key, const std::string& text, int32_t first = 0) {
  TSS_TextRecord r{};
  r.first = first;
  // The copy stops one byte short of the field and the record was zeroed, so the text always ends
  // in a zero; longer text is cut to fit.
  std::strncpy(r.text, text.c_str(), sizeof r.text - 1);
  return TSS_SetSystemStatus(category, key, &r, sizeof r);
}

std::string systemValue(const char* key, int size = 256, int* rc = nullptr) {
  // Zero-filled, so a call that writes nothing, or one that appends as PROFILEURI does, starts
  // from an empty text.
  std::string buffer(static_cast<size_t>(size), '\0');
  int r = TSS_GetSystemStatus("DEV_SYSTEM", key, &buffer[0], size);
  if (rc) *rc = r;
  EXPECT_TRUE(rc || r == 1) << key << " " << r;
  // c_str() cuts the string at the first zero and drops the unused tail of the buffer.
  return buffer.c_str();
}

DWORD regDword(HKEY root, const WCHAR* key, const WCHAR* value) {
  // As in readNumber, the start is a value no check expects; several checks expect 0, so a missing
  // value must not read as 0.
  DWORD v = 0xDEAD;
  // The read's result is not checked; a failed read shows up as 0xDEAD in the comparison.
  RegistryGetDWORD(root, key, value, &v);
  return v;
}

// Each case parses one map text, and the fields are checked even when parsing fails, so a refused
// text must leave the record at 0, not boolean, with an empty list.
TEST(SettingMap, LinesFillTheRecord) {
  struct Case {
    const char* text;
    bool valid;
    uint32_t mask, minimum, maximum, on;
    bool boolean;
    size_t list;
  } cases[] = {
      {"HKEY=HKEY_LOCAL_MACHINE\nSubKey=A\\B\nValueName=V\nType=DWORD\nMin=1\nMax=5\n", true, 0, 1, 5, 0, false, 0},
      {"hkey HKEY_CURRENT_USER\r\nsubkey A\r\ntype DWORD\r\non=+\r\n", true, 0, 0, 0, 0, true, 0},
      {"HKEY=HKEY_LOCAL_MACHINE\nSubKey=A\nType=DWORD\nMask=0x000000F0\nValueList=0:0x00000010,1:0x00000020\n", true,
       0xF0, 0, 0, 0, false, 2},
      {"HKEY=HKEY_LOCAL_MACHINE\nSubKey=A\nType=DWORD\nMask=0xF0\nOn=3\nOff=4\n", true, 0, 0, 0, 3, false, 0},
      {"HKEY=HKEY_LOCAL_MACHINE\nSubKey=A\nType=TEXT\n", false, 0, 0, 0, 0, false, 0},
      {"HKEY=HKEY_LOCAL_MACHINE\nSubKey=A\nHKEY=HKEY_CLASSES_ROOT\nType=DWORD\n", false, 0, 0, 0, 0, false, 0},
      {"HKEY=HKEY_LOCAL_MACHINE\nSubKey=A\nType=STRING\nHKEY=HKEY_USERS\nMin=9\n", true, 0, 0, 0, 0, false, 0},
      {"SubKey=A\nType=DWORD\n", false, 0, 0, 0, 0, false, 0},
  };
  // Case 2 shows that names in any case, a blank as separator and CRLF endings are accepted, and
  // that "on=+" makes the map boolean; case 4 expects mask 0 when no ValueList goes with it. A
  // second HKEY before Type, Type=TEXT, or no HKEY at all refuse the text, while a STRING map
  // accepts a later HKEY and leaves Min at 0.
  for (const auto& c : cases) {
    varn::SettingRecord r;
    EXPECT_EQ(varn::parseSettingMap(c.text, &r), c.valid) << c.text;
    EXPECT_EQ(r.mask, c.mask) << c.text;
    EXPECT_EQ(r.minimum, c.minimum) << c.text;
    EXPECT_EQ(r.maximum, c.maximum) << c.text;
    EXPECT_EQ(r.onValue, c.on) << c.text;
    EXPECT_EQ(r.boolean, c.boolean) << c.text;
    EXPECT_EQ(r.valueList.size(), c.list) << c.text;
  }
  varn::SettingRecord r;
  // The last map checks that the root, the key path with its backslash, and the value name come
  // through as written.
  ASSERT_TRUE(varn::parseSettingMap("HKEY=HKEY_CURRENT_USER\nSubKey=Control\\X\nValueName=Vol\nType=DWORD\n", &r));
  EXPECT_EQ(r.root, HKEY_CURRENT_USER);
  EXPECT_EQ(r.keyPath, u"Control\\X");
  EXPECT_EQ(r.valueName, u"Vol");
}

TEST(SettingMap, ValuesMapBothWays) {
  // Prefixes the common HKEY, SubKey and Type lines, so each record differs only in the lines
  // under test.
  auto map = [](const char* lines) {
    varn::SettingRecord r;
    EXPECT_TRUE(varn::parseSettingMap(std::string("HKEY=HKEY_LOCAL_MACHINE\nSubKey=A\nType=DWORD\n") + lines, &r));
    return r;
  };
  varn::SettingRecord range = map("Min=1\nMax=5\n"), boolean = map("On=+\n"),
                      listed = map("Mask=0x000000F0\nValueList=0:0x00000010,1:0x00000020\n"),
                      onOff = map("On=3\nOff=4\n"), brightness = map("Min=0\nMax=10\n");
  struct Read {
    const varn::SettingRecord* map;
    uint32_t stored;
    int32_t scale;
    uint32_t value;
  } reads[] = {
      {&range, 3, 100, 60},  {&range, 0, 100, 20},  {&range, 9, 0, 5}, {&boolean, 7, 0, 1}, {&boolean, 0, 0, 0},
      {&listed, 0x25, 0, 1}, {&listed, 0x17, 0, 0}, {&onOff, 3, 0, 1}, {&onOff, 4, 0, 0},   {&brightness, 5, 0, 5},
  };
  // On range (1..5) with scale 100, 3 reads as 3*100/5=60, and 0, below Min, reads as 1*100/5=20;
  // with scale 0 a stored 9 is clamped to Max 5. listed masks 0x25 with 0xF0 to 0x20, the entry
  // for 1, while 0x17 gives 0x10, the entry for 0. The boolean map reads 7 as 1; onOff gives 1 for
  // 3 and 0 for 4.
  for (const auto& r : reads) EXPECT_EQ(varn::mapReadValue(*r.map, r.stored, r.scale), r.value) << r.stored;
  struct Write {
    const varn::SettingRecord* map;
    uint32_t value;
    int32_t scale;
    bool haveCurrent;
    uint32_t current, stored;
  } writes[] = {
      {&range, 60, 100, false, 0, 3},  {&range, 100, 100, false, 0, 5},     {&range, 0, 0, false, 0, 1},
      {&boolean, 7, 0, false, 0, 0},   {&boolean, 1, 0, false, 0, 1},       {&listed, 1, 0, true, 0x05, 0x25},
      {&listed, 0, 0, false, 0, 0x10}, {&brightness, 50, 100, false, 0, 5},
  };
  // Writes go the other way: 60 of 100 on range gives 60*5/100=3, and 0 with scale 0 is raised to
  // Min 1; brightness turns 50 of 100 into 50*10/100=5. For listed, 1 puts 0x20 inside the mask
  // and keeps the current 0x05 outside it, giving 0x25; with no current value the outside bits are
  // 0. The boolean map stores 1 for 1 but 0 for 7.
  for (const auto& w : writes)
    EXPECT_EQ(varn::mapWrittenValue(*w.map, w.value, w.scale, w.haveCurrent, w.current), w.stored) << w.value;
}

class Status : public ::testing::Test {
 protected:
  // Each test starts from hs_test::makeRoot's new root and a fresh core init; root_ is the host
  // path whose fs folder holds the handset's files.
  void SetUp() override {
    root_ = hs_test::makeRoot();
    TKNL_coreInit(GetModuleHandleW(nullptr));
  }
  std::string root_;
};

// The model's maps decide where each key lives and how it scales: TouchVolume 60 goes into
// ControlPanel\Volume\Touch as 3 and reads back as 60, while LCDBrightness 50 is stored as 5 and
// reads back as 5.
TEST_F(Status, SettingsGoThroughTheModelsMaps) {
  useModel("SCH-M710");
  EXPECT_EQ(writeNumber("DEV_SETTING", "TouchVolume", 60), 1);
  EXPECT_EQ(regDword(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Touch"), 3u);
  EXPECT_EQ(readNumber("DEV_SETTING", "TouchVolume"), 60);

  EXPECT_EQ(writeNumber("DEV_POWER", "LCDBrightness", 50), 1);
  EXPECT_EQ(regDword(HKEY_LOCAL_MACHINE, u"Drivers\\Backlight", u"Brightness"), 5u);
  EXPECT_EQ(readNumber("DEV_POWER", "LCDBrightness"), 5);

  // The absent-call effect: 2 when asked for while manner mode is on, else 1; once set it stays.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\Settings", u"Effect_Absent", 0), S_OK);
  // Starting from 0, writing 1 reads back 1 and writing 5 reads back 0; once MannerMode is on, the
  // same write of 1 reads back 2.
  EXPECT_EQ(writeNumber("DEV_SETTING", "Effect_Absent", 1), 1);
  EXPECT_EQ(readNumber("DEV_SETTING", "Effect_Absent"), 1);
  EXPECT_EQ(writeNumber("DEV_SETTING", "Effect_Absent", 5), 1);
  EXPECT_EQ(readNumber("DEV_SETTING", "Effect_Absent"), 0);
  EXPECT_EQ(writeNumber("DEV_SETTING", "MannerMode", 1), 1);
  EXPECT_EQ(writeNumber("DEV_SETTING", "Effect_Absent", 1), 1);
  EXPECT_EQ(readNumber("DEV_SETTING", "Effect_Absent"), 2);

  // A mask with a value list, and a map whose "On" is "+".
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Touch", u"Type", 0x25), S_OK);
  // TouchType reads two values at once: 0x25 in Type gives 1 through the mask and list, and 7 in
  // Feedback gives 1 through the "+" map; four bytes cannot hold both.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Touch", u"Feedback", 7), S_OK);
  int32_t touch[2] = {};
  ASSERT_EQ(TSS_GetSystemStatus("DEV_SETTING", "TouchType", touch, sizeof touch), 1);
  EXPECT_EQ(touch[0], 1);
  EXPECT_EQ(touch[1], 1);
  EXPECT_EQ(TSS_GetSystemStatus("DEV_SETTING", "TouchType", touch, 4), VARN_ERR_BUFFER_SMALL);
  int32_t vibration[2] = {7, 30};
  // Vibration's first value goes through Feedback's "+" map.
  EXPECT_EQ(TSS_SetSystemStatus("DEV_SOUND", "Vibration", vibration, sizeof vibration), 1);
  EXPECT_EQ(regDword(HKEY_CURRENT_USER, u"ControlPanel\\Touch", u"Feedback"), 0u) << "writing 7 stores 0";

  int rc = 0;
  // There are three ways to have no value: a map of the wrong type gives VARN_ERR_NO_SETTING, a
  // map whose registry value is absent gives -1, and a deleted map file gives VARN_ERR_NO_SETTING
  // again.
  readNumber("DEV_HANDSET", "phone", &rc);
  EXPECT_EQ(rc, VARN_ERR_NO_SETTING) << "a STRING map read as DWORD";
  readNumber("DEV_SETTING", "BellVolume", &rc);
  EXPECT_EQ(rc, -1) << "the map is there, the value is not";
  ASSERT_EQ(fs::remove(root_ + "/fs/VARN/system/SCH-M710/TouchVolume.ss"), true);
  readNumber("DEV_SETTING", "TouchVolume", &rc);
  EXPECT_EQ(rc, VARN_ERR_NO_SETTING);
}

// Names are matched exactly: a lower-case key is VARN_ERR_NOT_SUPPORTED, while a lower-case or
// null category is VARN_ERR_INVALID; a key that only works one way refuses the other direction
// with VARN_ERR_NOT_SUPPORTED.
TEST_F(Status, KeysCategoriesAndLayouts) {
  useModel("SCH-M710");
  int32_t v = 0;
  EXPECT_EQ(TSS_GetSystemStatus("DEV_SETTING", "mannermode", &v, 4), VARN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(TSS_GetSystemStatus("dev_setting", "MannerMode", &v, 4), VARN_ERR_INVALID);
  EXPECT_EQ(TSS_GetSystemStatus("DEV_SETTING", "AddBell", &v, 4), VARN_ERR_NOT_SUPPORTED) << "write only";
  EXPECT_EQ(TSS_GetSystemStatus(nullptr, "MannerMode", &v, 4), VARN_ERR_INVALID);
  EXPECT_EQ(writeText("DEV_HANDSET", "BackgroundImage", "x"), VARN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(writeNumber("DEV_SYSTEM", "MIN", 1), VARN_ERR_NOT_SUPPORTED);
  int32_t sip[2] = {0, 1};
  // SIP_ONOFF with an empty key is refused as invalid, and 2 bytes are too few for the 4-byte
  // MannerMode.
  EXPECT_EQ(TSS_SetSystemStatus("SIP_ONOFF", "", sip, sizeof sip), VARN_ERR_INVALID);
  EXPECT_EQ(TSS_GetSystemStatus("DEV_SETTING", "MannerMode", &v, 2), VARN_ERR_BUFFER_SMALL);

  // first selects the category: 0 names "Default" and 5 names "User", although the count is 2.
  EXPECT_EQ(readNumber("DEV_SETTING", "BellCategoryCount"), 2);
  EXPECT_EQ(readText("DEV_SETTING", "BellCategoryName", nullptr, 0), "Default");
  EXPECT_EQ(readText("DEV_SETTING", "BellCategoryName", nullptr, 5), "User");

  // BellType is stored as a pattern string in Ring\Pattern and read back by name; a name with no
  // pattern ("loud") and a stored pattern of 300 characters both read back as "".
  EXPECT_EQ(writeText("DEV_SETTING", "BellType", "ring_after_vibration"), 1);
  WCHAR pattern[32] = {};
  RegistryGetString(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\Ring", u"Pattern", pattern, 32);
  EXPECT_EQ(std::u16string(pattern), u"v3w3apw3r");
  EXPECT_EQ(readText("DEV_SETTING", "BellType"), "ring_after_vibration");
  EXPECT_EQ(writeText("DEV_SETTING", "BellType", "loud"), 1);
  EXPECT_EQ(readText("DEV_SETTING", "BellType"), "");
  std::u16string longPattern(300, u'a');
  RegistrySetString(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\Ring", u"Pattern", longPattern.c_str());
  EXPECT_EQ(readText("DEV_SETTING", "BellType"), "") << "a stored text longer than any pattern";

  // A text record whose caller gives the largest size: the text is found by its zero.
  struct Largest {
    const char* key;
    const char* text;
    int result;
  } largest[] = {{"BellType", "ring", 1}, {"AddBell", "/shared/none.pkg", -1}};
  // With INT_MAX as the size, the length cannot bound the text; BellType accepts "ring", while
  // AddBell fails because this test puts no such file under the shared folder.
  for (const auto& l : largest) {
    TSS_TextRecord r{};
    std::strcpy(r.text, l.text);
    EXPECT_EQ(TSS_SetSystemStatus("DEV_SETTING", l.key, &r, INT_MAX), l.result) << l.key;
  }
  EXPECT_EQ(readText("DEV_SETTING", "BellType"), "ring");

  EXPECT_EQ(readNumber("DEV_SETTING", "MannerMode"), 0);
  // A MannerMode of 1 is cleared when Vibration is written; Vibration's second value 60 is stored
  // as Strength 6, and TouchVibration reads back 60.
  EXPECT_EQ(writeNumber("DEV_SETTING", "MannerMode", 1), 1);
  EXPECT_EQ(readNumber("DEV_SETTING", "MannerMode"), 1);
  int32_t vibration[2] = {0, 60};
  EXPECT_EQ(TSS_SetSystemStatus("DEV_SOUND", "Vibration", vibration, sizeof vibration), 1);
  EXPECT_EQ(readNumber("DEV_SETTING", "MannerMode"), 0);
  EXPECT_EQ(regDword(HKEY_CURRENT_USER, u"ControlPanel\\Vibration", u"Strength"), 6u);
  EXPECT_EQ(readNumber("DEV_SETTING", "TouchVibration"), 60);

  struct Audio {
    DWORD path1, path2;
    int32_t play, rec, mic;
  } audio[] = {{1, 0, 32, 0x40000, 4096}, {0, 0, 8, 0x40000, 512}, {0, 1, 4, 0x20000, 1024}, {0, 7, 1, 1, 1}};
  // Path1 and Path2 together choose the four audio paths; in each row the play and phone paths
  // agree.
  for (const auto& a : audio) {
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\Audio", u"Path1", a.path1);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\Audio", u"Path2", a.path2);
    EXPECT_EQ(readNumber("DEV_SOUND", "AudioPlayPath"), a.play);
    EXPECT_EQ(readNumber("DEV_SOUND", "AudioPhonePath"), a.play);
    EXPECT_EQ(readNumber("DEV_SOUND", "AudioRecPath"), a.rec);
    EXPECT_EQ(readNumber("DEV_SOUND", "AudioMicPath"), a.mic);
  }

  EXPECT_EQ(readNumber("DEV_HANDSET", "Language"), 0);
  // Language accepts 1 but refuses 7 with -1.
  EXPECT_EQ(writeNumber("DEV_HANDSET", "Language", 1), 1);
  EXPECT_EQ(readNumber("DEV_HANDSET", "Language"), 1);
  EXPECT_EQ(writeNumber("DEV_HANDSET", "Language", 7), -1);

  // Once the Today image is set, it is read instead of the desktop wallpaper.
  RegistrySetString(HKEY_CURRENT_USER, u"ControlPanel\\Desktop", u"wallpaper", u"\\Windows\\stwater.jpg");
  EXPECT_EQ(readText("DEV_HANDSET", "BackgroundImage"), "\\Windows\\stwater.jpg");
  RegistrySetString(HKEY_CURRENT_USER, u"ControlPanel\\Today", u"Image", u"\\My Documents\\me.jpg");
  EXPECT_EQ(readText("DEV_HANDSET", "BackgroundImage"), "\\My Documents\\me.jpg");

  // hs_test::ctl changes the handset's state: Wifi reads 1 once powered, and Roaming follows
  // "roaming on".
  ASSERT_EQ(hs_test::ctl("wifi powered"), 0);
  EXPECT_EQ(readNumber("DEV_HANDSET", "Wifi"), 1);
  EXPECT_EQ(readNumber("DEV_PHONE", "Roaming"), 0);
  ASSERT_EQ(hs_test::ctl("roaming on"), 0);
  EXPECT_EQ(readNumber("DEV_PHONE", "Roaming"), 1);
}

TEST_F(Status, PowerAndTheKeepAwakePolicy) {
  useModel("SCH-M710");
  int32_t dim[2] = {1, 0};
  // {1,0} dims the backlight, as the handset's power report shows "backlight D2", and {0,0} undoes
  // it.
  EXPECT_EQ(TSS_SetSystemStatus("DEV_POWER", "LCDDim", dim, sizeof dim), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "LCDDim"), 1);
  std::string out;
  hs_test::ctl("power", &out);
  EXPECT_NE(out.find("backlight D2"), std::string::npos) << out;
  dim[0] = 0;
  EXPECT_EQ(TSS_SetSystemStatus("DEV_POWER", "LCDDim", dim, sizeof dim), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "LCDDim"), 0);

  // PhoneWakeup reads 0 until it is written; after both keys are set, LCDOff and BatteryLevel read
  // 1.
  EXPECT_EQ(writeNumber("DEV_POWER", "PhoneSleep", 1), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "PhoneSleep"), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "PhoneWakeup"), 0);
  EXPECT_EQ(writeNumber("DEV_POWER", "PhoneWakeup", 1), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "PhoneWakeup"), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "LCDOff"), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "BatteryLevel"), 1) << "high";

  // PolicyLCDDim accepts -1 and 0; with Backlight\Policy at 0 it reads -1.
  EXPECT_EQ(writeNumber("DEV_POWER", "PolicyLCDDim", -1), 1);
  EXPECT_EQ(writeNumber("DEV_POWER", "PolicyLCDDim", 0), 1);
  RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Drivers\\Backlight", u"Policy", 0);
  EXPECT_EQ(readNumber("DEV_POWER", "PolicyLCDDim"), -1);

  // With a Timeout of 60 the keep-awake policy reads 0 until turned on; turning it off resets the
  // idle timer once, as power.idle.resets shows. With Timeout 0 it reads 1 even after being turned
  // off.
  RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\Power", u"Timeout", 60);
  EXPECT_EQ(readNumber("DEV_POWER", "PolicyPhoneSleep"), 0);
  EXPECT_EQ(writeNumber("DEV_POWER", "PolicyPhoneSleep", 1), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "PolicyPhoneSleep"), 1) << "the keep-awake timer runs";
  EXPECT_EQ(writeNumber("DEV_POWER", "PolicyPhoneSleep", 0), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "PolicyPhoneSleep"), 0);
  char resets[16] = {};
  HsProfileGet("power.idle.resets", resets, sizeof resets);
  EXPECT_STREQ(resets, "1") << "the idle timer is reset once as the policy ends";
  RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\Power", u"Timeout", 0);
  EXPECT_EQ(readNumber("DEV_POWER", "PolicyPhoneSleep"), 1) << "the handset never sleeps";
}

// The handset's own suspend time-out is there from the start: the policy takes hold and lets go on a fresh root.
TEST_F(Status, KeepAwakePolicyOnAFreshHandset) {
  useModel("SCH-M710");
  EXPECT_EQ(writeNumber("DEV_POWER", "PolicyPhoneSleep", 1), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "PolicyPhoneSleep"), 1);
  EXPECT_EQ(writeNumber("DEV_POWER", "PolicyPhoneSleep", 0), 1);
  EXPECT_EQ(readNumber("DEV_POWER", "PolicyPhoneSleep"), 0);
}

TEST_F(Status, RingTonesStayInTheirFolders) {
  useModel("SCH-M710");
  // Windows/Rings is the default folder, Koli Store/KOLI/Peltrix the user's folder, and
  // VARN/shared the source for AddBell; Mine.pkg sits in both of the first two.
  fs::create_directories(root_ + "/fs/Windows/Rings");
  fs::create_directories(root_ + "/fs/Koli Store/KOLI/Peltrix");
  fs::create_directories(root_ + "/fs/VARN/shared");
  std::ofstream(root_ + "/fs/Windows/Rings/Default.pkg") << "d";
  std::ofstream(root_ + "/fs/Windows/Rings/Mine.pkg") << "m";
  std::ofstream(root_ + "/fs/Koli Store/KOLI/Peltrix/Mine.pkg") << "m";
  std::ofstream(root_ + "/fs/VARN/shared/tone.pkg") << "t";

  TSS_TextRecord count{};
  // first is the category on input and the count on output; category 0 counts 1 although
  // Windows/Rings holds two files.
  count.first = 1;
  ASSERT_EQ(TSS_GetSystemStatus("DEV_SETTING", "BellCount", &count, sizeof count), 1);
  EXPECT_EQ(count.first, 1);
  count.first = 0;
  ASSERT_EQ(TSS_GetSystemStatus("DEV_SETTING", "BellCount", &count, sizeof count), 1);
  EXPECT_EQ(count.first, 1) << "the default folder also holds the copies of the person's tones";
  // Item 0 of category 1 is the user's Mine.pkg; its path comes back with an "/abspath/" prefix,
  // and item 1 does not exist, giving -1.
  EXPECT_EQ(readText("DEV_SETTING", "BellName", nullptr, 1, 0), "Mine.pkg");
  EXPECT_EQ(readText("DEV_SETTING", "BellPath", nullptr, 1, 0), "/abspath/Koli Store/KOLI/Peltrix/Mine.pkg");
  int rc = 0;
  readText("DEV_SETTING", "BellName", &rc, 1, 1);
  EXPECT_EQ(rc, -1);

  // AddBell copies the shared file into Windows/Rings, and adding it again still succeeds; first
  // 1, a path that climbs out of the shared area, or a missing file give -1.
  EXPECT_EQ(writeText("DEV_SETTING", "AddBell", "/shared/tone.pkg"), 1);
  EXPECT_TRUE(fs::exists(root_ + "/fs/Windows/Rings/tone.pkg"));
  EXPECT_EQ(writeText("DEV_SETTING", "AddBell", "/shared/tone.pkg"), 1) << "already there";
  EXPECT_EQ(writeText("DEV_SETTING", "AddBell", "/shared/tone.pkg", 1), -1);
  EXPECT_EQ(writeText("DEV_SETTING", "AddBell", "/shared/../../Windows/Rings/Default.pkg"), -1) << "leaves its area";
  EXPECT_EQ(writeText("DEV_SETTING", "AddBell", "/shared/missing.pkg"), -1);

  TSS_BellRecord bell{};
  // CurrentBell needs the full TSS_BellRecord, and a TSS_TextRecord's size is refused as invalid;
  // the chosen tone resolves to its copy in Windows/Rings, in category 0.
  std::strcpy(bell.path, "/shared/tone.pkg");
  std::strcpy(bell.name, "Tone");
  EXPECT_EQ(TSS_SetSystemStatus("DEV_SETTING", "CurrentBell", &bell, sizeof bell), 1);
  EXPECT_EQ(TSS_SetSystemStatus("DEV_SETTING", "CurrentBell", &bell, sizeof(TSS_TextRecord)), VARN_ERR_INVALID);
  EXPECT_EQ(readText("DEV_SETTING", "CurrentBellName"), "Tone");
  EXPECT_EQ(readText("DEV_SETTING", "CurrentBellPath"), "/abspath/Windows/Rings/tone.pkg");
  EXPECT_EQ(readNumber("DEV_SETTING", "CurrentBellCategory"), 0);

  TSS_TextRecord remove{};
  // RemoveBell with first 1 deletes the user's Mine.pkg from the user folder.
  remove.first = 1;
  EXPECT_EQ(TSS_SetSystemStatus("DEV_SETTING", "RemoveBell", &remove, sizeof remove), 1);
  EXPECT_FALSE(fs::exists(root_ + "/fs/Koli Store/KOLI/Peltrix/Mine.pkg"));
}

TEST_F(Status, ThePasswordCheckMakesFailuresWait) {
  // After five wrong tries even the correct password is refused until PasswordRetryAt is cleared;
  // the next success resets PasswordFailures to 0.
  ASSERT_EQ(HsProfileSet("password", "1234"), 0);
  EXPECT_EQ(writeText("DEV_PASSWORD", "ConfirmPassword", "1234"), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(writeText("DEV_PASSWORD", "ConfirmPassword", "0000"), -1);
  EXPECT_EQ(writeText("DEV_PASSWORD", "ConfirmPassword", "1234"), -1) << "the right one must wait too";
  // The wait is over.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"PasswordRetryAt", 0), S_OK);
  EXPECT_EQ(writeText("DEV_PASSWORD", "ConfirmPassword", "1234"), 1);
  EXPECT_EQ(regDword(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"PasswordFailures"), 0u);
  // A password of the 520-byte record the widget runtime sends.
  char record[520] = {};
  // The 520-byte record carries the text from offset 8; filling every byte from there with 'x'
  // leaves no zero, and that is refused.
  std::strcpy(record + 8, "1234");
  EXPECT_EQ(TSS_SetSystemStatus("DEV_PASSWORD", "ConfirmPassword", record, sizeof record), 1);
  std::memset(record + 8, 'x', sizeof record - 8);
  EXPECT_EQ(TSS_SetSystemStatus("DEV_PASSWORD", "ConfirmPassword", record, sizeof record), -1)
      << "no end in the record";
}

// Each model gets its fixtures and a registry Number; then each key and the whole PROFILEURI
// string are compared.
TEST_F(Status, DeviceInformationOfTwoModels) {
  struct Model {
    const char* model;
    const char* min;  // as the registry keeps it
    struct Key {
      const char* key;
      const char* value;
    } keys[8];
    const char* profile;
  } models[] = {
      {"SCH-M710",
       "82111234567",
       {{"VENDOR", "SS"},
        {"MODEL", "M710"},
        {"MODEL_TYPE", "SmartPhone"},
        {"SCREEN_WIDTH", "480"},
        {"SERVICE_TYPE", "WCDMA HSDPA"},
        {"PROVIDER", "MRX"},
        {"MIN", "0111234567"},
        {"VERSION", "Ver 1.07.00 Rev 1.00.00"}},
       "MRX83SSM710IE6102480800201216"
       "01234567"
       ";;;;05;0450"},
      {"LG-SU210",
       "01612345678",
       {{"VENDOR", ""},
        {"MODEL", "SU210"},
        {"MODEL_NAME", "LG-SU210"},
        {"SCREEN_HEIGHT", "400"},
        {"SERVICE_TYPE", "GSM"},
        {"COLOR_DEPTH", "24"},
        {"MIN", "01612345678"},
        {"IMSI", "450051234567890"}},
       "KTFA2  SU210WB21240400161024"
       "12345678"
       ";;;;05;0450"},
  };
  for (const auto& m : models) {
    SCOPED_TRACE(m.model);
    useModel(m.model);
    RegistrySetString(HKEY_LOCAL_MACHINE, kPhone, u"Number", std::u16string(m.min, m.min + std::strlen(m.min)).c_str());
    // Both models fill all eight slots of keys, so no empty entry is compared.
    for (const auto& k : m.keys) EXPECT_EQ(systemValue(k.key), k.value) << k.key;
    EXPECT_EQ(systemValue("PROFILEURI"), m.profile);
    std::string prefix = "PFX";
    // prefix holds "PFX" followed by zeros, and PROFILEURI appends to the text already in the
    // buffer.
    prefix.resize(300, '\0');
    ASSERT_EQ(TSS_GetSystemStatus("DEV_SYSTEM", "PROFILEURI", &prefix[0], 300), 1);
    EXPECT_EQ(std::string(prefix.c_str()), std::string("PFX") + m.profile) << "appended to what the buffer holds";
  }
  // After the loop the handset is LG-SU210, whose profile is 28+8+11=47 characters, so 47 bytes
  // leave no room for the zero.
  int rc = 0;
  systemValue("PROFILEURI", 47, &rc);
  EXPECT_EQ(rc, VARN_ERR_BUFFER_SMALL);
  // held already holds 20 characters, and 20+47+1=68 bytes exceed its 60, so nothing is appended.
  char held[60] = "twenty characters...";
  EXPECT_EQ(TSS_GetSystemStatus("DEV_SYSTEM", "PROFILEURI", held, sizeof held), VARN_ERR_BUFFER_SMALL)
      << "the whole does not fit";
  // A key with no line returns 1 and leaves the buffer as it was, which is why VENDOR read as ""
  // from a zeroed buffer in the loop.
  char untouched[8] = "keep";
  EXPECT_EQ(TSS_GetSystemStatus("DEV_SYSTEM", "VENDOR", untouched, sizeof untouched), 1);
  EXPECT_STREQ(untouched, "keep") << "no VENDOR line";
  // "LG-SU210" has 8 characters, so 7 bytes are too few.
  systemValue("MODEL_NAME", 7, &rc);
  EXPECT_EQ(rc, VARN_ERR_BUFFER_SMALL);
  for (const char* key : {"CODEC_LIST", "LCD", "LANGUAGE", "INT_MEM_BLOCK", "EXT_MEM_BLOCK", "NOPE"}) {
    systemValue(key, 64, &rc);
    EXPECT_EQ(rc, VARN_ERR_NOT_SUPPORTED) << key;
  }
  // MNC and MCC match the last two fields of the profile string.
  EXPECT_EQ(systemValue("MNC"), "05");
  EXPECT_EQ(systemValue("MCC"), "0450");
  char id[4] = "abc";
  // NODEB_ID returns 1 without touching the buffer.
  EXPECT_EQ(TSS_GetSystemStatus("DEV_SYSTEM", "NODEB_ID", id, sizeof id), 1);
  EXPECT_STREQ(id, "abc");
  char hex[16];
  // IMEI is TStr_hash of LG-SU210's registry number, in lower-case hex.
  std::snprintf(hex, sizeof hex, "%x", TStr_hash("01612345678"));
  EXPECT_EQ(systemValue("IMEI"), hex);
  EXPECT_EQ(systemValue("StoragePath", 256, &rc), "My Storage");

  // X1i has no fixtures, so a sysinfo.xml key and PROFILEURI both give -1.
  ASSERT_EQ(HsProfileSet("model", "X1i"), 0);
  systemValue("VENDOR", 64, &rc);
  EXPECT_EQ(rc, -1) << "no sysinfo.xml";
  systemValue("PROFILEURI", 256, &rc);
  EXPECT_EQ(rc, -1) << "no MIN map";
}

TEST_F(Status, TheDeviceInformationFileAndThePackages) {
  useModel("SCH-M710");
  // TSS_GetSystemInfo copies the file as it is; a buffer of exactly its size is enough, and one
  // byte less is too small.
  std::string file = hs_test::readFile(std::string(FIXTURE_DIR) + "/system/SCH-M710/sysinfo.xml");
  std::string buffer(file.size(), '\0');
  ASSERT_EQ(TSS_GetSystemInfo(&buffer[0], static_cast<int>(file.size())), 1);
  EXPECT_EQ(buffer, file);
  EXPECT_EQ(TSS_GetSystemInfo(&buffer[0], static_cast<int>(file.size()) - 1), VARN_ERR_BUFFER_SMALL);

  // Without a sysinfo.xml a short software summary comes back, and 20 bytes cannot hold it.
  ASSERT_EQ(HsProfileSet("model", "X1i"), 0);
  char summary[128];
  ASSERT_EQ(TSS_GetSystemInfo(summary, sizeof summary), 1);
  EXPECT_STREQ(summary, "[Software]\r\n \r\nVARN_VER=Ver 1.07.00 Rev 1.00.00 19:52:09 (build number:1)");
  EXPECT_EQ(TSS_GetSystemInfo(summary, 20), VARN_ERR_BUFFER_SMALL);

  // The test expects PortalView's version shortened to "1.2." and DRM's "2.0" as given; with 8
  // bytes only "VARN_DL" and its zero come back, still with result 1.
  RegistrySetString(HKEY_LOCAL_MACHINE, u"\\Software\\Apps\\Morvane PortalView", u"Version", u"1.2.3.4");
  RegistrySetString(HKEY_LOCAL_MACHINE, u"\\Software\\Apps\\Morvane DRM", u"Version", u"2.0");
  char versions[128];
  ASSERT_EQ(TSS_GetPackageVersion(versions, sizeof versions), 1);
  EXPECT_STREQ(versions, "VARN_DL Ver 1.07 (PortalView Ver 1.2.; DRM Ver 2.0; )");
  ASSERT_EQ(TSS_GetPackageVersion(versions, 8), 1);
  EXPECT_STREQ(versions, "VARN_DL");
}

TEST_F(Status, TheDeviceInformationFileIsReadLineByLine) {
  // The file is written straight under root_, so its exact bytes are under test: CRLF and LF
  // endings, a binary line and a last line with no line feed.
  ASSERT_EQ(HsProfileSet("model", "Test-1"), 0);
  fs::create_directories(root_ + "/fs/VARN/system/Test-1");
  const std::string file = root_ + "/fs/VARN/system/Test-1/sysinfo.xml";
  std::string text = "[Device]\r\n VENDOR=XX\r\nMODEL_NAME=\tModel  2 \r\nMODEL_NAME=Second\r\nWIDTH=\r\nHEIGHT=" +
                     std::string(300, '7') + "\n";
  // A line holding a zero byte and bytes outside ASCII must not stop later lines from being read.
  text += std::string("\x01\x02\0\xff\n", 5);
  text += "MODEL_CODE=M1";  // the last line has no line feed
  std::ofstream(file, std::ios::binary) << text;
  struct Case {
    const char* key;
    int result;
    const char* value;
  } cases[] = {
      {"VENDOR", 1, "keep"},  // a line with a blank before the name is not the name's line
      {"MODEL_NAME", 1, "Model  2"},
      {"SCREEN_WIDTH", 1, ""},
      {"SCREEN_HEIGHT", VARN_ERR_BUFFER_SMALL, "keep"},
      {"MODEL", 1, "M1"},
  };
  // The first MODEL_NAME wins, with the tab and blank around its value trimmed and the inner
  // double blank kept; SCREEN_WIDTH reads WIDTH's empty value; SCREEN_HEIGHT's 300 digits do not
  // fit 256 bytes and leave the buffer alone; MODEL reads MODEL_CODE from the final line.
  for (const auto& c : cases) {
    char buffer[256] = "keep";
    EXPECT_EQ(TSS_GetSystemStatus("DEV_SYSTEM", c.key, buffer, sizeof buffer), c.result) << c.key;
    EXPECT_STREQ(buffer, c.value) << c.key;
  }

  // A file far larger than any device information is refused, not read whole.
  std::ofstream(file, std::ios::binary) << "VENDOR=SS\n" << std::string(1 << 20, '#');
  // With a megabyte of '#' after it, even the first line's VENDOR is not returned, and the
  // whole-file copy reports a small buffer.
  int rc = 0;
  systemValue("VENDOR", 64, &rc);
  EXPECT_EQ(rc, -1);
  char small[64];
  EXPECT_EQ(TSS_GetSystemInfo(small, sizeof small), VARN_ERR_BUFFER_SMALL);
}

TEST_F(Status, HandsetFacts) {
  useModel("SCH-M710");
  int rc = 0;
  // The address comes with its line feed: 12 digits, '\n' and the zero need 14 bytes, so 13 fail;
  // with the adapter set to wireless the read fails with -1.
  systemValue("BT_MAC_ADDRESS", 13, &rc);
  EXPECT_EQ(rc, VARN_ERR_BUFFER_SMALL);
  EXPECT_EQ(systemValue("BT_MAC_ADDRESS", 14), "00166C4D310A\n");
  ASSERT_EQ(HsProfileSet("net.adapter", "wireless"), 0);
  systemValue("BT_MAC_ADDRESS", 14, &rc);
  EXPECT_EQ(rc, -1);

  // MMC is the card folder's path; with the folder gone the result is VARN_ERR_NO_SERVICE, and
  // once it is back the 21 characters of "/abspath/Storage Card" need 22 bytes.
  EXPECT_EQ(systemValue("MMC"), "/abspath/Storage Card");
  fs::remove_all(root_ + "/fs/Storage Card");
  systemValue("MMC", 64, &rc);
  EXPECT_EQ(rc, VARN_ERR_NO_SERVICE) << "no card";
  fs::create_directories(root_ + "/fs/Storage Card");
  systemValue("MMC", 21, &rc);
  EXPECT_EQ(rc, VARN_ERR_BUFFER_SMALL);

  // NET follows the network state set through ctl, and turning wifi on opens it again.
  EXPECT_EQ(systemValue("NET"), "NETOPEN");
  ASSERT_EQ(hs_test::ctl("network down"), 0);
  EXPECT_EQ(systemValue("NET"), "NETCLOSED");
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  EXPECT_EQ(systemValue("NET"), "NETOPEN");
}

TEST_F(Status, TheStandardTimeZone) {
  // setenv with 1 replaces any TZ already set, and the value stays for the rest of the process.
  setenv("TZ", "KST-9", 1);
  EXPECT_EQ(systemValue("TIMEZONE"), "KST -9");
}

TEST_F(Status, TheTimeZoneWhileDaylightTimeIsInEffect) {
  // Daylight time all year round.
  setenv("TZ", "KST-9KDT,0/0,J365/25", 1);
  EXPECT_EQ(systemValue("TIMEZONE"), "KDT -9 DST");  // the bias is the standard one
}

TEST_F(Status, RoamingUsesTheOperatorsRoamingText) {
  useModel("SCH-M710");
  // In the expected strings the number field differs between roaming and home, while the
  // ";;;;05;0450" tail stays the same.
  RegistrySetString(HKEY_LOCAL_MACHINE, kPhone, u"Number", u"0101234567");
  ASSERT_EQ(HsProfileSet("phone.number", "01099998888"), 0);
  ASSERT_EQ(hs_test::ctl("roaming on"), 0);
  // The kernel's phone-status watch hands the roaming bit over.
  std::string profile;
  // The roaming bit does not arrive at once, so the test polls PROFILEURI until it starts with
  // "IRM" rather than reading it a single time.
  ASSERT_TRUE(hs_test::waitFor([&] {
    profile = systemValue("PROFILEURI");
    return profile.rfind("IRM", 0) == 0;
  })) << profile;
  EXPECT_EQ(profile,
            "IRM83SSM710IE6102480800201216"
            "01998888"
            ";;;;05;0450");
  std::string text;
  // roamingProfileText builds the roaming text on its own and returns 1; its middle fields differ
  // from PROFILEURI's.
  ASSERT_EQ(varn::roamingProfileText(&text), 1);
  EXPECT_EQ(text,
            "IRM63SSM71000000000000000"
            "01998888"
            ";;;;05;0450");

  ASSERT_EQ(hs_test::ctl("roaming off"), 0);
  // Turning roaming off is polled the same way, until the string starts with "010" again.
  ASSERT_TRUE(hs_test::waitFor([&] {
    profile = systemValue("PROFILEURI");
    return profile.rfind("010", 0) == 0;
  })) << profile;
  EXPECT_EQ(profile,
            "01083SSM710IE6102480800201216"
            "01234567"
            ";;;;05;0450");
}

TEST_F(Status, TheRadioKeepsNumberAndIdentityOnSomeModels) {
  // For this model MIN comes from the phone.number profile rather than the registry, and its 11
  // characters need 12 bytes.
  ASSERT_EQ(HsProfileSet("model", "HTC HD2 T8585"), 0);
  ASSERT_EQ(HsProfileSet("phone.number", "01055556666"), 0);
  EXPECT_EQ(systemValue("MIN"), "01055556666");
  EXPECT_EQ(systemValue("IMSI"), "450051234567890");
  int rc = 0;
  systemValue("MIN", 11, &rc);
  EXPECT_EQ(rc, VARN_ERR_BUFFER_SMALL);
}

}  // namespace
