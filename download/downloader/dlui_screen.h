/* The download progress screen: a full-screen picture with a three-digit
   percentage, an arrow animation of 21 frames, a centred title over a state
   text and one large cancel button. The upgrader builds the same source with
   DLUI_SELFRENEW: one background, larger digits, no touch handling and no
   progress update (it redraws the whole screen). */
#ifndef DLUI_SCREEN_H
#define DLUI_SCREEN_H

#include <stdint.h>

#include "varn_font.h"
#include "varn_image.h"
#include "varn_timer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A screen handle: the address of its record, 0 or negative on failure. */
typedef intptr_t HSCREEN;
typedef void (*ScreenResultCB)(HSCREEN hScreen);

#define DLUI_DIGITS 10
#define DLUI_ARROW_FRAMES 21

typedef struct ScrInfo {
  TWIN_Handle hWnd;
  ScreenResultCB pfnResult;
  int nBtnX, nBtnY, nBtnW, nBtnH; /* where the button was last drawn */
  int nWidth, nHeight;
  char szFontName[64];
  THandle hTimer;
  uint8_t bProcessing;
  TFONT* hMainTextFont;
  TFONT* hSubTextFont;
  TIMG* hImgBG;
  TIMG* hImgNorButton;
  TIMG* hImgSelButton;
  TIMG* hImgMainText;
  TIMG* hImgPercentText;
  TIMG* hImgReadyText;
  TIMG* hImgDownloadText;
  TIMG* hImgInstallText;
  TIMG* hImgNum[DLUI_DIGITS];
  TIMG* hImgArrow[DLUI_ARROW_FRAMES];
  int nImgBGSelect;
  int nLastArrow;
  uint8_t bTitleShown; /* the title line shows the content's name, not the 0 per cent text */
} ScrInfo;

/* The store program's variant of the screen; any other value is the download's. */
#define DLUI_SCREEN_STORE 1

#ifdef DLUI_SELFRENEW
HSCREEN UICreateScreen(TWIN_Handle hWnd, const char* szFontName, ScreenResultCB pfnResult);
#else
HSCREEN UICreateScreen(TWIN_Handle hWnd, const char* szFontName, int nImgBGSelect, ScreenResultCB pfnResult);
/* The progress update: draws only what changed, except near the ends. */
int _IDrawProgressScreen(HSCREEN hScreen, int nPercent, const char* pTitle);
/* A pen-down at window coordinates: 1 when handled or ignored. */
int UISendEventScreen(HSCREEN hScreen, int nPosX, int nPosY);
#endif
int UIDrawScreen(HSCREEN hScreen, int nPercent, const char* pTitle);
int _refreshButton(HSCREEN hScreen, int bIsSelect, int bRefresh);
void UIDestroyScreen(HSCREEN hScreen);

/* Hides the input panel's button (the window of class "MS_SIPBUTTON"). */
void porting_HideSipButton(void);

#ifdef __cplusplus
}
#endif

#endif
