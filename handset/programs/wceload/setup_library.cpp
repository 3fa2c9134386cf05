// The package's setup library: kept in \Windows beside the handset's own libraries (whose names it links
// against), loaded there, and called on the installer's thread.
#include "setup_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "handset.h"
#include "internal.h"

namespace wceload {

namespace {

std::u16string wide(const std::string& utf8) { return hs::utf8ToUtf16(utf8); }

// Writes to "<to>.new" and renames it over `to`, so `to` is either untouched or whole. O_TRUNC
// discards a leftover temporary, O_NOFOLLOW refuses a symbolic link at that name, and any failure
// removes the temporary.
bool copyFile(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::string temp = to + ".new";
  int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700);
  bool ok = out >= 0;
  char buf[65536];
  ssize_t n = 0;
  while (ok && (n = read(in, buf, sizeof buf)) > 0) ok = write(out, buf, static_cast<size_t>(n)) == n;
  // After a read error n is -1; only 0, the end of the file, counts as a full copy.
  ok = ok && n == 0;
  close(in);
  // A failing close also fails the copy, since buffered data may not have reached the file.
  if (out >= 0) ok = close(out) == 0 && ok;
  ok = ok && rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

// "Chess" gives "\Windows\Chess.dll".
std::string setupLibraryPath(const std::string& packageName) { return "\\Windows\\" + packageName + ".dll"; }
std::string unloadRecordPath(const std::string& packageName) {
  // "Chess" gives "\Windows\AppMgr\Chess.files".
  return "\\Windows\\AppMgr\\" + packageName + ".files";
}

bool writeUnloadRecord(const std::string& packageName, const std::vector<std::string>& handsetPaths) {
  std::string host, text;
  if (!hs::hostPath(unloadRecordPath(packageName), host)) return false;
  // The result of mkdir is not checked, so a folder that already exists is fine; a real failure
  // shows up in HsReplaceFile.
  mkdir(host.substr(0, host.rfind('/')).c_str(), 0700);
  // One handset path per line; readUnloadRecord splits on the same newlines.
  for (const auto& p : handsetPaths) text += p + "\n";
  return HsReplaceFile(host.c_str(), text.data(), text.size()) == 0;
}

bool readUnloadRecord(const std::string& packageName, std::vector<std::string>& handsetPaths) {
  std::string host;
  // Appends to `handsetPaths` without clearing it; false only when there is no host path or the
  // file cannot be opened.
  if (!hs::hostPath(unloadRecordPath(packageName), host)) return false;
  FILE* in = std::fopen(host.c_str(), "r");
  if (!in) return false;
  char line[4096];
  while (std::fgets(line, sizeof line, in)) {
    std::string l = line;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (!l.empty()) handsetPaths.push_back(l);
  }
  std::fclose(in);
  return true;
}

bool SetupLibrary::stage(const std::string& unpackedHost, const std::string& packageName, bool packageKnown,
                         std::string& stagedHost, std::string& keptHost, std::string& why) {
  std::string kept = setupLibraryPath(packageName);
  // The process id keeps two installers apart: pid 412 stages "\Windows\.wceload-412-setup.dll".
  std::string staged = "\\Windows\\.wceload-" + std::to_string(getpid()) + "-setup.dll";
  struct stat st;
  if (!hs::hostPath(kept, keptHost) || !hs::hostPath(staged, stagedHost)) {
    why = "no place for the setup library";
    return false;
  }
  // An existing file at the kept name is refused only for a package that is not yet known, so a
  // new package cannot claim another file's name.
  if (lstat(keptHost.c_str(), &st) == 0 && !packageKnown) {
    why = "another file is named " + kept;
    return false;
  }
  if (!copyFile(unpackedHost, stagedHost)) {
    why = "cannot keep the setup library";
    return false;
  }
  // The staged copy is the one loaded; keptHost is only handed back, and nothing is moved here.
  // path_ stays unset, so discard() deletes no file after stage().
  module_ = LoadLibraryW(wide(staged).c_str());
  if (!module_ || !resolve()) {
    why = "the setup library cannot be loaded or lacks a hook";
    unload();
    unlink(stagedHost.c_str());
    return false;
  }
  return true;
}

// path_ is set first and stays set when loading or resolving fails, so discard() still deletes the
// kept library.
bool SetupLibrary::loadKept(const std::string& packageName) {
  path_ = setupLibraryPath(packageName);
  std::string host;
  if (!hs::hostPath(path_, host) || access(host.c_str(), F_OK) != 0) {
    path_.clear();
    return false;
  }
  module_ = LoadLibraryW(wide(path_).c_str());
  return module_ && resolve();
}

bool SetupLibrary::resolve() {
  // All four hooks are looked up, and any missing one fails; the pointers found are left as they
  // are.
  installInit_ = reinterpret_cast<pfnINSTALL_INIT>(GetProcAddress(module_, "Install_Init"));
  installExit_ = reinterpret_cast<pfnINSTALL_EXIT>(GetProcAddress(module_, "Install_Exit"));
  uninstallInit_ = reinterpret_cast<pfnUNINSTALL_INIT>(GetProcAddress(module_, "Uninstall_Init"));
  uninstallExit_ = reinterpret_cast<pfnUNINSTALL_EXIT>(GetProcAddress(module_, "Uninstall_Exit"));
  return installInit_ && installExit_ && uninstallInit_ && uninstallExit_;
}

bool SetupLibrary::beforeFiles(const std::string& folder, bool previouslyInstalled) {
  // The hook pointers are not checked for null, so this must follow a successful stage() or
  // loadKept(). Any answer except codeINSTALL_INIT_CONTINUE stops the install.
  return installInit_(nullptr, TRUE, previouslyInstalled, wide(folder).c_str()) == codeINSTALL_INIT_CONTINUE;
}

bool SetupLibrary::afterFiles(const std::string& folder, const WORD failed[5]) {
  // The five counters go over in order, failed[0] through failed[4]; only codeINSTALL_EXIT_DONE
  // counts as success.
  return installExit_(nullptr, wide(folder).c_str(), failed[0], failed[1], failed[2], failed[3], failed[4]) ==
         codeINSTALL_EXIT_DONE;
}

bool SetupLibrary::beforeRemoval(const std::string& folder) {
  return uninstallInit_(nullptr, wide(folder).c_str()) == codeUNINSTALL_INIT_CONTINUE;
}

void SetupLibrary::afterRemoval() { uninstallExit_(nullptr); }

void SetupLibrary::unload() {
  // module_ is null afterwards, so a second call frees nothing.
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

void SetupLibrary::discard() {
  unload();
  // Deletes a file only when loadKept() has set path_.
  if (!path_.empty()) DeleteFileW(wide(path_).c_str());
  path_.clear();
}

}  // namespace wceload
