// The device profile string: carrier, service and handset codes, vendor,
// model and screen from the device information, the subscriber's digits and
// the network codes. While roaming, the carrier code and the digits come from
// the roaming profile text of the handset makers' libraries.
#include "devinfo_profile.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "devinfo_sysinfo.h"
#include "oem_profile.h"
#include "status_model_file.h"
#include "status_setting_map.h"
#include "varn_types.h"
#include "windows.h"

namespace varn {

namespace {

constexpr int kMinimumBuffer = 48;
constexpr size_t kTextBytes = 512;
constexpr size_t kMinBytes = 80;

// State shared by every caller and read or written only under the lock. carrier and digits are
// filled only while roaming is on, and are cleared when it goes off. profile survives both states,
// so a later call can reuse the maker's text.
struct Roaming {
  std::mutex lock;
  bool on = false;
  std::string carrier;  // 3 characters
  std::string digits;   // 8 characters
  std::string profile;  // the text fetched last
};

Roaming& roaming() {
  // Built on first use and never deleted, so the mutex stays valid until the program ends.
  static Roaming* r = new Roaming;
  return *r;
}

struct Code {
  const char* from;
  const char* to;
};

// Linear search for an exact match. For example, "011" gives "MRX", while "012" gives `other`; the
// caller passes the key itself as `other`, so "012" stays "012".
const char* codeOf(const Code* table, size_t count, const std::string& key, const char* other) {
  for (size_t i = 0; i < count; ++i)
    if (key == table[i].from) return table[i].to;
  return other;
}

const Code kCarriers[] = {{"011", "MRX"}, {"016", "KTF"}, {"017", "STI"},
                          {"018", "HSP"}, {"019", "LGT"}, {"010", "010"}};
const Code kServices[] = {{"R4", "6"},   {"R5", "8"},   {"R6", "9"},    {"GSM", "A"},
                          {"GPRS", "B"}, {"EDGE", "C"}, {"WCDMA", "6"}, {"WCDMA HSDPA", "8"}};
const Code kHandsets[] = {{"PDA", "2"},  {"SmartPhone", "3"}, {"VMT", "4"},
                          {"DBDM", "7"}, {"PMP", "A"},        {"DigitalCamera", "B"}};

// A device-information value; empty when no line has it; false without the file.
bool info(const char* key, std::string* value) {
  char buffer[kTextBytes] = {};
  if (sysinfoValue(key, buffer, sizeof buffer) != VARN_SUCCESS) return false;
  *value = buffer;
  return true;
}

// A text of a maker's library (null-terminated within 512 bytes); false when
// the library or the function is missing.
template <typename Fn>
bool callLibrary(const WCHAR* library, const char* function, std::string* text, Fn&& more) {
  // `more` runs before FreeLibrary, so it can look up further functions in the same module. The
  // function is given one byte less than the zeroed buffer, so the text always keeps a terminator.
  HMODULE module = LoadLibraryW(library);
  if (!module) return false;
  using Get = int (*)(char*, int);
  auto get = reinterpret_cast<Get>(GetProcAddress(module, function));
  bool ok = get != nullptr;
  if (ok) {
    char buffer[kTextBytes] = {};
    get(buffer, sizeof buffer - 1);
    *text = buffer;
    ok = more(module, text);
  }
  FreeLibrary(module);
  return ok;
}

// Puts the six characters from the sixth on: the vendor and the model.
void markHandset(std::string* text, const char* vendor, const std::string& model) {
  // With vendor "LG" and model "SU210", "LGSU21045" is cut to "LGSU21". With model "AB" the mark
  // is "LGAB45". A text shorter than 11 characters is first padded with blanks.
  std::string mark = (vendor + model + "45").substr(0, 6);
  if (text->size() < 5 + mark.size()) text->resize(5 + mark.size(), ' ');
  text->replace(5, mark.size(), mark);
}

}  // namespace

void setRoamingState(bool on) {
  Roaming& r = roaming();
  std::lock_guard<std::mutex> g(r.lock);
  r.on = on;
  if (!on) {
    r.carrier.clear();
    r.digits.clear();
  }
}

int roamingProfileText(std::string* out) {
  std::string model = deviceModel();
  Roaming& r = roaming();
  std::string text;
  const char* vendor = "SS";
  if (model == "LG-SU210" || model == "X1i") {
    vendor = "LG";
    {
      std::lock_guard<std::mutex> g(r.lock);
      text = r.profile;
    }
    // The lock is not held while the library is called, so two threads may both fetch the text,
    // and the later write wins. A missing library returns 1 and leaves *out untouched.
    if (text.empty()) {
      const WCHAR* library = model == "X1i" ? u"htcWIPIRIL.dll" : u"lws_mp_ril.dll";
      if (!callLibrary(library, "OEM_GetUAString", &text, [](HMODULE, std::string*) { return true; })) return 1;
      std::lock_guard<std::mutex> g(r.lock);
      r.profile = text;
    }
  } else {
    // A roaming text needs the roaming network's bytes; without them it is kept but not used.
    bool complete = callLibrary(u"Kavlib.dll", "KavDOMESTICGetPROFILEURI", &text, [](HMODULE m, std::string* t) {
      // Only texts starting with "I10" are patched. The four bytes go to positions 1, 2, 25 and
      // 26, and any position past the end of the text is skipped. A missing KavRSIMGetIRM makes
      // the result incomplete.
      if (t->compare(0, 3, "I10") != 0) return true;
      using GetIrm = int (*)(char*, int);
      auto irm = reinterpret_cast<GetIrm>(GetProcAddress(m, "KavRSIMGetIRM"));
      if (!irm) return false;
      char bytes[4];
      if (irm(bytes, sizeof bytes) == 4) {
        const size_t at[] = {1, 2, 25, 26};
        for (int i = 0; i < 4; ++i)
          if (at[i] < t->size()) (*t)[at[i]] = bytes[i];
      }
      return true;
    });
    if (!text.empty()) {
      std::lock_guard<std::mutex> g(r.lock);
      r.profile = text;
    }
    if (!complete) return 1;
  }
  std::string handset;
  // A missing MODEL line is not a failure. The model is then empty, so the mark becomes, for
  // example, "SS45".
  if (!info("MODEL", &handset)) return VARN_FAILURE;
  markHandset(&text, vendor, handset);
  *out = text;
  return VARN_SUCCESS;
}

int deviceProfileString(char* buffer, int size) {
  if (!buffer || size < kMinimumBuffer) return VARN_ERR_BUFFER_SMALL;
  // The buffer must already hold a NUL-terminated text within its first `size` bytes, and the
  // profile is appended after it.
  const void* end = std::memchr(buffer, 0, static_cast<size_t>(size));
  if (!end) return VARN_ERR_BUFFER_SMALL;
  size_t held = static_cast<size_t>(static_cast<const char*>(end) - buffer);

  Roaming& r = roaming();
  bool roamingNow;
  {
    std::lock_guard<std::mutex> g(r.lock);
    roamingNow = r.on;
  }
  if (roamingNow) {
    bool cached;
    {
      std::lock_guard<std::mutex> g(r.lock);
      cached = !r.carrier.empty();
    }
    std::string text;
    if (!cached) {
      if (roamingProfileText(&text) != VARN_SUCCESS) return VARN_FAILURE;
      std::lock_guard<std::mutex> g(r.lock);
      // An empty text caches nothing, so the next call asks the libraries again, and this call
      // falls back to the subscriber number.
      if (!text.empty()) {
        r.carrier = text.substr(0, 3);
        // The digits are the 8 characters from position 25, fewer if the text ends sooner.
        r.digits = text.size() > 25 ? text.substr(25, 8) : std::string();
      }
    }
  }
  char minText[kMinBytes] = {};
  if (readStringSetting("MIN", minText, sizeof minText) != VARN_SUCCESS) return VARN_FAILURE;
  std::string min = minText;

  std::string carrier, digits;
  {
    std::lock_guard<std::mutex> g(r.lock);
    // Roaming is checked again here, because setRoamingState may have turned it off since the
    // first check.
    if (r.on && !r.carrier.empty()) {
      carrier = r.carrier;
      digits = r.digits;
    }
  }
  // With MIN "0111234567" (10 characters), the carrier is "MRX" and the digits are "0"+"1234567".
  // With "01612345678", the carrier is "KTF" and the digits are "12345678". A MIN of 3 characters
  // or fewer gives no digits.
  if (carrier.empty()) {
    std::string head = min.substr(0, 3);
    carrier = codeOf(kCarriers, sizeof kCarriers / sizeof *kCarriers, head, head.c_str());
    if (min.size() == 10)
      digits = "0" + min.substr(3, 7);
    else if (min.size() > 3)
      digits = min.substr(3, 8);
  }

  std::string service, handset, vendor, text;
  if (!info("SERVICE_TYPE", &service) || !info("MODEL_TYPE", &handset) || !info("VENDOR", &vendor)) return VARN_FAILURE;
  text = carrier;
  text += codeOf(kServices, sizeof kServices / sizeof *kServices, service, "6");
  text += codeOf(kHandsets, sizeof kHandsets / sizeof *kHandsets, handset, "3");
  // Any vendor that is not exactly two characters becomes two blanks, so the fields after it keep
  // their positions.
  text += vendor.size() == 2 ? vendor : "  ";
  for (const char* key : {"MODEL", "BROWSER_TYPE", "VERSION", "SCREEN_WIDTH", "SCREEN_HEIGHT", "SCREEN_COLUMN",
                          "SCREEN_ROW", "COLOR_DEPTH"}) {
    std::string value;
    if (!info(key, &value)) return VARN_FAILURE;
    // A version such as "1.07.00" becomes "10700".
    if (std::strcmp(key, "VERSION") == 0) value.erase(std::remove(value.begin(), value.end(), '.'), value.end());
    text += value;
  }
  text += digits;
  text += ";;;;05;0450";
  // Nothing is written unless the held text, the profile and a terminator all fit, so a refused
  // buffer keeps its original text.
  if (held + text.size() + 1 > static_cast<size_t>(size)) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer + held, text.c_str(), text.size() + 1);
  return VARN_SUCCESS;
}

}  // namespace varn
