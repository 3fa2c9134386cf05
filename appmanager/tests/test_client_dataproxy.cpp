// The test program's data proxies: a requester driven by commands, and a provider that logs what it is handed.
//
// Requester: "do sdp get <name>" ("sdp get <answer>"), "do sdp many <name> <n>" ("sdp many <instances got>"), "do sdp select|update|insert <text1> <text2>",
// "do sdp delete <text2> <text3>" ("sdp <what> <answer>"), "do sdp close"; events log as "sdp ready",
// "sdp event 0x<code>". "do sdp closeon <code>" makes the callback of that event close the instance
// ("sdp closed in callback <answer>"); "do sdp baseline" notes how many channels the program watches and
// "do sdp monitored" logs the difference ("sdp monitored <+n>"). "do sdp threads <n>" has two threads each
// send n updates and ask n cursor counts while the window goes on serving its channels; the last to end
// logs "sdp threads <updates answered 1> <counts answered -1>". Provider: registered for a name (from a
// notice or its launch), it logs "provider register <name> <1 or the result>", "provider wanted",
// "provider <what> <text1>|<text2>|<text3>", answers a select with its cursor ("provider cursor <answer>")
// and deregisters when its instance is closed ("provider close", "provider deregister <answer>").
#include <atomic>
#include <string>
#include <thread>

#include "appmgr_client.h"
#include "test_client.h"
#include "varn_dataproxy.h"

namespace testclient {

namespace {

int* g_handle = nullptr;
int g_closeOn = 0;
int g_watched = 0;

struct ThreadTally {
  std::atomic<int> updated{0}, counted{0}, running{0};
};
ThreadTally g_tally;

void hammer(int* handle, int times) {
  for (int i = 0; i < times; ++i) {
    if (TSDP_Update(handle, "t", "u", nullptr, nullptr, "") == 1) ++g_tally.updated;
    if (TSDP_CursorCount(i + 1) == -1) ++g_tally.counted;
  }
  if (--g_tally.running == 0) logLine("sdp threads %d %d\n", g_tally.updated.load(), g_tally.counted.load());
}

int onRequesterEvent(int, int event, int*, const int*) {
  if (event == TSDP_EV_PROVIDER_READY)
    logLine("sdp ready\n");
  else
    logLine("sdp event 0x%x\n", static_cast<unsigned>(event));
  if (event == g_closeOn) {
    g_closeOn = 0;
    logLine("sdp closed in callback %d\n", TSDP_CloseInstance(g_handle));
    g_handle = nullptr;
  }
  return 1;
}

const char* text(const char* t) { return t ? t : "-"; }

int onProviderEvent(int providerId, int event, int, const char* text1, const char* text2, const char* text3) {
  switch (event) {
    case TSDP_EV_INSTANCE_WANTED:
      logLine("provider wanted\n");
      return 1;
    case TSDP_EV_CLOSE:
      logLine("provider close\n");
      logLine("provider deregister %d\n", TSDP_DeregisterDataProxy(providerId));
      return 1;
    case TSDP_EV_SELECT:
      logLine("provider select %s|%s|%s\n", text(text1), text(text2), text(text3));
      logLine("provider cursor %d\n", TSDP_SendCursor(providerId));
      return 1;
    default:
      logLine("provider 0x%x %s|%s|%s\n", static_cast<unsigned>(event), text(text1), text(text2), text(text3));
      return 1;
  }
}

}  // namespace

void dataProxyNotice(const char* name) {
  int id = TSDP_RegisterDataProxy(name, onProviderEvent, onProviderEvent, onProviderEvent, onProviderEvent,
                                  onProviderEvent, onProviderEvent, nullptr);
  logLine("provider register %s %d\n", name, id > 0 ? 1 : id);
}

void dataProxyCommand(const std::string& what, std::istringstream& words) {
  if (what != "sdp") return;
  std::string verb, a, b;
  words >> verb >> a >> b;
  int rc = -1000;
  if (verb == "many") {
    // Many instances at once, the last one kept for the commands that follow.
    int got = 0;
    for (int i = std::stoi(b); i > 0; --i)
      got += TSDP_GetInstance(a.c_str(), &g_handle, nullptr, nullptr, onRequesterEvent, 7, nullptr, nullptr) == 1;
    logLine("sdp many %d\n", got);
    return;
  }
  if (verb == "get") rc = TSDP_GetInstance(a.c_str(), &g_handle, nullptr, nullptr, onRequesterEvent, 7, nullptr, nullptr);
  if (verb == "select") rc = TSDP_Select(g_handle, a.c_str(), b.c_str(), onRequesterEvent, nullptr, "");
  if (verb == "update") rc = TSDP_Update(g_handle, a.c_str(), b.c_str(), onRequesterEvent, nullptr, "");
  if (verb == "insert") rc = TSDP_Insert(g_handle, a.c_str(), b.c_str(), onRequesterEvent, nullptr, "");
  if (verb == "delete") rc = TSDP_Delete(g_handle, a.c_str(), onRequesterEvent, nullptr, b.c_str());
  if (verb == "closeon") {
    g_closeOn = static_cast<int>(std::stoul(a, nullptr, 16));
    return;
  }
  if (verb == "baseline" || verb == "monitored") {
    if (verb == "baseline") g_watched = appmgrMonitorCount();
    logLine("sdp %s %+d\n", verb.c_str(), appmgrMonitorCount() - g_watched);
    return;
  }
  if (verb == "threads") {
    int times = std::stoi(a);
    g_tally.updated = 0;
    g_tally.counted = 0;
    g_tally.running = 2;
    for (int t = 0; t < 2; ++t) std::thread(hammer, g_handle, times).detach();
    return;
  }
  if (verb == "close") {
    rc = TSDP_CloseInstance(g_handle);
    g_handle = nullptr;
  }
  logLine("sdp %s %d\n", verb.c_str(), rc);
}

}  // namespace testclient
