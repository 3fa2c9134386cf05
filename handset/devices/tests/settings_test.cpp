// The power manager, sound settings, camera dialog, password and language
// over the handset's profile.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "pm.h"
#include "shcamera.h"
#include "soundfile.h"
#include "usersettings.h"
#include "windows.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  // Each test gets a fresh root, so every profile key starts unset.
  void SetUp() override { root = hs_test::makeRoot(); }
  std::string root;
};

// The cast only fits the LPVOID parameter; the string is not written.
LPVOID backlight() { return const_cast<char16_t*>(u"BKL1:"); }

CEDEVICE_POWER_STATE backlightState() {
  // If the call fails, the expectation records it and PwrDeviceUnspecified comes back.
  CEDEVICE_POWER_STATE s = PwrDeviceUnspecified;
  EXPECT_EQ(GetDevicePower(backlight(), POWER_NAME, &s), static_cast<DWORD>(ERROR_SUCCESS));
  return s;
}

TEST_F(Settings, BacklightStateAndRequirements) {
  // With the profile unset, the backlight reads D0.
  EXPECT_EQ(backlightState(), D0);
  ASSERT_EQ(SetDevicePower(backlight(), POWER_NAME, D2), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(backlightState(), D2);
  HANDLE keep = SetPowerRequirement(backlight(), D0, POWER_NAME, nullptr, 0);
  ASSERT_NE(keep, nullptr);
  // The D0 requirement is stronger than the set D2, so D0 is reported.
  EXPECT_EQ(backlightState(), D0);
  ASSERT_EQ(ReleasePowerRequirement(keep), static_cast<DWORD>(ERROR_SUCCESS));
  // The handle is gone after the first release, so a second release is refused.
  EXPECT_EQ(ReleasePowerRequirement(keep), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(backlightState(), D2);

  CEDEVICE_POWER_STATE s;
  EXPECT_EQ(GetDevicePower(const_cast<char16_t*>(u"XYZ1:"), POWER_NAME, &s), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Without POWER_NAME the text is not looked up as a name.
  EXPECT_EQ(GetDevicePower(backlight(), 0, &s), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // 7 is past D4.
  EXPECT_EQ(SetDevicePower(backlight(), POWER_NAME, static_cast<CEDEVICE_POWER_STATE>(7)),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Settings, SystemPowerStateBatteryAndIdleTimer) {
  WCHAR name[32];
  DWORD flags = 0;
  ASSERT_EQ(GetSystemPowerState(name, 32, &flags), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(name), u"on");
  EXPECT_EQ(flags, static_cast<DWORD>(POWER_STATE_ON));
  // With no name, the IDLE flag picks the entry it belongs to.
  ASSERT_EQ(SetSystemPowerState(nullptr, POWER_STATE_IDLE, POWER_FORCE), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(GetSystemPowerState(name, 32, &flags), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(flags, static_cast<DWORD>(POWER_STATE_IDLE));
  // The current name plus its terminator does not fit in 2 characters.
  EXPECT_EQ(GetSystemPowerState(name, 2, &flags), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(SetSystemPowerState(u"sideways", 0, 0), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Setting "on" again leaves "system on" for the handsetctl output checked below.
  ASSERT_EQ(SetSystemPowerState(u"on", 0, 0), static_cast<DWORD>(ERROR_SUCCESS));

  struct Case {
    const char* percent;
    const char* ac;
    BYTE flag;
  } cases[] = {{"100", "off", BATTERY_FLAG_HIGH},
               {"50", "off", 0},
               {"20", "on", BATTERY_FLAG_LOW | BATTERY_FLAG_CHARGING},
               {"3", "off", BATTERY_FLAG_CRITICAL}};
  for (const auto& c : cases) {
    HsProfileSet("battery", c.percent);
    HsProfileSet("ac", c.ac);
    SYSTEM_POWER_STATUS_EX st{};
    ASSERT_TRUE(GetSystemPowerStatusEx(&st, TRUE));
    EXPECT_EQ(st.BatteryFlag, c.flag) << c.percent;
  }
  // Two resets from an unset counter leave "2".
  SystemIdleTimerReset();
  SystemIdleTimerReset();
  char resets[16];
  HsProfileGet("power.idle.resets", resets, sizeof resets);
  EXPECT_STREQ(resets, "2");
  std::string out;
  ASSERT_EQ(hs_test::ctl("power", &out), 0);
  // The last battery case, 3 percent off AC, is still in the profile when handsetctl reports.
  EXPECT_EQ(out, "system on (0x10000)\nbacklight D0\nbattery 3% flags 0x4\n");
}

TEST_F(Settings, SoundTypesAndRingTones) {
  SNDFILEINFO info{};
  ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &info), S_OK);
  // An unset event sounds.
  EXPECT_EQ(info.sstType, SND_SOUNDTYPE_ON);
  info.sstType = SND_SOUNDTYPE_VIBRATE;
  ASSERT_EQ(SndSetSound(SND_EVENT_ALL, &info, TRUE), S_OK);
  ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &info), S_OK);
  EXPECT_EQ(info.sstType, SND_SOUNDTYPE_VIBRATE);

  ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &info), S_OK);
  EXPECT_EQ(std::u16string(info.szPathName), u"\\Windows\\Rings\\Default.pkg");
  SNDFILEINFO ring{};
  ring.sstType = SND_SOUNDTYPE_FILE;
  std::u16string path = u"\\Windows\\Rings\\벨소리.pkg";
  path.copy(ring.szPathName, path.size());
  std::u16string shown = u"벨소리";
  shown.copy(ring.szDisplayName, shown.size());
  // The file does not exist yet, so it is refused before anything is stored.
  EXPECT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &ring, TRUE), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // The result is ignored; the directory may already exist.
  CreateDirectoryW(u"\\Windows\\Rings", nullptr);
  HANDLE f = CreateFileW(ring.szPathName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  ASSERT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &ring, TRUE), S_OK);
  ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &info), S_OK);
  EXPECT_EQ(std::u16string(info.szPathName), path);
  EXPECT_EQ(std::u16string(info.szDisplayName), shown);
  EXPECT_EQ(info.sstType, SND_SOUNDTYPE_FILE);
  // SND_EVENTCOUNT is one past the last event.
  EXPECT_EQ(SndGetSound(SND_EVENTCOUNT, &info), E_INVALIDARG);
}

TEST_F(Settings, CameraGivesTheProfilesPicture) {
  SHCAMERACAPTURE c{};
  c.cbSize = sizeof c;
  c.StillQuality = CAMERACAPTURE_STILLQUALITY_HIGH;
  c.nResolutionWidth = 240;
  c.nResolutionHeight = 320;
  // With no "camera.picture" in the profile, nothing is taken and the file name stays empty.
  EXPECT_EQ(SHCameraCapture(&c), S_FALSE);  // nothing to take
  EXPECT_EQ(c.szFile[0], 0);
  std::ofstream(root + "/fs/My Storage/shot.jpg") << "JPEGDATA";
  HsProfileSet("camera.picture", "\\My Storage\\shot.jpg");
  ASSERT_EQ(SHCameraCapture(&c), S_OK);
  // With no initial directory or file name given, the picture lands in the default pictures
  // folder.
  EXPECT_EQ(std::u16string(c.szFile), u"\\My Documents\\My Pictures\\shot.jpg");
  EXPECT_EQ(hs_test::readFile(root + "/fs/My Documents/My Pictures/shot.jpg"), "JPEGDATA");
  c.pszInitialDir = u"\\Storage Card\\DCIM";
  c.pszDefaultFileName = u"photo1.jpg";
  c.nResolutionWidth = 176;
  ASSERT_EQ(SHCameraCapture(&c), S_OK);
  EXPECT_EQ(std::u16string(c.szFile), u"\\Storage Card\\DCIM\\photo1.jpg");
  // Each capture adds one line with the requested width, height, quality and destination.
  EXPECT_EQ(hs_test::readFile(root + "/camera/captures"),
            "240\t320\t3\t\\My Documents\\My Pictures\\shot.jpg\n176\t320\t3\t\\Storage Card\\DCIM\\photo1.jpg\n");
  // The picture already where it is asked for (the name in another case): kept whole.
  HsProfileSet("camera.picture", "\\Storage Card\\DCIM\\photo1.jpg");
  c.pszDefaultFileName = u"PHOTO1.JPG";
  ASSERT_EQ(SHCameraCapture(&c), S_OK);
  // The content survives a capture onto itself.
  EXPECT_EQ(hs_test::readFile(root + "/fs/Storage Card/DCIM/photo1.jpg"), "JPEGDATA");
}

TEST_F(Settings, PasswordAndLanguage) {
  WCHAR empty[] = u"", secret[] = u"1234";
  // With no password set, the empty entry is accepted. Once one is set, only it is.
  EXPECT_TRUE(CheckPassword(empty));
  HsProfileSet("password", "1234");
  EXPECT_TRUE(CheckPassword(secret));
  EXPECT_FALSE(CheckPassword(empty));
  // 1042 is the default. 1033 is in the default list of languages, and 0 is not, so that call
  // leaves the language unchanged.
  EXPECT_EQ(GetUserDefaultUILanguage(), 1042);
  EXPECT_TRUE(SetUserDefaultUILanguage(1033));
  EXPECT_EQ(GetUserDefaultUILanguage(), 1033);
  EXPECT_FALSE(SetUserDefaultUILanguage(0));
  EXPECT_EQ(GetUserDefaultUILanguage(), 1033);
}

}  // namespace
