// "\Windows\wceload.exe": the handset's CAB installer. Its command line is
//   [/noui] [/nodelete] <CAB path>
// (the path quoted or not; options without regard to case). It reads the CAB with libgcab, takes the package
// description "_package.xml" out of it (PACKAGE.md), unpacks only the entries the description names once their
// declared sizes fit, places the package's files below the install folder (never into a folder of the system or of
// another package, nor over another package's file) and its shortcut files below "\Windows\시작 메뉴\프로그램", and
// records the package under HKLM "Software\Apps\<name>" with "InstallDir". A package of the same name replaces that
// key (only one a package installation made), and the files and shortcuts the earlier one placed that it does not
// bring go. It ends with 0 when the package is installed,
// or one of the codes of `Result`; a refused package leaves the handset as it was. Without /noui the result is shown in
// a message box, and the person's answer to "where to install" is the profile's "wceload.location"
// ("card": below the storage card). Without /nodelete the CAB file is removed after a successful installation.
#include <fcntl.h>
#include <libgcab.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "handset.h"
#include "internal.h"
#include "package.h"
#include "setup_library.h"
#include "windows.h"

namespace {

enum Result {
  kInstalled = 0,
  kBadCommandLine = 1,  // no CAB path
  kUnreadableCab = 2,   // the file is missing or not a CAB
  kBadDescription = 3,  // no package description, or a malformed one
  kRefused = 4,         // a path would leave its folder, or a file the description names is not in the CAB
  kNotPlaced = 5,       // writing the files or the registry failed; nothing was kept
  kSetupRefused = 6,    // the package's setup library refused it, or asked for it to be taken back
};

struct Options {
  bool noUi = false;
  bool noDelete = false;
  std::string cab;  // handset path
};

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool parseCommandLine(const std::string& line, Options& o) {
  size_t at = 0;
  auto skipBlanks = [&] {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  };
  for (;;) {
    skipBlanks();
    size_t end = line.find_first_of(" \t", at);
    std::string word = lowerAscii(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (word == "/noui")
      o.noUi = true;
    else if (word == "/nodelete")
      o.noDelete = true;
    else
      break;
    at = end == std::string::npos ? line.size() : end;
  }
  std::string rest = line.substr(at);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  if (!rest.empty() && rest[0] == '"') {
    size_t close = rest.find('"', 1);
    if (close != rest.size() - 1) return false;  // an unclosed quote, or words after it
    rest = rest.substr(1, close - 1);
  }
  o.cab = rest;
  return !o.cab.empty();
}

bool isDir(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

// `path` lies inside `folder` (both resolved, no link left in them).
bool inside(const std::string& path, const std::string& folder) {
  char rp[PATH_MAX], rf[PATH_MAX];
  if (!realpath(path.c_str(), rp) || !realpath(folder.c_str(), rf)) return false;
  std::string p = rp, f = rf;
  return p == f || (p.compare(0, f.size(), f) == 0 && p.size() > f.size() && p[f.size()] == '/');
}

// The CAB's entries: listed from its headers first, then only those the installation asks for unpacked into a
// private folder of the run-time state under names of the installer's own, so no name inside the CAB ever
// becomes a host path and no entry the package does not name is ever written.
class Staging {
 public:
  ~Staging() {
    if (cab_) g_object_unref(cab_);
    if (in_) g_object_unref(in_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // Reads the CAB's headers (nothing is unpacked) and makes the private folder.
  Result open(const std::string& cabHost) {
    cabHost_ = cabHost;
    std::string run = std::string(HsRoot()) + "/run";
    mkdir(run.c_str(), 0700);
    removeLeftovers(run);
    dir_ = run + "/wceload-" + std::to_string(getpid());
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    if (mkdir(dir_.c_str(), 0700) != 0) return kNotPlaced;
    GError* err = nullptr;
    GFile* file = g_file_new_for_path(cabHost.c_str());
    in_ = g_file_read(file, nullptr, &err);
    g_object_unref(file);
    cab_ = gcab_cabinet_new();
    bool ok = in_ && gcab_cabinet_load(cab_, G_INPUT_STREAM(in_), nullptr, &err);
    if (ok) {
      GPtrArray* folders = gcab_cabinet_get_folders(cab_);
      for (guint i = 0; ok && i < folders->len; ++i) {
        GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
        for (GSList* f = files; ok && f; f = f->next) ok = list(GCAB_FILE(f->data));
        g_slist_free(files);
      }
    }
    report(err);
    return ok ? kInstalled : kUnreadableCab;
  }

  bool has(const std::string& key) const { return entries_.count(key) != 0; }
  // The size the CAB declares for an entry (0 when it has none).
  uint64_t size(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? 0 : it->second.size;
  }

  // Unpacks the entries of these keys (each one of the CAB's); the others are passed over unwritten.
  Result unpack(const std::set<std::string>& keys) {
    wanted_ = &keys;
    GError* err = nullptr;
    GFile* into = g_file_new_for_path(dir_.c_str());
    bool ok = gcab_cabinet_extract(cab_, into, &Staging::choose, nullptr, this, nullptr, &err);
    g_object_unref(into);
    wanted_ = nullptr;
    report(err);
    for (const auto& k : keys) ok = ok && has(k) && entries_.at(k).unpacked;
    return ok ? kInstalled : kUnreadableCab;
  }

  // The unpacked file of an entry (by its wceload::cabKey); "" when the CAB has none or it was not unpacked.
  std::string entry(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() || !it->second.unpacked ? std::string() : dir_ + "/" + it->second.mine;
  }
  bool executable(const std::string& key) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.executable;
  }

 private:
  struct Entry {
    std::string mine;  // its name in the private folder
    uint64_t size;     // as the CAB declares it
    bool executable;
    bool unpacked;
  };

  // What an installer that was ended on the way left behind.
  static void removeLeftovers(const std::string& run) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(run, ec)) {
      std::string n = e.path().filename().string();
      if (n.rfind("wceload-", 0) != 0) continue;
      std::string pid = n.substr(8);
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
      if (access(("/proc/" + pid).c_str(), F_OK) != 0) std::filesystem::remove_all(e.path(), ec);
    }
  }

  void report(GError* err) const {
    if (!err) return;
    std::fprintf(stderr, "wceload: %s: %s\n", cabHost_.c_str(), err->message);
    g_error_free(err);
  }

  // False for a second entry of one name: which one is meant cannot be told.
  bool list(GCabFile* file) {
    const char* entryName = gcab_file_get_name(file);
    std::string key = wceload::cabKey(entryName ? entryName : "");
    bool exec = (gcab_file_get_attributes(file) & GCAB_FILE_ATTRIBUTE_EXEC) != 0;
    Entry e{"e" + std::to_string(entries_.size()), gcab_file_get_size(file), exec, false};
    return entries_.emplace(key, e).second;
  }

  static gboolean choose(GCabFile* file, gpointer self) {
    auto* s = static_cast<Staging*>(self);
    const char* entryName = gcab_file_get_name(file);
    auto it = s->entries_.find(wceload::cabKey(entryName ? entryName : ""));
    if (it == s->entries_.end() || !s->wanted_->count(it->first) || it->second.unpacked) return FALSE;
    it->second.unpacked = true;
    gcab_file_set_extract_name(file, it->second.mine.c_str());
    return TRUE;
  }

  std::string dir_, cabHost_;
  GFileInputStream* in_ = nullptr;
  GCabCabinet* cab_ = nullptr;
  std::map<std::string, Entry> entries_;  // by key
  const std::set<std::string>* wanted_ = nullptr;
};

bool readWhole(const std::string& host, size_t limit, std::string& out) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[8192];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 && out.size() <= limit) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return n == 0 && out.size() <= limit;
}

// Programs and libraries are started and loaded from their files, so those files may be run.
bool isProgramName(const std::string& name) {
  std::string n = wceload::cabKey(name);
  auto endsWith = [&](const char* tail) { return n.size() > 4 && n.compare(n.size() - 4, 4, tail) == 0; };
  return endsWith(".exe") || endsWith(".dll");
}

// A file or a shortcut to put in place: written beside its target first, renamed over it once every one of
// them is written.
struct Placement {
  std::string handsetPath;
  std::string host;
  std::string temp;
  std::string from;     // the unpacked entry to copy; empty for a shortcut
  std::string content;  // a shortcut's text
  std::string earlier;  // a second name of the file the target held, until the installation stands
  bool executable = false;
  bool placed = false;
};

// Places a package's files and shortcuts as one step: either all of them land and are kept, or none stays, every
// file they replaced is back and every folder made for them goes again.
class Placer {
 public:
  ~Placer() {
    if (!kept_) undo();
  }

  // A folder below `base` (both host paths), made as far as it is missing; false when it cannot be made or
  // would lie outside `base` (through a link).
  bool makeFolder(const std::string& host, const std::string& base) {
    if (host.size() < base.size() || host.compare(0, base.size(), base) != 0) return false;
    for (size_t at = base.size(); at != std::string::npos;) {
      at = host.find('/', at + 1);
      std::string step = host.substr(0, at);
      if (isDir(step)) continue;
      if (exists(step) && !inside(step, base)) return false;  // a link: checked where it leads
      if (!exists(step)) {
        if (mkdir(step.c_str(), 0700) != 0) return false;
        made_.push_back(step);
      }
    }
    return inside(host, base);
  }

  // Writes one file beside its target; false when that fails.
  bool prepare(Placement& p, const std::string& base) {
    std::string parent = p.host.substr(0, p.host.rfind('/'));
    if (!makeFolder(parent, base) || isDir(p.host)) return false;
    p.temp = parent + "/.wceload-" + std::to_string(getpid()) + "-" + std::to_string(items_.size());
    int fd = open(p.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, p.executable ? 0700 : 0600);
    if (fd < 0) return false;
    items_.push_back(&p);
    bool ok = true;
    if (p.from.empty()) {
      ok = write(fd, p.content.data(), p.content.size()) == static_cast<ssize_t>(p.content.size());
    } else {
      int in = open(p.from.c_str(), O_RDONLY | O_CLOEXEC);
      ok = in >= 0;
      char buf[65536];
      ssize_t n = 0;
      while (ok && (n = read(in, buf, sizeof buf)) > 0) ok = write(fd, buf, n) == n;
      ok = ok && n == 0;
      if (in >= 0) close(in);
    }
    return close(fd) == 0 && ok;
  }

  // A file already written beside its target (`temp`), placed with the others.
  void adopt(Placement& p) { items_.push_back(&p); }

  // Every written file over its target. What a target held keeps a second name until the installation stands
  // (moved aside where the file system has no second names), so a package taken back leaves an earlier one's
  // files as they were.
  bool commit() {
    for (Placement* p : items_) {
      if (isDir(p->host)) return false;
      std::string aside = p->temp + ".old";
      unlink(aside.c_str());
      if (link(p->host.c_str(), aside.c_str()) == 0 || (errno != ENOENT && rename(p->host.c_str(), aside.c_str()) == 0))
        p->earlier = aside;
      else if (errno != ENOENT)
        return false;
      if (rename(p->temp.c_str(), p->host.c_str()) != 0) return false;
      p->placed = true;
    }
    return true;
  }
  // The installation stands: nothing is taken back any more.
  void keep() {
    kept_ = true;
    for (Placement* p : items_)
      if (!p->earlier.empty()) unlink(p->earlier.c_str());
  }

 private:
  // Backwards, so that a target two placements share ends with what it held first.
  void undo() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      Placement* p = *it;
      if (!p->placed) unlink(p->temp.c_str());
      if (p->earlier.empty()) {
        if (p->placed) unlink(p->host.c_str());
        continue;
      }
      rename(p->earlier.c_str(), p->host.c_str());
      unlink(p->earlier.c_str());  // left when both names were of one file already
    }
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) rmdir(it->c_str());
  }

  std::vector<Placement*> items_;
  std::vector<std::string> made_;
  bool kept_ = false;
};

// A shortcut file's text: the length of what follows the number sign, the sign and the quoted target, in the
// handset's code page.
std::string shortcutText(const std::string& targetHandsetPath) {
  std::u16string wide = hs::utf8ToUtf16("\"" + targetHandsetPath + "\"");
  int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), &narrow[0], n, nullptr, nullptr);
  return std::to_string(narrow.size()) + "#" + narrow;
}

std::u16string appKey(const std::string& name) { return u"Software\\Apps\\" + hs::utf8ToUtf16(name); }

// The package's key, made afresh: a package of the same name replaces whatever the key held.
bool recordPackage(const wceload::Package& pkg, const std::string& folder) {
  std::u16string key = appKey(pkg.name);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
  HKEY k;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
      ERROR_SUCCESS)
    return false;
  std::u16string dir = hs::utf8ToUtf16(folder);
  LONG rc = RegSetValueExW(k, u"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                           static_cast<DWORD>((dir.size() + 1) * sizeof(char16_t)));
  RegCloseKey(k);
  return rc == ERROR_SUCCESS;
}

// The storage card's folder as the handset names it.
std::string storageCardFolder() {
  HKEY k;
  std::string folder = "Storage Card";
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\StorageManager\\Profiles\\SDMemory", 0, KEY_READ, &k) ==
      ERROR_SUCCESS) {
    char16_t buf[MAX_PATH] = {};
    DWORD type = 0, size = sizeof buf - sizeof(char16_t);
    if (RegQueryValueExW(k, u"Folder", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
        type == REG_SZ && buf[0])
      folder = hs::utf16ToUtf8(buf);
    RegCloseKey(k);
  }
  return folder;
}

// Removes the files an earlier installation placed that this one did not; only files of the handset's own
// file system, never through a link.
void removeDropped(const std::vector<std::string>& earlier, const std::vector<std::string>& placed) {
  std::set<std::string> now;
  for (const auto& p : placed) now.insert(wceload::cabKey(p));
  std::string fs = hs::fsRoot();
  for (const auto& path : earlier) {
    std::string host;
    if (now.count(wceload::cabKey(path)) || !hs::hostPath(path, host)) continue;
    struct stat st;
    if (lstat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && inside(host.substr(0, host.rfind('/')), fs))
      unlink(host.c_str());
  }
}

// A package's key as it was before this installation (values and subkeys), put back when the package is not
// kept; without an earlier key, putting back removes the key.
class EarlierKey {
 public:
  explicit EarlierKey(const std::u16string& path) : path_(path) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
    existed_ = true;
    read(k, u"");
    RegCloseKey(k);
  }

  bool existed() const { return existed_; }

  void restore() const {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path_.c_str());
    for (const Key& key : keys_) {
      HKEY k;
      if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (path_ + key.sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                          nullptr) != ERROR_SUCCESS)
        continue;
      for (const Value& v : key.values)
        RegSetValueExW(k, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
      RegCloseKey(k);
    }
  }

 private:
  struct Value {
    std::u16string name;
    DWORD type;
    std::vector<BYTE> data;
  };
  struct Key {
    std::u16string sub;  // "" or "\<subkey>..." below the package's key
    std::vector<Value> values;
  };

  void read(HKEY k, const std::u16string& sub) {
    DWORD subKeys = 0, longestKey = 0, values = 0, longestName = 0, longestValue = 0;
    if (RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subKeys, &longestKey, nullptr, &values, &longestName,
                         &longestValue, nullptr, nullptr) != ERROR_SUCCESS)
      return;
    Key key{sub, {}};
    std::vector<char16_t> name(std::max(longestName, longestKey) + 1);
    std::vector<BYTE> data(longestValue + 1);
    for (DWORD i = 0; i < values; ++i) {
      DWORD nameLen = static_cast<DWORD>(name.size()), type = 0, size = static_cast<DWORD>(data.size());
      if (RegEnumValueW(k, i, name.data(), &nameLen, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
      key.values.push_back(Value{std::u16string(name.data(), nameLen), type, {data.begin(), data.begin() + size}});
    }
    keys_.push_back(std::move(key));
    for (DWORD i = 0; i < subKeys; ++i) {
      DWORD nameLen = static_cast<DWORD>(name.size());
      if (RegEnumKeyExW(k, i, name.data(), &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      std::u16string child(name.data(), nameLen);
      HKEY c;
      if (RegOpenKeyExW(k, child.c_str(), 0, KEY_READ, &c) != ERROR_SUCCESS) continue;
      read(c, sub + u"\\" + child);
      RegCloseKey(c);
    }
  }

  std::u16string path_;
  bool existed_ = false;
  std::vector<Key> keys_;
};

// The free space for a package below a handset folder: that of the storage holding it (the nearest of its folders
// that exists) or that of the run-time state where its entries are unpacked, whichever is less.
uint64_t freeSpace(std::string folder) {
  ULARGE_INTEGER storage{};
  while (!GetDiskFreeSpaceExW(hs::utf8ToUtf16(folder.empty() ? "\\" : folder).c_str(), &storage, nullptr, nullptr)) {
    storage.QuadPart = 0;
    if (folder.empty()) break;
    size_t parent = folder.rfind('\\');
    folder.resize(parent == std::string::npos ? 0 : parent);
  }
  struct statvfs v;
  if (statvfs((std::string(HsRoot()) + "/run").c_str(), &v) != 0) return 0;
  return std::min<uint64_t>(storage.QuadPart, static_cast<uint64_t>(v.f_bavail) * v.f_frsize);
}

// A host path with every link resolved, also when its last components do not exist yet (they would be made as
// plain folders and files where its nearest existing folder leads).
std::string resolved(const std::string& host) {
  char real[PATH_MAX];
  std::string rest;
  for (std::string at = host;; at.resize(at.rfind('/'))) {
    if (realpath(at.c_str(), real)) return real + rest;
    if (at.rfind('/') == std::string::npos || at.rfind('/') == 0) return host;
    rest = at.substr(at.rfind('/')) + rest;
  }
}

// A folder a key records (a REG_SZ value), in its normal form; false when the key names none or only the root of the
// file system.
bool recordedFolder(HKEY parent, const char16_t* key, const char16_t* value, std::string& folder) {
  HKEY k;
  if (RegOpenKeyExW(parent, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  char16_t buf[MAX_PATH + 1] = {};
  DWORD type = 0, size = MAX_PATH * sizeof(char16_t);
  bool ok = RegQueryValueExW(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
            type == REG_SZ && wceload::absoluteFolder(hs::utf16ToUtf8(buf), folder) && !folder.empty();
  RegCloseKey(k);
  return ok;
}

// The roots the platform may lie below: the file system's root and the root the installed platform records.
std::vector<std::string> platformRoots() {
  std::vector<std::string> roots = {""};
  std::string root;
  if (recordedFolder(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"PATH", root)) roots.push_back(root);
  return roots;
}

// The platform's own programs, each in its folder below "\VARN\app" of a platform root.
constexpr const char* kPlatformPrograms[] = {"l0000zeldl", "m100s00301", "m100s00302", "l0000rw000"};

// Folders no package file may go into, whatever the package: the handset's own, the platform's libraries, system
// programs and programs, below every platform root.
std::vector<std::string> systemFolders() {
  std::vector<std::string> folders = {"\\Windows"};
  for (const auto& r : platformRoots()) {
    folders.push_back(r + "\\VARN\\lib");
    folders.push_back(r + "\\VARN\\system");
    for (const char* program : kPlatformPrograms) folders.push_back(r + "\\VARN\\app\\" + program);
  }
  return folders;
}

// The install folders ("InstallDir") of the installed packages other than `packageName`. A package recorded at the
// root of the file system, at the storage card's root (a package of the root installed to the card) or at a root
// of the platform (the platform's own package) claims no folder of its own: the system's folders below them are
// guarded as such.
std::vector<std::string> otherPackagesFolders(const std::string& packageName) {
  std::vector<std::string> folders;
  HKEY apps;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps", 0, KEY_READ, &apps) != ERROR_SUCCESS) return folders;
  std::set<std::string> roots = {wceload::cabKey("\\" + storageCardFolder())};
  for (const auto& r : platformRoots()) roots.insert(wceload::cabKey(r));
  const std::string own = lowerAscii(packageName);
  char16_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD nameLen = 256;
    if (RegEnumKeyExW(apps, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::u16string other(name, nameLen);
    std::string folder;
    if (lowerAscii(hs::utf16ToUtf8(other.c_str())) != own &&
        recordedFolder(apps, other.c_str(), u"InstallDir", folder) && !roots.count(wceload::cabKey(folder)))
      folders.push_back(folder);
  }
  RegCloseKey(apps);
  return folders;
}

// The files the other installed packages placed (their lists in "\Windows\AppMgr"), by handset path without regard
// to case and, for those that exist, by the file itself (whatever name or link reaches it).
class OwnedFiles {
 public:
  explicit OwnedFiles(const std::string& packageName) {
    std::string folder;
    if (!hs::hostPath("\\Windows\\AppMgr", folder)) return;
    const std::string own = lowerAscii(packageName) + ".files";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      std::string n = e.path().filename().string();
      if (n.size() <= 6 || lowerAscii(n.substr(n.size() - 6)) != ".files" || lowerAscii(n) == own) continue;
      std::vector<std::string> paths;
      wceload::readUnloadRecord(n.substr(0, n.size() - 6), paths);
      for (const auto& p : paths) {
        names_.insert(wceload::cabKey(p));
        std::string host;
        struct stat st;
        if (hs::hostPath(p, host) && lstat(host.c_str(), &st) == 0) files_.emplace(st.st_dev, st.st_ino);
      }
    }
  }

  bool has(const std::string& handsetPath, const std::string& host) const {
    struct stat st;
    return names_.count(wceload::cabKey(handsetPath)) ||
           (lstat(host.c_str(), &st) == 0 && files_.count({st.st_dev, st.st_ino}));
  }

 private:
  std::set<std::string> names_;
  std::set<std::pair<dev_t, ino_t>> files_;
};

class Installer {
 public:
  explicit Installer(const Options& o) : opt_(o) {}

  Result run() {
    std::string cabHost;
    struct stat st;
    if (!HsRoot() || !hs::hostPath(opt_.cab, cabHost) || stat(cabHost.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return fail(kUnreadableCab, "no CAB file " + opt_.cab);
    if (Result r = staging_.open(cabHost)) return fail(r, "cannot read the CAB " + opt_.cab);
    if (Result r = readDescription()) return r;
    if (Result r = chooseFolder()) return r;
    if (Result r = unpackNamed()) return r;
    if (Result r = plan()) return r;
    if (Result r = guard()) return r;
    if (pkg_.pauseMs > 0) Sleep(static_cast<DWORD>(pkg_.pauseMs));

    // A package that is not kept leaves an earlier installation of the same name as it was: its files and kept
    // setup library (the placer puts them back), its key, and its list of placed files (written only once the
    // package is kept).
    Placer placer;  // takes back whatever it placed unless told to keep it
    wceload::SetupLibrary setup;  // unloaded before the placer takes its file back
    EarlierKey earlierKey(appKey(pkg_.name));
    // Before anything is placed: where the package's setup library is asked whether to go on.
    if (!pkg_.setupLibrary.empty()) {
      std::string why;
      if (!setup.stage(staging_.entry(pkg_.setupLibrary), pkg_.name, earlierKey.existed(), library_.temp,
                       library_.host, why))
        return fail(kRefused, why);
      placer.adopt(library_);
      if (!setup.beforeFiles(folder_, earlierKey.existed()))
        return fail(kSetupRefused, "the setup library refused the package");
    }
    if (Result r = place(placer)) return r;
    if (!placer.commit()) return fail(kNotPlaced, "cannot put the files in place");
    if (!recordPackage(pkg_, folder_)) {
      earlierKey.restore();
      return fail(kNotPlaced, "cannot record the package");
    }
    // After the files are placed and the key is written: where the setup library hears how it went (and may
    // ask for the package to be taken back). Files are placed all or none, so no count of failures is left.
    const WORD failed[5] = {0, 0, 0, 0, 0};
    if (setup.loaded() && !setup.afterFiles(folder_, failed)) {
      earlierKey.restore();
      return fail(kSetupRefused, "the setup library took the package back");
    }
    placer.keep();
    // What was placed is listed for the removal and for the next package of the same name, which takes away
    // what it no longer brings.
    std::vector<std::string> placed, earlier;
    for (auto* list : {&files_, &shortcuts_})
      for (const auto& p : *list) placed.push_back(p.handsetPath);
    wceload::readUnloadRecord(pkg_.name, earlier);
    removeDropped(earlier, placed);
    if (!wceload::writeUnloadRecord(pkg_.name, placed)) std::fprintf(stderr, "wceload: cannot record the files\n");
    if (!opt_.noDelete) unlink(cabHost.c_str());
    return kInstalled;
  }

  const std::string& packageName() const { return pkg_.name; }
  const std::string& reason() const { return reason_; }

 private:
  Result fail(Result r, const std::string& why) {
    reason_ = why;
    std::fprintf(stderr, "wceload: %s\n", why.c_str());
    return r;
  }

  // The description alone is unpacked first: it says which other entries are to be.
  Result readDescription() {
    const std::string key = wceload::cabKey(wceload::kDescriptionName);
    if (!staging_.has(key)) return fail(kBadDescription, "the CAB carries no package description");
    if (staging_.size(key) > wceload::kMaxDescriptionBytes) return fail(kBadDescription, "the description is too long");
    if (Result r = staging_.unpack({key})) return fail(r, "cannot read the CAB " + opt_.cab);
    std::string host = staging_.entry(key), text, error;
    if (!readWhole(host, wceload::kMaxDescriptionBytes, text) ||
        !wceload::parsePackage(text.data(), text.size(), pkg_, error))
      return fail(kBadDescription, "bad package description: " + (error.empty() ? "too long" : error));
    return kInstalled;
  }

  // The package's own folder, or the same below the storage card when the person chose the card.
  Result chooseFolder() {
    folder_ = pkg_.folder;
    if (!opt_.noUi && hs::profile("wceload.location") == "card") {
      std::string card;
      if (!wceload::absoluteFolder("\\" + storageCardFolder(), card)) return fail(kRefused, "bad storage card folder");
      folder_ = card + pkg_.folder;
      if (wceload::charCount(folder_) > wceload::kMaxPathChars) return fail(kRefused, "the folder is too long");
    }
    return kInstalled;
  }

  // Unpacks the entries the description names, and only those, once their declared sizes are known to fit: below
  // the installer's limit, and in the free space of the install folder's storage (where each file is written
  // beside its target) together with their unpacked copies.
  Result unpackNamed() {
    std::set<std::string> keys;
    if (!pkg_.setupLibrary.empty()) {
      if (!staging_.has(pkg_.setupLibrary)) return fail(kRefused, "the setup library is not in the CAB");
      keys.insert(pkg_.setupLibrary);
    }
    for (const auto& f : pkg_.files) {
      if (!staging_.has(f.source)) return fail(kRefused, "the CAB has no file " + f.source);
      keys.insert(f.source);
    }
    uint64_t unpacked = 0, placed = staging_.size(pkg_.setupLibrary);
    for (const auto& k : keys) unpacked += staging_.size(k);
    for (const auto& f : pkg_.files) placed += staging_.size(f.source);
    if (unpacked > wceload::kMaxUnpackedBytes || placed > wceload::kMaxUnpackedBytes)
      return fail(kRefused, "the package's files are larger than a package may be");
    if (unpacked + placed > freeSpace(folder_)) return fail(kNotPlaced, "not enough free space for the package");
    if (Result r = staging_.unpack(keys)) return fail(r, "cannot read the CAB " + opt_.cab);
    return kInstalled;
  }

  Result plan() {
    if (!hs::hostPath(folder_.empty() ? "\\" : folder_, folderHost_) ||
        !hs::hostPath(wceload::kStartMenuFolder, menuHost_))
      return fail(kRefused, "no handset file system");
    for (const auto& f : pkg_.files) {
      Placement p;
      p.handsetPath = folder_ + "\\" + f.target;
      p.from = staging_.entry(f.source);
      p.executable = staging_.executable(f.source) || isProgramName(f.target);
      files_.push_back(p);
    }
    for (const auto& s : pkg_.shortcuts) {
      Placement p;
      p.handsetPath = std::string(wceload::kStartMenuFolder) + "\\" + s.name;
      p.content = shortcutText(folder_ + "\\" + s.target);
      shortcuts_.push_back(p);
    }
    for (auto* list : {&files_, &shortcuts_})
      for (auto& p : *list)
        if (!hs::hostPath(p.handsetPath, p.host)) return fail(kRefused, "no host path for " + p.handsetPath);
    return kInstalled;
  }

  // A package places content only, in its own folder: none of its files goes into a folder of the system or of
  // another installed package, none of its files or shortcuts over a file another installed package placed, and
  // it takes over no key but one a package installation made (the platform's own keys are not packages').
  Result guard() {
    HKEY k;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, appKey(pkg_.name).c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
      RegCloseKey(k);
      std::vector<std::string> listed;
      if (!wceload::readUnloadRecord(pkg_.name, listed))
        return fail(kRefused, "the key of " + pkg_.name + " is not a package's");
    }
    for (const auto& [folders, what] : {std::make_pair(systemFolders(), "the system"),
                                        std::make_pair(otherPackagesFolders(pkg_.name), "another package")}) {
      for (const auto& f : folders) {
        // The folder's key and resolved host path, each with a separator after it ("" when it does not exist).
        std::string host, folderKey = wceload::cabKey(f) + "\\", folderReal;
        char real[PATH_MAX];
        if (hs::hostPath(f, host) && realpath(host.c_str(), real)) folderReal = std::string(real) + "/";
        for (const auto& p : files_) {
          std::string key = wceload::cabKey(p.handsetPath), realPath = resolved(p.host);
          if (key.rfind(folderKey, 0) == 0 || (!folderReal.empty() && realPath.rfind(folderReal, 0) == 0))
            return fail(kRefused, p.handsetPath + " lies in a folder of " + what);
        }
      }
    }
    OwnedFiles owned(pkg_.name);
    for (auto* list : {&files_, &shortcuts_})
      for (const auto& p : *list)
        if (owned.has(p.handsetPath, p.host)) return fail(kRefused, p.handsetPath + " belongs to another package");
    return kInstalled;
  }

  Result place(Placer& placer) {
    // The folders themselves must lie in the handset's file system, whatever links it holds.
    std::string fs = hs::fsRoot();
    if (!placer.makeFolder(folderHost_, fs) || !placer.makeFolder(menuHost_, fs))
      return fail(kRefused, "the install folder leaves the handset's file system");
    for (auto& p : files_)
      if (!placer.prepare(p, folderHost_)) return fail(kRefused, "cannot place " + p.handsetPath);
    for (auto& p : shortcuts_)
      if (!placer.prepare(p, menuHost_)) return fail(kRefused, "cannot place " + p.handsetPath);
    return kInstalled;
  }

  Options opt_;
  Staging staging_;
  wceload::Package pkg_;
  std::string folder_, folderHost_, menuHost_, reason_;
  std::vector<Placement> files_, shortcuts_;
  Placement library_;  // the setup library, kept beside the handset's own
};

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  Options opt;
  std::string line = commandLine ? hs::utf16ToUtf8(commandLine) : std::string();
  if (!parseCommandLine(line, opt)) {
    std::fprintf(stderr, "wceload: usage: wceload [/noui] [/nodelete] <CAB file>\n");
    return kBadCommandLine;
  }
  Installer installer(opt);
  Result r = installer.run();
  if (!opt.noUi) {
    std::string text = r == kInstalled ? installer.packageName() + " 설치 완료"
                                       : opt.cab + " 설치 실패: " + installer.reason();
    MessageBoxW(nullptr, hs::utf8ToUtf16(text).c_str(), u"wceload", MB_OK);
  }
  return r;
}
