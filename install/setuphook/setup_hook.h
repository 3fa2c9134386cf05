// VARNSetupHook's operations behind its four hooks: the platform archive's extraction, the registry values of
// the installation, and the shell's steps (folder deletion, program start, provisioning, messages).
// Paths are narrow text in the handset's code page; the installation root is the package's "InstallDir".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ce_setup.h"
#include "windows.h"

// The exported hooks (ce_setup.h).
extern "C" {
codeINSTALL_INIT Install_Init(HWND parent, BOOL firstCall, BOOL previouslyInstalled, LPCWSTR installDir);
codeINSTALL_EXIT Install_Exit(HWND parent, LPCWSTR installDir, WORD failedDirs, WORD failedFiles, WORD failedRegKeys,
                              WORD failedRegValues, WORD failedShortcuts);
codeUNINSTALL_INIT Uninstall_Init(HWND parent, LPCWSTR installDir);
codeUNINSTALL_EXIT Uninstall_Exit(HWND parent);
}

// The package key the CAB installer keeps for the platform package.
inline constexpr const char16_t* kPackageKey = u"Software\\Apps\\Morvane Kivo store Windows Mobile PACK\\";

// Results of the extraction: done, a file or the work buffer could not be made, not enough room; minizip's
// own negative codes stand for its errors (its bad-archive code also for an entry whose name is refused).
constexpr int kExtractDone = 1;
constexpr int kExtractCannotCreate = -104;
constexpr int kExtractNoSpace = -106;
constexpr int kExtractRefusedName = -103;

// What an extraction changed in the installation's tree, so that an installation that fails leaves the tree
// (an earlier platform in it included) exactly as it was: the files it replaced keep a second name until the
// installation stands; the files and folders it made are known. Taken back when it goes unless kept.
class ArchiveChanges {
 public:
  ArchiveChanges() = default;
  ArchiveChanges(const ArchiveChanges&) = delete;
  ArchiveChanges& operator=(const ArchiveChanges&) = delete;
  ~ArchiveChanges() { undo(); }

  // Puts the written file `temp` in the place of `target` (a file, or nothing yet): false, with nothing moved,
  // when that cannot be done.
  bool place(const std::string& temp, const std::string& target);
  // A folder the extraction made.
  void madeFolder(const std::string& path) { folders_.push_back(path); }
  // The installation stands: the replaced files go.
  void keep();
  // The installation failed: every replaced file is back, every file and folder made is gone.
  void undo();

 private:
  struct Placed {
    std::string target;
    std::string earlier;  // the replaced file's second name; "" when the target was new
  };
  std::vector<Placed> files_;
  std::vector<std::string> folders_;
};

// The installation root as new narrow text ("" when the package records none), freed with free(); null when
// no text could be made.
char* GetInstallDir();

// Unpacks the archive at the handset path into root + "/VARN": 1, 0 when the unzip library, one of its
// functions or the archive is missing, or the negative code of the entry that failed. What it changed is
// recorded in `changes` for the caller to keep or take back; without one, it stands at once.
int ExtractPlatformArchive(const char* archivePath, ArchiveChanges* changes = nullptr);
// One entry, the archive's current one, into the destination folder (see platform_archive.cpp).
int do_extract_currentfile(void* archive, int* withoutPath, int* overwrite, const char* password,
                           const char* destination);
// Creates the folder and every folder above it that is missing: 1.
int MakeDirectoryPath(const char* path);
// Sets the file's creation and last-write times to the handset's local time now.
void StampFileTime(const char* path);

// HKLM "Software\Morvane\VARN" "PATH" = root: 1, or 0 when the key is missing or the write fails.
int SetPlatformPath(const char* root);
// "PATH" as it was before an installation wrote its own, put back when that installation fails: the root of a
// platform installed earlier stays where that platform is.
class EarlierPlatformPath {
 public:
  EarlierPlatformPath();
  void restore() const;

 private:
  bool present_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};
// Appends the application manager's folder to HKLM "Loader" "SystemPath" once: 1, or 0.
int AddLoaderSystemPath();
// HKCR "\Media Type\Extensions\.mp3" "Source Filter": 0 only when the extensions key cannot be opened.
int RegisterMp3SourceFilter();

// Deletes the folder tree through the shell, silently: 1, or 0.
int DeleteFolderTree(const char* path);
// Starts folder + file name without a command line: the process-creation result.
BOOL RunProgram(const char* folder, const char* fileName);
// Hands the certificate-store document to the configuration manager: its result; S_FALSE when no certificate
// is named (nothing is provisioned).
HRESULT ProcessProvisioningDocument();

// Narrow (code page) text to wide, for the platform calls.
std::u16string WideOf(const std::string& narrow);
// Wide text to narrow (code page), for names the platform calls give back.
std::string NarrowOf(const std::u16string& wide);
// Writes a line to the debug console.
void Trace(const std::u16string& line);
