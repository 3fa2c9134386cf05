// The phone state, voice calls and short messages.
#include "phone_calls.h"

#include <cstring>

#include "kernel_state.h"
#include "status_state.h"
#include "tapi.h"
#include "text_convert.h"
#include "windows.h"

namespace varn {

namespace {

// The short-message record the message-sending window takes: 210 bytes.
struct ShortMessage {
  char number[50];
  char text[160];
};
static_assert(sizeof(ShortMessage) == 210, "the record's layout is fixed");

// Copies at most width - 1 bytes without splitting a double-byte character and always ends the
// field with a zero. A null text leaves an empty field; for the 50-byte number field the room is
// 49.
void copyCut(char* field, size_t width, const char* text) {
  size_t n = text ? fittingBytes(text, width - 1) : 0;
  if (n) std::memcpy(field, text, n);
  field[n] = 0;
}

}  // namespace

size_t fittingBytes(const char* text, size_t room) {
  size_t n = 0;
  // A lead byte from 0x81 to 0xFE makes a two-byte unit only when another byte follows it. A unit
  // that would pass room is dropped whole: for "A" plus one pair and room 2, "A" takes 1 byte, the
  // pair would need 3, and the result is 1.
  while (text[n]) {
    auto lead = static_cast<unsigned char>(text[n]);
    size_t unit = lead >= 0x81 && lead <= 0xFE && text[n + 1] ? 2 : 1;
    if (n + unit > room) break;
    n += unit;
  }
  return n;
}

int phoneState() {
  uint32_t status = 0;
  if (!readStateValue(StateValue::PhoneStatus, &status)) return -1;
  // Incoming is tested first, so a status with both bits set reports ringing.
  if (status & kPhoneIncomingCall) return 50;
  if (status & kPhoneCallInProgress) return 64;
  return 31;
}

int placeVoiceCall(const char* number) {
  WideText wide = wideFromNarrow(number);
  if (!wide) return -1;
  return tapiRequestMakeCall(wide.get(), nullptr, nullptr, nullptr) == 0 ? 1 : -1;
}

int sendShortMessage(const char* number, const char* text) {
  ShortMessage record{};
  copyCut(record.number, sizeof record.number, number);
  copyCut(record.text, sizeof record.text, text);
  HWND sender = FindWindowW(u"APPMGR", u"appmgr");
  if (!sender) return -1;
  COPYDATASTRUCT data{};
  data.dwData = 0;
  data.cbData = sizeof record;
  data.lpData = &record;
  // WM_COPYDATA carries a copy of the 210-byte record to the receiver, with the event window's
  // handle passed as the sender. A nonzero reply counts as taken.
  LRESULT taken =
      SendMessageW(sender, WM_COPYDATA, reinterpret_cast<WPARAM>(eventWindow()), reinterpret_cast<LPARAM>(&data));
  return taken ? 0 : -1;
}

}  // namespace varn
