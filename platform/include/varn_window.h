/* Platform windows: creating, showing, drawing to the screen and posting events to them; keys and locks. */
#ifndef VARN_WINDOW_H
#define VARN_WINDOW_H

#include "varn_kernel.h"

VARN_BEGIN_DECLS

/* A platform window's handle is its native window handle, which fits in 32 bits. */
typedef uint32_t TWIN_Handle;

/* A frame buffer: what drawing writes into (varn_graphics.h). */
typedef struct TFB TFB;

/* The program's event callback. The parameters travel only inside the
   process, so they are as wide as a pointer (copy data hands a record). */
typedef int (*TWIN_EventCallback)(TWIN_Handle window, uint32_t code, intptr_t param1, intptr_t param2);

/* Descriptor flag: show the system status bar with this window. */
#define TWIN_FLAG_INDICATOR 0x200

typedef struct TWIN_Desc {
  TWIN_Handle parent; /* 0 for a top-level window */
  int32_t x;
  int32_t y;
  int32_t width; /* also the frame buffer's */
  int32_t height;
  uint32_t flags;
  TWIN_EventCallback callback;
  char title[64]; /* multibyte, zero-terminated; empty: no title */
  uint32_t reserved;
} TWIN_Desc;

/* Filled by TWIN_GetWindowInfo; as large as the descriptor. */
typedef struct TWIN_Info {
  TWIN_Handle parent;
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  uint32_t flags;
  uint32_t zero;
  int32_t processId;
  char title[64];
  uint32_t reserved[2];
} TWIN_Info;

/* The copy-data record: data word, byte count, data. */
typedef struct TWIN_CopyData {
  uintptr_t data;
  uint32_t size;
  void* pointer;
} TWIN_CopyData;

/* Window event codes that reach the callback. */
#define TWIN_EV_DESTROY 0x10002
#define TWIN_EV_PAINT 0x10004
#define TWIN_EV_KILL_FOCUS 0x10005
#define TWIN_EV_SET_FOCUS 0x10006
#define TWIN_EV_MOVE 0x10007
#define TWIN_EV_COPY_DATA 0x10008
#define TWIN_EV_SIZE 0x10009
#define TWIN_EV_DEACTIVATED 0x1000E
#define TWIN_EV_ACTIVATED 0x10012
#define TWIN_EV_POINTER_DOWN 513
#define TWIN_EV_POINTER_UP 514
#define TWIN_EV_POINTER_MOVE 515

/* Platform key codes. */
#define TWIN_KEY_UP (-1)
#define TWIN_KEY_DOWN (-2)
#define TWIN_KEY_LEFT (-3)
#define TWIN_KEY_RIGHT (-4)
#define TWIN_KEY_SELECT (-5)
#define TWIN_KEY_SOFT1 (-6)
#define TWIN_KEY_SOFT2 (-7)
#define TWIN_KEY_END (-11)
#define TWIN_KEY_CLEAR (-16)

int TWIN_DispatchMessage(TKNL_Msg* event);
int TWIN_TranslateMessage(TKNL_Msg* event);
int TWIN_PostMessage(TWIN_Handle window, uint32_t code, int32_t param1, int32_t param2);

TWIN_Handle TWIN_Create(const TWIN_Desc* desc);
int TWIN_Destroy(TWIN_Handle window);
int TWIN_FreeWindowResource(TWIN_Handle window);
int TWIN_Show(TWIN_Handle window);
int TWIN_Hide(TWIN_Handle window);
int TWIN_Move(TWIN_Handle window, int x, int y, int width, int height);
int TWIN_Update(TWIN_Handle window);
TWIN_Handle TWIN_GetFocus(void);
int TWIN_SetFocus(TWIN_Handle window);
/* rect: x, y, width, height */
int TWIN_GetSize(TWIN_Handle window, int32_t* rect);
int TWIN_GetStatus(TWIN_Handle window);
intptr_t TWIN_SendMessage(TWIN_Handle window, uint32_t code, intptr_t param1, intptr_t param2);
int TWIN_PostData(TWIN_Handle window, intptr_t sender, const TWIN_CopyData* data);
int TWIN_DefaultEventProc(TWIN_Handle window, uint32_t code);
int32_t TWIN_GetTopWindow(void);
int32_t TWIN_GetNextWindow(TWIN_Handle window);
int TWIN_GetWindowInfo(TWIN_Handle window, TWIN_Info* info);
TFB* TWIN_GetFrameBuffer(TWIN_Handle window);
void TWIN_Flush(TWIN_Handle window, int x, int y, int width, int height);
TWIN_Handle TWIN_SetCapture(TWIN_Handle window);
int TWIN_ReleaseCapture(void);
int32_t TWIN_GetCapture(void);
TWIN_Handle TWIN_GetHWnd(TWIN_Handle window);
int TWIN_GetScreenOrientation(void);
int TWIN_Rotate(TWIN_Handle window, int unused1, int unused2, int unused3, int unused4, int orientation);
int TWIN_SetScale(TWIN_Handle window, int xPercent, int yPercent);
int TWIN_GetScreenScale(void);
int TWIN_GetClientViewCoordinates(TWIN_Handle window, int screenX, int screenY, int* x, int* y);
void TWIN_ConfigureLoadingAnimation(const char* imagePath, int noStartOnShow);
void TWIN_StopLoadingAnimation(void);
int TWIN_ShowIndicator(TWIN_Handle window, int show);
int TWIN_GetIndicatorHeight(void);

int TWIN_SetLcdLock(int value);
int TWIN_SetKeyLock(int value);

VARN_END_DECLS

#endif
