// Launch requests that reach the manager's window by copy data: forward to a running application, start it, or defer it.
#pragma once
#include <cstddef>
#include <string>

#include "windows.h"

namespace ambroker {

// "<app id> <app id to wait for or -> <action or -> [rest]", words separated by single blanks.
struct LaunchRequest {
  std::u16string appId;     // exactly ten letters or digits
  std::string waitFor;      // "-", or the application whose end the launch waits for
  std::string action;       // empty for the default action
  bool hasRest = false;     // the rest holds a character other than '0'
  std::u16string restWide;  // handed to a running application's window
  std::string rest;         // the one further argument of a start (Korean code page)
};

enum class LaunchParse {
  NotLaunch,  // the first word is not ten ASCII characters: the text is a push
  Refused,    // a launch request whose words cannot name what they must
  Launch,
};

// Parses `units` UTF-16 units of copy data (up to the first NUL).
LaunchParse parseLaunchRequest(const char16_t* text, size_t units, LaunchRequest& out);

// Carries a launch out on the window thread: the application's window (looked
// for twice, 500 ms apart) gets the rest; without one the application is
// started at once or when the application it waits for ends.
void runLaunchRequest(const LaunchRequest& request, HWND managerWindow);

// Starts the application of a request now; the process id, or what
// TKNL_CreateProcess answered.
int startLaunch(const LaunchRequest& request);

}  // namespace ambroker
