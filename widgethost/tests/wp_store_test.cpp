// The device service port on a fresh handset root per test, the test process running as a platform program:
// text messages, calls and video calls by vendor, the vibrator, the phone book over the contacts store, the
// photo album over the camera's folders, the backlight, manner mode, the network type and the USIM device.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "net_loop.h"
#include "platform_loop.h"
#include "pimstore.h"
#include "regext.h"
#include "varn_status.h"
#include "windows.h"
#include "wm_photo.h"
#include "wm_telephony.h"
#include "wp_store.h"
#include "wp_timer.h"

namespace {

namespace fs = std::filesystem;
using widget_test::pumpUntil;

std::string toCp949(const std::string& utf8) {
  iconv_t cd = iconv_open("CP949", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(utf8.size() * 2, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = &out[0];
  EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), static_cast<size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

std::vector<std::string> ids(char** list) {
  std::vector<std::string> out;
  for (char** p = list; p && *p; ++p) out.push_back(*p);
  wp_store_free_ids(list);
  return out;
}

class StorePort : public ::testing::Test {
 protected:
  void SetUp() override {
    root = net_test::startProgram();
    wm_photo_reset_folders();
  }
  void TearDown() override {
    programs.endAll();
    for (int id = 1; id <= kWpTimerSlots; ++id) wptimer_delete(id);
    EXPECT_EQ(HsPimLiveObjects(), 0);
  }
  // The model's system information, as the platform reads it.
  void useModel(const std::string& vendor, const std::string& service, const std::string& code) {
    std::string model = "T-" + vendor + "-" + code;
    ASSERT_EQ(HsProfileSet("model", model.c_str()), 0);
    fs::create_directories(root + "/fs/VARN/system/" + model);
    std::ofstream(root + "/fs/VARN/system/" + model + "/sysinfo.xml", std::ios::binary)
        << "[Device]\r\nVENDOR=" << vendor << "\r\nTELE_SERVICE=" << service << "\r\nMODEL_CODE=" << code << "\r\n";
  }
  std::string ctlOut(const std::string& args) {
    std::string out;
    EXPECT_EQ(hs_test::ctl(args, &out), 0) << args;
    return out;
  }
  DWORD videoFlag() {
    DWORD v = 12345;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Samsung\\VT\\KeyValue", u"IS_VMODE", &v);
    return v;
  }
  std::string root;
  hs_test::Programs programs;
};

// ---- Text messages. ----

TEST_F(StorePort, TextMessagesCarryTheirTextAndCallbackNumber) {
  const std::string korean = toCp949("가나다라마바사아자차");
  ASSERT_EQ(korean.size(), 20u);
  uint32_t id = 0;
  ASSERT_EQ(wp_send_sms("01099998888", "*123#", korean.c_str(), 20, &id), 0);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(ctlOut("sent"), "01099998888\t가나다라마바사아자차\t*123#\n");

  const std::string longDestination(255, '1');
  struct Case {
    const char* destination;
    std::string callback;
    const char* text;
    int result;
  } const cases[] = {
      {nullptr, "1", "x", -9},
      {"0101", "1", nullptr, -9},
      {longDestination.c_str(), std::string(152, '2'), "x", 0},
      {"0101", std::string(153, '2'), "x", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wp_send_sms(c.destination, c.callback.c_str(), c.text, c.text ? 1 : 0, &id), c.result) << c.callback.size();
  const std::string longest(256, '1');
  EXPECT_EQ(wp_send_sms(longest.c_str(), "1", "x", 1, &id), -1);
  const std::string sent = ctlOut("sent");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 2);

  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  EXPECT_EQ(wp_send_sms("0101", "1", "x", 1, &id), -1);
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  ASSERT_EQ(hs_test::ctl("sim absent"), 0);
  EXPECT_EQ(wp_send_sms("0101", "1", "x", 1, &id), -1);
}

TEST_F(StorePort, ProviderDataLayout) {
  static_assert(sizeof(sms_provider_data_t) == 688, "");
  static_assert(sizeof(lgvt_shared_t) == 432, "");
  static_assert(sizeof(contact_record_t) == 486, "");
  static_assert(sizeof(history_record_t) == 64, "");
  EXPECT_EQ(offsetof(contact_record_t, email), 453u);
  EXPECT_EQ(offsetof(history_record_t, date), 40u);
  EXPECT_EQ(offsetof(lgvt_shared_t, bCamUsed), 428u);
}

// ---- Calls. ----

TEST_F(StorePort, VoiceCallsUpTo79Characters) {
  useModel("XX", "WCDMA", "M1");
  const std::string longest(79, '5'), tooLong(80, '5');
  EXPECT_EQ(wp_voice_call(longest.c_str()), 0);
  EXPECT_EQ(wp_voice_call(tooLong.c_str()), -1);
  EXPECT_EQ(wp_voice_call(nullptr), -1);
  EXPECT_EQ(ctlOut("calls"), longest + "\n");
  EXPECT_EQ(wp_video_call("0101"), -16);  // a vendor without video calls
}

TEST_F(StorePort, VideoCallOfVendorSSIsNotCarriedIntoTheNextVoiceCall) {
  useModel("SS", "WCDMA", "M1");
  ASSERT_EQ(wp_video_call("0101"), 0);
  EXPECT_EQ(videoFlag(), 1u);
  ASSERT_EQ(wp_voice_call("0102"), 0);
  EXPECT_EQ(videoFlag(), 0u);
  EXPECT_EQ(ctlOut("calls"), "0101\tvideo\n0102\n");
}

TEST_F(StorePort, VideoCallOfVendorLGGoesToItsProgram) {
  useModel("LG", "WCDMA", "LU");
  ASSERT_NE(programs.start(u"\\Windows\\LGVTCallExt.exe", u""), nullptr);
  ASSERT_TRUE(hs_test::waitFor([] {
    HANDLE m = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"MEMSHAREVTCALLEXT");
    if (m) CloseHandle(m);
    return m != nullptr;
  }));
  // The program makes its event after its record: wait until a request reaches it.
  ASSERT_TRUE(hs_test::waitFor([&] {
    if (wp_video_call("01055556666") != 0) return false;
    return hs_test::waitFor([&] { return ctlOut("calls").find("01055556666\tvideo\n") != std::string::npos; }, 300);
  }));
}

TEST_F(StorePort, VideoCallOfVendorLGFailsCleanlyWhenItsEventIsTaken) {
  useModel("LG", "WCDMA", "LU");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"VTCALLEXTEND");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(wp_video_call("0101"), -1);
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"MEMSHAREVTCALLEXT"), nullptr);
  CloseHandle(mutex);
  EXPECT_EQ(ctlOut("calls"), "");
}

// ---- The vibrator. ----

struct Switch {
  int led;
  std::string state;
  long long ms;
};

std::vector<Switch> switches(const std::string& text) {
  std::vector<Switch> out;
  char state[8];
  int led;
  long long ms;
  for (const char* p = text.c_str(); std::sscanf(p, "%d\t%7s\t%lld", &led, state, &ms) == 3;) {
    out.push_back({led, state, ms});
    p = std::strchr(p, '\n');
    if (!p) break;
    ++p;
  }
  return out;
}

TEST_F(StorePort, VibratorRunsForItsPeriod) {
  EXPECT_EQ(wp_vibrate(100, 0), 0);
  auto s = switches(ctlOut("led"));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].led, 1);
  EXPECT_EQ(s[0].state, "off");

  ASSERT_EQ(wp_vibrate(1, 500), 0);
  ASSERT_TRUE(pumpUntil([&] { return switches(ctlOut("led")).size() == 4; }, 5000));
  s = switches(ctlOut("led"));
  EXPECT_EQ(s[2].state, "on");
  EXPECT_EQ(s[3].state, "off");
  EXPECT_GE(s[3].ms - s[2].ms, 500);

  // A second call within the period starts it again.
  ASSERT_EQ(wp_vibrate(1, 500), 0);
  ASSERT_TRUE(pumpUntil([&] { return switches(ctlOut("led")).size() == 6; }, 2000));
  ASSERT_EQ(wp_vibrate(1, 500), 0);
  ASSERT_TRUE(pumpUntil([&] { return switches(ctlOut("led")).size() == 9; }, 5000));
  s = switches(ctlOut("led"));
  std::vector<std::string> states;
  for (size_t i = 4; i < s.size(); ++i) states.push_back(s[i].state);
  EXPECT_EQ(states, (std::vector<std::string>{"off", "on", "off", "on", "off"}));
  EXPECT_GE(s[8].ms - s[7].ms, 500);
  EXPECT_GE(s[8].ms - s[5].ms, 500);
}

TEST_F(StorePort, WithoutAVibratorLedZeroServes) {
  ASSERT_EQ(HsProfileSet("led.vibrator", "none"), 0);
  EXPECT_EQ(wm_find_vibrator(), 0);
  EXPECT_EQ(wm_vibrator_on(), 0);
  auto s = switches(ctlOut("led"));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].led, 0);
  EXPECT_EQ(s[0].state, "on");
}

}  // namespace
