// The widget package layer: package files, the source cache and its stamp, the
// in-memory file table and the three-tier file lookup.
#include <climits>
#include <cstdio>
#include <cstring>

#include "widget_package.h"
#include "wp_audio.h"
#include "wp_runtime.h"
#include "wpfile.h"

namespace {

struct TableEntry {
  char name[kWidgetMaxEntryName + 1];
  int length;
  uint8_t* buffer;
};

struct TableSlot {
  char id[kWidgetMaxId + 1];
  int count;
  TableEntry* entries;
};

struct FileTable {
  TableSlot slots[kWidgetTableSlots];
  int used;
  int next;
};

// A batched installation in progress belongs to one widget until it ends.
struct Installation {
  WidgetContext* widget;
  ZipArchive* archive;
  int skip;          // entries done in earlier batches; -1 without batches
  bool paused;
  int total;         // entries of the package
  uint64_t bytes;    // their uncompressed size
  int done;
  int64_t packageSize;
  uint32_t packageTime;
  bool failed;       // a directory of the cache could not be made
  bool tooLarge;     // a memory-kept file is over its limit
  // The last folder of the cache made or found by this installation ('/' form):
  // it and every folder above it exist, so entries below it ask the file port
  // only about the folders under it (each question resolves its path anew).
  char knownDir[kWidgetMaxPath + 1];
  // What the start of the cache step found, for the installation that follows it:
  // the package it opened and whether the cache folder was there (1) or not (-1).
  ZipArchive* opened;
  int sourceDirFound;
};

FileTable g_table;
Installation g_install;
int g_users;
char g_packagePath[256];
uint8_t g_header[25];

void freeSlot(TableSlot& slot) {
  for (int i = 0; i < slot.count; ++i) wp_free(slot.entries[i].buffer);
  wp_free(slot.entries);
  slot = TableSlot{};
}

void emptyTable() {
  for (auto& slot : g_table.slots) freeSlot(slot);
  g_table.used = 0;
  g_table.next = 0;
}

TableSlot* slotOf(const char* id) {
  if (!id) return nullptr;
  for (int i = 0; i < g_table.used; ++i)
    if (std::strcmp(g_table.slots[i].id, id) == 0) return &g_table.slots[i];
  return nullptr;
}

TableEntry* entryOf(TableSlot* slot, const char* name) {
  if (!slot) return nullptr;
  for (int i = 0; i < slot->count; ++i)
    if (std::strcmp(slot->entries[i].name, name) == 0) return &slot->entries[i];
  return nullptr;
}

// "%s/%s" into a 128-byte buffer; false when it would not fit.
bool joinPath(char* out, const char* directory, const char* name, char separator = '/') {
  int n = std::snprintf(out, kWidgetMaxPath + 1, "%s%c%s", directory, separator, name);
  return n >= 0 && size_t(n) <= kWidgetMaxPath;
}

void notifyProgress(int done, int total) { widget_send_command(nullptr, nullptr, "SHOW_LOADER", done, total); }

// Whether the first `length` characters of `path` name the known folder or one above it.
bool knownDirectory(const char* path, size_t length) {
  const char* known = g_install.knownDir;
  return std::strncmp(path, known, length) == 0 && (known[length] == '\0' || known[length] == '/');
}

// Makes `directory` the known folder (in '/' form; nothing when too long).
void rememberDirectory(const char* directory) {
  size_t length = std::strlen(directory);
  if (length > kWidgetMaxPath) return;
  for (size_t i = 0; i <= length; ++i) g_install.knownDir[i] = directory[i] == '\\' ? '/' : directory[i];
}

// Creates every directory on the path that does not exist yet (each prefix ending before a '/').
bool makeDirectories(char* path) {
  char* last = nullptr;
  for (char* p = path + 1; *p; ++p) {
    if (*p != '/') continue;
    last = p;
    if (knownDirectory(path, size_t(p - path))) continue;
    *p = '\0';
    bool ok = wpfile_is_dir(path, WPFILE_AREA_ABS) || wpfile_mkdir(path, WPFILE_AREA_ABS) == 0;
    *p = '/';
    if (!ok) return false;
  }
  if (last) {
    *last = '\0';
    rememberDirectory(path);
    *last = '/';
  }
  return true;
}

bool writeFile(const char* path, const void* data, size_t length) {
  int h = wpfile_open(path, WPFILE_WRITE, WPFILE_AREA_ABS);
  if (h <= 0) return false;
  bool ok = length == 0 || wpfile_write(h, data, int(length)) == int(length);
  wpfile_close(h);
  return ok;
}

// The open file `h` from byte `skip` on into a zero-filled buffer one byte longer; null when it
// holds more than `maximum` or fewer than `minimum` bytes from there. The handle is closed.
uint8_t* readWholeOpen(int h, int* length, int64_t maximum, int64_t skip = 0, int64_t minimum = 0) {
  int64_t size = wpfile_seek(h, 0, 2);
  uint8_t* buffer = nullptr;
  if (size >= skip + minimum && size - skip <= maximum && size - skip < INT_MAX &&
      wpfile_seek(h, skip, 0) == skip) {
    int n = int(size - skip);
    buffer = static_cast<uint8_t*>(wp_zalloc(size_t(n) + 1));
    if (buffer && n > 0 && wpfile_read(h, buffer, n) != n) {
      wp_free(buffer);
      buffer = nullptr;
    }
    if (buffer) *length = n;
  }
  wpfile_close(h);
  return buffer;
}

// The file from byte `skip` on, as readWholeOpen; null when missing too.
uint8_t* readWhole(const char* path, int* length, int64_t maximum, int64_t skip = 0, int64_t minimum = 0) {
  int h = wpfile_open(path, WPFILE_READ, WPFILE_AREA_ABS);
  return h > 0 ? readWholeOpen(h, length, maximum, skip, minimum) : nullptr;
}

uint32_t entryField(ZipArchive* archive, ZipEntry entry, int field) {
  uint32_t value = 0;
  zip_get_info(archive, entry, field, &value);
  return value;
}

// Memory loader: keeps the widget's scripts, markup and manifest in its slot of the table.
int loadIntoMemory(const char* name, void* argument) {
  auto* archive = static_cast<ZipArchive*>(argument);
  const char* id = widget_get_id(g_install.widget);
  if (!id || std::strlen(id) > kWidgetMaxId) return -1;
  TableSlot* slot = slotOf(id);
  TableEntry* kept = entryOf(slot, name);
  if (kept && kept->length > 0) return 0;
  if (!widget_is_memory_kept(name) || !widget_entry_name_is_safe(name) || std::strlen(name) > kWidgetMaxEntryName)
    return 0;
  ZipEntry entry;
  if (zip_locate(archive, name, &entry) != 0) return 0;
  uint32_t size = entryField(archive, entry, ZIP_INFO_SIZE);
  if (size > kWidgetMemoryFileLimit) {
    g_install.tooLarge = true;
    return -1;
  }
  auto* buffer = static_cast<uint8_t*>(wp_zalloc(size ? size : 1));
  if (!buffer) return -1;
  if (zip_read(archive, entry, buffer, size, 0) != int64_t(size)) {
    wp_free(buffer);
    return 0;
  }
  if (!slot) {
    slot = &g_table.slots[g_table.next];
    freeSlot(*slot);
    std::strcpy(slot->id, id);
    g_table.next = (g_table.next + 1) % int(kWidgetTableSlots);
    if (g_table.used < int(kWidgetTableSlots)) ++g_table.used;
  }
  auto* grown = static_cast<TableEntry*>(wp_realloc(slot->entries, sizeof(TableEntry) * size_t(slot->count + 1)));
  if (!grown) {
    wp_free(buffer);
    return -1;
  }
  slot->entries = grown;
  TableEntry& e = slot->entries[slot->count++];
  std::strcpy(e.name, name);
  e.length = int(size);
  e.buffer = buffer;
  return 0;
}

// Sizing walk: counts entries and the bytes every file entry declares.
struct Sizing {
  ZipArchive* archive;
  uint64_t bytes;
};

int sizeEntry(const char* name, void* argument) {
  auto* sizing = static_cast<Sizing*>(argument);
  size_t length = std::strlen(name);
  if (length == 0 || name[length - 1] != '/') {
    ZipEntry entry;
    if (zip_locate(sizing->archive, name, &entry) == 0)
      sizing->bytes += entryField(sizing->archive, entry, ZIP_INFO_SIZE);
  }
  return 0;
}

// The bytes the package's file entries declare together; *entries gets their count.
uint64_t declaredBytes(ZipArchive* archive, int* entries = nullptr) {
  Sizing sizing{archive, 0};
  int walked = zip_walk(archive, sizeEntry, &sizing);
  if (entries) *entries = walked > 0 ? walked : 0;
  return sizing.bytes;
}

// Extraction step: one entry into the source cache, in batches of 30.
int extractEntry(const char* name, void* argument) {
  auto* archive = static_cast<ZipArchive*>(argument);
  if (g_install.paused) return 0;
  if (g_install.skip > 0) {
    --g_install.skip;
    return 0;
  }
  const char* sourceDir = widget_get_source_dir(g_install.widget);
  char path[kWidgetMaxPath + 1];
  // A name that could leave the cache is refused whole: nothing of it is written.
  if (sourceDir && widget_entry_name_is_safe(name) && joinPath(path, sourceDir, name)) {
    for (char* p = path; *p; ++p)
      if (*p == '\\') *p = '/';
    size_t length = std::strlen(path);
    // A folder entry ends with '/': making the folders on its path makes it too.
    if (!makeDirectories(path)) {
      g_install.failed = true;
    } else if (path[length - 1] != '/' && !widget_is_memory_kept(name)) {
      ZipEntry entry;
      if (zip_locate(archive, name, &entry) == 0) {
        uint32_t size = entryField(archive, entry, ZIP_INFO_SIZE);
        auto* buffer = static_cast<uint8_t*>(wp_zalloc(size ? size : 1));
        // A damaged entry (bad CRC-32, broken stream) is skipped like a missing one.
        if (buffer && zip_read(archive, entry, buffer, size, 0) == int64_t(size) && !writeFile(path, buffer, size))
          g_install.failed = true;
        wp_free(buffer);
      }
    }
  }
  ++g_install.done;
  notifyProgress(g_install.done, g_install.total);
  if (g_install.skip == 0 && g_install.done % kWidgetBatchEntries == 0) {
    g_install.paused = true;
    g_install.skip = g_install.done;
  }
  return 0;
}

void endInstallation() {
  if (g_install.archive) widget_close_package(g_install.archive);
  if (g_install.opened) widget_close_package(g_install.opened);
  g_install = Installation{};
}

// True when the stamp beside the cache names the remembered package time and size.
bool stampIsCurrent(const char* sourceDir) {
  char path[kWidgetMaxPath + 1];
  if (!joinPath(path, sourceDir, "info.dat", '_')) return false;
  int h = wpfile_open(path, WPFILE_READ, WPFILE_AREA_ABS);
  if (h <= 0) return false;
  char text[130] = {0};
  int n = wpfile_read(h, text, 129);
  wpfile_close(h);
  if (n < 0) return false;
  text[n > 0 ? n : 0] = '\0';
  int32_t time = 0;
  int64_t size = 0;
  if (char* cut = std::strchr(text, ';')) {
    *cut = '\0';
    time = int32_t(wp_atoll(text));
    size = wp_atoll(cut + 1);
  }
  return time == int32_t(g_install.packageTime) && size == g_install.packageSize;
}

bool writeStamp(const char* sourceDir, uint32_t time, int64_t size) {
  char path[kWidgetMaxPath + 1], text[48];
  if (!joinPath(path, sourceDir, "info.dat", '_')) return false;
  int n = std::snprintf(text, sizeof text, "%d;%lld", int32_t(time), static_cast<long long>(size));
  return writeFile(path, text, size_t(n));
}

// Whole texts, case ignored (wp_stricmp lets a prefix match: "json" would pass for "js").
bool extensionIs(const char* extension, const char* what) {
  for (; *extension && *what; ++extension, ++what)
    if (wp_tolower(static_cast<unsigned char>(*extension)) != wp_tolower(static_cast<unsigned char>(*what)))
      return false;
  return *extension == *what;
}

}  // namespace

bool widget_entry_name_is_safe(const char* name) {
  if (!name || !*name) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (wp_isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
  const char* component = name;
  for (const char* p = name;; ++p) {
    if (*p == '/' || *p == '\\' || *p == '\0') {
      size_t length = size_t(p - component);
      bool last = *p == '\0';
      // An empty last component is the trailing '/' of a directory entry.
      if (length == 0 && !(last && p > name)) return false;
      if (length == 2 && component[0] == '.' && component[1] == '.') return false;
      if (last) return true;
      component = p + 1;
    }
  }
}

bool widget_is_memory_kept(const char* name) {
  if (!name) return false;
  const char* dot = std::strrchr(name, '.');
  if (!dot) {
    const char* slash = std::strrchr(name, '/');
    return extensionIs(slash ? slash + 1 : name, "Manifest");
  }
  const char* extension = dot + 1;
  return extensionIs(extension, "js") || extensionIs(extension, "xml") || extensionIs(extension, "widget");
}

void widget_package_acquire(void) {
  if (g_users++ == 0) {
    zip_init(10);
    emptyTable();
    wpaudio_init();
    wpaudio_start_hook();
  }
}

void widget_package_release(void) {
  if (g_users == 0) return;
  if (--g_users == 0) {
    endInstallation();
    emptyTable();
    zip_finish();
    wpaudio_exit();
    wpaudio_exit_hook();
  }
}

int widget_format_package_path(char* buffer, WidgetContext* context) {
  if (!buffer) return -1;
  buffer[0] = '\0';
  const char* sourceDir = context ? widget_get_source_dir(context) : nullptr;
  const char* id = context ? widget_get_id(context) : nullptr;
  if (!sourceDir || !id || std::strlen(id) > kWidgetMaxId) return -1;
  const char* slash = std::strrchr(sourceDir, '/');
  size_t head = slash ? size_t(slash - sourceDir) : std::strlen(sourceDir);
  int n = std::snprintf(buffer, kWidgetMaxPath + 1, "%.*s/%s.widget", int(head), sourceDir, id);
  if (n < 0 || size_t(n) > kWidgetMaxPath) {
    buffer[0] = '\0';
    return -1;
  }
  return 0;
}

const char* widget_get_package_path(WidgetContext* context) {
  char path[kWidgetMaxPath + 1];
  g_packagePath[0] = '\0';
  if (widget_format_package_path(path, context) == 0) std::strcpy(g_packagePath, path);
  return g_packagePath;
}

const uint8_t* widget_get_package_header(WidgetContext* context) {
  char path[kWidgetMaxPath + 1];
  if (widget_format_package_path(path, context) != 0) return nullptr;
  int h = wpfile_open(path, WPFILE_READ, WPFILE_AREA_ABS);
  if (h <= 0) return nullptr;
  uint8_t header[kWidgetPackageHeader];
  int n = wpfile_read(h, header, int(sizeof header));
  wpfile_close(h);
  if (n != int(sizeof header) || header[0] != 0x83) return nullptr;
  std::memcpy(g_header, header + 1, 24);
  g_header[24] = 0;
  return g_header;
}

int widget_open_package(const char* packagePath, ZipArchive** archive) {
  if (!archive) return -1;
  *archive = nullptr;
  if (!packagePath) return -1;
  int h = wpfile_open(packagePath, WPFILE_READ, WPFILE_AREA_ABS);
  if (h <= 0) return -1;
  uint8_t first = 0;
  bool wrapped = wpfile_read(h, &first, 1) == 1 && (first == 0x82 || first == 0x83);
  int length = 0;
  uint8_t* buffer = nullptr;
  if (wrapped) {
    // The header replaces the archive's first two bytes "PK": a shorter file is no package.
    // Read from byte 24: "PK" goes over the header's last two bytes.
    buffer = readWholeOpen(h, &length, int64_t(kWidgetPackageLimit), int64_t(kWidgetPackageHeader) - 2, 2);
    if (buffer) {
      buffer[0] = 'P';
      buffer[1] = 'K';
    }
  } else {
    buffer = readWholeOpen(h, &length, int64_t(kWidgetPackageLimit));
  }
  if (!buffer) return -1;
  if (zip_open(buffer, size_t(length), archive) != 0) {
    wp_free(buffer);
    *archive = nullptr;
    return -1;
  }
  return 0;
}

void widget_close_package(ZipArchive* archive) {
  if (!archive) return;
  // The package layer made the buffer the archive reads in place.
  void* buffer = const_cast<uint8_t*>(archive->data);
  zip_close(archive);
  wp_free(buffer);
}

int widget_source_dir_exists(WidgetContext* context) {
  const char* sourceDir = context ? widget_get_source_dir(context) : nullptr;
  return sourceDir && wpfile_is_dir(sourceDir, WPFILE_AREA_ABS) ? 1 : 0;
}

int widget_make_source_dir(WidgetContext* context) {
  const char* sourceDir = context ? widget_get_source_dir(context) : nullptr;
  if (!sourceDir || std::strlen(sourceDir) > kWidgetMaxPath) return -1;
  // Mostly asked for a folder that is missing: made first, looked at only when that fails.
  return wpfile_mkdir(sourceDir, WPFILE_AREA_ABS) == 0 || wpfile_is_dir(sourceDir, WPFILE_AREA_ABS) ? 0 : -1;
}

int widget_make_cache_dir(WidgetContext* context, const char* name) {
  const char* sourceDir = context ? widget_get_source_dir(context) : nullptr;
  char path[kWidgetMaxPath + 1];
  if (!sourceDir || !widget_entry_name_is_safe(name) || !joinPath(path, sourceDir, name)) return -1;
  if (wpfile_is_dir(path, WPFILE_AREA_ABS)) return 0;
  return wpfile_mkdir(path, WPFILE_AREA_ABS) == 0 ? 0 : -1;
}

int installWidgetPackage(const char* packagePath, WidgetContext* context) {
  if (!g_install.archive) {
    ZipArchive* archive = g_install.opened;
    g_install.opened = nullptr;
    int opened = archive ? 0 : widget_open_package(packagePath, &archive);
    if (opened != 0) {
      wp_printf("Widget Install Failed: can not open package.\n");
      return opened;
    }
    // Nothing is written unless the whole package fits beside the reserve, and within the
    // bound whatever free space the handset reports.
    int64_t free = wpfile_get_free_space();
    g_install.done = 0;
    g_install.bytes = declaredBytes(archive, &g_install.total);
    int64_t room = free - kWidgetSpaceReserve;
    if (room <= 0 || uint64_t(room) < g_install.bytes || g_install.bytes > kWidgetPackageLimit) {
      widget_close_package(archive);
      return WIDGET_PKG_NO_SPACE;
    }
    // A cache folder found a moment ago is not asked about again.
    if (g_install.sourceDirFound <= 0 && widget_make_source_dir(context) != 0) {
      widget_close_package(archive);
      return -1;
    }
    rememberDirectory(widget_get_source_dir(context));
    notifyProgress(0, g_install.total);
    g_install.archive = archive;
  } else {
    g_install.knownDir[0] = '\0';  // between batches the cache may have changed
  }
  zip_walk(g_install.archive, extractEntry, g_install.archive);
  g_install.paused = false;
  if (g_install.done < g_install.total) return WIDGET_PKG_NOT_FINISHED;
  bool failed = g_install.failed;
  widget_close_package(g_install.archive);
  g_install.archive = nullptr;
  g_install.failed = false;
  return failed ? -1 : 0;
}

int makeSourceCache(WidgetContext* context, int batch) {
  if (!context) return WIDGET_PKG_NULL_CONTEXT;
  char packagePath[kWidgetMaxPath + 1];
  if (widget_format_package_path(packagePath, context) != 0 || wpfile_exists(packagePath, WPFILE_AREA_ABS) != 0)
    return WIDGET_PKG_MISSING;
  const char* sourceDir = widget_get_source_dir(context);
  if (!g_install.archive) {
    g_install = Installation{};
    g_install.skip = batch ? 0 : -1;
    g_install.widget = context;
    WpFileStat stat{};
    if (wpfile_stat(packagePath, &stat, WPFILE_AREA_ABS) == 0) {
      g_install.packageSize = stat.size;
      g_install.packageTime = stat.modified;
    }
    g_install.sourceDirFound = widget_source_dir_exists(context) ? 1 : -1;
    bool current = g_install.sourceDirFound > 0 && stampIsCurrent(sourceDir);
    ZipArchive* archive = nullptr;
    if (widget_open_package(packagePath, &archive) == 0) {
      // A package beyond the bound is refused before any of it is kept.
      bool fits = declaredBytes(archive) <= kWidgetPackageLimit;
      if (fits) zip_walk(archive, loadIntoMemory, archive);
      g_install.opened = archive;  // the installation reads the same package
      if (!fits || g_install.tooLarge) {
        int refused = fits ? WIDGET_PKG_NO_MEMORY : WIDGET_PKG_NO_SPACE;
        endInstallation();
        return refused;
      }
    } else {
      wp_printf("Widget make src cache: can not open package.\n");
    }
    if (current) {
      widget_close_package(g_install.opened);
      g_install.opened = nullptr;
      return 0;
    }
  } else if (g_install.widget != context) {
    // Another widget's installation is under way: this one waits its turn.
    return WIDGET_PKG_NOT_FINISHED;
  }
  int result = installWidgetPackage(packagePath, context);
  if (result == 0) writeStamp(sourceDir, g_install.packageTime, g_install.packageSize);
  if (result != WIDGET_PKG_NOT_FINISHED) endInstallation();
  return result;
}

int widget_prepare_package(WidgetContext* context) {
  int result = makeSourceCache(context, 1);
  if (result == 0) return 1;
  if (result == WIDGET_PKG_NOT_FINISHED) return 2;
  widget_notify_host(context, result == WIDGET_PKG_NO_MEMORY ? 1 : result == WIDGET_PKG_NO_SPACE ? 8 : 2, nullptr);
  return 0;
}

void* readWidgetFile(WidgetContext* context, const char* name, int* length) {
  if (!context || !name || !length) return nullptr;
  *length = 0;
  if (TableEntry* e = entryOf(slotOf(widget_get_id(context)), name)) {
    *length = e->length;
    return e->buffer;
  }
  // Names come from scripts as well: only files inside the widget's own cache and package.
  if (!widget_entry_name_is_safe(name)) return nullptr;
  // Scripts, markup and manifests are held whole in memory: one over its limit is never read.
  uint64_t limit = widget_is_memory_kept(name) ? kWidgetMemoryFileLimit : kWidgetPackageLimit;
  const char* sourceDir = widget_get_source_dir(context);
  char path[kWidgetMaxPath + 1];
  if (sourceDir && joinPath(path, sourceDir, name) && wpfile_exists(path, WPFILE_AREA_ABS) == 0 &&
      !wpfile_is_dir(path, WPFILE_AREA_ABS)) {
    if (uint8_t* buffer = readWhole(path, length, int64_t(limit))) return buffer;
  }
  char packagePath[kWidgetMaxPath + 1];
  ZipArchive* archive = nullptr;
  if (widget_format_package_path(packagePath, context) != 0 || widget_open_package(packagePath, &archive) != 0)
    return nullptr;
  uint8_t* buffer = nullptr;
  ZipEntry entry;
  if (zip_locate(archive, name, &entry) == 0) {
    uint32_t size = entryField(archive, entry, ZIP_INFO_SIZE);
    if (size <= limit) buffer = static_cast<uint8_t*>(wp_zalloc(size_t(size) + 1));
    if (buffer && zip_read(archive, entry, buffer, size_t(size) + 1, 0) == int64_t(size)) {
      *length = int(size);
    } else {
      wp_free(buffer);
      buffer = nullptr;
    }
  }
  widget_close_package(archive);
  return buffer;
}

int widget_release_file(void* buffer) {
  if (!buffer) return WIDGET_PKG_MISSING;
  for (int s = 0; s < g_table.used; ++s)
    for (int i = 0; i < g_table.slots[s].count; ++i)
      if (g_table.slots[s].entries[i].buffer == buffer) return 0;
  wp_free(buffer);
  return 0;
}
