// The device service port on a fresh handset root per test, the test process running as a platform program:
// text messages, calls and video calls by vendor, the vibrator, the phone book over the contacts store, the
// photo album over the camera's folders, the backlight, manner mode, the network type and the USIM device.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "handset.h"
#include "handset_model.h"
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

// Converts UTF-8 to CP949 through iconv into a buffer of twice the input's bytes, then trims it to
// the bytes written. For example, ten Hangul syllables take 30 UTF-8 bytes, so the buffer has 60
// bytes and 40 are left over, giving 20 bytes. A failed open or conversion is reported as a test
// failure, and the test goes on.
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

// Copies a null-terminated id list into strings, then hands the list back with wp_store_free_ids.
// A null list gives an empty vector and is still passed to the free call.
std::vector<std::string> ids(char** list) {
  std::vector<std::string> out;
  for (char** p = list; p && *p; ++p) out.push_back(*p);
  wp_store_free_ids(list);
  return out;
}

// Each test starts the platform program on a fresh handset root and resets the photo folders.
// Teardown ends the programs it started and deletes every timer slot, so nothing armed in one test
// fires in the next. It then checks that every contacts-store object was released.
class StorePort : public ::testing::Test {
 protected:
  void SetUp() override {
    // The returned root is the host folder; handset paths live under root + "/fs".
    root = net_test::startProgram();
    // Photo folders are looked up afresh, so one test's model and registry settings do not carry
    // into the next.
    wm_photo_reset_folders();
  }
  void TearDown() override {
    programs.endAll();
    for (int id = 1; id <= kWpTimerSlots; ++id) wptimer_delete(id);
    // Every store object the port opened during the test must have been released by now.
    EXPECT_EQ(HsPimLiveObjects(), 0);
  }
  // The model's system information, as the platform reads it.
  void useModel(const std::string& vendor, const std::string& service, const std::string& code) {
    widget_test::useModel(root, vendor, service, code);
  }
  // Runs a handset control command and returns its output; a nonzero exit fails the test and names
  // the arguments.
  std::string ctlOut(const std::string& args) {
    std::string out;
    EXPECT_EQ(hs_test::ctl(args, &out), 0) << args;
    return out;
  }
  DWORD videoFlag() {
    // Starts at 12345, so if the registry read leaves it untouched, the value cannot pass for 0 or
    // 1.
    DWORD v = 12345;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Samsung\\VT\\KeyValue", u"IS_VMODE", &v);
    return v;
  }
  std::string root;
  hs_test::Programs programs;
};

// ---- Text messages. ----

TEST_F(StorePort, TextMessagesCarryTheirTextAndCallbackNumber) {
  // Ten Hangul syllables take two bytes each in CP949, giving 20 bytes. That byte count is the
  // length passed to the send call.
  const std::string korean = toCp949("가나다라마바사아자차");
  ASSERT_EQ(korean.size(), 20u);
  uint32_t id = 0;
  ASSERT_EQ(wp_send_sms("01099998888", "*123#", korean.c_str(), 20, &id), 0);
  EXPECT_NE(id, 0u);
  // The sent log is tab-separated: destination, text converted back to UTF-8, then callback
  // number.
  EXPECT_EQ(ctlOut("sent"), "01099998888\t가나다라마바사아자차\t*123#\n");

  const std::string longDestination(255, '1');
  // A null destination or null text gives -9. A 255-character destination with a 152-character
  // callback is accepted, and a 153-character callback gives -1.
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
  // A null text is paired with length 0, so only the null pointer is under test.
  for (const Case& c : cases)
    EXPECT_EQ(wp_send_sms(c.destination, c.callback.c_str(), c.text, c.text ? 1 : 0, &id), c.result) << c.callback.size();
  const std::string longest(256, '1');
  // A 256-character destination is refused, so 255 is the longest accepted.
  EXPECT_EQ(wp_send_sms(longest.c_str(), "1", "x", 1, &id), -1);
  const std::string sent = ctlOut("sent");
  // Only two sends reached the log: the CP949 message and the 255/152 case.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 2);

  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  EXPECT_EQ(wp_send_sms("0101", "1", "x", 1, &id), -1);
  // The radio is back on before the SIM is removed, so the second failure comes from the missing
  // SIM alone.
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  ASSERT_EQ(hs_test::ctl("sim absent"), 0);
  EXPECT_EQ(wp_send_sms("0101", "1", "x", 1, &id), -1);
}

// Fixes the byte sizes of the shared records and some field offsets; a moved or resized field
// breaks the build or this test.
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
  // A model whose vendor code is XX, used to show that voice calls work and video calls return
  // -16.
  useModel("XX", "WCDMA", "M1");
  const std::string longest(79, '5'), tooLong(80, '5');
  EXPECT_EQ(wp_voice_call(longest.c_str()), 0);
  // 80 characters and a null number both give -1; only the 79-character number appears in the call
  // log.
  EXPECT_EQ(wp_voice_call(tooLong.c_str()), -1);
  EXPECT_EQ(wp_voice_call(nullptr), -1);
  EXPECT_EQ(ctlOut("calls"), longest + "\n");
  EXPECT_EQ(wp_video_call("0101"), -16);  // a vendor without video calls
}

// This vendor's video call sets IS_VMODE to 1, and the next voice call must set it back to 0. The
// log marks video calls with a tab and "video".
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
  // Starts the vendor's video call program, then waits for its shared memory mapping to appear.
  // Each probe closes its handle at once, so the test holds no reference.
  ASSERT_NE(programs.start(u"\\Windows\\LGVTCallExt.exe", u""), nullptr);
  ASSERT_TRUE(hs_test::waitFor([] {
    HANDLE m = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"MEMSHAREVTCALLEXT");
    if (m) CloseHandle(m);
    return m != nullptr;
  }));
  // The program makes its event after its record: wait until a request reaches it.
  ASSERT_TRUE(hs_test::waitFor([&] {
    // Each attempt sends the request again and gives the call log a short inner wait to show it.
    // The outer wait repeats until the program has picked a request up.
    if (wp_video_call("01055556666") != 0) return false;
    return hs_test::waitFor([&] { return ctlOut("calls").find("01055556666\tvideo\n") != std::string::npos; }, 300);
  }));
}

TEST_F(StorePort, VideoCallOfVendorLGFailsCleanlyWhenItsEventIsTaken) {
  useModel("LG", "WCDMA", "LU");
  // Named kernel objects share one namespace, so a mutex already holding VTCALLEXTEND keeps the
  // port from taking that name. The call then fails with -1, leaves no mapping and logs no call.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"VTCALLEXTEND");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(wp_video_call("0101"), -1);
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"MEMSHAREVTCALLEXT"), nullptr);
  CloseHandle(mutex);
  EXPECT_EQ(ctlOut("calls"), "");
}

// The number's eleven characters show as nine asterisks followed by its last two digits, "66".
TEST_F(StorePort, VideoCallDebugLinesMaskTheNumber) {
  useModel("LG", "WCDMA", "LU");
  hs_test::DebugOutput debug;
  EXPECT_EQ(wp_video_call("01055556666"), 0);  // signalled, whether or not the software listens
  std::string log = debug.taken();
  EXPECT_NE(log.find("(**LGvtInterface**) : LGvtInface_Initialize\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("(**LGvtInterface**) : LGvtInface_SetRequsetNumber chReqNum=*********66\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("VTSHDDMEM_EVT_EXTDIAL====== SetEvent Success\r\n"), std::string::npos) << log;
  // No leading part of the number appears anywhere in the captured debug output.
  EXPECT_EQ(log.find("0105555"), std::string::npos) << log;
}

// ---- The vibrator. ----

using widget_test::statusWord;
using widget_test::switches;

TEST_F(StorePort, VibratorRunsForItsPeriod) {
  // With a zero second argument, only a single "off" switch of LED 1 is logged.
  EXPECT_EQ(wp_vibrate(100, 0), 0);
  auto s = switches(ctlOut("led"));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].led, 1);
  EXPECT_EQ(s[0].state, "off");

  // Each start logs an off and then an on. The final off follows the on by at least the 500
  // period, giving switches 1 to 3 here.
  ASSERT_EQ(wp_vibrate(1, 500), 0);
  ASSERT_TRUE(pumpUntil([&] { return switches(ctlOut("led")).size() == 4; }, 5000));
  s = switches(ctlOut("led"));
  EXPECT_EQ(s[2].state, "on");
  EXPECT_EQ(s[3].state, "off");
  EXPECT_GE(s[3].ms - s[2].ms, 500);

  // A second call within the period starts it again.
  ASSERT_EQ(wp_vibrate(1, 500), 0);
  // Waits for the third start's off and on (six switches in all), so the fourth start falls inside
  // that period.
  ASSERT_TRUE(pumpUntil([&] { return switches(ctlOut("led")).size() == 6; }, 2000));
  ASSERT_EQ(wp_vibrate(1, 500), 0);
  ASSERT_TRUE(pumpUntil([&] { return switches(ctlOut("led")).size() == 9; }, 5000));
  s = switches(ctlOut("led"));
  std::vector<std::string> states;
  for (size_t i = 4; i < s.size(); ++i) states.push_back(s[i].state);
  // The restart logs another off and on, then one final off. That off comes at least 500 after
  // both the last on and the earlier on, so the period was measured again from the restart.
  EXPECT_EQ(states, (std::vector<std::string>{"off", "on", "off", "on", "off"}));
  EXPECT_GE(s[8].ms - s[7].ms, 500);
  EXPECT_GE(s[8].ms - s[5].ms, 500);
}

TEST_F(StorePort, WithoutAVibratorLedZeroServes) {
  // With the profile saying there is no vibrator, LED 0 is found and switched instead.
  ASSERT_EQ(HsProfileSet("led.vibrator", "none"), 0);
  EXPECT_EQ(wm_find_vibrator(), 0);
  EXPECT_EQ(wm_vibrator_on(), 0);
  auto s = switches(ctlOut("led"));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].led, 0);
  EXPECT_EQ(s[0].state, "on");
}

// ---- Contacts and the phone book. ----

class PhoneBook : public StorePort {
 protected:
  // Adds one contact through the control command; a quoted group keeps a space inside a value.
  void add(const std::string& fields) { ASSERT_EQ(hs_test::ctl("contacts add " + fields), 0) << fields; }
  std::string read(int index, int* rc) {
    // Zeroed, so a failed read joins six empty fields.
    contact_record_t r{};
    *rc = wm_contact_read(index, &r);
    return std::string(r.fullName) + "|" + r.mobileNumber + "|" + r.homeNumber + "|" + r.workNumber + "|" + r.url +
           "|" + r.email;
  }
};

TEST_F(PhoneBook, ContactsReadThroughTheStore) {
  EXPECT_EQ(wm_contact_count(), 0);
  int rc = 0;
  read(1, &rc);
  EXPECT_EQ(rc, -1);

  const std::string n64(64, '1'), n65(65, '1');
  add("last=Hong first=Gildong mobile=01011112222 home=021234 work=025678 web=http://a.kr/ email=h@a.kr");
  add("first=Gildong");
  // A 64-character last name, a space and a 63-character first name make 128 bytes, which is
  // accepted. With a 64-character first name the total is 129, and that contact fails to read.
  add("last=" + std::string(64, 'a') + " first=" + std::string(63, 'b'));
  add("last=" + std::string(64, 'a') + " first=" + std::string(64, 'b'));
  add("first=Kim mobile=" + n64);
  add("first=Lee mobile=" + n65);
  add("'first=김 철수' mobile=0109");
  add("last=" + std::string(128, 'c'));
  // The count includes contacts whose fields are too long to read.
  EXPECT_EQ(wm_contact_count(), 8);
  struct Case {
    int index;
    int rc;
    std::string record;
  } const cases[] = {
      {1, 0, "Hong Gildong|01011112222|021234|025678|http://a.kr/|h@a.kr"},
      {2, 0, "Gildong|||||"},
      {3, 0, std::string(64, 'a') + " " + std::string(63, 'b') + "|||||"},  // 128 bytes
      {4, -1, ""},
      {5, 0, "Kim|" + n64 + "||||"},
      {6, -1, ""},
      {7, 0, toCp949("김 철수") + "|0109||||"},
      {8, 0, std::string(128, 'c') + "|||||"},
      {9, -1, ""},
      {0, -1, ""},
  };
  for (const Case& c : cases) {
    std::string got = read(c.index, &rc);
    EXPECT_EQ(rc, c.rc) << c.index;
    if (c.rc == 0) EXPECT_EQ(got, c.record) << c.index;
    // Each read releases all its store objects, whether it succeeds or fails.
    EXPECT_EQ(HsPimLiveObjects(), 0) << c.index;
  }
}

TEST_F(PhoneBook, EveryFailingStepReleasesTheStoresObjects) {
  add("last=Hong first=Gildong mobile=0101");
  for (const char* step : {"create", "logon", "folder", "items", "count", "item", "LastName", "FirstName",
                           "MiddleName", "MobileTelephoneNumber", "HomeTelephoneNumber", "BusinessTelephoneNumber",
                           "WebPage", "Email1Address"}) {
    // The profile makes exactly one named step of the store walk fail.
    ASSERT_EQ(HsProfileSet("pim.fail", step), 0);
    contact_record_t r{};
    // Counting fails only when the failing step is one of the first five, up to the item
    // collection or the count itself. A failure reading an item or any of its fields still counts
    // 1.
    bool counts = std::strcmp(step, "count") != 0 && std::strcmp(step, "create") != 0 &&
                  std::strcmp(step, "logon") != 0 && std::strcmp(step, "folder") != 0 &&
                  std::strcmp(step, "items") != 0;
    EXPECT_EQ(wm_contact_count(), counts ? 1 : -1) << step;
    // A read succeeds when only the count step fails, so reading does not depend on that step.
    EXPECT_EQ(wm_contact_read(1, &r), std::strcmp(step, "count") == 0 ? 0 : -1) << step;
    EXPECT_EQ(HsPimLiveObjects(), 0) << step;
    // COM is balanced: the thread's next start is its first.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << step;
    CoUninitialize();
  }
}

TEST_F(PhoneBook, StoreOperationsOverTheContacts) {
  add("last=Hong first=Gildong mobile=01012345678");
  add("first=Gildong home=0101111");
  add("last=Kim mobile=0311010");
  add("last=Park mobile=0215555");
  // Supported gives 0 and an unsupported store gives -16, while a null name gives -1.
  EXPECT_EQ(wp_store_is_supported("PHONEBOOK/PRIVATE"), 0);
  EXPECT_EQ(wp_store_is_supported("SMSRECVHISTORY"), -16);
  EXPECT_EQ(wp_store_is_supported(nullptr), -1);
  EXPECT_EQ(wp_store_get_count("PHONEBOOK/PRIVATE"), 4);
  EXPECT_EQ(wp_store_get_count("CALLSENTHISTORY"), -16);
  EXPECT_EQ(ids(wp_store_list_ids("PHONEBOOK/PRIVATE", 4)), (std::vector<std::string>{"1", "2", "3", "4"}));
  // Asking for more ids than are stored gives null, not a shorter list; asking for none gives an
  // empty list.
  EXPECT_EQ(wp_store_list_ids("PHONEBOOK/PRIVATE", 5), nullptr);
  EXPECT_EQ(ids(wp_store_list_ids("PHONEBOOK/PRIVATE", 0)), std::vector<std::string>{});

  struct Case {
    const char* field;
    const char* value;
    int kind;
    std::vector<std::string> found;
  } const cases[] = {
      {"NUMBER", "010", 2, {"1", "3"}},  // the home-only number of 2 is not searched
      {"NUMBER", "0215555", 1, {"4"}},
      {"UINAME", "Gildong", 2, {"1", "2"}},
      {"UINAME", "Gildong", 1, {"2"}},
      {"UINAME", "Nobody", 2, {}},
      {"EMAIL", "a", 2, {}},
      {"UINAME", "Gildong", 3, {}},
  };
  for (const Case& c : cases) {
    int count = -1;
    EXPECT_EQ(ids(wp_store_search("PHONEBOOK/PRIVATE", c.field, c.value, c.kind, &count)), c.found) << c.field << c.value;
    EXPECT_EQ(count, static_cast<int>(c.found.size()));
  }
  char name[16];
  // "Hong Gildong" needs 13 bytes with its terminator, so a 16-byte buffer fits.
  EXPECT_EQ(wp_store_get_ui_name("PHONEBOOK/PRIVATE", "1", name, sizeof name), 0);
  EXPECT_STREQ(name, "Hong Gildong");
  // Twelve bytes leave no room for the terminator, which gives -18.
  EXPECT_EQ(wp_store_get_ui_name("PHONEBOOK/PRIVATE", "1", name, 12), -18);
  // An id that is not a number gives -1.
  EXPECT_EQ(wp_store_get_ui_name("PHONEBOOK/PRIVATE", "x", name, sizeof name), -1);
  contact_record_t r{};
  EXPECT_EQ(wp_store_get_record("PHONEBOOK/PRIVATE", "3", &r), 0);
  EXPECT_STREQ(r.mobileNumber, "0311010");
  // A PHOTO store gives -16 here and a null store gives -9.
  EXPECT_EQ(wp_store_get_record("PHOTO", "3", &r), -16);
  EXPECT_EQ(wp_store_get_record(nullptr, "3", &r), -9);
}

// ---- Photos. ----

class Photos : public StorePort {
 protected:
  // Sets the internal and external camera folders that the photo store walks.
  void SetUp() override {
    StorePort::SetUp();
    ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\System\\Pictures\\Camera\\OEM\\PictureLocation' Internal sz "
                           "'\\My Documents\\Camera'"),
              0);
    ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\System\\Pictures\\Camera\\OEM\\PictureLocation' External sz "
                           "'\\Storage Card\\DCIM'"),
              0);
  }
  // A JPEG made by ImageMagick at the handset path.
  void jpeg(const std::string& handsetPath) {
    // Maps a handset path to the host by putting it under root/fs and turning backslashes into
    // slashes.
    std::string host = root + "/fs" + handsetPath;
    std::replace(host.begin(), host.end(), '\\', '/');
    fs::create_directories(fs::path(host).parent_path());
    ASSERT_EQ(hs_test::run(std::string("'") + WP_CONVERT + "' -size 8x8 xc:red '" + host + "'"), 0) << host;
  }
  void plain(const std::string& handsetPath) {
    std::string host = root + "/fs" + handsetPath;
    std::replace(host.begin(), host.end(), '\\', '/');
    fs::create_directories(fs::path(host).parent_path());
    std::ofstream(host) << "text";
  }
  // Five JPEG-format files and one text file, across two internal folders and the card.
  void album() {
    jpeg("/My Documents/Camera/IMG1.JPG");
    jpeg("/My Documents/Camera/a.jpeg");
    plain("/My Documents/Camera/readme");
    jpeg("/My Documents/Camera/100CAM/p1.jpg");
    jpeg("/My Documents/Camera/100CAM/p2.jpg");
    jpeg("/Storage Card/DCIM/ext1.jpg");
  }
};

TEST_F(Photos, CountsAndIdsFolderOneFirst) {
  useModel("SS", "WCDMA", "M1");
  album();
  // Only ".jpg" files count, in either letter case: IMG1.JPG, p1, p2 and ext1. The ".jpeg" file
  // and the extensionless text file do not.
  EXPECT_EQ(wp_store_get_count("PHOTO"), 4);
  EXPECT_EQ(wp_store_list_ids("PHOTO", 5), nullptr);
  auto all = ids(wp_store_list_ids("PHOTO", 4));
  ASSERT_EQ(all.size(), 4u);
  // Ids are handset paths without the extension. The internal folder's photos come first, in any
  // order, then the card's.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.begin() + 3),
            (std::set<std::string>{"\\My Documents\\Camera\\IMG1", "\\My Documents\\Camera\\100CAM\\p1",
                                   "\\My Documents\\Camera\\100CAM\\p2"}));
  EXPECT_EQ(all[3], "\\Storage Card\\DCIM\\ext1");
  EXPECT_EQ(ids(wp_store_list_ids("PHOTO", 2)).size(), 2u);

  char name[8];
  // "ext1" needs five bytes, so eight fit and four give -18. The bare name is not an id and gives
  // -9.
  EXPECT_EQ(wp_store_get_ui_name("PHOTO", "\\Storage Card\\DCIM\\ext1", name, sizeof name), 0);
  EXPECT_STREQ(name, "ext1");
  EXPECT_EQ(wp_store_get_ui_name("PHOTO", "\\Storage Card\\DCIM\\ext1", name, 4), -18);
  EXPECT_EQ(wp_store_get_ui_name("PHOTO", "ext1", name, sizeof name), -9);
  int count = 0;
  // Kind 2 finds the names containing "p": p1 and p2.
  EXPECT_EQ(ids(wp_store_search("PHOTO", "UINAME", "p", 2, &count)).size(), 2u);
  EXPECT_EQ(count, 2);

  int size = wp_store_get_size("PHOTO", "\\Storage Card\\DCIM\\ext1");
  ASSERT_GT(size, 0);
  std::vector<char> data(static_cast<size_t>(size));
  // One byte short of the size gives -18; the exact size reads the whole file, which begins with
  // the JPEG start marker.
  EXPECT_EQ(wp_store_get_data("PHOTO", "\\Storage Card\\DCIM\\ext1", data.data(), size - 1), -18);
  ASSERT_EQ(wp_store_get_data("PHOTO", "\\Storage Card\\DCIM\\ext1", data.data(), size), 0);
  EXPECT_EQ(std::string(data.data(), 2), "\xff\xd8");
  fs::remove(root + "/fs/Storage Card/DCIM/ext1.jpg");
  // Once the file is removed, the size call gives -9 and the data call gives -23. The phone book
  // has no sizes and gives -29.
  EXPECT_EQ(wp_store_get_size("PHOTO", "\\Storage Card\\DCIM\\ext1"), -9);
  EXPECT_EQ(wp_store_get_data("PHOTO", "\\Storage Card\\DCIM\\ext1", data.data(), size), -23);
  EXPECT_EQ(wp_store_get_size("PHONEBOOK/PRIVATE", "1"), -29);
}

TEST_F(Photos, FixedFoldersOnSomeModelsAndUnreadableFoldersEmpty) {
  // Model code ZT adds the fixed DCIM folders; their photos are the first two ids.
  useModel("SS", "WCDMA", "ZT");
  album();
  jpeg("/My Documents/DCIM/fixed.jpg");
  jpeg("/My Storage/DCIM/fixed2.jpg");
  EXPECT_EQ(ids(wp_store_list_ids("PHOTO", 2)),
            (std::vector<std::string>{"\\My Documents\\DCIM\\fixed", "\\My Storage\\DCIM\\fixed2"}));

  // Without registry folders nothing is walked, not even the root's photos.
  wm_photo_reset_folders();
  useModel("SS", "WCDMA", "M1");
  ASSERT_EQ(hs_test::ctl("reg delete 'HKLM\\System\\Pictures\\Camera\\OEM\\PictureLocation'"), 0);
  // A photo at the root is not found once the registry folders are gone.
  jpeg("/top.jpg");
  EXPECT_EQ(wp_store_get_count("PHOTO"), 0);
}

TEST_F(Photos, AddingPhotos) {
  useModel("SS", "WCDMA", "M1");
  album();
  const std::string data = "\xff\xd8 not much of a picture";
  char id[64];
  struct Case {
    const char* store;
    const char* name;
    const char* type;
    int mode;
    int idSize;
    int result;
  } const cases[] = {
      {"PHOTO", "IMG1", "image/jpeg", 1, 64, -5},
      {"PHOTO", "new", "image/jpeg", 2, 64, -27},
      {"PHOTO", "new", "image/png", 1, 64, -29},
      {"PHONEBOOK/PRIVATE", "new", "image/jpeg", 1, 64, -29},
      {"PHOTO", "new", "image/jpeg", 1, 10, -18},
      {"PHOTO", "..\\escape", "image/jpeg", 1, 64, -9},
      {"PHOTO", "100CAM\\..\\..\\escape", "image/jpeg", 1, 64, -9},
      {"PHOTO", "\\escape", "image/jpeg", 1, 64, -9},
      {"PHOTO", "C:escape", "image/jpeg", 1, 64, -9},
      {"PHOTO", "100CAM\\sub", "image/jpeg", 1, 64, 0},
      {"PHOTO", "new", "image/jpeg", 1, 64, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wp_store_add(c.store, id, c.idSize, c.name, c.type, data.data(), static_cast<int>(data.size()), c.mode),
              c.result)
        << c.name << " " << c.mode << " " << c.type << " " << c.idSize;
  // The id is left by the last case, the one that succeeded.
  EXPECT_STREQ(id, "\\My Documents\\Camera\\new");
  EXPECT_EQ(hs_test::readFile(root + "/fs/My Documents/Camera/new.jpg"), data);
  EXPECT_EQ(hs_test::readFile(root + "/fs/My Documents/Camera/100CAM/sub.jpg"), data);
  EXPECT_FALSE(fs::exists(root + "/fs/My Documents/escape.jpg"));
  EXPECT_FALSE(fs::exists(root + "/fs/escape.jpg"));
  // The album's four photos plus sub.jpg and new.jpg.
  EXPECT_EQ(wp_store_get_count("PHOTO"), 6);
  // The file system refuses a second file of that name.
  EXPECT_EQ(wm_photo_write(id, sizeof id, "new", data.data(), static_cast<int>(data.size())), -1);
}

TEST_F(Photos, APartlyWrittenPhotoDoesNotStay) {
  useModel("SS", "WCDMA", "M1");
  album();
  const std::string data(10000, 'j');
  char id[64];
  // A file size limit cuts the write short, as a full card would.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // Only 4096 of the 10000 bytes can be written.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int rc = wm_photo_write(id, sizeof id, "cut", data.data(), static_cast<int>(data.size()));
  // The limit is restored before anything else checks or writes files.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_EQ(rc, -1);
  EXPECT_FALSE(fs::exists(root + "/fs/My Documents/Camera/cut.jpg"));
  // The cut file is removed, so the count stays at the album's four.
  EXPECT_EQ(wp_store_get_count("PHOTO"), 4);
}

// ---- Backlight, manner mode, network type, USIM, password. ----

TEST_F(StorePort, BacklightKeepsTheUsersPolicyThroughRepeatedForcing) {
  useModel("SS", "WCDMA", "M1");
  // The user's policy lives in the backlight driver's settings; forcing the backlight on holds it lit.
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Drivers\\Backlight' Policy dword 30"), 0);
  // The driver's setting shows up as the PolicyLCDDim status word.
  ASSERT_EQ(statusWord("DEV_POWER", "PolicyLCDDim"), 30);
  EXPECT_EQ(wp_control_backlight(0, 2, 0), 0);
  EXPECT_EQ(wp_control_backlight(0, 2, 0), 0);
  // After the call with second argument 2 has been made twice, the call with 1 still leaves the
  // backlight in D0.
  EXPECT_EQ(wp_control_backlight(0, 1, 0), 0);
  EXPECT_NE(ctlOut("power").find("backlight D0"), std::string::npos) << "held lit";
  EXPECT_EQ(wp_control_backlight(0, 3, 0), 0);
  // The call with 3 leaves the user's value of 30 in place.
  EXPECT_EQ(statusWord("DEV_POWER", "PolicyLCDDim"), 30);

  // Released: dimming dims again.
  EXPECT_EQ(wp_control_backlight(0, 1, 0), 0);
  EXPECT_EQ(ctlOut("power").find("backlight D0"), std::string::npos) << ctlOut("power");
  EXPECT_EQ(wp_control_backlight(0, 0, 0), 0);
  EXPECT_NE(ctlOut("power").find("backlight D0"), std::string::npos) << ctlOut("power");
  // A nonzero first argument, or a second argument of 5, gives -16.
  EXPECT_EQ(wp_control_backlight(1, 0, 0), -16);
  EXPECT_EQ(wp_control_backlight(0, 5, 0), -16);
}

TEST_F(StorePort, MannerModeNetworkUsimAndPassword) {
  useModel("SS", "WCDMA", "M1");
  // Eight status bytes whose first byte is 1 turn manner mode on.
  uint8_t on[8] = {1};
  ASSERT_EQ(TSS_SetSystemStatus("DEV_SETTING", "MannerMode", on, sizeof on), 1);
  uint8_t flag = 0;
  EXPECT_EQ(wp_get_manner_mode(&flag), 0);
  EXPECT_NE(flag, 0);
  EXPECT_EQ(wp_release_manner_mode(), 0);
  EXPECT_EQ(wp_get_manner_mode(&flag), 0);
  EXPECT_EQ(flag, 0);

  // On a WCDMA service, R99, R5, R4 and WCDMA all report 1.
  for (const char* type : {"R99", "R5", "R4", "WCDMA"}) EXPECT_EQ(wp_is_using_network(type), 1) << type;
  EXPECT_EQ(wp_is_using_network("GSM"), 0);
  EXPECT_EQ(wp_is_using_network(nullptr), 0);
  EXPECT_EQ(wp_is_non_wcdma_service(), 0);
  // On a CDMA service, the same type reports 0 and the non-WCDMA check reports 1.
  useModel("SS", "CDMA", "M1");
  EXPECT_EQ(wp_is_using_network("R5"), 0);
  EXPECT_EQ(wp_is_non_wcdma_service(), 1);

  usim_open_param_t param{};
  // The USIM device is not offered and gives -16, and bad handles or a null buffer give -9.
  EXPECT_EQ(wp_usim_open(&param), -16);
  EXPECT_EQ(wp_usim_close(-1), -9);
  char buffer[4];
  EXPECT_EQ(wp_usim_read(0, nullptr, 4), -9);
  EXPECT_EQ(wp_usim_write(-1, buffer, 4), -9);
  int locked = 7;
  EXPECT_EQ(wp_is_locked(0, &locked), -16);
  // The failing lock check and the history list both leave the out-value at 7.
  EXPECT_EQ(locked, 7);
  EXPECT_EQ(wp_history_list_ids("SMSRECVHISTORY", &locked), nullptr);
  EXPECT_EQ(locked, 7);

  EXPECT_EQ(wp_check_password(nullptr), -1);
  // A null password and a 512-character password both give -1.
  EXPECT_EQ(wp_check_password(std::string(512, '1').c_str()), -1);
}

}  // namespace
