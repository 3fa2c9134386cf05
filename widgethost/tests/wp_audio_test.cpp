// The media client and the audio player port on a fresh handset root, the test process running as a platform
// program, with a stand-in player core installed under the core's name in the root's library folder: opens that
// complete on the player's thread, errors and play ends reported from it, and the record of every player call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "net_loop.h"
#include "platform_loop.h"
#include "wp_audio.h"
#include "wp_mvx.h"
#include "wp_timer.h"

namespace {

using widget_test::pumpFor;
using widget_test::pumpUntil;

// What a client's owner heard, with whether it came on the test's (main) thread.
struct Heard {
  int32_t event, p1, p2;
  bool main;
};
std::mutex g_heardLock;
std::vector<Heard> g_heard;
std::thread::id g_main;

int hear(mvxCImpl*, MvxEvent* e) {
  std::lock_guard<std::mutex> g(g_heardLock);
  g_heard.push_back({e->m_nEvent, e->m_nParam1, e->m_nParam2, std::this_thread::get_id() == g_main});
  return 0;
}

std::vector<Heard> heard() {
  std::lock_guard<std::mutex> g(g_heardLock);
  return g_heard;
}

bool heardEvent(int32_t event, int32_t p1, int32_t p2) {
  for (const Heard& h : heard())
    if (h.event == event && h.p1 == p1 && h.p2 == p2) return true;
  return false;
}

// Statuses given to the port's callback; every one must come on the main thread.
struct Status {
  int handle, status;
};
std::vector<Status> g_statuses;
int g_offMain = 0;

void onStatus(int handle, int status, void* context) {
  if (std::this_thread::get_id() != g_main) ++g_offMain;
  g_statuses.push_back({handle, status});
  if (context) *static_cast<int*>(context) += 1;
}

int count(int handle, int status) {
  return static_cast<int>(std::count_if(g_statuses.begin(), g_statuses.end(),
                                        [&](const Status& s) { return s.handle == handle && s.status == status; }));
}

class Media : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = net_test::startProgram();
    g_main = std::this_thread::get_id();
    ASSERT_TRUE(hs_test::install(MVX_DOUBLE_LIB, "\\VARN\\lib\\MvxCoreWM.dll"));
    for (const char* name : {"MVX_DOUBLE_DURATION", "MVX_DOUBLE_END", "MVX_DOUBLE_ERROR", "MVX_DOUBLE_OPEN"})
      unsetenv(name);
    {
      std::lock_guard<std::mutex> g(g_heardLock);
      g_heard.clear();
    }
    g_statuses.clear();
    g_offMain = 0;
    wpaudio_init();
  }
  void TearDown() override {
    wpaudio_exit();
    for (int id = 1; id <= kWpTimerSlots; ++id) wptimer_delete(id);
    EXPECT_EQ(g_offMain, 0);
  }
  // The player calls recorded so far, one a line.
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::ifstream in(std::string(std::getenv("VARN_HANDSET_ROOT")) + "/mvx_calls.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool called(const std::string& line) const {
    auto all = calls();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  int callCount(const std::string& line) const {
    auto all = calls();
    return static_cast<int>(std::count(all.begin(), all.end(), line));
  }
  static std::string hostPath(const std::string& handsetPath) {
    char host[4096];
    return HsHostPath(handsetPath.c_str(), host, sizeof host) == 0 ? host : "";
  }
  mvxCImpl* client() {
    MvxCreateParam create{0, hear, 0, 1, 2, 3, 4, 0};
    return GMVX_Create(&create);
  }
  static int32_t openPath(mvxCImpl* c, const char* path) {
    MvxUrlSource source{0, path, "audio/wav", 0, 0};
    MvxOpenParam open{0, kMvxSourceUrl, &source, 0, 0};
    return GMVX_Open(c, &open);
  }

  std::string root_;
};

// ---- The media client. ----

TEST_F(Media, PlayAskedWhileAStreamingOpenCompletesIsNeverLost) {
  // The open completes on the player's thread as soon as it can, racing the play asked right after it.
  setenv("MVX_DOUBLE_OPEN", "0", 1);
  for (int round = 0; round < 20; ++round) {
    mvxCImpl* c = client();
    ASSERT_EQ(openPath(c, "rtsp://stream/a"), GMVX_OK);
    EXPECT_EQ(GMVX_Play(c), GMVX_OK);
    EXPECT_TRUE(hs_test::waitFor([&] { return GMVX_GetState(c) == GMVX_STATE_PLAY; }, 10000)) << round;
    GMVX_Destroy(c);
  }
  // A slow open: the play waits for the open to complete, then happens on the player's thread.
  setenv("MVX_DOUBLE_OPEN", "200", 1);
  mvxCImpl* c = client();
  ASSERT_EQ(openPath(c, "rtsp://stream/b"), GMVX_OK);
  EXPECT_EQ(GMVX_GetState(c), GMVX_STATE_OPENING);
  EXPECT_EQ(GMVX_Play(c), GMVX_OK);
  EXPECT_TRUE(hs_test::waitFor([&] { return called("Play worker"); }, 10000));
  EXPECT_TRUE(heardEvent(GMVX_EVENT_STATE_CHANGED, GMVX_STATE_CLOSE, GMVX_STATE_OPEN));
  EXPECT_TRUE(heardEvent(GMVX_EVENT_STATE_CHANGED, GMVX_STATE_OPEN, GMVX_STATE_PLAY));
  EXPECT_EQ(GMVX_Close(c), GMVX_OK);
  EXPECT_EQ(GMVX_Play(c), GMVX_FAIL);
  GMVX_Destroy(c);
}

TEST_F(Media, OpensOverOpenMediaAndAfterAFailure) {
  mvxCImpl* c = client();
  ASSERT_EQ(openPath(c, "\\a.wav"), GMVX_OK);
  ASSERT_EQ(GMVX_Play(c), GMVX_OK);
  EXPECT_EQ(openPath(c, "\\b.wav"), GMVX_FAIL);
  EXPECT_TRUE(heardEvent(GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL, GMVX_ERR_ALREADY_OPEN));
  EXPECT_EQ(GMVX_GetState(c), GMVX_STATE_PLAY);
  EXPECT_EQ(callCount("Create 0 main"), 1);
  EXPECT_EQ(GMVX_Close(c), GMVX_OK);

  // A refused file leaves its player loaded until the next open releases it first.
  EXPECT_EQ(openPath(c, "\\refuse.wav"), GMVX_FAIL);
  EXPECT_TRUE(heardEvent(GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL, 0));
  int releases = callCount("Release main");
  EXPECT_EQ(openPath(c, "\\c.wav"), GMVX_OK);
  std::vector<std::string> all = calls();
  auto refused = std::find(all.begin(), all.end(), "AsyncOpenFile \\refuse.wav main");
  ASSERT_NE(refused, all.end());
  auto next = std::find(refused, all.end(), "Create 0 main");
  EXPECT_NE(std::find(refused, next, "Release main"), next);
  EXPECT_EQ(callCount("Release main"), releases + 1);
  EXPECT_EQ(GMVX_Close(c), GMVX_OK);
  EXPECT_EQ(callCount("Release main"), releases + 2);
  // Never played: the stop still tells its state change.
  GMVX_Destroy(c);
}

TEST_F(Media, WindowAndCanvasRecords) {
  mvxCImpl* c = client();
  uint32_t window = 1234;
  MvxProperty property{0, "VIDEO_WINDOW", &window, 4};
  EXPECT_EQ(GMVX_SetProperty(c, &property), GMVX_OK);
  EXPECT_EQ(GMVX_ChangeDisplayPos(c, 10, 20), GMVX_FAIL);
  ASSERT_EQ(openPath(c, "\\a.wav"), GMVX_OK);
  EXPECT_TRUE(called("Create 1234 main"));
  EXPECT_TRUE(called("SetProperty VIDEO_WINDOW 1234 main"));
  EXPECT_TRUE(called("ChangeCanvas 0 1 2 3 4 0 main"));
  EXPECT_EQ(GMVX_ChangeDisplayPos(c, 10, 20), GMVX_OK);
  EXPECT_TRUE(called("ChangeCanvas 0 10 20 -1 -1 -1 main"));
  EXPECT_EQ(GMVX_CanvasResize(c, 176, 144), GMVX_OK);
  EXPECT_TRUE(called("ChangeCanvas 0 -1 -1 176 144 -1 main"));
  MvxProperty noName{0, nullptr, nullptr, 0};
  for (auto op : {GMVX_GetContentsInfo, GMVX_GetProperty, GMVX_SetProperty, GMVX_Command}) {
    EXPECT_EQ(op(c, nullptr), GMVX_INVALID_ARGUMENT);
    EXPECT_EQ(op(c, &noName), GMVX_INVALID_ARGUMENT);
  }
  // Stop on media never played still tells the state before and after.
  EXPECT_EQ(GMVX_Stop(c), GMVX_OK);
  EXPECT_TRUE(heardEvent(GMVX_EVENT_STATE_CHANGED, GMVX_STATE_OPEN, GMVX_STATE_OPEN));
  GMVX_Destroy(c);
  EXPECT_EQ(GMVX_ExtractCurrentFrame(nullptr, 0), GMVX_FAIL);
}

TEST_F(Media, MemoryOpenWritesItsOwnFileAndDeletesItAtClose) {
  std::vector<char> data(1234);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  auto folded = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.data()));
  auto nameFor = [&](uint32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, "\\Temp\\gmvx_temp_%08d_%08d.mp3", static_cast<int32_t>(n), 1234);
    return std::string(name);
  };
  mvxCImpl* c = client();
  MvxMemorySource wav{0, 1234, data.data(), "audio/wav"};
  MvxOpenParam open{0, kMvxSourceMemory, &wav, 0, 0};
  EXPECT_EQ(GMVX_Open(c, &open), GMVX_BAD_FORMAT);

  // A file already there under the name is left alone: the next number is taken.
  std::filesystem::create_directories(hostPath("\\Temp"));
  std::string taken = hostPath(nameFor(folded));
  ASSERT_FALSE(taken.empty());
  { std::ofstream(taken) << "someone else's"; }
  MvxMemorySource mp3{0, 1234, data.data(), "audio/mp3"};
  open.m_pSource = &mp3;
  ASSERT_EQ(GMVX_Open(c, &open), GMVX_OK);
  std::string name = nameFor(folded + 1);
  EXPECT_NE(name.find("_00001234.mp3"), std::string::npos);
  EXPECT_TRUE(called("AsyncOpenFile " + name + " main"));
  std::string file = hostPath(name);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(data.begin(), data.end()));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(GMVX_Close(c), GMVX_OK);
  EXPECT_NE(stat(file.c_str(), &st), 0);
  EXPECT_EQ(hs_test::readFile(taken), "someone else's");

  // No name free at all: the open fails and leaves no file of its own.
  for (uint32_t n = folded + 1; n < folded + 64; ++n) std::ofstream(hostPath(nameFor(n))) << "x";
  EXPECT_EQ(GMVX_Open(c, &open), GMVX_FAIL);
  EXPECT_EQ(hs_test::readFile(hostPath(nameFor(folded + 1))), "x");
  EXPECT_FALSE(called("AsyncOpenFile " + nameFor(folded + 64) + " main"));
  GMVX_Destroy(c);
}

TEST_F(Media, FinalizedClientTellsNobody) {
  mvxCImpl* c = client();
  ASSERT_EQ(openPath(c, "\\a.wav"), GMVX_OK);
  EXPECT_EQ(c->Finalize(), GMVX_OK);
  size_t before = heard().size();
  EXPECT_TRUE(called("Release main"));
  EXPECT_EQ(openPath(c, "\\b.wav"), GMVX_OK);
  EXPECT_EQ(GMVX_Play(c), GMVX_OK);
  EXPECT_EQ(static_cast<mvxCWMImpl*>(c)->NotifyEvent(GMVX_EVENT_PLAY_END, 0, 0), -1);
  EXPECT_EQ(heard().size(), before);
  GMVX_Destroy(c);
}

TEST_F(Media, NullClientAndInitParameter) {
  MvxCanvas canvas{};
  MvxProperty property{0, "DURATION", nullptr, 0};
  MvxOpenParam open{};
  const int32_t commands[] = {
      GMVX_AsyncOpen(nullptr, &open), GMVX_AsyncOpenEx(nullptr, &open), GMVX_Open(nullptr, &open),
      GMVX_Close(nullptr), GMVX_Play(nullptr), GMVX_Stop(nullptr), GMVX_Pause(nullptr), GMVX_Resume(nullptr),
      GMVX_Seek(nullptr, 5), GMVX_SetAudioVolume(nullptr, 5), GMVX_ExtractCurrentFrame(nullptr, 0),
      GMVX_Reserved(nullptr, 0), GMVX_ChangeDisplayPos(nullptr, 1, 2), GMVX_CanvasResize(nullptr, 1, 2),
      GMVX_ChangeCanvas(nullptr, &canvas), GMVX_GetContentsInfo(nullptr, &property),
      GMVX_GetContentsInfoByName(nullptr, "TITLE", 0, nullptr), GMVX_GetProperty(nullptr, &property),
      GMVX_SetProperty(nullptr, &property), GMVX_Command(nullptr, &property)};
  for (int32_t rc : commands) EXPECT_EQ(rc, GMVX_FAIL);
  for (int32_t q : {GMVX_GetState(nullptr), GMVX_GetAudioVolume(nullptr), GMVX_GetDuration(nullptr),
                    GMVX_GetCurrentPlayTime(nullptr)})
    EXPECT_EQ(q, 0);
  GMVX_Destroy(nullptr);

  MvxInitParam zero{0, 0}, five{0, 5};
  GMVX_Init(&zero);
  EXPECT_EQ(GMVX_GetInitParam().m_nPlayerKind, 100);
  GMVX_Init(&five);
  EXPECT_EQ(client(), nullptr);
  GMVX_Deinit();
  mvxCImpl* c = client();  // the kind is restored by itself once cleared
  EXPECT_NE(c, nullptr);
  GMVX_Destroy(c);
  EXPECT_EQ(GMVX_Create(nullptr), nullptr);
}

TEST_F(Media, SeekTargets) {
  struct Case {
    const char* duration;
    int32_t target, seeked;
  };
  const Case cases[] = {
      {"30000", 12000, 12000}, {"30000", 30000, 29000}, {"30000", 45000, 29000}, {"30000", 0, 0},
      {"30000", -1, 29000},  // an unsigned target past any end
      {"500", 100, 100},       {"500", 500, 0},         {"500", 45000, 0},       {"0", 0, 0},
      {"0", 100, 0},
  };
  for (const Case& k : cases) {
    setenv("MVX_DOUBLE_DURATION", k.duration, 1);
    mvxCImpl* c = client();
    ASSERT_EQ(openPath(c, "\\a.wav"), GMVX_OK);
    EXPECT_EQ(GMVX_Seek(c, k.target), GMVX_OK);
    EXPECT_EQ(calls().back(), "SetPosition " + std::to_string(k.seeked) + " main") << k.duration << " " << k.target;
    GMVX_Destroy(c);
  }
}

// ---- The audio player port. ----

TEST_F(Media, PortTableHandlesAndMimeTypes) {
  std::vector<int> handles;
  for (int i = 0; i < kWpAudioSlots; ++i) {
    int h = wpaudio_open(("\\s" + std::to_string(i) + ".wav").c_str(), "audio/wav", onStatus, nullptr);
    ASSERT_GT(h, 0) << i;
    handles.push_back(h);
  }
  EXPECT_EQ(wpaudio_open("\\s64.wav", "audio/wav", onStatus, nullptr), -1);
  // The same path shares the sound.
  EXPECT_EQ(wpaudio_open("\\s3.wav", "audio/mp3", onStatus, nullptr), handles[3]);
  // A freed slot takes a new sound under a new handle; the old handle names nothing.
  ASSERT_EQ(wpaudio_close(handles[3], 1), 0);
  int again = wpaudio_open("\\s64.wav", "audio/wav", onStatus, nullptr);
  ASSERT_GT(again, 0);
  EXPECT_NE(again, handles[3]);
  for (int stale : {handles[3], 0, -1, again + kWpAudioSlots})
    EXPECT_EQ(wpaudio_play(stale, 0), -1) << stale;
  EXPECT_EQ(wpaudio_close(again, 0), 0);  // still loaded
  EXPECT_EQ(wpaudio_used(), kWpAudioSlots);

  struct Mime {
    const char* type;
    const char* entry;
  };
  const Mime types[] = {{"audio/mp3", "audio/mp3"}, {"AUDIO/MP3", "audio/mp3"},  {"audio/mp3x", "audio/mp3"},
                        {"audio/m", "audio/mp3"},   {"", "audio/mp3"},          {"audio/plm", "audio/plm"},
                        {"audio/wav", "audio/wav"}, {"audio/wave", "audio/wav"}, {"audio/mpeg", nullptr},
                        {"video/mp4", nullptr},     {nullptr, nullptr}};
  for (const Mime& m : types) {
    const char* found = wpaudio_find_mime(m.type);
    EXPECT_STREQ(found, m.entry) << (m.type ? m.type : "(null)");
  }
  EXPECT_EQ(wpaudio_open("\\x.mp3", "audio/mpeg", onStatus, nullptr), -1);
  EXPECT_EQ(wpaudio_open(nullptr, "audio/mp3", onStatus, nullptr), -1);

  wpaudio_exit();
  for (int h : handles) EXPECT_EQ(wpaudio_stop(h), -1);
  EXPECT_EQ(wpaudio_get_position(again), -1);
  EXPECT_EQ(wpaudio_get_volume(again), -1);
  EXPECT_EQ(wpaudio_used(), 0);
}

TEST_F(Media, PortVolumeOnlyWhilePlaying) {
  int h = wpaudio_open("\\v.wav", "audio/wav", onStatus, nullptr);
  ASSERT_GT(h, 0);
  wpaudio_set_volume(h, 50);
  EXPECT_EQ(callCount("SetVolume 50 main"), 0);
  ASSERT_EQ(wpaudio_play(h, 0), 0);
  EXPECT_EQ(count(h, WPAUDIO_PLAYING), 1);
  struct Case {
    int asked, set;
  };
  for (Case k : {Case{57, 50}, Case{150, 100}, Case{-5, 0}}) {
    wpaudio_set_volume(h, k.asked);
    EXPECT_EQ(wpaudio_get_volume(h), k.set) << k.asked;
  }
  EXPECT_EQ(callCount("SetVolume 50 main"), 1);
  EXPECT_EQ(callCount("SetVolume 100 main"), 1);
  ASSERT_EQ(wpaudio_pause(h), 0);
  EXPECT_EQ(count(h, WPAUDIO_PAUSED), 1);
  wpaudio_set_volume(h, 80);
  EXPECT_EQ(wpaudio_get_volume(h), 0);
  ASSERT_EQ(wpaudio_resume(h), 0);
  EXPECT_EQ(count(h, WPAUDIO_PLAYING), 2);
  EXPECT_EQ(wpaudio_seek(h, 45000), 0);
  EXPECT_EQ(calls().back(), "SetPosition 29000 main");
}

TEST_F(Media, PortStatusesFromThePlayersThreadReachTheMainThread) {
  setenv("MVX_DOUBLE_END", "20", 1);
  int h = wpaudio_open("\\e.wav", "audio/wav", onStatus, nullptr);
  ASSERT_GT(h, 0);
  ASSERT_EQ(wpaudio_play(h, 0), 0);
  ASSERT_TRUE(pumpUntil([&] { return count(h, WPAUDIO_ENDED) == 1; }, 10000));
  EXPECT_TRUE(called("notice 6 0 worker"));

  unsetenv("MVX_DOUBLE_END");
  setenv("MVX_DOUBLE_ERROR", "20", 1);
  int broken = wpaudio_open("\\broken.wav", "audio/wav", onStatus, nullptr);
  ASSERT_GT(broken, 0);
  ASSERT_EQ(wpaudio_play(broken, 0), 0);
  ASSERT_TRUE(pumpUntil([&] { return count(broken, WPAUDIO_ERROR) == 1; }, 10000));
  EXPECT_TRUE(called("notice 10 6 worker"));

  // A file the player refuses: the error comes during the open, on the main thread, before the open answers.
  int heardBefore = 0;
  EXPECT_EQ(wpaudio_open("\\refuse.wav", "audio/wav", onStatus, &heardBefore), -1);
  EXPECT_EQ(heardBefore, 1);
  EXPECT_EQ(g_statuses.back().status, WPAUDIO_ERROR);

  // A sound closed before its status arrives hears nothing.
  unsetenv("MVX_DOUBLE_ERROR");
  setenv("MVX_DOUBLE_END", "0", 1);
  int gone = wpaudio_open("\\gone.wav", "audio/wav", onStatus, nullptr);
  ASSERT_EQ(wpaudio_play(gone, 0), 0);
  ASSERT_TRUE(hs_test::waitFor([&] { return called("notice 6 0 worker"); }));
  ASSERT_EQ(wpaudio_close(gone, 1), 0);
  pumpFor(100);
  EXPECT_EQ(count(gone, WPAUDIO_ENDED), 0);
}

TEST_F(Media, PortRepeatLoopsEachSoundUntilStopped) {
  setenv("MVX_DOUBLE_END", "30", 1);
  int a = wpaudio_open("\\a.wav", "audio/wav", onStatus, nullptr);
  int b = wpaudio_open("\\b.wav", "audio/wav", onStatus, nullptr);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // Both end together at every loop: each keeps its own pending step and loops.
  ASSERT_EQ(wpaudio_play(a, 1), 0);
  ASSERT_EQ(wpaudio_play(b, 1), 0);
  ASSERT_TRUE(pumpUntil([&] { return count(a, WPAUDIO_PLAYING) >= 3 && count(b, WPAUDIO_PLAYING) >= 3; }, 20000));
  ASSERT_EQ(wpaudio_stop(a), 0);
  ASSERT_EQ(wpaudio_stop(b), 0);
  EXPECT_EQ(count(a, WPAUDIO_STOPPED), 1);
  int loops = count(a, WPAUDIO_PLAYING);
  pumpFor(200);
  EXPECT_EQ(count(a, WPAUDIO_PLAYING), loops);
  EXPECT_EQ(count(a, WPAUDIO_ENDED) + count(b, WPAUDIO_ENDED), 0);
  EXPECT_EQ(count(a, WPAUDIO_STOPPED), 1);
}

// A loop's end that the player's thread posted but the main thread has not yet taken when the caller stops the sound
// (a busy main thread): the stop ends the loop; the end reports nothing and plays nothing again.
TEST_F(Media, PortStopBeforeALoopsEndIsTakenReportsOnlyTheStop) {
  setenv("MVX_DOUBLE_END", "0", 1);
  int h = wpaudio_open("\\q.wav", "audio/wav", onStatus, nullptr);
  ASSERT_GT(h, 0);
  ASSERT_EQ(wpaudio_play(h, 1), 0);
  // Nothing is dispatched until the stop: the end stays queued for the main thread.
  ASSERT_TRUE(hs_test::waitFor([&] { return called("notice 6 0 worker"); }));
  ASSERT_EQ(wpaudio_stop(h), 0);
  pumpFor(200);
  EXPECT_EQ(count(h, WPAUDIO_ENDED), 0);
  EXPECT_EQ(count(h, WPAUDIO_STOPPED), 1);
  EXPECT_EQ(callCount("Play main"), 1);
}

}  // namespace
