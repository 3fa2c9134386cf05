// Setting maps: where each handset setting lives on this model, read afresh
// for every use, and the value mappings between the platform and the registry.
#include "status_setting_map.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "regext.h"
#include "status_model_file.h"
#include "status_radio.h"
#include "text_convert.h"
#include "varn_types.h"

namespace varn {

namespace {

// Parses per-model setting map files and turns registry values into platform values and back.
// loadSettingFile reads the model's file into a fresh SettingRecord, which parseSettingMap fills
// line by line, and loadMap also requires the declared type. The DWORD getter and setter load the
// map on every call and pass values through mapReadValue or mapWrittenValue. Those apply mask,
// value list, boolean or on/off forms, clamping and scaling, in opposite orders. String settings
// are copied as they are, except radio-backed ones on two models and numbers stored with a leading
// 821.
constexpr size_t kStringChars = 1024;

bool beginsNoCase(const std::string& text, const char* word) {
  size_t n = std::strlen(word);
  return text.size() >= n && strncasecmp(text.c_str(), word, n) == 0;
}

std::u16string wide(const std::string& text) {
  WideText w = wideFromNarrow(text.c_str());
  return w ? std::u16string(w.get()) : std::u16string();
}

// Parses leading decimal digits. Text that is not a number gives 0, and a negative number wraps to
// a large unsigned value.
uint32_t decimal(const std::string& text) { return static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// Accepts exactly "0x" or "0X" followed by eight hex digits, such as 0x0000FF00. Anything else
// leaves out untouched.
bool hexWord(const std::string& text, uint32_t* out) {
  if (text.size() != 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  if (text.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) return false;
  *out = static_cast<uint32_t>(std::strtoul(text.c_str() + 2, nullptr, 16));
  return true;
}

// One value-list entry: "decimal:0xHHHHHHHH".
bool listEntry(const std::string& entry, uint32_t* platform, uint32_t* stored) {
  size_t colon = entry.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  *platform = decimal(entry.substr(0, colon));
  return hexWord(entry.substr(colon + 1), stored);
}

// Reads one line into the record; false when the reading of the file ends here.
bool parseLine(const std::string& line, SettingRecord* r) {
  // Skips the keyword and one separator character, so "SubKey=Foo" gives "Foo". A line no longer
  // than the keyword gives an empty text.
  auto valueAfter = [&](const char* word) {
    return line.size() > std::strlen(word) ? line.substr(std::strlen(word) + 1) : std::string();
  };
  if (beginsNoCase(line, "HKEY")) {
    std::string v = valueAfter("HKEY");
    // Only these two roots are accepted. Any other value stops the reading of the file and keeps
    // what earlier lines set.
    if (beginsNoCase(v, "HKEY_LOCAL_MACHINE"))
      r->root = HKEY_LOCAL_MACHINE;
    else if (beginsNoCase(v, "HKEY_CURRENT_USER"))
      r->root = HKEY_CURRENT_USER;
    else
      return false;
  } else if (beginsNoCase(line, "SubKey")) {
    r->keyPath = wide(valueAfter("SubKey"));
  } else if (beginsNoCase(line, "ValueName")) {
    r->valueName = wide(valueAfter("ValueName"));
  } else if (beginsNoCase(line, "Type")) {
    std::string v = valueAfter("Type");
    if (v == "DWORD") r->type = SettingType::Dword;
    // Any other type text leaves the type as it was.
    if (v == "STRING") r->type = SettingType::String;
  } else if (beginsNoCase(line, "Mask") && line.size() > 5) {
    // The length check requires at least one character after the separator. A malformed mask keeps
    // the previous mask.
    hexWord(valueAfter("Mask"), &r->mask);
  } else if (beginsNoCase(line, "Min") && line.size() > 4) {
    r->minimum = decimal(valueAfter("Min"));
  } else if (beginsNoCase(line, "Max") && line.size() > 4) {
    r->maximum = decimal(valueAfter("Max"));
  } else if (beginsNoCase(line, "On") && line.size() > 3) {
    std::string v = valueAfter("On");
    // "On=+" makes the setting boolean; any other value is the stored value that reads as 1.
    if (v == "+")
      r->boolean = true;
    else
      r->onValue = decimal(v);
  } else if (beginsNoCase(line, "Off") && line.size() > 4) {
    r->offValue = decimal(valueAfter("Off"));
  } else if (beginsNoCase(line, "ValueList") && line.size() > 10) {
    std::string v = valueAfter("ValueList");
    size_t start = 0;
    // Splits on commas and skips empty pieces. For example, "0:0x00000000,,1:0x00000001" gives two
    // entries.
    while (start <= v.size()) {
      size_t comma = v.find(',', start);
      if (comma == std::string::npos) comma = v.size();
      if (comma > start) r->valueList.push_back(v.substr(start, comma - start));
      start = comma + 1;
    }
  }
  // Lines that match no keyword, blank ones included, are ignored.
  return true;
}

bool loadMap(const char* name, SettingType type, SettingRecord* record) {
  return loadSettingFile(name, record) && record->type == type;
}

}  // namespace

bool parseSettingMap(const std::string& text, SettingRecord* record) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Drops the carriage return of CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (!parseLine(line, record)) break;
  }
  // Valid only with a root, a key path and a type. Value name, mask and the rest may stay unset.
  return record->root && !record->keyPath.empty() && record->type != SettingType::None;
}

// The record is reset first, so a failed load leaves no fields from an earlier one.
bool loadSettingFile(const char* name, SettingRecord* record) {
  *record = SettingRecord{};
  std::string text;
  if (!name || readModelFile(std::string(name) + ".ss", &text) != ModelFile::Read) return false;
  return parseSettingMap(text, record);
}

uint32_t mapReadValue(const SettingRecord& r, uint32_t v, int32_t scale) {
  // The mask selects bits of the stored value. shift is never set by the parser, so it stays 0
  // unless set in code.
  if (r.mask) v = (v & r.mask) >> r.shift;
  for (const auto& entry : r.valueList) {
    uint32_t platform, stored;
    // The first entry whose stored part equals the value replaces it with its platform part.
    if (listEntry(entry, &platform, &stored) && stored == v) {
      v = platform;
      break;
    }
  }
  if (r.boolean) return v != 0 ? 1 : 0;
  // With an on or off value set, only exactly onValue reads as 1; offValue itself is never
  // compared.
  if (r.onValue || r.offValue) return v == r.onValue ? 1 : 0;
  // Minimum and maximum clamp only when non-zero. The maximum is not checked once the minimum has
  // applied.
  if (r.minimum && v < r.minimum)
    v = r.minimum;
  else if (r.maximum && v > r.maximum)
    v = r.maximum;
  // Multiplies by the integer ratio: maximum 5 and scale 100 turn 3 into 60. A scale not above the
  // maximum leaves the value as it is.
  if (scale > 0 && r.maximum && static_cast<uint32_t>(scale) > r.maximum) v *= static_cast<uint32_t>(scale) / r.maximum;
  return v;
}

uint32_t mapWrittenValue(const SettingRecord& r, uint32_t v, int32_t scale, bool haveCurrent, uint32_t current) {
  // Reverses the read scaling. Minimum 1, maximum 5 and scale 100 give range 4 and step 25, so 60
  // becomes 1 + 2 = 3. A zero range or step gives the minimum.
  if (scale > 0 && r.maximum && static_cast<uint32_t>(scale) > r.maximum) {
    uint32_t range = r.maximum - r.minimum;
    uint32_t step = range ? static_cast<uint32_t>(scale) / range : 0;
    v = step ? r.minimum + v / step : r.minimum;
  }
  // Unlike reading, the minimum applies even when it is 0, and clamping comes before the value
  // list.
  if (r.maximum && v > r.maximum)
    v = r.maximum;
  else if (v < r.minimum)
    v = r.minimum;
  for (const auto& entry : r.valueList) {
    uint32_t platform, stored;
    if (listEntry(entry, &platform, &stored) && platform == v) {
      v = stored;
      break;
    }
  }
  // A boolean is written as 1 only for exactly 1.
  if (r.boolean) v = v == 1 ? 1 : 0;
  // When the current value could be read, its bits outside the mask are kept. Mask 0xF0, value
  // 0x30 and current 0x1A5 give 0x135.
  if (r.mask && r.mask != 0xFFFFFFFFu && haveCurrent) v = (r.mask & (v << r.shift)) | (current & ~r.mask);
  return v;
}

int getSettingValue(const char* name, int32_t* value, int32_t scale) {
  SettingRecord r;
  // A missing map, or one that is not DWORD, gives the no-setting code rather than a registry
  // failure.
  if (!loadMap(name, SettingType::Dword, &r)) return VARN_ERR_NO_SETTING;
  DWORD stored = 0;
  if (RegistryGetDWORD(r.root, r.keyPath.c_str(), r.valueName.c_str(), &stored) != S_OK) return VARN_FAILURE;
  *value = static_cast<int32_t>(mapReadValue(r, stored, scale));
  return VARN_SUCCESS;
}

int setSettingValue(const char* name, int32_t value, int32_t scale) {
  SettingRecord r;
  if (!loadMap(name, SettingType::Dword, &r)) return VARN_ERR_NO_SETTING;
  DWORD current = 0;
  // A failed read only turns off the mask merge; the write is still attempted.
  bool haveCurrent = RegistryGetDWORD(r.root, r.keyPath.c_str(), r.valueName.c_str(), &current) == S_OK;
  DWORD stored = mapWrittenValue(r, static_cast<uint32_t>(value), scale, haveCurrent, current);
  return RegistrySetDWORD(r.root, r.keyPath.c_str(), r.valueName.c_str(), stored) == S_OK ? VARN_SUCCESS : VARN_FAILURE;
}

int readStringSetting(const char* name, char* buffer, int size) {
  if (!name || !buffer) return VARN_ERR_INVALID;
  std::string model = deviceModel();
  // On these models, MIN and IMSI come from the radio instead of a map.
  bool radioNumber = model == "HTC HD2 T8585" && std::strcmp(name, "MIN") == 0;
  bool radioIdentity = (model == "HTC HD2 T8585" || model == "LG-SU210") && std::strcmp(name, "IMSI") == 0;
  if (radioNumber || radioIdentity)
    return radioQuery(radioNumber ? RadioQuery::Number : RadioQuery::Identity, buffer, size);
  SettingRecord r;
  if (!loadMap(name, SettingType::String, &r)) return VARN_ERR_NO_SETTING;
  // Room for 1024 wide characters. The narrowed text is checked against the caller's size before
  // anything is copied.
  std::u16string stored(kStringChars, u'\0');
  if (RegistryGetString(r.root, r.keyPath.c_str(), r.valueName.c_str(), &stored[0], kStringChars) != S_OK)
    return VARN_FAILURE;
  NarrowText text = narrowFromWide(stored.c_str());
  if (!text) return VARN_FAILURE;
  size_t length = std::strlen(text.get());
  if (size < 0 || length + 1 > static_cast<size_t>(size)) return VARN_ERR_BUFFER_SMALL;
  // Numbers kept in the international form read as national ones.
  const char* from = text.get();
  // For example, 821012345678 (12 bytes) is written as 01012345678 (11 bytes). Copying length - 2
  // bytes from after "821" carries the zero along.
  if (std::strncmp(from, "821", 3) == 0) {
    std::memcpy(buffer, "01", 2);
    std::memcpy(buffer + 2, from + 3, length - 2);
  } else {
    std::memcpy(buffer, from, length + 1);
  }
  return VARN_SUCCESS;
}

int writeStringSetting(const char* name, const char* text) {
  if (!name || !text) return VARN_ERR_INVALID;
  SettingRecord r;
  if (!loadMap(name, SettingType::String, &r)) return VARN_ERR_NO_SETTING;
  WideText w = wideFromNarrow(text);
  if (!w) return VARN_FAILURE;
  return RegistrySetString(r.root, r.keyPath.c_str(), r.valueName.c_str(), w.get()) == S_OK ? VARN_SUCCESS
                                                                                            : VARN_FAILURE;
}

}  // namespace varn
