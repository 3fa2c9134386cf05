// SEAM: stands in for the progress screen and the install-location selector
// until library dlui carries them; delete this file (and its line in
// downloader.cmake) when it does. The screen keeps its record, draws nothing
// and writes the screen's own debug trace line for every draw, so that the
// program's tests can follow what the downloader asks of it.
#include "dl_screen.h"

#include "dl_trace.h"
#include "varn_memory.h"

namespace {
struct SeamScreen {
  TWIN_Handle window;
  int variant;
  ScreenResultCB result;
};
}  // namespace

extern "C" {

HSCREEN UICreateScreen(TWIN_Handle hWnd, const char*, int nImgBGSelect, ScreenResultCB pfnResult) {
  if (!pfnResult) return -1;
  SeamScreen* s = static_cast<SeamScreen*>(TMEM_Calloc(1, sizeof(SeamScreen)));
  if (!s) return 0;
  s->window = hWnd;
  s->variant = nImgBGSelect;
  s->result = pfnResult;
  return reinterpret_cast<HSCREEN>(s);
}

int UIDrawScreen(HSCREEN hScreen, int nPercent, const char* pTitle) {
  DL_Trace("UIDrawScreen()_[hScreen:%d, nPercent:%d] \n", hScreen > 0 ? 1 : 0, nPercent);
  if (hScreen < 1 || nPercent < 0) return -1;
  DL_Trace("UIDrawScreen() title [%s]\n", pTitle ? pTitle : "");
  return 1;
}

int UISendEventScreen(HSCREEN hScreen, int, int) { return hScreen < 1 ? -1 : 1; }

void UIDestroyScreen(HSCREEN hScreen) {
  if (hScreen >= 1) TMEM_Free(reinterpret_cast<SeamScreen*>(hScreen));
}

// The selector is never opened before the install-location step exists.
int UIDrawCombo(HCOMBO) { return -1; }
int UISendEventCombo(HCOMBO, int, int) { return -1; }
int UIRedrawComboList(HCOMBO) { return -1; }
void UIDestroyCombo(HCOMBO, int) {}

}  // extern "C"
