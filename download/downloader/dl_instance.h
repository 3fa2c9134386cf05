/* The downloader's one instance record, its event codes and the steps its
   event machine runs. Everything here lives on the main thread. */
#ifndef DL_INSTANCE_H
#define DL_INSTANCE_H

#include <stdint.h>

#include "dl_store_answer.h"
#include "dlui_popup.h"
#include "varn_notification.h"
#include "varn_timer.h"
#include "varn_window.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The downloader's own events; each travels as a posted window message. */
enum {
  DL_EVENT_POPUP_DESTROY = 0x60001,
  DL_EVENT_EXIT = 0x60002,
  DL_EVENT_ERR_POPUP_OPEN = 0x60003,
  DL_EVENT_START_ZEL = 0x60005,
  DL_EVENT_COMBO_DESTROY = 0x60006,
  DL_EVENT_START_UI = 0x60007,
  DL_EVENT_START_DL = 0x60008,
  DL_EVENT_CALL = 0x60009, /* reserved, never posted */
  DL_EVENT_OMADL = 0x6000A,
  DL_EVENT_RUN_EFS_MANAGER = 0x6000B, /* reserved */
  DL_EVENT_END_EFS_MANAGER = 0x6000C, /* reserved */
  DL_EVENT_RESTART_DL = 0x6000D,
  DL_EVENT_SIGNED_ERR_POPUP = 0x6000E, /* reserved */
  DL_EVENT_RESTART_INSTALL = 0x6000F,  /* reserved */
  DL_EVENT_SIGNED_CALL = 0x60012,      /* reserved */
  DL_EVENT_RESTART_3GDDURL = 0x60013,  /* reserved */
  DL_EVENT_ANNUNCIATOR = 0x60014,      /* reserved */
  DL_EVENT_NET_RETRY = 0x60015,
  DL_EVENT_NET_RECONNECT = 0x60016,
  DL_EVENT_INSTALL_DONE = 0x60017
};

/* Platform events the downloader takes. */
enum {
  TM_WM_CLOSE = 16,
  TM_WM_UNCOVER = 134,
  TM_PEN_DOWN = 513,
  TM_KEY_RELEASE = 1026,
  TM_INCOMMING_CALL = 4097,
  TM_SMS_RECEIVE = 4098,
  TM_WM_CREATE = 0x10001,
  TM_WM_DESTROY = 0x10002,
  TM_WM_SHOW = 0x10003,
  TM_WM_COVERED = 0x1000E
};

enum { e_KEY_LEFT = -3, e_KEY_RIGHT = -4, e_KEY_SELECT = -5, e_KEY_END = -11, e_KEY_CLEAR = -16 };

enum { START_TYPE_NORMAL = 0, START_TYPE_SMS = 1 };
enum { SCEN_TYPE_NORMAL = 0, SCEN_TYPE_NOTI = 1 };
enum {
  STATE_INIT = 1,
  STATE_GET_PRODUCT = 2,
  STATE_GET_DD = 3,
  STATE_DOWNLOAD = 4,
  STATE_MO_DONE = 6,
  STATE_INSTALLED = 7
};

/* The request kinds of OMAdl_SetURL. */
enum { DL_REQUEST_DD = 0, DL_REQUEST_PLAIN = 2 };

/* The progress screen and the install-location selector: opaque handles. */
typedef intptr_t HSCREEN;
typedef intptr_t HCOMBO;

/* The one instance. Every text field is its own TMEM_Calloc copy, owned by
   the record and freed once by DestroyDownloader, which also clears it. */
typedef struct DLInstance {
  void* hOMADL;
  int nParamCnt;
  char** ppszParam;
  int EStartType;
  int EScenType;
  int EState;
  int nSesId;
  HSCREEN hScreen;
  HPOPUP hPopup;
  uint8_t bCancelPopup;
  HCOMBO hCombo;
  char szFontName[64];
  THandle hExitTimer;
  char* pszGotoURL;
  char* pszReturnURL;
  char* pszMOTitle;
  char szAppId[12];
  char* pszMOVersion;
  char* pszSaveMoLocation;
  char* pszInstallMoLocation;
  uint8_t bDeleteAfterInstall;
  char* pszDDAddress;
  char* pszDDData;
  int nDDDataLen;
  char* pszInstDDData;
  int nInstDDDataLen;
  int nLastPercent;
  int nBeginCount;
  int nInstallCount;
  int nErrCode;
  int eLastResult;
  uint8_t bDownloaded;
  TWIN_Handle hWin;
  char* pszMineType;
  char* pszPlayerVersion;
  PopupRes* pPopupRes;
  ProductList* ptProductList;
  int iCurrProduct;
  uint8_t bCovered;
} DLInstance;

extern DLInstance* g_ptInstance;
extern char** g_ppszArgv;
extern int g_nArgc;
extern TWIN_Handle g_hWin;
/* The request kind of the last StartDL, for a reconnect. */
extern int g_nLastRequestKind;

/* A TMEM_Calloc copy of a text; null for null or without memory. */
char* DL_CopyText(const char* text);

/* Life: the entry after the common start-up, the window's callback, the
   instance and the end. */
int TMain(int argc, char** argv);
int DLStart(TWIN_Handle window, uint32_t code, intptr_t param1, intptr_t param2);
void DLMain(TWIN_Handle window, int argc, char** argv);
void DestroyDownloader(void);
void ExitTimerCB(THandle timer, intptr_t instance);
int DLEventProc(uint32_t code, intptr_t param1, intptr_t param2);

/* The download start and its requests. */
int StartZEL(DLInstance* instance);
int StartUI(DLInstance* instance, int startType, int scenType);
int StartDL(DLInstance* instance, int requestKind);
int RestartDL(DLInstance* instance, int requestKind);
int _makeURL(const ProductList* list, int index, char** out);

/* The argument that names the network for the service ("DL_CONTENTS": the
   fifth, other services the sixth); null when missing. */
const char* DL_NetworkArgument(const DLInstance* instance);
/* The connect type of OMAdl_Create for a provider text. */
int DL_ConnectType(const DLInstance* instance, const char* provider);

/* The hooks of the later steps: the END key, the port's start and end, the
   installation thread and the installed content. */
int porting_ProcEndKey(void);
int porting_SetStartInfo(void);
int porting_SetEndInfo(int lastResult);
int porting_IsWiFiConnected(void);
int porting_CheckStagingServer(void);
int porting_StartInstallThread(void);
void porting_LaunchInstalled(void);

/* The download library's callbacks of a session. */
int DLBeginCB(int session, int state, void* mediaObject, const char* objectId, const char* objectVersion,
              int declaredSize);
int DLProgressCB(int session, int state, int received, int total);
int DLQuestionCB(void);
int DLInstallCB(int session, void* install, const char* descriptor, int descriptorLength,
                const char* installDescriptor, int installDescriptorLength);
int DLEndNormalCB(int session, int state, int result, void* descriptor, int zero, int bodyLength, const char* body);
int DLEndNotiCB(int session, int state, int result, void* descriptor, int zero, int bodyLength, const char* body);
int _procEndNoti(void);

/* Errors, retries and the cancel question. The counters and marks live on
   the main thread: the accepted retry answers (reset by progress and by every
   successful end), the cancel question open, the session paused for it, the
   install-location selector closed by it, the error that came while it was
   open (0 when none), and the media object's bytes arriving (progress
   reported since its request was last started, and not complete). */
extern int g_nNetTryCnt;
extern int g_bCancelQuestion;
extern int g_bPausedForCancel;
extern int g_bReopenCombo;
extern int g_nHeldErrCode;
extern int g_bFetchingMO;
int ProcessRetryPopUp(DLInstance* instance, int* handled);
int ProcessNetRetryErrPopup(DLInstance* instance);
int ProcessNetReconnectPopup(DLInstance* instance);
void ProcessNetRetryErrPopupCB(HPOPUP popup, int answer);
void ProcessNetReconnectPopupCB(HPOPUP popup, int answer);
int ProcessErrPopup(DLInstance* instance);
/* The notice of an error code: the popup, 1 for the codes without a notice,
   0 or -1 on failure. */
HPOPUP OpenErrPopup(TWIN_Handle window, const char* faceName, int code);
void ResultPopupGoExitCB(HPOPUP popup, int answer);
int OpenCancelPopup(HSCREEN screen);
void CancelQuestionCB(HPOPUP popup, int answer);
/* The event machine's handling of the error events and of CLEAR on the open
   cancel question (closed as its "no" answer closes it). */
int DL_OnErrPopupOpen(DLInstance* instance, int code);
int DL_OnNetRetry(DLInstance* instance, int answer);
int DL_OnNetReconnect(DLInstance* instance, int answer);
void DL_CloseCancelQuestion(DLInstance* instance);
/* Destroys the popup on screen, if any (without flushing when noFlush is set). */
void DL_ClosePopup(DLInstance* instance, int noFlush);
/* Posts an event to the instance's window; a failure is traced under `what`. */
int DL_PostEvent(DLInstance* instance, uint32_t event, intptr_t param, const char* what);

/* The notification that carries a descriptor address. */
void ProcSmsNotiCB(TNTF_Noti* noti, int reserved1, int reserved2, int listenerId);

/* The stage hooks run by the session's callbacks (their first argument, the
   port context, is not used) and the callbacks of the screens they open. */
int porting_IsInstalledWithVersion(void* context, void* library, int session, const char* objectId,
                                   const char* version, int* alreadyInstalled, int declaredSize);
int porting_AfterMO(void* context, void* library, int session, TWIN_Handle window, HSCREEN screen, HPOPUP popup,
                    const void* install);
int porting_AfterSR(void* context, void* library, int session, TWIN_Handle window);
int porting_AfterDD(void* context, void* library, int session, TWIN_Handle window);
void AfterDDResultComboCB(HCOMBO combo, int choice, int deleteAfterInstall);
void ComparePopupGoExitCB(HPOPUP popup, int choice);

/* Device services: the local time as nine ints (second, minute, hour, day,
   month 0-11, year, weekday, 0, 0) and the tick count. */
void porting_GetLocalTime(void* context, int32_t* out);
uint64_t porting_GetTickCount(void);
/* Hooks with nothing to do on this handset: each answers 1. */
int porting_Foreground(void);
int porting_Background(void);
int porting_RunEFSManager(void);
int porting_EndEFSManager(void);
int porting_InstallContents(void);
int porting_CheckHeap(void);
int porting_AfterInstDD(void);
int porting_GetProperty(void);

#ifdef __cplusplus
}
#endif

#endif
