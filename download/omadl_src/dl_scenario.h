// The download scenario: descriptor, confirmation, install descriptor, media
// object, icons, installation and status report, chained by posted
// TM_STAT_SCENARIO steps. It works on the session through dl_session_ops.h
// only; the response handlers (dl_handlers.h) post its next step.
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

// Gives the session the scenario's step and the installation's verdict.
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

// The end of the status report, the response handler of its request kind.
int DL_ReportEnd(OMAdl_Session* session, OMAdl_Connection* connection, int status);
