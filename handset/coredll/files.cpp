// Files and folders of the handset's file system, with the handset's sharing
// rule: a file opened without sharing cannot be opened again meanwhile.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ce_files.h"
#include "handles.h"
#include "internal.h"

namespace {

// Offset added to Unix time in 100 ns units to give a FILETIME value.
constexpr uint64_t kEpochDelta = 116444736000000000ull;

// Owns its descriptor and closes it when the handle object is destroyed; -1 means none.
struct FileObj : hs::HandleObj {
  FileObj() : HandleObj(hs::Kind::File) {}
  ~FileObj() override {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
};

// A search's matches, listed once by FindFirstFileW; next indexes the entry to return, so files
// added later are not seen.
struct FindObj : hs::HandleObj {
  FindObj() : HandleObj(hs::Kind::Find) {}
  std::vector<std::string> names;
  std::string dir;
  size_t next = 0;
};

DWORD errorOf(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      // Any errno not listed, EIO and EBADF among them, is reported as ERROR_ACCESS_DENIED.
      return ERROR_ACCESS_DENIED;
  }
}

BOOL fail(int e) {
  hs::setError(errorOf(e));
  return FALSE;
}

// A handset name: at most MAX_PATH characters, mapped into the root.
bool mapName(LPCWSTR name, std::string& host) {
  // Null or empty gives ERROR_INVALID_NAME; a name of MAX_PATH units or more gives
  // ERROR_FILENAME_EXCED_RANGE.
  if (!name || !*name || hs::u16len(name) >= MAX_PATH) {
    hs::setError(name && *name ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME);
    return false;
  }
  if (!hs::hostPathW(name, host)) {
    hs::setError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

void toFileTime(const struct timespec& ts, FILETIME* ft) {
  // Sub-100 ns parts are dropped. Example: 1 s and 550 ns give 10000005 plus the offset.
  uint64_t v = static_cast<uint64_t>(ts.tv_sec) * 10000000ull + ts.tv_nsec / 100 + kEpochDelta;
  ft->dwLowDateTime = static_cast<DWORD>(v);
  ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

bool runnableName(const std::string& host) {
  size_t dot = host.rfind('.');
  // Only a dot in the last component counts: "/a.exe/b" has no extension; ".EXE" matches
  // regardless of case.
  if (dot == std::string::npos || host.find('/', dot) != std::string::npos) return false;
  std::string ext = host.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".exe" || ext == ".dll";
}

DWORD attributesOf(const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  // FILE_ATTRIBUTE_NORMAL is reported only when no other bit applies.
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

void fillFind(const std::string& dir, const std::string& name, WIN32_FIND_DATAW* data) {
  std::memset(data, 0, sizeof *data);
  struct stat st {};
  stat((dir + "/" + name).c_str(), &st);
  data->dwFileAttributes = attributesOf(st);
  toFileTime(st.st_ctim, &data->ftCreationTime);
  toFileTime(st.st_atim, &data->ftLastAccessTime);
  toFileTime(st.st_mtim, &data->ftLastWriteTime);
  data->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  data->nFileSizeLow = static_cast<DWORD>(st.st_size);
  // The name is cut to fit MAX_PATH units.
  hs::u16copy(data->cFileName, MAX_PATH, hs::utf8ToUtf16(name).c_str());
}

}  // namespace

// Gives a regular file with more than one hard link a private copy under its name, so later writes
// or mode changes reach only this name. Nothing to do (true) when the name is missing, a link or
// not shared; otherwise the content goes to a temporary beside it, keeps mode and times, and
// replaces the name by rename. On failure the temporary is removed and errno is left from the
// failing call.
bool hs::ownFile(const std::string& host) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2) return true;
  int in = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  std::string temp = host + ".own-XXXXXX";
  int out = mkstemp(&temp[0]);
  bool ok = out >= 0;
  char buf[65536];
  ssize_t n = 0;
  while (ok && (n = ::read(in, buf, sizeof buf)) > 0) ok = ::write(out, buf, static_cast<size_t>(n)) == n;
  ok = ok && n == 0;
  // The copy is the same file to its programs: same mode, same times.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ok = ok && fchmod(out, st.st_mode & 07777) == 0 && futimens(out, times) == 0;
  close(in);
  // The output is closed even after a failure, and a failed close also fails the copy.
  if (out >= 0) ok = close(out) == 0 && ok;
  ok = ok && rename(temp.c_str(), host.c_str()) == 0;
  if (!ok && out >= 0) unlink(temp.c_str());
  return ok;
}

int hs::fileDescriptor(HANDLE h) {
  // Looked up without holding, so the descriptor is valid only while the handle stays open.
  auto* f = hs::lookupAs<FileObj>(h, hs::Kind::File);
  return f ? f->fd : -1;
}

extern "C" {

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE) {
  std::string host;
  if (!mapName(name, host)) return INVALID_HANDLE_VALUE;
  int flags = O_CLOEXEC;
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
    flags |= O_RDWR;
  else if (access & GENERIC_WRITE)
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  switch (disposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      flags |= O_TRUNC;
      break;
    default:
      hs::setError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // Checked before opening, so the last error can tell an opened file from a created one.
  bool existed = ::access(host.c_str(), F_OK) == 0;
  // Shared hard links are broken before opening, so writes through the handle change only this
  // name.
  if (existed && !hs::ownFile(host)) {
    hs::setError(errorOf(errno));
    return INVALID_HANDLE_VALUE;
  }
  // Sharing is settled before anything is truncated. A program or library written here can be run and loaded,
  // as any such file on the handset.
  struct stat before {};
  if (!existed && (flags & O_CREAT)) before = hs::folderStamp(host);
  // Truncation is held back until the lock below succeeds, so a refused open never empties a file
  // another handle holds. The mode is 0755 for .exe and .dll names, 0644 otherwise, before the
  // process umask.
  int fd = open(host.c_str(), flags & ~O_TRUNC, runnableName(host) ? 0755 : 0644);
  if (fd < 0) {
    // EEXIST can only come from CREATE_NEW's O_EXCL, reported as ERROR_FILE_EXISTS.
    hs::setError(errno == EEXIST ? ERROR_FILE_EXISTS : errorOf(errno));
    return INVALID_HANDLE_VALUE;
  }
  if (!existed && (flags & O_CREAT)) hs::noteAdded(host, before);
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    hs::setError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // No sharing asks for an exclusive lock, any sharing for a shared one, never waiting. Example: a
  // handle opened with share 0 holds LOCK_EX; a second open with FILE_SHARE_READ asks LOCK_SH and
  // gets ERROR_SHARING_VIOLATION. Share bits beyond zero or not are not told apart.
  if (flock(fd, (share == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    close(fd);
    hs::setError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  if ((flags & O_TRUNC) && ftruncate(fd, 0) != 0) {
    close(fd);
    hs::setError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto* f = new FileObj();
  f->fd = fd;
  // Last error is set even on success: ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS
  // found the file, ERROR_SUCCESS otherwise.
  hs::setError((disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) && existed ? ERROR_ALREADY_EXISTS
                                                                                     : ERROR_SUCCESS);
  return hs::newHandle(f);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID) {
  hs::Held<FileObj> f(file, hs::Kind::File);
  // A null buffer with a nonzero count is reported as ERROR_INVALID_HANDLE; a zero count with null
  // is allowed.
  if (!f || (!buffer && toRead)) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ssize_t n = ::read(f->fd, buffer, toRead);
  if (n < 0) return fail(errno);
  // Short reads pass through; at end of file the call succeeds with zero read.
  if (read) *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID) {
  hs::Held<FileObj> f(file, hs::Kind::File);
  if (!f || (!buffer && toWrite)) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ssize_t n = ::write(f->fd, buffer, toWrite);
  if (n < 0) return fail(errno);
  if (written) *written = static_cast<DWORD>(n);
  return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  hs::Held<FileObj> f(file, hs::Kind::File);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    hs::setError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  return static_cast<DWORD>(st.st_size);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  hs::Held<FileObj> f(file, hs::Kind::File);
  if (!f || method > FILE_END) {
    hs::setError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high part, the two halves form one 64-bit offset (high 1, low 0 gives 4294967296);
  // without one, distance is sign-extended. The method indexes whence, FILE_BEGIN through FILE_END
  // being 0 to 2.
  int64_t d = distanceHigh ? (static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance) : distance;
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = lseek(f->fd, d, whence[method]);
  if (pos < 0) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  // Only the low 32 bits are returned; the high half goes back through distanceHigh.
  return static_cast<DWORD>(pos);
}

BOOL SetEndOfFile(HANDLE file) {
  hs::Held<FileObj> f(file, hs::Kind::File);
  if (!f) return fail(EBADF);
  off_t pos = lseek(f->fd, 0, SEEK_CUR);
  // Cuts or extends the file to the current position.
  return pos >= 0 && ftruncate(f->fd, pos) == 0 ? TRUE : fail(errno);
}

BOOL FlushFileBuffers(HANDLE file) {
  hs::Held<FileObj> f(file, hs::Kind::File);
  // Any failure, bad handle or fsync error alike, goes through EBADF and so reads as
  // ERROR_ACCESS_DENIED.
  return f && fsync(f->fd) == 0 ? TRUE : fail(EBADF);
}

BOOL GetFileTime(HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written) {
  hs::Held<FileObj> f(file, hs::Kind::File);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The creation time given is the host's status-change time.
  if (created) toFileTime(st.st_ctim, created);
  if (accessed) toFileTime(st.st_atim, accessed);
  if (written) toFileTime(st.st_mtim, written);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR name) {
  std::string host;
  if (!mapName(name, host)) return FALSE;
  struct stat st;
  // A folder is refused with ERROR_ACCESS_DENIED rather than passed to unlink.
  if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(EACCES);
  return unlink(host.c_str()) == 0 ? TRUE : fail(errno);
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
  std::string a, b;
  if (!mapName(from, a) || !mapName(to, b)) return FALSE;
  // An existing target is refused with ERROR_ALREADY_EXISTS; rename itself would replace it.
  if (access(b.c_str(), F_OK) == 0) return fail(EEXIST);
  if (rename(a.c_str(), b.c_str()) != 0) return fail(errno);
  // The new name is on storage when the call returns, as the handset's transaction-safe file
  // system commits it: a program that replaces a file by renaming finds one or the other after a cut.
  std::string folder = b.substr(0, b.find_last_of('/') == std::string::npos ? 0 : b.find_last_of('/'));
  // A name with no slash, or one directly under "/", syncs the root. A failed open is ignored and
  // the move still succeeds.
  int fd = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  return TRUE;
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  std::string a, b;
  if (!mapName(from, a) || !mapName(to, b)) return FALSE;
  int in = open(a.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(errno);
  // A folder is no file to copy.
  struct stat source {}, target {};
  if (fstat(in, &source) != 0 || S_ISDIR(source.st_mode)) {
    int e = S_ISDIR(source.st_mode) ? EACCES : errno;
    close(in);
    return fail(e);
  }
  // Shared hard links of the target are broken first, so truncating and writing it changes only
  // this name.
  if (!hs::ownFile(b)) {
    int e = errno;
    close(in);
    return fail(e);
  }
  // A file copied onto itself (another name for it, or the same name in
  // another case) would be emptied by opening the target.
  if (stat(b.c_str(), &target) == 0 && source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
    close(in);
    hs::setError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  // The copy keeps the source's attributes: a program stays runnable, a read-only file stays read-only. A
  // copy given a program's or library's name can be run, as such a file written here can.
  mode_t mode = source.st_mode & 0777;
  // Each read bit adds the execute bit two places lower. Example: 0644 becomes 0755, 0600 becomes
  // 0700.
  if (runnableName(b)) mode |= (mode & 0444) >> 2;
  // failIfExists adds O_EXCL, so an existing target fails with ERROR_ALREADY_EXISTS. The file is
  // created as 0600 and takes its final mode only after writing.
  int out = open(b.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), 0600);
  if (out < 0) {
    int e = errno;
    close(in);
    return fail(e);
  }
  char buf[65536];
  ssize_t n;
  bool ok = true;
  while ((n = ::read(in, buf, sizeof buf)) > 0)
    if (::write(out, buf, static_cast<size_t>(n)) != n) ok = false;
  if (n < 0) ok = false;
  // Set on the open file, so that a file replaced by the copy takes the source's mode too.
  if (fchmod(out, mode) != 0) ok = false;
  close(in);
  close(out);
  // Read, write or chmod failures all pass through EIO and read as ERROR_ACCESS_DENIED.
  return ok ? TRUE : fail(EIO);
}

BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
  std::string host;
  if (!mapName(name, host)) return FALSE;
  // A non-empty folder fails rmdir with ERROR_DIR_NOT_EMPTY; mkdir on an existing name gives
  // ERROR_ALREADY_EXISTS.
  return mkdir(host.c_str(), 0755) == 0 ? TRUE : fail(errno);
}

BOOL RemoveDirectoryW(LPCWSTR name) {
  std::string host;
  if (!mapName(name, host)) return FALSE;
  return rmdir(host.c_str()) == 0 ? TRUE : fail(errno);
}

DWORD GetFileAttributesW(LPCWSTR name) {
  std::string host;
  struct stat st;
  if (!mapName(name, host)) return INVALID_FILE_ATTRIBUTES;
  // A host link is a reparse point, whether or not what it names exists.
  if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    struct stat target;
    // A link whose target is missing reports only FILE_ATTRIBUTE_REPARSE_POINT.
    return (stat(host.c_str(), &target) == 0 ? attributesOf(target) : 0) | FILE_ATTRIBUTE_REPARSE_POINT;
  }
  if (stat(host.c_str(), &st) != 0) {
    hs::setError(errorOf(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributesOf(st);
}

BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  std::string host;
  struct stat st;
  if (!mapName(name, host)) return FALSE;
  // Shared hard links are broken first, so the new mode applies to this name only; the mode read
  // before still holds, as the copy keeps it.
  if (stat(host.c_str(), &st) != 0 || !hs::ownFile(host)) return fail(errno);
  mode_t mode = st.st_mode & 07777;
  // Read-only clears every write bit; clearing it restores only the owner's; other attribute bits
  // are ignored.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return chmod(host.c_str(), mode) == 0 ? TRUE : fail(errno);
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  std::string host;
  if (!data || !mapName(pattern, host)) return INVALID_HANDLE_VALUE;
  // The pattern is the last component of the name as given (the mapping may
  // have changed its case).
  std::string given = hs::utf16ToUtf8(pattern);
  size_t gs = given.find_last_of("/\\");
  std::string glob = gs == std::string::npos ? given : given.substr(gs + 1);
  // The folder comes from the mapped name, up to its last '/'.
  std::string dir = host.substr(0, host.rfind('/'));
  // "*.*" becomes "*" so names without a dot match too; matching ignores case through
  // FNM_CASEFOLD.
  if (glob == "*.*") glob = "*";
  auto* f = new FindObj();
  f->dir = dir;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      if (fnmatch(glob.c_str(), e->d_name, FNM_CASEFOLD) == 0) f->names.push_back(e->d_name);
    }
    closedir(d);
  } else {
    delete f;
    hs::setError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // No match, like an unreadable folder, returns no handle: ERROR_NO_MORE_FILES here,
  // ERROR_PATH_NOT_FOUND there.
  if (f->names.empty()) {
    delete f;
    hs::setError(ERROR_NO_MORE_FILES);
    return INVALID_HANDLE_VALUE;
  }
  // The first match is returned now and next advanced, so FindNextFileW continues from the second.
  fillFind(dir, f->names[f->next++], data);
  return hs::newHandle(f);
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
  hs::Held<FindObj> f(find, hs::Kind::Find);
  if (!f || !data) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (f->next >= f->names.size()) {
    hs::setError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  fillFind(f->dir, f->names[f->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // The kind is checked first, so FindClose never closes a file or any other handle.
  if (!hs::lookupAs<FindObj>(find, hs::Kind::Find)) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return hs::closeHandle(find) ? TRUE : FALSE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree) {
  std::string host;
  // A null or empty folder means the root "\".
  if (!mapName(folder && *folder ? folder : u"\\", host)) return FALSE;
  struct stat st;
  // Confirms the folder exists, so a missing one fails with its own error before statvfs.
  if (stat(host.c_str(), &st) != 0) return fail(errno);
  struct statvfs v;
  if (statvfs(host.c_str(), &v) != 0) return fail(errno);
  uint64_t size = static_cast<uint64_t>(v.f_blocks) * v.f_frsize, avail = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
  // The profile can set a storage's free space: the key names the path's first folder.
  std::u16string name = folder && *folder ? folder : u"\\";
  size_t from = name[0] == u'\\' || name[0] == u'/' ? 1 : 0;
  size_t to = name.find_first_of(u"\\/", from);
  // Example: "\Storage Card\x" gives from 1 and to at the second backslash, so the key is
  // "disk.free:\Storage Card".
  std::string key = "disk.free:\\" + hs::utf16ToUtf8(name.substr(from, to == std::u16string::npos ? to : to - from).c_str());
  std::string set = hs::profile(key.c_str());
  char* end = nullptr;
  unsigned long long n = set.empty() || set[0] == '-' ? 0 : std::strtoull(set.c_str(), &end, 10);
  // Only a complete decimal value replaces the free count; an empty value, one starting with '-'
  // or one with trailing characters leaves end null or non-empty, keeping the real figure. The
  // total is never replaced.
  if (end && !*end) avail = n;
  if (freeToCaller) freeToCaller->QuadPart = avail;
  if (total) total->QuadPart = size;
  if (totalFree) totalFree->QuadPart = avail;
  return TRUE;
}

BOOL GetStoreInformation(STORE_INFORMATION* info) {
  struct statvfs v;
  std::string root = hs::fsRoot();
  if (!info || root.empty() || statvfs(root.c_str(), &v) != 0) return fail(EINVAL);
  uint64_t total = static_cast<uint64_t>(v.f_blocks) * v.f_frsize, avail = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
  // Both sizes are clamped to 32 bits, so a larger store reports 0xFFFFFFFF.
  info->dwStoreSize = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(total);
  info->dwFreeSize = avail > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(avail);
  // The profile can stand for a fuller store ("store.free", bytes): free-space checks are tried on it.
  std::string set = hs::profile("store.free");
  char* end = nullptr;
  unsigned long long n = set.empty() || set[0] == '-' ? 0 : std::strtoull(set.c_str(), &end, 10);
  // Accepted under the same rule as disk.free and clamped to 32 bits; the store size stays real.
  if (end && !*end) info->dwFreeSize = n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(n);
  return TRUE;
}

}  // extern "C"
