// The download start: the arguments turned into the first request (the
// network, the store endpoint and the address), the progress screen, and a
// download library session created with the downloader's callbacks. Each
// step posts the next; a refused start leaves the window without a screen or
// a session, and the END key ends the program.
#include <cstdio>
#include <cstring>

#include "dl_binding.h"
#include "dl_endpoint.h"
#include "dl_instance.h"
#include "dl_screen.h"
#include "dl_trace.h"
#include "dlui_notice.h"
#include "dlui_util.h"
#include "varn_font.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "varn_status.h"

// The request kind of the last session started without error.
int g_nLastRequestKind = 0;

namespace {

constexpr const char* kSource = "..\\..\\source\\DLProcess";
constexpr const char* kVersion = "1.17.00";
// kUrlSize holds the first request; kProductUrlSize holds the address built by _makeURL.
constexpr size_t kUrlSize = 2048;
constexpr size_t kProductUrlSize = 1088;

// Request templates by number: 1 to 3 for DL_VAS, 4 to 6 for DL_UPGRADE, 7 and 8 for the agent
// check, and 9 for a product from the store list. In each group of three, the first is http, the
// second https, and the third https with two more values.
const char* const kTemplates[] = {
    nullptr,
    "http://%s/INTF/buy.jsp?P=%s&ID=SHOPCL&RM=%s&B=0000000001&TYPE=M&RT=D&PLT=WM",
    "https://%s/INTF/buy.jsp?P=%s&ID=SHOPCL&RM=%s&B=0000000001&TYPE=M&RT=D&PLT=WM",
    "https://%s/INTF/buy.jsp?P=%s&ID=OTHERS&RM=%s&B=0000000001&TYPE=M&RT=D&PLT=WM&UA=%s%s",
    "http://%s/INTF/buy.jsp?P=%s&ID=SHOPCL&RM=%s&B=FREE1000000000000000&TYPE=M&RT=D&PLT=WM",
    "https://%s/INTF/buy.jsp?P=%s&ID=SHOPCL&RM=%s&B=FREE1000000000000000&TYPE=M&RT=D&PLT=WM",
    "https://%s/INTF/buy.jsp?P=%s&ID=OTHERS&RM=%s&B=FREE1000000000000000&TYPE=M&RT=D&PLT=WM&UA=%s%s",
    "http://%s/userpoc/IF/dlagent_auth.zel?RM=%s&DLAGENT_STATUS=Y&NOTI_TYPE=INSTALL_NOTIFICATION",
    "https://%s/userpoc/IF/dlagent_auth.zel?RM=%s&DLAGENT_STATUS=Y&NOTI_TYPE=WIFI_INSTALL_NOTIFICATION",
    "http://%s:%s/INTF/buy.jsp?P=%s&ID=STORDL&RM=%s&B=%s&TYPE=%s&RT=D"};

// "잘못된 요청입니다. PID ERROR" / "잠시 후 다시 시도하세요."
const char* const kPidError[] = {
    "\xC0\xDF\xB8\xF8\xB5\xC8 \xBF\xE4\xC3\xBB\xC0\xD4\xB4\xCF\xB4\xD9. PID ERROR",
    "\xC0\xE1\xBD\xC3 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4."};
// "고딕"
constexpr const char* kGothic = "\xB0\xED\xB5\xF1";

// Returns word i of the start, or null past the count; a slot inside the count may itself be null.
const char* arg(const DLInstance* d, int i) { return i < d->nParamCnt ? d->ppszParam[i] : nullptr; }
// is treats null as no match; present requires a non-null, non-empty text.
bool is(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }
bool present(const char* text) { return text && *text; }

// The first request of a "DEFAULT_ACTION" start into pszGotoURL; sets EState.
int makeStoreURL(DLInstance* d, bool ownOperator, bool wifi, const char* vendor, const char* model) {
  char min[256 + 1] = {};
  int rc = TSS_GetSystemStatus("DEV_SYSTEM", "MIN", min, 256);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "StartZEL():TSS_GetSystemStatus(MIN)_[nRet:%d] \n", rc);
    return rc;
  }
  d->pszGotoURL = static_cast<char*>(TMEM_Calloc(kUrlSize, 1));
  if (!d->pszGotoURL) return -17;
  const char* service = arg(d, 2);
  const char* product = present(arg(d, 3)) ? arg(d, 3) : "";
  bool test = porting_CheckStagingServer() == 1;
  int base = is(service, "DL_VAS") ? 1 : is(service, "DL_UPGRADE") ? 4 : 7;
  int number = base == 7 ? (ownOperator && !wifi ? 7 : 8) : base + (!ownOperator ? 2 : wifi ? 1 : 0);
  bool secure = std::strncmp(kTemplates[number], "https", 5) == 0;
  char endpoint[300];
  if (DL_Endpoint(base == 7 ? DL_SERVER_AGENT : DL_SERVER_PURCHASE, secure, test, endpoint, sizeof endpoint) != 1)
    return -1;
  // Every value is at most 256 bytes, so the formatted address fits the buffer;
  // the product id, outside input, is refused rather than cut.
  if (std::strlen(product) > 256) {
    DL_ErrTrace(kSource, __LINE__, "StartZEL()_[product id too long] \n");
    return -1;
  }
  // The templates take different values: 7 and 8 take only the endpoint and MIN, while 3 and 6
  // also take the vendor and model.
  if (number == 7 || number == 8)
    std::snprintf(d->pszGotoURL, kUrlSize, kTemplates[number], endpoint, min);
  else if (number == 3 || number == 6)
    std::snprintf(d->pszGotoURL, kUrlSize, kTemplates[number], endpoint, product, min, vendor, model);
  else
    std::snprintf(d->pszGotoURL, kUrlSize, kTemplates[number], endpoint, product, min);
  // The agent check first asks for the product list; the purchase requests go straight to the
  // descriptor.
  d->EState = base == 7 ? STATE_GET_PRODUCT : STATE_GET_DD;
  DL_Trace("StartZEL() template %d: %s\n", number, d->pszGotoURL);
  return 1;
}

}  // namespace

extern "C" {

// The network word is the fifth word for DL_CONTENTS and the sixth for every other service.
const char* DL_NetworkArgument(const DLInstance* d) { return is(arg(d, 2), "DL_CONTENTS") ? arg(d, 4) : arg(d, 5); }

// Gives the library's connection kind: 0 for a provider containing the own-operator text, 8
// otherwise, plus 1 or 2. A network word adds 1 for "3G" and 2 for any other word. Without one,
// another operator adds 2 on Wi-Fi, and the own operator adds 2 when the first address contains
// https. For example, another operator with no word and Wi-Fi up gives 10.
int DL_ConnectType(const DLInstance* d, const char* provider) {
  bool own = std::strstr(provider, "MRX") != nullptr;
  int type = own ? 0 : 8;
  const char* network = DL_NetworkArgument(d);
  if (present(network)) return type + (is(network, "3G") ? 1 : 2);
  if (!own) return type + (porting_IsWiFiConnected() ? 2 : 1);
  return type + (d->pszGotoURL && std::strstr(d->pszGotoURL, "https") ? 2 : 1);
}

// Runs first, from the posted DL_EVENT_START_ZEL. It loads the download library and the popup
// resources, shares them with the UI helpers, and turns the action word into the first address,
// request kind and state. It then posts the screen step and the session step; any refusal returns
// before posting, so neither step runs.
int StartZEL(DLInstance* d) {
  DL_Trace("StartZEL() version %s\n", kVersion);
  d->hOMADL = TKNL_LoadLibrary("l0000dlagt");
  if (!d->hOMADL) {
    DL_ErrTrace(kSource, __LINE__, "StartZEL()_[hOMADL == NULL] \n");
    return -1;
  }
  d->pPopupRes = UICreateResPopup();
  if (!d->pPopupRes) {
    DL_ErrTrace(kSource, __LINE__, "StartZEL():UICreateResPopup()_[pPopupRes == NULL] \n");
    return -1;
  }
  g_dlui.hWin = d->hWin;
  g_dlui.pPopupRes = d->pPopupRes;
  porting_SetStartInfo();

  const char* service = arg(d, 2);
  const char* action = arg(d, 1);
  // Only DL_CONTENTS, DL_UPGRADE and DL_VAS carry a network word; without one, the Wi-Fi state
  // decides.
  const char* network = is(service, "DL_CONTENTS") ? arg(d, 4)
                        : (is(service, "DL_UPGRADE") || is(service, "DL_VAS")) ? arg(d, 5)
                                                                                 : nullptr;
  bool wifi = present(network) ? is(network, "Wi-Fi") : porting_IsWiFiConnected() == 1;

  char provider[10 + 1] = {}, vendor[10 + 1] = {}, model[10 + 1] = {};
  if (TSS_GetSystemStatus("DEV_SYSTEM", "PROVIDER", provider, 10) < 0 ||
      TSS_GetSystemStatus("DEV_SYSTEM", "VENDOR", vendor, 10) < 0 ||
      TSS_GetSystemStatus("DEV_SYSTEM", "MODEL", model, 10) < 0) {
    DL_ErrTrace(kSource, __LINE__, "StartZEL():TSS_GetSystemStatus()_[PROVIDER, VENDOR, MODEL] \n");
    return -1;
  }
  int kind;
  // A notification start carries the address as its third word and goes straight to the
  // descriptor.
  if (is(action, "NOTIFICATION_ACTION")) {
    d->EStartType = START_TYPE_SMS;
    d->EScenType = SCEN_TYPE_NORMAL;
    if (d->nParamCnt < 3 || !arg(d, 2)) {
      DL_ErrTrace(kSource, __LINE__, "StartZEL()_[nParamCnt:%d] \n", d->nParamCnt);
      return -1;
    }
    d->EState = STATE_DOWNLOAD;
    if (!(d->pszGotoURL = DL_CopyText(arg(d, 2)))) return -17;
    kind = DL_REQUEST_DD;
  } else if (is(action, "DEFAULT_ACTION")) {
    d->EStartType = START_TYPE_NORMAL;
    d->EScenType = SCEN_TYPE_NOTI;
    if (d->nParamCnt < 2) return -1;
    d->EState = STATE_GET_PRODUCT;
    kind = DL_REQUEST_PLAIN;
    d->ptProductList = static_cast<ProductList*>(TMEM_Calloc(1, sizeof(ProductList)));
    if (!d->ptProductList) return -17;
    // Here the provider must equal the own-operator text exactly, not just contain it.
    int rc = makeStoreURL(d, std::strcmp(provider, "MRX") == 0, wifi, vendor, model);
    if (rc < 0) return rc;
  } else if (is(action, "CREATE_ACTION")) {
    d->EStartType = START_TYPE_NORMAL;
    d->EScenType = SCEN_TYPE_NORMAL;
    if (d->nParamCnt < 4 || !arg(d, 2) || !arg(d, 3)) return -1;
    d->EState = STATE_DOWNLOAD;
    kind = DL_REQUEST_DD;
    if (!is(service, "DL_CONTENTS") && !is(service, "DL_RETURN")) {
      DL_ErrTrace(kSource, __LINE__, "StartZEL()_[Not support this service, %s] \n", service);
      return -1;
    }
    if (!(d->pszGotoURL = DL_CopyText(arg(d, 3)))) return -17;
    if (arg(d, 4) && !(d->pszReturnURL = DL_CopyText(arg(d, 4)))) return -17;
  } else {
    DL_ErrTrace(kSource, __LINE__, "StartZEL()_[Not support this action, %s] \n", action ? action : "");
    return -1;
  }
  int rc = TWIN_PostMessage(d->hWin, DL_EVENT_START_UI, d->EStartType, d->EScenType);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "StartZEL():TWIN_PostMessage(DL_EVENT_START_UI)_[nRet:%d] \n", rc);
    return rc;
  }
  rc = TWIN_PostMessage(d->hWin, DL_EVENT_START_DL, kind, 0);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "StartZEL():TWIN_PostMessage(DL_EVENT_START_DL)_[nRet:%d] \n", rc);
    return rc;
  }
  return 1;
}

// Draws the progress screen and any opening notice. If the helper cannot report a font, the first
// of two faces at size 28 that loads is used; only its name is kept, and the face is released.
int StartUI(DLInstance* d, int startType, int scenType) {
  if (Util_GetAvailFont(d->szFontName) < 0) {
    TFONT* font = nullptr;
    if ((font = TFONT_GetFont(kGothic, 28, 0, 0))) {
      std::strcpy(d->szFontName, kGothic);
    } else if ((font = TFONT_GetFont("gothic", 28, 0, 0))) {
      std::strcpy(d->szFontName, "gothic");
    } else {
      DL_ErrTrace(kSource, __LINE__, "StartUI():TFONT_GetFont()_[no face] \n");
    }
    if (font) TFONT_ReleaseFont(font);
  }
  std::memcpy(g_dlui.szFontName, d->szFontName, sizeof g_dlui.szFontName);
  const char* service = arg(d, 2);
  // DL_RETURN sessions get screen mode 2; all others get mode 1.
  d->hScreen = UICreateScreen(d->hWin, d->szFontName, is(service, "DL_RETURN") ? 2 : 1, OnScreenResult);
  if (d->hScreen < 1) {
    d->hScreen = 0;
    DL_ErrTrace(kSource, __LINE__, "StartUI():UICreateScreen()_[hScreen == NULL] \n");
    return -1;
  }
  // A popup left from before is removed, so the screen starts bare.
  if (d->hPopup) UIDestroyPopup(d->hPopup, 1);
  d->hPopup = g_dlui.hPopup = 0;
  int rc = UIDrawScreen(d->hScreen, 0, nullptr);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "StartUI():UIDrawScreen()_[nRet:%d] \n", rc);
    return rc;
  }
  bool known = is(service, "DL_CONTENTS") || is(service, "DL_RETURN") || is(service, "DL_UPGRADE") ||
               is(service, "DL_VAS");
  // The notification scenario of any service other than DL_VAS and DL_UPGRADE opens no-button
  // notice 2, and its popup is then taken from g_dlui.hPopup.
  if (scenType == SCEN_TYPE_NOTI && !is(service, "DL_VAS") && !is(service, "DL_UPGRADE")) {
    rc = DLUI_PopupNoBtn(2);
    d->hPopup = g_dlui.hPopup;
  }
  // An unknown service opens notice 1 and stops here, unless the start or scenario type is 1.
  if (!known && startType != 1 && scenType != 1) {
    rc = DLUI_PopupNoBtn(1);
    d->hPopup = g_dlui.hPopup;
    return rc;
  }
  const char* product = arg(d, 3);
  // An upgrade needs a product id of exactly 10 characters. Any other length, or no id, shows the
  // two-line PID error without buttons.
  if (is(service, "DL_UPGRADE") && (!product || std::strlen(product) != 10)) {
    if (d->hPopup) UIDestroyPopup(d->hPopup, 1);
    d->hPopup = UICreatePopup(d->pPopupRes, d->hWin, d->szFontName, 0, nullptr, nullptr);
    if (d->hPopup < 1) {
      d->hPopup = g_dlui.hPopup = 0;
      DL_ErrTrace(kSource, __LINE__, "StartUI():UICreatePopup()_[hPopup == NULL] \n");
      return -1;
    }
    g_dlui.hPopup = d->hPopup;
    rc = UIDrawPopup(d->hPopup, 0, 150, DLUI_BTN_NONE, 0, 2, kPidError);
  }
  // Contents whose product word has no "http" in it get notice 0. The result returned is that of
  // the last drawing done.
  if (is(service, "DL_CONTENTS") && (!product || !std::strstr(product, "http"))) {
    rc = DLUI_PopupNoBtn(0);
    d->hPopup = g_dlui.hPopup;
  }
  return rc;
}

// Creates the session from the posted DL_EVENT_START_DL: callbacks, library init, session, address
// and headers, then the start. A failure after the session is made leaves nSesId set, for
// DestroyDownloader or RestartDL to close.
int StartDL(DLInstance* d, int requestKind) {
  if (!d || !d->hOMADL) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload()_[pInstance == NULL || hOMADL == NULL] \n");
    return -1;
  }
  // Static, so the table outlives this call; it is cleared and refilled on every start.
  static OMAdl_Callbacks callbacks;
  callbacks = OMAdl_Callbacks{};
  callbacks.begin = DLBeginCB;
  // The end callback follows the scenario, and an unknown scenario is refused before the library
  // is set up.
  if (d->EScenType == SCEN_TYPE_NORMAL) {
    callbacks.end = DLEndNormalCB;
  } else if (d->EScenType == SCEN_TYPE_NOTI) {
    callbacks.end = DLEndNotiCB;
  } else {
    DL_ErrTrace(kSource, __LINE__, "RunDownload()_[EScenType:%d] \n", d->EScenType);
    return -1;
  }
  callbacks.question = DLQuestionCB;
  callbacks.progress = DLProgressCB;
  callbacks.install = DLInstallCB;
  int rc = OMAdl_Init(d->hOMADL);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():OMAdl_Init()_[nRet:%d] \n", rc);
    return -1;
  }
  char provider[10 + 1] = {};
  if (TSS_GetSystemStatus("DEV_SYSTEM", "PROVIDER", provider, 10) < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():TSS_GetSystemStatus(PROVIDER) \n");
    return -1;
  }
  d->nSesId = OMAdl_Create(d->hOMADL, &callbacks, d->hWin, DL_ConnectType(d, provider));
  if (d->nSesId < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():OMAdlEx_Create()_[nSesId:%d] \n", d->nSesId);
    // A failed create leaves 0, so the closing code finds no session to close.
    d->nSesId = 0;
    return -1;
  }
  char* profile = static_cast<char*>(TMEM_Calloc(1024, 1));
  char min[129 + 1] = {};
  if (!profile) return -17;
  if (TSS_GetSystemStatus("DEV_SYSTEM", "PROFILEURI", profile, 1024 - 1) < 0 ||
      TSS_GetSystemStatus("DEV_SYSTEM", "MIN", min, 129) < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():TSS_GetSystemStatus(PROFILEURI, MIN) \n");
    TMEM_Free(profile);
    return -1;
  }
  OMAdl_SetURL(d->hOMADL, d->nSesId, d->pszGotoURL, requestKind);
  // The profile URI is sent as User-Agent and the MIN as MDN.
  OMAdl_AddHeader(d->hOMADL, d->nSesId, "User-Agent", profile);
  OMAdl_AddHeader(d->hOMADL, d->nSesId, "MDN", min);
  OMAdl_AddHeader(d->hOMADL, d->nSesId, "Accept-Charset", "iso-8859-1");
  rc = OMAdl_Start(d->hOMADL, d->nSesId);
  TMEM_Free(profile);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():OMAdl_Start()_[nRet:%d] \n", rc);
    return -1;
  }
  g_nLastRequestKind = requestKind;
  return rc;
}

// Starts the request again as a new session. A pending exit is cancelled so it cannot end the
// retry, the old session is closed, and the session step is posted with the given kind.
int RestartDL(DLInstance* d, int requestKind) {
  if (d->hExitTimer) {
    TTM_CancelTimer(d->hExitTimer);
    d->hExitTimer = 0;
  }
  // The session being replaced is closed: StartDL makes a new one.
  if (d->nSesId != 0) {
    int rc = OMAdl_Close(d->hOMADL, d->nSesId);
    if (rc < 0) DL_ErrTrace(kSource, __LINE__, "RestartDL():OMAdl_Close()_[nRet:%d] \n", rc);
    d->nSesId = 0;
  }
  int rc = TWIN_PostMessage(d->hWin, DL_EVENT_START_DL, requestKind, 0);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "RestartDL():TWIN_PostMessage(DL_EVENT_START_DL)_[nRet:%d] \n", rc);
  return rc;
}

// Builds the address for product index of the store list into a new TMEM_Calloc block, which the
// caller frees. Returns 0 on success, -1 for a bad index, entry or value, and -17 when allocation
// fails; *out gets the address only on success.
int _makeURL(const ProductList* list, int index, char** out) {
  if (!list || !out) return -1;
  *out = nullptr;
  // The index must lie within both the list's count and DL_PRODUCT_MAX.
  if (index < 0 || index >= list->count || index >= DL_PRODUCT_MAX) {
    DL_ErrTrace(kSource, __LINE__, "_makeURL()_[nIndex:%d, nCount:%d] \n", index, list->count);
    return -1;
  }
  const ProductEntry* e = list->entries[index];
  if (!e || !e->prodId || !e->prchsId || !e->charge) {
    DL_ErrTrace(kSource, __LINE__, "_makeURL()_[prodId == NULL || prchsId == NULL || charge == NULL] \n");
    return -1;
  }
  // The host, port and values come from the store's answer: each must stay a
  // value of its own, so the address's host, path and query stay as templated.
  if (!DL_IsHostText(list->ip) || !DL_IsPortText(list->port)) {
    DL_ErrTrace(kSource, __LINE__, "_makeURL()_[ip or port refused] \n");
    return -1;
  }
  char product[256], purchase[256], charge[256];
  if (DL_PercentEncode(e->prodId, product, sizeof product) < 0 ||
      DL_PercentEncode(e->prchsId, purchase, sizeof purchase) < 0 ||
      DL_PercentEncode(e->charge, charge, sizeof charge) < 0) {
    DL_ErrTrace(kSource, __LINE__, "_makeURL()_[value too long] \n");
    return -1;
  }
  char provider[32 + 1] = {}, min[129 + 1] = {};
  if (TSS_GetSystemStatus("DEV_SYSTEM", "PROVIDER", provider, 32) < 0 ||
      TSS_GetSystemStatus("DEV_SYSTEM", "MIN", min, 129) < 0)
    return -1;
  DL_Trace("_makeURL() provider [%s]\n", provider);
  char* url = static_cast<char*>(TMEM_Calloc(kProductUrlSize, 1));
  if (!url) return -17;
  // Template 9 puts the product in P, the purchase id in B and the charge in TYPE.
  int n = std::snprintf(url, kProductUrlSize, kTemplates[9], list->ip, list->port, product, min, purchase, charge);
  // A result that would not fit is refused rather than cut: a return of 1088 or more means it was
  // truncated.
  if (n < 0 || static_cast<size_t>(n) >= kProductUrlSize) {
    DL_ErrTrace(kSource, __LINE__, "_makeURL()_[address too long] \n");
    TMEM_Free(url);
    return -1;
  }
  *out = url;
  return 0;
}

}  // extern "C"
