/* The self-upgrade program selfrenew: its one instance record, its own
   events, and the steps of the check, the notices and the port layer that the
   program's parts call on each other. Everything runs on the main thread. */
#ifndef SELFRENEW_H
#define SELFRENEW_H

#include <stdint.h>

#include "dlui_popup.h"
#include "dlui_screen.h"
#include "varn_timer.h"
#include "varn_window.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The instance, zero-filled when made. At most one popup (hPopup) and one
   pending one-shot timer (hExitTimer) at a time; nErrCode, once set, keeps
   every later error notice away. */
typedef struct UpgradeInstance {
  void* hOMADL;       /* l0000dlagt, loaded by StartAUTO */
  int nScenType;
  int nStartType;     /* 1 once StartAUTO ran: the texts of error 1019 */
  int nSesId;         /* the library session of the check */
  HSCREEN hScreen;    /* progress screen under the question */
  HPOPUP hPopup;      /* the open popup, or 0 */
  char szFontName[64];
  THandle hExitTimer; /* response, exit or shop timer */
  char* pszGotoURL;   /* 512 bytes: the check's URL */
  int nErrCode;
  TWIN_Handle hWin;
  PopupRes* pPopupRes;
  uint8_t bExit;
  uint8_t bWiFi;      /* the check went over Wi-Fi */
  uint8_t bOATCheck;  /* test mode: "TUPGRADE_ACTION_TEST", the store client is never signalled */
} UpgradeInstance;

extern UpgradeInstance* g_ptInstance;

/* The upgrader's own events (the downloader gives some of these names other values). */
#define DL_EVENT_START_ZEL 0x60001
#define DL_EVENT_START_DL 0x60002
#define AUTO_EVENT_RESTART_DL 0x60004
#define DL_EVENT_POPUP_DESTROY 0x60005
#define AUTO_EVENT_EXIT 0x60006
#define AUTO_EVENT_ERR_POPUP_OPEN 0x60007
#define AUTO_EVENT_TIMER_EXIT 0x60008
#define AUTO_EVENT_SHOPTIMER_EXIT 0x60009
#define OMADL_EVENT_CODE 0x6000A
#define TM_USER_TERMINATE 0x6FF01

/* Platform events the handler also takes. */
#define TM_PEN_DOWN 0x201
#define TM_KEY_RELEASE 0x402
#define TM_WM_UNCOVERED 0x10012
#define TM_WM_UNCOVERED_NATIVE 0x86
#define TM_WM_COVERED 0x1000E
#define TM_PHONE_STATE 0x4051

/* The signal to the store client's window and its two parameters. */
#define UPG_STORE_SIGNAL 0x6FF00
#define UPG_STORE_CLOSE 0xFF00
#define UPG_STORE_GO_ON 0xFF01

#define UPG_REQUEST_PLAIN 2
#define UPG_EXIT_DELAY_MS 3000
#define UPG_RESPONSE_WAIT_MS 20000
#define UPG_POPUP_ROW 150

/* The program (selfrenew_main.cpp). */
int TMain(int argc, char** argv);
int AutoWindowProc(TWIN_Handle window, uint32_t event, intptr_t param1, intptr_t param2);
void DLMain(TWIN_Handle window, int argc, char** argv);
void ReplaceDownloaderExe(void);
int AUTO_HandleCletEvent(uint32_t event, intptr_t param1, intptr_t param2);
void DestroyAutoUpgrade(int startDownloader);
void ExitTimerCB(THandle timer, intptr_t user);
void ResponseTimeoutCB(THandle timer, intptr_t user);
void ShopTimerExitCB(THandle timer, intptr_t user);
void ErrorPopupExitCB(HPOPUP popup, int button);
void ResultPopupGoExitCB(HPOPUP popup, int button);

/* The check and the decision (upgrade_check.cpp). */
int StartAUTO(UpgradeInstance* instance);
int RunDownload(UpgradeInstance* instance, int kind);
int ReStartAUTODL(UpgradeInstance* instance, int kind);
int AUTOEndNormalCB(int session, int state, int code, void* descriptor, int zero, int bodyLength, const char* body);
int AUTOQestionPopup(void);
int ProcessErrPopup(UpgradeInstance* instance);

/* Where the check goes: the URL into url (size bytes) and the connect type,
   by the network in use; cellularOnly leaves Wi-Fi out. Sets the instance's
   Wi-Fi flag. 1, or -1 when the URL does not fit. */
int UpgradeTarget(UpgradeInstance* instance, int cellularOnly, char* url, int size, int* connectType);

/* The notices (upgrade_notice.cpp): the error notice of a code (1 for the
   codes without one, -1 when it cannot be made or drawn), the question, the
   network notice and the busy notice. */
HPOPUP OpenErrPopup(TWIN_Handle window, const char* fontName, int code);
/* The lines of a code's notice: the count (0: no notice); lines[] point at
   static texts, or at `number` for the code's "(%d)" line. */
int UpgradeNoticeLines(int code, int startType, const char* lines[4], char number[16]);
HPOPUP OpenQuestionPopup(UpgradeInstance* instance, int operatorNetwork);
HPOPUP OpenNetworkPopup(UpgradeInstance* instance);
HPOPUP OpenBusyPopup(UpgradeInstance* instance);

/* The port layer (upgrade_port.cpp). */
char* GetAID(void);
char* GetVersion(void);
int porting_GetEditionType(void);
void porting_SetRequestData(char* request);
int porting_IsWiFiConnected(void);
int porting_CheckStagingServer(void);
/* 1 when the store client's own "Kivo store" window exists, else 0. */
int StoreWindowPresent(void);
/* Signal the store client to close (0xFF00) or to go on (0xFF01): the
   result of posting, or 0 without its window. */
int KillParentProcess(void* unused);
int ContinueParentProcess(void* unused);
void porting_CallDL(const char* productId);
/* The upgrade server: "host:port" of the plain or the secure channel of the
   commercial or staging server into out; 1, or -1 when it does not fit. */
int UpgradeServer(int secure, int staging, char* out, int size);
/* The store's session value for the "Cookie" header (a setting shared with
   the store client); out holds size bytes. */
void UpgradeSessionValue(char* out, int size);
/* The program path the store client's window must belong to (a handset path). */
int UpgradeStoreProgram(char16_t* out, int chars);

#ifdef __cplusplus
}
#endif

#endif
