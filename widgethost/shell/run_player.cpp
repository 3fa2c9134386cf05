// The widget host's main routine. The toolkit, the application object and the widget start from inside the
// main window's creation, when the platform delivers its create event.
#include "run_player.h"

#include "port_bootstrap.h"

int runPlayer(int argc, char** argv) {
  // A second host under another name finds the mutex taken: the message is shown, the platform asked to end and
  // the mutex handle closed. That host makes no window and starts no widget: a widget started there would leave
  // with its runtime still up, as the quit request ends the loop before the window's stop sequence.
  bool refused = false;
  HANDLE mutex = ensureSingleInstance(u"MRXTESSPlayer", u"이미 위젯 실행중입니다.", &refused);
  if (refused) return 0;
  int result = 0;
  if (!createMainWindow(argc, argv, 0, "TESSPlayer")) {
    result = 1;
  } else {
    setupDeviceMediaTypes();
    runMessageLoop();
  }
  if (mutex) CloseHandle(mutex);
  return result;
}
