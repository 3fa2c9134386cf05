/* The start-up every program of the system shares: the application manager found or started, the kernel started, the start word dropped. */
#ifndef VARN_STARTUP_H
#define VARN_STARTUP_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* Looks for the manager's window (class "VARNAPPMGR", title "AppMgr"); when it
   is missing, starts "<home>\system\ambroker\ambroker.exe" and waits 500 ms.
   Either way it then waits until the manager takes connections (at most
   `waitMs` in all).
   1 when the manager is there, -1 when it could not be started or never answered. */
int VARN_EnsureAppManager(int waitMs);

/* VARN_EnsureAppManager, then TKNL_coreInitEx with the application id; the
   latter's result, or -1 without manager. */
int VARN_StartPlatform(void* instance, const char* appId);

/* A program's arguments: its command line split at blanks (in the Korean
   code page), without the leading start word. */
typedef struct VARN_StartArgs {
  int empty; /* 1 when the program was started with "VARN_EMPTY_" */
  int launched; /* 1 when a start word led the command line */
  int argc;
  char** argv;
} VARN_StartArgs;

/* 1, or -17 without memory (the record is then empty). */
int VARN_ParseStartArgs(const TWCHAR* commandLine, VARN_StartArgs* args);
void VARN_FreeStartArgs(VARN_StartArgs* args);

/* How long a program waits for a manager it started, by default. */
#define VARN_MANAGER_WAIT_MS 10000

VARN_END_DECLS

#endif
