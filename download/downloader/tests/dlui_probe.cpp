// A platform program for the screens' screenshot tests. The word in
// "probe.mode" in its folder picks what it shows on its blue window:
// - "popup" (or no file): a one-line, one-button popup at row 150; touches
//   and the left, right and select key releases go to it.
// - "screen": the download's progress screen at 0 per cent with a 40-byte
//   title; each right key release runs the next progress update of kSteps,
//   touches go to the screen.
// - "combo": the progress screen at 40 per cent under the install-location
//   selector at (0, 120) with two storages; a right key release paints a red
//   column into the back buffer at x 440 to 452, rows 200 to 500, without a
//   flush, so the test sees which rows later flushes bring to the screen.
// It writes to "probe.log" in its folder when it has drawn and what it was told.
#include <cstring>
#include <string>

#include "dlui_combo.h"
#include "dlui_popup.h"
#include "dlui_screen.h"
#include "probe_log.h"
#include "varn_graphics.h"
#include "varn_kernel.h"
#include "windows.h"

using probe::logLine;

namespace {

constexpr int kSteps[] = {7, 10, 40, 42, 43, 44, 45, 100, 100, 100};
constexpr const char* kTitle = "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii";  // 40 bytes

std::string g_mode;
HPOPUP g_popup = 0;
HSCREEN g_screen = 0;
HCOMBO g_combo = 0;
size_t g_step = 0;
TWIN_Handle g_window = 0;

void fill(TWIN_Handle window, int colour, int x, int y, int w, int h) {
  TGC* gc = TGC_CreateGC(window);
  TGC_SetForeGroundColor(gc, colour);
  TGRP_FillRect(TWIN_GetFrameBuffer(window), x, y, w, h, gc);
  TGC_DestroyGC(gc);
}

void answered(HPOPUP, int index) { logLine("answer %d\n", index); }
void cancelled(HSCREEN) { logLine("cancel\n"); }
void install(HCOMBO, int index, int remove) { logLine("install %d %d\n", index, remove); }

int touched(int x, int y) {
  if (g_mode == "screen") return UISendEventScreen(g_screen, x, y);
  if (g_mode == "combo") return UISendEventCombo(g_combo, x, y);
  return UISendEventPopup(g_popup, DLUI_EVENT_TOUCH, x, y);
}

void keyed(intptr_t code) {
  if (g_mode == "screen") {
    if (code == DLUI_KEY_RIGHT && g_step < sizeof kSteps / sizeof kSteps[0]) {
      int p = kSteps[g_step++];
      logLine("step %d %d\n", static_cast<int>(g_step), _IDrawProgressScreen(g_screen, p, kTitle));
    }
    return;
  }
  if (g_mode == "combo" && code == DLUI_KEY_RIGHT) {
    fill(g_window, 0xF800, 440, 200, 13, 301);
    logLine("red\n");
    return;
  }
  if (g_mode == "popup" && (code == DLUI_KEY_LEFT || code == DLUI_KEY_RIGHT || code == DLUI_KEY_SELECT))
    UISendEventPopup(g_popup, DLUI_EVENT_KEY, static_cast<int>(code), 0);
}

int onEvent(TWIN_Handle window, uint32_t code, intptr_t param1, intptr_t) {
  switch (code) {
    case TWIN_EV_POINTER_DOWN: {
      // The point comes packed: y in the high half, x in the low one.
      int x = static_cast<int>(param1 & 0xFFFF), y = static_cast<int>((param1 >> 16) & 0xFFFF);
      logLine("touch %d %d %d\n", x, y, touched(x, y));
      break;
    }
    case TKNL_EV_KEY_UP:
      keyed(param1);
      break;
    case TWIN_EV_PAINT:
      TWIN_Flush(window, 0, 0, 480, 800);
      break;
    default:
      break;
  }
  return 0;
}

std::string readMode() {
  char word[16] = {};
  if (TfsFileHandle* f = TFS_Fopen("probe.mode", "r")) {
    TFS_Fread(word, 1, sizeof word - 1, f);
    TFS_Fclose(f);
  }
  std::string mode(word);
  while (!mode.empty() && (mode.back() == '\n' || mode.back() == ' ')) mode.pop_back();
  return mode.empty() ? "popup" : mode;
}


}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  probe::logFile() = TFS_Fopen("probe.log", "a");
  if (!probe::logFile()) return 2;
  std::string appId;
  for (const char16_t* c = commandLine; c && *c; ++c) appId += static_cast<char>(*c);
  logLine("init %d\n", TKNL_coreInitEx(instance, appId.c_str()));
  g_mode = readMode();
  TWIN_Desc desc{};
  desc.width = 480;
  desc.height = 800;
  desc.callback = onEvent;
  std::snprintf(desc.title, sizeof desc.title, "dlprobe");
  TWIN_Handle window = TWIN_Create(&desc);
  g_window = window;
  fill(window, 0x001F, 0, 0, 480, 800);
  PopupRes* res = nullptr;
  if (g_mode == "popup") {
    res = UICreateResPopup();
    const char* labels[] = {"OK"};
    g_popup = UICreatePopup(res, window, "NanumGothic", 1, labels, answered);
    const char* lines[] = {"Download failed"};
    logLine("drawn %d\n", UIDrawPopup(g_popup, 0, 150, DLUI_BTN_ONE, 0, 1, lines));
  } else {
    g_screen = UICreateScreen(window, "NanumGothic", 2, cancelled);
    int drawn = UIDrawScreen(g_screen, g_mode == "combo" ? 40 : 0, kTitle);
    if (g_mode == "combo") {
      const char* names[] = {"Phone", "Card"};
      const int needed[] = {1234, 1234};
      const int avail[] = {50000, 700000};
      const uint8_t greyed[] = {0, 0};
      g_combo = UICreateCombo(window, "NanumGothic", 0, 120, 2, names, needed, avail, greyed, install);
      if (drawn > 0) drawn = UIDrawCombo(g_combo);
    }
    logLine("drawn %d\n", drawn);
  }
  TKNL_Msg e;
  while (TKNL_GetMessage(&e)) {
    if (TWIN_DispatchMessage(&e) == 1) continue;
    TKNL_ProcessDefaultMessage(&e);
  }
  UIDestroyCombo(g_combo, 1);
  UIDestroyScreen(g_screen);
  UIDestroyPopup(g_popup, 1);
  UIDestroyResPopup(res);
  TKNL_coreFinalize();
  TFS_Fclose(probe::logFile());
  return 0;
}
