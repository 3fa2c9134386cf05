// The package description that a CAB carries for the handset's CAB installer ("_package.xml", see PACKAGE.md):
// what the package is called, where it goes, which of the CAB's files it places and which shortcuts it makes.
// Reading it touches nothing: it only checks the text and every path in it, so what comes out is safe to use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wceload {

// The name of the description inside a CAB (compared without regard to case).
constexpr const char* kDescriptionName = "_package.xml";
// Where shortcuts go (the Korean handset's Start menu programs folder).
constexpr const char* kStartMenuFolder = "\\Windows\\시작 메뉴\\프로그램";
// Bounds on what a description may hold.
constexpr size_t kMaxDescriptionBytes = 64 * 1024;
constexpr size_t kMaxFiles = 1024;
constexpr size_t kMaxShortcuts = 64;
constexpr size_t kMaxNameChars = 100;
constexpr size_t kMaxPathChars = 259;  // a whole handset path, as the handset's file names allow
constexpr int kMaxPauseMs = 10 * 60 * 1000;
// The most a package's named entries may hold once unpacked, by the sizes the CAB declares (and the most its files
// may take once placed).
constexpr uint64_t kMaxUnpackedBytes = 256ull * 1024 * 1024;

struct PackageFile {
  std::string source;  // the CAB entry, as cabKey() gives it
  std::string target;  // below the install folder: relative, '\' separated, never "." or ".."
};

struct PackageShortcut {
  std::string name;    // below the Start menu folder: relative, '\' separated, ends in ".lnk"
  std::string target;  // below the install folder, as PackageFile::target
};

struct Package {
  std::string name;    // the key below HKLM "Software\Apps": one path component
  std::string folder;  // the install folder: "\A\B", "" for the root of the file system
  std::string setupLibrary;  // the CAB entry of the package's setup library; "" for none
  std::vector<PackageFile> files;
  std::vector<PackageShortcut> shortcuts;
  int pauseMs = 0;  // the installer waits this long before it places anything
};

// Reads a description (UTF-8 XML). False, with the reason in `error`, for anything malformed, unknown or unsafe.
bool parsePackage(const char* data, size_t size, Package& out, std::string& error);

// A relative path as the package may give it: '/' or '\' separated, no empty, "." or ".." component, no drive,
// no character a handset file name cannot hold. Its normal form ('\' separated) goes to `out`.
bool relativePath(const std::string& in, std::string& out);
// An absolute folder ("\A\B", "\" for the root): its normal form without a trailing separator ("" for the root).
bool absoluteFolder(const std::string& in, std::string& out);
// A CAB entry's name in the form entries are matched by: '\' separated, ASCII lower case.
std::string cabKey(const std::string& name);
// The number of characters of a UTF-8 text.
size_t charCount(const std::string& utf8);

}  // namespace wceload
