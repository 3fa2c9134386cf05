// The test program's data proxies: a requester driven by commands, and a provider that logs what it is handed.
//
// Requester: "do sdp get <name>" ("sdp get <answer>"), "do sdp select|update|insert <text1> <text2>",
// "do sdp delete <text2> <text3>" ("sdp <what> <answer>"), "do sdp close"; events log as "sdp ready",
// "sdp event 0x<code>". Provider: registered for a name (from a notice or its launch), it logs
// "provider register <name> <1 or the result>", "provider wanted", "provider <what> <text1>|<text2>|<text3>",
// and answers a select with its cursor ("provider cursor <answer>").
#include <string>

#include "test_client.h"
#include "varn_dataproxy.h"

namespace testclient {

namespace {

int* g_handle = nullptr;

int onRequesterEvent(int, int event, int*, const int*) {
  if (event == TSDP_EV_PROVIDER_READY)
    logLine("sdp ready\n");
  else
    logLine("sdp event 0x%x\n", static_cast<unsigned>(event));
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
  if (verb == "get") rc = TSDP_GetInstance(a.c_str(), &g_handle, nullptr, nullptr, onRequesterEvent, 7, nullptr, nullptr);
  if (verb == "select") rc = TSDP_Select(g_handle, a.c_str(), b.c_str(), onRequesterEvent, nullptr, "");
  if (verb == "update") rc = TSDP_Update(g_handle, a.c_str(), b.c_str(), onRequesterEvent, nullptr, "");
  if (verb == "insert") rc = TSDP_Insert(g_handle, a.c_str(), b.c_str(), onRequesterEvent, nullptr, "");
  if (verb == "delete") rc = TSDP_Delete(g_handle, a.c_str(), onRequesterEvent, nullptr, b.c_str());
  if (verb == "close") {
    rc = TSDP_CloseInstance(g_handle);
    g_handle = nullptr;
  }
  logLine("sdp %s %d\n", verb.c_str(), rc);
}

}  // namespace testclient
