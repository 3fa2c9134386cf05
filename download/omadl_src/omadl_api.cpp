// The sixteen exports of l0000dlagt: thin checks over the session machinery.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dl_handlers.h"
#include "dl_http.h"
#include "dl_port.h"
#include "dl_scenario.h"
#include "dl_session.h"
#include "dl_trace.h"
#include "dl_trace_families.h"
#include "dl_url.h"
#include "omadl.h"

// Marks each export with C linkage and default visibility, so the sixteen entry points stay
// visible from the shared library even when the rest is built with hidden symbols.
#define OMADL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Every export that edits a request goes through here, so they all act on the request of the
// session's newest connection; a session with no connection, or a connection with no request,
// yields null and the caller answers OMADL_ERR_INVALID.
OMAdl_Request* newestRequest(OMAdl_Session* s) {
  OMAdl_Connection* c = DL_NewestConnection(s);
  return c ? c->request : nullptr;
}

// Replaces the header's value, or appends the header when the request has none.
int putHeader(OMAdl_Request* r, const char* name, const char* value) {
  // OMAdl_SetContent uses this so that calling it twice leaves one Content-Length header carrying
  // the latest length, not two.
  return DLhdr_Value(r->headers, name) ? DLhdr_SetValue(r->headers, name, value) : DLhdr_Add(r->headers, name, value);
}

// A null session yields null without touching DL_FirstMediaObject, so OMAdl_GetMO and
// OMAdl_SetMOPath can pass DL_FindSession's result straight in.
OMAdl_MediaObject* firstMediaObject(const OMAdl_Session* s) {
  return s ? DL_FirstMediaObject(s->descriptor) : nullptr;
}

}  // namespace

// The trace is set up before the three installs and the first trace line; the export's result is
// DL_InitSessions' result alone, whatever the installs did.
OMADL_EXPORT int OMAdl_Init(void) {
  DL_TraceInit();
  DLhttp_Install();
  DLscenario_Install();
  DLhandlers_Install();
  DL_FamilyTrace(DLT_MAIN, "OMAdl_Init()\n");
  return DL_InitSessions();
}

// The failure value -1 equals OMADL_FAIL; on success the caller gets the number later passed as
// `session` to every other export.
OMADL_EXPORT int OMAdl_Create(const OMAdl_Callbacks* callbacks, uint32_t window, int connectType) {
  OMAdl_Session* s = DL_CreateSession(callbacks, window, connectType);
  if (!s) {
    DL_FamilyTrace(DLT_MAIN, "OMAdl_Create():no session record\n");
    return -1;
  }
  return DL_SessionId(s);
}

OMADL_EXPORT int OMAdl_SetMethod(int session, const char* method) {
  OMAdl_Request* r = newestRequest(DL_FindSession(session));
  if (!r) return OMADL_ERR_INVALID;
  // Matching uses strcmp, so it is case-sensitive: "post" is refused with OMADL_ERR_METHOD and
  // leaves the method as it was, while a null method resets it to GET.
  static const struct {
    const char* word;
    int method;
  } kMethods[] = {{"GET", DL_GET}, {"POST", DL_POST}, {"PUT", DL_PUT}, {"DELETE", DL_DELETE}};
  if (!method) {
    r->method = DL_GET;
    return OMADL_OK;
  }
  for (const auto& m : kMethods)
    if (std::strcmp(method, m.word) == 0) {
      r->method = m.method;
      return OMADL_OK;
    }
  return OMADL_ERR_METHOD;
}

// The checks run in a fixed order: a missing request or a null url gives OMADL_ERR_INVALID, a
// session without a descriptor record gives OMADL_FAIL, and an over-long URL is refused before
// DL_SplitURL runs. Because s->url is overwritten only after the split succeeds, a failed call
// leaves the earlier URL in place.
OMADL_EXPORT int OMAdl_SetURL(int session, const char* url, int kind) {
  OMAdl_Session* s = DL_FindSession(session);
  OMAdl_Request* r = newestRequest(s);
  if (!r || !url) return OMADL_ERR_INVALID;
  if (!s->descriptor) return OMADL_FAIL;
  // Nothing is cut: a URL that does not fit the session's copy is refused.
  size_t length = std::strlen(url);
  if (length >= sizeof s->url) return OMADL_ERR_INVALID;
  int rc = DL_SplitURL(r, url);
  if (rc < 0) return rc;
  // The length is below the buffer size, so clearing first leaves a NUL after the copied text; a
  // URL exactly sizeof s->url long was refused above for that reason.
  std::memset(s->url, 0, sizeof s->url);
  std::memcpy(s->url, url, length);
  // Kind 0 marks a download descriptor, 1 an install descriptor, 2 a plain download; any other
  // kind leaves eDLType as the request already had it.
  if (kind == 0)
    r->eDLType = DL_TYPE_DD;
  else if (kind == 1)
    r->eDLType = DL_TYPE_INSDD;
  else if (kind == 2)
    r->eDLType = DL_TYPE_PLAIN;
  return OMADL_OK;
}

OMADL_EXPORT int OMAdl_AddHeader(int session, const char* name, const char* value) {
  OMAdl_Request* r = newestRequest(DL_FindSession(session));
  if (!r || !name || !value) return OMADL_ERR_INVALID;
  // Only the add's -1 is turned into OMADL_ERR_NO_MEMORY; every other result goes back to the
  // caller unchanged, and the flow tests expect 1 on success.
  int rc = DLhdr_Add(r->headers, name, value);
  return rc == -1 ? OMADL_ERR_NO_MEMORY : rc;
}

OMADL_EXPORT int OMAdl_SetContent(int session, char* data, int length, unsigned char owned) {
  OMAdl_Request* r = newestRequest(DL_FindSession(session));
  if (!r || !data || length <= 0) return OMADL_ERR_INVALID;
  char decimal[16];
  // The buffer holds the decimal of any int, at most eleven characters with the sign; a length of
  // 11 gives the text "11".
  std::snprintf(decimal, sizeof decimal, "%d", length);
  // The header is written before the body is swapped, so when it fails the earlier body, its
  // length and its ownership all stay as they were.
  if (putHeader(r, "Content-Length", decimal) != 1) return OMADL_ERR_NO_MEMORY;
  // An owned earlier body is freed only when it is a different buffer; passing the same pointer
  // again must not free the data that is about to be kept.
  if (r->bodyOwned && r->body != data) DLport_Free(r->body);
  r->body = data;
  r->bodyLength = length;
  r->bodyOwned = owned ? 1 : 0;
  return OMADL_OK;
}

// Both early failures are reported through DL_Fail with their own code as well as returned. Start
// does not add Host itself: it must already be on the request when Start runs.
OMADL_EXPORT int OMAdl_Start(int session) {
  OMAdl_Session* s = DL_FindSession(session);
  if (!s) return OMADL_ERR_INVALID;
  OMAdl_Connection* c = DL_NewestConnection(s);
  if (!c || !c->request) {
    DL_Fail(s, OMADL_E_NO_REQUEST, c);
    return OMADL_ERR_INVALID;
  }
  OMAdl_Request* r = c->request;
  if (!DLhdr_Value(r->headers, "Host")) {
    DL_FamilyTrace(DLT_MAIN, "OMAdl_Start():no Host\n");
    DL_Fail(s, OMADL_E_NO_HOST, c);
    return OMADL_ERR_INVALID;
  }
  // The session is marked initiated before the defaults are filled, so it stays in that state even
  // when adding a device header fails below.
  DL_SetState(s, eDL_STAT_INITIATE);
  if (r->method == 0) r->method = DL_GET;
  static const struct {
    const char* header;
    const char* key;
  } kDeviceHeaders[] = {{"User-Agent", "PROFILEURI"}, {"MDN", "MIN"}};
  // A header the caller already added is kept. A system value that cannot be read is skipped
  // without any error; only a failed add stops Start.
  for (const auto& h : kDeviceHeaders) {
    if (DLhdr_Value(r->headers, h.header)) continue;
    char value[128];
    if (DLport_SystemValue(h.key, value, sizeof value) && DLhdr_Add(r->headers, h.header, value) == -1)
      return OMADL_ERR_NO_MEMORY;
  }
  // The download itself is posted rather than run here, so its steps happen when the caller hands
  // OMADL_EVENT records back. A negative post result is returned as it stands.
  int rc = DL_Post(session, TM_EVENT_STATE, DL_SM_START, 0);
  return rc < 0 ? rc : OMADL_OK;
}

// An unknown session still answers OMADL_OK. Unlike Start, the pause step runs synchronously,
// after the resume flag is cleared and the read timer stopped.
OMADL_EXPORT int OMAdl_Pause(int session) {
  OMAdl_Session* s = DL_FindSession(session);
  if (!s) return OMADL_OK;
  s->resume = 0;
  DL_StopReadTimer();
  State_handler(session, DL_SM_PAUSE, 0, 0);
  return OMADL_OK;
}

// The resume flag is set before the state handler runs, so the handler already sees it.
OMADL_EXPORT int OMAdl_Resume(int session) {
  OMAdl_Session* s = DL_FindSession(session);
  if (!s) return OMADL_OK;
  s->resume = 1;
  State_handler(session, DL_SM_RESUME, 0, 0);
  return OMADL_OK;
}

// The state becomes closed before the connections are closed, so anything those closes report
// already sees eDL_STAT_CLOSED.
OMADL_EXPORT int OMAdl_Close(int session) {
  OMAdl_Session* s = DL_FindSession(session);
  if (!s) return OMADL_OK;
  DL_StopReadTimer();
  DL_SetState(s, eDL_STAT_CLOSED);
  CloseAllConnection(s, 1);
  return OMADL_OK;
}

OMADL_EXPORT void* OMAdl_GetMO(int session) { return firstMediaObject(DL_FindSession(session)); }

// Sizes are the descriptor's decimal text, read with strtol. Text that does not parse, and a size
// of zero or below, add nothing: sizes "4096" and "x" total 4096. The sum is kept in long long and
// is capped at INT_MAX as soon as it passes that value.
OMADL_EXPORT int OMAdl_GetTotalSizeMO(int session) {
  OMAdl_Session* s = DL_FindSession(session);
  if (!s || !s->descriptor) return 0;
  long long total = 0;
  for (DLNode* p = DLlist_Head(s->descriptor->products); p; p = p->next) {
    OMAdl_Product* product = static_cast<OMAdl_Product*>(p->data);
    for (DLNode* m = DLlist_Head(product->mediaObjects); m; m = m->next) {
      long size = std::strtol(static_cast<OMAdl_MediaObject*>(m->data)->size, nullptr, 10);
      if (size > 0) total += size;
      if (total > INT_MAX) return INT_MAX;
    }
  }
  return static_cast<int>(total);
}

// The path is the folder, the first media object's objectID and ".cab", with no separator added:
// folder "" and objectID "P0001" give "P0001.cab", the file the flow tests read. Any file already
// at that path is removed before the path is stored.
OMADL_EXPORT int OMAdl_SetMOPath(int session, const char* folder) {
  OMAdl_Session* s = DL_FindSession(session);
  OMAdl_MediaObject* mo = firstMediaObject(s);
  if (!mo || !folder) return OMADL_FAIL;
  char path[kDLMOPathSize];
  int n = std::snprintf(path, sizeof path, "%s%s.cab", folder, mo->objectID);
  // A path that does not fit is refused rather than cut to another file's name.
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return OMADL_FAIL;
  DLsm_RemoveFile(path);
  std::memset(s->moPath, 0, sizeof s->moPath);
  std::memcpy(s->moPath, path, static_cast<size_t>(n));
  return OMADL_OK;
}

// Every verdict other than 1 is posted as 0. The call answers OMADL_OK even for an unknown session
// or a failed post.
OMADL_EXPORT int OMAdl_AfterSigned(int session, int verdict) {
  DL_Post(session, TM_EVENT_SIGNED, verdict == 1 ? 1 : 0, 0);
  return OMADL_OK;
}

// An answer other than 1 posts a close of every connection and reports success. An answer of 1
// needs a descriptor with at least one product. Kind 0 posts scenario step 8 and then step 1 with
// 3, returning the second post's result; kind 1 posts the same pair with 1; kind 2 posts only step
// 1 with 1; any other kind posts nothing.
OMADL_EXPORT int OMAdl_Reply(int session, int kind, int answer) {
  OMAdl_Session* s = DL_FindSession(session);
  if (!s) return OMADL_FAIL;
  if (answer != 1) {
    DL_Post(session, TM_EVENT_CLOSE_ALL, 0, 0);
    return OMADL_OK;
  }
  if (!s->descriptor || DLlist_Count(s->descriptor->products) == 0) return OMADL_FAIL;
  switch (kind) {
    case INSDD_DOWN_QUESTION:
      DL_Post(session, TM_STAT_SCENARIO, 8, 0);
      return DL_Post(session, TM_STAT_SCENARIO, 1, 3);
    case 1:
      DL_Post(session, TM_STAT_SCENARIO, 8, 0);
      DL_Post(session, TM_STAT_SCENARIO, 1, 1);
      return OMADL_OK;
    case 2:
      DL_Post(session, TM_STAT_SCENARIO, 1, 1);
      return OMADL_OK;
    default:
      return OMADL_OK;
  }
}

// Only the record, parameter 1 of the event, is used; the other two parameters are ignored.
OMADL_EXPORT void OMAdl_EventHandler(intptr_t, intptr_t record, intptr_t) { DL_HandleRecord(record); }
