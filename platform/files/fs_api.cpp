// Exported files and folders by virtual path.
#include <cstring>
#include <string>

#include "file_bind.h"
#include "text_convert.h"
#include "varn_fs.h"
#include "virtual_path.h"

namespace {

// A virtual path resolved for one call; empty when refused.
struct Native {
  // The path is resolved in the constructor, so each call reads the lookups afresh; callers use
  // text only when ok is true.
  explicit Native(const char* path) { ok = path && varn::resolveVirtualPath(path, text); }
  char text[varn::kNativePathSize];
  bool ok = false;
};

}  // namespace

extern "C" {

// A refused path or a null mode gives null before anything is opened.
TfsFileHandle* TFS_Fopen(const char* path, const char* mode) {
  Native native(path);
  if (!native.ok || !mode) return nullptr;
  return varn::openFile(native.text, mode);
}

// The handle is released either way; a close that could not write what was
// still buffered is a failure.
int TFS_Fclose(TfsFileHandle* file) {
  if (!file) return VARN_FAILURE;
  // The stream is cleared before delete so the handle's destructor does not close it a second
  // time.
  int rc = file->stream ? std::fclose(file->stream) : 0;
  file->stream = nullptr;
  delete file;
  return rc == 0 ? VARN_SUCCESS : VARN_FAILURE;
}

int TFS_Fflush(TfsFileHandle* file) {
  if (!file) return VARN_FAILURE;
  return std::fflush(file->stream) == 0 ? VARN_SUCCESS : VARN_FAILURE;
}

// Returns whole elements read, as fread counts them; a null handle reads nothing.
size_t TFS_Fread(void* buffer, size_t size, size_t count, TfsFileHandle* file) {
  return file ? std::fread(buffer, size, count, file->stream) : 0;
}

int TFS_Fwrite(const void* buffer, size_t size, size_t count, TfsFileHandle* file) {
  // The element count from fwrite, narrowed to int.
  return file ? static_cast<int>(std::fwrite(buffer, size, count, file->stream)) : VARN_FAILURE;
}

int TFS_Getc(TfsFileHandle* file) { return file ? std::fgetc(file->stream) : VARN_FAILURE; }
int TFS_Putc(int c, TfsFileHandle* file) { return file ? std::fputc(c, file->stream) : VARN_FAILURE; }
char* TFS_Fgets(char* buffer, int size, TfsFileHandle* file) {
  return file ? std::fgets(buffer, size, file->stream) : nullptr;
}
int TFS_FEOF(TfsFileHandle* file) { return file ? std::feof(file->stream) : 0; }
int TFS_Ferror(TfsFileHandle* file) { return file ? std::ferror(file->stream) : 0; }
void TFS_Clearerr(TfsFileHandle* file) {
  if (file) std::clearerr(file->stream);
}

int TFS_Fseek(TfsFileHandle* file, int64_t offset, int origin) {
  // Origins 0, 1 and 2 index this table as start, current position and end; anything else is
  // refused before the lookup.
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (!file || origin < 0 || origin > 2) return VARN_FAILURE;
  // Only the low 32 bits reach fseek: an offset of 0x100000010 seeks by 16, and 0xFFFFFFFF becomes
  // -1.
  long low = static_cast<int32_t>(static_cast<uint32_t>(offset));  // the low 32 bits, signed
  return std::fseek(file->stream, low, kWhence[origin]) == 0 ? VARN_SUCCESS : VARN_FAILURE;
}

// A null handle gives -1, the same value ftell gives on failure.
int64_t TFS_Ftell(TfsFileHandle* file) { return file ? static_cast<int64_t>(std::ftell(file->stream)) : -1; }

int TFS_Mkdir(const char* path) {
  Native native(path);
  return native.ok ? varn::makeDirectory(native.text) : VARN_FAILURE;
}

int TFS_Rmdir(const char* path) {
  Native native(path);
  return native.ok ? varn::removeDirectory(native.text) : VARN_FAILURE;
}

int TFS_Rename(const char* oldPath, const char* newPath) {
  Native from(oldPath), to(newPath);
  return from.ok && to.ok ? varn::renamePath(from.text, to.text) : VARN_FAILURE;
}

int TFS_Remove(const char* path) {
  Native native(path);
  return native.ok ? varn::removeFile(native.text) : VARN_FAILURE;
}

int TFS_Truncate(const char* path, int32_t length) {
  Native native(path);
  return native.ok ? varn::truncateFile(native.text, length) : VARN_FAILURE;
}

int TFS_GetCount(const char* directory) {
  Native native(directory);
  // A refused directory reads as not found, as does one that cannot be listed.
  return native.ok ? varn::countEntries(native.text) : VARN_ERR_NOT_FOUND;
}

int TFS_GetList(const char* directory, char* buffer, int size) {
  Native native(directory);
  if (!native.ok) return VARN_ERR_NOT_FOUND;
  // Checked after the path, so a refused directory is reported as not found even without a buffer.
  if (!buffer || size < 1) return VARN_ERR_BUFFER_SMALL;
  return varn::listEntries(native.text, buffer, size);
}

int TFS_IsDir(const char* path) {
  Native native(path);
  // A refused path reads as no file.
  return native.ok ? varn::isDirectory(native.text) : VARN_ERR_NO_FILE;
}

int64_t TFS_GetFileSize(const char* path) {
  Native native(path);
  return native.ok ? varn::fileSize(native.text) : VARN_ERR_NO_FILE;
}

uint64_t TFS_GetFileTime(const char* path, int selector) {
  Native native(path);
  // 0 stands for failure here as it does in fileTime.
  return native.ok ? varn::fileTime(native.text, selector) : 0;
}

int TFS_Access(const char* path, int mode) {
  Native native(path);
  return native.ok ? varn::accessPath(native.text, mode) : VARN_FAILURE;
}

int64_t TFS_GetFreeSpace(void) { return varn::storeSpace(false); }
int64_t TFS_GetTotalSpace(void) { return varn::storeSpace(true); }

int TFS_GetAppHomePath(char* buffer) {
  if (!buffer) return VARN_ERR_INVALID;
  std::string home = varn::handsetLookups().applicationHome();
  // The home and its NUL must fit in kNativePathSize bytes, which the caller's buffer is taken to
  // hold.
  if (home.size() >= varn::kNativePathSize) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer, home.c_str(), home.size() + 1);
  return VARN_SUCCESS;
}

int TFS_GetSystemAbsPath(const char* path, char* buffer, int size) {
  // Gives the native form of a virtual path; the system archive code derives the platform home
  // from the result for "/system/".
  if (!path || !buffer || size < 1) return VARN_ERR_INVALID;
  Native native(path);
  if (!native.ok) return VARN_FAILURE;
  size_t length = std::strlen(native.text);
  // The path and its NUL must fit: with size 10, a 9-byte path fits and a 10-byte one does not.
  if (length + 1 > static_cast<size_t>(size)) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer, native.text, length + 1);
  return VARN_SUCCESS;
}

// The module handle and capacity are not used; the buffer must hold the whole path and its NUL,
// and the result is the length less one, so 7 for an 8-character path and -1 when the name could
// not be read.
int VARN_GetModuleFileName(void*, TWCHAR* buffer, int) {
  if (!buffer) return VARN_FAILURE;
  std::u16string path = varn::moduleFileName();
  std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(TWCHAR));
  return static_cast<int>(path.size()) - 1;
}

}  // extern "C"
