/* The OMA Download 2.0 client library l0000dlagt: its exports, callback record, states and codes. */
#ifndef OMADL_H
#define OMADL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the exports. */
#define OMADL_OK 1
#define OMADL_FAIL (-1)
#define OMADL_ERR_INVALID (-9)
#define OMADL_ERR_NO_MEMORY (-17)
#define OMADL_ERR_METHOD (-62)

/* Connect type bits of OMAdl_Create. */
#define OMADL_CONNECT_3G 1
#define OMADL_CONNECT_WIFI 2
#define OMADL_CONNECT_SSL 8

/* The platform event that carries the library's posted steps; its parameter 1
   is the record to hand back to OMAdl_EventHandler. */
#define OMADL_EVENT 0x6000A

/* Session states as the callbacks see them. */
enum {
  eDL_STAT_NONE = 0,
  eDL_STAT_INITIATE = 1,
  eDL_STAT_DD_REQUEST = 2,
  eDL_STAT_DD_RESPONSE = 3,
  eDL_STAT_INSDD_REQUEST = 4,
  eDL_STAT_INSDD_RESPONSE = 5,
  eDL_STAT_MO_REQUEST = 6,
  eDL_STAT_MO_RESPONSE = 7,
  eDL_STAT_MO_PROGRESS = 8,
  eDL_STAT_MO_DONE = 9,
  eDL_STAT_INSTALL = 11,
  eDL_STAT_SUCCESS_SR = 12,
  eDL_STAT_PLAIN = 13,
  eDL_STAT_ICON = 14,
  eDL_STAT_CLOSED = 15
};

/* Failure codes handed to end. */
enum {
  OMADL_E_NO_HOST = 1003,
  OMADL_E_NO_REQUEST = 1004,
  OMADL_E_SEND_START = 1005,
  OMADL_E_NETWORK = 1006,
  OMADL_E_LOOKUP_START = 1007,
  OMADL_E_NO_ADDRESS = 1008,
  OMADL_E_CONNECT = 1010,
  OMADL_E_SEND = 1011,
  OMADL_E_RECEIVE = 1012,
  OMADL_E_LITERAL = 1013,
  OMADL_E_NOT_DD = 1014,
  OMADL_E_MEMORY = 1015,
  OMADL_E_REPORT_REFUSED = 1017,
  OMADL_E_READ_13 = 1018,
  OMADL_E_TIMEOUT = 1019,
  OMADL_E_SMF = 1020,
  OMADL_E_STOPPED = 1021,
  OMADL_E_CELL_DROPPED = 1022,
  OMADL_E_WIFI_DROPPED = 1023,
  OMADL_E_LENGTH = 1025,
  OMADL_E_WRITE = 1026,
  OMADL_E_RESERVED = 2000
};

/* The answer kinds of OMAdl_Reply. */
#define INSDD_DOWN_QUESTION 0

typedef struct OMAdl_Callbacks {
  int (*begin)(int session, int state, void* mediaObject, const char* objectId, const char* objectVersion,
               int declaredSize);
  int (*end)(int session, int state, int code, void* descriptor, int zero, int bodyLength, const char* body);
  int (*question)(void); /* never called */
  int (*progress)(int session, int state, int received, int total);
  int (*install)(int session, void* install, const char* descriptor, int descriptorLength,
                 const char* installDescriptor, int installDescriptorLength);
} OMAdl_Callbacks;

/* The install record handed to install: texts NUL-terminated, empty when the
   source was empty or did not fit. */
typedef struct GContentInstall {
  char vendorName[128];
  char vendorHome[512];
  char vendorLogo[512];
  char vendorSupport[512];
  char title[128];
  char type[128];
  char fileName[128];
  char objectID[128];
  char objectVersion[128];
  char endTime[128];
  char descriptorURL[512];
  char mediaObjectURI[512];
  char installNotifyURI[512];
  char updatedDDURI[512];
  char nextURL[512];
  char bigIconURI[512];
  char smallIconURI[512];
  char ID[128];
  char playerProgName[128];
  char playerVersion[128];
  char playerDDURL[512];
  void* content;      /* the loaded media object, or null when it lies in the path set with OMAdl_SetMOPath */
  int32_t contentSize; /* the declared size */
  int32_t mediaObjectCount;
} GContentInstall;

int OMAdl_Init(void);
int OMAdl_Create(const OMAdl_Callbacks* callbacks, uint32_t window, int connectType);
int OMAdl_SetMethod(int session, const char* method);
int OMAdl_SetURL(int session, const char* url, int kind);
int OMAdl_AddHeader(int session, const char* name, const char* value);
/* data is sent as it stands; with owned set it was taken with TMEM_ and the library frees it. */
int OMAdl_SetContent(int session, char* data, int length, unsigned char owned);
int OMAdl_Start(int session);
int OMAdl_Pause(int session);
int OMAdl_Resume(int session);
int OMAdl_Close(int session);
void* OMAdl_GetMO(int session);
int OMAdl_GetTotalSizeMO(int session);
int OMAdl_SetMOPath(int session, const char* folder);
int OMAdl_AfterSigned(int session, int verdict);
int OMAdl_Reply(int session, int kind, int answer);
/* record: parameter 1 of an OMADL_EVENT as the caller's window received it. */
void OMAdl_EventHandler(intptr_t ignored, intptr_t record, intptr_t ignored2);

#ifdef __cplusplus
}
#endif

#endif
