// Files and folders of the installation as the manager checks and makes them.
#pragma once
#include <string>

namespace ambroker {

// True when `appId` is exactly ten letters or digits and "<home>/app/<id>/<id>.exe"
// is a file: only such an id may become part of a path the manager starts.
bool installedApplication(const char* home, const char* appId);

// Handset paths in the Korean code page.
bool isFile(const std::string& path);
bool isFolder(const std::string& path);
// Creates the folder when it cannot be opened as one; failures are ignored.
void ensureFolder(const std::string& path);
bool removeFile(const std::string& path);

}  // namespace ambroker
