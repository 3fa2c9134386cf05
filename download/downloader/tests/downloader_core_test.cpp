// The downloader's steps in the test process on a fresh handset root: the
// store's answers, the product request address built from them, the connect
// type, the endpoints as settings, and the binding to a download library that
// lacks two exports.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dl_binding.h"
#include "dl_endpoint.h"
#include "dl_instance.h"
#include "dl_screen.h"
#include "dl_trace.h"
#include "handset.h"
#include "handset_setup.h"
#include "handset_testkit.h"
#include "home_folders.h"
#include "varn_fs.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "varn_status.h"
#include "windows.h"

namespace {

using downloader_test::setText;


// Opens or creates the hardware state key under HKEY_LOCAL_MACHINE and stores the Wi-Fi state as a
// four-byte DWORD; the cases below write 0 or 0x10.
void setWifi(DWORD value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // An ASSERT in a void helper only returns from setWifi, so a failed key creation lets the
  // caller's loop go on, with the failure recorded.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", 0, nullptr, 0, 0, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  // The result of the write is not checked; only the key creation above is asserted.
  RegSetValueExW(key, u"WiFi", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// Each test gets a fresh handset root with its home folders and the default model, and keeps the
// device's MIN for the RM= part of the expected addresses.
class DownloaderCore : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    omadl_test::makeHomeFolders();
    // The helpers report problems with ASSERTs that only leave the helper, so SetUp checks for a
    // fatal failure after each one and stops there.
    if (HasFatalFailure()) return;
    downloader_test::useDefaultModel();
    if (HasFatalFailure()) return;
    // The buffer holds 130 bytes and at most 129 are asked for, so the zeroed last byte always
    // ends the string.
    char min[130] = {};
    ASSERT_GE(TSS_GetSystemStatus("DEV_SYSTEM", "MIN", min, 129), 0);
    this->min = min;
  }
  std::string root, min;
};

// The store's answers, as the text handlers read them.
TEST_F(DownloaderCore, DescriptorAddressAnswers) {
  // Each case gives a store answer, the return value ParseDDUrl must give, and the address it must
  // hand out, null when it must leave the pointer null.
  struct Case {
    const char* answer;
    int result;
    const char* address;  // null: none
  } cases[] = {
      {"<result><code>0</code><dd_url>http://dd.example/a.dd</dd_url></result>", 0, "http://dd.example/a.dd"},
      {"<result><code>1</code><dd_url>http://dd.example/a.dd</dd_url></result>", -1, nullptr},
      {"<result><dd_url>\nhttp://dd.example/b.dd\n</dd_url><code>0</code></result>", 0, "\nhttp://dd.example/b.dd\n"},
      {"<result><dd_url>first</dd_url><dd_url>second</dd_url></result>", 0, "second"},
      {"<result><code>0</code></result>", 0, nullptr},
      {"<result><dd_url>x</a></result>", -1, "x"},  // what was read before the failure stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    char* address = nullptr;
    // The length comes from strlen, so no case depends on the terminator being counted.
    EXPECT_EQ(ParseDDUrl(c.answer, static_cast<int>(std::strlen(c.answer)), &address), c.result);
    if (c.address) {
      ASSERT_NE(address, nullptr);
      EXPECT_STREQ(address, c.address);
    } else {
      EXPECT_EQ(address, nullptr);
    }
    TMEM_Free(address);
  }
  // Null text, a zero length and a null out pointer are each refused with -1.
  char* address = nullptr;
  EXPECT_EQ(ParseDDUrl(nullptr, 5, &address), -1);
  EXPECT_EQ(ParseDDUrl("<a/>", 0, &address), -1);
  EXPECT_EQ(ParseDDUrl("<a/>", 4, nullptr), -1);
  // The length is the caller's: text past it is never read.
  const char cut[] = "<r><dd_url>kept</dd_url></r><dd_url>beyond</dd_url>";
  // 28 is the length of "<r><dd_url>kept</dd_url></r>" (3 + 8 + 4 + 9 + 4), so the second dd_url,
  // which would replace the first, is past the limit.
  EXPECT_EQ(ParseDDUrl(cut, 28, &address), 0);
  EXPECT_STREQ(address, "kept");
  TMEM_Free(address);
}

TEST_F(DownloaderCore, ProductListAnswers) {
  // The list is zeroed by TMEM_Calloc, so every entry the parser does not fill stays null; each
  // list is released with DL_FreeProductList.
  auto parse = [](const std::string& text, int* rc) {
    ProductList* list = static_cast<ProductList*>(TMEM_Calloc(1, sizeof(ProductList)));
    *rc = ParseProductList(text.c_str(), static_cast<int>(text.size()), list);
    return list;
  };
  int rc = 0;
  ProductList* list = parse(
      "<result><code>0</code><ip>10.0.0.1</ip><port>7044</port><prodId>outside</prodId>"
      "<pending_info><prchsId>P1</prchsId><prodId>A1</prodId><charge>Y</charge></pending_info>"
      "<pending_info><prodId>A2</prodId><prchsId>P2</prchsId></pending_info></result>",
      &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(list->code, 0);
  EXPECT_STREQ(list->ip, "10.0.0.1");
  EXPECT_STREQ(list->port, "7044");
  ASSERT_EQ(list->count, 2);
  EXPECT_STREQ(list->entries[0]->prchsId, "P1");
  EXPECT_STREQ(list->entries[0]->prodId, "A1");
  EXPECT_STREQ(list->entries[0]->charge, "Y");
  EXPECT_STREQ(list->entries[1]->prodId, "A2");
  EXPECT_EQ(list->entries[1]->charge, nullptr);  // a pending_info without charge
  // This entry is null only because the calloc zeroed it and the stray prodId added no entry.
  EXPECT_EQ(list->entries[2], nullptr);          // prodId outside any pending_info changed nothing
  DL_FreeProductList(list);

  // 501 pending_info elements: the list keeps its 500 and reads past the rest.
  std::string many = "<result><code>3</code>";
  // Product ids run from 0 to 500; only those up to 499 fit in the list.
  for (int i = 0; i < 501; ++i) many += "<pending_info><prodId>" + std::to_string(i) + "</prodId></pending_info>";
  many += "</result>";
  list = parse(many, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(list->code, 3);
  ASSERT_EQ(list->count, DL_PRODUCT_MAX);
  EXPECT_STREQ(list->entries[499]->prodId, "499");
  DL_FreeProductList(list);

  // A null list is refused before any text is read.
  EXPECT_EQ(ParseProductList("<a/>", 4, nullptr), -1);
}

// Template 9: the answer's host, port and values stay values of their own.
TEST_F(DownloaderCore, ProductAddressFromTheAnswer) {
  struct Case {
    const char* ip;
    const char* port;
    const char* prodId;
    const char* prchsId;
    const char* charge;
    int result;
    std::string address;
  } cases[] = {
      {"10.0.0.1", "7044", "0000123456", "P77", "Y", 0, ""},
      {"buy-1.example", "1", "a&b=c", "x y", "#z/?", 0, ""},
      {"evil.example/path?", "7044", "A", "P", "Y", -1, ""},
      {"10.0.0.1", "0", "A", "P", "Y", -1, ""},
      {"10.0.0.1", "65536", "A", "P", "Y", -1, ""},
      {"10.0.0.1", "80@x", "A", "P", "Y", -1, ""},
      {"10.0.0.1", "7044", "A", "P", nullptr, -1, ""},
      {"", "7044", "", "P", "Y", -1, ""},  // a 300-character host and product, set below
  };
  // The expected address for case 0: P is the product id, B the purchase id, TYPE the charge, with
  // ID=STORDL and RT=D fixed.
  cases[0].address = "http://10.0.0.1:7044/INTF/buy.jsp?P=0000123456&ID=STORDL&RM=" + min + "&B=P77&TYPE=Y&RT=D";
  // The values are percent-encoded ('&' as %26, '=' as %3D, ' ' as %20, '#' as %23, '/' as %2F,
  // '?' as %3F), while the host and port go in as given.
  cases[1].address = "http://buy-1.example:1/INTF/buy.jsp?P=a%26b%3Dc&ID=STORDL&RM=" + min + "&B=x%20y&TYPE=%23z%2F%3F&RT=D";
  // These strings live until the end of the test, so the pointers the last case takes from them
  // stay valid through the loop.
  std::string longHost(300, 'a'), longProduct(300, 'b');
  cases[7].ip = longHost.c_str();
  cases[7].prodId = longProduct.c_str();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ip) + ":" + c.port);
    ProductList list{};
    // The entry's fields go in the order purchase id, product id, charge; a null charge must make
    // the build fail.
    ProductEntry entry{const_cast<char*>(c.prchsId), const_cast<char*>(c.prodId), const_cast<char*>(c.charge)};
    list.ip = const_cast<char*>(c.ip);
    list.port = const_cast<char*>(c.port);
    list.count = 1;
    list.entries[0] = &entry;
    // out starts non-null, so the failing cases prove _makeURL writes null into it rather than
    // leaving it alone.
    char* out = reinterpret_cast<char*>(1);
    EXPECT_EQ(_makeURL(&list, 0, &out), c.result);
    if (c.result == 0) {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(std::string(out), c.address);
    } else {
      EXPECT_EQ(out, nullptr);
    }
    TMEM_Free(out);
    // With one entry in the list, index 1 and index -1 are both out of range and refused.
    EXPECT_EQ(_makeURL(&list, 1, &out), -1);
    EXPECT_EQ(_makeURL(&list, -1, &out), -1);
  }
}

// The connect type of OMAdl_Create: provider, network word, address and Wi-Fi state.
TEST_F(DownloaderCore, ConnectTypes) {
  struct Case {
    const char* provider;
    const char* service;
    const char* network;  // fifth word for DL_CONTENTS, sixth for the others
    const char* address;
    DWORD wifi;
    int type;
  } cases[] = {
      {"MRX", "DL_CONTENTS", nullptr, "http://dd.example/a", 0, 1},
      {"MRX", "DL_CONTENTS", nullptr, "https://dd.example/a", 0, 2},
      {"MRX", "DL_CONTENTS", "3G", "https://dd.example/a", 0, 1},
      {"MRX", "DL_CONTENTS", "Wi-Fi", "http://dd.example/a", 0, 2},
      {"MRX", "DL_CONTENTS", "", "https://dd.example/a", 0, 2},
      {"  MRX  ", "DL_VAS", nullptr, "http://x", 0x10, 1},  // contains MRX: own operator
      {"OTHER", "DL_UPGRADE", "3G", "https://x", 0, 9},
      {"OTHER", "DL_VAS", "Wi-Fi", "http://x", 0, 10},
      {"OTHER", "DL_CONTENTS", nullptr, "https://x", 0, 9},
      {"OTHER", "DL_CONTENTS", nullptr, "http://x", 0x10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.provider) + " " + c.service + " " + (c.network ? c.network : "-") + " " + c.address);
    setWifi(c.wifi);
    // The words are the application id, the action, the service and the product id; the network
    // word goes into one of the last two slots.
    const char* words[6] = {"l0000dlapp", "DEFAULT_ACTION", c.service, "0000000001", nullptr, nullptr};
    bool contents = std::strcmp(c.service, "DL_CONTENTS") == 0;
    // DL_CONTENTS takes the network as its fifth word, the other services as their sixth, with
    // "10" as the fifth when no network is given.
    words[contents ? 4 : 5] = c.network;
    if (!contents && !c.network) words[4] = "10";
    DLInstance d{};
    // A DL_CONTENTS case without a network counts only four words. As the table shows, for MRX the
    // network word outweighs the scheme: "3G" with https gives 1, "Wi-Fi" with http gives 2.
    d.nParamCnt = c.network || !contents ? 6 : 4;
    d.ppszParam = const_cast<char**>(words);
    d.pszGotoURL = const_cast<char*>(c.address);
    EXPECT_EQ(DL_ConnectType(&d, c.provider), c.type);
  }
}

TEST_F(DownloaderCore, EndpointsAreSettings) {
  char out[300];
  // By the results, the second argument chooses the other port (7044 against 9104) and a third
  // argument of 1 gives the "st" host with its own port.
  ASSERT_EQ(DL_Endpoint(DL_SERVER_PURCHASE, 0, 0, out, sizeof out), 1);
  EXPECT_STREQ(out, "buy.kivo.mrx:7044");
  ASSERT_EQ(DL_Endpoint(DL_SERVER_PURCHASE, 1, 0, out, sizeof out), 1);
  EXPECT_STREQ(out, "buy.kivo.mrx:9104");
  ASSERT_EQ(DL_Endpoint(DL_SERVER_AGENT, 0, 1, out, sizeof out), 1);
  EXPECT_STREQ(out, "stagent.kivo.mrx:8102");
  ASSERT_EQ(DL_Endpoint(DL_SERVER_AGENT, 1, 0, out, sizeof out), 1);
  EXPECT_STREQ(out, "agent.kivo.mrx:443");
  setText(u"Software\\Morvane\\Downloader", u"AgentHost", "127.0.0.1");
  setText(u"Software\\Morvane\\Downloader", u"AgentSecurePort", "4443");
  // The refused host leaves the default in place, which is why the test purchase endpoint below
  // still reads stbuy.kivo.mrx.
  setText(u"Software\\Morvane\\Downloader", u"TestPurchaseHost", "bad/host");  // refused: the default stays
  ASSERT_EQ(DL_Endpoint(DL_SERVER_AGENT, 1, 0, out, sizeof out), 1);
  EXPECT_STREQ(out, "127.0.0.1:4443");
  ASSERT_EQ(DL_Endpoint(DL_SERVER_PURCHASE, 0, 1, out, sizeof out), 1);
  EXPECT_STREQ(out, "stbuy.kivo.mrx:7044");
  EXPECT_EQ(DL_Endpoint(DL_SERVER_AGENT, 1, 0, out, 8), -1);
}

// A library without OMAdl_Pause and OMAdl_EventHandler: those wrappers give -1,
// the others the library's own answers, and a missing library the table's values.
TEST_F(DownloaderCore, BindingToALibraryWithoutTwoExports) {
  // The stub library's answers (109, 12, 5 and so on) are pinned here so the wrappers are shown to
  // pass them through unchanged.
  ASSERT_TRUE(hs_test::install(STUB_AGENT, "\\VARN\\lib\\l0000dlagt.dll"));
  void* lib = TKNL_LoadLibrary("l0000dlagt");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(OMAdl_Init(lib), 1);
  EXPECT_EQ(OMAdl_Create(lib, nullptr, 0, 9), 109);
  EXPECT_EQ(OMAdl_SetURL(lib, 1, "http://x", 2), 12);
  EXPECT_EQ(OMAdl_Start(lib, 5), 5);
  EXPECT_EQ(OMAdl_Pause(lib, 5), -1);
  EXPECT_EQ(OMAdl_Resume(lib, 5), 3);
  EXPECT_EQ(OMAdl_Reply(lib, 5, 1, 1), 11);
  EXPECT_EQ(OMAdl_AfterSigned(lib, 5, 7), 7);
  EXPECT_EQ(OMAdl_EventHandler(lib, 0x6000A, 1), -1);
  // With no library, most wrappers give -1, while SetMOPath and AfterSigned give 0 and GetMO gives
  // null, as the binding table sets.
  struct Missing {
    const char* name;
    int got, expected;
  } missing[] = {{"Init", OMAdl_Init(nullptr), -1},
                 {"Create", OMAdl_Create(nullptr, nullptr, 0, 1), -1},
                 {"SetURL", OMAdl_SetURL(nullptr, 1, "x", 0), -1},
                 {"AddHeader", OMAdl_AddHeader(nullptr, 1, "a", "b"), -1},
                 {"Close", OMAdl_Close(nullptr, 1), -1},
                 {"Reply", OMAdl_Reply(nullptr, 1, 0, 1), -1},
                 {"EventHandler", OMAdl_EventHandler(nullptr, 0x6000A, 1), -1},
                 {"SetMOPath", OMAdl_SetMOPath(nullptr, 1, "/x"), 0},
                 {"AfterSigned", OMAdl_AfterSigned(nullptr, 1, 1), 0}};
  for (const Missing& m : missing) EXPECT_EQ(m.got, m.expected) << m.name;
  EXPECT_EQ(OMAdl_GetMO(nullptr, 1), nullptr);

  // Each library event handed to the missing handler is dropped with one trace line.
  if (TfsFileHandle* f = TFS_Fopen("SetDebugMode.dat", "wb")) TFS_Fclose(f);
  DL_TraceInit();
  ASSERT_EQ(DL_TraceOn(), 1);
  DLInstance d{};
  d.hOMADL = lib;
  d.EState = STATE_DOWNLOAD;
  // The global instance points at a local; it is cleared again before the test ends so it never
  // keeps the address of a stack object.
  g_ptInstance = &d;
  testing::internal::CaptureStderr();
  // In the download state, library events go to the missing OMAdl_EventHandler, so each call gives
  // -1 and should leave exactly one trace line.
  EXPECT_EQ(DLEventProc(DL_EVENT_OMADL, 1, 0), -1);
  EXPECT_EQ(DLEventProc(DL_EVENT_OMADL, 2, 0), -1);
  std::string trace = testing::internal::GetCapturedStderr();
  g_ptInstance = nullptr;
  size_t lines = 0;
  // The search resumes one past each hit so that every occurrence is counted once.
  for (size_t at = trace.find("OMAdl_EventHandler()"); at != std::string::npos;
       at = trace.find("OMAdl_EventHandler()", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << trace;
}

// Uncovered after a call: the progress screen drawn again with the last
// percentage and title, the status bar hidden, the covered mark cleared.
TEST_F(DownloaderCore, UncoverRedrawsTheScreen) {
  if (TfsFileHandle* f = TFS_Fopen("SetDebugMode.dat", "wb")) TFS_Fclose(f);
  DL_TraceInit();
  DLInstance d{};
  d.EState = STATE_DOWNLOAD;
  // The screen is made without a window; the redraw is checked through its trace line, not through
  // pixels.
  d.hScreen = UICreateScreen(0, "gothic", 1, OnScreenResult);
  ASSERT_GT(d.hScreen, 0);
  d.nLastPercent = 37;
  char title[] = "Puzzle";
  d.pszMOTitle = title;
  // The instance is marked covered with a last percentage and title, so the uncover event has
  // something to redraw.
  d.bCovered = 1;
  g_ptInstance = &d;
  testing::internal::CaptureStderr();
  DLEventProc(TM_WM_UNCOVER, 0, 0);
  // Reserved codes change nothing.
  for (uint32_t reserved : {0x60009u, 0x6000Bu, 0x6000Cu, 0x6000Eu, 0x6000Fu, 0x60012u, 0x60013u, 0x60014u})
    EXPECT_EQ(DLEventProc(reserved, 1, 2), 0);
  std::string trace = testing::internal::GetCapturedStderr();
  g_ptInstance = nullptr;
  // The screen is drawn again at the last percentage.
  EXPECT_NE(trace.find(", nPercent:37] "), std::string::npos) << trace;
  EXPECT_EQ(d.bCovered, 0);
  EXPECT_EQ(d.EState, STATE_DOWNLOAD);
  EXPECT_EQ(d.nLastPercent, 37);
  UIDestroyScreen(d.hScreen);
}

}  // namespace
