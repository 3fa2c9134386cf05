// The system status table. A key's value is one 32-bit word, two words or
// a text record {word, word, text}; every layout is checked against the
// caller's size before it is read or written.
#include "status_keys.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "devinfo_system.h"
#include "regext.h"
#include "soundfile.h"
#include "status_password.h"
#include "status_power.h"
#include "status_ringtones.h"
#include "status_setting_map.h"
#include "status_state.h"
#include "text_convert.h"
#include "usersettings.h"
#include "varn_types.h"
#include "window_bind.h"

namespace varn {

namespace {

// Text records carry their text after two 32-bit words, so it starts at byte 8.
constexpr int kTextAt = 8;
// Room for one text field of a record, including its zero; CurrentBell places its second text at 8
// + 256.
constexpr int kTextBytes = 256;
constexpr int kScaled = 100;

struct In {
  const uint8_t* data;
  int size;
};
struct Out {
  uint8_t* data;
  int size;
};

// Copies with memcpy, so the value needs no alignment; a value too short for the word gives false
// and leaves out unchanged.
bool word(const In& in, int at, int32_t* out) {
  if (in.size < at + 4) return false;
  std::memcpy(out, in.data + at, 4);
  return true;
}

// A zero-terminated text that lies inside the value.
const char* text(const In& in, int at, int room) {
  if (in.size <= at) return nullptr;
  // Measured from `at` so that a size near the largest int cannot overflow.
  int length = in.size - at < room ? in.size - at : room;
  // Accepts the text only when its zero lies within min(size - at, room) bytes; for example, size
  // 20, at 8 and room 256 searches 12 bytes.
  const void* zero = std::memchr(in.data + at, 0, static_cast<size_t>(length));
  return zero ? reinterpret_cast<const char*>(in.data + at) : nullptr;
}

// Writes one word, or two when second is given, at the start of the value after checking the
// caller's size.
int putWords(Out& out, int32_t first, const int32_t* second = nullptr) {
  int need = second ? 8 : 4;
  if (out.size < need) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(out.data, &first, 4);
  if (second) std::memcpy(out.data + 4, second, 4);
  return VARN_SUCCESS;
}

// Writes only the text part at byte 8 and leaves the two leading words as the caller sent them;
// for example, a 5-character text needs at least 14 bytes.
int putText(Out& out, const std::string& s) {
  if (out.size < kTextAt + static_cast<int>(s.size()) + 1) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(out.data + kTextAt, s.c_str(), s.size() + 1);
  return VARN_SUCCESS;
}

// A failed read passes its code through unchanged and writes nothing.
int number(Out& out, int rc, int32_t value) { return rc == VARN_SUCCESS ? putWords(out, value) : rc; }

// A value that a read gives through its pointer, once the read has run.
int numberOf(Out& out, int (*read)(int32_t*)) {
  int32_t v = 0;
  int rc = read(&v);
  return number(out, rc, v);
}

// Passes scale through to the setting map; rows use 0 or kScaled (100).
int readMap(Out& out, const char* name, int32_t scale) {
  int32_t v = 0;
  int rc = getSettingValue(name, &v, scale);
  return number(out, rc, v);
}

int writeMap(const In& in, const char* name, int32_t scale) {
  int32_t v;
  if (!word(in, 0, &v)) return VARN_ERR_INVALID;
  return setSettingValue(name, v, scale);
}

// Reads of a setting map named like the key.
#define MAP_READ(name, scale) [](Out& o) { return readMap(o, name, scale); }
// The lambdas capture nothing, so they convert to the plain function pointers that Row holds.
#define MAP_WRITE(name, scale) [](const In& i) { return writeMap(i, name, scale); }

// The text of a listed result: the text record's text.
int textResult(Out& out, int rc, const std::string& s) { return rc == VARN_SUCCESS ? putText(out, s) : rc; }

// Gives 0 when the value is shorter than one word.
int32_t firstWord(const In& in) {
  int32_t v = 0;
  word(in, 0, &v);
  return v;
}

// Manner mode: the sound of all events is vibration.
int mannerMode(Out& out) {
  SNDFILEINFO info{};
  if (FAILED(SndGetSound(SND_EVENT_ALL, &info))) return VARN_SUCCESS;
  return putWords(out, info.sstType == SND_SOUNDTYPE_VIBRATE ? 1 : 0);
}

int setMannerMode(int32_t on) {
  SNDFILEINFO info{};
  if (FAILED(SndGetSound(SND_EVENT_ALL, &info))) return VARN_FAILURE;
  // Value 1 selects vibration, and any other value selects sound on.
  info.sstType = on == 1 ? SND_SOUNDTYPE_VIBRATE : SND_SOUNDTYPE_ON;
  return SUCCEEDED(SndSetSound(SND_EVENT_ALL, &info, TRUE)) ? VARN_SUCCESS : VARN_FAILURE;
}

// A failed sound query counts as manner mode off.
int mannerModeValue() {
  SNDFILEINFO info{};
  return SUCCEEDED(SndGetSound(SND_EVENT_ALL, &info)) && info.sstType == SND_SOUNDTYPE_VIBRATE ? 1 : 0;
}

// Stores 0 for any value other than 1, and also when the current value cannot be read. For 1, a
// stored 1 stays as it is; otherwise it stores 2 while manner mode is on and 1 when it is off.
int setEffectAbsent(const In& in) {
  int32_t v;
  if (!word(in, 0, &v)) return VARN_ERR_INVALID;
  if (v != 1) return setSettingValue("Effect_Absent", 0, 0);
  int32_t current = 0;
  if (getSettingValue("Effect_Absent", &current, 0) != VARN_SUCCESS) return setSettingValue("Effect_Absent", 0, 0);
  if (current == 1) return VARN_SUCCESS;
  return setSettingValue("Effect_Absent", mannerModeValue() == 1 ? 2 : 1, 0);
}

struct Pattern {
  const char* name;
  const char* pattern;
};
// Each name maps to a stored pattern text in both directions; the reads and writes below match
// whole strings only.
const Pattern kPatterns[] = {{"ring", "apw3r"},
                             {"vibration", "av3w3r"},
                             {"silent", "a"},
                             {"ring_and_vibration", "av0pw3r"},
                             {"ring_after_vibration", "v3w3apw3r"},
                             {"gradually", "c50apw3c150r"},
                             {"once", "p"}};

// A pattern that matches no entry reads as an empty name.
int bellType(Out& out) {
  char stored[kTextBytes] = {};
  int rc = readStringSetting("BellType", stored, sizeof stored);
  // A stored text too long for any pattern is simply not one of them.
  if (rc == VARN_ERR_BUFFER_SMALL)
    stored[0] = 0;
  else if (rc != VARN_SUCCESS)
    return rc;
  std::string name;
  for (const auto& p : kPatterns)
    if (std::strcmp(p.pattern, stored) == 0) name = p.name;
  return putText(out, name);
}

int setBellType(const In& in) {
  // The name may fill the rest of the value; an unknown name writes an empty pattern.
  const char* name = text(in, kTextAt, in.size);
  if (!name) return VARN_ERR_INVALID;
  const char* pattern = "";
  for (const auto& p : kPatterns)
    if (std::strcmp(p.name, name) == 0) pattern = p.pattern;
  return writeStringSetting("BellType", pattern);
}

// Reads the category and the index of a text record given for reading.
void position(const Out& out, int32_t* category, int32_t* index) {
  *category = *index = 0;
  // For reads of text records, the caller's buffer carries the category and index as input; a
  // missing word reads as 0.
  if (out.size >= 4) std::memcpy(category, out.data, 4);
  if (out.size >= 8) std::memcpy(index, out.data + 4, 4);
}

int bellCountKey(Out& out) {
  int32_t category, index;
  position(out, &category, &index);
  // The count overwrites the first word, where the category came in.
  return putWords(out, bellCount(category));
}

int bellText(Out& out, int (*find)(int32_t, int32_t, std::string*)) {
  int32_t category, index;
  position(out, &category, &index);
  std::string s;
  return textResult(out, find(category, index, &s), s);
}

int addBellKey(const In& in) {
  const char* path = text(in, kTextAt, in.size);
  // The first word must be 0, and the path must end inside the value.
  if (!path || firstWord(in) != 0) return VARN_FAILURE;
  return addBell(path);
}

int removeBellKey(const In& in) {
  int32_t category, index;
  if (!word(in, 0, &category) || !word(in, 4, &index)) return VARN_ERR_INVALID;
  return removeBell(category, index);
}

int currentBellKey(const In& in) {
  // Each text must end within its own 256-byte field: the path at byte 8 and the name at byte 264.
  const char* path = text(in, kTextAt, kTextBytes);
  const char* name = text(in, kTextAt + kTextBytes, kTextBytes);
  if (!path || !name) return VARN_ERR_INVALID;
  return setCurrentBell(path, name);
}

int confirmPasswordKey(const In& in) {
  const char* password = text(in, kTextAt, in.size);
  return password ? confirmPassword(password) : VARN_FAILURE;
}

int language(Out& out) {
  LANGID id = GetUserDefaultUILanguage();
  // Reports LANGID 1033 as 1, 1042 as 0 and any other language as -1.
  return putWords(out, id == 1033 ? 1 : id == 1042 ? 0 : -1);
}

int setLanguage(const In& in) {
  int32_t v;
  if (!word(in, 0, &v)) return VARN_ERR_INVALID;
  // Values other than 0 and 1 pass 0 to the system.
  LANGID id = v == 0 ? 1042 : v == 1 ? 1033 : 0;
  return SetUserDefaultUILanguage(id) ? VARN_SUCCESS : VARN_FAILURE;
}

// Tries the stored setting first, writing straight into the text part; only VARN_FAILURE falls
// back to the desktop wallpaper in the registry, so a buffer that is too small is returned as is.
int backgroundImage(Out& out) {
  // The text needs at least one byte after the two words.
  if (out.size <= kTextAt) return VARN_ERR_BUFFER_SMALL;
  char* into = reinterpret_cast<char*>(out.data + kTextAt);
  int rc = readStringSetting("BackgroundImage", into, out.size - kTextAt);
  if (rc != VARN_FAILURE) return rc;
  WCHAR wallpaper[kTextBytes] = {};
  if (RegistryGetString(HKEY_CURRENT_USER, u"ControlPanel\\Desktop", u"wallpaper", wallpaper, kTextBytes) != S_OK)
    return VARN_FAILURE;
  NarrowText n = narrowFromWide(wallpaper);
  return n ? putText(out, n.get()) : VARN_FAILURE;
}

// Reports 1 when the bit is set in the state value, and 0 otherwise.
int stateBit(Out& out, StateValue which, uint32_t bit) {
  uint32_t v = 0;
  if (!readStateValue(which, &v)) return VARN_FAILURE;
  return putWords(out, (v & bit) ? 1 : 0);
}

int setVibration(const In& in) {
  int32_t manner, strength;
  if (!word(in, 0, &manner) || !word(in, 4, &strength)) return VARN_ERR_INVALID;
  // Each call comes before && ok, so all four writes run even after one fails, and any failure
  // gives VARN_FAILURE.
  bool ok = setMannerMode(manner) == VARN_SUCCESS;
  ok = setSettingValue("TouchType2", manner, 0) == VARN_SUCCESS && ok;
  ok = setSettingValue("TouchVibration", strength, kScaled) == VARN_SUCCESS && ok;
  ok = setSettingValue("Vibration", strength, kScaled) == VARN_SUCCESS && ok;
  return ok ? VARN_SUCCESS : VARN_FAILURE;
}

// Audio path codes: A (play, phone), B (recording), C (microphone).
int32_t audioCode(int32_t whenFirst, int32_t second0, int32_t second1) {
  // When whenFirst is nonzero and audiopath1 is 1, the result is whenFirst. Otherwise audiopath2
  // decides: 0 gives second0, 1 gives second1, and any other or unreadable value gives 1. For
  // example, AudioMicPath with audiopath1 = 0 and audiopath2 = 1 gives 1024.
  int32_t first = 0, second = -1;
  if (whenFirst && getSettingValue("audiopath1", &first, 0) == VARN_SUCCESS && first == 1) return whenFirst;
  if (getSettingValue("audiopath2", &second, 0) != VARN_SUCCESS) return 1;
  return second == 0 ? second0 : second == 1 ? second1 : 1;
}

int policyLcdDim(Out& out) {
  int32_t v = 0;
  int rc = getSettingValue("PolicyLCDDim", &v, 0);
  // A stored 0 is reported as -1.
  return number(out, rc, v == 0 ? -1 : v);
}

int powerRead(Out& out, PowerFlag which) {
  int32_t v = 0;
  int rc = powerStateIs(which, &v);
  return number(out, rc, v);
}

int powerWrite(const In& in, PowerFlag which) {
  int32_t v;
  if (!word(in, 0, &v)) return VARN_ERR_INVALID;
  return setPowerState(which, v);
}

using Read = int (*)(Out&);
using Write = int (*)(const In&);

// Null read or write pointers mark the missing operation, and the table code answers that with
// -16.
struct Row {
  const char* category;
  const char* key;
  Read read;
  Write write;
};

const Row kRows[] = {
    {"DEV_SETTING", "MannerMode", mannerMode,
     [](const In& i) {
       int32_t v;
       return word(i, 0, &v) ? setMannerMode(v) : VARN_ERR_INVALID;
     }},
    {"DEV_SETTING", "Effect_Absent", MAP_READ("Effect_Absent", 0), setEffectAbsent},
    {"DEV_SETTING", "TouchType",
     [](Out& o) {
       int32_t first = 0, second = 0;
       int rc = getSettingValue("TouchType1", &first, 0);
       if (rc == VARN_SUCCESS) rc = getSettingValue("TouchType2", &second, 0);
       return rc == VARN_SUCCESS ? putWords(o, first, &second) : rc;
     },
     nullptr},
    {"DEV_SETTING", "TouchVolume", MAP_READ("TouchVolume", kScaled), MAP_WRITE("TouchVolume", kScaled)},
    {"DEV_SETTING", "TouchVibration", MAP_READ("TouchVibration", kScaled), MAP_WRITE("TouchVibration", kScaled)},
    {"DEV_SETTING", "BellType", bellType, setBellType},
    {"DEV_SETTING", "BellVolume", MAP_READ("BellVolume", kScaled), nullptr},
    {"DEV_SETTING", "BellCategoryCount", [](Out& o) { return putWords(o, 2); }, nullptr},
    {"DEV_SETTING", "BellCategoryName",
     [](Out& o) {
       int32_t category, index;
       position(o, &category, &index);
       return putText(o, category == 0 ? "Default" : "User");
     },
     nullptr},
    {"DEV_SETTING", "BellCount", bellCountKey, nullptr},
    {"DEV_SETTING", "BellName", [](Out& o) { return bellText(o, bellName); }, nullptr},
    {"DEV_SETTING", "BellPath", [](Out& o) { return bellText(o, bellPath); }, nullptr},
    {"DEV_SETTING", "AddBell", nullptr, addBellKey},
    {"DEV_SETTING", "RemoveBell", nullptr, removeBellKey},
    {"DEV_SETTING", "CurrentBell", nullptr, currentBellKey},
    {"DEV_SETTING", "CurrentBellCategory", [](Out& o) { return numberOf(o, currentBellCategory); }, nullptr},
    {"DEV_SETTING", "CurrentBellName",
     [](Out& o) {
       std::string s;
       return textResult(o, currentBellName(&s), s);
     },
     nullptr},
    {"DEV_SETTING", "CurrentBellPath",
     [](Out& o) {
       std::string s;
       return textResult(o, currentBellPath(&s), s);
     },
     nullptr},
    {"DEV_PASSWORD", "ConfirmPassword", nullptr, confirmPasswordKey},
    {"DEV_HANDSET", "Language", language, setLanguage},
    {"DEV_HANDSET", "BackgroundImage", backgroundImage, nullptr},
    {"DEV_HANDSET", "Wifi", [](Out& o) { return stateBit(o, StateValue::Wifi, kWifiPowered); }, nullptr},
    {"DEV_HANDSET", "phone", MAP_READ("phone", 0), nullptr},
    {"DEV_SOUND", "Vibration", nullptr, setVibration},
    {"DEV_SOUND", "AudioPlayPath", [](Out& o) { return putWords(o, audioCode(32, 8, 4)); }, nullptr},
    {"DEV_SOUND", "AudioPhonePath", [](Out& o) { return putWords(o, audioCode(32, 8, 4)); }, nullptr},
    {"DEV_SOUND", "AudioRecPath", [](Out& o) { return putWords(o, audioCode(0, 0x40000, 0x20000)); }, nullptr},
    {"DEV_SOUND", "AudioMicPath", [](Out& o) { return putWords(o, audioCode(4096, 512, 1024)); }, nullptr},
    {"DEV_POWER", "PolicyLCDDim", policyLcdDim,
     [](const In& i) {
       int32_t v;
       return word(i, 0, &v) ? backlightPolicy(v) : VARN_ERR_INVALID;
     }},
    {"DEV_POWER", "LCDDim", [](Out& o) { return numberOf(o, backlightDimmed); },
     [](const In& i) {
       int32_t dim, force;
       return word(i, 0, &dim) && word(i, 4, &force) ? dimBacklight(dim, force) : VARN_ERR_INVALID;
     }},
    {"DEV_POWER", "LCDBrightness", MAP_READ("LCDBrightness", 0), MAP_WRITE("LCDBrightness", kScaled)},
    {"DEV_POWER", "LCDOff", [](Out& o) { return powerRead(o, PowerFlag::Off); },
     [](const In& i) { return powerWrite(i, PowerFlag::Off); }},
    {"DEV_POWER", "PhoneSleep", [](Out& o) { return powerRead(o, PowerFlag::Sleeping); },
     [](const In& i) { return powerWrite(i, PowerFlag::Sleeping); }},
    {"DEV_POWER", "PhoneWakeup", [](Out& o) { return powerRead(o, PowerFlag::Awake); },
     [](const In& i) { return powerWrite(i, PowerFlag::Awake); }},
    {"DEV_POWER", "BatteryLevel", [](Out& o) { return numberOf(o, batteryLevel); }, nullptr},
    {"DEV_POWER", "PolicyPhoneSleep", [](Out& o) { return numberOf(o, phoneSleepPolicy); },
     [](const In& i) {
       int32_t v;
       return word(i, 0, &v) ? setPhoneSleepPolicy(v) : VARN_ERR_INVALID;
     }},
    {"DEV_PHONE", "Roaming", [](Out& o) { return stateBit(o, StateValue::PhoneStatus, kPhoneRoaming); }, nullptr},
};

#undef MAP_READ
#undef MAP_WRITE

const char kSystem[] = "DEV_SYSTEM";

// The row of the key; null with -9 (unknown category) or -16 (unknown key) in `error`.
const Row* findRow(const char* category, const char* key, int* error) {
  // Scans every row, so a category counts as known when any row has it.
  bool knownCategory = false;
  for (const auto& row : kRows) {
    if (std::strcmp(row.category, category) != 0) continue;
    knownCategory = true;
    if (std::strcmp(row.key, key) == 0) return &row;
  }
  *error = knownCategory ? VARN_ERR_NOT_SUPPORTED : VARN_ERR_INVALID;
  return nullptr;
}

}  // namespace

int getSystemStatus(const char* category, const char* key, void* value, int size) {
  int error = 0;
  if (const Row* row = findRow(category, key, &error)) {
    Out out{static_cast<uint8_t*>(value), size};
    return row->read ? row->read(out) : VARN_ERR_NOT_SUPPORTED;
  }
  // DEV_SYSTEM has no rows, so its reads always arrive here after findRow has failed.
  if (std::strcmp(category, kSystem) == 0) return systemStatusValue(key, static_cast<char*>(value), size);
  return error;
}

int setSystemStatus(const char* category, const char* key, const void* value, int size) {
  In in{static_cast<const uint8_t*>(value), size};
  if (std::strcmp(category, "SIP_ONOFF") == 0) {
    int32_t window, flag;
    // Acts only when both words are present, and only the low byte of the flag counts, so 0x100
    // reads as false.
    if (word(in, 0, &window) && word(in, 4, &flag))
      setSoftKeyboard(static_cast<TWIN_Handle>(window), (flag & 0xFF) != 0);
    return VARN_ERR_INVALID;
  }
  int error = 0;
  // Writes go only through the row's write function.
  if (const Row* row = findRow(category, key, &error)) return row->write ? row->write(in) : VARN_ERR_NOT_SUPPORTED;
  // Every DEV_SYSTEM key is read-only, so every write to it gives -16.
  return std::strcmp(category, kSystem) == 0 ? VARN_ERR_NOT_SUPPORTED : error;
}

}  // namespace varn
