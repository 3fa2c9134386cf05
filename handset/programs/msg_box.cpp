// "\Windows\MsgBox.exe": the handset's message-box program. Its command line is the question,
// "1_VARNApp_<title>_<text>_<kind>_<first button>_<second button>"; the answer is one of the four named events
// "VARNApp/Button1", "VARNApp/Button2", "VARNApp/Cancel" and "VARNApp/Timeout", which the asking program
// creates after starting this one. Nobody presses a button here: the question is noted
// (handsetctl shell shown) and the profile's "msgbox.answer" (Button1 unless set; "none" for no answer) is
// signalled as soon as the asker waits for it.
#include <string>

#include "handset.h"
#include "internal.h"
#include "shell_records.h"
#include "windows.h"

namespace {

constexpr int kWaitForAskerMs = 10000;
constexpr int kPollMs = 20;

// Sets the event once the asker has made it; false when it never does.
bool signalWhenWaited(const std::u16string& name) {
  for (int waited = 0; waited < kWaitForAskerMs; waited += kPollMs) {
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    bool existed = e && GetLastError() == ERROR_ALREADY_EXISTS;
    if (existed) SetEvent(e);
    if (e) CloseHandle(e);
    if (existed) return true;
    Sleep(kPollMs);
  }
  return false;
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  std::string question = commandLine ? hs::utf16ToUtf8(commandLine) : std::string();
  hs::noteShellRecord("shown", "MsgBox " + question);
  if (question.rfind("1_VARNApp_", 0) != 0) return 1;
  std::string answer = hs::profile("msgbox.answer");
  if (answer.empty()) answer = "Button1";
  if (answer != "Button1" && answer != "Button2" && answer != "Cancel" && answer != "Timeout") return 0;
  return signalWhenWaited(u"VARNApp/" + hs::utf8ToUtf16(answer)) ? 0 : 2;
}
