// The window classes every program has without registering them: "Dialog", "BUTTON" and "EDIT".
#pragma once
#include "windows.h"

namespace hs {

// Registers the classes in this process, once; CreateWindowExW and GetClassInfoW call it first.
void registerControlClasses();

LRESULT dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT buttonWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT editWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The brush a control paints its background with: the parent's answer to `colorMessage`, white without one.
HBRUSH controlBrush(HWND control, HDC dc, UINT colorMessage);

}  // namespace hs
