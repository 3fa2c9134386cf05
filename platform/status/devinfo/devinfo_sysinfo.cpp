// The model's device information file. Each value is the rest of the first
// line that begins with its name, blanks trimmed.
#include "devinfo_sysinfo.h"

#include <cstdio>
#include <cstring>

#include "status_model_file.h"
#include "status_text.h"
#include "varn_types.h"

namespace varn {

namespace {

struct KeyName {
  const char* key;
  const char* name;
};

// Each name includes its "=", so a name never matches a longer name that shares its start.
const KeyName kNames[] = {
    {"VENDOR", "VENDOR="},
    {"MODEL", "MODEL_CODE="},
    {"MODEL_NAME", "MODEL_NAME="},
    {"MODEL_TYPE", "TYPE="},
    {"SCREEN_WIDTH", "WIDTH="},
    {"SCREEN_HEIGHT", "HEIGHT="},
    {"SCREEN_COLUMN", "COLUMN="},
    {"SCREEN_ROW", "ROW="},
    {"COLOR_DEPTH", "COLOR_DEPTH="},
    {"VERSION", "VERSION="},
    {"SERVICE_TYPE", "TELE_SERVICE="},
    {"BROWSER_TYPE", "BROWSER_TYPE="},
    {"PROVIDER", "PROVIDER="},
    {"CODEC_LIST", "CODEC_LIST="},
};

const char kFile[] = "sysinfo.xml";
const char kPlatformVersion[] = "Ver 1.07.00 Rev 1.00.00";

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

}  // namespace

// Returns 1 with the value, 0 when no line starts with the name, and VARN_FAILURE when the file
// cannot be read. The match must start at the beginning of a line, and a trailing CR is dropped.
// For example, "WIDTH= 240 \r" gives "240".
int sysinfoLookup(const char* name, std::string* value) {
  std::string text;
  if (readModelFile(kFile, &text) != ModelFile::Read) return VARN_FAILURE;
  size_t n = std::strlen(name);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start >= n && text.compare(start, n, name) == 0) {
      std::string rest = text.substr(start + n, end - start - n);
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
      *value = trimmed(rest);
      return 1;
    }
    start = end + 1;
  }
  return 0;
}

int sysinfoValue(const char* key, char* buffer, int size) {
  for (const auto& k : kNames) {
    if (std::strcmp(k.key, key) != 0) continue;
    std::string value;
    int found = sysinfoLookup(k.name, &value);
    if (found < 0) return VARN_FAILURE;
    // When the file has no such line, this returns success without writing to the buffer, so a
    // caller that zeroed the buffer reads an empty value.
    return found ? giveText(value, buffer, size) : VARN_SUCCESS;
  }
  // A key missing from kNames is refused without reading the file.
  return VARN_ERR_NOT_SUPPORTED;
}

int systemInfoFile(char* buffer, int size) {
  if (size < 0) return VARN_ERR_BUFFER_SMALL;
  std::string text;
  switch (readModelFile(kFile, &text, static_cast<size_t>(size))) {
    case ModelFile::Read:
      // Only the file's bytes are copied. No terminator is added after them.
      std::memcpy(buffer, text.data(), text.size());
      return VARN_SUCCESS;
    case ModelFile::TooLarge:
      return VARN_ERR_BUFFER_SMALL;
    case ModelFile::Failed:
      return VARN_FAILURE;
    // Only a missing file falls through to the generated summary below. A failed read and an
    // oversized file return their own codes.
    case ModelFile::Missing:
      break;
  }
  char summary[160];
  std::snprintf(summary, sizeof summary, "[Software]\r\n \r\nVARN_VER=%s %s (build number:%d)", kPlatformVersion,
                "19:52:09", 1);
  return giveText(summary, buffer, size);
}

}  // namespace varn
