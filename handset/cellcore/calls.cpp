// Voice calls and the phone's log of calls placed and messages sent.
#include <string>

#include "handset.h"
#include "internal.h"
#include "network_state.h"
#include "phone_log.h"
#include "records.h"
#include "sim_store.h"
#include "tapi.h"
#include "windows.h"

namespace hsphone {

bool recordCall(const std::string& number, bool video) {
  if (video) return hsrec::append(kCallsFile, {number, "video"});
  return hsrec::append(kCallsFile, {number});
}

bool recordSentMessage(const std::string& number, const std::string& text, const std::string& callback) {
  if (!callback.empty()) return hsrec::append(kSentFile, {number, text, callback});
  return hsrec::append(kSentFile, {number, text});
}

std::vector<std::string> calls() {
  std::vector<std::string> out;
  for (const auto& r : hsrec::readAll(kCallsFile))
    if (!r.empty()) out.push_back(r[0]);
  return out;
}

std::vector<std::pair<std::string, std::string>> sentMessages() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& r : hsrec::readAll(kSentFile)) out.emplace_back(r[0], r.size() > 1 ? r[1] : "");
  return out;
}

bool phoneAvailable() { return hsnet::current().radio && hssim::present(); }

}  // namespace hsphone

namespace {

// The video-telephony software's flag: while it is 1 the dialer places calls as video calls.
bool videoMode() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Samsung\\VT\\KeyValue", 0, 0, &key) != ERROR_SUCCESS) return false;
  DWORD value = 0, size = sizeof value, type = 0;
  bool on = RegQueryValueExW(key, u"IS_VMODE", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD && value == 1;
  RegCloseKey(key);
  return on;
}

}  // namespace

extern "C" LONG tapiRequestMakeCall(LPCWSTR destAddress, LPCWSTR, LPCWSTR, LPCWSTR) {
  if (!destAddress || !*destAddress || hs::u16len(destAddress) >= 256) return TAPIERR_INVALDESTADDRESS;
  if (!hsphone::phoneAvailable()) return TAPIERR_REQUESTFAILED;
  if (!hsphone::recordCall(hs::utf16ToUtf8(destAddress), videoMode())) return TAPIERR_NOREQUESTRECIPIENT;
  // The dialer takes the call: the phone is in a call until handsetctl ends it.
  hsnet::changePhoneStatus(hsnet::kPhoneCallInProgress, 0);
  return 0;
}
