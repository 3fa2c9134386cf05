// Sessions, posted steps and the state machine of the download library: the
// session list, the records handed to the caller's window and back, the
// dispatch of posted events, State_handler with pause, resume and close, and
// the routing of failures to the caller's end callback. The HTTP client and the
// library's exports use all of it; the scenario and the response handlers only
// what dl_session_ops.h names.
#pragma once
#include "dl_records.h"
#include "dl_session_ops.h"

// Library-wide state, main thread only.
struct DLLibrary {
  DLList* sessions;  // OMAdl_Session
  int lastSessionId;  // never reset while loaded
  int lastConnectionId;
  int networkId;       // the data connection brought up by the library, 0 when none
  THandle readTimer;   // the read-delay timer, one for all sessions
  int readPosted;      // the connection whose next read is posted (instead of the timer), 0 when none
};
DLLibrary& DL_Lib();

// The steps that the HTTP client, the scenario and the installation step fill
// in; until they do, a request cannot start and the other steps only trace.
struct DL_Steps {
  // Starts the request of the connection: false when the data connection could not even be asked for.
  bool (*requestStart)(OMAdl_Session* session, OMAdl_Connection* connection);
  // TM_EVENT_DNS, TM_EVENT_HOST_FOUND (parameter 2: the address), TM_EVENT_CONNECT, TM_EVENT_SEND, TM_EVENT_RECV.
  void (*networkStep)(OMAdl_Session* session, int code, OMAdl_Connection* connection, intptr_t param2);
  void (*scenario)(OMAdl_Session* session);
  void (*afterInstall)(OMAdl_Session* session, int verdict);
  // Abandons a running secure-connect worker.
  void (*endSecureWorker)(void);
  // Closes a platform or secure socket.
  int (*closeSocket)(int secure, intptr_t socket);
  // Releases the library's data connection.
  void (*disconnectNetwork)(int connectType, int networkId);
};
extern DL_Steps g_dlSteps;
// The steps as the library has them on its own.
DL_Steps DL_DefaultSteps();

// Starts a new session list; the sessions of an earlier list are freed.
int DL_InitSessions();
OMAdl_Session* DL_CreateSession(const OMAdl_Callbacks* callbacks, uint32_t window, int connectType);

OMAdl_Connection* DL_NewestConnection(const OMAdl_Session* session);

// Posts a step from any thread to a window, without looking at sessions: the
// main thread finds (or misses) the session and connection when it comes back.
int DL_PostFromThread(uint32_t window, int sessionId, int code, intptr_t param1, intptr_t param2);
// Takes back a record handed to OMAdl_EventHandler: runs it when the library
// issued it and has not had it back; drops anything else.
void DL_HandleRecord(intptr_t record);
// Records issued and not yet handed back.
int DL_OutstandingRecords();

int State_handler(int sessionId, int event, intptr_t param1, intptr_t param2);
void State_Pause(OMAdl_Session* session);
int State_Resume(OMAdl_Session* session);
int State_SetRange(OMAdl_Session* session, OMAdl_Connection* connection);
void State_Close(OMAdl_Session* session);
void CloseAllConnection(OMAdl_Session* session, int freeAll);
void DL_CancelTimer(THandle* timer);

bool DL_IsResumable(int code);
// The failure routing of TM_EVENT_ERROR.
void DL_ReportFailure(OMAdl_Session* session, int code, OMAdl_Connection* connection);

// Frees a request record with its headers (and its body when owned).
void DL_FreeRequest(OMAdl_Request** request);
void DL_FreeResponse(OMAdl_Response** response);
