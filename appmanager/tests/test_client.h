// The end-to-end test program's parts: its log, and what it does with collaborations, data proxies and notifications.
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace testclient {

// Appends a line to the handset file "/tmp/client_<pid>.log".
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// After the kernel started: what a launch by the manager asks for (the words
// after the start word: app id, action, arguments).
void startServices(const std::vector<std::string>& launchWords);

// A command sent to the program's window by copy data: "do <what> ...".
void runCommand(const std::string& command);

// Notices of the manager: a collaboration request id, a data-proxy name.
void collaborationNotice(const char* requestId);
void dataProxyNotice(const char* name);

// The commands of each family ("collab", "hold"; "sdp"; "noti"), with the words after the command's name.
void collaborationCommand(const std::string& what, std::istringstream& words);
void dataProxyCommand(const std::string& what, std::istringstream& words);
void notificationCommand(const std::string& what, std::istringstream& words);

}  // namespace testclient
