// What a source filter reaches through the graph builder's callback:
// reconnect requests, reconnects and its buffering events, driven on the
// player object itself in a fresh handset root.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "dshow_player.h"
#include "handset_testkit.h"

// The tests' look inside the player.
class PlayerInspector {
 public:
  // Ends the worker's grace wait before a reconnect (now, or when it comes).
  static void cancelGrace(CDShowPlayer* p) { SetEvent(p->m_hReconnectCancelEvent); }
  static int32_t failedReconnects(CDShowPlayer* p) { return p->m_nReconnectAttempts; }
};

namespace {

class Inside : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    player = new CDShowPlayer(nullptr);
    player->RegistryCallback(&Inside::callback, this);
  }
  void TearDown() override { delete player; }

  static int32_t callback(void* context, int32_t event, int32_t param1, int32_t) {
    auto* self = static_cast<Inside*>(context);
    std::lock_guard<std::mutex> g(self->lock);
    self->seen.emplace_back(event, param1);
    return 0;
  }
  std::vector<std::pair<int32_t, int32_t>> events() {
    std::lock_guard<std::mutex> g(lock);
    return seen;
  }
  size_t count() { return events().size(); }
  // The event after the first `n`, waiting for it.
  std::pair<int32_t, int32_t> next(size_t n, int ms = 3000) {
    if (!hs_test::waitFor([&] { return count() > n; }, ms)) return {-1, -1};
    return events()[n];
  }
  // A silent WAV of `seconds`, opened.
  void open(int seconds) {
    std::string host = root + "/silence.wav";
    ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i anullsrc=r=1000:cl=mono -t " + std::to_string(seconds) +
                           " -c:a pcm_s16le '" + host + "'"), 0);
    ASSERT_TRUE(hs_test::install(host, "\\My Storage\\silence.wav"));
    ASSERT_EQ(player->AsyncOpenFile("\\My Storage\\silence.wav"), GMVX_OK);
  }

  std::string root;
  CDShowPlayer* player = nullptr;
  std::mutex lock;
  std::vector<std::pair<int32_t, int32_t>> seen;
};

using EventPairs = std::vector<std::pair<int32_t, int32_t>>;

// Two failed reconnects in a row make the next one an error; a new stream
// starts with none failed.
TEST_F(Inside, TwoFailedReconnectsReportAnErrorUntilTheNextOpen) {
  player->OnReconnectEvent(0);  // nothing to reopen: fails
  PlayerInspector::cancelGrace(player);
  player->OnReconnectEvent(0);
  PlayerInspector::cancelGrace(player);
  EXPECT_EQ(PlayerInspector::failedReconnects(player), 2);
  EXPECT_TRUE(events().empty());
  player->OnReconnectEvent(0);
  EXPECT_EQ(events(), (EventPairs{{GMVX_EVENT_ERROR, GMVX_ERR_RECONNECT_FAIL}}));

  open(3);
  EXPECT_EQ(PlayerInspector::failedReconnects(player), 0);
  player->OnReconnectEvent(0);
  PlayerInspector::cancelGrace(player);
  EXPECT_EQ(PlayerInspector::failedReconnects(player), 1) << "an attempt, not the error";
  EXPECT_EQ(events(), (EventPairs{{GMVX_EVENT_ERROR, GMVX_ERR_RECONNECT_FAIL}, {GMVX_EVENT_OPEN_OK, 0}}));
}

TEST_F(Inside, AReconnectRequestInTheLastTwoSecondsIsRefused) {
  open(60);
  ASSERT_EQ(player->SetPosition(58500), GMVX_OK);
  EXPECT_EQ(player->RequestReconnect(0, 0), -1);
  ASSERT_EQ(player->SetPosition(57500), GMVX_OK);
  EXPECT_EQ(player->RequestReconnect(0, 0), 0);
  PlayerInspector::cancelGrace(player);
}

// Event 3 stops the playing time and refuses seeks until the buffering end
// (event 5), which restarts the count from the source's position; the
// buffering percentage goes to the client only for streams of the system's
// own content.
TEST_F(Inside, TheSourcesBufferingEventsDriveThePlayingTime) {
  open(60);
  ASSERT_EQ(player->Play(), GMVX_OK);
  EXPECT_EQ(next(1), std::make_pair(GMVX_EVENT_PLAY_TIME, 1000));
  EXPECT_EQ(player->OnFilterEvent(5, 4000), 0);
  EXPECT_EQ(next(2), std::make_pair(GMVX_EVENT_PLAY_TIME, 5000));

  EXPECT_EQ(player->OnFilterEvent(3, 0), 0);
  EXPECT_EQ(player->SetPosition(1000), GMVX_FAIL) << "a reconnect is pending";
  EXPECT_EQ(player->OnFilterEvent(4, 50), 0);
  EXPECT_EQ(player->OnFilterEvent(9, 1), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(count(), 3u) << "no tick, no buffering event";

  EXPECT_EQ(player->OnFilterEvent(5, 20000), 0);
  EXPECT_EQ(next(3), std::make_pair(GMVX_EVENT_PLAY_TIME, 21000));
  EXPECT_EQ(player->SetPosition(1000), GMVX_OK);
}

}  // namespace
