// The player as the media client drives it: MvxCoreWM loaded by name from a
// fresh handset root, created through its one export and driven through
// IDShowPlayer, playing WAV and MP4 files made by ffmpeg through the
// handset's own DirectShow rendering.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dshow.h"
#include "handset.h"
#include "handset_testkit.h"
#include "mvx_player.h"
#include "test_filters.h"
#include "windows.h"

namespace {

struct Seen {
  int32_t event, param1, param2;
  DWORD thread;
  DWORD at;  // tick count
};

// What the player's callback received, in order.
class Events {
 public:
  static int32_t callback(void* context, int32_t event, int32_t param1, int32_t param2) {
    static_cast<Events*>(context)->add(Seen{event, param1, param2, GetCurrentThreadId(), GetTickCount()});
    return 0;
  }
  void add(const Seen& s) {
    std::lock_guard<std::mutex> g(lock_);
    seen_.push_back(s);
    changed_.notify_all();
  }
  // Waits until `count` events have come; false when they did not within `ms`.
  bool waitCount(size_t count, int ms = 5000) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::milliseconds(ms), [&] { return seen_.size() >= count; });
  }
  std::vector<Seen> all() {
    std::lock_guard<std::mutex> g(lock_);
    return seen_;
  }
  size_t size() {
    std::lock_guard<std::mutex> g(lock_);
    return seen_.size();
  }
  Seen at(size_t i) {
    std::lock_guard<std::mutex> g(lock_);
    return seen_.at(i);
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Seen> seen_;
};

// Open attempts of URLs that cannot be opened, with their times: RenderFile
// attempts of the handset's own rendering, and, for streaming URLs, which go
// to the graph builder, the opens of a test source filter that refuses them.
std::mutex g_attemptLock;
std::vector<DWORD> g_attempts;
MvxTestSourceRecord* g_streamSource = nullptr;
HRESULT countAttempt(IGraphBuilder*, LPCWSTR) {
  std::lock_guard<std::mutex> g(g_attemptLock);
  g_attempts.push_back(GetTickCount());
  return VFW_E_NOT_FOUND;
}
std::vector<DWORD> attempts() {
  std::lock_guard<std::mutex> g(g_attemptLock);
  std::vector<DWORD> all = g_attempts;
  if (g_streamSource)
    for (int i = 0; i < g_streamSource->opens && i < 16; ++i) all.push_back(g_streamSource->openTicks[i]);
  return all;
}

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    ASSERT_TRUE(hs_test::install(MVX_TEST_SOURCE_LIB, "\\Windows\\gmvx_rtspsrcf.dll"));
    streamSource = LoadLibraryW(u"\\Windows\\gmvx_rtspsrcf.dll");
    ASSERT_NE(streamSource, nullptr);
    MvxTestSourceConfig refuse;
    refuse.openResult = VFW_E_NOT_FOUND;
    reinterpret_cast<MvxTestSourceSetup_t>(GetProcAddress(streamSource, "MvxTestSourceSetup"))(&refuse);
    std::lock_guard<std::mutex> g(g_attemptLock);
    g_attempts.clear();
    g_streamSource =
        reinterpret_cast<MvxTestSourceRecord_t>(GetProcAddress(streamSource, "MvxTestSourceRecordOf"))();
  }
  void TearDown() override {
    destroy();
    HsSetRenderFileHandler(nullptr);
    g_streamSource = nullptr;
    if (streamSource) FreeLibrary(streamSource);
  }

  // Loads the library by its handset name and makes a player with the callback set.
  void create(HWND owner = nullptr) {
    module = LoadLibraryW(u"\\VARN\\lib\\MvxCoreWM.dll");
    ASSERT_NE(module, nullptr);
    auto make = reinterpret_cast<CreateMediaPlayer4WM_t>(GetProcAddress(module, "CreateMediaPlayer4WM"));
    ASSERT_NE(make, nullptr);
    MvxCanvas ignored{0, 1, 2, 3, 4, 0};
    player = make(owner, &ignored);
    ASSERT_NE(player, nullptr);
    player->RegistryCallback(&Events::callback, &events);
  }
  // Deletes the player (slot 0) and only then unloads the library.
  void destroy() {
    delete player;
    player = nullptr;
    if (module) FreeLibrary(module);
    module = nullptr;
  }

  // A file made by ffmpeg from `args`, installed at "\My Storage\<name>"; its handset path.
  std::string media(const std::string& name, const std::string& args) {
    std::string host = root + "/" + name;
    EXPECT_EQ(hs_test::run("ffmpeg -v error -y " + args + " '" + host + "'"), 0);
    EXPECT_TRUE(hs_test::install(host, "\\My Storage\\" + name));
    return "\\My Storage\\" + name;
  }
  std::string tone(int seconds) {
    return media("Tone" + std::to_string(seconds) + ".WAV",
                 "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=" + std::to_string(seconds) +
                     " -c:a pcm_s16le");
  }
  std::string silence(int seconds) {
    return media("silence" + std::to_string(seconds) + ".wav",
                 "-f lavfi -i anullsrc=r=1000:cl=mono -t " + std::to_string(seconds) + " -c:a pcm_s16le");
  }
  std::string clip() {
    return media("clip.mp4",
                 "-f lavfi -i testsrc=size=32x32:rate=1:duration=60 -pix_fmt yuv420p -c:v libx264 "
                 "-profile:v baseline -bf 0");
  }

  // The player's events from `from` on, as (event, parameter 1) pairs.
  std::vector<std::pair<int32_t, int32_t>> pairs(size_t from = 0) {
    std::vector<std::pair<int32_t, int32_t>> out;
    std::vector<Seen> all = events.all();
    for (size_t i = from; i < all.size(); ++i) out.emplace_back(all[i].event, all[i].param1);
    return out;
  }
  // Waits for the next event after the `count` already seen and answers it.
  std::pair<int32_t, int32_t> next(size_t count, int ms = 3000) {
    if (!events.waitCount(count + 1, ms)) return {-1, -1};
    Seen s = events.at(count);
    return {s.event, s.param1};
  }

  std::string root;
  HMODULE module = nullptr;
  HMODULE streamSource = nullptr;  // the test source as the streaming component
  IDShowPlayer* player = nullptr;
  Events events;
};

using EventPairs = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(Player, ALocalOpenReportsBeforeItReturnsAndASecondUrlClosesTheFirst) {
  std::string wav = tone(3), mp4 = clip();
  create();
  DWORD me = GetCurrentThreadId();
  // Any case: the player lowers the URL, the handset's names match regardless.
  EXPECT_EQ(player->AsyncOpenFile(wav.c_str()), GMVX_OK);
  ASSERT_EQ(pairs(), (EventPairs{{GMVX_EVENT_OPEN_OK, 0}}));
  EXPECT_EQ(events.at(0).thread, me);
  EXPECT_EQ(player->GetState(), GMVX_STATE_OPEN);
  EXPECT_EQ(player->GetDuration(), 3000u);
  EXPECT_EQ(player->HasAudio(), 1);
  EXPECT_EQ(player->HasVideo(), 0);
  EXPECT_EQ(player->IsSeekable(), 1);
  // The volume goes to the graph's attenuation and back.
  for (auto [set, got] : {std::pair<uint32_t, uint32_t>{50, 50}, {0, 0}, {150, 100}, {99, 99}}) {
    player->SetVolume(set);
    EXPECT_EQ(player->GetVolume(), got) << set;
  }

  EXPECT_EQ(player->AsyncOpenFile(mp4.c_str()), GMVX_OK);
  EXPECT_EQ(pairs(1), (EventPairs{{GMVX_EVENT_OPEN_OK, 0}}));
  EXPECT_EQ(player->GetDuration(), 60000u);
  EXPECT_EQ(player->HasAudio(), 0) << "the WAV's graph is gone";
  EXPECT_EQ(player->HasVideo(), 1);
  EXPECT_EQ(player->GetVolume(), 0u) << "no audio";

  player->CloseMediaFile();
  EXPECT_EQ(player->GetState(), GMVX_STATE_CLOSE);
  EXPECT_EQ(player->GetCurrentPosition(), 0u);
  EXPECT_EQ(player->GetDuration(), 60000u) << "kept after the close";
  EXPECT_EQ(player->Play(), GMVX_FAIL) << "no graph";

  // One attempt, no event, and the state stays closed; the close still releases the graph.
  EXPECT_EQ(player->OpenMediaFile(wav.c_str()), GMVX_OK);
  EXPECT_EQ(player->GetState(), GMVX_STATE_CLOSE);
  EXPECT_EQ(player->HasAudio(), 1);
  EXPECT_EQ(events.size(), 2u);
  player->CloseMediaFile();
  EXPECT_EQ(player->HasAudio(), 0);
}

TEST_F(Player, AMissingFileFailsAfterOneAttemptAndANullContextHearsNothing) {
  create();
  HsSetRenderFileHandler(countAttempt);
  EXPECT_EQ(player->AsyncOpenFile("\\My Storage\\missing.mp4"), GMVX_FAIL);
  EXPECT_EQ(pairs(), (EventPairs{{GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL}}));
  EXPECT_EQ(attempts().size(), 1u);
  EXPECT_EQ(player->GetState(), GMVX_STATE_CLOSE);

  player->RegistryCallback(&Events::callback, nullptr);
  EXPECT_EQ(player->AsyncOpenFile("\\My Storage\\missing.mp4"), GMVX_FAIL);
  EXPECT_EQ(player->AsyncOpenFile(nullptr), GMVX_FAIL);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(Player, AStreamingOpenRunsOnTheWorkerWithTwoAttemptsASecondApart) {
  create();
  HsSetRenderFileHandler(countAttempt);
  DWORD start = GetTickCount();
  EXPECT_EQ(player->AsyncOpenFile("RTSP://127.0.0.1/none.sdp"), GMVX_OK);
  EXPECT_LT(GetTickCount() - start, 500u) << "the open runs on the worker";
  ASSERT_TRUE(events.waitCount(1, 5000));
  Seen error = events.at(0);
  EXPECT_EQ(error.event, GMVX_EVENT_ERROR);
  EXPECT_EQ(error.param1, GMVX_ERR_OPEN_FAIL);
  EXPECT_NE(error.thread, GetCurrentThreadId());
  std::vector<DWORD> tries = attempts();
  ASSERT_EQ(tries.size(), 2u);
  EXPECT_GE(tries[1] - tries[0], 950u);
  EXPECT_LT(tries[1] - tries[0], 2500u);
  EXPECT_GE(error.at - tries[1], 950u) << "a last wait follows the second failure";
  EXPECT_EQ(player->GetState(), GMVX_STATE_CLOSE);
}

TEST_F(Player, ClosingDuringTheWaitBetweenAttemptsEndsTheOpenAtOnce) {
  create();
  HsSetRenderFileHandler(countAttempt);
  ASSERT_EQ(player->AsyncOpenFile("rtsp://127.0.0.1/none.sdp"), GMVX_OK);
  ASSERT_TRUE(hs_test::waitFor([] { return attempts().size() == 1; }, 3000));
  DWORD start = GetTickCount();
  player->CloseMediaFile();
  ASSERT_TRUE(events.waitCount(1, 1000));
  EXPECT_LT(GetTickCount() - start, 700u) << "the wait ends at once";
  EXPECT_EQ(pairs(), (EventPairs{{GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_EQ(attempts().size(), 1u) << "no second attempt";
  EXPECT_EQ(player->GetState(), GMVX_STATE_CLOSE);
}

TEST_F(Player, PlayingThreeSecondsTicksEachSecondThenEndsOnce) {
  std::string wav = tone(3);
  create();
  ASSERT_EQ(player->AsyncOpenFile(wav.c_str()), GMVX_OK);
  ASSERT_EQ(player->Play(), GMVX_OK);
  EXPECT_EQ(player->GetState(), GMVX_STATE_PLAY);
  EXPECT_EQ(player->Play(), GMVX_OK) << "playing already";
  ASSERT_TRUE(events.waitCount(5, 7000));
  EXPECT_EQ(pairs(1), (EventPairs{{GMVX_EVENT_PLAY_TIME, 1000},
                                  {GMVX_EVENT_PLAY_TIME, 2000},
                                  {GMVX_EVENT_PLAY_TIME, 3000},
                                  {GMVX_EVENT_PLAY_END, 0}}));
  EXPECT_NE(events.at(1).thread, GetCurrentThreadId()) << "ticks come from the timer's thread";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(events.size(), 5u) << "no tick after the end";
}

TEST_F(Player, PauseHoldsTheCountPlayResumesItStopRewindsAndASeekSetsIt) {
  std::string wav = silence(60);
  create();
  ASSERT_EQ(player->AsyncOpenFile(wav.c_str()), GMVX_OK);
  EXPECT_EQ(player->Pause(), GMVX_OK) << "not playing: nothing to do";
  EXPECT_EQ(player->GetState(), GMVX_STATE_OPEN);
  ASSERT_EQ(player->Play(), GMVX_OK);
  EXPECT_EQ(next(1), std::make_pair(GMVX_EVENT_PLAY_TIME, 1000));
  ASSERT_EQ(player->Pause(), GMVX_OK);
  EXPECT_EQ(player->GetState(), GMVX_STATE_PAUSE);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(events.size(), 2u) << "no tick while paused";
  ASSERT_EQ(player->Play(), GMVX_OK);
  EXPECT_EQ(player->GetState(), GMVX_STATE_PLAY);
  EXPECT_EQ(next(2), std::make_pair(GMVX_EVENT_PLAY_TIME, 2000));

  ASSERT_EQ(player->Stop(), GMVX_OK);
  EXPECT_EQ(player->GetState(), GMVX_STATE_STOP);
  EXPECT_EQ(player->GetCurrentPosition(), 0u) << "rewound";
  ASSERT_EQ(player->Play(), GMVX_OK);
  EXPECT_EQ(next(3), std::make_pair(GMVX_EVENT_PLAY_TIME, 1000)) << "the count starts again";

  ASSERT_EQ(player->SetPosition(12345), GMVX_OK);
  EXPECT_EQ(next(4), std::make_pair(GMVX_EVENT_PLAY_TIME, 13000));
  EXPECT_GE(player->GetCurrentPosition(), 12345u);
}

struct Seek {
  int seconds;    // of the silent WAV
  uint32_t to;    // asked
  uint32_t lands; // the position the graph then reports
};

class Seeking : public Player, public ::testing::WithParamInterface<Seek> {};

// Past the end the seek lands a second before it; past 429 s the count of
// 100-ns units needs more than 32 bits.
TEST_P(Seeking, LandsWhereItShould) {
  std::string wav = silence(GetParam().seconds);
  create();
  ASSERT_EQ(player->AsyncOpenFile(wav.c_str()), GMVX_OK);
  ASSERT_EQ(player->GetDuration(), GetParam().seconds * 1000u);
  EXPECT_EQ(player->SetPosition(GetParam().to), GMVX_OK);
  EXPECT_EQ(player->GetCurrentPosition(), GetParam().lands);
}

void PrintTo(const Seek& s, std::ostream* os) { *os << s.seconds << " s to " << s.to; }

INSTANTIATE_TEST_SUITE_P(Wav, Seeking,
                         ::testing::Values(Seek{60, 70000, 59000}, Seek{60, 59500, 59000},
                                           Seek{440, 430500, 430500}),
                         [](const ::testing::TestParamInfo<Seek>& i) {
                           return std::to_string(i.param.seconds) + "s_to_" + std::to_string(i.param.to);
                         });

TEST_F(Player, ClosingTheVideoWindowReportsAnErrorFromTheWorker) {
  std::string mp4 = clip();
  create();
  ASSERT_EQ(player->AsyncOpenFile(mp4.c_str()), GMVX_OK);
  ASSERT_EQ(player->Play(), GMVX_OK);
  HWND video = nullptr;
  ASSERT_TRUE(hs_test::waitFor([&] { return (video = FindWindowW(HS_VIDEO_RENDERER_CLASS, nullptr)) != nullptr; }));
  SendMessageW(video, WM_CLOSE, 0, 0);
  ASSERT_TRUE(hs_test::waitFor([&] {
    for (const Seen& s : events.all())
      if (s.event == GMVX_EVENT_ERROR) return true;
    return false;
  }));
  for (const Seen& s : events.all()) {
    if (s.event != GMVX_EVENT_ERROR) continue;
    EXPECT_EQ(s.param1, 0);
    EXPECT_NE(s.thread, GetCurrentThreadId());
  }
}

struct Model {
  const char* oem;
  const char* platform;  // the platform name, read for an OEM text of "LGE"
  int32_t width, height;
};

class DeviceCanvas : public Player, public ::testing::WithParamInterface<Model> {};

void PrintTo(const Model& m, std::ostream* os) { *os << m.oem << "/" << m.platform; }

TEST_P(DeviceCanvas, FollowsTheModelText) {
  ASSERT_EQ(HsProfileSet("model", GetParam().oem), 0);
  ASSERT_EQ(HsProfileSet("platform.name", GetParam().platform), 0);
  create();
  MvxCanvas canvas{0, -1, -1, -1, -1, -1};
  ASSERT_EQ(player->ChangeCanvas(&canvas), GMVX_OK);
  EXPECT_EQ(canvas.m_nPosX, 0);
  EXPECT_EQ(canvas.m_nPosY, 0);
  EXPECT_EQ(canvas.m_nWidth, GetParam().width);
  EXPECT_EQ(canvas.m_nHeight, GetParam().height);
  EXPECT_EQ(canvas.m_nRotation, 90);
}

INSTANTIATE_TEST_SUITE_P(Models, DeviceCanvas,
                         ::testing::Values(Model{"LGE", "KU9500", 240, 400}, Model{"LGE-SU910", "", 240, 400},
                                           Model{"SCH-M490", "", 480, 800}, Model{"SCH-M710", "LGE", 480, 800}),
                         [](const ::testing::TestParamInfo<Model>& i) {
                           std::string n = std::string(i.param.oem) + i.param.platform;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Every cycle destroys the player while its worker waits (in its loop, or
// between the attempts of a streaming open) and unloads the library; the
// sanitizers see any use of a freed player or of the unloaded code.
TEST_F(Player, HundredCreateOpenPlayDestroyCyclesWithTheLibraryUnloaded) {
  std::string wav = tone(3);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    size_t before = events.size();
    create();
    if (i % 10 == 9) {
      HsSetRenderFileHandler(countAttempt);
      ASSERT_EQ(player->AsyncOpenFile("rtsp://127.0.0.1/none.sdp"), GMVX_OK);
      ASSERT_TRUE(hs_test::waitFor([&] { return attempts().size() >= static_cast<size_t>(i / 10 + 1); }, 3000));
      destroy();
      HsSetRenderFileHandler(nullptr);
      continue;
    } else {
      ASSERT_EQ(player->AsyncOpenFile(wav.c_str()), GMVX_OK);
      ASSERT_EQ(player->Play(), GMVX_OK);
      EXPECT_EQ(events.at(before).event, GMVX_EVENT_OPEN_OK);
    }
    destroy();
  }
}

}  // namespace
