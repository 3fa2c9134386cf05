// The script class Audio through the script test host, over the stand-in player core installed under the core's
// name in the test root: argument and record errors with their messages, the status moves of the methods, the
// volume kept only when the sound took it, paths that would leave the widget's folder, and statuses reaching the
// `callback` from the player's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "script_host.h"

namespace {

using widget_test::ScriptHost;

// Each test runs over the player library at MVX_DOUBLE_LIB, which logs each call it receives as
// one line in the handset root's mvx_calls.log.
class AudioScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    // Installed under the core's name, so that when the Audio class loads the core it gets this
    // library.
    ASSERT_TRUE(hs_test::install(MVX_DOUBLE_LIB, "\\VARN\\lib\\MvxCoreWM.dll"));
    // Tests set these variables to steer the library. Clearing them keeps one test's setting, such
    // as MVX_DOUBLE_END, from carrying into the next.
    for (const char* name : {"MVX_DOUBLE_DURATION", "MVX_DOUBLE_END", "MVX_DOUBLE_ERROR", "MVX_DOUBLE_OPEN"})
      unsetenv(name);
  }
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    // A missing log gives an empty list.
    std::ifstream in(std::string(std::getenv("VARN_HANDSET_ROOT")) + "/mvx_calls.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int callCount(const std::string& prefix) const {
    auto all = calls();
    // A line counts when it starts with the prefix, since rfind at position 0 only matches there.
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

TEST_F(AudioScript, ArgumentAndRecordErrors) {
  // none is built without a widget, so each of its methods fails with code 2 "Fail to get
  // private".
  ASSERT_EQ(start("var a = new Audio(widget); var none = new Audio(null);"), 0);
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"new Audio({})", "2 Audio() null value"},
      {"new Audio(a)", "2 Audio() null value"},
      {"a.open('x.wav')", "4 open() Invalid Parameters"},
      {"a.open(1, 'audio/wav')", "4 open() Invalid Parameters"},
      {"a.open('x.wav', null)", "4 open() Invalid Parameters"},
      {"a.close(1)", "4 close() Invalid Parameters"},
      {"a.play(true)", "4 play() Invalid Parameters"},
      {"a.pause(1)", "4 pause() Invalid Parameters"},
      {"a.resume(1)", "4 resume() Invalid Parameters"},
      {"a.stop(1)", "4 stop() Invalid Parameters"},
      {"a.getStatus(1)", "4 getStatus() Invalid Parameters"},
      {"a.getPlayPosition(1)", "4 getPlayPosition() Invalid Parameters"},
      {"a.setPlayPosition('5000')", "4 setPlayPosition() Invalid Parameters"},
      {"a.setPlayPosition()", "4 setPlayPosition() Invalid Parameters"},
      {"none.open('x.wav', 'audio/wav')", "2 open() Fail to get private"},
      {"none.close()", "2 close() Fail to get private"},
      {"none.play()", "2 play() Fail to get private"},
      {"none.pause()", "2 pause() Fail to get private"},
      {"none.resume()", "2 resume() Fail to get private"},
      {"none.stop()", "2 stop() Fail to get private"},
      {"none.getStatus()", "2 getStatus() Fail to get private"},
      {"none.getPlayPosition()", "2 getPlayPosition() Fail to get private"},
      {"none.setPlayPosition(1)", "2 setPlayPosition() Fail to get private"},
      {"a.callback = 5", "4 Audio callback should be function"},
      {"a.callback = 'f'", "4 Audio callback should be function"},
  };
  for (const Case& c : cases) {
    // The error record is cleared before each case, so error() gives only that script's "code
    // message".
    g_widgetError = {};
    EXPECT_EQ(eval(c.script), "<failed>") << c.script;
    EXPECT_EQ(error(), c.error) << c.script;
  }
  // A wrong construction fails without a message.
  g_widgetError = {};
  EXPECT_EQ(eval("new Audio()"), "<failed>");
  EXPECT_EQ(eval("new Audio('widget')"), "<failed>");
  // Both bad constructions leave code 0 and an empty message.
  EXPECT_EQ(error(), "0 ");
  EXPECT_EQ(eval("a.callback = null; a.callback = function() {}; typeof a.callback"), "function");
  // Exactly these four properties are enumerable.
  EXPECT_EQ(eval("var k = []; for (var p in a) k.push(p); k.sort().join()"), "autoStart,callback,isRepeated,volume");
  // Before any open, the status is 3, every method answers false and the volume starts at 50.
  EXPECT_EQ(eval("[a.getStatus(), a.play(), a.pause(), a.stop(), a.getPlayPosition(), a.setPlayPosition(1), "
                 "a.isRepeated, a.autoStart, a.volume].join()"),
            "3,false,false,false,false,false,false,false,50");
}

TEST_F(AudioScript, StatusMovesOfTheMethods) {
  ASSERT_EQ(start("var a = new Audio(widget);"), 0);
  EXPECT_EQ(eval("a.autoStart = true; [a.open('bgm.mp3', 'audio/mp3'), a.getStatus()].join()"), "true,1");
  // A second open gives the first sound up and resets the record: the next file does not start by itself.
  EXPECT_EQ(eval("[a.open('other.mp3', 'audio/mp3'), a.autoStart, a.getStatus()].join()"), "true,false,3");
  // The first sound was played once by autoStart and released by the second open.
  EXPECT_EQ(callCount("Release"), 1);
  EXPECT_EQ(callCount("Play"), 1);
  // Trace: resume before play is false, play is true, resume while playing is false, both pauses
  // are true, and the status ends at 2.
  EXPECT_EQ(eval("[a.resume(), a.play(), a.resume(), a.pause(), a.pause(), a.getStatus()].join()"),
            "false,true,false,true,true,2");
  // Play on a paused sound starts again from the beginning.
  int stops = callCount("Stop");
  EXPECT_EQ(eval("[a.play(), a.getStatus()].join()"), "true,1");
  EXPECT_EQ(callCount("Stop"), stops + 1);
  EXPECT_EQ(eval("typeof a.setPlayPosition(5000)"), "undefined");
  // The last log line is the seek, with the sound labelled "main".
  EXPECT_EQ(calls().back(), "SetPosition 5000 main");
  EXPECT_EQ(eval("a.getPlayPosition()"), "5000");
  // Volume: kept only when the playing sound took exactly that value.
  EXPECT_EQ(eval("a.volume = 80; a.volume"), "80");
  // The player took 50, not 57, so 80 is kept.
  EXPECT_EQ(eval("a.volume = 57; a.volume"), "80");
  EXPECT_EQ(calls().back(), "SetVolume 50 main");
  EXPECT_EQ(eval("a.volume = 50; a.volume"), "50");
  // The second stop finds nothing playing and answers false.
  EXPECT_EQ(eval("[a.stop(), a.stop(), a.getStatus()].join()"), "true,false,3");
  // With nothing playing, 30 is not kept and the volume still reads the 50 set before.
  EXPECT_EQ(eval("a.pause(); a.volume = 30; a.volume"), "50");
  // close answers false even when it succeeded.
  EXPECT_EQ(eval("[a.close(), a.getStatus(), a.play()].join()"), "false,3,false");
  // close released the second sound, which makes two releases in all.
  EXPECT_EQ(callCount("Release"), 2);
}

TEST_F(AudioScript, PathsOutsideTheWidgetAreRefused) {
  ASSERT_EQ(start("var a = new Audio(widget);"), 0);
  std::string tooLong(130, 'a');
  const std::string refused[] = {"/etc/passwd", "\\x.wav", "../x.wav", "a/../../x.wav", "a\\..\\x.wav", "c:x.wav",
                                 tooLong};
  for (const std::string& path : refused) {
    std::string quoted;
    // Backslashes are doubled so that the script's string literal keeps them.
    for (char c : path) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(eval("a.open('" + quoted + "', 'audio/wav')"), "false") << path;
  }
  EXPECT_EQ(eval("a.open('x.wav', 'audio/mpeg')"), "false");
  // None of the refused paths or types reached the player.
  EXPECT_EQ(callCount("AsyncOpenFile"), 0);
  // "..x" is a name, not a step up to a parent folder, so it stays inside the widget's folder.
  EXPECT_EQ(eval("a.open('sounds/..x.wav', 'audio/wav')"), "true");
}

TEST_F(AudioScript, CallbackHearsEndsLoopsAndErrors) {
  setenv("MVX_DOUBLE_END", "30", 1);
  ASSERT_EQ(start("var heard = []; var done = false;"
                  "var a = new Audio(widget); a.callback = function(s) { heard.push(s); if (s == 4) done = true; };"
                  "a.open('once.wav', 'audio/wav'); a.play();"),
            0);
  // The callback sets done when status 4 arrives.
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(eval("heard.join()"), "1,4");
  EXPECT_EQ(eval("a.getStatus()"), "4");

  EXPECT_EQ(eval("heard = []; var b = new Audio(widget); b.isRepeated = true;"
                 "b.callback = function(s) { heard.push(s); if (heard.length == 3) done = true; };"
                 "done = false; b.open('loop.wav', 'audio/wav'); b.play()"),
            "true");
  ASSERT_TRUE(runUntilDone());
  // Each pass of the loop reports 1, and the stop reports 3.
  EXPECT_EQ(eval("b.stop(); heard.join()"), "1,1,1,3");

  // Without a callback function the port's statuses leave the record alone.
  EXPECT_EQ(eval("var c = new Audio(widget); c.open('quiet.wav', 'audio/wav'); c.play()"), "true");
  widget_test::pumpFor(300);
  // After 300 ms of pumping with no callback, the record still says playing.
  EXPECT_EQ(eval("c.getStatus()"), "1");

  unsetenv("MVX_DOUBLE_END");
  // The end setting is cleared first so that this sound fails instead of ending.
  setenv("MVX_DOUBLE_ERROR", "20", 1);
  EXPECT_EQ(eval("heard = []; done = false; var d = new Audio(widget);"
                 "d.callback = function(s) { heard.push(s); if (s == -2) done = true; };"
                 "d.open('broken.wav', 'audio/wav'); d.play()"),
            "true");
  ASSERT_TRUE(runUntilDone());
  // The error status -2 reaches both the callback and the record.
  EXPECT_EQ(eval("[heard.join(), d.getStatus()].join(';')"), "1,-2;-2");
}

}  // namespace
