// The records of a download session: the session, its connections (one HTTP
// exchange each) with their request and response, and the descriptor records
// that the callbacks see. Records are zero-filled when allocated.
//
// A session owns its connections, its callback copy and its descriptor; a
// connection owns its request (and the body when the request owns it; a
// request stream chunk only refers to the body), its
// request stream, response stream and response. Posted steps name sessions and
// connections by id, never by address, so a step that outlives its connection
// finds nothing and is dropped.
#pragma once
#include <cstdint>

#include "dl_util.h"
#include "omadl.h"
#include "varn_types.h"

enum DLMethod { DL_HEAD = 1, DL_GET = 2, DL_POST = 3, DL_PUT = 4, DL_DELETE = 5 };

enum DLType {
  DL_TYPE_DD = 100,
  DL_TYPE_INSDD = 101,
  DL_TYPE_MO = 102,
  DL_TYPE_ICON = 103,
  DL_TYPE_INSTALL = 104,
  DL_TYPE_REPORT = 105,
  DL_TYPE_PLAIN = 106
};

// Action states of a connection.
enum { DL_ACT_NEW = 1, DL_ACT_RECEIVING = 2, DL_ACT_SENDING = 4, DL_ACT_WAITING = 8, DL_ACT_CLOSED = 18 };

constexpr int kDLUrlSize = 512;
constexpr int kDLHostSize = 128;
constexpr int kDLPathSize = 2048;
constexpr int kDLMOPathSize = 128;

struct OMAdl_Request {
  int method;  // DLMethod; 0 until chosen
  char host[kDLHostSize];
  int port;
  char path[kDLPathSize];
  int pathLength;
  DLList* headers;  // DLHeader
  char* body;
  int bodyLength;
  int bodyOwned;
  int reserved;
  int eDLType;  // DLType
  int secure;   // the URL's scheme is "https://": the request goes over TLS
};

struct OMAdl_Response {
  int status;
  DLList* headers;  // DLHeader, in the order received
  int remaining;
  char* content;  // content length + 1 bytes for bodies kept in memory
  int contentLength;
};

struct OMAdl_Connection {
  int sessionId;
  intptr_t socket;  // platform or secure socket; 0 when closed
  uint32_t address;
  OMAdl_Request* request;
  DLList* requestStream;      // DLChunk
  DLBuffer* responseStream;
  OMAdl_Response* response;
  int actionState;
  int wouldBlock;
  THandle timer;
  int id;  // library-wide, what posted steps carry
  int secureSocket;  // the socket is a secure Winsock socket
};

// ---- descriptor records ----

struct OMAdl_ObjectInfo {
  char name[128];
  char description[512];
  char text[512];
  char textId[128];
  char textDisplay[128];
  char infoURL[512];
  int32_t iconCount;
  char iconURI1[512];
  char iconURI2[512];
  char installParam[512];
  char installNotifyURI[512];
  char license[128];
  char roapTrigger[128];
  char riID[128];
  char roapURL[512];
  char roID[128];
  char contentID[128];
  char order[128];
  char environment[128];
  char downloadNotifyURI[512];
  char deleteNotifyURI[512];
};

struct OMAdl_MediaObject {
  OMAdl_ObjectInfo info;
  void* content;
  char fileName[128];
  char size[128];
  char installSize[128];
  char type[128];
  char objectID[128];
  char objectVersion[128];
  unsigned char progressiveDownloadFlag;
  int32_t suppressUserConfirmation;
  char server[512];
  char objectValidityTime[128];
  char addInfoID[128];
  char addInfoPlayerProgname[128];
  char addInfoPlayerVersion[128];
  char playerDDURL[512];
};

struct OMAdl_Product {
  unsigned char statusReport;
  int32_t compound;
  unsigned char multiServer;
  unsigned char progress;
  OMAdl_ObjectInfo info;
  intptr_t reserved;
  DLList* mediaObjects;  // OMAdl_MediaObject
};

struct OMAdl_Descriptor {
  int32_t sessionId;
  int32_t reserved;
  unsigned char reservedByte;
  char DDVersion[128];
  char vendorName[128];
  char vendorHome[512];
  char vendorLogo[512];
  char vendorSupport[512];
  DLList* products;  // OMAdl_Product
  char updatedDDURI[512];
  int32_t timestamp;
  int32_t downloadTime;
  int32_t interval;
  int32_t timeInterval;
  int32_t timeIntervalExpire;
  char reservationNotifyURI[512];
  char nextURL[512];
  int32_t lastKind;
  char* ddBody;
  int32_t ddLength;
  char* insddBody;
  int32_t insddLength;
  int32_t scenarioStep;
  int32_t scenarioParam;
};

struct OMAdl_Session {
  char url[kDLUrlSize];
  DLList* connections;  // OMAdl_Connection, newest last
  OMAdl_Callbacks* callbacks;
  int state;
  OMAdl_Descriptor* descriptor;
  uint32_t window;
  char moPath[kDLMOPathSize];
  unsigned char resume;
  unsigned char moComplete;
  int connectType;
};

// The event record posted to the caller's window (pointer-wide parameters:
// the record stays in this process).
struct OMAdl_EventRecord {
  int32_t session;
  int32_t code;
  intptr_t param1;
  intptr_t param2;
};

// Internal event codes.
enum {
  TM_EVENT_DNS = 0x2001,
  TM_EVENT_CONNECT = 0x2002,
  TM_EVENT_SEND = 0x2003,
  TM_EVENT_RECV = 0x2004,
  TM_EVENT_HOST_FOUND = 0x2005,  // the host lookup's address (parameter 2) for a connection
  TM_EVENT_SECURE_CONNECTED = 0x2006,  // the secure connect's result: parameter 2 is socket * 2 + (1 when it succeeded)
  TM_EVENT_READ = 0x2007,  // the next read after a successful one, while it is the pending read
  TM_EVENT_SECURE_READY = 0x2008,  // a secure transfer's worker is done: parameter 2 is the transfer's serial
  TM_EVENT_ERROR = 0x2011,
  TM_EVENT_CLOSE_ALL = 0x2012,
  TM_EVENT_STATE = 0x2013,
  TM_EVENT_IGNORED = 0x2014,
  TM_EVENT_SIGNED = 0x2016,
  TM_STAT_STATE = 0x3002,
  TM_STAT_SCENARIO = 0x3012,
  TM_HTTP_SESSION_CLOSE = 0x3013
};

// State machine events.
enum { DL_SM_START = 0, DL_SM_PAUSE = 1, DL_SM_RESUME = 2, DL_SM_CLOSE = 3 };
