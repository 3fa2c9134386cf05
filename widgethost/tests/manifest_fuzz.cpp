// Fuzz target: arbitrary text as a widget's manifest, read through manifest_open with
// every accessor asked, over a file lookup that serves the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "widget_package.h"

void* wp_zalloc(size_t n) { return std::calloc(1, n ? n : 1); }
void* wp_realloc(void* block, size_t n) { return std::realloc(block, n ? n : 1); }
void wp_free(void* block) { std::free(block); }
char* wp_strdup(const char* s) { return strdup(s); }
int wp_printf(const char*, ...) { return 0; }

namespace {
std::string g_file;
}

struct WidgetContext {};
void widget_package_acquire(void) {}
void widget_package_release(void) {}
// The named manifest is the input; "widget.manifest" is the input's second half.
void* readWidgetFile(WidgetContext*, const char* name, int* length) {
  std::string text = std::strcmp(name, "widget.manifest") == 0 ? g_file.substr(g_file.size() / 2) : g_file;
  auto* buffer = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(buffer, text.data(), text.size());  // no terminator, as the file table gives it
  *length = int(text.size());
  return buffer;
}
int widget_release_file(void* buffer) {
  std::free(buffer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_file.assign(reinterpret_cast<const char*>(data), size);
  WidgetContext context;
  WidgetManifest m;
  manifest_open(&m, &context, "Manifest");
  const char* texts[] = {manifest_get_title(&m), manifest_get_description(&m), manifest_get_icon(&m),
                         manifest_get_version(&m), manifest_get_author(&m), manifest_get_title(&m)};
  for (const char* t : texts)
    if (!t) std::abort();
  if (const WidgetPackageInfo* f = manifest_get_framework(&m)) {
    if (std::strlen(f->id) > 19 || std::strlen(f->version) > 19 || std::strlen(f->url) > 127) std::abort();
  }
  int count = manifest_get_package_count(&m);
  for (int i = -1; i <= count; ++i) {
    const WidgetPackageInfo* p = manifest_get_package(&m, i);
    if ((p != nullptr) != (i >= 0 && i < count)) std::abort();
    if (p && (std::strlen(p->id) > 19 || std::strlen(p->version) > 19 || std::strlen(p->url) > 127)) std::abort();
  }
  if (!manifest_get_value(&m, "package", "id", 0, nullptr) || !manifest_get_value(&m, "title", nullptr, 0, "a"))
    std::abort();
  manifest_destroy(&m);
  return 0;
}
