/* The install-location selector: a panel over the progress screen with the
   chosen storage in a drop-down field, the space the package needs and the
   space free there, a "delete after install" check box and an install button. */
#ifndef DLUI_COMBO_H
#define DLUI_COMBO_H

#include <stdint.h>

#include "varn_graphics.h"
#include "varn_timer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A selector handle: the address of its record, 0 or negative on failure. */
typedef intptr_t HCOMBO;
/* The install button was touched: the chosen entry and the check box state
   (1 delete the package file after installing). The callback may destroy the selector. */
typedef void (*ComboResultCB)(HCOMBO hCombo, int nSelIndex, int bDelete);

typedef struct ComboInfo {
  TWIN_Handle hWnd;
  int nSelIndex;
  int nCount;
  char** ppszName;
  int* pnNeededKB;
  int* pnAvailKB;
  uint8_t* pbGreyed;
  char szFontName[64];
  int nPosX, nPosY;
  TFB* hOrgFrame;
  ComboResultCB pfnResult;
  int nWidth, nHeight;
  uint8_t bDelete;
  uint8_t bProcessing;
  uint8_t bSelectLocation;
  int check[4]; /* left, top, right, bottom, relative to the origin */
  int button[4];
  int field[4];
  int (*rows)[4];
  THandle hTimer;
} ComboInfo;

/* Nothing is drawn; -1 for a bad argument or a list without a selectable
   entry, 0 without memory. */
HCOMBO UICreateCombo(TWIN_Handle hWnd, const char* szFontName, int nPosX, int nPosY, int nCount,
                     const char* const* ppszName, const int* pnNeededKB, const int* pnAvailKB,
                     const uint8_t* pbGreyed, ComboResultCB pfnResult);
int UIDrawCombo(HCOMBO hCombo);
int UISendEventCombo(HCOMBO hCombo, int nPosX, int nPosY);
int UIRedrawComboList(HCOMBO hCombo);
void UIDestroyCombo(HCOMBO hCombo, int bNoFlush);

#ifdef __cplusplus
}
#endif

#endif
