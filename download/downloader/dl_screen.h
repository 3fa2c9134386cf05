/* The progress screen and the install-location selector as the downloader
   calls them. */
#ifndef DL_SCREEN_H
#define DL_SCREEN_H

#include <stdint.h>

#include "dl_instance.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*ScreenResultCB)(void);

HSCREEN UICreateScreen(TWIN_Handle hWnd, const char* szFontName, int nImgBGSelect, ScreenResultCB pfnResult);
int UIDrawScreen(HSCREEN hScreen, int nPercent, const char* pTitle);
int UISendEventScreen(HSCREEN hScreen, int nPosX, int nPosY);
void UIDestroyScreen(HSCREEN hScreen);

int UIDrawCombo(HCOMBO hCombo);
int UISendEventCombo(HCOMBO hCombo, int nPosX, int nPosY);
int UIRedrawComboList(HCOMBO hCombo);
void UIDestroyCombo(HCOMBO hCombo, int bNoFlush);

#ifdef __cplusplus
}
#endif

#endif
