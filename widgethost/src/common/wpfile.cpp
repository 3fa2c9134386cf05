// The widget runtime's file port over the platform library's TFS_ calls.
//
// Files are named by the platform's virtual paths; the platform hands out
// pointers for open files, which the port keeps in a table and gives out as
// small positive handles (they travel in script values and database records).
#include "wpfile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "varn_fs.h"
#include "windows.h"
#include "wp_runtime.h"

namespace {

// A refused path (over-long once mapped, or one that could leave its area).
constexpr int kRefused = -9;
// Returned for a handle that is zero, negative, past the table or already closed.
constexpr int kBadHandle = -2;
// Directory trees are walked no deeper than this.
constexpr int kMaxTreeDepth = 32;

// Results of path mapping; wpfile_map_path returns this buffer itself, so each mapping overwrites
// the text an earlier call returned.
char mapped[kWpfileMaxPath + 1];
// Second target for wpfile_rename, which needs both mapped paths at once.
char mappedSecond[kWpfileMaxPath + 1];

// Slot i holds the file of handle i + 1 and a null slot is free; the function-local static is
// built on first use.
std::vector<TfsFileHandle*>& handles() {
  static std::vector<TfsFileHandle*> table;
  return table;
}

// Handle 3 reads slot 2; closed slots hold null, so a closed handle is refused like an unknown
// one.
TfsFileHandle* fileOf(int handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > handles().size()) return nullptr;
  return handles()[static_cast<size_t>(handle) - 1];
}

// Reuses the lowest free slot before growing: with handles 1 to 3 open and 2 closed, the next open
// gets 2 again.
int keep(TfsFileHandle* file) {
  auto& table = handles();
  for (size_t i = 0; i < table.size(); ++i)
    if (!table[i]) {
      table[i] = file;
      return static_cast<int>(i + 1);
    }
  table.push_back(file);
  return static_cast<int>(table.size());
}

// An unknown area gives an empty prefix, so the path is used with only its leading '/' and '.'
// stripped.
const char* prefixOf(int area) {
  switch (area) {
    case WPFILE_AREA_APP: return "/";
    case WPFILE_AREA_SHARED: return "/abspath/VARN/shared/";
    case WPFILE_AREA_SYSTEM: return "/abspath/VARN/system/";
    case WPFILE_AREA_ABS: return "/abspath/";
    default: return "";
  }
}

// Only a whole component equal to ".." counts; "a..b" and "..x" pass.
bool hasParentStep(const char* path) {
  for (const char* s = path; *s;) {
    const char* end = std::strchr(s, '/');
    size_t n = end ? static_cast<size_t>(end - s) : std::strlen(s);
    if (n == 2 && s[0] == '.' && s[1] == '.') return true;
    if (!end) break;
    s = end + 1;
  }
  return false;
}

// Maps into `out` (kWpfileMaxPath + 1 bytes); false when refused.
bool mapInto(const char* path, int area, char* out) {
  // Zeroing first leaves out terminated after the two copies below.
  std::memset(out, 0, kWpfileMaxPath + 1);
  const char* prefix = prefixOf(area);
  while (*path == '/' || *path == '.') ++path;
  // The leading '/' and '.' are already gone, so "../../x" became "x"; the backslash and ".."
  // tests cover the areas from WPFILE_AREA_APP through WPFILE_AREA_SYSTEM in the enum's order, and
  // other areas take any path.
  if (area >= WPFILE_AREA_APP && area <= WPFILE_AREA_SYSTEM && (std::strchr(path, '\\') || hasParentStep(path)))
    return false;
  size_t a = std::strlen(prefix), b = std::strlen(path);
  // Prefix and path together must fit kWpfileMaxPath bytes: under "/abspath/" (9 bytes) the path
  // may be at most kWpfileMaxPath - 9.
  if (a + b > kWpfileMaxPath) return false;
  std::memcpy(out, prefix, a);
  std::memcpy(out + a, path, b);
  return true;
}

// Where a file or folder is opened or changed, area 0 is the absolute area.
int changeArea(int area) { return area == WPFILE_AREA_NONE ? WPFILE_AREA_ABS : area; }

// Asks the platform for the size and, when that is negative, opens the file and seeks to its end
// (origin 2) instead; if that fails too the first negative result stands, and -24 is returned as
// -22.
int64_t sizeOfVirtual(const char* virtualPath) {
  int64_t size = TFS_GetFileSize(virtualPath);
  if (size < 0) {
    TfsFileHandle* f = TFS_Fopen(virtualPath, "rb");
    if (f) {
      int64_t saved = TFS_Ftell(f);
      if (TFS_Fseek(f, 0, 2) == 1) size = TFS_Ftell(f);
      TFS_Fseek(f, saved, 0);
      TFS_Fclose(f);
    }
  }
  if (size == -24) return -22;
  return size;
}

// The platform's 1 for success becomes 0; the listed codes pass through, -24 becomes -22 and any
// other becomes -1.
int removeResult(int rc) {
  if (rc == 1) return 0;
  if (rc == -12 || rc == -3 || rc == -11) return rc;
  return rc == -24 ? -22 : -1;
}

// As removeResult, but -15 also passes through.
int rmdirResult(int rc) {
  if (rc == 1) return 0;
  if (rc == -15 || rc == -12 || rc == -3 || rc == -11) return rc;
  return rc == -24 ? -22 : -1;
}

// -28 is an empty listing: the buffer gets two NULs, an empty name list, and 0 is returned, so
// buffer needs at least 2 bytes; -18, a buffer too small, passes through.
int listResult(int rc, char* buffer) {
  if (rc == -28) {
    buffer[0] = buffer[1] = 0;
    return 0;
  }
  if (rc == -18 || rc == -3 || rc == -11) return rc;
  if (rc == -24) return -22;
  return rc < 0 ? -1 : 0;
}

// A directory's listing in a buffer that grows while the platform says it is too
// small. Null with *rc -17 when memory runs out; -28 is an empty list.
char* listGrowing(const char* virtualPath, int* rc) {
  // Starts at 2048 bytes and doubles, so growth stops at 1 << 26 bytes after 15 doublings and -18
  // then comes back with the last buffer.
  int size = 2048;
  for (;;) {
    char* buffer = static_cast<char*>(wp_zalloc(static_cast<size_t>(size)));
    if (!buffer) {
      *rc = -17;
      return nullptr;
    }
    // The caller owns the returned buffer and frees it on every path, also when *rc is negative.
    int r = TFS_GetList(virtualPath, buffer, size);
    if (r == -18 && size < (1 << 26)) {
      wp_free(buffer);
      size *= 2;
      continue;
    }
    // An empty listing becomes two NULs and 0 here, so callers walking the names stop at once.
    if (r == -28) buffer[0] = buffer[1] = 0, r = 0;
    *rc = r;
    return buffer;
  }
}

int removeTree(const std::string& path, int area, int depth) {
  // Each level adds one to depth, so a tree nested deeper than 32 gives -1 before anything at that
  // level is removed.
  if (depth > kMaxTreeDepth) return -1;
  char directory[kWpfileMaxPath + 1];
  if (!mapInto(path.c_str(), area, directory)) return kRefused;
  int rc = 0;
  char* list = listGrowing(directory, &rc);
  if (!list) return rc;
  // Listing errors go through listResult; an empty listing was already turned into 0.
  if (rc < 0) {
    rc = listResult(rc, list);
    wp_free(list);
    return rc;
  }
  // Names are NUL-separated and end with an empty name.
  for (const char* name = list; *name; name += std::strlen(name) + 1) {
    std::string entry = path + "/" + name;
    char native[kWpfileMaxPath + 1];
    // A child path that is too long or refused by mapInto stops the whole removal.
    if (entry.size() > kWpfileMaxPath || !mapInto(entry.c_str(), area, native)) {
      wp_free(list);
      return kRefused;
    }
    // The first failing child ends the walk and its code is returned; entries removed before it
    // stay removed.
    int r = TFS_IsDir(native) == 1 ? removeTree(entry, area, depth + 1) : removeResult(TFS_Remove(native));
    if (r < 0) {
      wp_free(list);
      return r;
    }
  }
  wp_free(list);
  if (!mapInto(path.c_str(), area, directory)) return kRefused;
  // The directory itself goes last, once its children are gone.
  return rmdirResult(TFS_Rmdir(directory));
}

// The total, or a negative code; *unsized is set when a file's size was negative.
int64_t treeSize(const std::string& path, int area, int depth, bool* unsized) {
  // Same depth limit as removeTree.
  if (depth > kMaxTreeDepth) return -1;
  char directory[kWpfileMaxPath + 1];
  if (!mapInto(path.c_str(), area, directory)) return kRefused;
  int rc = 0;
  char* list = listGrowing(directory, &rc);
  // A failed allocation is reported as -13 here, not as listGrowing's -17.
  if (!list) return -13;
  // Only -11 from the listing is an error; any other negative listing counts as an empty
  // directory.
  if (rc == -11) {
    wp_free(list);
    return -11;
  }
  int64_t total = 0;
  if (rc >= 0) {
    // The walk ends once a file's size is unknown, since the caller then reports 0 anyway.
    for (const char* name = list; *name && !*unsized; name += std::strlen(name) + 1) {
      std::string entry = path;
      // A '/' is added only when missing; directory paths passed down already end in '/', so names
      // join without doubling it.
      if (entry.empty() || entry.back() != '/') entry += '/';
      entry += name;
      char native[kWpfileMaxPath + 1];
      // Paths must stay shorter than kWpfileMaxTreeEntry, checked again after the trailing '/' is
      // added.
      if (entry.size() >= kWpfileMaxTreeEntry || !mapInto(entry.c_str(), area, native)) {
        wp_free(list);
        return kRefused;
      }
      if (TFS_IsDir(native) == 1) {
        entry += '/';
        if (entry.size() >= kWpfileMaxTreeEntry) {
          wp_free(list);
          return kRefused;
        }
        int64_t sub = treeSize(entry, area, depth + 1, unsized);
        if (sub < 0) {
          wp_free(list);
          return sub;
        }
        total += sub;
      } else {
        int64_t size = sizeOfVirtual(native);
        if (size < 0) *unsized = true;
        else total += size;
      }
    }
  }
  wp_free(list);
  return total;
}

}  // namespace

// The result points into the shared mapped buffer and the next mapping call overwrites it.
const char* wpfile_map_path(const char* path, int area) {
  if (!path) return nullptr;
  return mapInto(path, area, mapped) ? mapped : nullptr;
}

// Gives a handle of 1 or more, -3 for a null path, -9 for an unknown mode, kRefused for a refused
// path, or -1 when the platform cannot open the file.
int wpfile_open(const char* path, int mode, int area) {
  if (!path) return -3;
  if (mode != WPFILE_READ && mode != WPFILE_APPEND && mode != WPFILE_WRITE && mode != WPFILE_UPDATE) return -9;
  const char* native = wpfile_map_path(path, changeArea(area));
  if (!native) return kRefused;
  const char* how = "rb";
  if (mode == WPFILE_APPEND) how = "ab";
  if (mode == WPFILE_WRITE) how = "wb";
  // Update opens an existing file for reading and writing without truncating it, and creates it
  // when missing.
  if (mode == WPFILE_UPDATE) how = TFS_Access(native, 0) == 1 ? "rb+" : "wb+";
  TfsFileHandle* file = TFS_Fopen(native, how);
  return file ? keep(file) : -1;
}

int wpfile_close(int handle) {
  TfsFileHandle* file = fileOf(handle);
  if (!file) return kBadHandle;
  // The slot is freed before closing, so the handle is gone even if the close fails.
  handles()[static_cast<size_t>(handle) - 1] = nullptr;
  return TFS_Fclose(file) == 1 ? 0 : -1;
}

int wpfile_read(int handle, void* buffer, int size) {
  TfsFileHandle* file = fileOf(handle);
  if (!file) return kBadHandle;
  // A size of 0 is allowed and reads nothing; the result is the count of bytes read.
  if (!buffer || size < 0) return -9;
  return static_cast<int>(TFS_Fread(buffer, 1, static_cast<size_t>(size), file));
}

int wpfile_write(int handle, const void* buffer, int size) {
  TfsFileHandle* file = fileOf(handle);
  if (!file) return kBadHandle;
  // Zero-length writes are refused with -9.
  if (!buffer || size < 1) return -9;
  int rc = TFS_Fwrite(buffer, 1, static_cast<size_t>(size), file);
  if (rc >= 0) return rc;
  return rc == -13 ? -13 : -1;
}

int64_t wpfile_seek(int handle, int64_t offset, int origin) {
  TfsFileHandle* file = fileOf(handle);
  if (!file) return kBadHandle;
  // origin is 0, 1 or 2, where 2 counts from the end as sizeOfVirtual uses it; success gives the
  // new position.
  if (origin < 0 || origin > 2) return -9;
  if (TFS_Fseek(file, offset, origin) != 1) return -1;
  return TFS_Ftell(file);
}

int64_t wpfile_get_size(const char* path, int area) {
  if (!path) return -3;
  const char* native = wpfile_map_path(path, changeArea(area));
  return native ? sizeOfVirtual(native) : kRefused;
}

// The times are filled even when the size step gives a negative code, and the result is 0 whenever
// the path maps.
int wpfile_stat(const char* path, WpFileStat* stat, int area) {
  if (!path || !stat) return -1;
  const char* native = wpfile_map_path(path, changeArea(area));
  if (!native) return -1;
  std::string copy = native;  // the size step maps again
  stat->size = wpfile_get_size(path, area);
  stat->modified = static_cast<uint32_t>(TFS_GetFileTime(copy.c_str(), 1));
  // changed repeats the modified time; time kind 1 is read for modified and 0 for accessed.
  stat->changed = stat->modified;
  stat->accessed = static_cast<uint32_t>(TFS_GetFileTime(copy.c_str(), 0));
  return 0;
}

int wpfile_remove(const char* path, int area) {
  if (!path) return -3;
  const char* native = wpfile_map_path(path, changeArea(area));
  return native ? removeResult(TFS_Remove(native)) : kRefused;
}

// Both paths are mapped in one area into the two shared buffers; success returns 1, where the
// other calls here return 0.
int wpfile_rename(const char* oldPath, const char* newPath, int area) {
  if (!oldPath || !newPath) return -1;
  area = changeArea(area);
  if (!mapInto(oldPath, area, mapped) || !mapInto(newPath, area, mappedSecond)) return kRefused;
  int rc = TFS_Rename(mapped, mappedSecond);
  if (rc == 1) return 1;
  if (rc == -11 || rc == -12 || rc == -5 || rc == -13) return rc;
  return rc == -24 ? -22 : -1;
}

int wpfile_sync(const char* path, int area) {
  if (!path) return -1;
  const char* mappedPath = wpfile_map_path(path, changeArea(area));
  char native[kWpfileMaxPath + 1];
  // Needs the platform's absolute path of the file, which is then turned through the ANSI code
  // page into UTF-16 for CreateFileW.
  if (!mappedPath || TFS_GetSystemAbsPath(mappedPath, native, sizeof native) != 1) return -1;
  // With length -1 the count includes the terminator.
  int n = MultiByteToWideChar(CP_ACP, 0, native, -1, nullptr, 0);
  if (n <= 0) return -1;
  std::u16string wide(static_cast<size_t>(n), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, native, -1, &wide[0], n) <= 0) return -1;
  // Opens only an existing file, so a missing one gives -1; FlushFileBuffers needs write access,
  // hence GENERIC_WRITE.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  bool ok = FlushFileBuffers(file) != FALSE;
  CloseHandle(file);
  return ok ? 0 : -1;
}

int wpfile_mkdir(const char* path, int area) {
  if (!path) return -1;
  const char* native = wpfile_map_path(path, changeArea(area));
  if (!native) return kRefused;
  int rc = TFS_Mkdir(native);
  if (rc == 1) return 0;
  if (rc == -5 || rc == -12 || rc == -3 || rc == -11) return rc;
  return rc == -24 ? -22 : -1;
}

int wpfile_rmdir(const char* path, int area) {
  if (!path) return -1;
  const char* native = wpfile_map_path(path, changeArea(area));
  return native ? rmdirResult(TFS_Rmdir(native)) : kRefused;
}

// The area is used as given: area 0 is not turned into the absolute area here, unlike the calls
// that open or change files. A size below 2 is refused because an empty listing writes two NULs.
int wpfile_list(const char* path, char* buffer, int size, int area) {
  if (!path || !buffer || size < 2) return -1;
  const char* native = wpfile_map_path(path, area);
  if (!native) return kRefused;
  return listResult(TFS_GetList(native, buffer, size), buffer);
}

int wpfile_get_list(const char* path, char* buffer, int size, int area) {
  return wpfile_list(path, buffer, size, area);
}

// 0 means the path exists; -1 that it does not or could not be mapped.
int wpfile_exists(const char* path, int area) {
  if (!path) return -1;
  const char* native = wpfile_map_path(path, area);
  return native && TFS_Access(native, 0) == 1 ? 0 : -1;
}

int wpfile_count(const char* path, int area) {
  if (!path) return -1;
  const char* native = wpfile_map_path(path, area);
  // The platform's count, or its negative code, comes back unchanged.
  return native ? TFS_GetCount(native) : kRefused;
}

int wpfile_get_count(const char* path, int area) { return wpfile_count(path, area); }

int wpfile_is_dir(const char* path, int area) {
  if (!path) return 0;
  const char* native = wpfile_map_path(path, area);
  // Only a directory: the platform's -3 for a missing path is no directory.
  return native && TFS_IsDir(native) == 1 ? 1 : 0;
}

// Every path counts as kept.
int wpfile_is_kept(const char*) { return 1; }

int64_t wpfile_get_free_space(void) { return TFS_GetFreeSpace(); }

int wpfile_get_volume_info(WpVolumeInfo* info) {
  if (!info) return -1;
  int64_t total = TFS_GetTotalSpace(), free = TFS_GetFreeSpace();
  // Each figure is truncated to 32 bits; used is total minus free.
  info->used = static_cast<uint32_t>(total - free);
  info->free = static_cast<uint32_t>(free);
  info->total = static_cast<uint32_t>(total);
  return 0;
}

int wpfile_remove_tree(const char* path, int area) {
  if (!path) return -1;
  // Area 0 becomes the absolute area, as for the other changes.
  return removeTree(path, changeArea(area), 0);
}

int64_t wpfile_get_tree_size(const char* path, int area) {
  if (!path) return -3;
  bool unsized = false;
  // The area is passed as given here, not through changeArea.
  int64_t total = treeSize(path, area, 0, &unsized);
  if (total < 0) return total;
  // A tree holding a file whose size could not be read reports 0, not a partial total.
  return unsized ? 0 : total;
}

// -16 is the code for calls the port does not provide.
int wpfile_not_supported(void) { return -16; }
