// The toolkit's file and font back-ends over the platform library's TFS_ and TFONT_ calls, and the handset code
// the font class asks for.
#pragma once
#include <cstddef>
#include <cstdint>

struct TfsFileHandle;
typedef TfsFileHandle jep_file_t;

// Files: paths are platform virtual paths; 0 / -1 results unless a count or position is answered.
jep_file_t* jepFileOpen(const char* path, const char* mode);
int jepFileClose(jep_file_t* file);
int jepFileRead(jep_file_t* file, void* buffer, int size);
int jepFileWrite(jep_file_t* file, const void* buffer, int size);
int jepFileSeek(jep_file_t* file, int64_t offset, int origin);
int64_t jepFileTell(jep_file_t* file);
int64_t jepFileSize(const char* path);
uint64_t jepFileTime(const char* path);
int jepFileRemove(const char* path);
int jepFileMkdir(const char* path);
int jepFileExists(const char* path);
int jepFileIsDir(const char* path);

// Fonts: handles are the platform's font handles (0 for none).
// The platform's default face, fetched once and kept; null when the platform cannot say (asked again next time).
const char* getDefaultFontName();
int getPlatformFontList(char* buffer, int size);
intptr_t getPlatformFont(const char* face, int size, int style);
void releasePlatformFont(intptr_t font);
int getPlatformFontHeight(intptr_t font);
int getPlatformFontAscent(intptr_t font);
int getPlatformFontDescent(intptr_t font);
int getPlatformStringWidth(intptr_t font, const char* text, int length);

// The handset code: the first two characters of the vendor and of the model ("LGF5"), read once; copies the four
// bytes into the buffer when it holds them.
void getDeviceVendorModel(char* buffer, int size);
