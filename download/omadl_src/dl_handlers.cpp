// The response handlers of each request kind: descriptor, install
// descriptor, media object and icon. Data handlers see each piece before
// remaining is lowered for it; end handlers post the scenario's next step.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dl_ddparse.h"
#include "dl_http.h"
#include "dl_port.h"
#include "dl_scenario.h"
#include "dl_session.h"
#include "dl_trace.h"
#include "dl_trace_families.h"
#include "varn_fs.h"
#include "varn_process.h"

#define DL_SOURCE ".\\Src\\dl_handlers"

namespace {

// A NUL-terminated copy of the body kept in memory.
char* copyBody(const OMAdl_Response* r) {
  char* copy = static_cast<char*>(DLport_Calloc(static_cast<size_t>(r->contentLength) + 1, 1));
  if (copy) std::memcpy(copy, r->content, static_cast<size_t>(r->contentLength));
  return copy;
}

void traceBody(const char* what, const char* body, int length) {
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
  int rc = DLhttp_Collect(c, bytes, count, &complete);
  if (rc != 1 || !complete) return rc;
  OMAdl_Response* r = c->response;
  if (DL_TraceFileOn()) DLsm_SaveFile("test.dd", "wb", r->content, r->contentLength);
  traceBody("DD", r->content, r->contentLength);
  OMAdl_Descriptor* d = s->descriptor;
  if (!d || !std::strstr(r->content, "<media") || !std::strstr(r->content, "<product")) {
    DL_FamilyTrace(DLT_HTTPCONTENT, "DDData():no download descriptor\n");
    return OMADL_E_NOT_DD;
  }
  char* body = copyBody(r);
  if (!body) return OMADL_E_MEMORY;
  int parsed = DDParsing(DL_SessionId(s), r->content, r->contentLength, d);
  DLport_Free(d->ddBody);
  d->ddBody = body;
  d->ddLength = r->contentLength;
  if (parsed == kDDTooLarge) {
    DD_FreeProducts(d);
    return OMADL_E_NOT_DD;
  }
  if (DD_Validate_Check(d) != 1) return -1;
  d->lastKind = DL_TYPE_DD;
  return 1;
}

int ddEnd(OMAdl_Session* s, OMAdl_Connection*, int status) {
  if (!s->callbacks) return -1;
  s->descriptor->lastKind = DL_TYPE_DD;
  DL_Post(DL_SessionId(s), TM_STAT_SCENARIO, ESTATUS_DD_RESPONSE_END, status);
  return 1;
}

int insddData(OMAdl_Session* s, OMAdl_Connection* c, const char* bytes, int count) {
  bool complete;
  int rc = DLhttp_Collect(c, bytes, count, &complete);
  if (rc != 1 || !complete) return rc;
  OMAdl_Response* r = c->response;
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
  if (!s->callbacks) return -1;
  s->descriptor->lastKind = DL_TYPE_INSDD;
  DL_Post(DL_SessionId(s), TM_STAT_SCENARIO, ESTATUS_INSDD_RESPONSE_END, status);
  return 1;
}

// The media object's file stays open while its response arrives: opening a
// file resolves its virtual path, which costs more than writing a piece.
// Each piece is still flushed, so the file holds every byte counted as
// received; the file is closed when the response ends, fails or pauses and
// with its session. One download runs at a time.
struct MoFile {
  int sessionId = 0;
  TfsFileHandle* file = nullptr;
};
MoFile g_moFile;

// Appends a piece to the session's media-object file: 1, or -1.
int appendToMoFile(OMAdl_Session* s, const char* bytes, int count) {
  int id = DL_SessionId(s);
  if (g_moFile.file && g_moFile.sessionId != id) DLmo_CloseFile(0);
  if (!g_moFile.file) {
    g_moFile.file = TFS_Fopen(DLmo_File(s), "ab");
    if (!g_moFile.file) {
      DL_FamilyTrace(DLT_STORAGE, "MOData():TFS_Fopen(%s) failed\n", DLmo_File(s));
      return -1;
    }
    g_moFile.sessionId = id;
  }
  if (TFS_Fwrite(bytes, 1, static_cast<size_t>(count), g_moFile.file) != count || TFS_Fflush(g_moFile.file) < 0) {
    DLmo_CloseFile(0);
    return -1;
  }
  return 1;
}

int moData(OMAdl_Session* s, OMAdl_Connection* c, const char* bytes, int count) {
  s->moComplete = 0;
  OMAdl_MediaObject* m = DL_FirstMediaObject(s->descriptor);
  if (!m || !c->response) return -1;
  char* end = nullptr;
  long declared = std::strtol(m->size, &end, 10);
  if (end == m->size || *end || declared != c->response->contentLength) {
    DL_FamilyTrace(DLT_HTTPCONTENT, "MOData():declared size %s, Content-Length %d\n", m->size,
                   c->response->contentLength);
    return OMADL_E_LENGTH;
  }
  if (appendToMoFile(s, bytes, count) != 1) return OMADL_E_WRITE;
  DL_Post(DL_SessionId(s), TM_STAT_SCENARIO, ESTATUS_PROGRESS, c->id);
  return 1;
}

int moEnd(OMAdl_Session* s, OMAdl_Connection*, int status) {
  if (!s->callbacks) return -1;
  s->descriptor->lastKind = DL_TYPE_MO;
  s->moComplete = status == 200 || status == 206 ? 1 : 0;
  DLmo_CloseFile(DL_SessionId(s));
  DL_Post(DL_SessionId(s), TM_STAT_SCENARIO, ESTATUS_GET_MO_END, status);
  return 1;
}

// The icon folder, below the platform home: "<home>/app/icon/", made when missing.
bool iconFolder(char* out, size_t size) {
  char home[256] = {}, app[300];
  if (TKNL_GetVarnHome(home, sizeof home) < 0 || !home[0]) return false;
  int n = std::snprintf(app, sizeof app, "%s/app", home);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof app) return false;
  TFS_Mkdir(app);
  n = std::snprintf(out, size, "%s/icon", app);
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
  int n = m->info.iconCount;
  if (n != 1 && n != 2) return 1;
  char folder[256], path[512];
  if (!iconFolder(folder, sizeof folder)) return 1;
  int length = std::snprintf(path, sizeof path, "%s%s%s", folder, m->objectID, n == 1 ? "_L.png" : ".png");
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path || !DD_SafeObjectID(m->objectID)) return 1;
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
  m->info.iconCount = n - 1;
  DL_FamilyTrace(DLT_SCENARIO, "IconEnd():status %d, %d icons left\n", status, n - 1);
  if (n != 1)
    DL_Post(DL_SessionId(s), TM_STAT_SCENARIO, ESTATUS_GET_MO_END, 200);
  else
    DL_Post(DL_SessionId(s), TM_STAT_SCENARIO, EACTION_INSTALL, 0);
  return 1;
}

void scenarioStep(OMAdl_Session* s) {
  Scenario_handler(DL_SessionId(s), s->descriptor->scenarioStep, s->descriptor->scenarioParam);
}

void afterInstall(OMAdl_Session* s, int verdict) { dl_AfterSigned(DL_SessionId(s), s->descriptor, verdict); }

}  // namespace

const char* DLmo_File(const OMAdl_Session* s) {
  if (s->moPath[0]) return s->moPath;
  OMAdl_MediaObject* m = DL_FirstMediaObject(s->descriptor);
  return m ? m->objectID : "";
}

void DLmo_StartOver(OMAdl_Session* s) {
  DLmo_CloseFile(DL_SessionId(s));
  DLsm_SaveFile(DLmo_File(s), "wb", "", 0);
}

void DLmo_CloseFile(int sessionId) {
  if (!g_moFile.file || (sessionId != 0 && g_moFile.sessionId != sessionId)) return;
  if (TFS_Fclose(g_moFile.file) < 0) DL_FamilyTrace(DLT_STORAGE, "DLmo_CloseFile():TFS_Fclose failed\n");
  g_moFile = MoFile{};
}

void DLscenario_Install() {
  g_dlKinds[DL_TYPE_DD - DL_TYPE_DD] = DLKindHandlers{ddData, ddEnd};
  g_dlKinds[DL_TYPE_INSDD - DL_TYPE_DD] = DLKindHandlers{insddData, insddEnd};
  g_dlKinds[DL_TYPE_MO - DL_TYPE_DD] = DLKindHandlers{moData, moEnd};
  g_dlKinds[DL_TYPE_ICON - DL_TYPE_DD] = DLKindHandlers{iconData, iconEnd};
  g_dlKinds[DL_TYPE_REPORT - DL_TYPE_DD].end = DL_ReportEnd;
  g_dlSteps.scenario = scenarioStep;
  g_dlSteps.afterInstall = afterInstall;
}
