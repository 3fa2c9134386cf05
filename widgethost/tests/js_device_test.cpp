// The global objects Device and System through the script test host on a fresh handset root: argument errors,
// text messages and calls seen by the handset, the vibrator's switches, the backlight policy kept through
// "ALWAYSON", manner mode, the lock query reported as unsupported, the network type by service type, roaming,
// the password check and its wait, device properties, the END-key flag, installed contents as whole entries,
// application starts through the platform's launch rule, the portal browser, the free memory, and the debug lines
// of natives given arguments they do not take (never a message's or password's text).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "handset.h"
#include "handset_model.h"
#include "handset_testkit.h"
#include "registry_fixture.h"
#include "script_host.h"
#include "varn_status.h"
#include "windows.h"
#include "wp_runtime.h"

namespace {

using widget_test::ScriptHost;
using widget_test::pumpUntil;
using widget_test::statusWord;
using widget_test::switches;

// Fixture for the Device and System tests. Each test starts a widget whose script only sets a
// variable, so the two globals are in place. It then drives them through eval and reads the
// handset's side through its control channel.
class DeviceScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    ASSERT_EQ(start("var done = true;"), 0);
  }
  // Runs a handset control command and returns what it printed. A nonzero status becomes a test
  // failure tagged with the command. The output is still returned, so the caller's comparison
  // shows what actually came back.
  std::string ctlOut(const std::string& args) {
    std::string out;
    EXPECT_EQ(hs_test::ctl(args, &out), 0) << args;
    return out;
  }
  // One scripted call: the text eval should give, and the error record that should be left after
  // it. Calls that succeed expect "0 ".
  struct Case {
    std::string script;
    std::string expected;  // the value as text, or "<failed>" and then the error record
    std::string error;
  };
  // Clears g_widgetError before each case, so a record left by an earlier call cannot satisfy the
  // next expectation. Both the value and the record are checked, and each failure is labelled with
  // its script.
  void check(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
      g_widgetError = {};
      EXPECT_EQ(eval(c->script), c->expected) << c->script;
      EXPECT_EQ(error(), c->error) << c->script;
    }
  }
};

// Each case breaks one native's argument rule: a missing, extra, wrongly typed or empty argument.
// The messages are compared exactly, so their differing spellings ("Parameter", "parameter",
// "Parameters") are pinned as they are.
TEST_F(DeviceScript, ArgumentErrors) {
  const Case cases[] = {
      {"Device.sendShortMessage('hi', '0101')", "<failed>", "4 invalid Parameter"},
      {"Device.sendShortMessage('hi', '0101', '')", "<failed>", "4 invalid parameter"},
      {"Device.sendShortMessage('', '0101', '0102')", "<failed>", "4 invalid parameter"},
      {"Device.sendShortMessage('hi', 101, '0102')", "<failed>", "4 invalid Parameter"},
      {"Device.sendVoiceCall()", "<failed>", "4 invalid Parameter"},
      {"Device.sendVoiceCall('')", "<failed>", "4 invalid parameter"},
      {"Device.sendVideoCall(null)", "<failed>", "4 invalid Parameter"},
      {"Device.isEtiquetteMode(1)", "<failed>", "4 invalid Parameter"},
      {"Device.releaseEtiquetteMode(1)", "<failed>", "4 invalid Parameter"},
      {"Device.controlBackLight('on')", "<failed>", "4 invalid parameter"},
      {"Device.controlBackLight(3)", "<failed>", "4 invalid Parameter"},
      {"Device.controlVibrator(1)", "<failed>", "4 invalid Parameter"},
      {"Device.controlVibrator(1, undefined)", "<failed>", "4 invalid Parameter"},
      {"Device.controlVibrator('1', 2)", "<failed>", "4 invalid Parameter"},
      {"Device.isLocked('')", "<failed>", "4 invalid parameter"},
      {"Device.checkPassword()", "<failed>", "4 invalid Parameter"},
      {"Device.isRoaming(1)", "<failed>", "4 invalid Parameter"},
      {"Device.isUsingNetwork()", "<failed>", "4 invalid Parameter"},
      {"Device.isUsingNetwork('R99', 1)", "<failed>", "4 invalid Parameter"},
      {"System.getSystemProperty()", "<failed>", "4 invalid Parameter"},
      {"System.getSystemProperty('')", "<failed>", "4 invalid parameter"},
      {"System.setEndKey(1)", "<failed>", "4 invalid parameter"},
      {"System.isInstalledApplication()", "<failed>", "4 invalid Parameters"},
      {"System.isInstalledApplication(1)", "<failed>", "4 invalid Parameters"},
      {"System.invokeApplication('p000000001')", "<failed>", "4 invalid Parameters"},
      {"System.invokeApplication('p000000001', 1)", "<failed>", "4 invalid Parameters"},
      {"System.invokeApplication('p000000001', false, '1', 'a')", "<failed>", "4 invalid Parameters"},
      {"System.invokeApplication('p000000001', false, 2, 'a')", "<failed>", "4 invalid Parameters"},
      {"System.invokeApplication('p000000001', false, 1, 5)", "<failed>", "4 invalid Parameters"},
      {"System.invokeApplication('p', false, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10)", "<failed>", "4 invalid Parameters"},
      {"System.invokeBrowser('http://a.example/')", "<failed>", "4 invalid Parameters"},
      {"System.invokeBrowser(5, true)", "<failed>", "4 invalid Parameters"},
      {"System.getFreeMemory(1)", "<failed>", "4 invalid parameter"},
  };
  check(std::begin(cases), std::end(cases));
  // After every rejected call both globals are still objects with callable natives.
  EXPECT_EQ(eval("typeof Device + typeof System"), "objectobject");
  EXPECT_EQ(eval("typeof Device.sendShortMessage + typeof System.invokeBrowser"), "functionfunction");
}

TEST_F(DeviceScript, MessagesAndCallsReachTheHandset) {
  // "가나다" in the handset's narrow text.
  EXPECT_EQ(eval("var id = Device.sendShortMessage('\xB0\xA1\xB3\xAA\xB4\xD9', '01099998888', '*123#'); id > 0"),
            "true");
  // The "sent" log lists number, text and callback number, separated by tabs. The text reaches the
  // handset re-encoded, so its bytes differ from those the script passed.
  EXPECT_EQ(ctlOut("sent"), "01099998888\t\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\t*123#\n");
  // With the radio off the send returns -1 instead of a positive id.
  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  EXPECT_EQ(eval("Device.sendShortMessage('x', '0101', '0102')"), "-1");
  // The radio is back on so the calls below are placed.
  ASSERT_EQ(hs_test::ctl("radio on"), 0);

  EXPECT_EQ(eval("Device.sendVoiceCall('0105551234')"), "true");
  // An 80-digit number gives false rather than an error record.
  EXPECT_EQ(eval("Device.sendVoiceCall('" + std::string(80, '5') + "')"), "false");
  // useModel switches the handset's vendor, network and model; whether a video call is placed
  // depends on the vendor.
  widget_test::useModel(root_, "XX", "WCDMA", "M1");
  EXPECT_EQ(eval("Device.sendVideoCall('0107')"), "false");  // a vendor without video calls
  widget_test::useModel(root_, "SS", "WCDMA", "M1");
  EXPECT_EQ(eval("Device.sendVideoCall('0108')"), "true");
  // Only the two calls that returned true are logged. The voice call appears bare and the video
  // call is marked "video"; the long number and the refused video call leave no line.
  EXPECT_EQ(ctlOut("calls"), "0105551234\n0108\tvideo\n");
}

// Expected switch counts: 2 entries after the first two calls, then 5 after the third, which adds
// off, on, off.
TEST_F(DeviceScript, VibratorLevelsAndDurations) {
  // A level of 0 and a negative duration each still return true and leave one "off" switch.
  EXPECT_EQ(eval("Device.controlVibrator(0, 500)"), "true");
  EXPECT_EQ(eval("Device.controlVibrator(50, -20)"), "true");
  // switches parses the "led" log into entries, each with a state and a time in ms.
  auto s = switches(ctlOut("led"));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].state + s[1].state, "offoff");

  // A level of 150 switches the vibrator on and later off. Events are pumped for up to 10 s until
  // the log holds all 5 entries.
  EXPECT_EQ(eval("Device.controlVibrator(150, 500)"), "true");
  ASSERT_TRUE(pumpUntil([&] { return switches(ctlOut("led")).size() == 5; }, 10000));
  s = switches(ctlOut("led"));
  EXPECT_EQ(s[2].state + s[3].state + s[4].state, "offonoff");
  // The final off comes no sooner than the 500 ms asked for after the on.
  EXPECT_GE(s[4].ms - s[3].ms, 500);
}

TEST_F(DeviceScript, BacklightMannerModeLockAndNetwork) {
  widget_test::useModel(root_, "SS", "WCDMA", "M1");
  // A user backlight policy of 30 in the registry, to be seen again once the forced state is given
  // back.
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Drivers\\Backlight' Policy dword 30"), 0);
  // Forced on, dimming leaves the backlight lit; "ON" gives the user's policy back and dimming dims again.
  EXPECT_EQ(eval("Device.controlBackLight('ALWAYSON')"), "true");
  EXPECT_EQ(eval("Device.controlBackLight('OFF')"), "true");
  // "backlight D0" in the power report is the lit state. After ALWAYSON, an OFF does not remove
  // it.
  EXPECT_NE(ctlOut("power").find("backlight D0"), std::string::npos) << "held lit";
  EXPECT_EQ(eval("Device.controlBackLight('ON')"), "true");
  // ON copies the user policy, 30, back into the PolicyLCDDim status word.
  EXPECT_EQ(statusWord("DEV_POWER", "PolicyLCDDim"), 30);
  EXPECT_EQ(eval("Device.controlBackLight('OFF')"), "true");
  // With the policy restored, OFF dims and the D0 line is gone.
  EXPECT_EQ(ctlOut("power").find("backlight D0"), std::string::npos) << ctlOut("power");

  // Eight bytes with only the first set to 1, written straight into the status store so the script
  // reads manner mode as on.
  uint8_t on[8] = {1};
  ASSERT_EQ(TSS_SetSystemStatus("DEV_SETTING", "MannerMode", on, sizeof on), 1);
  EXPECT_EQ(eval("Device.isEtiquetteMode()"), "true");
  // releaseEtiquetteMode returns true, and the following query shows the mode is off.
  EXPECT_EQ(eval("Device.releaseEtiquetteMode()"), "true");
  EXPECT_EQ(eval("Device.isEtiquetteMode()"), "false");

  // Cleared so the record read below comes from isLocked alone.
  g_widgetError = {};
  // The SIM lock query does not fail: it returns false and leaves code 6 with its message.
  EXPECT_EQ(eval("Device.isLocked('SIM')"), "false");
  EXPECT_EQ(error(), "6 Not supported lock type");

  // On a WCDMA model, 'R99' and 'WCDMA' count as in use while 'GSM' and the empty string do not. A
  // number gives false with no error rather than a type failure, and a fresh root is not roaming.
  const Case network[] = {
      {"Device.isUsingNetwork(5)", "false", "0 "},
      {"Device.isUsingNetwork('R99')", "true", "0 "},
      {"Device.isUsingNetwork('WCDMA')", "true", "0 "},
      {"Device.isUsingNetwork('GSM')", "false", "0 "},
      {"Device.isUsingNetwork('')", "false", "0 "},
      {"Device.isRoaming()", "false", "0 "},
  };
  check(std::begin(network), std::end(network));
  // On a CDMA model the same 'R99' query gives false.
  widget_test::useModel(root_, "SS", "CDMA", "M1");
  EXPECT_EQ(eval("Device.isUsingNetwork('R99')"), "false");
  // Roaming is switched on through the control channel, and isRoaming follows it.
  ASSERT_EQ(hs_test::ctl("roaming on"), 0);
  EXPECT_EQ(eval("Device.isRoaming()"), "true");
}

TEST_F(DeviceScript, PasswordCheckWaitsAfterFiveFailures) {
  // The profile's password is what checkPassword compares against.
  ASSERT_EQ(HsProfileSet("password", "1234"), 0);
  EXPECT_EQ(eval("Device.checkPassword('1234')"), "true");
  // Five wrong guesses in a row, each returning false.
  EXPECT_EQ(eval("var wrong = 0; for (var i = 0; i < 5; i++) if (!Device.checkPassword('0000')) wrong++; wrong"), "5");
  // The right password now also gives false: after five failures the check waits instead of
  // accepting.
  EXPECT_EQ(eval("Device.checkPassword('1234')"), "false");
}

TEST_F(DeviceScript, SystemPropertiesEndKeyAndMemory) {
  ASSERT_EQ(HsProfileSet("screen.height", "864"), 0);
  ASSERT_EQ(HsProfileSet("memory.available", "3221225472"), 0);
  // Property names are matched case-sensitively. 'screen_h' and an unknown name give null with no
  // error record.
  const Case cases[] = {
      {"System.getSystemProperty('SCREEN_H')", "800", "0 "},
      {"System.getSystemProperty('SCREEN_W')", "480", "0 "},
      {"System.getSystemProperty('screen_h')", "null", "0 "},
      {"System.getSystemProperty('BATTERY')", "null", "0 "},
      {"System.getFreeMemory()", "3221225472", "0 "},
      {"System.setEndKey(true)", "undefined", "0 "},
  };
  check(std::begin(cases), std::end(cases));
  // setEndKey returns undefined and sets the instance's endKeyHandled flag, which the next call
  // clears again.
  EXPECT_TRUE(instance_->endKeyHandled);
  EXPECT_EQ(eval("System.setEndKey(false)"), "undefined");
  EXPECT_FALSE(instance_->endKeyHandled);
  // getFreeMemory reads the profile on each call, so a changed value shows at once.
  ASSERT_EQ(HsProfileSet("memory.available", "1048576"), 0);
  EXPECT_EQ(eval("System.getFreeMemory()"), "1048576");
}

TEST_F(DeviceScript, InstalledContentsAsWholeEntries) {
  // Before the contents database exists, no id is installed.
  EXPECT_EQ(eval("System.isInstalledApplication('m100s00302')"), "false");
  // Builds the registry database from the fixture SQL, which lists the installed contents.
  ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql"));
  // Only whole ids match. The prefix 'm100s003', the suffix '00302' and the empty string all give
  // false for an installed 'm100s00302'.
  const Case cases[] = {
      {"System.isInstalledApplication('m100s00302')", "true", "0 "},
      {"System.isInstalledApplication('s200a00001')", "true", "0 "},
      {"System.isInstalledApplication('m100s003')", "false", "0 "},
      {"System.isInstalledApplication('00302')", "false", "0 "},
      {"System.isInstalledApplication('')", "false", "0 "},
  };
  check(std::begin(cases), std::end(cases));
}

TEST_F(DeviceScript, ApplicationsStartThroughTheLaunchRule) {
  // Installs the probe program as the executable of id p000000001 under the app folder.
  ASSERT_TRUE(hs_test::install(PROBE_PATH, "\\VARN\\app\\p000000001\\p000000001.exe"));
  EXPECT_EQ(eval("System.invokeApplication('p000000009', false)"), "false");  // not installed
  // An id that climbs out with '..' gives false even though the id it names is installed.
  EXPECT_EQ(eval("System.invokeApplication('../p000000001', false)"), "false");
  // The third argument counts the words that follow. With 2, 'a b' and the shell text are passed
  // and 'unused' is dropped.
  EXPECT_EQ(eval("System.invokeApplication('p000000001', false, 2, 'a b', '$(touch x);`y`', 'unused')"), "true");
  std::string report;
  // The probe writes a report file into the root's fs/tmp. The folder is scanned for up to 30 s
  // for a file holding "words".
  ASSERT_TRUE(hs_test::waitFor(
      [&] {
        for (const auto& entry : std::filesystem::directory_iterator(root_ + "/fs/tmp"))
          if ((report = hs_test::readFile(entry.path().string())).find("words") != std::string::npos) return true;
        return false;
      },
      30000));
  // The report joins with '|': the id, DEFAULT_ACTION, then the words split at spaces. Shell
  // characters such as $( ) and backquotes arrive as plain text.
  EXPECT_NE(report.find("words p000000001|DEFAULT_ACTION|a|b|$(touch|x);`y`\n"), std::string::npos) << report;
  // A command line past the platform's limit starts nothing.
  EXPECT_EQ(eval("System.invokeApplication('p000000001', false, 1, '" + std::string(1100, 'a') + "')"), "false");
}

TEST_F(DeviceScript, PortalBrowserTakesWebPagesOnly) {
  // Only web pages are taken: an ftp address gives false.
  EXPECT_EQ(eval("System.invokeBrowser('ftp://a.example/b', false)"), "false");
  EXPECT_EQ(eval("System.invokeBrowser('http://portal.mrx.example/a?b=1', false)"), "true");
  // The shell log records the exact address that was opened, query string included.
  EXPECT_TRUE(hs_test::waitFor(
      [&] { return ctlOut("shell opened").find("http://portal.mrx.example/a?b=1") != std::string::npos; }, 10000))
      << ctlOut("shell opened");
  // The browser is closed once its window is up: left running it would hold the test's output open after the
  // test ends.
  HWND browser = nullptr;
  // Waits for the browser's window, found by its class and title.
  ASSERT_TRUE(hs_test::waitFor([&] { return (browser = FindWindowW(u"PortalView", u"KOLI")) != nullptr; }, 10000));
  // Asks the window to close by message, then waits up to 10 s for it to be gone.
  PostMessageW(browser, WM_CLOSE, 0, 0);
  EXPECT_TRUE(hs_test::waitFor([] { return FindWindowW(u"PortalView", u"KOLI") == nullptr; }, 10000));
}

TEST_F(DeviceScript, DebugLinesNameTheNativeAndKeepSecretsOut) {
  // Debug output is on only while stdout is captured and is switched off right after.
  wp_set_debug_output(1);
  testing::internal::CaptureStdout();
  // Each native gets one argument it does not take. The last three calls carry a message text and
  // a password that must never be printed.
  for (const char* script : {"new Phonebook(widget).getCount(1)", "new Photo(widget).getCount(1)",
                             "new SmsHistory(widget).getCount(1)", "new CallHistory(widget).getCount(1)",
                             "new USIM(null).getState(1)", "new USIM(null).open(1)",
                             "Device.sendShortMessage('secret-text-42', '0101', '0102')",
                             "Device.checkPassword('pw-9876')", "Device.isLocked('SIM')"})
    eval(script);
  std::string printed = testing::internal::GetCapturedStdout();
  wp_set_debug_output(0);
  // "wrong function arguments" in the handset's narrow text.
  const std::string wrong =
      "() [ERROR] : \xC0\xDF\xB8\xF8\xB5\xC8 \xC7\xD4\xBC\xF6 \xC0\xCE\xC0\xDA \xBB\xE7\xBF\xEB.\n";
  // Each native's label must be followed directly by the shared wrong-arguments line.
  for (const char* label : {"Phonebook getCount", "Photo getCount", "SMS history getCount", "Call history getCount",
                            "USIM getState", "USIM open"})
    EXPECT_NE(printed.find(label + wrong), std::string::npos) << label << "\n" << printed;
  // Neither the text given to sendShortMessage nor the password given to checkPassword appears
  // anywhere in the output.
  EXPECT_EQ(printed.find("secret-text-42"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("pw-9876"), std::string::npos) << printed;
}

}  // namespace
