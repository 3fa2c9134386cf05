// A handset root with the platform window class of this test program, a
// window maker and a message pump; the callback's events are recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cebase.h"
#include "handset_testkit.h"
#include "kernel_windows.h"
#include "varn_graphics.h"
#include "varn_window.h"
#include "windows.h"

// Writes the device information file of the default model into a root.
inline bool writeModelInfo(const std::string& root, const char* text) {
  const std::string folder = root + "/fs/VARN/system/SCH-M710";
  if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0) return false;
  std::FILE* f = std::fopen((folder + "/sysinfo.xml").c_str(), "wb");
  if (!f) return false;
  bool written = std::fputs(text, f) >= 0;
  return std::fclose(f) == 0 && written;
}

struct RecordedEvent {
  TWIN_Handle window;
  uint32_t code;
  intptr_t param1;
  intptr_t param2;
};

class PlatformWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    events().clear();
    char name[256] = {};
    ASSERT_EQ(xcegetprocessname(name, sizeof name), 0);
    varn::registerPlatformClass(std::u16string(name, name + std::strlen(name)));
  }

  std::string root;  // the handset root on the host

  static std::vector<RecordedEvent>& events() {
    static std::vector<RecordedEvent> e;
    return e;
  }
  static int record(TWIN_Handle window, uint32_t code, intptr_t param1, intptr_t param2) {
    events().push_back(RecordedEvent{window, code, param1, param2});
    return 7;
  }
  // The recorded events of one code.
  static std::vector<RecordedEvent> of(uint32_t code) {
    std::vector<RecordedEvent> out;
    for (const RecordedEvent& e : events())
      if (e.code == code) out.push_back(e);
    return out;
  }

  static TWIN_Desc desc(int x, int y, int width, int height, const char* title = "plat", uint32_t flags = 0) {
    TWIN_Desc d{};
    d.x = x;
    d.y = y;
    d.width = width;
    d.height = height;
    d.flags = flags;
    d.callback = record;
    std::strncpy(d.title, title, sizeof d.title - 1);
    return d;
  }
  TWIN_Handle create(int x = 0, int y = 0, int width = 480, int height = 800, const char* title = "plat") {
    TWIN_Desc d = desc(x, y, width, height, title);
    TWIN_Handle h = TWIN_Create(&d);
    pump();
    return h;
  }

  // Runs the platform loop over what is queued now.
  static void pump() {
    MSG peek;
    for (int guard = 0; guard < 1000 && PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE); ++guard) {
      TKNL_Msg e;
      if (!TKNL_GetMessage(&e)) break;
      if (TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
    }
  }
};

// A window and its graphics context, with the off-screen buffers a test makes
// destroyed after it.
class DrawingTest : public PlatformWindowTest {
 protected:
  void SetUp() override {
    PlatformWindowTest::SetUp();
    window = create();
    gc = TGC_CreateGC(window);
    ASSERT_NE(gc, nullptr);
  }
  void TearDown() override {
    for (TFB* fb : buffers) TFB_DestroyOffScreenFrameBuffer(fb);
    TGC_DestroyGC(gc);
  }
  TWIN_Handle window = 0;
  TGC* gc = nullptr;
  std::vector<TFB*> buffers;
};
