// A platform program for the screen tests. Started as an application with
// its application id as command line, it connects to the application
// manager, shows its platform window, draws the drawing examples into it,
// flushes them to the screen at half size and writes to "probe.log" in its
// folder what reaches its event callback. Messages it takes from the test:
//   WM_USER + 1  key lock (first parameter)
//   WM_USER + 2  LCD lock (first parameter)
//   WM_USER + 3  destroy the window and end
#include <cstdarg>
#include <cstdio>
#include <string>

#include "varn_fs.h"
#include "varn_graphics.h"
#include "varn_kernel.h"
#include "probe_log.h"
#include "windows.h"

using probe::logLine;

namespace {

TWIN_Handle g_window = 0;


void fill(TFB* fb, TGC* gc, int colour, int x, int y, int width, int height) {
  TGC_SetForeGroundColor(gc, colour);
  TGRP_FillRect(fb, x, y, width, height, gc);
}

// The examples: a fill at alpha 128, dotted lines, the two arcs, a pie, a
// polygon, and Korean and ASCII text.
void drawScene(TFB* fb, TGC* gc) {
  fill(fb, gc, 0xFFFF, 0, 0, 480, 800);
  fill(fb, gc, 0x001F, 20, 20, 200, 120);
  TGC_SetAlpha(gc, 128);
  fill(fb, gc, 0xF800, 40, 40, 240, 60);
  TGC_SetAlpha(gc, 255);

  TGC_SetForeGroundColor(gc, 0x0000);
  TGC_SetLineAttribute(gc, 1);
  // Odd rows and columns: the dots are what the half-size flush keeps.
  TGRP_DrawLine(fb, 469, 201, 11, 201, gc);
  TGRP_DrawLine(fb, 301, 21, 301, 181, gc);
  TGRP_DrawLine(fb, 321, 21, 461, 181, gc);
  TGC_SetLineAttribute(gc, 0);

  TGC_SetLineThickness(gc, 4);
  TGC_SetForeGroundColor(gc, 0x07E0);
  TGRP_DrawArc(fb, 40, 240, 200, 200, 300, 120, gc);
  TGC_SetForeGroundColor(gc, 0xF81F);
  TGRP_DrawArc(fb, 240, 240, 200, 200, 0, -90, gc);
  TGC_SetLineThickness(gc, 1);
  TGC_SetForeGroundColor(gc, 0x001F);
  TGRP_FillArc(fb, 60, 460, 120, 100, 30, 120, gc);
  const int xs[] = {300, 440, 300}, ys[] = {460, 560, 560};
  TGC_SetForeGroundColor(gc, 0xFC00);
  TGRP_FillPolygon(fb, xs, ys, 3, gc);

  TFONT* big = TFONT_GetFont("NanumGothic", 32, TFONT_STYLE_BOLD, 0);
  TGC_SetFont(gc, big);
  TGC_SetForeGroundColor(gc, 0x0000);
  TGRP_DrawString(fb, 20, 600, "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4 VARN", -1, gc);  // 안녕하세요 VARN
  TGRP_DrawUTF8String(fb, 20, 660, "\xED\x95\x9C\xEA\xB8\x80 UTF-8", -1, gc);             // 한글 UTF-8
  logLine("text %d\n", TFONT_GetStringWidth(big, "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4 VARN", -1));
}

int onEvent(TWIN_Handle window, uint32_t code, intptr_t param1, intptr_t param2) {
  switch (code) {
    case TKNL_EV_KEY_DOWN:
    case TKNL_EV_KEY_UP:
    case TWIN_EV_POINTER_DOWN:
    case TWIN_EV_POINTER_UP:
    case TWIN_EV_POINTER_MOVE:
    case TKNL_EV_CREATE:
      logLine("ev %u %ld %ld\n", code, static_cast<long>(param1), static_cast<long>(param2));
      break;
    case TWIN_EV_PAINT:
      TWIN_Flush(window, 0, 0, 480, 800);
      break;
    case TKNL_EV_USER_BASE + 1:
      logLine("keylock %d\n", TWIN_SetKeyLock(static_cast<int>(param1)));
      break;
    case TKNL_EV_USER_BASE + 2:
      logLine("lcdlock %d\n", TWIN_SetLcdLock(static_cast<int>(param1)));
      break;
    case TKNL_EV_USER_BASE + 3:
      TWIN_Destroy(window);
      TKNL_Exit();
      break;
    case TWIN_EV_DESTROY:
      logLine("destroyed\n");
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
  std::snprintf(desc.title, sizeof desc.title, "wprobe");
  g_window = TWIN_Create(&desc);
  TFB* fb = TWIN_GetFrameBuffer(g_window);
  TGC* gc = TGC_CreateGC(g_window);
  drawScene(fb, gc);
  TWIN_SetScale(g_window, 50, 50);
  TWIN_Flush(g_window, 0, 0, 480, 800);
  logLine("drawn %u\n", g_window);
  TKNL_Msg e;
  while (TKNL_GetMessage(&e)) {
    if (TWIN_DispatchMessage(&e) == 1) continue;
    TKNL_ProcessDefaultMessage(&e);
  }
  TGC_DestroyGC(gc);
  logLine("quit\n");
  TKNL_coreFinalize();
  TFS_Fclose(probe::logFile());
  return 0;
}
