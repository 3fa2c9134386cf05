// A package's setup library as the CAB installer keeps and calls it: copied to "\Windows\<package name>.dll"
// (so that the package's removal can call it too) and asked around placing and removing the package's files.
// With it, "\Windows\AppMgr\<package name>.files" lists what the installation placed, for the removal.
#pragma once
#include <string>
#include <vector>

#include "ce_setup.h"
#include "windows.h"

namespace wceload {

// Where a package's setup library and its record of placed files are kept.
std::string setupLibraryPath(const std::string& packageName);
std::string unloadRecordPath(const std::string& packageName);

// The handset paths a package placed, one a line (UTF-8); false when the record cannot be written or read.
bool writeUnloadRecord(const std::string& packageName, const std::vector<std::string>& handsetPaths);
bool readUnloadRecord(const std::string& packageName, std::vector<std::string>& handsetPaths);

class SetupLibrary {
 public:
  SetupLibrary() = default;
  SetupLibrary(const SetupLibrary&) = delete;
  SetupLibrary& operator=(const SetupLibrary&) = delete;
  ~SetupLibrary() { unload(); }

  // Copies the unpacked library (a host file) beside its kept place, under a name of this run's own, and loads
  // it from there: the installer puts the copy (`stagedHost`) in its place (`keptHost`) with the package's
  // files, so a package that is refused or taken back leaves an earlier installation's library as it was.
  // Another file of the kept name is never replaced unless the package itself put it there (`packageKnown`).
  // False, with the reason, when the library cannot be kept or lacks one of the four hooks; nothing is left.
  bool stage(const std::string& unpackedHost, const std::string& packageName, bool packageKnown,
             std::string& stagedHost, std::string& keptHost, std::string& why);
  // Loads the kept library of an installed package; false when there is none or it lacks a hook.
  bool loadKept(const std::string& packageName);
  bool loaded() const { return module_ != nullptr; }

  // The hooks, with the install folder ("" for the root of the file system) as the package records it.
  bool beforeFiles(const std::string& folder, bool previouslyInstalled);                  // true: go on
  bool afterFiles(const std::string& folder, const WORD failed[5]);                      // true: keep the package
  bool beforeRemoval(const std::string& folder);                                           // true: go on
  void afterRemoval();

  // Unloads the library and deletes the kept copy (the package went, or was taken back).
  void discard();

 private:
  bool resolve();
  void unload();

  HMODULE module_ = nullptr;
  std::string path_;  // handset path of the kept copy
  pfnINSTALL_INIT installInit_ = nullptr;
  pfnINSTALL_EXIT installExit_ = nullptr;
  pfnUNINSTALL_INIT uninstallInit_ = nullptr;
  pfnUNINSTALL_EXIT uninstallExit_ = nullptr;
};

}  // namespace wceload
