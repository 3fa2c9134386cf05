// The library's core linked into the test: a fresh handset root, posted
// records captured instead of reaching a window, the HTTP client's seam
// replaced by a recorder, and the end callback's calls kept.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "varn_fs.h"

#include "dl_port.h"
#include "dl_session.h"
#include "handset_testkit.h"
#include "home_folders.h"

namespace omadl_test {

struct Ended {
  int session, state, code;
};

struct Recorder {
  std::vector<int32_t> posted;  // handles, in posting order
  std::vector<uint32_t> codes;
  std::vector<Ended> ended;
  int starts = 0;
  bool startSucceeds = true;
  std::vector<intptr_t> closedSockets;
  int (*onEnd)(int session) = nullptr;
};

inline Recorder& rec() {
  static Recorder r;
  return r;
}

class OmadlCore : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    makeHomeFolders();
    rec() = Recorder{};
    g_dlPort.post = [](uint32_t, uint32_t, int32_t handle, int32_t) {
      rec().posted.push_back(handle);
      return 1;
    };
    g_dlSteps = DL_DefaultSteps();
    g_dlSteps.requestStart = [](OMAdl_Session*, OMAdl_Connection*) {
      ++rec().starts;
      return rec().startSucceeds;
    };
    g_dlSteps.closeSocket = [](int, intptr_t socket) {
      rec().closedSockets.push_back(socket);
      return 1;
    };
    DLport_SetAllocFailed(false);
    ASSERT_EQ(DL_InitSessions(), 1);
  }
  void TearDown() override {
    handBack();
    DL_InitSessions();
    DLlist_Free(&DL_Lib().sessions, false);
  }

  static int onEnd(int session, int state, int code, void*, int, int, const char*) {
    rec().ended.push_back(Ended{session, state, code});
    if (rec().onEnd) rec().onEnd(session);
    return 0;
  }

  OMAdl_Session* newSession(int connectType = 0) {
    OMAdl_Callbacks callbacks{};
    callbacks.end = onEnd;
    OMAdl_Session* s = DL_CreateSession(&callbacks, 7, connectType);
    EXPECT_NE(s, nullptr);
    return s;
  }

  // Hands every posted record back, as the caller's loop does, until none is left.
  static void handBack() {
    while (!rec().posted.empty()) {
      int32_t handle = rec().posted.front();
      rec().posted.erase(rec().posted.begin());
      DL_HandleRecord(handle);
    }
  }

  std::string root;
};

}  // namespace omadl_test
