// The fixed texts of the screens' base popups, in the Korean double-byte code
// page as the toolkit shows them.
#pragma once

namespace qv_texts {

// A detail text for a code; `replaces` for a text that stands alone instead of
// following the introduction. A table ends with a null text.
struct CodeText {
  int code;
  const char* text;
  bool replaces;
};
// The detail of a code, or null.
inline const CodeText* find(const CodeText* table, int code) {
  for (; table->text; ++table)
    if (table->code == code) return table;
  return nullptr;
}

extern const char kNetworkIntro[], kNetworkWord[], kModemWord[], kNoWireless[], kRoaming[], kNetworkFine[];
extern const char kWifiRetry1[], kWifiRetry2[], kWifiRetryButton[], kWifiSwitchButton[];
extern const char kWifiFail1[], kWifiFail2[], kWifiFail3[], kYes[], kNo[];
extern const char kNetworkUnknown[];
extern const char kProtocolIntro[], kProtocolOther[], kProtocolFine[];
extern const char kReplyIntro[], kReplyParsing[], kReplyOsp[], kReplyStatus[];
extern const char kServerIntro[], kServerOther[];
extern const char kPaymentIntro[], kPaymentDone[];
extern const char kRequestFailed[], kMemory[], kNoSearchWord[];
extern const char kMissingResource1[], kMissingResource2[];

extern const CodeText kNetworkDetails[];   // by network failure code
extern const CodeText kProtocolDetails[];  // by protocol result
extern const CodeText kServerStatus[];     // by server status
extern const CodeText kPaymentResults[];   // by payment code (status - 3000)

}  // namespace qv_texts
