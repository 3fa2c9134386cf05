// The downloader's shared utilities.
#include "dlui_util.h"

#include <cstring>

#include "dl_trace.h"
#include "varn_font.h"
#include "varn_fs.h"
#include "varn_status.h"

namespace {

constexpr const char* kSource = "..\\..\\source\\Util";
constexpr int kFontListSize = 1024;
constexpr int kTitleKeep = 27;  // bytes of a long title kept before "..."

// Faces in the order of preference; the first one found anywhere in the list wins.
const char* const kPreferredFaces[] = {
    "\xB0\xED\xB5\xF1",          // "고딕"
    "gothic",
#ifndef DLUI_SELFRENEW
    "\xB1\xBC\xB8\xB2",          // "굴림"
    "\xB1\xBC\xB8\xB2\xC3\xBC",  // "굴림체"
    "Kivo style",
#endif
};

bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isTrail(unsigned char c) { return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE); }

}  // namespace

extern "C" {

int Util_WriteFile(const char* path, const char* mode, const void* data, int length) {
  // Negative lengths, and a null buffer with bytes to write, are refused before any file is
  // opened.
  if (!path || !mode || (length > 0 && !data) || length < 0) return -1;
  TfsFileHandle* file = TFS_Fopen(path, mode);
  if (!file) {
    DL_ErrTrace(kSource, __LINE__, "Util_WriteFile()_[TFS_Fopen:%s] \n", path);
    return -1;
  }
  // A zero length opens the file in the given mode but writes nothing; a short write, failed flush
  // or failed close each give -1, and success returns the close's own result.
  bool ok = length == 0 || TFS_Fwrite(data, 1, static_cast<size_t>(length), file) == length;
  if (ok && TFS_Fflush(file) < 0) ok = false;
  // The file is closed even when the write or flush failed, so the handle is never left open.
  int closed = TFS_Fclose(file);
  if (!ok || closed < 0) {
    DL_ErrTrace(kSource, __LINE__, "Util_WriteFile()_[write:%s] \n", path);
    return -1;
  }
  return closed;
}

int Util_RemoveFile(const char* path) {
  if (!path) return -1;
  DL_FamilyTrace(102, "Util_RemoveFile:%s\n", path);
  int r = TFS_Remove(path);
  return r < 0 ? -1 : r;
}

int Util_Mkdir(const char* path) {
  if (!path) return -1;
  int r = TFS_Mkdir(path);
  return r < 0 ? -1 : r;
}

int Util_IsDir(const char* path) {
  if (!path) return -1;
  int r = TFS_IsDir(path);
  return r < 0 ? -1 : r;
}

int Util_PickFont(const char* list, char* out) {
  if (!out) return -1;
  out[0] = '\0';
  if (!list) return -1;
  // Preference follows this array's order, not the list's, so an earlier face here wins even when
  // it appears later in the list; strstr matches any substring, so a face inside a longer name
  // also counts.
  for (const char* face : kPreferredFaces) {
    if (std::strstr(list, face)) {
      std::strncpy(out, face, DLUI_FACE_SIZE - 1);
      out[DLUI_FACE_SIZE - 1] = '\0';
      return 0;
    }
  }
  // Fallback is the list's first comma-separated entry, e.g. "Arial,Sans" gives "Arial"; an entry
  // of DLUI_FACE_SIZE bytes or more, or an empty one, gives -1.
  const char* comma = std::strchr(list, ',');
  size_t length = comma ? static_cast<size_t>(comma - list) : std::strlen(list);
  if (length >= DLUI_FACE_SIZE) {
    DL_ErrTrace(kSource, __LINE__, "_getAvailFont()_[FontLen:%d] \n", static_cast<int>(length));
    return -1;
  }
  if (length == 0) return -1;
  std::memcpy(out, list, length);
  out[length] = '\0';
  return 0;
}

int Util_GetAvailFont(char* out) {
  if (!out) return -1;
  out[0] = '\0';
  // The spare zeroed byte keeps the list terminated if TFONT_GetFontList fills all kFontListSize
  // bytes it is allowed.
  char list[kFontListSize + 1] = {};
  int r = TFONT_GetFontList(list, kFontListSize);
  if (r < 0) {
    DL_ErrTrace(kSource, __LINE__, "_getAvailFont()_[TFONT_GetFontList:%d] \n", r);
    return r;
  }
#ifdef DLUI_SELFRENEW
  int picked = Util_PickFont(list, out);
  DL_Trace("Util_GetAvailFont()_[Set Font name:%s] \n", out);
  // On success this build answers the font list call's result rather than the pick's 0.
  return picked < 0 ? picked : r;
#else
  return Util_PickFont(list, out);
#endif
}

int _modifyTitle(const char* title, char* out) {
  if (!title || !out) return -1;
  size_t length = std::strlen(title);
  // Titles of up to 31 bytes fit whole with their terminator.
  if (length < DLUI_TITLE_SIZE) {
    std::memcpy(out, title, length + 1);
    return 1;
  }
  // Walk whole characters from the start so that the cut never falls
  // between a lead byte and its trail byte.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(title);
  size_t keep = 0;
  // With a two-byte character starting at byte 26, keep jumps from 26 to 28, so out gets 28 bytes
  // plus "...\0", exactly DLUI_TITLE_SIZE; otherwise keep stops at 27. Reading bytes[keep + 1]
  // stays inside a title of at least 32 bytes.
  while (keep < kTitleKeep) {
    if (isLead(bytes[keep]) && isTrail(bytes[keep + 1]))
      keep += 2;
    else
      keep += 1;
  }
  std::memcpy(out, title, keep);
  std::memcpy(out + keep, "...", 4);
  return 1;
}

#ifndef DLUI_SELFRENEW
int porting_SetRequestData(char* out) {
  if (!out) return 0;
  // If each status read writes at most 16 bytes, these zeroed buffers stay terminated and out
  // needs 16 + 16 + 1 = 33 bytes.
  char vendor[17] = {};
  char model[17] = {};
  if (TSS_GetSystemStatus("DEV_SYSTEM", "VENDOR", vendor, 16) < 0 ||
      TSS_GetSystemStatus("DEV_SYSTEM", "MODEL", model, 16) < 0) {
    DL_ErrTrace(kSource, __LINE__, "porting_SetRequestData()_[TSS_GetSystemStatus] \n");
    out[0] = '\0';
    return 0;
  }
  std::strcpy(out, vendor);
  std::strcat(out, model);
  return 1;
}

int Util_IsModel(const char* text) {
  char device[33] = {};
  if (!text || !porting_SetRequestData(device)) return 0;
  // Only an exact match of the vendor-and-model text answers 1; a null text or a failed status
  // read answers 0.
  return std::strcmp(device, text) == 0 ? 1 : 0;
}
#endif

}  // extern "C"
