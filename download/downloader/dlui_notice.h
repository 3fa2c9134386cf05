/* The downloader's stock notices and questions, shown as popups at row 150. */
#ifndef DLUI_NOTICE_H
#define DLUI_NOTICE_H

#include "dlui_popup.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What the notices draw with: the program's window, the popup pictures, the
   popup on screen and the face; the program fills it in at its start. The
   one-button notices answer with onOneButton (the button ends the program). */
typedef struct DLUIContext {
  TWIN_Handle hWin;
  PopupRes* pPopupRes;
  HPOPUP hPopup;
  char szFontName[64];
  PopupResultCB onOneButton;
  /* Set while a call covers the program; the progress update keeps it. */
  uint8_t bCovered;
} DLUIContext;

extern DLUIContext g_dlui;

int DLUI_PopupNoBtn(int number);
int DLUI_PopupOneBtn(int number, const char* label);
int DLUI_PopupTwoBtn(int number, const char* first, const char* second, PopupResultCB answer, int code);

#ifdef __cplusplus
}
#endif

#endif
