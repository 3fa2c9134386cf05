// The platform archive's extraction into root + "/VARN" through the unzip functions of "varn_libz.dll".
//
// The archive is outside input. An entry is written only below the destination: a name that is absolute,
// names a drive, holds a ".." component, is longer than the name buffer, or leads through a link (an existing
// name below the destination that is a link) is refused, and so is the whole installation. Every entry is
// copied whole or the installation fails: a short write, a read error or a damaged entry is never left
// behind as an installed file. The archive is closed on every path.
//
// An entry is written beside its target under a name of its own and put in place once it is whole; what it
// replaces keeps a second name until the installation stands (ArchiveChanges), so a failed installation takes
// back what the extraction did and leaves an earlier platform in the tree as it was.
#include <unzip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "setup_hook.h"

namespace {

// The unzip functions, resolved once; the library stays loaded.
struct Unzip {
  decltype(&unzOpen) open = nullptr;
  decltype(&unzGetGlobalInfo) globalInfo = nullptr;
  decltype(&unzGoToNextFile) nextFile = nullptr;
  decltype(&unzCloseCurrentFile) closeCurrent = nullptr;
  decltype(&unzClose) close = nullptr;
  decltype(&unzGetCurrentFileInfo) currentInfo = nullptr;
  decltype(&unzOpenCurrentFile) openCurrent = nullptr;
  decltype(&unzReadCurrentFile) readCurrent = nullptr;
};

template <typename F>
bool resolve(HMODULE lib, const char16_t* name, F& out) {
  out = reinterpret_cast<F>(GetProcAddressW(lib, name));
  return out != nullptr;
}

const Unzip* unzip() {
  static Unzip u;
  static bool ready = false;
  if (ready) return &u;
  // By its full path: a library of that name elsewhere on the loader's path is never taken instead.
  HMODULE lib = LoadLibraryW(u"\\Windows\\varn_libz.dll");
  if (!lib) return nullptr;
  ready = resolve(lib, u"unzOpen", u.open) && resolve(lib, u"unzGetGlobalInfo", u.globalInfo) &&
          resolve(lib, u"unzGoToNextFile", u.nextFile) && resolve(lib, u"unzCloseCurrentFile", u.closeCurrent) &&
          resolve(lib, u"unzClose", u.close) && resolve(lib, u"unzGetCurrentFileInfo", u.currentInfo) &&
          resolve(lib, u"unzOpenCurrentFile", u.openCurrent) && resolve(lib, u"unzReadCurrentFile", u.readCurrent);
  return ready ? &u : nullptr;
}

constexpr size_t kNameChars = 256;
constexpr size_t kWorkBytes = 1000;

// The work buffer of one extraction: made on its first entry with content, reused for the others.
std::vector<char>* g_work = nullptr;
// Where the running extraction records what it changed; null when its changes stand at once.
ArchiveChanges* g_changes = nullptr;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A name that stays below the folder it is joined to.
bool safeEntryName(const std::string& name) {
  if (name.empty() || isSeparator(name[0]) || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// True when some existing name from below the destination down to the target is a link.
bool throughLink(const std::string& destination, const std::string& target) {
  for (size_t i = destination.size() + 1; i <= target.size(); ++i) {
    if (i < target.size() && !isSeparator(target[i])) continue;
    DWORD attributes = GetFileAttributesW(WideOf(target.substr(0, i)).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  }
  return false;
}

// The volume of the destination: its path before the first '/' after its first character, else before its
// first backslash there.
std::string volumeOf(const std::string& destination) {
  size_t cut = destination.find('/', 1);
  if (cut == std::string::npos) cut = destination.find('\\', 1);
  return cut == std::string::npos ? destination : destination.substr(0, cut);
}

bool exists(const std::string& path) { return GetFileAttributesW(WideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Makes the folder and those above it up from the destination, recording the ones that were missing.
void makeFolders(const std::string& destination, std::string path) {
  while (path.size() > destination.size() && isSeparator(path.back())) path.pop_back();
  std::vector<std::string> missing;
  for (size_t i = destination.size(); i <= path.size(); ++i)
    if ((i == path.size() || isSeparator(path[i])) && !exists(path.substr(0, i))) missing.push_back(path.substr(0, i));
  MakeDirectoryPath(path.c_str());
  for (const auto& m : missing)
    if (g_changes && exists(m)) g_changes->madeFolder(m);
}

// A name of this extraction's own beside the target, with the target's extension (a program's or library's
// name is what makes a written file runnable).
std::string besideName(const std::string& target, const char* tag) {
  static unsigned serial = 0;
  size_t cut = target.find_last_of("/\\");
  std::string folder = target.substr(0, cut + 1), base = target.substr(cut + 1);
  size_t dot = base.rfind('.');
  std::string extension = dot == std::string::npos || base.size() - dot > 8 ? "" : base.substr(dot);
  return folder + ".~" + tag + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial) + extension;
}

bool sameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// The existing file `target` names, under the name it has in its folder. The handset's names match without
// regard to case, so an entry may name an earlier file in another case ("lib/A.dll" for "lib/a.dll"); put
// back under the entry's spelling, that file would come back renamed. The name as given when it is there
// itself, else the folder's first that matches it (the one the file calls reach).
std::string existingName(const std::string& target) {
  size_t cut = target.find_last_of("/\\");
  std::string folder = target.substr(0, cut + 1);
  std::u16string base = WideOf(target.substr(cut + 1)), match;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(WideOf(folder + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return target;
  do {
    std::u16string name = found.cFileName;
    if (name == base) {
      match = name;
      break;
    }
    if (match.empty() && sameIgnoringCase(name, base)) match = name;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::string name = NarrowOf(match);  // never "": that would name the folder
  return name.empty() ? target : folder + name;
}

}  // namespace

// A replaced file keeps its own name: the entry is put in under it, and undo() puts the earlier file back there.
bool ArchiveChanges::place(const std::string& temp, const std::string& target) {
  std::u16string wideTarget = WideOf(target);
  DWORD attributes = GetFileAttributesW(wideTarget.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  Placed p{target, ""};
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    p.target = existingName(target);
    wideTarget = WideOf(p.target);
    p.earlier = besideName(p.target, "old");
    if (!MoveFileW(wideTarget.c_str(), WideOf(p.earlier).c_str())) return false;
  }
  if (!MoveFileW(WideOf(temp).c_str(), wideTarget.c_str())) {
    if (!p.earlier.empty()) MoveFileW(WideOf(p.earlier).c_str(), wideTarget.c_str());
    return false;
  }
  files_.push_back(p);
  return true;
}

void ArchiveChanges::keep() {
  for (const Placed& p : files_)
    if (!p.earlier.empty()) DeleteFileW(WideOf(p.earlier).c_str());
  files_.clear();
  folders_.clear();
}

// Backwards, so that a target written twice ends with what it held first.
void ArchiveChanges::undo() {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    DeleteFileW(WideOf(it->target).c_str());
    if (!it->earlier.empty()) MoveFileW(WideOf(it->earlier).c_str(), WideOf(it->target).c_str());
  }
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryW(WideOf(*it).c_str());
  files_.clear();
  folders_.clear();
}

int MakeDirectoryPath(const char* path) {
  std::string p = path ? path : "";
  if (!p.empty() && p.back() == '/') p.pop_back();
  if (p.empty() || CreateDirectoryW(WideOf(p).c_str(), nullptr)) return 1;
  for (size_t i = 1; i < p.size(); ++i)
    if (isSeparator(p[i])) CreateDirectoryW(WideOf(p.substr(0, i)).c_str(), nullptr);
  CreateDirectoryW(WideOf(p).c_str(), nullptr);
  return 1;
}

void StampFileTime(const char* path) {
  HANDLE file = CreateFileW(WideOf(path ? path : "").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME stamp;
  if (SystemTimeToFileTime(&now, &stamp)) SetFileTime(file, &stamp, nullptr, &stamp);
  CloseHandle(file);
}

int do_extract_currentfile(void* archive, int* withoutPath, int* overwrite, const char*, const char* destination) {
  const Unzip* u = unzip();
  if (!u) return UNZ_PARAMERROR;
  unz_file_info info;
  char name[kNameChars + 1] = {};
  int rc = u->currentInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
  if (rc != UNZ_OK) return rc;
  // A longer name would stand cut short, naming another file.
  if (info.size_filename > kNameChars || !safeEntryName(name)) return kExtractRefusedName;

  std::string dest = destination;
  ULARGE_INTEGER freeToCaller;
  if (GetDiskFreeSpaceExW(WideOf(volumeOf(dest)).c_str(), &freeToCaller, nullptr, nullptr) &&
      freeToCaller.QuadPart < info.uncompressed_size)
    return kExtractNoSpace;

  std::string entry = name;
  bool folder = isSeparator(entry.back());
  if (withoutPath && *withoutPath && !folder) {
    size_t cut = entry.find_last_of("/\\");
    if (cut != std::string::npos) entry = entry.substr(cut + 1);
  }
  std::string target = !dest.empty() && isSeparator(dest.back()) ? dest + entry : dest + "/" + entry;
  if (throughLink(dest, folder ? target.substr(0, target.size() - 1) : target)) return kExtractRefusedName;

  if (!g_work) g_work = new (std::nothrow) std::vector<char>();
  if (!g_work) return kExtractCannotCreate;
  if (g_work->empty()) g_work->resize(kWorkBytes);

  if (folder) {
    makeFolders(dest, target);
    return kExtractDone;
  }
  if (u->openCurrent(archive) != UNZ_OK) return kExtractCannotCreate;
  if (overwrite && *overwrite == 0 && exists(target)) *overwrite = 1;
  // Written beside the target first: an existing file is replaced only by a whole entry.
  std::string temp = besideName(target, "new");
  std::u16string wideTemp = WideOf(temp);
  HANDLE out = CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    size_t cut = target.find_last_of("/\\");
    if (cut != std::string::npos && cut > 0) makeFolders(dest, target.substr(0, cut));
    out = CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (out == INVALID_HANDLE_VALUE) {
    u->closeCurrent(archive);
    return kExtractCannotCreate;
  }
  int result = kExtractDone;
  for (;;) {
    int n = u->readCurrent(archive, g_work->data(), static_cast<unsigned>(g_work->size()));
    if (n < 0) {
      result = n;
      break;
    }
    if (n == 0) break;
    DWORD written = 0;
    if (!WriteFile(out, g_work->data(), static_cast<DWORD>(n), &written, nullptr) ||
        written != static_cast<DWORD>(n)) {
      result = kExtractCannotCreate;
      break;
    }
  }
  CloseHandle(out);
  int closed = u->closeCurrent(archive);
  if (result == kExtractDone && closed != UNZ_OK) result = closed;  // a damaged entry (its check value)
  if (result == kExtractDone) {
    StampFileTime(temp.c_str());
    ArchiveChanges standing;  // without the caller's record the entry stands at once
    if (!(g_changes ? g_changes : &standing)->place(temp, target)) result = kExtractCannotCreate;
    standing.keep();
  }
  if (result != kExtractDone) DeleteFileW(wideTemp.c_str());
  return result;
}

int ExtractPlatformArchive(const char* archivePath, ArchiveChanges* changes) {
  const Unzip* u = unzip();
  if (!u) return 0;
  unzFile archive = u->open(archivePath);
  if (!archive) return 0;
  char* root = GetInstallDir();
  if (!root) {
    u->close(archive);
    return 0;
  }
  std::string destination = std::string(root) + "/VARN";
  std::free(root);
  int overwrite = 0, withoutPath = 0, result = kExtractDone;
  g_changes = changes;
  unz_global_info global;
  if (u->globalInfo(archive, &global) == UNZ_OK) {
    for (uLong i = 0; i < global.number_entry; ++i) {
      if (i > 0 && u->nextFile(archive) != UNZ_OK) break;
      int rc = do_extract_currentfile(archive, &withoutPath, &overwrite, nullptr, destination.c_str());
      if (rc < 0) {
        result = rc;
        break;
      }
    }
  }
  u->closeCurrent(archive);
  u->close(archive);
  delete g_work;
  g_work = nullptr;
  g_changes = nullptr;
  return result;
}
