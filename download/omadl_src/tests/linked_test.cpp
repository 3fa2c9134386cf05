// The library's core linked into a platform program, for what no export
// selects: the HEAD method, set directly on the request, against the loopback server.
#include "dl_session.h"
#include "loaded_fixture.h"
#include "loopback_server.h"

namespace {

using namespace omadl_test;
using hs_test::LoopbackServer;

class OmadlLinked : public OmadlLoaded {
 protected:
  void bindExports() override {
    g_dl = Exports{OMAdl_Init,         OMAdl_Create,   OMAdl_SetMethod,      OMAdl_SetURL,    OMAdl_AddHeader,
                   OMAdl_SetContent,   OMAdl_Start,    OMAdl_Pause,          OMAdl_Resume,    OMAdl_Close,
                   OMAdl_GetMO,        OMAdl_GetTotalSizeMO, OMAdl_SetMOPath, OMAdl_AfterSigned, OMAdl_Reply,
                   OMAdl_EventHandler};
  }
};

// The header is the whole answer: a library that waited for the body named by
// the length would see the close and fail with 1012.
TEST_F(OmadlLinked, AHeadRequestEndsInStateEightWithItsStatus) {
  LoopbackServer server(root, {});
  ASSERT_NE(server.port(), 0);
  for (const char* status : {"200 OK", "206 Partial Content"}) {
    SCOPED_TRACE(status);
    g_calls.clear();
    server.answer({std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 5\r\n\r\n"});
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    int s = session(OMADL_CONNECT_3G);
    ASSERT_EQ(g_dl.SetURL(s, ("http://" + host + "/h").c_str(), 2), 1);
    ASSERT_EQ(g_dl.AddHeader(s, "User-Agent", "VARN/1.0"), 1);
    ASSERT_EQ(g_dl.AddHeader(s, "MDN", "1"), 1);
    DL_NewestConnection(DL_FindSession(s))->request->method = DL_HEAD;
    ASSERT_EQ(g_dl.Start(s), 1);
    ASSERT_TRUE(ended());
    EXPECT_EQ(g_calls[0].state, 8);
    EXPECT_EQ(g_calls[0].code, std::atoi(status));
    EXPECT_EQ(server.request(), "HEAD /h HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: VARN/1.0\r\nMDN: 1\r\n\r\n");
    pumpFor();
    EXPECT_EQ(g_calls.size(), 1u);
    g_dl.Close(s);
  }
}

}  // namespace
