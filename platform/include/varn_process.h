/* Processes, libraries and shared memory: starting applications by id, plug-in libraries by name, blocks shared by key. */
#ifndef VARN_PROCESS_H
#define VARN_PROCESS_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* Flags of TKNL_CreateProcess: bit 0 starts the program in the empty state. */
#define TKNL_PROCESS_EMPTY 1

/* The start-state word that leads every launch command line. */
#define TKNL_START_NORMAL "VARN_NORMAL_"
#define TKNL_START_EMPTY "VARN_EMPTY_"
#define TKNL_DEFAULT_ACTION "DEFAULT_ACTION"

/* Starts "<home>/app/<id>/<id>.exe" in its folder with the command line
   "VARN_NORMAL_ <id> <action> <argv...>" (words joined by single blanks, not
   quoted: the started program splits its command line at blanks, so an
   argument that holds a blank reaches it as two words). The command line is
   handed to the program as it is built and never names the program: which
   program starts depends on the id alone.
   Returns the new process's id; -9 for a null or malformed id (letters and
   digits, at most 11), an action that is not one word, a null argument, or a
   command line over 1,023 characters; -28 when the program file is missing;
   -7 when the application already runs; -1 when the start failed. */
int TKNL_CreateProcess(const char* appId, const char* action, int argc, const char** argv, int flags);

/* "<home>/lib/<name>.dll"; null when it cannot be loaded. */
void* TKNL_LoadLibrary(const char* name);
void* TKNL_GetProcAddress(void* module, const char* name);
int TKNL_FreeLibrary(void* module);

int TKNL_GetProcessID(void);
/* The application id (up to 11 characters and the terminator, 12 bytes) of a process. */
int TKNL_GetAppID(int pid, char* appId);
/* Up to `capacity` process ids of the application; 1 when at least one was found, else -1. */
int TKNL_FindProcess(const char* appId, int* ids, int capacity);
/* The platform home with '/' separators. */
int TKNL_GetVarnHome(char* buffer, int size);

/* A block of memory shared by every process of the handset under a numeric key. */
typedef struct VARN_SharedMemory {
  uint32_t key;
  void* mapping; /* the system's file-mapping object */
  uint32_t size; /* bytes mapped */
  void* address; /* where the block lies in this process */
} VARN_SharedMemory;

int VARN_CreateSharedMemory(uint32_t key, uint32_t size, VARN_SharedMemory* record);
int VARN_OpenSharedMemory(uint32_t key, uint32_t size, VARN_SharedMemory* record);
int VARN_CloseSharedMemory(VARN_SharedMemory* record);

VARN_END_DECLS

#endif
