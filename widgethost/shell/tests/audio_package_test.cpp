// A widget package playing a sound of its own end to end: on a fresh handset, a package made with zip opens its
// WAV (made with python's wave module) with `autoStart`, POSTs the statuses its `callback` saw to the loopback
// peer, is heard in the audio renderer's output, and is ended by the End key while the sound plays: the host
// ends cleanly with the sound unloaded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dshow.h"
#include "handset.h"
#include "handset_testkit.h"
#include "widget_package_kit.h"
#include "loopback_server.h"
#include "windows.h"

namespace {

const char kMarkup[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget name=\"widget\"/>\n";
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget>\n  <title>Sound Widget</title>\n"
    "  <version>1.0.0</version>\n</widget>\n";

std::string script(int port) {
  return "var heard = [];\n"
         "var sound = new Audio(widget);\n"
         "sound.callback = function(s) { heard.push(s); if (s == 1) report(); };\n"
         "sound.autoStart = true;\n"
         "var opened = sound.open('sounds/long.wav', 'audio/wav');\n"
         "function report() {\n"
         "  var sender = new Http(widget);\n"
         "  sender.callback = function(o) { if (o.netState == 2) o.request('opened=' + opened + '&heard=' + "
         "heard.join(',')); };\n"
         "  sender.open('http://127.0.0.1:" + std::to_string(port) + "/statuses', 'POST');\n"
         "}\n";
}


// The PCM bytes the audio renderer has written so far.
long renderedBytes(const std::string& root) {
  std::string wav = hs_test::readFile(root + "/" HS_AUDIO_RENDERER_FILE);
  return wav.size() > 44 ? static_cast<long>(wav.size()) - 44 : 0;
}

TEST(AudioPackage, PlaysItsOwnSoundAndEndsWhilePlaying) {
  std::string root = hs_test::makeRoot();
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  hs_test::LoopbackServer peer(root, {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}, 30, "", true);
  ASSERT_NE(peer.port(), 0);

  std::string dir = root + "/sound-package";
  ASSERT_EQ(hs_test::run("mkdir -p '" + dir + "/sounds'"), 0);
  // Twenty seconds of an 8 kHz saw: still playing when the End key comes.
  ASSERT_EQ(hs_test::run(std::string(VARN_PYTHON) +
                         " -c \"import wave,struct; w=wave.open('" + dir + "/sounds/long.wav','wb'); "
                         "w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000); "
                         "w.writeframes(b''.join(struct.pack('<h',(i*53%20000)-10000) for i in range(160000))); "
                         "w.close()\""),
            0);
  ASSERT_TRUE(packWidget(dir, "sound.widget",
                         {{"main.xml", kMarkup}, {"widget.manifest", kManifest}, {"main.js", script(peer.port())}},
                         "sounds"));

  // The host's trace lines go to a file of the root: it inherits the standard output it starts with.
  std::string trace = root + "/host-trace.txt";
  std::fflush(stdout);
  int saved = dup(1);
  int traceFd = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(traceFd, 0);
  dup2(traceFd, 1);
  hs_test::Programs programs;
  HANDLE host =
      programs.start(u"\\VARN\\app\\m100s00302\\m100s00302.exe", u"VARN_NORMAL_ /My Storage/sound.widget");
  dup2(saved, 1);
  close(saved);
  close(traceFd);
  ASSERT_NE(host, nullptr);
  const std::string expected = "POST /statuses HTTP/1.0\r\n\r\nopened=true&heard=1\r\n";
  EXPECT_TRUE(hs_test::waitFor([&] { return peer.request() == expected; }, 60000)) << peer.request();
  // Heard: a second of the sound has been rendered.
  ASSERT_TRUE(hs_test::waitFor([&] { return renderedBytes(root) >= 16000; }, 30000)) << renderedBytes(root);

  ASSERT_EQ(hs_test::ctl("key press end"), 0);
  ASSERT_EQ(hs_test::ctl("key release end"), 0);
  ASSERT_EQ(WaitForSingleObject(host, 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(host, &code);
  // A clean end: under the sanitizers a sound left loaded would be a leak and a failing exit.
  EXPECT_EQ(code, 0u);
  EXPECT_LT(renderedBytes(root), 320000) << "ended before the sound did";
  // The sound was closed on the way out: its player deleted and the core unloaded.
  std::string lines = hs_test::readFile(trace);
  EXPECT_NE(lines.find("[RMK_LOG] m_pDSPlayer->OpenMediaFile (a_szUrl: "), std::string::npos) << lines;
  EXPECT_NE(lines.find("[RMK_LOG] mvxCWMImpl::Close()"), std::string::npos) << lines;
  programs.endAll();
  endManager();
}

}  // namespace
