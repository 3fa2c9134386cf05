// A program of the handset for the drawing and input tests: it shows a
// window and notes, in a file the test reads, the keys, touches and
// activation messages that reach it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "internal.h"
#include "windows.h"

namespace {

// Path of the notes file, taken from the last command-line argument; each note appends one line to
// it.
std::string g_out;
// Set only when seven arguments are given and the sixth is "capture"; with six arguments that slot
// holds the notes file instead.
bool g_captureOnDown = false;

// Opens, writes and closes the file for each line, so every note is in the file as soon as it is
// made; if the file cannot be opened, the line is dropped.
void note(const std::string& line) {
  if (FILE* f = std::fopen(g_out.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string point(LPARAM lp) {
  // The halves are cast to int16_t so that points left of or above the client area come out
  // negative, as in "move 1 -90 300" while the capture holds a touch outside the window.
  return std::to_string(static_cast<int16_t>(LOWORD(lp))) + " " + std::to_string(static_cast<int16_t>(HIWORD(lp)));
}

LRESULT peerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
      // The key state is read while the message is handled: 1 when bit 0x8000 is set, that is, the
      // key is down; otherwise 0.
      note("keydown " + std::to_string(wp) + " " + std::to_string(GetKeyState(static_cast<int>(wp)) & 0x8000 ? 1 : 0));
      return 0;
    case WM_KEYUP:
      note("keyup " + std::to_string(wp) + " " + std::to_string(GetKeyState(static_cast<int>(wp)) & 0x8000 ? 1 : 0));
      return 0;
    case WM_LBUTTONDOWN:
      // The capture is taken before the down is noted, so by the time the test sees the note,
      // GetCapture already names this window.
      if (g_captureOnDown) SetCapture(hwnd);
      note("down " + std::to_string(wp) + " " + point(lp));
      return 0;
    case WM_MOUSEMOVE:
      note("move " + std::to_string(wp) + " " + point(lp));
      return 0;
    case WM_LBUTTONUP:
      note("up " + std::to_string(wp) + " " + point(lp));
      return 0;
    case WM_ACTIVATE:
      // LOWORD of wParam is the activation state; 0 means the window lost the activation.
      note("activate " + std::to_string(LOWORD(wp)));
      return 0;
    case WM_DESTROY:
      // Posting quit makes GetMessageW return zero, which ends the loop in WinMain.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

// Command line: CLASS X Y WIDTH HEIGHT [capture] OUTFILE
int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int) {
  std::vector<std::string> a;
  std::string line = hs::utf16ToUtf8(cmdLine);
  // Splits on each single space; two spaces in a row give an empty argument.
  for (size_t i = 0, j; i < line.size(); i = j + 1) {
    j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    a.push_back(line.substr(i, j - i));
  }
  // Exit codes: 2 for too few arguments, 3 when the class cannot be registered, 4 when the window
  // cannot be made.
  if (a.size() < 6) return 2;
  g_out = a.back();
  g_captureOnDown = a.size() == 7 && a[5] == "capture";
  std::u16string cls = hs::utf8ToUtf16(a[0]);
  WNDCLASSW wc{};
  wc.lpfnWndProc = peerProc;
  wc.hInstance = instance;
  wc.lpszClassName = cls.c_str();
  if (!RegisterClassW(&wc)) return 3;
  HWND w = CreateWindowExW(0, cls.c_str(), cls.c_str(), WS_VISIBLE, std::atoi(a[1].c_str()), std::atoi(a[2].c_str()),
                           std::atoi(a[3].c_str()), std::atoi(a[4].c_str()), nullptr, nullptr, instance, nullptr);
  if (!w) return 4;
  // Noted only once the window exists; the test waits for this line and reads only what comes
  // after the last "ready".
  note("ready");
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  return 0;
}
