// The session machinery linked statically: the whole state table, failure
// routing with the resumable set and the allocation-failure flag, and resume
// with a byte range.
#include <cstdint>
#include <cstring>
#include <string>

#include "core_fixture.h"
#include "omadl.h"

namespace {

using omadl_test::OmadlCore;
using omadl_test::rec;

// The effect a state and event pair must have: SEND and RESUME each start one request, PAUSE
// closes the socket but keeps the connection with its socket set to 0, and CLOSE closes the socket
// and frees the connection.
enum Action { NONE, SEND, PAUSE, RESUME, CLOSE };

// The model of the state table that the loop below checks against. States 1 to 3 count as early
// and 6 to 8 as media. For example, state 9 pauses on DL_SM_PAUSE but ignores DL_SM_RESUME, and
// state 11 reacts only to the default events.
Action expected(int state, int event) {
  bool early = state >= 1 && state <= 3, media = state >= 6 && state <= 8;
  switch (event) {
    case DL_SM_START:
      return early ? SEND : NONE;
    case DL_SM_PAUSE:
      return early || media || state == 9 || state == 12 ? PAUSE : NONE;
    case DL_SM_RESUME:
      return early || media ? RESUME : NONE;
    // Every event in the loop's range other than start, pause and resume, which includes
    // DL_SM_CLOSE.
    default:
      return early || media || state == 9 || state == 11 || state == 12 ? CLOSE : NONE;
  }
}

TEST_F(OmadlCore, EveryStateAnswersStartPauseResumeAndCloseAsTheTableSays) {
  // Each state from 1 to 15 meets each event from DL_SM_START to DL_SM_CLOSE, with a fresh
  // recorder and a fresh session every round, so the counts belong to one pair only.
  for (int state = 1; state <= 15; ++state) {
    for (int event = DL_SM_START; event <= DL_SM_CLOSE; ++event) {
      SCOPED_TRACE("state " + std::to_string(state) + " event " + std::to_string(event));
      rec() = omadl_test::Recorder{};
      OMAdl_Session* s = newSession();
      int id = DL_SessionId(s);
      OMAdl_Connection* c = DL_NewestConnection(s);
      // A nonzero socket makes a pause or close visible as a recorded closed socket, and a pause
      // visible as the socket reset to 0.
      c->socket = 55;
      DL_SetState(s, state);
      // The handler returns 1 for a known session whatever the pair does, so the effect is read
      // only from the recorder and the connection list.
      EXPECT_EQ(State_handler(id, event, 0, 0), 1);

      Action want = expected(state, event);
      EXPECT_EQ(rec().starts, want == SEND || want == RESUME ? 1 : 0);
      EXPECT_EQ(rec().closedSockets.size(), want == PAUSE || want == CLOSE ? 1u : 0u);
      EXPECT_EQ(DLlist_Count(s->connections), want == CLOSE ? 0 : 1);
      if (want == PAUSE) {
        EXPECT_EQ(c->socket, 0);
      }
      // No pair posts a record; each effect happens inside the handler call.
      EXPECT_TRUE(rec().posted.empty());
      CloseAllConnection(s, 1);
    }
  }
  // Session id 0 is not found, so the handler refuses with -1.
  EXPECT_EQ(State_handler(0, DL_SM_START, 0, 0), -1);
}

TEST_F(OmadlCore, AStartThatCannotProceedEndsWithItsCode) {
  struct Case {
    int state, connectType, code;
  } cases[] = {{1, 0, 1005}, {1, OMADL_CONNECT_WIFI, 1023}, {2, OMADL_CONNECT_WIFI, 1005}, {3, 0, 1005}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state);
    rec() = omadl_test::Recorder{};
    rec().startSucceeds = false;
    OMAdl_Session* s = newSession(k.connectType);
    DL_SetState(s, k.state);
    State_handler(DL_SessionId(s), DL_SM_START, 0, 0);
    // The failure comes back as a posted record, so the end callback runs only after handBack. It
    // reports the state the start was made in.
    handBack();
    ASSERT_EQ(rec().ended.size(), 1u);
    EXPECT_EQ(rec().ended[0].code, k.code);
    EXPECT_EQ(rec().ended[0].state, k.state);
    CloseAllConnection(s, 1);
  }
}

TEST_F(OmadlCore, FailuresEndTheRequestOrPauseItForAResume) {
  // A 404 on the descriptor request ends it: the connection is freed, the session stays.
  OMAdl_Session* s = newSession();
  int id = DL_SessionId(s);
  OMAdl_Connection* c = DL_NewestConnection(s);
  c->request->eDLType = DL_TYPE_DD;
  c->socket = 31;
  DL_SetState(s, eDL_STAT_DD_RESPONSE);
  DL_Fail(s, 404, c);
  handBack();
  ASSERT_EQ(rec().ended.size(), 1u);
  EXPECT_EQ(rec().ended[0].state, 3);
  EXPECT_EQ(rec().ended[0].code, 404);
  EXPECT_EQ(DLlist_Count(s->connections), 0);
  EXPECT_EQ(DL_FindSession(id), s);

  // 1019 while the media object arrives: paused, socket closed, connection kept.
  c = DL_NewConnection(s);
  c->socket = 32;
  DL_SetState(s, eDL_STAT_MO_RESPONSE);
  // The resume flag is set beforehand so the check below shows that the pause path clears it.
  s->resume = 1;
  DL_Fail(s, OMADL_E_TIMEOUT, c);
  handBack();
  ASSERT_EQ(rec().ended.size(), 2u);
  EXPECT_EQ(rec().ended[1].state, 7);
  EXPECT_EQ(rec().ended[1].code, 1019);
  // The paused connection is still listed under its id, so a later resume can reuse it.
  EXPECT_EQ(DL_FindConnection(s, c->id), c);
  EXPECT_EQ(c->socket, 0);
  EXPECT_EQ(s->resume, 0);
  ASSERT_EQ(rec().closedSockets.size(), 2u);
  EXPECT_EQ(rec().closedSockets[1], 32);

  // An end callback that closes the session leaves nothing to close after it.
  rec().onEnd = [](int session) { return OMAdl_Close(session); };
  c->socket = 33;
  // The callback runs during handBack and closes the session, so the failure path must not touch
  // the session after the callback; the session is then no longer found.
  DL_Fail(s, 500, c);
  handBack();
  EXPECT_EQ(DL_FindSession(id), nullptr);
}

TEST_F(OmadlCore, ClosingASessionFreesOnlyItsQueuedRecords) {
  OMAdl_Session* closing = newSession();
  OMAdl_Session* other = newSession();
  int closingId = DL_SessionId(closing), otherId = DL_SessionId(other);
  int before = DL_OutstandingRecords();
  // Three records are queued: two for the closing session, one posted directly and one from thread
  // 7, and one for the other session. Closing frees the two that belong to it, so the count goes
  // from before+3 to before+1.
  DL_Post(closingId, TM_STAT_STATE, DL_SM_START, 0);
  DL_PostFromThread(7, closingId, TM_STAT_STATE, DL_SM_START, 0);
  DL_Post(otherId, TM_STAT_STATE, DL_SM_START, 0);
  ASSERT_EQ(DL_OutstandingRecords(), before + 3);
  EXPECT_EQ(OMAdl_Close(closingId), OMADL_OK);
  EXPECT_EQ(DL_OutstandingRecords(), before + 1);
  // The closed session's messages still arrive and are dropped without harm.
  handBack();
  EXPECT_EQ(DL_OutstandingRecords(), 0);
  CloseAllConnection(other, 1);
}

TEST_F(OmadlCore, AnAllocationFailureTurnsTheNextReportedCodeInto1015Once) {
  OMAdl_Session* s = newSession();
  OMAdl_Connection* c = DL_NewestConnection(s);
  // SIZE_MAX/2+2 times 2 exceeds SIZE_MAX, so the allocation is refused instead of wrapping to a
  // small size, and the failure flag is set.
  EXPECT_EQ(DLport_Calloc(SIZE_MAX / 2 + 2, 2), nullptr);  // count x size overflows
  EXPECT_TRUE(DLport_AllocFailed());
  EXPECT_EQ(DLport_Calloc(0, 8), nullptr);
  // Two identical timeouts: the first reports 1015 and consumes the flag, so the second reports
  // its own 1019.
  DL_Fail(s, OMADL_E_TIMEOUT, c);
  DL_Fail(s, OMADL_E_TIMEOUT, c);
  handBack();
  ASSERT_EQ(rec().ended.size(), 2u);
  EXPECT_EQ(rec().ended[0].code, 1015);
  EXPECT_EQ(rec().ended[1].code, 1019);
}

TEST_F(OmadlCore, AResumedMediaObjectAsksForTheMissingRange) {
  OMAdl_Session* s = newSession();
  OMAdl_Connection* c = DL_NewestConnection(s);
  ASSERT_EQ(DLhdr_Add(c->request->headers, "Range", "1000"), 1);
  c->response = static_cast<OMAdl_Response*>(DLport_Calloc(1, sizeof(OMAdl_Response)));
  c->response->contentLength = 1000;
  c->response->remaining = 400;
  c->socket = 9;
  DL_SetState(s, eDL_STAT_MO_RESPONSE);
  EXPECT_EQ(OMAdl_Pause(DL_SessionId(s)), 1);
  EXPECT_EQ(c->socket, 0);
  // The missing range comes from the response sizes: it starts at contentLength 1000 minus
  // remaining 400, which is 600, and ends at contentLength minus 1, which is 999. It replaces the
  // earlier Range value instead of adding a second header.
  EXPECT_EQ(OMAdl_Resume(DL_SessionId(s)), 1);
  EXPECT_EQ(rec().starts, 1);
  EXPECT_STREQ(DLhdr_Value(c->request->headers, "Range"), "bytes=600-999");

  // A negative remaining cannot be asked for: the resume fails with 1005.
  c->response->remaining = -1;
  OMAdl_Resume(DL_SessionId(s));
  handBack();
  ASSERT_EQ(rec().ended.size(), 1u);
  EXPECT_EQ(rec().ended[0].code, 1005);
  // The failed resume issues no start; the count stays at the one from the earlier resume.
  EXPECT_EQ(rec().starts, 1);
}

}  // namespace

namespace {

using omadl_test::OmadlCore;

TEST_F(OmadlCore, RequestsTakeOnlyTheirMethodsAndFittingTexts) {
  int id = DL_SessionId(newSession());
  OMAdl_Request* r = DL_NewestConnection(DL_FindSession(id))->request;
  // Method names match exactly: "post" in lower case is refused with -62, and a refusal leaves
  // POST in place. A null method resets the request to GET.
  EXPECT_EQ(OMAdl_SetMethod(id, "POST"), 1);
  EXPECT_EQ(OMAdl_SetMethod(id, "PATCH"), -62);
  EXPECT_EQ(OMAdl_SetMethod(id, "post"), -62);
  EXPECT_EQ(r->method, DL_POST);
  EXPECT_EQ(OMAdl_SetMethod(id, nullptr), 1);
  EXPECT_EQ(r->method, DL_GET);

  // URL kind 0 makes the request a descriptor and kind 2 makes it plain. Other kinds, such as 7,
  // keep the current kind.
  EXPECT_EQ(OMAdl_SetURL(id, "http://h:8080/dd", 0), 1);
  EXPECT_EQ(r->eDLType, DL_TYPE_DD);
  EXPECT_EQ(OMAdl_SetURL(id, "http://h/x", 7), 1);  // other kinds keep the kind
  EXPECT_EQ(r->eDLType, DL_TYPE_DD);
  EXPECT_STREQ(DL_FindSession(id)->url, "http://h/x");
  EXPECT_EQ(OMAdl_SetURL(id, ("http://h/" + std::string(503, 'u')).c_str(), 2), -9);  // 511 is the most
  EXPECT_STREQ(DL_FindSession(id)->url, "http://h/x");
  EXPECT_EQ(OMAdl_SetURL(id, ("http://h/" + std::string(502, 'u')).c_str(), 2), 1);
  EXPECT_EQ(r->eDLType, DL_TYPE_PLAIN);
  EXPECT_EQ(OMAdl_AddHeader(id, "X-Long", std::string(128, 'v').c_str()), -9);

  // The body's length travels as one "Content-Length"; an owned body is the library's to free.
  char* body = static_cast<char*>(DLport_Calloc(4, 1));
  std::memcpy(body, "abcd", 4);
  EXPECT_EQ(OMAdl_SetContent(id, body, 4, 1), 1);
  char* second = static_cast<char*>(DLport_Calloc(2, 1));
  // The second body replaces the first, and its length replaces the header value. The loop counts
  // names without regard to case, to show that exactly one Content-Length header remains.
  EXPECT_EQ(OMAdl_SetContent(id, second, 2, 1), 1);
  EXPECT_STREQ(DLhdr_Value(r->headers, "Content-Length"), "2");
  int lengths = 0;
  for (DLNode* n = DLlist_Head(r->headers); n; n = n->next)
    lengths += DLstr_SameIgnoreCase(static_cast<DLHeader*>(n->data)->name, "Content-Length");
  EXPECT_EQ(lengths, 1);
}

}  // namespace
