// What the skin fuzz targets share: the handset and the toolkit started once (the real start: class table, "mrxs"
// and its bindings), with the probe delegate bound to a built-in component class that is not registered yet (or, once
// all are, to the media view, whose own delegate reads nothing), so style records have a delegate that reads every
// field kind.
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
  const TClass* probed = nullptr;
  static const char* names[] = {"TLabel", "TList", "TButton", "TTitle", "TLabelEx", "TMedia"};
  static const int codes[] = {10, 13, 26, 73, 100, 102};
  for (int i = 0; i < 6 && !probeCode(); ++i) {
    if (findClass(names[i])) continue;
    stand.name = names[i];
    registerClass(&stand);
    probeCode() = codes[i];
    probed = &stand;
  }
  // Once every candidate is registered the media view serves: its own delegate reads no style record.
  if (!probeCode()) {
    probed = findClass("TMedia");
    probeCode() = 102;
  }
  TUiSet* set = TPlugUiManager::getUiSet(TString("mrxs"));
  if (!set || !probed || !set->addUi(probed, TStyleProbeUi::staticClass(), false, 0)) std::abort();
}

}  // namespace skin_fuzz
