// "\Windows\LGVTCallExt.exe": stands in for the video-telephony software of
// handsets of vendor code "LG". It holds the request record "MEMSHAREVTCALLEXT"
// and the event "VTCALLEXTEND"; when the event is signalled with the data 2
// (an outside dial) it places a video call to the record's requested number,
// logged in the phone's call log, and clears the request.
#include <cstring>
#include <string>

#include "../cellcore/phone_log.h"
#include "handset.h"
#include "internal.h"
#include "windows.h"

namespace {

constexpr DWORD kRecordSize = 432;
constexpr size_t kNumberOffset = 160;
constexpr size_t kNumberChars = 64;
constexpr DWORD kExternalDial = 2;

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kRecordSize, u"MEMSHAREVTCALLEXT");
  auto* record = mapping ? static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kRecordSize)) : nullptr;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"VTCALLEXTEND");
  if (!record || !event) return 1;
  for (;;) {
    if (WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) return 1;
    if (GetEventData(event) == kExternalDial) {
      char16_t number[kNumberChars + 1] = {};
      std::memcpy(number, record + kNumberOffset, kNumberChars * sizeof(char16_t));
      if (number[0]) hsphone::recordCall(hs::utf16ToUtf8(number), true);
      std::memset(record + kNumberOffset, 0, kNumberChars * sizeof(char16_t));
    }
    SetEventData(event, 0);
    ResetEvent(event);
  }
}
