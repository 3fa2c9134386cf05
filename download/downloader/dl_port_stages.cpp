// The port hooks run at the session's stages: the media object's folder
// before it is fetched, the install data kept after the media object and the
// status report, and after the descriptor the installed check with either the
// already-installed notice or the install-location selector, whose answer
// goes back to the download library.
#include <cstring>
#include <string>

#include "dl_binding.h"
#include "dl_install_data.h"
#include "dl_installed.h"
#include "dl_instance.h"
#include "dl_records.h"
#include "dl_storage.h"
#include "dl_trace.h"
#include "dlui_combo.h"
#include "dlui_notice.h"
#include "dlui_popup.h"
#include "dlui_util.h"
#include "varn_fs.h"
#include "varn_memory.h"
#include "varn_status.h"

// Install data built up across the session's hooks: the save folder and content ids come before
// the media object, and the rest after the status report and the descriptor.
DLInstallData InstallData;

namespace {

constexpr const char* kSource = "..\\..\\source\\DLPort";
// Buffer size for the model and vendor text: 9 characters and a terminator.
constexpr int kModelBytes = 10;
// Error code posted when no install location has room.
constexpr int kNoStorage = 1018;
// "이미 설치되어 있는", "컨텐츠 입니다.", "잠시 후 실행됩니다.", "확인"
constexpr const char* kInstalledLines[] = {"\xC0\xCC\xB9\xCC \xBC\xB3\xC4\xA1\xB5\xC7\xBE\xEE \xC0\xD6\xB4\xC2",
                                           "\xC4\xC1\xC5\xD9\xC3\xF7 \xC0\xD4\xB4\xCF\xB4\xD9.",
                                           "\xC0\xE1\xBD\xC3 \xC8\xC4 \xBD\xC7\xC7\xE0\xB5\xCB\xB4\xCF\xB4\xD9."};
constexpr const char* kOk = "\xC8\xAE\xC0\xCE";

// A return session has "DL_RETURN" as its third start word.
bool isReturnSession(const DLInstance* d) {
  return d->nParamCnt > 2 && d->ppszParam[2] && std::strcmp(d->ppszParam[2], "DL_RETURN") == 0;
}

// The folder a platform path "/abspath/<native>" names: the platform refuses
// a path climbing out of the program's folder, which the location table gives.
void absoluteForm(const char* native, char* out, size_t size) {
  // Each backslash becomes a slash, so \Data\App gives /abspath/Data/App. A result longer than
  // size-1 bytes is cut.
  std::string path = "/abspath";
  for (const char* c = native; *c; ++c) path += *c == '\\' ? '/' : *c;
  std::strncpy(out, path.c_str(), size - 1);
  out[size - 1] = 0;
}

// The model code, vendor and card state of the handset, as the list needs them.
int readVendor(char* vendor) {
  // Callers read the vendor only when the model is "WG"; otherwise the vendor stays empty.
  int rc = TSS_GetSystemStatus("DEV_SYSTEM", "VENDOR", vendor, kModelBytes - 1);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "DEV_SYSTEM_VENDER_[nRtn:%d] \n", rc);
  return rc;
}

}  // namespace

extern "C" {

// Copies value with its terminator into a field of width bytes, treating null as empty. A value
// that does not fit is refused and the field is left as it was: width 8 takes 7 characters, so an
// 8-character value returns 0.
int DL_SetInstallText(char* field, size_t width, const char* value, const char* name) {
  if (!value) value = "";
  size_t length = std::strlen(value);
  if (length + 1 > width) {
    DL_ErrTrace(kSource, __LINE__, "InstallData_[%s too long:%u] \n", name, static_cast<unsigned>(length));
    return 0;
  }
  std::memcpy(field, value, length + 1);
  return 1;
}

// Runs before the media object is fetched. It creates the chosen save folder, records that folder
// and the content id, and points the library session at the folder. It always returns 1; with no
// save folder, only the content id is set and the library is given a null path.
int porting_IsInstalledWithVersion(void*, void*, int session, const char*, const char*, int*, int) {
  DLInstance* d = g_ptInstance;
  if (!d) return 1;
  if (d->pszSaveMoLocation) {
    TFS_Mkdir(d->pszSaveMoLocation);
    DL_SET_INSTALL_TEXT(InstallData.szSaveFolder, d->pszSaveMoLocation);
  }
  DL_SET_INSTALL_TEXT(InstallData.szContentId, d->szAppId);
  OMAdl_SetMOPath(d->hOMADL, session, d->pszSaveMoLocation);
  return 1;
}

int porting_AfterMO(void*, void*, int, TWIN_Handle, HSCREEN, HPOPUP, const void* install) {
  DLInstance* d = g_ptInstance;
  if (!d) return 1;
  const auto* record = static_cast<const GContentInstall*>(install);
  if (record) {
    // The descriptor address is replaced only when the copy succeeds; otherwise the old one stays.
    if (char* address = DL_CopyText(record->descriptorURL)) {
      TMEM_Free(d->pszDDAddress);
      d->pszDDAddress = address;
    }
  }
  DL_Trace("~~~~~~~~~~~porting_AfterMO \n");
  if (isReturnSession(d)) InstallData.bReturnSession = 1;
  return 1;
}

int porting_AfterSR(void*, void*, int, TWIN_Handle) {
  DLInstance* d = g_ptInstance;
  if (!d) return 1;
  // Each present text overwrites its field, and an absent one leaves the field as it was.
  if (d->pszInstallMoLocation) DL_SET_INSTALL_TEXT(InstallData.szInstallFolder, d->pszInstallMoLocation);
  if (d->pszMineType) DL_SET_INSTALL_TEXT(InstallData.szMimeType, d->pszMineType);
  if (d->pszMOVersion) DL_SET_INSTALL_TEXT(InstallData.szVersion, d->pszMOVersion);
  if (d->pszMOTitle) DL_SET_INSTALL_TEXT(InstallData.szTitle, d->pszMOTitle);
  if (d->pszPlayerVersion) DL_SET_INSTALL_TEXT(InstallData.szPlayerVersion, d->pszPlayerVersion);
  if (d->pszDDAddress) DL_SET_INSTALL_TEXT(InstallData.szDDAddress, d->pszDDAddress);
  if (d->pszReturnURL) DL_SET_INSTALL_TEXT(InstallData.szReturnURL, d->pszReturnURL);
  InstallData.bDeleteAfterInstall = d->bDeleteAfterInstall;
  DL_Trace("~~~~~~~~~~~porting_AfterSR\n");
  return 1;
}

// Runs after the descriptor, and both paths close any popup first. If the installed check gives
// -1, an OK notice is shown and an exit is posted with delay 3000. Otherwise the install locations
// are built and, if one has room, the selector is opened.
int porting_AfterDD(void*, void*, int session, TWIN_Handle) {
  DLInstance* d = g_ptInstance;
  if (!d) return -1;
  const auto* mo = static_cast<const OMAdl_MediaObject*>(OMAdl_GetMO(d->hOMADL, session));
  const char* objectId = mo ? mo->objectID : "";
  DL_SET_INSTALL_TEXT(InstallData.szDDContentId, objectId);
  bool selector = false;
  if (porting_CheckInstalledVersion(objectId, mo ? mo->objectVersion : nullptr) == -1) {
    DL_ClosePopup(d, 1);
    const char* button[] = {kOk};
    d->hPopup = UICreatePopup(d->pPopupRes, d->hWin, d->szFontName, 1, button, ComparePopupGoExitCB);
    if (d->hPopup <= 0) {
      d->hPopup = 0;
      DL_ErrTrace(kSource, __LINE__, "porting_AfterDD()_[hDLPopup == 0] \n");
      return -1;
    }
    g_dlui.hPopup = d->hPopup;
    // Return sessions show all three lines; other sessions show the first two.
    UIDrawPopup(d->hPopup, 0, 150, DLUI_BTN_ONE, 0, isReturnSession(d) ? 3 : 2, kInstalledLines);
    // This delayed exit ends the program unless pressing OK posts an exit at once first.
    DL_PostEvent(d, DL_EVENT_EXIT, 3000, "porting_AfterDD()");
  } else {
    DL_ClosePopup(d, 1);
    TMEM_Free(InstallData.pszModel);
    // The model buffer is made anew on each call, because this step runs again when the cancel
    // question closes.
    InstallData.pszModel = static_cast<char*>(TMEM_Calloc(kModelBytes, 1));
    if (!InstallData.pszModel) return -17;
    int rc = TSS_GetSystemStatus("DEV_SYSTEM", "MODEL", InstallData.pszModel, kModelBytes - 1);
    if (rc < 0) DL_ErrTrace(kSource, __LINE__, "porting_AfterDD():TSS_GetSystemStatus()_[nRtn:%d] \n", rc);
    char card[256] = {};
    int cardPresent = TSS_GetSystemStatus("DEV_SYSTEM", "MMC", card, sizeof card - 1) == 1 ? 1 : 0;
    DL_Trace("porting_AfterDD()_[MMC:%d, %s] \n", cardPresent, card);
    char vendor[kModelBytes] = {};
    if (std::strcmp(InstallData.pszModel, "WG") == 0 && readVendor(vendor) < 0) return -1;
    InstallLocationEntry entries[DL_MAX_LOCATIONS] = {};
    int listY = 88;
    // DL_BuildLocations fills entries and may move listY from its start value of 88; count is the
    // number of entries it filled.
    int count = DL_BuildLocations(InstallData.pszModel, vendor, cardPresent, mo ? mo->size : nullptr, entries,
                                  &listY);
    bool anyRoom = false;
    // If every location lacks room, the no-storage error is posted and no selector opens.
    for (int i = 0; i < count; ++i) anyRoom |= entries[i].bInsufficient == 0;
    if (!anyRoom) {
      DL_PostEvent(d, DL_EVENT_ERR_POPUP_OPEN, kNoStorage, "porting_AfterDD()");
      return 1;
    }
    // An existing selector is kept as it is and is not drawn again.
    if (!d->hCombo) {
      const char* names[DL_MAX_LOCATIONS] = {};
      int needed[DL_MAX_LOCATIONS] = {}, avail[DL_MAX_LOCATIONS] = {};
      uint8_t greyed[DL_MAX_LOCATIONS] = {};
      for (int i = 0; i < count; ++i) {
        names[i] = entries[i].pszName;
        needed[i] = entries[i].nNeededKB;
        avail[i] = entries[i].nAvailKB;
        greyed[i] = entries[i].bInsufficient;
      }
      HCOMBO combo = UICreateCombo(d->hWin, d->szFontName, 0, listY, count, names, needed, avail, greyed,
                                   AfterDDResultComboCB);
      d->hCombo = combo > 0 ? combo : 0;
      selector = d->hCombo != 0;
    }
  }
  if (isReturnSession(d)) InstallData.bReturnSession = 1;
  if (selector) {
    int rc = UIDrawCombo(d->hCombo);
    if (rc < 0) DL_ErrTrace(kSource, __LINE__, "porting_AfterDD():UIDrawCombo()_[nRtn:%d] \n", rc);
  }
  return 1;
}

// Runs when a location is chosen. It maps the choice to a native folder, keeps the absolute form
// as the save location and the native form as the install location, answers the library, and posts
// the selector's removal. A choice that does not map returns without an answer.
void AfterDDResultComboCB(HCOMBO, int choice, int deleteAfterInstall) {
  DLInstance* d = g_ptInstance;
  if (!d) return;
  char* root = porting_GetPlatformRoot();
  if (!root) DL_ErrTrace(kSource, __LINE__, "AfterDDResultComboCB(): pPosVARN NULL \n");
  char vendor[kModelBytes] = {};
  const char* model = InstallData.pszModel ? InstallData.pszModel : "";
  if (std::strcmp(model, "WG") == 0) readVendor(vendor);
  const char* native = nullptr;
  const char* folder = nullptr;
  int mapped = DL_MapLocation(model, vendor, root ? root : "", choice, &native, &folder);
  TMEM_Free(root);
  if (mapped < 0) return;
  d->bDeleteAfterInstall = static_cast<uint8_t>(deleteAfterInstall ? 1 : 0);
  // The library and the file functions get the folder by its absolute form.
  char absolute[256];
  absoluteForm(native, absolute, sizeof absolute);
  DL_Trace("AfterDDResultComboCB()_[%d: %s, %s] \n", choice, folder, native);
  char* save = DL_CopyText(absolute);
  char* install = DL_CopyText(native);
  if (!save || !install) {
    TMEM_Free(save);
    TMEM_Free(install);
    return;
  }
  // Both texts are allocated before the old ones are freed, so a failed copy keeps the earlier
  // locations.
  TMEM_Free(d->pszSaveMoLocation);
  TMEM_Free(d->pszInstallMoLocation);
  d->pszSaveMoLocation = save;
  d->pszInstallMoLocation = install;
  int rc = OMAdl_Reply(d->hOMADL, d->nSesId, 1, 1);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "AfterDDResultComboCB():OMAdl_Reply()_[nRtn:%d] \n", rc);
  DL_PostEvent(d, DL_EVENT_COMBO_DESTROY, 0, "DLEndNormalCB()");
}

// Pressing OK on the installed notice posts an exit at once, which cancels the delayed exit that
// porting_AfterDD posted.
void ComparePopupGoExitCB(HPOPUP, int) {
  DLInstance* d = g_ptInstance;
  if (!d) {
    DL_ErrTrace(kSource, __LINE__, "Invalid instance handle \n");
    return;
  }
  DL_PostEvent(d, DL_EVENT_EXIT, 0, "ComparePopupGoExitCB()");
}

}  // extern "C"
