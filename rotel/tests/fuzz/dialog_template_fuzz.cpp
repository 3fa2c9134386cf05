// Arbitrary bytes as a dialog template resource of this program, made into a dialog through FindResourceW,
// LoadResource and CreateDialogIndirectParamW on a handset root. Findings: a read outside the resource's bytes
// (the template is a heap copy of exactly its size), a dialog with more controls than the template names, a crash
// or a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "region.h"
#include "windows.h"

namespace {

HsResource g_entry = {5, 32773, 1042, 0, 0, nullptr};
HsResourceTable g_table = {1, &g_entry};
int g_children = 0;

intptr_t countingProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "dialog template: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const HsResourceTable* hsResources(void) { return &g_table; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::getenv("VARN_HANDSET_ROOT")) {
    std::fprintf(stderr, "dialog template fuzz: VARN_HANDSET_ROOT names no handset\n");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  g_entry.data = bytes.data();
  g_entry.size = static_cast<DWORD>(size);
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(32773), RT_DIALOG);
  check(found != nullptr, "the resource is not found");
  auto* t = static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(nullptr, found)));
  HWND dialog = CreateDialogIndirectParamW(nullptr, t, nullptr, countingProc, 0);
  if (!dialog) return 0;
  check(size >= sizeof(DLGTEMPLATE), "a dialog from fewer bytes than the header");
  DLGTEMPLATE header;
  std::memcpy(&header, data, sizeof header);
  g_children = 0;
  if (hs::RegionHeader* r = hs::region()) {
    hs::RegionLock lock;
    for (auto& w : r->windows)
      if (w.used && w.parent == hs::addr32(dialog)) ++g_children;
  }
  check(g_children <= header.cdit, "more controls than the template names");
  DestroyWindow(dialog);
  return 0;
}
