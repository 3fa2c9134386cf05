// Setting maps: per-model files ("/system/<model>/<name>.ss") that place each handset setting in the registry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ce_registry.h"

namespace varn {

enum class SettingType { None = 0, Dword = 1, String = 2 };

struct SettingRecord {
  HKEY root = nullptr;
  std::u16string keyPath;
  std::u16string valueName;
  SettingType type = SettingType::None;
  uint32_t mask = 0;
  uint32_t shift = 0;  // no line sets it
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  uint32_t onValue = 0;
  uint32_t offValue = 0;
  bool boolean = false;
  std::vector<std::string> valueList;  // "decimal:0xHHHHHHHH" entries
};

// Parses one map file's text into the record: true when root, key path and type were set.
bool parseSettingMap(const std::string& text, SettingRecord* record);
// Loads "<name>.ss" of the running model: true when valid.
bool loadSettingFile(const char* name, SettingRecord* record);

// DWORD maps: 1, -1 (registry), -6 (map missing or not DWORD).
int getSettingValue(const char* name, int32_t* value, int32_t scale);
int setSettingValue(const char* name, int32_t value, int32_t scale);
// The value mappings alone, for a loaded record.
uint32_t mapReadValue(const SettingRecord& record, uint32_t stored, int32_t scale);
uint32_t mapWrittenValue(const SettingRecord& record, uint32_t value, int32_t scale, bool haveCurrent,
                         uint32_t current);

// STRING maps: 1, -1, -6, -9 (null argument), -18 (the text and its zero do not fit).
int readStringSetting(const char* name, char* buffer, int size);
int writeStringSetting(const char* name, const char* text);

}  // namespace varn
