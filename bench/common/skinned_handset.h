// A benchmark's own handset root with the platform started on it, the measuring window and the type ids, and the
// default skin read into memory: what the benchmarks of skin-painted components set up before their scene.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel_windows.h"
#include "measuring_window.h"
#include "skin_in_memory.h"
#include "type_id.h"
#include "varn_kernel.h"
#include "windows.h"

namespace bench_skin {

// Creates the root "<name>.<pid>" in the temporary folder from the handset image, starts the platform on it and
// opens the skin file; aborts when any of it fails. The root is removed at exit.
inline std::string startHandset(const std::string& name, const char* handsetctl, const char* image, const char* skinFile,
                                std::vector<unsigned char>& skinBytes, SkinInMemory& skin) {
  static std::string root;
  root = std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid()));
  std::string create =
      std::string("'") + handsetctl + "' --root '" + root + "' create --image '" + image + "' >/dev/null";
  if (std::system(create.c_str()) != 0) std::abort();
  setenv("VARN_HANDSET_ROOT", root.c_str(), 1);
  if (TKNL_coreInit(GetModuleHandleW(nullptr)) == 0) std::abort();
  if (!port_fixture::openMeasuringWindow(name.c_str())) std::abort();
  initTypeIDs();
  skinBytes = SkinInMemory::bytesOf(skinFile);
  if (!skin.open(skinBytes)) std::abort();
  std::atexit([] { std::filesystem::remove_all(root); });
  return root;
}

}  // namespace bench_skin
