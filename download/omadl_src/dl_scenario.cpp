// The scenario: each TM_STAT_SCENARIO step stored in the descriptor record
// runs here, one at a time on the caller's main thread. A callback may close
// the session, so after every callback the session is looked up again.
#include "dl_scenario.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dl_port.h"
#include "dl_session_ops.h"
#include "dl_trace.h"
#include "dl_trace_families.h"
#include "dl_url.h"

#define DL_SOURCE ".\\Src\\dl_scenario"

namespace {

// The product added last: the confirm, progress and report steps read its flags.
OMAdl_Product* lastProduct(const OMAdl_Descriptor* d) {
  return d ? static_cast<OMAdl_Product*>(DLlist_TailData(d->products)) : nullptr;
}

// Two end reports in order, success of the status report and then closed; when the first
// DL_CallEnd answers false, the closed state is neither set nor reported. The session is looked up
// again before each state change because a callback may have closed it.
void exitWith(int sessionId, int code) {
  DL_SetState(DL_FindSession(sessionId), eDL_STAT_SUCCESS_SR);
  if (!DL_CallEnd(sessionId, eDL_STAT_SUCCESS_SR, code, true)) return;
  DL_SetState(DL_FindSession(sessionId), eDL_STAT_CLOSED);
  DL_CallEnd(sessionId, eDL_STAT_CLOSED, code, true);
}

const char* moTypeName(int type) {
  switch (type) {
    case EMO_TYPE_COMMON:
      return "EMO_TYPE_COMMON";
    case EMO_TYPE_ICON:
      return "EMO_TYPE_ICON";
    case EMO_TYPE_INSTALL_DD:
      return "EMO_TYPE_INSTALL_DD";
    default:
      return "undefined";
  }
}

// Removes the media object from the product's list; the product goes when its
// list is empty, and the product list when no product is left.
void dropMediaObject(OMAdl_Descriptor* d, OMAdl_Product* p, OMAdl_MediaObject* m, bool dropEmptyProduct) {
  // Nothing to do without a product or its object list; a null object lets the call only drop an
  // already emptied product.
  if (!p || !p->mediaObjects) return;
  if (m) {
    DLport_Free(m->content);
    DLlist_RemoveData(p->mediaObjects, m, true);
  }
  // A product with objects left, or one the caller wants kept, stays.
  if (!dropEmptyProduct || DLlist_Count(p->mediaObjects) > 0) return;
  DLlist_Free(&p->mediaObjects, false);
  DLlist_RemoveData(d->products, p, true);
  // With the last product gone the list is freed too; callers then test d->products for null to
  // learn that nothing is left.
  if (DLlist_Count(d->products) == 0) DLlist_Free(&d->products, false);
}

}  // namespace

// A new connection for a request of the scenario: its kind, method, URL and
// the handset's "User-Agent" and "MDN". Null (traced) when the URL names no
// host or memory ran out.
static OMAdl_Connection* DL_ScenarioRequest(OMAdl_Session* s, int kind, int method, const char* url, int* failure) {
  *failure = OMADL_ERR_NO_MEMORY;
  // The failure code was preset to no-memory, so a null connection here reports memory.
  OMAdl_Connection* c = DL_NewConnection(s);
  if (!c) return nullptr;
  OMAdl_Request* r = c->request;
  r->eDLType = kind;
  r->method = method;
  // DL_SplitURL fills the request's host, port and path; any answer other than 1 is taken as a URL
  // with no host.
  if (DL_SplitURL(r, url) != 1) {
    DL_FamilyTrace(DLT_SCENARIO, "DLScenario():no host in \"%s\"\n", url);
    // The connection is closed at once so the session does not keep a request that can never be
    // sent.
    HttpClose(s, c);
    *failure = OMADL_E_NO_HOST;
    return nullptr;
  }
  return c;
}

// A request that could not be made fails the download: its connection, when
// there is one, is closed; the caller hears of a missing host or of memory.
static int requestFailed(OMAdl_Session* s, OMAdl_Connection* c, int failure) {
  if (c) HttpClose(s, c);
  // Every failure except a missing host reaches the caller as a memory error; the returned value
  // stays the internal code, which the request functions pass back.
  DL_Fail(s, failure == OMADL_E_NO_HOST ? OMADL_E_NO_HOST : OMADL_E_MEMORY, nullptr);
  return failure;
}

// The request just made starts: the state machine is told to send it.
static int startRequest(int sessionId) {
  // Returns DL_Post's answer.
  DL_SetState(DL_FindSession(sessionId), eDL_STAT_INITIATE);
  return DL_Post(sessionId, TM_STAT_STATE, DL_SM_START, 0);
}

// A device value that is missing is skipped; only a header that cannot be added fails. Example:
// with no "MIN" on the device only "User-Agent" is added and the answer is still 1.
static int DL_AddDeviceHeaders(OMAdl_Request* r) {
  static const struct {
    const char* header;
    const char* key;
  } kDeviceHeaders[] = {{"User-Agent", "PROFILEURI"}, {"MDN", "MIN"}};
  for (const auto& h : kDeviceHeaders) {
    char value[128];
    if (DLport_SystemValue(h.key, value, sizeof value) && DLhdr_Add(r->headers, h.header, value) != 1)
      return OMADL_ERR_NO_MEMORY;
  }
  return 1;
}

int dl_RequestMO(int sessionId, OMAdl_MediaObject* m) {
  OMAdl_Session* s = DL_FindSession(sessionId);
  if (!s || !m) return -1;
  OMAdl_Descriptor* d = s->descriptor;
  // Any server address containing ".smf" fails the whole download before the caller is asked.
  if (std::strstr(m->server, ".smf")) {
    DL_FamilyTrace(DLT_SCENARIO, "dl_RequestMO():\"%s\" is an .smf file\n", m->server);
    DL_Fail(s, OMADL_E_SMF, nullptr);
    return -1;
  }
  // Without a begin callback the answer stays 1, so the object is fetched.
  int answer = 1;
  OMAdl_Callbacks callbacks = DL_Callbacks(s);
  if (callbacks.begin) {
    answer = callbacks.begin(sessionId, DL_GetState(s), m, m->objectID, m->objectVersion,
                             std::atoi(m->size));
    s = DL_FindSession(sessionId);
    // The callback closed the session: nothing is left to fetch or to fail.
    if (!s) return 1;
  }
  OMAdl_Product* p = DL_FirstProduct(d);
  if (answer != 1) {
    // The caller skips this object.
    if (!p || !p->mediaObjects) {
      // No object list to skip from: the download ends as closed with status 200.
      DL_CallEnd(sessionId, eDL_STAT_CLOSED, 200, true);
      return -1;
    }
    // A skipped object is never reported installed, whatever the product.
    dropMediaObject(d, p, m, false);
    // Other objects remain, so the product stays and the scenario goes to its exit step.
    if (DLlist_Count(p->mediaObjects) > 0) {
      DL_PostStep(sessionId, EACTION_EXIT, 200);
    } else {
      // The product is now empty and is dropped; when it was the last one the caller hears closed
      // directly, otherwise the exit step runs.
      dropMediaObject(d, p, nullptr, true);
      if (!d->products)
        DL_CallEnd(sessionId, eDL_STAT_CLOSED, 200, true);
      else
        DL_PostStep(sessionId, EACTION_EXIT, 200);
    }
    return 1;
  }
  int failure;
  OMAdl_Connection* c = DL_ScenarioRequest(s, DL_TYPE_MO, DL_GET, m->server, &failure);
  if (!c) return requestFailed(s, nullptr, failure);
  // The "Range" header carries the descriptor's size text as it stands.
  if (DLhdr_Add(c->request->headers, "Content-Type", m->type) != 1 ||
      DLhdr_Add(c->request->headers, "Range", m->size) != 1 || DL_AddDeviceHeaders(c->request) != 1) {
    return requestFailed(s, c, OMADL_ERR_NO_MEMORY);
  }
  // A fetched object is reported after installation: the report step checks this flag.
  if (p) p->statusReport = 1;
  // The request's start is posted; its result is not checked and the fetch answers 1.
  startRequest(sessionId);
  return 1;
}

int dl_RequestINSDD(int sessionId) {
  OMAdl_Session* s = DL_FindSession(sessionId);
  OMAdl_MediaObject* m = s ? DL_FirstMediaObject(s->descriptor) : nullptr;
  if (!m) return -1;
  int failure;
  // The installation descriptor is asked for at the infoURL of the first media object.
  OMAdl_Connection* c = DL_ScenarioRequest(s, DL_TYPE_INSDD, DL_GET, m->info.infoURL, &failure);
  if (!c) return requestFailed(s, nullptr, failure);
  if (DL_AddDeviceHeaders(c->request) != 1 || DLhdr_Add(c->request->headers, "Accept-Charset", "iso-8859-1") != 1) {
    return requestFailed(s, c, OMADL_ERR_NO_MEMORY);
  }
  return startRequest(sessionId);
}

int dl_RequestIcon(int sessionId, OMAdl_MediaObject* m) {
  OMAdl_Session* s = DL_FindSession(sessionId);
  if (!s || !m) return -1;
  DL_SetState(s, eDL_STAT_ICON);
  // With two icons the second URI is asked first; each icon that cannot be requested lowers the
  // count, so the next call takes iconURI1. Any other count asks for nothing and returns 1.
  const char* uri = m->info.iconCount == 2 ? m->info.iconURI2 : m->info.iconCount == 1 ? m->info.iconURI1 : nullptr;
  if (!uri) return 1;
  int failure;
  OMAdl_Connection* c = DL_ScenarioRequest(s, DL_TYPE_ICON, DL_GET, uri, &failure);
  if (!c) {
    // An icon that cannot be asked for is one icon less: the download goes on.
    --m->info.iconCount;
    // Example: a count of 2 drops to 1, and the posted ESTATUS_GET_MO_END step asks for the
    // remaining icon; a count of 1 drops to 0 and the installation step is posted instead.
    DL_PostStep(sessionId, m->info.iconCount > 0 ? ESTATUS_GET_MO_END : EACTION_INSTALL, m->info.iconCount > 0 ? 200 : 0);
    return 1;
  }
  if (DL_AddDeviceHeaders(c->request) != 1) return requestFailed(s, c, OMADL_ERR_NO_MEMORY);
  return startRequest(sessionId);
}

int NotifyProgressing(int sessionId, int connectionId) {
  OMAdl_Session* s = DL_FindSession(sessionId);
  if (!s) return -1;
  int state = DL_GetState(s);
  OMAdl_Connection* c = DL_FindConnection(s, connectionId);
  int received = 0, total = 0;
  if (c && c->response) {
    // Example: a content length of 1000 with 250 still to come gives 750 of 1000.
    received = c->response->contentLength - c->response->remaining;
    total = c->response->contentLength;
    // More received than announced means remaining went negative: the read stops and the download
    // ends as stopped.
    if (received > total) {
      DL_StopReadTimer();
      bool alive = DL_CallEnd(sessionId, state, OMADL_E_STOPPED, false);
      s = DL_FindSession(sessionId);
      // The connection is closed only when the end callback left the session alive, and it is
      // found again by id.
      if (alive) HttpClose(s, DL_FindConnection(s, connectionId));
      return -1;
    }
    DL_SetState(s, eDL_STAT_MO_PROGRESS);
  } else {
    c = nullptr;
    // Without a response no byte counts exist: the state is set to what it already was and the
    // callback gets 0 of 0.
    DL_SetState(s, state);
  }
  OMAdl_Callbacks callbacks = DL_Callbacks(s);
  if (!callbacks.progress) return 1;
  int answer = callbacks.progress(sessionId, state, received, total);
  // Only -32 from the progress callback stops the download; any other answer lets it go on.
  if (answer != -32) return 1;
  DL_StopReadTimer();
  // The stopped state reported is the progress state when a connection was found.
  bool alive = DL_CallEnd(sessionId, c ? eDL_STAT_MO_PROGRESS : state, OMADL_E_STOPPED, false);
  s = DL_FindSession(sessionId);
  if (alive && c) HttpClose(s, DL_FindConnection(s, connectionId));
  return 1;
}

void Scenario_handler(int sessionId, int step, intptr_t parameter) {
  OMAdl_Session* s = DL_FindSession(sessionId);
  if (!s || !s->descriptor) {
    DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():no session %d\n", sessionId);
    return;
  }
  OMAdl_Descriptor* d = s->descriptor;
  // The parameter is a status or a connection id and is narrowed to int.
  int p = static_cast<int>(parameter);
  switch (step) {
    case ESTATUS_ERROR:
      // An error is only traced, by the step that was stored when it came; the session is left as
      // it is.
      switch (d->scenarioStep) {
        case EACTION_GET_MEDIAOBJECT:
        case ESTATUS_GET_MO_END:
          DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():%s failed [%d]\n", moTypeName(d->scenarioParam), p);
          break;
        case EACTION_INSTALL:
        case ESTATUS_INSTALL_END:
          DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():installation failed [%d]\n", p);
          break;
        case EACTION_STATUS_REPORT:
        case EACTION_EXIT:
          DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():status report failed [%d]\n", p);
          break;
        default:
          DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():undefined step failed [%d]\n", p);
          break;
      }
      return;
    case ESTATUS_CONFIRM: {
      OMAdl_Product* last = lastProduct(d);
      if (!last) return;
      DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():report %d compound %d multi-server %d progress %d\n",
                     last->statusReport, last->compound, last->multiServer, last->progress);
      // A confirmation turns on both the status report and the progress callbacks for the last
      // product.
      last->statusReport = 1;
      last->progress = 1;
      return;
    }
    case ESTATUS_PROGRESS: {
      OMAdl_Product* last = lastProduct(d);
      // For this step the parameter is the connection id whose byte counts are reported.
      if (last && last->progress)
        NotifyProgressing(sessionId, p);
      else
        DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():progress without the progress flag\n");
      return;
    }
    case ESTATUS_DD_RESPONSE_END:
      DL_SetState(s, eDL_STAT_DD_RESPONSE);
      // The DD and INSDD ends pass the step's parameter on as the end code.
      DL_CallEnd(sessionId, eDL_STAT_DD_RESPONSE, p, true);
      return;
    case ESTATUS_INSDD_RESPONSE_END:
      DL_SetState(s, eDL_STAT_INSDD_RESPONSE);
      DL_CallEnd(sessionId, eDL_STAT_INSDD_RESPONSE, p, true);
      return;
    default:
      break;
  }
  // Every other step runs the action stored in the descriptor, not the step it was posted with.
  switch (d->scenarioStep) {
    case EACTION_GET_MEDIAOBJECT: {
      OMAdl_MediaObject* m = DL_FirstMediaObject(d);
      if (!m) {
        DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():no media object to fetch\n");
        return;
      }
      switch (d->scenarioParam) {
        case EMO_TYPE_COMMON:
          dl_RequestMO(sessionId, m);
          break;
        case EMO_TYPE_ICON:
          dl_RequestIcon(sessionId, m);
          break;
        case EMO_TYPE_INSTALL_DD:
          dl_RequestINSDD(sessionId);
          break;
        default:
          DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():media-object type %d\n", d->scenarioParam);
          break;
      }
      return;
    }
    case ESTATUS_GET_MO_END: {
      if (!DL_FirstMediaObject(d)) {
        // The object that was just fetched is missing: the caller hears of a memory failure.
        DL_CallEnd(sessionId, DL_GetState(s), OMADL_E_MEMORY, false);
        return;
      }
      DL_SetState(s, eDL_STAT_MO_DONE);
      // A false answer from the end callback stops the scenario here.
      if (!DL_CallEnd(sessionId, eDL_STAT_MO_DONE, p, true)) return;
      s = DL_FindSession(sessionId);
      d = s->descriptor;
      OMAdl_MediaObject* m = DL_FirstMediaObject(d);
      if (!m) return;
      // Two icons at most are fetched, whatever the descriptor named.
      if (m->info.iconCount > 2) m->info.iconCount = 2;
      // Icons come before installation: the stored step switches to fetching an icon while the
      // count is positive.
      if (m->info.iconCount > 0) {
        d->scenarioStep = EACTION_GET_MEDIAOBJECT;
        d->scenarioParam = EMO_TYPE_ICON;
        dl_RequestIcon(sessionId, m);
      } else if (m->info.iconCount == 0) {
        d->scenarioStep = EACTION_INSTALL;
        DL_SetState(s, eDL_STAT_INSTALL);
        d->lastKind = DL_TYPE_INSTALL;
        // dl_Install answers 0 when it cannot build or load what the caller needs; the download
        // fails as a memory error.
        if (dl_Install(sessionId, d) != 1) DL_Fail(DL_FindSession(sessionId), OMADL_E_MEMORY, nullptr);
      } else {
        DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():icon count %d\n", m->info.iconCount);
      }
      return;
    }
    case EACTION_INSTALL:
      d->scenarioStep = EACTION_INSTALL;
      DL_SetState(s, eDL_STAT_INSTALL);
      d->lastKind = DL_TYPE_INSTALL;
      if (dl_Install(sessionId, d) != 1) DL_Fail(DL_FindSession(sessionId), OMADL_E_MEMORY, nullptr);
      return;
    case ESTATUS_INSTALL_END:
    case EACTION_STATUS_REPORT: {
      OMAdl_Product* last = lastProduct(d);
      if (!last) {
        DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():no product to report\n");
        return;
      }
      // The last product's flag decides whether a report is sent; the report itself is built from
      // the first product.
      if (!last->statusReport) {
        exitWith(sessionId, p);
        return;
      }
      d->scenarioStep = EACTION_STATUS_REPORT;
      dl_RequestSR(sessionId, DL_FirstProduct(d));
      return;
    }
    case EACTION_EXIT:
      exitWith(sessionId, p);
      return;
    default:
      DL_FamilyTrace(DLT_SCENARIO, "Scenario_handler():undefined Action %d\n", d->scenarioStep);
      return;
  }
}

// The session runs the stored step, and the verdict of an installation, here.
void DLscenario_Install() {
  // Registers two entries with the session: one runs the stored step with its stored parameter,
  // the other hands an installation verdict to dl_AfterSigned.
  DL_SetScenario(
      [](OMAdl_Session* s) {
        Scenario_handler(DL_SessionId(s), s->descriptor->scenarioStep, s->descriptor->scenarioParam);
      },
      [](OMAdl_Session* s, int verdict) { dl_AfterSigned(DL_SessionId(s), s->descriptor, verdict); });
}

// ---- installation and status report ----

namespace {

void copyField(char* field, size_t size, const char* source, const char* what) {
  size_t n = source ? std::strlen(source) : 0;
  // An empty or too long source leaves the zero-filled field empty rather than cut short. Example:
  // a 128-character name in a 128-byte field is skipped, since the terminator would not fit.
  if (n == 0 || n >= size) {
    DL_FamilyTrace(DLT_INSTALL, "dl_Install():%s %s\n", what, n ? "does not fit" : "is empty");
    return;
  }
  std::memcpy(field, source, n + 1);
}
// sizeof(field) gives the buffer size only for array fields; a pointer field would give the
// pointer's size.
#define COPY(field, source) copyField(field, sizeof(field), source, #field)

// Its 11 characters match the "Content-Length" of "11" that the status report sends.
const char kReportBody[] = "900 SUCCESS";

}  // namespace

int dl_Install(int sessionId, OMAdl_Descriptor* d) {
  OMAdl_Session* s = DL_FindSession(sessionId);
  OMAdl_Product* p = d ? DL_FirstProduct(d) : nullptr;
  OMAdl_MediaObject* m = DL_FirstMediaObject(d);
  // Answers 0, with nothing allocated, when the session, first product or first object is missing.
  if (!s || !p || !m) return 0;
  GContentInstall* record = static_cast<GContentInstall*>(DLport_Calloc(1, sizeof(GContentInstall)));
  if (!record) return 0;
  COPY(record->vendorName, d->vendorName);
  COPY(record->vendorHome, d->vendorHome);
  COPY(record->vendorLogo, d->vendorLogo);
  COPY(record->vendorSupport, d->vendorSupport);
  COPY(record->title, m->info.name);
  COPY(record->type, m->type);
  COPY(record->fileName, m->fileName);
  COPY(record->objectID, m->objectID);
  COPY(record->objectVersion, m->objectVersion);
  COPY(record->endTime, m->objectValidityTime);
  COPY(record->descriptorURL, s->url);
  COPY(record->mediaObjectURI, m->server);
  COPY(record->installNotifyURI, p->info.installNotifyURI);
  COPY(record->updatedDDURI, d->updatedDDURI);
  COPY(record->nextURL, d->nextURL);
  COPY(record->bigIconURI, p->info.iconURI1);
  COPY(record->smallIconURI, p->info.iconURI2);
  COPY(record->ID, m->addInfoID);
  COPY(record->playerProgName, m->addInfoPlayerProgname);
  COPY(record->playerVersion, m->addInfoPlayerVersion);
  COPY(record->playerDDURL, m->playerDDURL);
  record->contentSize = std::atoi(m->size);
  record->mediaObjectCount = DLlist_Count(p->mediaObjects);
  record->content = m->content;
  char* loaded = nullptr;
  // With no moPath the content is read back whole from the file named by objectID; a size of 0 or
  // a short read fails the installation.
  if (!s->moPath[0]) {
    // Without a path the object lies in the file its objectID names.
    loaded = record->contentSize > 0 ? static_cast<char*>(DLport_Calloc(static_cast<size_t>(record->contentSize), 1))
                                     : nullptr;
    if (!loaded || DLsm_LoadFile(m->objectID, "rb", loaded, record->contentSize) != record->contentSize) {
      DL_FamilyTrace(DLT_INSTALL, "dl_Install():the content of %s cannot be loaded\n", m->objectID);
      DLport_Free(loaded);
      DLport_Free(record);
      return 0;
    }
    record->content = loaded;
  }
  int answer = 0;
  OMAdl_Callbacks callbacks = DL_Callbacks(s);
  if (callbacks.install) {
    answer = callbacks.install(sessionId, record, d->ddBody, d->ddLength, d->insddBody, d->insddLength);
  }
  // The record and any content loaded for it are freed once the install callback returns, so the
  // callback may not keep them.
  DLport_Free(loaded);
  DLport_Free(record);
  s = DL_FindSession(sessionId);
  // A session closed by the callback still counts as installed: 1 is returned.
  if (!s) return 1;
  d = s->descriptor;
  DLport_Free(d->insddBody);
  d->insddBody = nullptr;
  d->insddLength = 0;
  // The fetched content and its file are removed whatever the install callback answered.
  if ((m = DL_FirstMediaObject(d)) != nullptr) {
    DLport_Free(m->content);
    m->content = nullptr;
    DLsm_RemoveFile(m->objectID);
  }
  // An answer of 1 posts an accepting verdict at once; any other answer leaves the verdict to come
  // later.
  if (answer == 1)
    DL_Post(sessionId, TM_EVENT_SIGNED, 1, 0);
  else
    DL_FamilyTrace(DLT_INSTALL, "dl_Install():install answered %d: waiting for the verdict\n", answer);
  return 1;
}

int dl_AfterSigned(int sessionId, OMAdl_Descriptor* d, int verdict) {
  OMAdl_Session* s = DL_FindSession(sessionId);
  OMAdl_Product* p = DL_FirstProduct(d);
  if (!s || !p) return -1;
  // One verdict per installation: a second one, or one out of turn, is dropped.
  if (DL_GetState(s) != eDL_STAT_INSTALL) {
    DL_FamilyTrace(DLT_INSTALL, "dl_AfterSigned():verdict %d in state %d dropped\n", verdict, DL_GetState(s));
    return 1;
  }
  DL_SetState(s, eDL_STAT_SUCCESS_SR);
  OMAdl_MediaObject* m = DL_FirstMediaObject(d);
  if (verdict != 1) {
    // A refused object is never reported installed.
    if (m) dropMediaObject(d, p, m, p->compound == 2);
    DL_PostStep(sessionId, EACTION_EXIT, 200);
    return 1;
  }
  // For other products the accepted object is dropped before the report; with a compound value of
  // 2 it stays until DL_ReportEnd drops it.
  if (p->compound != 2) {
    if (!m) return 1;
    dropMediaObject(d, p, m, false);
  }
  DL_PostStep(sessionId, EACTION_STATUS_REPORT, 0);
  return 1;
}

int dl_RequestSR(int sessionId, OMAdl_Product* p) {
  OMAdl_Session* s = DL_FindSession(sessionId);
  if (!s || !p) return -1;
  DL_SetState(s, eDL_STAT_SUCCESS_SR);
  // An empty installNotifyURI means nobody to tell: the exit step is posted.
  if (!p->info.installNotifyURI[0]) {
    // Nobody to tell: the download is over.
    DL_FamilyTrace(DLT_INSTALL, "dl_RequestSR():no installNotifyURI\n");
    return DL_PostStep(sessionId, EACTION_EXIT, 200);
  }
  int failure;
  OMAdl_Connection* c = DL_ScenarioRequest(s, DL_TYPE_REPORT, DL_POST, p->info.installNotifyURI, &failure);
  if (!c) return requestFailed(s, nullptr, failure);
  OMAdl_Request* r = c->request;
  // The body is one byte larger than the text and zero-filled, so after copying 11 bytes it still
  // ends with a terminator.
  char* body = static_cast<char*>(DLport_Calloc(sizeof kReportBody, 1));
  if (!body || DL_AddDeviceHeaders(r) != 1 || DLhdr_Add(r->headers, "Content-Length", "11") != 1) {
    DLport_Free(body);
    return requestFailed(s, c, OMADL_ERR_NO_MEMORY);
  }
  std::memcpy(body, kReportBody, sizeof kReportBody - 1);
  r->body = body;
  r->bodyLength = static_cast<int>(sizeof kReportBody - 1);
  // The request owns the body, so closing the connection frees it.
  r->bodyOwned = 1;
  return startRequest(sessionId);
}

// The end of the status report (also reached with a refusing status).
int DL_ReportEnd(OMAdl_Session* s, OMAdl_Connection*, int status) {
  if (!s) return -1;
  int sessionId = DL_SessionId(s);
  // Any status other than 200 ends the download with the report refused.
  if (status != 200) {
    DL_CallEnd(sessionId, eDL_STAT_SUCCESS_SR, OMADL_E_REPORT_REFUSED, false);
    return 1;
  }
  OMAdl_Descriptor* d = s->descriptor;
  if (!d->products) {
    DL_CallEnd(sessionId, eDL_STAT_PLAIN, 200, false);
    return 1;
  }
  OMAdl_Product* p = DL_FirstProduct(d);
  if (!p || !p->mediaObjects) return 1;
  // The first object is dropped now, and its product too when empty; when no product is left the
  // download exits, otherwise the exit step is posted.
  dropMediaObject(d, p, DL_FirstMediaObject(d), true);
  if (!d->products) {
    exitWith(sessionId, 200);
    return 1;
  }
  DL_PostStep(sessionId, EACTION_EXIT, 200);
  return 1;
}
