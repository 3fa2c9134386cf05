// The manager's start-up before its window: the installation's registry entries, its single instance, folders and archives.
#pragma once
#include <string>

#include "windows.h"

namespace ambroker {

// "PATH" is rewritten from the program's own path when it cannot be read or
// names another volume than the program lies on.
void repairInstallPath();
// The installation home: "PATH" and "\VARN" ("\VARN" for an empty "PATH" or
// the root); empty when it would exceed 127 characters.
std::string installationHome();
// The push registration of the manager's window, made once the operator's
// portal browser is installed.
void registerForPushes(const std::string& home);
// "StoragePath", or the system status's storage path written back to the
// registry; a handset path ("\My Storage"), empty when unknown.
std::string storageRoot();

// The named mutex of the one manager; null when another manager runs (its
// window answers, or it still holds the mutex after the second look).
HANDLE takeSingleInstance();
void releaseSingleInstance(HANDLE mutex);

// The storage's "Program Files" folder (before the single-instance check).
void makeStorageFolder(const std::string& storage);
// The home and its "app", "lib" and "system" folders, the storage's VARN and
// "contents" folders, and "/tmp".
void makeFolderTree(const std::string& home, const std::string& storage);
// Deletes the leftover platform archive, and unpacks or deletes the store
// client's archive (by model) and the system archive.
void dealWithArchives(const std::string& home);

}  // namespace ambroker
