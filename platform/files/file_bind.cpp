// Files and folders by native handset path.
#include "file_bind.h"

#include <cstring>
#include <new>
#include <string>

#include "handset.h"
#include "text_convert.h"
#include "windows.h"

namespace varn {

namespace {

// Bits of the mode that accessPath tests: 4 asks for read, 2 for write and 1 for execute, and they
// can be combined, as in 6 for read and write.
constexpr int kAccessRead = 4;
constexpr int kAccessWrite = 2;
constexpr int kAccessExecute = 1;
// Attribute bits read only by accessPath's execute case, which allows execution when the first is
// set and the second is clear.
constexpr DWORD kRomModule = 0x2000;
constexpr DWORD kRomExcluded = 0x1000;

// Turns a Win32 BOOL into this layer's 1 for success and -1 for failure.
int result(BOOL ok) { return ok ? 1 : -1; }

// Calls fn with the path in UTF-16 and every entry of a folder listing.
template <typename Fn>
int forEachEntry(const char* native, Fn fn) {
  // A path that cannot be converted and a folder that cannot be listed both give -28, which
  // countEntries and listEntries pass on.
  WideText dir = wideFromNarrow(native);
  if (!dir) return -28;
  std::u16string pattern = std::u16string(dir.get()) + u"/*.*";
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return -28;
  // The walk stops at the first entry for which fn returns nonzero, and that value is the result;
  // 0 means every entry was visited.
  int rc = 0;
  do {
    rc = fn(data);
  } while (rc == 0 && FindNextFileW(find, &data));
  FindClose(find);
  return rc;
}

// Share mode 0 asks for sole access, so opening can fail while the file is open elsewhere.
HANDLE openExclusive(const char* native, DWORD access, DWORD disposition) {
  WideText wide = wideFromNarrow(native);
  if (!wide) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.get(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// The stream moves into the handle, which closes it when released; if the handle cannot be
// allocated, the stream is closed here instead.
TfsFileHandle* openFile(const char* native, const char* mode) {
  // The handset's run-time maps the handset path into its root.
  FILE* stream = HsFopen(native, mode);
  if (!stream) return nullptr;
  auto* file = new (std::nothrow) TfsFileHandle(stream);
  if (!file) std::fclose(stream);
  return file;
}

int makeDirectory(const char* native) {
  WideText wide = wideFromNarrow(native);
  return wide ? result(CreateDirectoryW(wide.get(), nullptr)) : -1;
}

int removeDirectory(const char* native) {
  WideText wide = wideFromNarrow(native);
  return wide ? result(RemoveDirectoryW(wide.get())) : -1;
}

int renamePath(const char* from, const char* to) {
  WideText a = wideFromNarrow(from), b = wideFromNarrow(to);
  return a && b ? result(MoveFileW(a.get(), b.get())) : -1;
}

int removeFile(const char* native) {
  WideText wide = wideFromNarrow(native);
  return wide ? result(DeleteFileW(wide.get())) : -1;
}

int truncateFile(const char* native, int32_t length) {
  // A negative length is refused before the file is touched, so a missing file is not created for
  // it.
  if (length < 0) return -1;
  // Opened as it is (created when missing): emptying it first would lose
  // the bytes that the new length keeps.
  HANDLE file = openExclusive(native, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return -1;
  // The length goes in as the low 32 bits with no high part, so it ranges from 0 to 2^31-1;
  // SetEndOfFile then cuts or extends the file at that point.
  bool ok = SetFilePointer(file, length, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER && SetEndOfFile(file);
  CloseHandle(file);
  return ok ? 1 : -1;
}

int countEntries(const char* native) {
  int count = 0;
  // Every entry the listing returns is counted, the same entries whose names listEntries writes
  // for that folder.
  int rc = forEachEntry(native, [&](const WIN32_FIND_DATAW&) {
    ++count;
    return 0;
  });
  return rc < 0 ? rc : count;
}

int listEntries(const char* native, char* buffer, int size) {
  int count = 0, used = 0;
  int rc = forEachEntry(native, [&](const WIN32_FIND_DATAW& data) {
    NarrowText name = narrowFromWide(data.cFileName);
    int len = name ? static_cast<int>(std::strlen(name.get())) : 0;
    // Each name needs its own NUL plus room for the list's closing NUL, hence len + 2: with size
    // 10 and nothing used, an 8-byte name fits (10 is not above 10), and a 9-byte one stops the
    // walk with -18.
    if (!name || len + 2 > size - used) return -18;
    std::memcpy(buffer + used, name.get(), static_cast<size_t>(len) + 1);
    used += len + 1;
    ++count;
    return 0;
  });
  // A folder that could not be listed leaves the buffer untouched.
  if (rc == -28) return rc;
  // On -18 the names already written stay, ended by this NUL.
  if (used < size) buffer[used] = 0;  // the final NUL, also behind a cut list
  return rc < 0 ? rc : count;
}

int isDirectory(const char* native) {
  WideText wide = wideFromNarrow(native);
  DWORD attributes = wide ? GetFileAttributesW(wide.get()) : INVALID_FILE_ATTRIBUTES;
  // -3 covers both a path that cannot be converted and one that does not exist; 0 means a file.
  if (attributes == INVALID_FILE_ATTRIBUTES) return -3;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int64_t fileSize(const char* native) {
  HANDLE file = openExclusive(native, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return -3;
  DWORD high = 0;
  // All ones is also a real size: only the error tells a failure.
  SetLastError(ERROR_SUCCESS);
  DWORD low = GetFileSize(file, &high);
  bool failed = low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS;
  CloseHandle(file);
  if (failed) return -1;
  // The two halves are joined: high 1 and low 0 give 4294967296.
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

uint64_t fileTime(const char* native, int selector) {
  // Selector 1 picks the last write time and 0 the last access time; any other selector and any
  // failure give 0.
  if (selector != 0 && selector != 1) return 0;
  HANDLE file = openExclusive(native, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return 0;
  FILETIME accessed{}, written{};
  BOOL ok = GetFileTime(file, nullptr, &accessed, &written);
  CloseHandle(file);
  if (!ok) return 0;
  const FILETIME& t = selector == 1 ? written : accessed;
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

int accessPath(const char* native, int mode) {
  WideText wide = wideFromNarrow(native);
  DWORD a = wide ? GetFileAttributesW(wide.get()) : INVALID_FILE_ATTRIBUTES;
  if (a == INVALID_FILE_ATTRIBUTES) return -1;
  // Mode 0 asks only for existence and passes once the attributes are read; any mode with the read
  // bit passes whatever its other bits, so 6 passes even on a read-only file.
  bool allowed = mode == 0 || (mode & kAccessRead) ||
                 ((mode & kAccessWrite) && !(a & FILE_ATTRIBUTE_READONLY)) ||
                 ((mode & kAccessExecute) && (a & kRomModule) && !(a & kRomExcluded));
  return allowed ? 1 : -1;
}

int64_t storeSpace(bool total) {
  STORE_INFORMATION info{};
  // Both sizes come from one store query; -1 when it cannot be read.
  if (!GetStoreInformation(&info)) return -1;
  return total ? info.dwStoreSize : info.dwFreeSize;
}

}  // namespace varn
