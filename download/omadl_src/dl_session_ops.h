// What the scenario and the response handlers may do to a session: look it up
// and move its state, post it a step, call the caller back, open and close the
// connection of a request, and keep the media object's file. The session owns
// all of it; nothing here reaches the state machine, the posted records or the
// network.
//
// A callback may close its session, so whoever runs one holds the session's
// id, not its address, and looks the session up again afterwards.
#pragma once
#include <cstdint>

#include "dl_records.h"
#include "omadl.h"

OMAdl_Session* DL_FindSession(int id);
int DL_SessionId(const OMAdl_Session* session);
int DL_GetState(const OMAdl_Session* session);
void DL_SetState(OMAdl_Session* session, int state);

// The first product of the session's descriptor and its first media object, null when missing.
OMAdl_Product* DL_FirstProduct(const OMAdl_Descriptor* descriptor);
OMAdl_MediaObject* DL_FirstMediaObject(const OMAdl_Descriptor* descriptor);

// The scenario's entry points: the session runs the step stored in its
// descriptor for each posted TM_STAT_SCENARIO, and the installation's verdict
// for TM_EVENT_SIGNED.
void DL_SetScenario(void (*step)(OMAdl_Session* session), void (*afterInstall)(OMAdl_Session* session, int verdict));

// A copy of the caller's callbacks (all null without a session): the copy
// stays valid when a callback closes the session.
OMAdl_Callbacks DL_Callbacks(const OMAdl_Session* session);
// Calls end (when the caller gave one) in the state with the code, with the
// descriptor or without; false when the session is gone afterwards.
bool DL_CallEnd(int sessionId, int state, int code, bool withDescriptor);

// Posts a step: 1 (or the post's result), -1 unknown session, -17 no memory.
int DL_Post(int sessionId, int code, intptr_t param1, intptr_t param2);
// Posts the scenario's next step with its parameter.
int DL_PostStep(int sessionId, int step, intptr_t parameter);
// Posts TM_EVENT_ERROR with the code and the connection.
int DL_Fail(OMAdl_Session* session, int code, const OMAdl_Connection* connection);

// A new connection with an empty plain request, appended to the session's list.
OMAdl_Connection* DL_NewConnection(OMAdl_Session* session);
OMAdl_Connection* DL_FindConnection(const OMAdl_Session* session, int connectionId);
// Closes the connection's socket and the media object's file, and frees the connection.
void HttpClose(OMAdl_Session* session, OMAdl_Connection* connection);
void DL_StopReadTimer();

// The media object's file: the path set with OMAdl_SetMOPath, else its objectID.
const char* DLmo_File(const OMAdl_Session* session);
// Appends a piece of the media object to its file: 1, or -1.
int DLmo_Append(OMAdl_Session* session, const char* bytes, int count);
// Whether the media object has arrived whole: a data connection dropped after
// that ends nothing.
void DLmo_SetComplete(OMAdl_Session* session, bool complete);
// The media object starts over from its first byte: its file is emptied.
void DLmo_StartOver(OMAdl_Session* session);
// Closes the media-object file kept open while a response arrives, when it is
// the session's (any session's for 0).
void DLmo_CloseFile(int sessionId);
