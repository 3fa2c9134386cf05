// The four hooks the CAB installer calls around the platform package's installation and removal, and COM for
// the thread that loads the library.
//
// Install_Exit turns the copied package into a working platform; a result of 1 makes the installer take the
// package out again, so every failure says 1: the installer's own failures (a package with missing files is
// never completed), an archive that cannot be unpacked whole, a registry value that cannot be written. What the
// archive's extraction changed in the tree is taken back on every failure, and so is the platform's recorded root,
// so a platform installed earlier stays as it was (the tree is never deleted as a whole: it holds that platform).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ce_restart.h"
#include "ce_setup.h"
#include "objbase.h"
#include "setup_hook.h"

#define HOOK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool g_comStarted = false;

__attribute__((constructor)) void startCom() { g_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }
__attribute__((destructor)) void stopCom() {
  if (g_comStarted) CoUninitialize();
}

std::u16string number(long long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

void traceValue(const char16_t* name, long long n) { Trace(u"[" + std::u16string(name) + u"==" + number(n) + u"]\r\n"); }
void traceText(const char16_t* name, LPCWSTR text) {
  Trace(u"[" + std::u16string(name) + u"==" + std::u16string(text ? text : u"") + u"]\r\n");
}
void traceParent(HWND parent) { traceValue(u"hwndParent", static_cast<int32_t>(reinterpret_cast<intptr_t>(parent))); }

constexpr const char16_t* kMessageCompleteText = u"설치를 완료하려면 장치를\n다시 시작해야 합니다.";
constexpr const char16_t* kMessageCompleteCaption = u"패키지 설치 완료";
constexpr const char16_t* kMessageNoSpaceText = u"저장 공간이 부족합니다.\n";
constexpr const char16_t* kMessageFailedCaption = u"패키지 설치 실패";
constexpr const char16_t* kMessageRestartText = u"장치 재시작을 실패하였습니다.";
constexpr const char16_t* kMessageRestartCaption = u"실패";

constexpr const char* kOemMp3Model = "X1i";

bool oemIs(const char* model) {
  WCHAR info[128] = {};  // 256 bytes
  if (!SystemParametersInfoW(SPI_GETOEMINFO, sizeof info, info, 0)) return false;
  return std::u16string(info) == WideOf(model);
}

// The tree at the root of the file system is this installation's own only when its root is that of the file
// system; for any other root, "/VARN" belongs to somebody else.
bool rootIsFileSystemRoot(const std::string& root) { return root.find_first_not_of("\\/") == std::string::npos; }

}  // namespace

void Trace(const std::u16string& line) { OutputDebugStringW(line.c_str()); }

HOOK_EXPORT codeINSTALL_INIT Install_Init(HWND parent, BOOL firstCall, BOOL previouslyInstalled, LPCWSTR installDir) {
  Trace(u"[Install_Init]\r\n");
  traceParent(parent);
  traceValue(u"fFirstCall", firstCall);
  traceValue(u"fPreviouslyInstalled", previouslyInstalled);
  traceText(u"pszInstallDir", installDir);
  if (firstCall) {
    Trace(u"=======================================>Install_Init\r\n");
    ProcessProvisioningDocument();  // a refusal leaves the installation to go on
  }
  return codeINSTALL_INIT_CONTINUE;
}

HOOK_EXPORT codeINSTALL_EXIT Install_Exit(HWND parent, LPCWSTR installDir, WORD failedDirs, WORD failedFiles,
                                          WORD failedRegKeys, WORD failedRegValues, WORD failedShortcuts) {
  Trace(u"[Install_Exit]\r\n");
  traceParent(parent);
  traceText(u"pszInstallDir", installDir);
  traceValue(u"cFailedDirs", failedDirs);
  traceValue(u"cFailedFiles", failedFiles);
  traceValue(u"cFailedRegKeys", failedRegKeys);
  traceValue(u"cFailedRegVals", failedRegValues);
  traceValue(u"cFailedShortcuts", failedShortcuts);
  Trace(u"=======================================>Install_Exit\r\n");
  if (failedDirs || failedFiles || failedRegKeys || failedRegValues || failedShortcuts)
    return codeINSTALL_EXIT_UNINSTALL;
  char* rootText = GetInstallDir();
  if (!rootText) return codeINSTALL_EXIT_UNINSTALL;
  std::string root = rootText;
  std::free(rootText);

  ArchiveChanges changes;  // taken back on every return below until kept
  int extracted = ExtractPlatformArchive((root + "/VARN/VARN.zip").c_str(), &changes);
  if (extracted < 1) {
    if (extracted == kExtractNoSpace)
      MessageBoxW(parent, kMessageNoSpaceText, kMessageFailedCaption, MB_OK | MB_ICONEXCLAMATION);
    return codeINSTALL_EXIT_UNINSTALL;
  }
  EarlierPlatformPath earlierPath;
  int pathSet = SetPlatformPath(root.c_str());
  if (oemIs(kOemMp3Model)) RegisterMp3SourceFilter();
  if (!pathSet || !AddLoaderSystemPath()) {
    earlierPath.restore();
    return codeINSTALL_EXIT_UNINSTALL;
  }
  changes.keep();
  RunProgram((root + "\\VARN\\system\\ambroker\\").c_str(), "ambroker.exe");
  MoveFileW(WideOf(root + "/VARN/VARN/app/m100s00301").c_str(), WideOf(root + "/VARN/app/m100s00301").c_str());
  if (MessageBoxW(parent, kMessageCompleteText, kMessageCompleteCaption, MB_OK | MB_ICONEXCLAMATION) == IDOK &&
      !ExitWindowsEx(EWX_REBOOT, 0))
    MessageBoxW(parent, kMessageRestartText, kMessageRestartCaption, MB_OK | MB_ICONERROR);
  return codeINSTALL_EXIT_DONE;
}

HOOK_EXPORT codeUNINSTALL_INIT Uninstall_Init(HWND parent, LPCWSTR installDir) {
  Trace(u"[Uninstall_Init]\r\n");
  traceParent(parent);
  traceText(u"pszInstallDir", installDir);
  char* rootText = GetInstallDir();
  std::string root = rootText ? rootText : "";
  std::free(rootText);
  DeleteFolderTree((root + "/VARN/shared").c_str());
  if (rootIsFileSystemRoot(root)) DeleteFolderTree("/VARN");
  return codeUNINSTALL_INIT_CONTINUE;
}

HOOK_EXPORT codeUNINSTALL_EXIT Uninstall_Exit(HWND parent) {
  Trace(u"[Uninstall_Exit]\r\n");
  traceParent(parent);
  return codeUNINSTALL_EXIT_DONE;
}
