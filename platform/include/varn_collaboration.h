/* Collaboration between applications: requests carrying pouches of data in shared memory or files, and their completion. */
#ifndef VARN_COLLABORATION_H
#define VARN_COLLABORATION_H

#include "varn_fs.h"
#include "varn_types.h"

VARN_BEGIN_DECLS

/* A pouch: the 220-byte record that names a file or a block of shared memory. */
typedef struct TCLB_Pouch TCLB_Pouch;
/* A collaboration record as the target receives it: a 140-byte header and the pouches. */
typedef struct TCLB_Record TCLB_Record;

/* Access modes of a pouch. */
#define TCLB_MODE_READ 1
#define TCLB_MODE_WRITE 2
#define TCLB_MODE_WRITE4 4
#define TCLB_MODE_WRITE8 8
#define TCLB_MODE_WRITE128 128

/* The completion result given when the target ended before completing. */
#define TCLB_RESULT_TARGET_GONE 4

/* Called on the requester's main thread when its request is done. */
typedef void (*TCLB_Callback)(int requestId, int result, void* user);

/* What a library handler exports: called when it is chosen for a request,
   and when that request is completed. */
typedef int (*TCLB_DllInit)(void);
typedef int (*TCLB_DllClose)(void);

/* Pouches. A pouch made here belongs to the caller until TCLB_ClosePouch. */
TCLB_Pouch* TCLB_OpenMemoryPouch(void* data, int size, int mode);
TCLB_Pouch* TCLB_OpenFilePouch(const char* path, int mode);
int TCLB_ClosePouch(TCLB_Pouch* pouch);
int TCLB_PouchSetMime(TCLB_Pouch* pouch, const char* mime);
/* The MIME type text inside the pouch; null for a null pouch. */
const char* TCLB_PouchGetMime(TCLB_Pouch* pouch);
int TCLB_PouchAddReceiverApp(TCLB_Pouch* pouch, const char* appId);
int TCLB_PouchSetAccessLevel(TCLB_Pouch* pouch, int level);
int TCLB_PouchGetAccessLevel(TCLB_Pouch* pouch);
int TCLB_PouchGetSize(TCLB_Pouch* pouch);
/* The pouch's data as an open file (TFS_Fread / TFS_Fwrite); null on failure. */
TfsFileHandle* TCLB_PouchOpenStream(TCLB_Pouch* pouch);
int TCLB_PouchCloseStream(TCLB_Pouch* pouch, TfsFileHandle* file);

/* Requests. The pouch arguments of the multi-pouch form are arrays of `count`
   pouch pointers; a count below 1 means the argument is one pouch (or none,
   when null). The request id (above 0), or a negative result. */
int TCLB_RequestCollaboration(const char* targetAppId, const char* uri, TCLB_Pouch* inPouch, TCLB_Pouch* outPouch,
                              const char* action, TCLB_Callback callback, void* reserved, void* user);
int TCLB_RequestCollaborationWithMutiPouch(const char* targetAppId, const char* uri, int inCount, void* inPouches,
                                           int outCount, void* outPouches, const char* action,
                                           TCLB_Callback callback, void* reserved, void* user);
/* The applications that handle a URI or a MIME type (with an action), their
   ids joined by "," in `buffer`; their count, -9 without texts, -1 on failure. */
int TCLB_SearchURIHandler(const char* uri, const char* action, char* buffer, int capacity);
int TCLB_SearchMIMEHandler(const char* mime, const char* action, char* buffer, int capacity);

/* The target's side: takes the request named by its id (decimal text) and
   completes it, which releases the record. */
TCLB_Record* TCLB_ReceiveCollaboration(const char* requestId);
int TCLB_CompleteCollaboration(TCLB_Record* record, int result);
const char* TCLB_GetRequesterApp(TCLB_Record* record);
const char* TCLB_GetActionType(TCLB_Record* record);
const char* TCLB_GetRequestURI(TCLB_Record* record);
/* The i-th pouch of the record; null outside the record. */
TCLB_Pouch* TCLB_GetInPouch(TCLB_Record* record, int i);
TCLB_Pouch* TCLB_GetOutPouch(TCLB_Record* record, int i);
int TCLB_GetInPouchCount(TCLB_Record* record);
int TCLB_GetOutPouchCount(TCLB_Record* record);

VARN_END_DECLS

#endif
