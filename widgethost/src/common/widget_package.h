// Widget packages: the package file (plain or wrapped), its source cache with the
// stamp file, the in-memory file table for scripts and markup, the three-tier file
// lookup, and the widget manifest "widget.manifest".
//
// Everything here runs on the main thread. Paths are absolute (file area 4) and at
// most kWidgetMaxPath characters; longer ones are refused, never cut.
#ifndef WIDGETHOST_WIDGET_PACKAGE_H
#define WIDGETHOST_WIDGET_PACKAGE_H

#include <cstddef>
#include <cstdint>

#include "orbxml.h"
#include "zip.h"

struct WidgetContext;  // the runtime's per-widget record

// ---- What the package layer uses of the runtime core. ----
const char* widget_get_id(WidgetContext* context);
const char* widget_get_source_dir(WidgetContext* context);
// Progress notices go out as widget_send_command(nullptr, nullptr, "SHOW_LOADER", done, total).
int widget_send_command(WidgetContext* sender, const char* target, const char* command, intptr_t argument1,
                        intptr_t argument2);
void widget_notify_host(WidgetContext* context, int code, const char* message);

enum {
  WIDGET_PKG_NULL_CONTEXT = -9,
  WIDGET_PKG_NO_SPACE = -13,
  WIDGET_PKG_NO_MEMORY = -17,
  WIDGET_PKG_MISSING = -23,
  WIDGET_PKG_NOT_FINISHED = -99,
};

constexpr size_t kWidgetMaxPath = 127;          // paths are built in 128-byte buffers
constexpr size_t kWidgetMaxId = 67;             // widget ids of the file table
constexpr size_t kWidgetMaxEntryName = 131;     // entry names of the file table
constexpr size_t kWidgetTableSlots = 5;         // widgets whose files the table keeps
constexpr int kWidgetBatchEntries = 30;         // entries per batch of an installation
constexpr int64_t kWidgetSpaceReserve = 102400; // free bytes an installation leaves
constexpr size_t kWidgetPackageHeader = 26;     // bytes of a wrapped package's header
// A memory-kept file (script, markup, manifest) larger than this is refused: its package
// does not prepare (out of memory) and readWidgetFile never reads it.
constexpr uint32_t kWidgetMemoryFileLimit = 4u << 20;
// A package file larger than this, or whose entries together declare more bytes, is refused
// before anything of it is kept or written, whatever free space the handset reports.
constexpr uint64_t kWidgetPackageLimit = uint64_t(64) << 20;

// ---- Package layer. ----
void widget_package_acquire(void);
void widget_package_release(void);
// 1 ready, 2 not finished (call again), 0 failed after telling the host.
int widget_prepare_package(WidgetContext* context);
// 0 ready, -99 not finished, -9 null context, -23 no package, -13 no space, or an open failure.
int makeSourceCache(WidgetContext* context, int batch);
int installWidgetPackage(const char* packagePath, WidgetContext* context);
// The whole file and its length, or null; give it back with widget_release_file.
void* readWidgetFile(WidgetContext* context, const char* name, int* length);
int widget_release_file(void* buffer);
// 0 with the package path in buffer[128]; -1 when it would be longer than kWidgetMaxPath.
int widget_format_package_path(char* buffer, WidgetContext* context);
const char* widget_get_package_path(WidgetContext* context);
// Bytes 1-24 of a wrapped package's header (first byte 0x83), or null.
const uint8_t* widget_get_package_header(WidgetContext* context);
// Reads the whole package (unwrapped) and opens it; 0 with *archive, or -1.
int widget_open_package(const char* packagePath, ZipArchive** archive);
void widget_close_package(ZipArchive* archive);
int widget_source_dir_exists(WidgetContext* context);  // 1 when it exists
int widget_make_source_dir(WidgetContext* context);    // 0 when it exists afterwards
int widget_make_cache_dir(WidgetContext* context, const char* name);

// An entry name that may become a path inside the source cache: '\' read as '/', not
// absolute, no drive letter, no ".." or empty component (a trailing '/' marks a directory).
bool widget_entry_name_is_safe(const char* name);
// Scripts, markup and manifests: kept in memory, never written to the source cache.
bool widget_is_memory_kept(const char* name);

// ---- Manifest. ----
struct WidgetPackageInfo {
  char id[20];
  char version[20];
  char url[128];
};

struct WidgetManifest {
  OrbxmlNode* document;
  OrbxmlNode* root;
  WidgetContext* context;
  char* fileName;
  char* title;
  char* description;
  char* icon;
  char* version;
  char* author;
  WidgetPackageInfo* framework;
  WidgetPackageInfo* packages;
  int packageCount;
};

// Fills the manifest from the named file, or "widget.manifest" when that fails; 0, or -1
// when neither gives a document with a root (the manifest is then empty).
int manifest_open(WidgetManifest* manifest, WidgetContext* context, const char* fileName);
void manifest_destroy(WidgetManifest* manifest);
const char* manifest_get_title(WidgetManifest* manifest);
const char* manifest_get_description(WidgetManifest* manifest);
const char* manifest_get_icon(WidgetManifest* manifest);
const char* manifest_get_version(WidgetManifest* manifest);
const char* manifest_get_author(WidgetManifest* manifest);
const WidgetPackageInfo* manifest_get_framework(WidgetManifest* manifest);
const WidgetPackageInfo* manifest_get_package(WidgetManifest* manifest, int index);
int manifest_get_package_count(WidgetManifest* manifest);
const char* manifest_get_value(WidgetManifest* manifest, const char* element, const char* child, int index,
                               const char* attribute);

#endif
