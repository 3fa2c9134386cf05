// What the handset's windowed programs share: their one hidden window of a class of their own, and the message
// loop that runs until the window is destroyed.
#pragma once
#include "windows.h"

// 0 when the loop has ended, 1 when the window cannot be made.
inline int runProgramWindow(HINSTANCE instance, const char16_t* className, const char16_t* title, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.lpszClassName = className;
  if (!RegisterClassW(&wc)) return 1;
  HWND w = CreateWindowExW(0, className, title, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!w) return 1;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
