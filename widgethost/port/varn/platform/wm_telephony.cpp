// The telephony port: calls through the cellular core, the video-call services of vendors "SS" and "LG",
// text messages through the message library and the vibrator as one of the notification LEDs.
#include "wm_telephony.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "nled.h"
#include "regext.h"
#include "sms.h"
#include "tapi.h"
#include "windows.h"

namespace {

// Wide characters in a dial buffer: 79 digits and the terminator.
constexpr int kNumberChars = 80;
constexpr DWORD kVtEventExternalDial = 2;  // VTSHDDMEM_EVT_EXTDIAL
constexpr int kVtChars = 64;
// The bytes that stand for '*' and '#' in the provider data's callback.
constexpr uint8_t kStarByte = 10;
constexpr uint8_t kHashByte = 11;

// The ANSI number as wide characters in a buffer of 80; false when it is longer than 79 characters or
// does not convert.
bool toNumberBuffer(const char* number, char16_t (&out)[kNumberChars]) {
  // Zeroed first so an empty number leaves an empty, terminated buffer.
  std::memset(out, 0, sizeof out);
  // A null number or one longer than 79 bytes is refused before any conversion.
  if (!number || std::strlen(number) > static_cast<size_t>(kWmMaxCallNumber)) return false;
  if (!*number) return true;
  return MultiByteToWideChar(CP_ACP, 0, number, -1, out, kNumberChars) > 0;
}

// An SMS address record of the number: false when it is longer than 255 characters or does not convert.
bool toSmsAddress(const char* number, SMS_ADDRESS& out) {
  // Zeroed first so the address is terminated and the record's other fields are 0; number must not
  // be null.
  std::memset(&out, 0, sizeof out);
  out.smsatAddressType = SMSAT_UNKNOWN;
  if (std::strlen(number) > static_cast<size_t>(kWmMaxSmsAddress)) return false;
  return !*number || MultiByteToWideChar(CP_ACP, 0, number, -1, out.ptsAddress, SMS_MAX_ADDRESS_LENGTH) > 0;
}

// The interface's debug line: the prefix, the formatted text and the line end.
void vtLog(const char* format, ...) {
  // The formatted text is cut to 255 bytes.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string line = std::string("(**LGvtInterface**) : ") + text + "\r\n";
  // Each byte is widened to one character, which keeps ASCII text as it is.
  std::u16string wide(line.begin(), line.end());
  OutputDebugStringW(wide.c_str());
}

void vtLogPlain(const char* line) {
  std::string s(line);
  std::u16string wide(s.begin(), s.end());
  OutputDebugStringW(wide.c_str());
}

// Handles of the video-call interface shared by its init, setter and teardown functions, held
// until LGvtInface_DeinitShrdMem and the event's close clear them.
struct VtState {
  lgvt_shared_t* view = nullptr;
  HANDLE mapping = nullptr;
  HANDLE event = nullptr;
};
VtState g_vt;

// The shared record mapped for one read or write of the getters and setters of their own.
struct OwnView {
  // The named mapping attaches to the record the video-telephony software holds, or creates a new
  // zero-filled one, so the getters read 0 when nothing else set a value.
  OwnView() {
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(lgvt_shared_t),
                                 u"MEMSHAREVTCALLEXT");
    if (mapping)
      view = static_cast<lgvt_shared_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(lgvt_shared_t)));
  }
  // The view is unmapped before its mapping is closed, for each getter or setter call.
  ~OwnView() {
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
  }
  HANDLE mapping = nullptr;
  lgvt_shared_t* view = nullptr;
};

int setVibrator(int on) {
  // The settings record is built in a zeroed buffer, so its fields not set here are 0.
  uint8_t record[28] = {};
  auto* settings = reinterpret_cast<NLED_SETTINGS_INFO*>(record);
  // The vibrator is looked up again on every switch.
  settings->LedNum = static_cast<UINT>(wm_find_vibrator());
  settings->OffOnBlink = on;
  return NLedSetDevice(NLED_SETTINGS_INFO_ID, record) ? 0 : -1;
}

}  // namespace

void wm_mask_number(const char16_t* number, char* out, size_t size) {
  // Nothing is written to a null or zero-size output.
  if (!out || !size) return;
  size_t n = 0;
  while (number && number[n]) ++n;
  size_t i = 0;
  for (; i < n && i + 1 < size; ++i)
    out[i] = i + 2 >= n && number[i] < 0x80 ? static_cast<char>(number[i]) : '*';
  // The output is cut to size - 1 characters; a cut leaves the last two unshown, so every shown
  // character is masked.
  out[i] = '\0';
}

int wm_voice_call(const char* number) {
  char16_t buffer[kNumberChars];
  if (!toNumberBuffer(number, buffer)) return -1;
  // tapiRequestMakeCall gives 0 when the request is accepted.
  return tapiRequestMakeCall(buffer, nullptr, nullptr, nullptr) == 0 ? 0 : -1;
}

int wm_samsung_video_call(const char* number) {
  // The flag is set before the voice call is requested and is not cleared here.
  RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Samsung\\VT\\KeyValue", u"IS_VMODE", 1);
  return wm_voice_call(number);
}

int wm_lg_video_call(const char* number) {
  char16_t buffer[kNumberChars];
  if (!toNumberBuffer(number, buffer)) return -1;
  // LGvtInface_ImmediateVTReq sets up, signals and tears down the interface in one call.
  return LGvtInface_ImmediateVTReq(buffer) ? 0 : -1;
}

int wm_send_sms(const char* destination, const char* callback, const char* text, int length, uint32_t* messageId) {
  if (!destination || !callback || !text) return -9;
  // Every length is checked before any record is filled: a longer callback would run into the flag word.
  if (length < 0 || std::strlen(callback) > static_cast<size_t>(kWmMaxCallbackNumber) ||
      std::strlen(destination) > static_cast<size_t>(kWmMaxSmsAddress))
    return -1;
  SMS_HANDLE handle = 0;
  // Every later exit closes this handle.
  if (FAILED(SmsOpen(u"Microsoft Text SMS Protocol", SMS_MODE_SEND, &handle, nullptr))) return -1;
  SMS_ADDRESS callbackAddress, destinationAddress;
  // Both addresses are converted before the provider data is built, so a failure sends nothing.
  if (!toSmsAddress(callback, callbackAddress) || !toSmsAddress(destination, destinationAddress)) {
    SmsClose(handle);
    return -1;
  }
  sms_provider_data_t provider;
  std::memset(&provider, 0, sizeof provider);
  provider.one = 1;
  provider.callbackFlag = 1;
  int count = 0;
  // The callback's length was checked above, so at most 152 bytes are written; "*5" gives 10, 0x35
  // and a count of 2.
  for (const char16_t* c = callbackAddress.ptsAddress; *c; ++c, ++count)
    provider.callback[count] = *c == u'*' ? kStarByte : *c == u'#' ? kHashByte : static_cast<uint8_t>(*c & 0xFF);
  provider.callbackCount = count;

  // length + 1 zeroed characters, so the converted text is always terminated.
  std::unique_ptr<char16_t[]> wide(new (std::nothrow) char16_t[static_cast<size_t>(length) + 1]());
  if (!wide) {
    SmsClose(handle);
    return -17;
  }
  // Exactly length bytes are converted, so text need not be terminated; k counts characters and a
  // length of 0 sends an empty body.
  int k = length > 0 ? MultiByteToWideChar(CP_ACP, 0, text, length, wide.get(), length + 1) : 0;
  if (k < 0) k = 0;
  SMS_MESSAGE_ID id = 0;
  // The body is k UTF-16 characters, k * 2 bytes; the provider data goes as its raw 688 bytes.
  HRESULT hr = SmsSendMessage(handle, nullptr, &destinationAddress, nullptr, reinterpret_cast<const BYTE*>(wide.get()),
                              static_cast<DWORD>(k) * 2, reinterpret_cast<const BYTE*>(&provider), sizeof provider,
                              SMSDE_OPTIMAL, SMS_OPTION_DELIVERY_NO_RETRY, &id);
  SmsClose(handle);
  // The id is stored even when the send fails.
  if (messageId) *messageId = id;
  return hr == S_OK ? 0 : -1;
}

int wm_find_vibrator(void) {
  uint8_t record[28] = {};
  auto* count = reinterpret_cast<NLED_COUNT_INFO*>(record);
  // A failed count or no LEDs gives 0, which the caller cannot tell from LED 0.
  if (!NLedGetDeviceInfo(NLED_COUNT_INFO_ID, record) || count->cLeds == 0) return 0;
  // LEDs are scanned from the highest index down, so the highest one that reports itself as a
  // vibrator wins.
  for (int led = static_cast<int>(count->cLeds) - 1; led >= 0; --led) {
    uint8_t supports[28] = {};
    auto* s = reinterpret_cast<NLED_SUPPORTS_INFO*>(supports);
    s->LedNum = static_cast<UINT>(led);
    // An lCycleAdjust of -1 is the driver's mark for a vibrator.
    if (NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, supports) && s->lCycleAdjust == -1) return led;
  }
  return 0;
}

int wm_vibrator_on(void) { return setVibrator(1); }
int wm_vibrator_off(void) { return setVibrator(0); }

int LGvtInface_InitShredMem(void) {
  vtLog("LGvtInface_InitShredMem");
  vtLog("LGvtInface_InitShredMem 1111");
  // Existing handles are reused, so calling this again does not open a second mapping.
  if (!g_vt.mapping)
    g_vt.mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(lgvt_shared_t),
                                      u"MEMSHAREVTCALLEXT");
  vtLog("LGvtInface_InitShredMem 2222");
  if (g_vt.mapping && !g_vt.view)
    g_vt.view =
        static_cast<lgvt_shared_t*>(MapViewOfFile(g_vt.mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(lgvt_shared_t)));
  if (!g_vt.view) {
    vtLog("LGvtInface_InitShredMem MapViewOfFile Failed=0x%08x", static_cast<unsigned>(GetLastError()));
    // On failure both handles are released, so a later call starts again from nothing.
    LGvtInface_DeinitShrdMem();
    return 0;
  }
  vtLog("LGvtInface_InitShredMem 4444");
  return 1;
}

int LGvtInface_DeinitShrdMem(void) {
  vtLog("LGvtInface_DeinitShrdMem");
  // Each handle is cleared after it is closed, so calling this again does nothing; it always
  // returns 1.
  if (g_vt.view) {
    vtLog("LGvtInface_DeinitShrdMem UnmapViewOfFile");
    UnmapViewOfFile(g_vt.view);
    g_vt.view = nullptr;
  }
  if (g_vt.mapping) {
    vtLog("LGvtInface_DeinitShrdMem CloseHandle");
    CloseHandle(g_vt.mapping);
    g_vt.mapping = nullptr;
  }
  return 1;
}

int LGvtInface_InitializeEvent(int flag) {
  vtLog("LGvtInface_InitializeEvent");
  if (flag) {
    vtLog("LGvtInface_InitializeEvent - Init");
    if (!g_vt.event) {
      // A named manual-reset event: it stays signalled until it is reset, and an event of that
      // name that already exists is opened instead.
      g_vt.event = CreateEventW(nullptr, TRUE, FALSE, u"VTCALLEXTEND");
      if (!g_vt.event) {
        vtLog("CreateEvent Failed");
        return 0;
      }
      vtLog("CreateEvent Success");
      // Clears any signal left on an event that was already open in the other software.
      ResetEvent(g_vt.event);
    }
    return 1;
  }
  // A zero flag closes the event; it returns 1 even when no event was open.
  vtLog("LGvtInface_InitializeEvent - Denit");
  if (g_vt.event) {
    vtLog("LGvtInface_InitializeEvent - Denit CloseHandle");
    CloseHandle(g_vt.event);
    g_vt.event = nullptr;
  }
  return 1;
}

int LGvtInface_Initialize(void) {
  vtLog("LGvtInface_Initialize");
  vtLog("LGvtInface_Initialize 1111");
  // The mapping comes first; the event's failure releases it again, so 0 leaves nothing held.
  if (!LGvtInface_InitShredMem()) return 0;
  vtLog("LGvtInface_Initialize 2222");
  if (!LGvtInface_InitializeEvent(1)) {
    vtLog("LGvtInface_Initialize LGvtInface_InitializeEvent Failed=0x%08x", static_cast<unsigned>(GetLastError()));
    LGvtInface_DeinitShrdMem();
    return 0;
  }
  vtLog("LGvtInface_Initialize 5555");
  return 1;
}

int LGvtInface_SetRequsetNumber(const char16_t* number) {
  vtLog("LGvtInface_SetRequsetNumber");
  vtLog("LGvtInface_SetRequsetNumber 1111");
  // Needs the mapping from LGvtInface_InitShredMem; a null number writes nothing.
  if (!g_vt.view || !number) return 0;
  // Zeroing the field before copying at most 63 characters keeps the number terminated.
  std::memset(g_vt.view->chReqNum, 0, sizeof g_vt.view->chReqNum);
  for (int i = 0; i < kVtChars - 1 && number[i]; ++i) g_vt.view->chReqNum[i] = number[i];
  char masked[kVtChars + 1];
  // Only the masked form reaches the debug output.
  wm_mask_number(g_vt.view->chReqNum, masked, sizeof masked);
  vtLog("LGvtInface_SetRequsetNumber chReqNum=%s", masked);
  return 1;
}

int LGvtInface_RequestVideoCall(void) {
  vtLog("LGvtInface_RequestVideoCall");
  // The external-dial code is attached to the event before it is signalled, for the other software
  // to read.
  if (!g_vt.event || !SetEventData(g_vt.event, kVtEventExternalDial)) {
    vtLogPlain("LGvtInterface::LGvtInface_ImmediateVTReq  VTSHDDMEM_EVT_EXTDIAL====== SetEvent Failed\r\n");
    return 0;
  }
  SetEvent(g_vt.event);
  vtLogPlain("LGvtInterface::LGvtInface_ImmediateVTReq  VTSHDDMEM_EVT_EXTDIAL====== SetEvent Success\r\n");
  return 1;
}

int LGvtInface_ImmediateVTReq(const char16_t* number) {
  vtLog("LGvtInface_ImmediateVTReq");
  int result = 0;
  // Each step runs only when the one before succeeded, and the result is the signal's.
  if (LGvtInface_Initialize() && LGvtInface_SetRequsetNumber(number)) result = LGvtInface_RequestVideoCall();
  // The event and mapping are released on every path, success included.
  LGvtInface_InitializeEvent(0);
  LGvtInface_DeinitShrdMem();
  return result;
}

int LGvtInface_SetRequsetName(const char16_t* name) {
  vtLog("LGvtInface_SetRequsetName");
  vtLog("LGvtInface_SetRequsetName 1111");
  if (!g_vt.view || !name) return 0;
  // Same rule as the number: zeroed, then at most 63 characters.
  std::memset(g_vt.view->requestName, 0, sizeof g_vt.view->requestName);
  for (int i = 0; i < kVtChars - 1 && name[i]; ++i) g_vt.view->requestName[i] = name[i];
  return 1;
}

int LGvtInface_SetContactOid(int32_t id) {
  vtLog("LGvtInface_SetContactOid");
  vtLog("LGvtInface_SetContactOid 1111");
  if (!g_vt.view) return 0;
  // Needs the mapping from LGvtInface_InitShredMem, like the name and the number.
  g_vt.view->contactOid = id;
  return 1;
}

int LGvtInface_GetCurrentSystem(void) {
  vtLog("LGvtInface_GetCurrentSystem");
  // Without the mapping this gives 0, the same as a stored 0.
  return g_vt.view ? g_vt.view->currentSystem : 0;
}

int LGvtInface_GetVTEnabled(void) {
  vtLog("LGvtInface_GetVTEnabled");
  // A mapping of its own for this call, so no prior LGvtInface_Initialize is needed.
  OwnView own;
  if (!own.view) return 0;
  vtLog("LGvtInface_GetVTEnabled bVTMode = %d", own.view->bVTMode);
  return own.view->bVTMode;
}

int LGvtInface_GetCamUsed(void) {
  vtLog("LGvtInface_GetCamUsed");
  OwnView own;
  if (!own.view) return 0;
  vtLog("LGvtInface_GetVTEnabled bCamUsed=%d", own.view->bCamUsed);
  return own.view->bCamUsed;
}

int LGvtInface_SetCamUsed(int32_t value) {
  vtLog("LGvtInface_SetCamUsed");
  OwnView own;
  if (!own.view) return 0;
  // The value stays in the named record only while some process keeps the mapping open.
  own.view->bCamUsed = value;
  return 1;
}

int LGvtInface_Deinitialize(void) {
  vtLog("LGvtInface_Deinitialize");
  // The event is closed before the mapping, the same order as LGvtInface_ImmediateVTReq's
  // teardown.
  LGvtInface_InitializeEvent(0);
  return LGvtInface_DeinitShrdMem();
}
