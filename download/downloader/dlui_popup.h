/* The downloader's message popup: a full-width box over its one window with
   one to four centred lines and none, one or two buttons. */
#ifndef DLUI_POPUP_H
#define DLUI_POPUP_H

#include <stdint.h>

#include "varn_image.h"
#include "varn_timer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The nine popup pictures, decoded once per program run. */
typedef struct PopupRes {
  TIMG* hImgPopupBgT;
  TIMG* hImgPopupBgM;
  TIMG* hImgPopupBgB;
  TIMG* hImgSelBtnL;
  TIMG* hImgSelBtnM;
  TIMG* hImgSelBtnR;
  TIMG* hImgNorBtnL;
  TIMG* hImgNorBtnM;
  TIMG* hImgNorBtnR;
} PopupRes;

/* A popup handle: the address of its record, 0 or negative on failure. */
typedef intptr_t HPOPUP;
typedef void (*PopupResultCB)(HPOPUP hPopup, int nSelIndex);

enum { DLUI_BTN_NONE = 0, DLUI_BTN_ONE = 1, DLUI_BTN_TWO = 2 };
enum { DLUI_EVENT_TOUCH = 0, DLUI_EVENT_KEY = 1 };
enum { DLUI_KEY_LEFT = -3, DLUI_KEY_RIGHT = -4, DLUI_KEY_SELECT = -5 };

typedef struct PopupInfo {
  TWIN_Handle hWnd;
  PopupRes* hPopupRes;
  int bIsSet;
  int EBtnType;
  int nFocus;
  int nBtnCount;
  char** ppszBtnText;
  int nLineCount;
  char** ppszText;
  char szFontName[64];
  int nPosX, nPosY;
  TFB* hOrgFrame;
  PopupResultCB pfnResult;
  int btn1[4]; /* left, top, right, bottom, relative to the popup */
  int btn2[4];
  int nWidth, nHeight;
  int nSelIndex;
  THandle hTimer;
  uint8_t bProcessing;
} PopupInfo;

PopupRes* UICreateResPopup(void);
void UIDestroyResPopup(PopupRes* res);
HPOPUP UICreatePopup(PopupRes* hPopupRes, TWIN_Handle hWnd, const char* szFontName, int nBtnCount,
                     const char* const* ppszBtnText, PopupResultCB pfnResult);
int UIDrawPopup(HPOPUP hPopup, int nPosX, int nPosY, int EBtnType, int nFocus, int nLineCount,
                const char* const* ppszText);
int UIRedrawPopup(HPOPUP hPopup);
int UISendEventPopup(HPOPUP hPopup, int EEventType, int nParam1, int nParam2);
void UIDestroyPopup(HPOPUP hPopup, int bNoFlush);

/* Port calls of the screens: a short vibration (none in this build, 1) and
   whether the handset has a touch screen (1: popups take their touch layout). */
int porting_Vibrator(void);
int porting_IsTouchScreen(void);

#ifdef __cplusplus
}
#endif

#endif
