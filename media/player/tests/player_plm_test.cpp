// ".plm" files made by ffmpeg played end to end as the media client plays
// them: MvxCoreWM loaded from a fresh handset root, the graph builder loading
// the installed source and decoder filters by their bare file names, and the
// system audio renderer's output compared with faad's decode of the same file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "aac_test_streams.h"
#include "dshow.h"
#include "handset.h"
#include "handset_testkit.h"
#include "mvx_player.h"
#include "windows.h"

namespace {

using aac_test::readWave;
using aac_test::Wave;
using EventPairs = std::vector<std::pair<int32_t, int32_t>>;

uint64_t bigEndian(const std::string& bytes, size_t at, size_t size) {
  uint64_t v = 0;
  for (size_t i = 0; i < size; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// The part of a track an MP4 file's edit list plays: its last edit (after any empty one), in the
// movie's time scale for the length and the track's for the start.
struct Edit {
  uint64_t length;
  int64_t mediaTime;
};
// Each track's edit in file order, and the movie's time scale.
std::pair<std::vector<Edit>, uint32_t> edits(const std::string& bytes) {
  std::vector<Edit> found;
  for (size_t at = bytes.find("elst"); at != std::string::npos; at = bytes.find("elst", at + 4)) {
    bool wide = bytes[at + 4] == 1;
    size_t entry = at + 12 + (bigEndian(bytes, at + 8, 4) - 1) * (wide ? 20 : 12);
    size_t size = wide ? 8 : 4;
    uint64_t time = bigEndian(bytes, entry + size, size);
    found.push_back({bigEndian(bytes, entry, size), wide ? static_cast<int64_t>(time) : int64_t{static_cast<int32_t>(time)}});
  }
  size_t header = bytes.find("mvhd");
  return {found, header == std::string::npos ? 0 : static_cast<uint32_t>(bigEndian(bytes, header + 16, 4))};
}

class PlmPlayer : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  void TearDown() override {
    delete player;
    if (module) FreeLibrary(module);
  }

  void model(const char* oem) {
    ASSERT_EQ(HsProfileSet("model", oem), 0);
    ASSERT_EQ(HsProfileSet("platform.name", ""), 0);
  }
  void create() {
    module = LoadLibraryW(u"\\VARN\\lib\\MvxCoreWM.dll");
    ASSERT_NE(module, nullptr);
    auto make = reinterpret_cast<CreateMediaPlayer4WM_t>(GetProcAddress(module, "CreateMediaPlayer4WM"));
    ASSERT_NE(make, nullptr);
    player = make(nullptr, nullptr);
    ASSERT_NE(player, nullptr);
    player->RegistryCallback(&PlmPlayer::callback, this);
  }
  static int32_t callback(void* context, int32_t event, int32_t param1, int32_t) {
    auto* self = static_cast<PlmPlayer*>(context);
    std::lock_guard<std::mutex> g(self->lock);
    self->seen.emplace_back(event, param1);
    self->changed.notify_all();
    return 0;
  }
  EventPairs events() {
    std::lock_guard<std::mutex> g(lock);
    return seen;
  }
  bool waitFor(int32_t event, int ms) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::milliseconds(ms), [&] {
      for (auto& e : seen)
        if (e.first == event) return true;
      return false;
    });
  }

  size_t count(int32_t event) {
    std::lock_guard<std::mutex> g(lock);
    return static_cast<size_t>(std::count_if(seen.begin(), seen.end(), [&](auto& e) { return e.first == event; }));
  }
  // The pictures the video renderer showed: one line each in its log.
  size_t pictures() {
    std::string log = hs_test::readFile(root + "/" HS_VIDEO_RENDERER_LOG);
    return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
  }
  // Waits until the video renderer has shown `count` pictures. Pictures come late on a loaded
  // machine (each is converted to the screen's size), never not at all: it gives up only when no
  // further picture came for ten seconds.
  bool showsPictures(size_t count) {
    for (size_t shown = pictures(); shown < count; shown = pictures())
      if (!hs_test::waitFor([&] { return pictures() > shown; }, 10000)) return false;
    return true;
  }
  // The pictures the video renderer showed, in order: each one's stream time and CRC.
  struct Shown {
    long long start;
    std::string crc;
  };
  std::vector<Shown> shownPictures() {
    std::istringstream log(hs_test::readFile(root + "/" HS_VIDEO_RENDERER_LOG));
    std::vector<Shown> all;
    for (std::string line; std::getline(log, line);) {
      std::istringstream fields(line);
      long long number = 0;
      Shown s{};
      fields >> number >> s.start >> s.crc;
      all.push_back(s);
    }
    return all;
  }
  // A file of the build's edit-list fixtures installed as "\My Storage\<name>.plm"; its handset path.
  std::string fixture(const std::string& name) {
    EXPECT_TRUE(hs_test::install(PLM_EDIT_FIXTURE_DIR "/" + name + ".m4a", "\\My Storage\\" + name + ".plm"));
    return "\\My Storage\\" + name + ".plm";
  }
  // Opens and plays `url` to its end without an error, then waits for `pictures` pictures (a
  // play end follows the clock: on a loaded machine the last ones may still be on their way).
  void playWhole(const std::string& url, size_t pictureCount) {
    ASSERT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_OK);
    duration = player->GetDuration();
    ASSERT_EQ(player->Play(), GMVX_OK);
    ASSERT_TRUE(waitFor(GMVX_EVENT_PLAY_END, 15000));
    EXPECT_EQ(count(GMVX_EVENT_ERROR), 0u);
    showsPictures(pictureCount);
  }
  // The renderers' output and the client's events go; the next play starts them anew.
  void forgetPlay() {
    player->CloseMediaFile();
    std::remove((root + "/" HS_VIDEO_RENDERER_LOG).c_str());
    std::remove((root + "/" HS_AUDIO_RENDERER_FILE).c_str());
    std::lock_guard<std::mutex> g(lock);
    seen.clear();
  }

  // The number of coded pictures, and the largest, in the file made by `media`.
  std::pair<size_t, size_t> videoPackets(const std::string& name) {
    std::string out;
    EXPECT_EQ(hs_test::run("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + root +
                           "/" + name + ".m4a'", &out), 0);
    std::istringstream sizes(out);
    size_t n = 0, largest = 0, size;
    while (sizes >> size) ++n, largest = std::max(largest, size);
    return {n, largest};
  }

  // An MP4 file made by ffmpeg from `args` as "<name>.m4a" in the root's host
  // folder, installed as "\My Storage\<name>.plm"; its handset path.
  // `edit`, when given, changes the host file's bytes before it is installed.
  std::string media(const std::string& name, const std::string& args,
                    const std::function<void(std::string&)>& edit = nullptr) {
    std::string host = root + "/" + name + ".m4a";
    EXPECT_EQ(hs_test::run("ffmpeg -v error -y " + args + " -f mp4 '" + host + "'"), 0);
    if (edit) {
      std::string bytes = hs_test::readFile(host);
      edit(bytes);
      std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
    }
    EXPECT_TRUE(hs_test::install(host, "\\My Storage\\" + name + ".plm"));
    return "\\My Storage\\" + name + ".plm";
  }
  std::string tone(const std::string& name, int channels, int rate, const std::string& extra = "") {
    return media(name, "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
                           ":duration=2.5 " + extra + "-ac " + std::to_string(channels) + " -c:a aac -b:a 64k");
  }
  // faad's decode of the file made by `media`.
  Wave faad(const std::string& name) {
    std::string host = root + "/" + name;
    EXPECT_EQ(hs_test::run("faad -q -o '" + host + ".wav' '" + host + ".m4a' >/dev/null 2>&1"), 0);
    return readWave(host + ".wav");
  }
  // The number of AAC frames in the file made by `media`, as ffprobe counts them.
  uint32_t audioFrames(const std::string& name) {
    std::string out;
    EXPECT_EQ(hs_test::run("ffprobe -v error -select_streams a:0 -count_packets -show_entries "
                           "stream=nb_read_packets -of csv=p=0 '" + root + "/" + name + ".m4a'", &out), 0);
    return static_cast<uint32_t>(std::stoul(out));
  }
  Wave played() { return readWave(root + "/" HS_AUDIO_RENDERER_FILE); }
  // A clip with a key frame every fifth picture (1 s), cut by ffmpeg without decoding 0.4 s in
  // (-ss with -c copy) as "cut": its edit lists start the video two pictures after the key frame
  // it keeps and the sound 0.4 s into its frames.
  std::string cutClip() {
    media("whole", "-f lavfi -i testsrc=size=176x144:rate=5:duration=2.5 -f lavfi "
                   "-i sine=frequency=440:sample_rate=22050:duration=2.5 -pix_fmt yuv420p "
                   "-c:v libx264 -profile:v baseline -bf 0 -g 5 -c:a aac -b:a 64k -shortest");
    return media("cut", "-ss 0.4 -i '" + root + "/whole.m4a' -c copy");
  }
  // faad's decode `decoded` of the audio of the file made by `media` as its edit list plays it:
  // faad plays every frame but the first (its decoder's start-up) and knows nothing of edits.
  Wave edited(const std::string& name, Wave decoded) {
    auto found = edits(hs_test::readFile(root + "/" + name + ".m4a"));
    EXPECT_FALSE(found.first.empty());
    EXPECT_NE(found.second, 0u);
    if (found.first.empty() || found.second == 0) return decoded;
    const Edit& sound = found.first.back();
    const size_t from = (static_cast<size_t>(sound.mediaTime) - 1024) * decoded.channels;
    const size_t count = sound.length * decoded.rate / found.second * decoded.channels;
    EXPECT_LE(from + count, decoded.pcm.size());
    decoded.pcm = std::vector<int16_t>(decoded.pcm.begin() + static_cast<long>(from),
                                       decoded.pcm.begin() + static_cast<long>(std::min(from + count, decoded.pcm.size())));
    return decoded;
  }
  bool loaded(const char16_t* library) {
    // A module handle asked for by name holds nothing: no FreeLibrary.
    return GetModuleHandleW((std::u16string(u"\\VARN\\lib\\") + library).c_str()) != nullptr;
  }

  // After an open that failed: the client heard of it as an open error, and a play renders
  // nothing, neither sound nor pictures.
  void refusedAtItsOpen() {
    EXPECT_EQ(events(), (EventPairs{{GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL}}));
    EXPECT_EQ(player->GetState(), GMVX_STATE_CLOSE);
    EXPECT_EQ(player->Play(), GMVX_FAIL);
    EXPECT_EQ(pictures(), 0u);
    EXPECT_TRUE(hs_test::readFile(root + "/" HS_AUDIO_RENDERER_FILE).empty());
  }

  // Opens and plays `url` to its end: the open first, play times rising and
  // within the duration, one play end last and no error.
  void playToEnd(const std::string& url) {
    ASSERT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_OK);
    ASSERT_EQ(events(), (EventPairs{{GMVX_EVENT_OPEN_OK, 0}}));
    duration = player->GetDuration();
    EXPECT_GE(duration, 2400u);
    EXPECT_LE(duration, 2700u);
    ASSERT_EQ(player->Play(), GMVX_OK);
    ASSERT_TRUE(waitFor(GMVX_EVENT_PLAY_END, 10000));
    EventPairs all = events();
    ASSERT_GE(all.size(), 3u) << "play times come once a second";
    EXPECT_EQ(all.back(), std::make_pair(GMVX_EVENT_PLAY_END, 0));
    int32_t last = 0;
    for (size_t i = 1; i + 1 < all.size(); ++i) {
      EXPECT_EQ(all[i].first, GMVX_EVENT_PLAY_TIME) << i;
      EXPECT_GT(all[i].second, last) << i;
      EXPECT_LE(static_cast<uint32_t>(all[i].second), duration) << i;
      last = all[i].second;
    }
  }

  std::string root;
  HMODULE module = nullptr;
  IDShowPlayer* player = nullptr;
  uint32_t duration = 0;
  std::mutex lock;
  std::condition_variable changed;
  EventPairs seen;
};

struct Tone {
  const char* name;
  int channels, rate;
};
void PrintTo(const Tone& t, std::ostream* os) { *os << t.name; }
class PlmAudio : public PlmPlayer, public ::testing::WithParamInterface<Tone> {};

// Mode 2: the builder's graph, source → AAC decoder → audio renderer, with
// the position counted from the decoder's delivered blocks.
TEST_P(PlmAudio, PlaysThroughTheSystemsFiltersAsFaadDecodes) {
  const Tone& t = GetParam();
  model("LGE");
  std::string url = tone(t.name, t.channels, t.rate);
  // The encoder's edit list leaves out its priming and the last frame's padding: 2.5 s play.
  Wave expected = edited(t.name, faad(t.name));
  ASSERT_EQ(expected.pcm.size(), size_t{2500} * t.rate / 1000 * expected.channels);
  create();
  playToEnd(url);
  EXPECT_TRUE(loaded(u"gmvx_plmsrcf.dll"));
  EXPECT_TRUE(loaded(u"gmvx_aacdecf.dll"));

  // The position is the time of the delivered blocks, each in whole
  // milliseconds: at most the played time and at most a millisecond short
  // per frame.
  const uint32_t frames = audioFrames(t.name);
  const uint32_t playedTime = 2500;
  uint32_t position = player->GetCurrentPosition();
  EXPECT_LE(position, playedTime);
  EXPECT_GE(position + frames, playedTime);

  Wave out = played();
  EXPECT_EQ(out.rate, expected.rate);
  EXPECT_EQ(out.channels, expected.channels);
  ASSERT_EQ(out.pcm.size(), expected.pcm.size());
  for (size_t i = 0; i < out.pcm.size(); ++i) ASSERT_EQ(out.pcm[i], expected.pcm[i]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Tones, PlmAudio,
                         ::testing::Values(Tone{"mono22", 1, 22050}, Tone{"stereo44", 2, 44100}),
                         [](const ::testing::TestParamInfo<Tone>& i) { return std::string(i.param.name); });

// Mode 0: a plain ".plm" file is not this system's filters' but DirectShow's
// own rendering; it still plays to its end.
TEST_F(PlmPlayer, OnAModeZeroHandsetTheFileIsDirectShowsOwn) {
  model("SCH-M490");
  std::string url = tone("mono22", 1, 22050);
  Wave expected = faad("mono22");
  create();
  playToEnd(url);
  EXPECT_FALSE(loaded(u"gmvx_plmsrcf.dll"));
  EXPECT_FALSE(loaded(u"gmvx_aacdecf.dll"));
  // The handset's own decoder keeps mono mono where faad makes it two equal
  // channels; the lengths agree within a frame or two.
  Wave out = played();
  EXPECT_EQ(out.rate, 22050u);
  ASSERT_EQ(out.channels, 1);
  ASSERT_EQ(expected.channels, 2);
  EXPECT_NEAR(static_cast<double>(out.pcm.size()), expected.pcm.size() / 2.0, 2048.0);
}

// The video clip: 2.5 s of H.264 Baseline at 5 frames a second with AAC audio.
const char kClip[] = "-f lavfi -i testsrc=size=32x32:rate=5:duration=2.5 -f lavfi "
                     "-i sine=frequency=440:sample_rate=22050:duration=2.5 -pix_fmt yuv420p "
                     "-c:v libx264 -profile:v baseline -bf 0 -c:a aac -b:a 64k -shortest";

// Video with AAC audio: the whole graph of the system's filters, both
// decoders loaded by name, every picture reaching the video renderer and the
// sound equal to faad's.
struct VideoClip {
  const char* name;
  const char* video;  // ffmpeg's video encoder arguments
  const char16_t* decoder;
};
void PrintTo(const VideoClip& c, std::ostream* os) { *os << c.name; }
class PlmVideo : public PlmPlayer, public ::testing::WithParamInterface<VideoClip> {};

TEST_P(PlmVideo, VideoAndSoundPlayThroughTheSystemsDecoders) {
  const VideoClip& c = GetParam();
  model("LGE");
  // Large enough that every coded picture fits the source's sample buffer
  // (width × height bytes).
  std::string url = media("clip", std::string("-f lavfi -i testsrc=size=176x144:rate=5:duration=2.5 -f lavfi "
                                              "-i sine=frequency=440:sample_rate=22050:duration=2.5 -pix_fmt yuv420p ") +
                                      c.video + " -c:a aac -b:a 64k -shortest");
  // faad reads the sound alone: the same AAC frames copied out of the clip.
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -i '" + root + "/clip.m4a' -vn -c:a copy '" + root + "/sound.m4a'"), 0);
  Wave expected = edited("clip", faad("sound"));
  ASSERT_FALSE(expected.pcm.empty());
  create();
  playToEnd(url);
  for (const char16_t* library : {u"gmvx_plmsrcf.dll", c.decoder, u"gmvx_aacdecf.dll"})
    EXPECT_TRUE(loaded(library));
  std::string out;
  ASSERT_EQ(hs_test::run("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                         "stream=nb_read_packets -of csv=p=0 '" + root + "/clip.m4a'", &out), 0);
  // The play end follows the clock, so on a loaded machine the last pictures
  // may still be on their way to the renderer.
  showsPictures(std::stoul(out));
  EXPECT_EQ(pictures(), std::stoul(out));
  Wave sound = played();
  ASSERT_EQ(sound.pcm.size(), expected.pcm.size());
  EXPECT_TRUE(sound.pcm == expected.pcm);
}

INSTANTIATE_TEST_SUITE_P(Codecs, PlmVideo,
                         ::testing::Values(VideoClip{"h264", "-c:v libx264 -profile:v baseline -bf 0", u"gmvx_h264decf.dll"},
                                           VideoClip{"mpeg4", "-c:v mpeg4 -bf 0", u"gmvx_mpeg4decf.dll"}),
                         [](const ::testing::TestParamInfo<VideoClip>& i) { return std::string(i.param.name); });

// The cut clip: the two pictures before the video's edit are decoded but not shown, the first one shown is at time 0, and the sound is the edit's part of
// the decoded sound, to the sample.
TEST_F(PlmPlayer, ACutClipPlaysWhatItsEditListsPlay) {
  model("LGE");
  std::string url = cutClip();
  auto found = edits(hs_test::readFile(root + "/cut.m4a"));
  ASSERT_EQ(found.first.size(), 2u);
  ASSERT_EQ(found.second, 1000u);
  ASSERT_EQ(found.first[0].mediaTime, 4096) << "0.4 s of the video's 10240 a second";
  ASSERT_GT(found.first[1].mediaTime, 1024);
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -i '" + root + "/cut.m4a' -vn -c:a copy '" + root + "/sound.m4a'"), 0);
  Wave expected = edited("cut", faad("sound"));
  ASSERT_EQ(expected.pcm.size(), found.first[1].length * 22050 / 1000 * expected.channels);

  create();
  ASSERT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_OK);
  EXPECT_EQ(player->GetDuration(), found.first[1].length) << "the sound's edit";
  ASSERT_EQ(player->Play(), GMVX_OK);
  ASSERT_TRUE(waitFor(GMVX_EVENT_PLAY_END, 10000));
  EXPECT_EQ(count(GMVX_EVENT_ERROR), 0u);

  const size_t shown = videoPackets("cut").first - 2;
  showsPictures(shown);
  const std::vector<Shown> times = shownPictures();
  ASSERT_EQ(times.size(), shown);
  EXPECT_EQ(times.front().start, 0) << "the picture at the edit's start, at time 0";
  EXPECT_NEAR(static_cast<double>(times.back().start), (shown - 1) * 2000000.0, 10000.0);

  Wave sound = played();
  ASSERT_EQ(sound.pcm.size(), expected.pcm.size());
  EXPECT_TRUE(sound.pcm == expected.pcm);
}

// A seek in the cut clip: the picture starts at the key frame after the asked time, and the sound
// with it at that picture's time through the sound's own edit list, not at the key frame's time in
// the video's media (0.4 s later).
TEST_F(PlmPlayer, ASeekInACutClipStartsTheSoundWithThePicture) {
  model("LGE");
  std::string url = cutClip();
  const uint64_t soundMs = edits(hs_test::readFile(root + "/cut.m4a")).first.at(1).length;
  create();
  ASSERT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_OK);
  // The cut's key frames are 0.4 s before the edit's start and 1 s apart: the first at or after
  // 1 s is shown at 1.6 s.
  ASSERT_EQ(player->SetPosition(1000), GMVX_OK);
  ASSERT_EQ(player->Play(), GMVX_OK);
  ASSERT_TRUE(waitFor(GMVX_EVENT_PLAY_END, 10000));
  ASSERT_TRUE(showsPictures(3));
  EXPECT_EQ(pictures(), 3u) << "the pictures from 1.6 s";
  // The sound from the frame holding 1.6 s (at most a frame before it, and the frame the decoder
  // holds back after its set-up) to the edit's end.
  Wave sound = played();
  ASSERT_EQ(sound.rate, 22050u);
  const double seconds = static_cast<double>(sound.pcm.size()) / sound.channels / sound.rate;
  EXPECT_NEAR(seconds, soundMs / 1000.0 - 1.6, 1024.0 / 22050);
}

// The edit-list fixtures: a 2.5 s clip at 5 pictures a second, its sound at 22050 Hz decoded by
// faad into two channels, which leaves out the first frame (1024 samples a channel).
constexpr size_t kClipPictures = 13, kFrame = 1024 * 2;
constexpr long long kPictureTime = 2000000;
Wave fixtureSound(const char* name) { return readWave(std::string(PLM_EDIT_FIXTURE_DIR "/") + name + ".wav"); }
// faad's decode of a fixture's whole sound as the player plays it: the first frame as silence.
Wave wholeSound(const char* name) {
  Wave sound = fixtureSound(name);
  EXPECT_EQ(sound.channels, 2);
  sound.pcm.insert(sound.pcm.begin(), kFrame, 0);
  return sound;
}
// The sound of `sound` from faad's sample `from` on, `count` a channel; empty when it has fewer.
std::vector<int16_t> soundPart(const Wave& sound, size_t from, size_t count) {
  from *= sound.channels, count *= sound.channels;
  if (from + count > sound.pcm.size()) return {};
  return std::vector<int16_t>(sound.pcm.begin() + static_cast<long>(from), sound.pcm.begin() + static_cast<long>(from + count));
}

// An empty edit first (ffmpeg's -itsoffset 0.5): every picture is shown 0.5 s later than its
// time, and the client hears the track's delay in its duration. The sound's edit plays all of its
// media, priming included, so the frame FAAD2 gives no sound for is played as silence.
TEST_F(PlmPlayer, AnEmptyEditShowsTheTrackThatMuchLater) {
  model("LGE");
  const std::string url = fixture("delayed");
  const Wave expected = wholeSound("clip");
  create();
  playWhole(url, kClipPictures);
  EXPECT_NEAR(duration, 2999.0, 2.0) << "the sound's 453 ms empty edit and its 2546 ms";

  const std::vector<Shown> shown = shownPictures();
  ASSERT_EQ(shown.size(), kClipPictures);
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_NEAR(static_cast<double>(shown[i].start), 5000000.0 + i * kPictureTime, 10000.0) << i;
  Wave sound = played();
  ASSERT_EQ(sound.pcm.size(), expected.pcm.size());
  EXPECT_TRUE(sound.pcm == expected.pcm);
}

// Edit lists of two parts (0-1.0 s of the media, then 1.6-2.4 s): each track plays its parts one
// after the other. The video's second part starts two pictures after a key frame: those are
// decoded, not shown, and the pictures from 1.6 s follow the first part's at 1.0 s. The sound is
// faad's decode of the two parts, to the sample.
TEST_F(PlmPlayer, EditsAfterTheFirstPlayTheirPartsInTurn) {
  model("LGE");
  const std::string clip = fixture("clip"), parts = fixture("parts");
  const Wave decoded = fixtureSound("clip");
  std::vector<int16_t> expected = soundPart(decoded, 0, 22050), second = soundPart(decoded, 35280, 17640);
  ASSERT_FALSE(expected.empty());
  ASSERT_FALSE(second.empty());
  expected.insert(expected.end(), second.begin(), second.end());
  create();
  // The clip as it is, for its pictures.
  playWhole(clip, kClipPictures);
  const std::vector<Shown> whole = shownPictures();
  ASSERT_EQ(whole.size(), kClipPictures);
  forgetPlay();

  playWhole(parts, 9);
  EXPECT_EQ(duration, 1800u);
  const std::vector<Shown> shown = shownPictures();
  ASSERT_EQ(shown.size(), 9u);
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(shown[i].start), static_cast<double>(i * kPictureTime), 10000.0) << i;
    EXPECT_EQ(shown[i].crc, whole[i < 5 ? i : i + 3].crc) << i;
  }
  Wave sound = played();
  ASSERT_EQ(sound.pcm.size(), expected.size());
  EXPECT_TRUE(sound.pcm == expected);

  // A seek to 0.8 s (the player seeks at most to a second before the end): the reader's next key
  // frame, the clip's picture at 1.0 s, lies in the second part's lead-in, so the second part
  // plays whole, from 0.2 s after the play starts, its sound with it.
  forgetPlay();
  ASSERT_EQ(player->AsyncOpenFile(parts.c_str()), GMVX_OK);
  ASSERT_EQ(player->SetPosition(800), GMVX_OK);
  ASSERT_EQ(player->Play(), GMVX_OK);
  ASSERT_TRUE(waitFor(GMVX_EVENT_PLAY_END, 15000));
  showsPictures(4);
  const std::vector<Shown> after = shownPictures();
  ASSERT_EQ(after.size(), 4u);
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(after[i].start), static_cast<double>((i + 1) * kPictureTime), 10000.0) << i;
    EXPECT_EQ(after[i].crc, whole[i + 8].crc) << i;
  }
  const Wave rest = played();
  EXPECT_NEAR(static_cast<double>(rest.pcm.size()) / rest.channels / rest.rate, 0.8, 1024.0 / 22050);
}

// A file without an edit list plays all of its sound: the first frame, which FAAD2 gives no sound
// for, as silence before faad's decode.
TEST_F(PlmPlayer, WithoutAnEditTheFirstFrameSoundsAsSilence) {
  model("LGE");
  const std::string url = fixture("plain");
  const Wave expected = wholeSound("plain");
  create();
  playWhole(url, 0);
  Wave sound = played();
  ASSERT_EQ(sound.pcm.size(), expected.pcm.size());
  EXPECT_TRUE(sound.pcm == expected.pcm);
}

// H.264 video with AAC audio on a handset without the H.264 decoder: the build
// stops at the video pin with the missing library, so nothing plays, not even
// the audio; every play tries the build again and fails alike.
TEST_F(PlmPlayer, WithoutTheVideoDecoderTheBuildStopsAtTheVideoPin) {
  model("LGE");
  std::remove((root + "/fs/VARN/lib/gmvx_h264decf.dll").c_str());
  std::string url = media("clip", kClip);
  create();
  ASSERT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_OK);
  EXPECT_GE(player->GetDuration(), 2400u);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(player->Play(), GMVX_FAIL) << attempt;
    EXPECT_EQ(player->GetState(), GMVX_STATE_OPEN) << attempt;
  }
  Sleep(1500);
  EXPECT_EQ(events(), (EventPairs{{GMVX_EVENT_OPEN_OK, 0}})) << "no play time, no end";
  EXPECT_EQ(player->GetCurrentPosition(), 0u);
}

// The process's resident memory in bytes.
size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The movie header's time scale set to 0 (version 0 header: version and flags, two times, then
// the scale).
void zeroMovieTimeScale(std::string& bytes) {
  size_t at = bytes.find("mvhd");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes[at + 4], 0) << "a version 0 header";
  bytes.replace(at + 16, 4, std::string(4, '\0'));
}

// Files whose movie the reader cannot seek in: a seek answers at once with a failure, opens
// nothing again and leaves the playback as it was.
struct Unseekable {
  const char* name;
  const char* extra;  // further ffmpeg arguments
  bool zeroScale;
};
void PrintTo(const Unseekable& u, std::ostream* os) { *os << u.name; }
class PlmUnseekable : public PlmPlayer, public ::testing::WithParamInterface<Unseekable> {};

TEST_P(PlmUnseekable, ASeekFailsAtOnceWithoutOpeningTheFileAgain) {
  const Unseekable& u = GetParam();
  model("LGE");
  std::string url = media(u.name, std::string(kClip) + " " + u.extra,
                          u.zeroScale ? std::function<void(std::string&)>(zeroMovieTimeScale) : nullptr);
  create();
  ASSERT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_OK);
  ASSERT_EQ(events(), (EventPairs{{GMVX_EVENT_OPEN_OK, 0}}));
  // Whether the movie's samples play is not the point here: its seek is.
  player->Play();
  const int32_t state = player->GetState();
  size_t before = residentBytes();
  EXPECT_EQ(player->SetPosition(1500), GMVX_FAIL);
  EXPECT_LT(residentBytes(), before + (size_t{64} << 20));
  EXPECT_EQ(player->GetState(), state) << "the player was not stopped for a reopen";
}

INSTANTIATE_TEST_SUITE_P(Files, PlmUnseekable,
                         ::testing::Values(Unseekable{"fragmented", "-movflags frag_keyframe+empty_moov", false},
                                           Unseekable{"zero_movie_scale", "", true}),
                         [](const ::testing::TestParamInfo<Unseekable>& i) { return std::string(i.param.name); });

// A coded picture larger than a picture's pixel count still fits the source's sample buffer:
// every picture is shown.
TEST_F(PlmPlayer, CodedPicturesLargerThanThePictureAreAllShown) {
  model("LGE");
  std::string url = media("noisy", "-f lavfi -i testsrc=size=32x32:rate=5:duration=2.5 -f lavfi "
                                    "-i sine=frequency=440:sample_rate=22050:duration=2.5 -vf noise=alls=100:allf=t "
                                    "-pix_fmt yuv420p -c:v libx264 -profile:v baseline -bf 0 -qp 1 -c:a aac -b:a 64k "
                                    "-shortest");
  const auto packets = videoPackets("noisy");
  const size_t frames = packets.first;
  ASSERT_GT(packets.second, 32u * 32u) << "the clip needs a picture coded in more bytes than it has pixels";
  create();
  playToEnd(url);
  ASSERT_TRUE(showsPictures(frames));
  EXPECT_EQ(pictures(), frames);
  EXPECT_EQ(count(GMVX_EVENT_ERROR), 0u);
}

// Every composition offset of an MP4 file's 'ctts' box set to the first one's (version 0 or 1
// alike: entries of a count and an offset).
void oneCompositionOffset(std::string& bytes) {
  size_t at = bytes.find("ctts");
  ASSERT_NE(at, std::string::npos);
  const uint64_t entries = bigEndian(bytes, at + 8, 4);
  ASSERT_GT(entries, 1u);
  const std::string first = bytes.substr(at + 16, 4);
  for (uint64_t i = 1; i < entries; ++i) bytes.replace(at + 16 + i * 8, 4, first);
}
// The 'ctts' box renamed: the reader skips it as a box it does not know.
void noCompositionOffsets(std::string& bytes) {
  size_t at = bytes.find("ctts");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 4, "skip");
}

// H.264 whose pictures are coded out of their order (B-frames, as Main and High profile encoders
// make them): the system's decoder gives one picture per sample in decoding order, so the file
// is refused at its open rather than shown with black pictures first and its last ones lost. The
// stream's own parameters say so, whatever the file's composition offsets claim.
struct Reordered {
  const char* name;
  void (*edit)(std::string&);
};
void PrintTo(const Reordered& r, std::ostream* os) { *os << r.name; }
class PlmReordered : public PlmPlayer, public ::testing::WithParamInterface<Reordered> {};

TEST_P(PlmReordered, H264WithReorderedPicturesIsRefusedAtItsOpen) {
  const Reordered& r = GetParam();
  model("LGE");
  std::string url = media("bframes", "-f lavfi -i testsrc=size=176x144:rate=5:duration=2.5 -f lavfi "
                                     "-i sine=frequency=440:sample_rate=22050:duration=2.5 -pix_fmt yuv420p "
                                     "-c:v libx264 -profile:v high -bf 2 -c:a aac -b:a 64k -shortest",
                          r.edit);
  create();
  EXPECT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_FAIL);
  refusedAtItsOpen();
}

INSTANTIATE_TEST_SUITE_P(Files, PlmReordered,
                         ::testing::Values(Reordered{"as_made", nullptr},
                                           Reordered{"one_composition_offset", oneCompositionOffset},
                                           Reordered{"no_composition_offsets", noCompositionOffsets}),
                         [](const ::testing::TestParamInfo<Reordered>& i) { return std::string(i.param.name); });

// Made with B-frames switched off, Main and High profile streams play whole: their parameters say
// no picture waits for a later one.
TEST_F(PlmPlayer, H264OfHigherProfilesWithoutReorderingPlaysWhole) {
  model("LGE");
  std::string url = media("high", "-f lavfi -i testsrc=size=176x144:rate=5:duration=2.5 -f lavfi "
                                  "-i sine=frequency=440:sample_rate=22050:duration=2.5 -pix_fmt yuv420p "
                                  "-c:v libx264 -profile:v high -bf 0 -c:a aac -b:a 64k -shortest");
  create();
  playWhole(url, videoPackets("high").first);
  EXPECT_EQ(pictures(), videoPackets("high").first);
}

// A track's media header time scale set to 0: the first track's is the video's (10240 a second
// at 5 pictures a second; ffmpeg writes the first input's stream first), the second's the sound's.
template <int Track, uint32_t Scale>
void zeroTimeScale(std::string& bytes) {
  size_t at = bytes.find("mdhd");
  for (int i = 1; i < Track && at != std::string::npos; ++i) at = bytes.find("mdhd", at + 4);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes[at + 4], 0) << "a version 0 header";
  ASSERT_EQ(bigEndian(bytes, at + 16, 4), Scale);
  bytes.replace(at + 16, 4, std::string(4, '\0'));
}

// A track without a time scale gives its samples no times: the file is refused at its open, as
// other tracks that cannot play are, not played with its sound cut short.
struct Unscaled {
  const char* name;
  void (*edit)(std::string&);
};
void PrintTo(const Unscaled& u, std::ostream* os) { *os << u.name; }
class PlmUnscaled : public PlmPlayer, public ::testing::WithParamInterface<Unscaled> {};

TEST_P(PlmUnscaled, ATrackWithoutATimeScaleIsRefusedAtItsOpen) {
  model("LGE");
  std::string url = media("unscaled", kClip, GetParam().edit);
  create();
  EXPECT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_FAIL);
  refusedAtItsOpen();
}

INSTANTIATE_TEST_SUITE_P(Tracks, PlmUnscaled,
                         ::testing::Values(Unscaled{"video", zeroTimeScale<1, 10240>},
                                           Unscaled{"sound", zeroTimeScale<2, 22050>}),
                         [](const ::testing::TestParamInfo<Unscaled>& i) { return std::string(i.param.name); });

// The 'avcC' record's one sequence parameter set taken out, its picture parameter set kept: the
// record and the boxes around it shrink (ffmpeg writes the media data before the movie box, so no
// sample moves).
void noSequenceSets(std::string& bytes) {
  const size_t at = bytes.find("avcC");
  ASSERT_NE(at, std::string::npos);
  ASSERT_LT(at, bytes.size() - 12);
  ASSERT_LT(bytes.find("mdat"), at);
  ASSERT_EQ(bytes[at + 9] & 0x1F, 1) << "one sequence parameter set";
  const size_t cut = 2 + bigEndian(bytes, at + 10, 2);
  bytes.erase(at + 10, cut);
  bytes[at + 9] = static_cast<char>(0xE0);
  for (const char* box : {"moov", "trak", "mdia", "minf", "stbl", "stsd", "avc1", "avcC"}) {
    const size_t type = bytes.rfind(box, at);
    ASSERT_NE(type, std::string::npos) << box;
    const uint64_t size = bigEndian(bytes, type - 4, 4) - cut;
    for (size_t i = 0; i < 4; ++i) bytes[type - 4 + i] = static_cast<char>(size >> (24 - 8 * i));
  }
}

// Streams that fail while playing: one that cannot read its next sample (a file cut short inside
// its media data), H.264 that cannot be decoded (no sequence parameter set: no picture is shown).
// The stream ends and the client hears of it as an error.
struct Failing {
  const char* name;
  const char* extra;  // further ffmpeg arguments
  void (*edit)(std::string&);
  bool pictures;  // whether pictures may be shown before the failure
};
void PrintTo(const Failing& f, std::ostream* os) { *os << f.name; }
class PlmFailing : public PlmPlayer, public ::testing::WithParamInterface<Failing> {};

void cutShort(std::string& bytes) { bytes.resize(bytes.size() * 6 / 10); }

TEST_P(PlmFailing, AStreamThatFailsReachesTheClientAsAnError) {
  const Failing& f = GetParam();
  model("LGE");
  std::string url = media(f.name, std::string(kClip) + " " + f.extra, f.edit);
  create();
  ASSERT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_OK);
  ASSERT_EQ(player->Play(), GMVX_OK);
  ASSERT_TRUE(waitFor(GMVX_EVENT_ERROR, 10000));
  auto all = events();
  auto error = std::find_if(all.begin(), all.end(), [](auto& e) { return e.first == GMVX_EVENT_ERROR; });
  EXPECT_EQ(error->second, 0);
  if (!f.pictures) EXPECT_EQ(pictures(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, PlmFailing,
                         ::testing::Values(Failing{"cut", "-movflags +faststart", cutShort, true},
                                           Failing{"no_sequence_set", "", noSequenceSets, false}),
                         [](const ::testing::TestParamInfo<Failing>& i) { return std::string(i.param.name); });

// A seek while paused, then play: the pictures after the seek start at the next key frame after
// the asked position, shown from the restart on (stream time 0), each the clip's own picture
// (none black, none from before the seek).
TEST_F(PlmPlayer, APausedSeekShowsThePicturesFromTheNextKeyFrame) {
  model("LGE");
  const std::string url = fixture("clip");
  create();
  playWhole(url, kClipPictures);
  const std::vector<Shown> whole = shownPictures();
  ASSERT_EQ(whole.size(), kClipPictures);
  forgetPlay();

  ASSERT_EQ(player->AsyncOpenFile(url.c_str()), GMVX_OK);
  ASSERT_EQ(player->Play(), GMVX_OK);
  ASSERT_TRUE(showsPictures(1));
  ASSERT_EQ(player->Pause(), GMVX_OK);
  ASSERT_EQ(player->GetState(), GMVX_STATE_PAUSE);
  ASSERT_EQ(player->SetPosition(600), GMVX_OK);
  // Counted once the seek has flushed what was on its way to the renderer.
  const size_t before = pictures();
  ASSERT_LT(before, 5u) << "paused before the key frame at 1 s";
  ASSERT_EQ(player->Play(), GMVX_OK);
  ASSERT_TRUE(waitFor(GMVX_EVENT_PLAY_END, 15000));
  EXPECT_EQ(count(GMVX_EVENT_ERROR), 0u);
  // The key frame at 1.0 s and the seven pictures after it.
  const size_t after = kClipPictures - 5;
  showsPictures(before + after);
  const std::vector<Shown> shown = shownPictures();
  ASSERT_EQ(shown.size(), before + after);
  for (size_t i = 0; i < before; ++i) EXPECT_EQ(shown[i].crc, whole[i].crc) << "before the pause: " << i;
  for (size_t i = 0; i < after; ++i) {
    EXPECT_EQ(shown[before + i].crc, whole[5 + i].crc) << i;
    EXPECT_NEAR(static_cast<double>(shown[before + i].start), static_cast<double>(i * kPictureTime), 10000.0) << i;
  }
}

}  // namespace
