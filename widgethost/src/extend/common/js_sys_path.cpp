// Script paths are relative to the widget's own folder and never leave it; the file port is reached in its
// absolute area, which checks nothing of this kind itself.
#include "js_sys_path.h"

#include <cstdio>
#include <cstring>

#include "widget_runtime.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// True for a path that names something outside the folder it is taken below.
bool leavesFolder(const char* path) {
    if (isSeparator(path[0])) return true;
    for (const char* p = path; *p;) {
        const char* end = p;
        while (*end && !isSeparator(*end)) ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

}  // namespace

bool jssys_full_path(WidgetContext* context, const char* path, char* out, size_t size) {
    const char* dir = context ? widget_get_source_dir(context) : nullptr;
    if (!dir || !out || size == 0) return false;
    int n = (path && *path) ? (leavesFolder(path) ? -1 : std::snprintf(out, size, "%s/%s", dir, path))
                            : std::snprintf(out, size, "%s", dir);
    if (n < 0 || size_t(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}
