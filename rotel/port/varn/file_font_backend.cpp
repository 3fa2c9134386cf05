// The file and font back-ends: one-line wrappers of the platform calls, with the platform's answers turned
// into the toolkit's.
#include "file_font_backend.h"

#include <cstring>

#include "varn_font.h"
#include "varn_fs.h"
#include "varn_memory.h"
#include "varn_status.h"

namespace {

// Turns a font handle back into the platform's font pointer.
TFONT* fontOf(intptr_t handle) { return reinterpret_cast<TFONT*>(handle); }

// The cached default face name, allocated by getDefaultFontName; nothing here frees it.
char* g_defaultFont = nullptr;

}  // namespace

jep_file_t* jepFileOpen(const char* path, const char* mode) { return TFS_Fopen(path, mode); }
// The platform answers 1 for success; this becomes 0, and any other answer -1. Seek, remove, mkdir
// and exists map the same way.
int jepFileClose(jep_file_t* file) { return TFS_Fclose(file) == 1 ? 0 : -1; }

int jepFileRead(jep_file_t* file, void* buffer, int size) {
  if (size < 0) return -1;
  size_t n = TFS_Fread(buffer, 1, static_cast<size_t>(size), file);
  // A count larger than the size asked for is taken as a failure.
  return n > static_cast<size_t>(size) ? -1 : static_cast<int>(n);
}

int jepFileWrite(jep_file_t* file, const void* buffer, int size) {
  if (size < 0) return -1;
  int n = TFS_Fwrite(buffer, 1, static_cast<size_t>(size), file);
  return n < 0 ? -1 : n;
}

int jepFileSeek(jep_file_t* file, int64_t offset, int origin) { return TFS_Fseek(file, offset, origin) == 1 ? 0 : -1; }
int64_t jepFileTell(jep_file_t* file) { return TFS_Ftell(file); }
int64_t jepFileSize(const char* path) { return TFS_GetFileSize(path); }
uint64_t jepFileTime(const char* path) { return TFS_GetFileTime(path, 1); }
int jepFileRemove(const char* path) { return TFS_Remove(path) == 1 ? 0 : -1; }
int jepFileMkdir(const char* path) { return TFS_Mkdir(path) == 1 ? 0 : -1; }
// 0 means the path exists and -1 that it does not, unlike a true/false answer.
int jepFileExists(const char* path) { return TFS_Access(path, 0) == 1 ? 0 : -1; }
int jepFileIsDir(const char* path) { return TFS_IsDir(path); }

const char* getDefaultFontName() {
  if (g_defaultFont) return g_defaultFont;
  // The length of the whole font list bounds the name's length; 32 is used when the platform gives
  // less than 1, and one byte more, zeroed by the calloc, holds the terminator.
  int size = TFONT_GetFontList(nullptr, 0);
  if (size < 1) size = 32;
  char* name = static_cast<char*>(TMEM_Calloc(1, static_cast<size_t>(size) + 1));
  if (!name) return nullptr;
  if (TFONT_GetDefaultFontName(name, size + 1) != 1) {
    TMEM_Free(name);
    return nullptr;
  }
  g_defaultFont = name;
  return g_defaultFont;
}

int getPlatformFontList(char* buffer, int size) {
  int r = TFONT_GetFontList(buffer, size);
  // Any non-negative answer becomes 0, so the caller learns success but not a length.
  return r < 0 ? r : 0;
}

intptr_t getPlatformFont(const char* face, int size, int style) {
  // A null or empty face gives 0 without asking the platform.
  if (!face || !*face) return 0;
  return reinterpret_cast<intptr_t>(TFONT_GetFont(face, size, style, 0));
}

void releasePlatformFont(intptr_t font) {
  if (font) TFONT_ReleaseFont(fontOf(font));
}

int getPlatformFontHeight(intptr_t font) { return TFONT_GetHeight(fontOf(font)); }
int getPlatformFontAscent(intptr_t font) { return TFONT_GetAscent(fontOf(font)); }
int getPlatformFontDescent(intptr_t font) { return TFONT_GetDescent(fontOf(font)); }
int getPlatformStringWidth(intptr_t font, const char* text, int length) {
  return TFONT_GetStringWidth(fontOf(font), text, length);
}

void getDeviceVendorModel(char* buffer, int size) {
  static char code[4];
  static bool read = false;
  // The flag is set even when a read fails, so a failed part stays zero bytes and is not asked for
  // again.
  if (!read) {
    // The whole value is read (the platform refuses a buffer too small for it) and its first two bytes kept.
    char value[128];
    std::memset(value, 0, sizeof value);
    if (TSS_GetSystemStatus("DEV_SYSTEM", "VENDOR", value, sizeof value - 1) == 1) std::memcpy(code, value, 2);
    std::memset(value, 0, sizeof value);
    if (TSS_GetSystemStatus("DEV_SYSTEM", "MODEL", value, sizeof value - 1) == 1) std::memcpy(code + 2, value, 2);
    read = true;
  }
  // Exactly four bytes are copied, with no terminator; a smaller buffer gets nothing.
  if (buffer && size >= 4) std::memcpy(buffer, code, 4);
}
