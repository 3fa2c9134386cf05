// A platform program for the popup's screen test: on a blue window it draws a
// one-line, one-button popup at row 150, passes touches and the left, right
// and select key releases to it, and writes to "probe.log" in its folder when
// it has drawn and what the button answered.
#include <string>

#include "dlui_popup.h"
#include "probe_log.h"
#include "varn_graphics.h"
#include "varn_kernel.h"
#include "windows.h"

using probe::logLine;

namespace {

HPOPUP g_popup = 0;

void answered(HPOPUP, int index) { logLine("answer %d\n", index); }

int onEvent(TWIN_Handle window, uint32_t code, intptr_t param1, intptr_t) {
  switch (code) {
    case TWIN_EV_POINTER_DOWN: {
      // The point comes packed: y in the high half, x in the low one.
      int x = static_cast<int>(param1 & 0xFFFF), y = static_cast<int>((param1 >> 16) & 0xFFFF);
      logLine("touch %d %d %d\n", x, y, UISendEventPopup(g_popup, DLUI_EVENT_TOUCH, x, y));
      break;
    }
    case TKNL_EV_KEY_UP:
      if (param1 == DLUI_KEY_LEFT || param1 == DLUI_KEY_RIGHT || param1 == DLUI_KEY_SELECT)
        UISendEventPopup(g_popup, DLUI_EVENT_KEY, static_cast<int>(param1), 0);
      break;
    case TWIN_EV_PAINT:
      TWIN_Flush(window, 0, 0, 480, 800);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  probe::logFile() = TFS_Fopen("probe.log", "a");
  if (!probe::logFile()) return 2;
  std::string appId;
  for (const char16_t* c = commandLine; c && *c; ++c) appId += static_cast<char>(*c);
  logLine("init %d\n", TKNL_coreInitEx(instance, appId.c_str()));
  TWIN_Desc desc{};
  desc.width = 480;
  desc.height = 800;
  desc.callback = onEvent;
  std::snprintf(desc.title, sizeof desc.title, "dlpopup");
  TWIN_Handle window = TWIN_Create(&desc);
  TGC* gc = TGC_CreateGC(window);
  TGC_SetForeGroundColor(gc, 0x001F);
  TGRP_FillRect(TWIN_GetFrameBuffer(window), 0, 0, 480, 800, gc);
  TGC_DestroyGC(gc);
  PopupRes* res = UICreateResPopup();
  const char* labels[] = {"OK"};
  g_popup = UICreatePopup(res, window, "NanumGothic", 1, labels, answered);
  const char* lines[] = {"Download failed"};
  logLine("drawn %d\n", UIDrawPopup(g_popup, 0, 150, DLUI_BTN_ONE, 0, 1, lines));
  TKNL_Msg e;
  while (TKNL_GetMessage(&e)) {
    if (TWIN_DispatchMessage(&e) == 1) continue;
    TKNL_ProcessDefaultMessage(&e);
  }
  UIDestroyPopup(g_popup, 1);
  UIDestroyResPopup(res);
  TKNL_coreFinalize();
  TFS_Fclose(probe::logFile());
  return 0;
}
