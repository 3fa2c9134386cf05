// Widget scripts playing sounds through the real player core of a fresh handset root: WAV files made with
// python's wave module and MP3 and ".plm" (AAC in MP4) files made by ffmpeg, each heard in what the handset's
// audio renderer played ("renderers/audio.wav").
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aac_test_streams.h"
#include "dshow.h"
#include "handset.h"
#include "handset_testkit.h"
#include "script_host.h"

namespace {

using aac_test::readWave;
using aac_test::Wave;
using widget_test::ScriptHost;

class AudioPlayback : public ScriptHost {
 protected:
  // The widget's own folder, where its scripts' relative paths lead.
  std::string widgetFile(const std::string& name) const { return "\\My Storage\\script\\" + name; }
  std::string host(const std::string& name) const { return root_ + "/" + name; }

  // A 16-bit WAV file of `frames` sample frames of a rising saw, written by python's wave module, installed in
  // the widget's folder; its samples.
  std::vector<int16_t> wav(const std::string& name, int channels, int rate, int frames) {
    std::string py =
        "import wave,struct,sys\n"
        "c,r,n=int(sys.argv[2]),int(sys.argv[3]),int(sys.argv[4])\n"
        "w=wave.open(sys.argv[1],'wb'); w.setnchannels(c); w.setsampwidth(2); w.setframerate(r)\n"
        "w.writeframes(b''.join(struct.pack('<h',((i*37+k*1000)%20000)-10000) for i in range(n) for k in range(c)))\n"
        "w.close()\n";
    std::string script = host(name + ".py");
    FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(py.c_str(), f);
    std::fclose(f);
    EXPECT_EQ(hs_test::run(std::string(VARN_PYTHON) + " '" + script + "' '" + host(name) + "' " +
                           std::to_string(channels) + " " + std::to_string(rate) + " " + std::to_string(frames)),
              0);
    EXPECT_TRUE(hs_test::install(host(name), widgetFile(name)));
    return readWave(host(name)).pcm;
  }
  Wave played() const { return readWave(root_ + "/" HS_AUDIO_RENDERER_FILE); }
  size_t playedFrames() const {
    Wave w = played();
    return w.channels ? w.pcm.size() / w.channels : 0;
  }
};

const char kListener[] =
    "var heard = []; var done = false;"
    "var a = new Audio(widget); a.callback = function(s) { heard.push(s); if (s == 4 || s == -2) done = true; };";

TEST_F(AudioPlayback, WavPlayedOnceIsRenderedWhole) {
  ASSERT_EQ(start(kListener), 0);
  std::vector<int16_t> pcm = wav("tone.wav", 1, 8000, 4000);
  ASSERT_EQ(pcm.size(), 4000u);
  EXPECT_EQ(eval("[a.open('tone.wav', 'audio/wav'), a.play()].join()"), "true,true");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(eval("heard.join()"), "1,4");
  EXPECT_EQ(eval("a.getStatus()"), "4");
  Wave out = played();
  EXPECT_EQ(out.rate, 8000u);
  EXPECT_EQ(out.channels, 1);
  // The whole sound, within one frame.
  EXPECT_LE(out.pcm.size(), pcm.size() + 1);
  EXPECT_GE(out.pcm.size() + 1, pcm.size());
  size_t n = std::min(out.pcm.size(), pcm.size());
  EXPECT_EQ(std::vector<int16_t>(out.pcm.begin(), out.pcm.begin() + long(n)),
            std::vector<int16_t>(pcm.begin(), pcm.begin() + long(n)));
  EXPECT_EQ(eval("a.close()"), "false");
}

TEST_F(AudioPlayback, RepeatedWavIsRenderedTwiceBeforeStop) {
  ASSERT_EQ(start("var heard = []; var done = false; var a = new Audio(widget); a.isRepeated = true;"
                  "a.callback = function(s) { heard.push(s); if (heard.length == 2) done = true; };"),
            0);
  std::vector<int16_t> pcm = wav("loop.wav", 2, 11025, 2205);
  EXPECT_EQ(eval("[a.open('loop.wav', 'audio/wave'), a.play()].join()"), "true,true");
  ASSERT_TRUE(runUntilDone());
  // Two plays reported: the first has been rendered whole.
  ASSERT_TRUE(widget_test::pumpUntil([&] { return playedFrames() + 1 >= 2 * 2205; }, 20000)) << playedFrames();
  EXPECT_EQ(eval("[a.stop(), heard.join()].join(';')"), "true;1,1,3");
  Wave out = played();
  EXPECT_EQ(out.channels, 2);
  ASSERT_GE(out.pcm.size(), pcm.size());
  EXPECT_EQ(std::vector<int16_t>(out.pcm.begin(), out.pcm.begin() + long(pcm.size()) - 2),
            std::vector<int16_t>(pcm.begin(), pcm.end() - 2));
}

TEST_F(AudioPlayback, Mp3PlaysToItsEnd) {
  ASSERT_EQ(start(kListener), 0);
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.6 "
                         "-c:a libmp3lame -b:a 64k '" + host("bgm.mp3") + "'"),
            0);
  ASSERT_TRUE(hs_test::install(host("bgm.mp3"), widgetFile("bgm.mp3")));
  EXPECT_EQ(eval("a.autoStart = true; [a.open('bgm.mp3', 'audio/mp3'), a.getStatus()].join()"), "true,1");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(eval("heard.join()"), "1,4");
  EXPECT_GE(playedFrames(), 22050u * 6 / 10);
}

TEST_F(AudioPlayback, MethodsOverRealFiles) {
  ASSERT_EQ(start("var a = new Audio(widget);"), 0);
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=4 "
                         "-c:a libmp3lame -b:a 64k '" + host("bgm.mp3") + "'"),
            0);
  ASSERT_TRUE(hs_test::install(host("bgm.mp3"), widgetFile("bgm.mp3")));
  wav("long.wav", 1, 8000, 32000);
  EXPECT_EQ(eval("[a.getStatus(), a.play()].join()"), "3,false");
  EXPECT_EQ(eval("a.autoStart = true; [a.open('bgm.mp3', 'audio/mp3'), a.getStatus()].join()"), "true,1");
  // The second open gives the first sound up; the next file does not start by itself.
  EXPECT_EQ(eval("[a.open('long.wav', 'audio/wav'), a.autoStart, a.getStatus()].join()"), "true,false,3");
  EXPECT_EQ(eval("[a.play(), a.resume(), a.pause(), a.pause(), a.resume()].join()"), "true,false,true,true,true");
  EXPECT_EQ(eval("a.volume = 57; a.volume"), "50");
  EXPECT_EQ(eval("a.volume = 80; a.volume"), "80");
  EXPECT_EQ(eval("typeof a.setPlayPosition(2000)"), "undefined");
  EXPECT_TRUE(widget_test::pumpUntil([&] { return std::stoi(eval("a.getPlayPosition()")) >= 2000; }, 10000));
  EXPECT_EQ(eval("[a.stop(), a.getStatus(), a.close(), a.getStatus(), a.play()].join()"), "true,3,false,3,false");
}

TEST_F(AudioPlayback, PlmIsDecodedByTheSystemsFiltersAsFaadDecodes) {
  // A model whose player takes the system's own source and AAC decoder filters.
  ASSERT_EQ(HsProfileSet("model", "LGE"), 0);
  ASSERT_EQ(HsProfileSet("platform.name", ""), 0);
  ASSERT_EQ(start(kListener), 0);
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=2.5 -ac 1 "
                         "-c:a aac -b:a 64k -f mp4 '" + host("voice.m4a") + "'"),
            0);
  ASSERT_EQ(hs_test::run("faad -q -o '" + host("voice.faad.wav") + "' '" + host("voice.m4a") + "' >/dev/null 2>&1"), 0);
  Wave expected = readWave(host("voice.faad.wav"));
  ASSERT_FALSE(expected.pcm.empty());
  // faad leaves out the encoder's priming frame but plays the last frame whole; the file's edit list ends the
  // sound where the tone ends, 2.5 s in, and the system plays it as its edit list says.
  const size_t edited = static_cast<size_t>(expected.rate) * 5 / 2 * expected.channels;
  ASSERT_GE(expected.pcm.size(), edited);
  expected.pcm.resize(edited);
  ASSERT_TRUE(hs_test::install(host("voice.m4a"), widgetFile("voice.plm")));
  EXPECT_EQ(eval("[a.open('voice.plm', 'audio/plm'), a.play()].join()"), "true,true");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(eval("heard.join()"), "1,4");
  Wave out = played();
  EXPECT_EQ(out.rate, expected.rate);
  ASSERT_EQ(out.pcm.size(), expected.pcm.size());
  EXPECT_TRUE(out.pcm == expected.pcm);

  // A seek to one second: what is rendered next starts from there (counted in sample frames).
  const size_t channels = expected.channels, total = expected.pcm.size() / channels;
  size_t before = out.pcm.size() / channels;
  EXPECT_EQ(eval("heard = []; done = false; a.play(); typeof a.setPlayPosition(1000)"), "undefined");
  ASSERT_TRUE(runUntilDone());
  size_t second = played().pcm.size() / channels - before;
  EXPECT_LT(second, total - expected.rate / 2) << "the second play skipped its first second";
  EXPECT_GE(second + expected.rate / 5, total - expected.rate);
}

}  // namespace
