// What the skin fuzz targets share: the handset and the toolkit started once (the real start: class table, "mrxs"
// and its bindings), with the probe delegate bound to a built-in component class that is not registered yet, so
// style records have a delegate that reads every field kind.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "class_table.h"
#include "resource_file_reader.h"
#include "style_probe_ui.h"
#include "toolkit_start.h"
#include "ui_set.h"
#include "varn_kernel.h"
#include "windows.h"

namespace skin_fuzz {

// The type code the probe delegate serves.
inline int& probeCode() {
  static int code = 0;
  return code;
}

inline void start() {
  if (!std::getenv("VARN_HANDSET_ROOT") || !TKNL_coreInit(GetModuleHandleW(nullptr)) || TJEP_Initialize() != 1) {
    std::fprintf(stderr, "no handset root or no toolkit\n");
    std::abort();
  }
  static TClass stand = {nullptr, nullptr};
  // The wheel is never registered by name, so the last candidate always serves.
  static const char* names[] = {"TLabel", "TList", "TButton", "TTitle", "TLabelEx", "TMedia", "TWheel"};
  static const int codes[] = {10, 13, 26, 73, 100, 102, 79};
  for (int i = 0; i < 7 && !probeCode(); ++i) {
    if (findClass(names[i])) continue;
    stand.name = names[i];
    registerClass(&stand);
    probeCode() = codes[i];
  }
  TUiSet* set = TPlugUiManager::getUiSet(TString("mrxs"));
  if (!set || !probeCode() || !set->addUi(&stand, TStyleProbeUi::staticClass(), false, 0)) std::abort();
}

}  // namespace skin_fuzz
