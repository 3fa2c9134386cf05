// The widget host's main routine. The toolkit, the application object and the widget start from inside the
// main window's creation, when the platform delivers its create event.
#include "run_player.h"

#include "port_bootstrap.h"

int runPlayer(int argc, char** argv) {
  // A second host under another name finds the mutex taken: the message is shown and the platform asked to end,
  // so the loop below ends as soon as it takes that request.
  bool closed = false;
  HANDLE mutex = ensureSingleInstance(u"MRXTESSPlayer", u"이미 위젯 실행중입니다.", &closed);
  int result = 0;
  if (!createMainWindow(argc, argv, 0, "TESSPlayer")) {
    result = 1;
  } else {
    setupDeviceMediaTypes();
    runMessageLoop();
  }
  if (mutex && !closed) CloseHandle(mutex);
  return result;
}
