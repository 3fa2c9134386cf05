// Files and folders of the run-time, named by handset paths in the Korean code page.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "cebase.h"
#include "handset.h"
#include "xce_paths.h"

// Handle behind XCEDIR: the open host folder and the text xcereaddir returns, which stays valid
// until the next xcereaddir or xceclosedir on the same handle.
struct xce_dir {
  DIR* dir;
  std::string name;  // the last entry, in the Korean code page
};

extern "C" {

FILE* xcefopen(const char* path, const char* mode) { return HsFopen(path, mode); }

size_t xcefread(void* buffer, size_t size, size_t count, FILE* file) {
  return file && buffer ? std::fread(buffer, size, count, file) : 0;
}

int xcefprintf(FILE* file, const char* format, ...) {
  if (!file || !format) return -1;
  va_list ap;
  va_start(ap, format);
  int n = std::vfprintf(file, format, ap);
  va_end(ap);
  return n;
}

int xcefclose(FILE* file) { return file ? std::fclose(file) : -1; }

XCEDIR* xceopendir(const char* path) {
  std::string host;
  if (!xce::hostPath(path, host)) return nullptr;
  DIR* d = opendir(host.c_str());
  if (!d) return nullptr;
  return new xce_dir{d, std::string()};
}

const char* xcereaddir(XCEDIR* dir) {
  if (!dir) return nullptr;
  // Host names are read as UTF-8, widened, then narrowed to the Korean code page. "." and ".." are
  // skipped, and so is any name the UTF-8 conversion rejects, so the loop moves on to the next
  // entry instead of ending.
  while (dirent* e = readdir(dir->dir)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::u16string w;
    int len = MultiByteToWideChar(CP_UTF8, 0, n.c_str(), -1, nullptr, 0);
    if (len <= 0) continue;
    w.resize(static_cast<size_t>(len));
    MultiByteToWideChar(CP_UTF8, 0, n.c_str(), -1, &w[0], len);
    dir->name = xce::wideToNarrow(w.c_str());
    return dir->name.c_str();
  }
  return nullptr;
}

int xceclosedir(XCEDIR* dir) {
  if (!dir) return -1;
  // The handle itself is deleted too, so neither it nor any name it returned may be used
  // afterwards.
  closedir(dir->dir);
  delete dir;
  return 0;
}

int xcemkdir(const char* path, int mode) {
  std::string host;
  if (!xce::hostPath(path, host)) return -1;
  // A mode of 0 or below asks for 0777, which the process umask then narrows.
  return mkdir(host.c_str(), mode > 0 ? static_cast<mode_t>(mode) : 0777);
}

int xcechdir(const char* path) {
  std::u16string w = xce::narrowToWide(path);
  if (w.empty() || !SetCurrentDirectoryW(w.c_str())) {
    errno = ENOENT;
    return -1;
  }
  return 0;
}

int xcestat(const char* path, xce_stat* status) {
  std::string host;
  struct stat st;
  if (!status || !xce::hostPath(path, host) || stat(host.c_str(), &st) != 0) return -1;
  // Anything stat reports that is not a folder is given as a regular file; the 07777 permission
  // bits pass through unchanged.
  status->st_mode = S_ISDIR(st.st_mode) ? XCE_S_IFDIR | (st.st_mode & 07777)
                                         : XCE_S_IFREG | (st.st_mode & 07777);
  status->st_size = st.st_size;
  status->st_modified = st.st_mtime;
  return 0;
}

int xcechmod(const char* path, int mode) {
  std::string host;
  if (!xce::hostPath(path, host)) return -1;
  // Only the permission, set-id and sticky bits pass; higher bits of mode are dropped.
  return chmod(host.c_str(), static_cast<mode_t>(mode) & 07777);
}

}  // extern "C"
