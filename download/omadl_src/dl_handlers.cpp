// The response handlers of each request kind: descriptor, install
// descriptor, media object and icon. Data handlers see each piece before
// remaining is lowered for it; end handlers post the scenario's next step.
// They reach the session through dl_session_ops.h only.
#include "dl_handlers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dl_ddparse.h"
#include "dl_http.h"
#include "dl_port.h"
#include "dl_scenario.h"
#include "dl_session_ops.h"
#include "dl_trace.h"
#include "dl_trace_families.h"
#include "varn_fs.h"
#include "varn_process.h"

// Holds the data and end callbacks for the response kinds and installs them into g_dlKinds,
// indexed by kind minus DL_TYPE_DD. The descriptor, install descriptor and icon data handlers
// collect the body with DLhttp_Collect and act only once it is complete. The media object handler
// appends each piece to the file as it arrives. The end handlers record the kind in the descriptor
// and post a next step with DL_PostStep, which moves the scenario on after each response.
#define DL_SOURCE ".\\Src\\dl_handlers"

namespace {

// A NUL-terminated copy of the body kept in memory.
char* copyBody(const OMAdl_Response* r) {
  // The copy is one byte longer and zero-filled, so it is always terminated.
  char* copy = static_cast<char*>(DLport_Calloc(static_cast<size_t>(r->contentLength) + 1, 1));
  if (copy) std::memcpy(copy, r->content, static_cast<size_t>(r->contentLength));
  return copy;
}

void traceBody(const char* what, const char* body, int length) {
  // Traces in 1000-byte slices: 2500 bytes trace at 0, 1000 and 2000, the last slice being 500
  // bytes.
  for (int at = 0; at < length; at += 1000) {
    int n = length - at < 1000 ? length - at : 1000;
    DL_FamilyTrace(DLT_HTTPCONTENT, "%s [%d/%d]: %.*s\n", what, at, length, n, body + at);
  }
}

int ddData(OMAdl_Session* s, OMAdl_Connection* c, const char* bytes, int count) {
  // A body longer than any descriptor is refused at its first bytes, before
  // it is kept, traced or read.
  if (c->response && c->response->contentLength > kDDBodyLimit) {
    DL_FamilyTrace(DLT_HTTPCONTENT, "DDData():a body of %d bytes is no download descriptor\n",
                   c->response->contentLength);
    return OMADL_E_NOT_DD;
  }
  bool complete;
  // Until the body is complete, the collector's answer is passed back as it is.
  int rc = DLhttp_Collect(c, bytes, count, &complete);
  if (rc != 1 || !complete) return rc;
  OMAdl_Response* r = c->response;
  // The file is written only while tracing to a file is on.
  if (DL_TraceFileOn()) DLsm_SaveFile("test.dd", "wb", r->content, r->contentLength);
  traceBody("DD", r->content, r->contentLength);
  OMAdl_Descriptor* d = s->descriptor;
  // A quick check for both tags before parsing.
  if (!d || !std::strstr(r->content, "<media") || !std::strstr(r->content, "<product")) {
    DL_FamilyTrace(DLT_HTTPCONTENT, "DDData():no download descriptor\n");
    return OMADL_E_NOT_DD;
  }
  char* body = copyBody(r);
  if (!body) return OMADL_E_MEMORY;
  // The parse reads the response itself. The copy replaces any earlier ddBody whatever the parse
  // answers.
  int parsed = DDParsing(DL_SessionId(s), r->content, r->contentLength, d);
  DLport_Free(d->ddBody);
  d->ddBody = body;
  d->ddLength = r->contentLength;
  // A descriptor beyond the bounds loses its partial products. Other parse failures are left to
  // the validation below.
  if (parsed == kDDTooLarge) {
    DD_FreeProducts(d);
    return OMADL_E_NOT_DD;
  }
  if (DD_Validate_Check(d) != 1) return -1;
  d->lastKind = DL_TYPE_DD;
  return 1;
}

// The end of a response: the kind it was, and the scenario's next step with the status.
int responseEnd(OMAdl_Session* s, int kind, int step, int status) {
  // Expects the session to have a descriptor record.
  s->descriptor->lastKind = kind;
  DL_PostStep(DL_SessionId(s), step, status);
  return 1;
}

int ddEnd(OMAdl_Session* s, OMAdl_Connection*, int status) {
  return responseEnd(s, DL_TYPE_DD, ESTATUS_DD_RESPONSE_END, status);
}

int insddData(OMAdl_Session* s, OMAdl_Connection* c, const char* bytes, int count) {
  bool complete;
  int rc = DLhttp_Collect(c, bytes, count, &complete);
  if (rc != 1 || !complete) return rc;
  OMAdl_Response* r = c->response;
  // Appends with "ab", unlike test.dd, which is rewritten with "wb".
  if (DL_TraceFileOn()) DLsm_SaveFile("install.dd", "ab", r->content, r->contentLength);
  char* body = copyBody(r);
  if (!body) return OMADL_E_MEMORY;
  OMAdl_Descriptor* d = s->descriptor;
  DLport_Free(d->insddBody);
  d->insddBody = body;
  d->insddLength = r->contentLength;
  d->lastKind = DL_TYPE_INSDD;
  return 1;
}

int insddEnd(OMAdl_Session* s, OMAdl_Connection*, int status) {
  return responseEnd(s, DL_TYPE_INSDD, ESTATUS_INSDD_RESPONSE_END, status);
}

int moData(OMAdl_Session* s, OMAdl_Connection* c, const char* bytes, int count) {
  // The object counts as incomplete at every piece; moEnd alone marks it complete.
  DLmo_SetComplete(s, false);
  OMAdl_MediaObject* m = DL_FirstMediaObject(s->descriptor);
  if (!m || !c->response) return -1;
  char* end = nullptr;
  // The declared size must be an entire decimal number equal to Content-Length: "1024" against
  // 1024 passes, while "1024 " fails. The check runs for every piece.
  long declared = std::strtol(m->size, &end, 10);
  if (end == m->size || *end || declared != c->response->contentLength) {
    DL_FamilyTrace(DLT_HTTPCONTENT, "MOData():declared size %s, Content-Length %d\n", m->size,
                   c->response->contentLength);
    return OMADL_E_LENGTH;
  }
  if (DLmo_Append(s, bytes, count) != 1) return OMADL_E_WRITE;
  DL_PostStep(DL_SessionId(s), ESTATUS_PROGRESS, c->id);
  return 1;
}

int moEnd(OMAdl_Session* s, OMAdl_Connection*, int status) {
  // The object is complete only for status 200 or 206, and this is set before the file is closed.
  DLmo_SetComplete(s, status == 200 || status == 206);
  DLmo_CloseFile(DL_SessionId(s));
  return responseEnd(s, DL_TYPE_MO, ESTATUS_GET_MO_END, status);
}

// The icon folder, below the platform home: "<home>/app/icon/", made when missing.
bool iconFolder(char* out, size_t size) {
  char home[256] = {}, app[300];
  // The results of TFS_Mkdir are not checked, so an existing folder is fine.
  if (TKNL_GetVarnHome(home, sizeof home) < 0 || !home[0]) return false;
  int n = std::snprintf(app, sizeof app, "%s/app", home);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof app) return false;
  TFS_Mkdir(app);
  n = std::snprintf(out, size, "%s/icon", app);
  // One byte is reserved for the trailing '/', and the terminator is written by hand after it.
  if (n <= 0 || static_cast<size_t>(n) + 1 >= size) return false;
  TFS_Mkdir(out);
  out[n] = '/';
  out[n + 1] = 0;
  return true;
}

int iconData(OMAdl_Session* s, OMAdl_Connection* c, const char* bytes, int count) {
  bool complete;
  int rc = DLhttp_Collect(c, bytes, count, &complete);
  if (rc != 1 || !complete) return rc;
  OMAdl_MediaObject* m = DL_FirstMediaObject(s->descriptor);
  if (!m) return -1;
  // The icon count picks the file name: 1 gives "<objectID>_L.png" and 2 gives "<objectID>.png".
  // Any other count stores nothing.
  int n = m->info.iconCount;
  if (n != 1 && n != 2) return 1;
  char folder[256], path[512];
  if (!iconFolder(folder, sizeof folder)) return 1;
  int length = std::snprintf(path, sizeof path, "%s%s%s", folder, m->objectID, n == 1 ? "_L.png" : ".png");
  // An objectID that cannot name a file skips the save.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path || !DD_SafeObjectID(m->objectID)) return 1;
  // Failures are only traced, and the handler answers 1 anyway.
  DLsm_RemoveFile(path);
  if (DLsm_SaveFile(path, "wb", c->response->content, c->response->contentLength) != 1)
    DL_FamilyTrace(DLT_STORAGE, "IconData():%s cannot be written\n", path);
  return 1;
}

int iconEnd(OMAdl_Session* s, OMAdl_Connection*, int status) {
  OMAdl_MediaObject* m = DL_FirstMediaObject(s->descriptor);
  if (!m) {
    DL_FamilyTrace(DLT_SCENARIO, "IconEnd():no media object\n");
    return -1;
  }
  int n = m->info.iconCount;
  // The count goes down by one per finished icon. When the count was 1, installation is posted;
  // otherwise ESTATUS_GET_MO_END is posted again with 200.
  m->info.iconCount = n - 1;
  DL_FamilyTrace(DLT_SCENARIO, "IconEnd():status %d, %d icons left\n", status, n - 1);
  if (n != 1)
    DL_PostStep(DL_SessionId(s), ESTATUS_GET_MO_END, 200);
  else
    DL_PostStep(DL_SessionId(s), EACTION_INSTALL, 0);
  return 1;
}

}  // namespace

void DLhandlers_Install() {
  g_dlKinds[DL_TYPE_DD - DL_TYPE_DD] = DLKindHandlers{ddData, ddEnd};
  g_dlKinds[DL_TYPE_INSDD - DL_TYPE_DD] = DLKindHandlers{insddData, insddEnd};
  g_dlKinds[DL_TYPE_MO - DL_TYPE_DD] = DLKindHandlers{moData, moEnd};
  g_dlKinds[DL_TYPE_ICON - DL_TYPE_DD] = DLKindHandlers{iconData, iconEnd};
  // The report kind has only an end handler.
  g_dlKinds[DL_TYPE_REPORT - DL_TYPE_DD].end = DL_ReportEnd;
}
