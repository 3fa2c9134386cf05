// The file seam: the platform's virtual file system under the application's
// home folder or the shared folder. Open files are known to the store by small
// numbers that index the layer's table of platform handles.
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "qvlstd.h"
#include "varn_fs.h"

namespace {

// The longest platform path allowed, counted after the shared prefix is added.
constexpr size_t kMaxPath = 255;
// The first listing buffer of QVLStd_removeTree, doubled after each too-small result up to
// kLargestListing.
constexpr int kFirstListing = 10240;
constexpr int kLargestListing = 64 << 20;

// Guards every read and write of g_files.
std::mutex g_filesLock;
// The index is the layer's handle. A null slot is free and is reused by the next open before the
// table grows.
std::vector<TfsFileHandle*> g_files;

// The platform path of a path in an area; false when it is too long.
bool platformPath(const char* path, int area, std::string* out) {
  *out = area == QVLSTD_AREA_SHARED ? std::string("/shared/") + path : std::string(path);
  // Paths in any area but 2 are used as given. Area 2 gets "/shared/" in front, and the limit
  // applies to the result, so a shared path has 8 fewer characters to spare.
  return out->size() <= kMaxPath;
}

// Takes the lowest free slot. For example, with the slots [A, null, B] a new file gets 1 and the
// table does not grow.
int addFile(TfsFileHandle* file) {
  std::lock_guard<std::mutex> g(g_filesLock);
  for (size_t i = 0; i < g_files.size(); ++i)
    if (!g_files[i]) {
      g_files[i] = file;
      return static_cast<int>(i);
    }
  g_files.push_back(file);
  return static_cast<int>(g_files.size() - 1);
}

TfsFileHandle* fileOf(int handle) {
  std::lock_guard<std::mutex> g(g_filesLock);
  // Out-of-range and freed handles both give null. The handle stays registered, so the caller must
  // not close the file itself.
  return handle >= 0 && static_cast<size_t>(handle) < g_files.size() ? g_files[handle] : nullptr;
}

// Clears the slot under the lock before the close, so a second close of the same number finds null
// and gets -2.
TfsFileHandle* takeFile(int handle) {
  std::lock_guard<std::mutex> g(g_filesLock);
  if (handle < 0 || static_cast<size_t>(handle) >= g_files.size()) return nullptr;
  TfsFileHandle* file = g_files[handle];
  g_files[handle] = nullptr;
  return file;
}

// Runs a platform call on the platform path: -3 for a null path, -9 for one too long.
template <typename Call>
int onPath(const char* path, int area, Call&& call) {
  // Every path-taking call checks and builds its path here; the lambda sees only the platform
  // path.
  if (!path) return QVLSTD_NO_PATH;
  std::string full;
  if (!platformPath(path, area, &full)) return QVLSTD_INVALID;
  return call(full.c_str());
}

}  // namespace

int QVLStd_fopen(const char* path, int mode, int area) {
  // Only the four mode values of the header are accepted; a combination such as 3 returns -9.
  return onPath(path, area, [mode](const char* full) {
    const char* how = nullptr;
    if (mode == QVLSTD_READ) {
      how = "rb";
    } else if (mode == QVLSTD_WRITE || mode == QVLSTD_CREATE) {
      how = "wb";
    } else if (mode == QVLSTD_UPDATE) {
      // Update mode probes for the file first. An existing file is opened for reading and writing
      // in place; a missing one is created in append mode.
      TfsFileHandle* probe = TFS_Fopen(full, "rb");
      if (probe) TFS_Fclose(probe);
      how = probe ? "rb+" : "ab+";
    } else {
      return QVLSTD_INVALID;
    }
    TfsFileHandle* file = TFS_Fopen(full, how);
    // On success the result is the table index, 0 or more. Failures are negative, so callers can
    // tell them apart.
    return file ? addFile(file) : QVLSTD_FAIL;
  });
}

int QVLStd_fclose(int handle) {
  // Negative numbers are rejected before the lock; an unknown number also gives -2.
  if (handle < 0) return QVLSTD_BAD_HANDLE;
  TfsFileHandle* file = takeFile(handle);
  return file ? QVLStd_mapResult(TFS_Fclose(file)) : QVLSTD_BAD_HANDLE;
}

int QVLStd_fread(int handle, void* buffer, int size) {
  if (handle < 0) return QVLSTD_BAD_HANDLE;
  // A size of 0 is allowed and reads nothing. The platform's count is returned as it is.
  if (!buffer || size < 0) return QVLSTD_INVALID;
  TfsFileHandle* file = fileOf(handle);
  if (!file) return QVLSTD_BAD_HANDLE;
  return static_cast<int>(TFS_Fread(buffer, 1, static_cast<size_t>(size), file));
}

int QVLStd_fwrite(int handle, const void* data, int size) {
  if (handle < 0) return QVLSTD_BAD_HANDLE;
  // Writes of 0 bytes are refused with -9, unlike reads.
  if (!data || size < 1) return QVLSTD_INVALID;
  TfsFileHandle* file = fileOf(handle);
  if (!file) return QVLSTD_BAD_HANDLE;
  int written = TFS_Fwrite(data, 1, static_cast<size_t>(size), file);
  if (written < 0) return QVLStd_mapResult(written);
  // Every write is flushed at once. A failing flush reports its own code even though the bytes
  // were written.
  int flushed = TFS_Fflush(file);
  return flushed < 0 ? QVLStd_mapResult(flushed) : written;
}

int QVLStd_fseek(int handle, int offset, int origin) {
  if (handle < 0) return QVLSTD_BAD_HANDLE;
  // Origins outside 0 to 2 are refused before reaching the platform.
  if (origin < 0 || origin > 2) return QVLSTD_INVALID;
  TfsFileHandle* file = fileOf(handle);
  if (!file) return QVLSTD_BAD_HANDLE;
  int rc = TFS_Fseek(file, offset, origin);
  return rc < 0 ? QVLStd_mapResult(rc) : rc;
}

int QVLStd_access(const char* path, int area) {
  return onPath(path, area, [](const char* full) {
    // Existence is tested by opening for reading, so a path that cannot be opened this way counts
    // as not found (-28).
    TfsFileHandle* file = TFS_Fopen(full, "rb");
    if (!file) return QVLSTD_NOT_FOUND;
    TFS_Fclose(file);
    return QVLSTD_OK;
  });
}

int QVLStd_remove(const char* path, int area) {
  return onPath(path, area, [](const char* full) { return QVLStd_mapResult(TFS_Remove(full)); });
}

int QVLStd_rename(const char* from, const char* to, int area) {
  // The target is checked first, so a null or too-long target fails before the source is looked
  // at. Both paths use the same area.
  if (!to) return QVLSTD_NO_PATH;
  std::string target;
  if (!platformPath(to, area, &target)) return QVLSTD_INVALID;
  return onPath(from, area, [&target](const char* full) { return QVLStd_mapResult(TFS_Rename(full, target.c_str())); });
}

int QVLStd_getFileSize(const char* path, int area) {
  return onPath(path, area, [](const char* full) {
    // A folder gives -1 and a missing path gives -3. Sizes above INT_MAX are reported as INT_MAX.
    int kind = TFS_IsDir(full);
    if (kind == 1) return QVLSTD_FAIL;
    if (kind < 0) return QVLSTD_NO_PATH;
    int64_t size = TFS_GetFileSize(full);
    if (size < 0) return QVLSTD_NO_PATH;
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
  });
}

int QVLStd_mkdir(const char* path, int area) {
  return onPath(path, area, [](const char* full) { return QVLStd_mapResult(TFS_Mkdir(full)); });
}

int QVLStd_rmdir(const char* path, int area) {
  return onPath(path, area, [](const char* full) { return TFS_Rmdir(full); });
}

int QVLStd_listFolder(const char* path, char* buffer, int size, int area) {
  // The checks run in order: a null path gives -3, a null buffer -1, and a negative size -18,
  // followed by the usual path checks.
  if (!path) return QVLSTD_NO_PATH;
  if (!buffer) return QVLSTD_FAIL;
  if (size < 0) return QVLSTD_TOO_SMALL;
  return onPath(path, area, [buffer, size](const char* full) {
    int rc = TFS_GetList(full, buffer, size);
    // Results below 1 are mapped, so 0 becomes -1. -18 lies in a kept range of QVLStd_mapResult,
    // which lets QVLStd_removeTree see it and grow its buffer.
    return rc < 1 ? QVLStd_mapResult(rc) : rc;
  });
}

int QVLStd_countFiles(const char* path, int area) {
  return onPath(path, area, [](const char* full) {
    int rc = TFS_GetCount(full);
    // A count of 0 or more passes through unchanged.
    return rc < 0 ? QVLStd_mapResult(rc) : rc;
  });
}

int QVLStd_removeTree(const char* path, int area) {
  if (!path) return QVLSTD_NO_PATH;
  int size = kFirstListing;
  char* listing = static_cast<char*>(QVLStd_calloc(size));
  if (!listing) return QVLSTD_NO_MEMORY;
  // For example, a folder that needs 30000 bytes fails at 10240 and 20480 and succeeds at 40960.
  // Past kLargestListing the loop gives up with -17.
  while (QVLStd_listFolder(path, listing, size, area) == QVLSTD_TOO_SMALL) {
    QVLStd_free(listing);
    listing = size <= kLargestListing / 2 ? static_cast<char*>(QVLStd_calloc(size * 2)) : nullptr;
    if (!listing) return QVLSTD_NO_MEMORY;
    size *= 2;
  }
  int rc = QVLSTD_OK;
  // The names end at an empty one; the buffer was zero-filled, so a failed listing has none.
  for (const char* name = listing; rc >= 0 && name < listing + size && *name; name += std::strlen(name) + 1) {
    // Each child is named relative to the area. Its full platform path is built only to check the
    // 255 limit and its kind.
    std::string child = std::string(path) + "/" + name;
    std::string full;
    if (!platformPath(child.c_str(), area, &full)) {
      rc = QVLSTD_INVALID;
      break;
    }
    int kind = TFS_IsDir(full.c_str());
    if (kind < 0) {
      rc = kind;
      break;
    }
    // Subfolders recurse and files are removed; the first negative result stops the walk.
    rc = kind == 1 ? QVLStd_removeTree(child.c_str(), area) : QVLStd_remove(child.c_str(), area);
  }
  QVLStd_free(listing);
  // The folder itself is removed only when every child went. Otherwise the child's code is
  // returned, mapped, and the folder stays.
  if (rc < 0) return QVLStd_mapResult(rc);
  return QVLStd_mapResult(QVLStd_rmdir(path, area));
}

uint32_t QVLStd_getFreeSpace() {
  // Negative platform results give 0, which the header treats as unknown.
  int64_t free = TFS_GetFreeSpace();
  if (free < 0) return 0;
  return free > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(free);
}
