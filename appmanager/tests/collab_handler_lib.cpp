// A library handler for the collaboration tests: it takes every request, and when it is unloaded it
// leaves "<its file name>.unloaded" in the folder named by COLLAB_HANDLER_MARKS, so a test sees which
// copies the program released.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int TCLB_dllInit(void) { return 1; }
extern "C" int TCLB_dllClose(void) { return 1; }

__attribute__((destructor)) static void markUnloaded() {
  const char* folder = std::getenv("COLLAB_HANDLER_MARKS");
  Dl_info info{};
  if (!folder || !dladdr(reinterpret_cast<void*>(&markUnloaded), &info) || !info.dli_fname) return;
  const char* base = std::strrchr(info.dli_fname, '/');
  char path[4096];
  std::snprintf(path, sizeof path, "%s/%s.unloaded", folder, base ? base + 1 : info.dli_fname);
  if (FILE* f = std::fopen(path, "w")) std::fclose(f);
}
