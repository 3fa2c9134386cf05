// The library as a program loads it: the test process is a platform program
// on a fresh handset, loads "l0000dlagt" with TKNL_LoadLibrary, resolves the
// exports by name and hands every OMADL_EVENT its window receives back to
// OMAdl_EventHandler from its own loop.
#pragma once
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "home_folders.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "omadl.h"
#include "varn_fs.h"
#include "varn_kernel.h"
#include "varn_process.h"
#include "window_fixture.h"

namespace omadl_test {


struct Exports {
  int (*Init)();
  int (*Create)(const OMAdl_Callbacks*, uint32_t, int);
  int (*SetMethod)(int, const char*);
  int (*SetURL)(int, const char*, int);
  int (*AddHeader)(int, const char*, const char*);
  int (*SetContent)(int, char*, int, unsigned char);
  int (*Start)(int);
  int (*Pause)(int);
  int (*Resume)(int);
  int (*Close)(int);
  void* (*GetMO)(int);
  int (*GetTotalSizeMO)(int);
  int (*SetMOPath)(int, const char*);
  int (*AfterSigned)(int, int);
  int (*Reply)(int, int, int);
  void (*EventHandler)(intptr_t, intptr_t, intptr_t);
};

inline Exports g_dl;
inline std::vector<intptr_t> g_records;  // parameter 1 of every OMADL_EVENT received
inline bool g_handBack = true;
inline long long g_longestStepMs = 0;  // the longest hand-back of a record, in milliseconds
struct Call {
  std::string what;
  int session, state, code;
  std::string body;
};
inline std::vector<Call> g_calls;

inline int onEvent(TWIN_Handle, uint32_t code, intptr_t param1, intptr_t) {
  if (code != OMADL_EVENT) return 0;
  g_records.push_back(param1);
  if (!g_handBack) return 1;
  auto started = std::chrono::steady_clock::now();
  g_dl.EventHandler(0, param1, 0);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  if (took.count() > g_longestStepMs) g_longestStepMs = took.count();
  return 1;
}

inline int onEnd(int session, int state, int code, void*, int, int length, const char* body) {
  g_calls.push_back(Call{"end", session, state, code, body && length > 0 ? std::string(body, length) : ""});
  return 0;
}
inline int onBegin(int session, int state, void*, const char*, const char*, int) {
  g_calls.push_back(Call{"begin", session, state, 0, ""});
  return 1;
}

class OmadlLoaded : public PlatformWindowTest {
 protected:
  void SetUp() override {
    PlatformWindowTest::SetUp();
    makeHomeFolders();
    // Timers, sockets and data connections need the kernel and its event
    // window, once in the process (CTest runs each test in its own).
    static const bool started = [] {
      bool ok = TKNL_coreInit(GetModuleHandleW(nullptr)) != 0;
      varn::setEventWindow(varn::createEventWindow());
      return ok;
    }();
    ASSERT_TRUE(started);
    g_records.clear();
    g_calls.clear();
    g_handBack = true;
    g_longestStepMs = 0;
    bindExports();
    if (HasFatalFailure()) return;
    TWIN_Desc d = desc(0, 0, 480, 800, "omadl");
    d.callback = onEvent;
    window = TWIN_Create(&d);
    ASSERT_NE(window, 0u);
    pump();
    ASSERT_EQ(g_dl.Init(), 1);
  }
  // Loads the library by name and finds its exports, as a program does.
  virtual void bindExports() {
    void* lib = TKNL_LoadLibrary("l0000dlagt");
    ASSERT_NE(lib, nullptr);
    struct Named {
      const char* name;
      void** slot;
    } names[] = {
        {"OMAdl_Init", reinterpret_cast<void**>(&g_dl.Init)},
        {"OMAdl_Create", reinterpret_cast<void**>(&g_dl.Create)},
        {"OMAdl_SetMethod", reinterpret_cast<void**>(&g_dl.SetMethod)},
        {"OMAdl_SetURL", reinterpret_cast<void**>(&g_dl.SetURL)},
        {"OMAdl_AddHeader", reinterpret_cast<void**>(&g_dl.AddHeader)},
        {"OMAdl_SetContent", reinterpret_cast<void**>(&g_dl.SetContent)},
        {"OMAdl_Start", reinterpret_cast<void**>(&g_dl.Start)},
        {"OMAdl_Pause", reinterpret_cast<void**>(&g_dl.Pause)},
        {"OMAdl_Resume", reinterpret_cast<void**>(&g_dl.Resume)},
        {"OMAdl_Close", reinterpret_cast<void**>(&g_dl.Close)},
        {"OMAdl_GetMO", reinterpret_cast<void**>(&g_dl.GetMO)},
        {"OMAdl_GetTotalSizeMO", reinterpret_cast<void**>(&g_dl.GetTotalSizeMO)},
        {"OMAdl_SetMOPath", reinterpret_cast<void**>(&g_dl.SetMOPath)},
        {"OMAdl_AfterSigned", reinterpret_cast<void**>(&g_dl.AfterSigned)},
        {"OMAdl_Reply", reinterpret_cast<void**>(&g_dl.Reply)},
        {"OMAdl_EventHandler", reinterpret_cast<void**>(&g_dl.EventHandler)},
    };
    for (const Named& n : names) {
      *n.slot = TKNL_GetProcAddress(lib, n.name);
      ASSERT_NE(*n.slot, nullptr) << n.name;
    }
  }
  void TearDown() override {
    g_handBack = true;
    pumpFor();
    g_dl.Init();  // frees what a case left open
  }

  // The program's loop, for long enough to see every step it posted to itself.
  static void pumpFor() {
    for (int i = 0; i < 20; ++i) {
      pump();
      Sleep(5);
    }
  }
  // Runs the loop until end came or `ms` passed.
  static bool ended(int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (g_calls.empty() && std::chrono::steady_clock::now() < deadline) {
      pump();
      Sleep(2);
    }
    return !g_calls.empty();
  }
  int session(int connectType = 0) {
    OMAdl_Callbacks callbacks{};
    callbacks.begin = onBegin;
    callbacks.end = onEnd;
    return g_dl.Create(&callbacks, window, connectType);
  }

  TWIN_Handle window = 0;
};

}  // namespace omadl_test
