// Script paths below a widget's source-cache folder, shared by the FileSystem and File objects.
#ifndef WIDGETHOST_JS_SYS_PATH_H
#define WIDGETHOST_JS_SYS_PATH_H

#include <cstddef>

struct WidgetContext;

// Full paths of the script file objects fit 128 bytes with their zero (256 for a rename's).
constexpr size_t kScriptPathSize = 128;
constexpr size_t kScriptRenamePathSize = 256;

// Writes the source-cache folder, "/" and the script's path into `out` (the folder alone for a null or empty
// path); false, with nothing to use, for a path that would leave the folder (absolute, or with a ".." component
// between "/" or "\") or a full path that does not fit `size`.
bool jssys_full_path(WidgetContext* context, const char* path, char* out, size_t size);

#endif
