// The download scenario: descriptor, confirmation, install descriptor, media
// object, icons, installation and status report, chained by posted
// TM_STAT_SCENARIO steps; and the response handlers of each request kind.
#pragma once
#include "dl_records.h"

// Scenario steps.
enum {
  EACTION_GET_MEDIAOBJECT = 1,
  ESTATUS_GET_MO_END = 2,
  EACTION_INSTALL = 3,
  ESTATUS_INSTALL_END = 4,
  EACTION_STATUS_REPORT = 5,
  EACTION_EXIT = 6,
  ESTATUS_ERROR = 7,
  ESTATUS_CONFIRM = 8,
  ESTATUS_PROGRESS = 9,
  ESTATUS_DD_RESPONSE_END = 10,
  ESTATUS_INSDD_RESPONSE_END = 11
};
// Media-object types: the stored parameter of step 1.
enum { EMO_TYPE_COMMON = 1, EMO_TYPE_ICON = 2, EMO_TYPE_INSTALL_DD = 3 };

// Fills the library's steps and kind handlers with the scenario's.
void DLscenario_Install();

void Scenario_handler(int session, int step, intptr_t parameter);
int dl_RequestMO(int session, OMAdl_MediaObject* mediaObject);
int dl_RequestINSDD(int session);
int dl_RequestIcon(int session, OMAdl_MediaObject* mediaObject);
int NotifyProgressing(int session, int connectionId);

// Installation and status report.
int dl_Install(int session, OMAdl_Descriptor* descriptor);
int dl_AfterSigned(int session, OMAdl_Descriptor* descriptor, int verdict);
int dl_RequestSR(int session, OMAdl_Product* product);

// The media object's file: the path set with OMAdl_SetMOPath, else its objectID.
const char* DLmo_File(const OMAdl_Session* session);
// The media object starts over from its first byte: its file is emptied.
void DLmo_StartOver(OMAdl_Session* session);
// Closes the media-object file kept open while a response arrives, when it is
// the session's (any session's for 0).
void DLmo_CloseFile(int sessionId);

// The first product and its first media object, null when missing.
OMAdl_Product* DL_FirstProduct(const OMAdl_Descriptor* descriptor);
OMAdl_MediaObject* DL_FirstMediaObject(const OMAdl_Descriptor* descriptor);

// The end handler of the status report.
int DL_ReportEnd(OMAdl_Session* session, OMAdl_Connection* connection, int status);
