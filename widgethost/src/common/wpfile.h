// The widget runtime's file port: paths in four storage areas mapped to platform virtual paths,
// the platform's file calls, and its results mapped to the runtime's codes.
//
// Mapped paths live in port-owned buffers and hold until the next port call: the
// port serves the widget host's main thread only.
#ifndef WIDGETHOST_WPFILE_H
#define WIDGETHOST_WPFILE_H

#include <cstddef>
#include <cstdint>

// Storage areas. Area 0 stands for area 4 where a file or folder is opened or
// changed; listings and queries take it (or any other value) as "no prefix".
enum {
  WPFILE_AREA_NONE = 0,
  WPFILE_AREA_APP = 1,     // "/"
  WPFILE_AREA_SHARED = 2,  // "/abspath/VARN/shared/"
  WPFILE_AREA_SYSTEM = 3,  // "/abspath/VARN/system/"
  WPFILE_AREA_ABS = 4,     // "/abspath/"
};

// Open modes.
enum { WPFILE_READ = 1, WPFILE_APPEND = 2, WPFILE_WRITE = 4, WPFILE_UPDATE = 8 };

// Mapped paths hold at most this many characters.
constexpr size_t kWpfileMaxPath = 255;
// Entry paths built while sizing a tree stay below this many bytes.
constexpr size_t kWpfileMaxTreeEntry = 64;

struct WpFileStat {
  uint32_t reserved;  // not written
  int64_t size;       // as wpfile_get_size gives it (may be negative)
  uint32_t modified;  // low 32 bits of the platform's file times
  uint32_t changed;
  uint32_t accessed;
};

struct WpVolumeInfo {
  uint32_t used;
  uint32_t free;
  uint32_t total;
};

// The virtual path of a path in an area, or null when it is refused: longer than
// kWpfileMaxPath once mapped, or, in areas 1 to 3, holding a ".." component or a
// backslash (it could leave its area). Only a leading run of '/' and '.' is removed.
const char* wpfile_map_path(const char* path, int area);

int wpfile_open(const char* path, int mode, int area);  // a positive handle
int wpfile_close(int handle);
int wpfile_read(int handle, void* buffer, int size);
int wpfile_write(int handle, const void* buffer, int size);
int64_t wpfile_seek(int handle, int64_t offset, int origin);
int64_t wpfile_get_size(const char* path, int area);
int wpfile_stat(const char* path, WpFileStat* stat, int area);
int wpfile_remove(const char* path, int area);
int wpfile_rename(const char* oldPath, const char* newPath, int area);  // 1 on success
// Puts a closed file's bytes on storage (the platform's buffers only hand them to the system):
// 0, or -1 when the file cannot be opened or flushed.
int wpfile_sync(const char* path, int area);
int wpfile_mkdir(const char* path, int area);
int wpfile_rmdir(const char* path, int area);
int wpfile_list(const char* path, char* buffer, int size, int area);
int wpfile_get_list(const char* path, char* buffer, int size, int area);  // the same
int wpfile_exists(const char* path, int area);
int wpfile_count(const char* path, int area);
int wpfile_get_count(const char* path, int area);  // the same
int wpfile_is_dir(const char* path, int area);
int wpfile_is_kept(const char* directoryName);
int64_t wpfile_get_free_space(void);
int wpfile_get_volume_info(WpVolumeInfo* info);
int wpfile_remove_tree(const char* path, int area);
int64_t wpfile_get_tree_size(const char* path, int area);
// The port's one entry that has nothing to do here: always -16 (not supported).
int wpfile_not_supported(void);

#endif
