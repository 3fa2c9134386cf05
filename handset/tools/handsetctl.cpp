// handsetctl: a person's and a test's handle on a handset: create a root, read
// and set its profile and registry, list its windows and processes, start
// programs and boot it.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ctl_commands.h"
#include "handset.h"
#include "internal.h"
#include "region.h"
#include "windows.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: handsetctl [--root DIR] COMMAND ...\n");
  for (const auto& c : ctl::all()) std::fprintf(stderr, "  %-10s %s\n", c.name, c.help);
  std::fprintf(stderr, "KEY is a registry path such as HKLM\\Software\\Morvane\\VARN.\n");
  return 2;
}

std::u16string w(const std::string& s) { return hs::utf8ToUtf16(s); }
std::string u8(const char16_t* s) { return hs::utf16ToUtf8(s); }

bool splitKey(const std::string& path, HKEY& root, std::u16string& sub) {
  size_t sep = path.find('\\');
  std::string head = path.substr(0, sep);
  if (head == "HKLM" || head == "HKEY_LOCAL_MACHINE")
    root = HKEY_LOCAL_MACHINE;
  else if (head == "HKCU" || head == "HKEY_CURRENT_USER")
    root = HKEY_CURRENT_USER;
  else if (head == "HKCR" || head == "HKEY_CLASSES_ROOT")
    root = HKEY_CLASSES_ROOT;
  else
    return false;
  sub = sep == std::string::npos ? u"" : w(path.substr(sep + 1));
  return true;
}

bool setValue(const std::string& key, const std::string& name, const std::string& type, const std::string& data) {
  HKEY root, k;
  std::u16string sub;
  if (!splitKey(key, root, sub)) return false;
  if (RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc;
  std::u16string vn = w(name);
  if (type == "dword") {
    DWORD v = static_cast<DWORD>(std::strtoul(data.c_str(), nullptr, 0));
    rc = RegSetValueExW(k, vn.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  } else if (type == "multi_sz") {
    // Entries separated by '|'.
    std::u16string all;
    size_t start = 0;
    while (start <= data.size()) {
      size_t bar = data.find('|', start);
      if (bar == std::string::npos) bar = data.size();
      all += w(data.substr(start, bar - start));
      all += u'\0';
      start = bar + 1;
    }
    all += u'\0';
    rc = RegSetValueExW(k, vn.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(all.data()),
                        static_cast<DWORD>(all.size() * 2));
  } else if (type == "sz") {
    std::u16string v = w(data);
    rc = RegSetValueExW(k, vn.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                        static_cast<DWORD>((v.size() + 1) * 2));
  } else {
    rc = ERROR_INVALID_PARAMETER;
  }
  RegCloseKey(k);
  return rc == ERROR_SUCCESS;
}

std::string showValue(DWORD type, const std::vector<BYTE>& data) {
  if (type == REG_DWORD && data.size() == 4) {
    DWORD v;
    std::memcpy(&v, data.data(), 4);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u (0x%x)", v, v);
    return buf;
  }
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
    std::u16string s(data.size() / 2, u'\0');
    std::memcpy(&s[0], data.data(), s.size() * 2);
    while (!s.empty() && s.back() == 0) s.pop_back();
    for (auto& c : s)
      if (c == 0) c = u'|';
    return u8(s.c_str());
  }
  std::string hex;
  char buf[4];
  for (BYTE b : data) std::snprintf(buf, sizeof buf, "%02x", b), hex += buf;
  return hex;
}

int regCommand(const std::vector<std::string>& a) {
  if (a.size() < 2) return usage();
  const std::string& op = a[0];
  HKEY root, k;
  std::u16string sub;
  if (!splitKey(a[1], root, sub)) return usage();
  if (op == "set") {
    if (a.size() != 5) return usage();
    if (!setValue(a[1], a[2], a[3], a[4])) {
      std::fprintf(stderr, "handsetctl: cannot set %s %s\n", a[1].c_str(), a[2].c_str());
      return 1;
    }
    return 0;
  }
  if (op == "delete") {
    if (a.size() == 3) {
      if (RegOpenKeyExW(root, sub.c_str(), 0, 0, &k) != ERROR_SUCCESS) return 1;
      LONG rc = RegDeleteValueW(k, w(a[2]).c_str());
      RegCloseKey(k);
      return rc == ERROR_SUCCESS ? 0 : 1;
    }
    return RegDeleteKeyW(root, sub.c_str()) == ERROR_SUCCESS ? 0 : 1;
  }
  if (RegOpenKeyExW(root, sub.c_str(), 0, 0, &k) != ERROR_SUCCESS) {
    std::fprintf(stderr, "handsetctl: no key %s\n", a[1].c_str());
    return 1;
  }
  int rc = 0;
  if (op == "get" && a.size() >= 3) {
    DWORD type = 0, size = 0;
    std::u16string vn = w(a[2]);
    if (RegQueryValueExW(k, vn.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      std::fprintf(stderr, "handsetctl: no value %s\n", a[2].c_str());
      rc = 1;
    } else {
      std::vector<BYTE> data(size);
      RegQueryValueExW(k, vn.c_str(), nullptr, &type, data.data(), &size);
      std::printf("%s\n", showValue(type, data).c_str());
    }
  } else if (op == "list" || op == "get") {
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
      DWORD len = 256;
      if (RegEnumKeyExW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      std::printf("[%s]\n", u8(name).c_str());
    }
    for (DWORD i = 0;; ++i) {
      DWORD len = 256, type = 0, size = 65536;
      std::vector<BYTE> data(size);
      if (RegEnumValueW(k, i, name, &len, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
      data.resize(size);
      std::printf("%s = %s\n", u8(name).c_str(), showValue(type, data).c_str());
    }
  } else {
    rc = usage();
  }
  RegCloseKey(k);
  return rc;
}

void makeDir(const std::string& d, mode_t mode = 0755) {
  std::string cur;
  size_t i = 0;
  while (i != std::string::npos) {
    i = d.find('/', i + 1);
    cur = d.substr(0, i);
    mkdir(cur.c_str(), mode);
  }
  chmod(d.c_str(), mode);
}

// The image's programs and libraries, nine tenths of it, go into the root as
// links to the image's files: no writer writes them in place (the handset's
// file calls give a root its own copy of such a file before anything but
// running and loading it, see ownFile; installers replace files by rename).
// Every other file is a copy of the root's own.
bool installImage(const std::string& image, const std::string& fs) {
  namespace fsys = std::filesystem;
  std::error_code ec;
  if (!fsys::is_directory(image, ec)) return false;
  for (fsys::recursive_directory_iterator it(image, ec), end; !ec && it != end; it.increment(ec)) {
    const fsys::path target = fs / fsys::relative(it->path(), image, ec);
    if (ec) break;
    if (!it->is_symlink(ec) && it->is_directory(ec)) {
      fsys::create_directories(target, ec);
      continue;
    }
    // Whatever stood there goes first: a link written through would reach the image.
    fsys::remove(target, ec);
    if (!ec && it->is_symlink(ec)) {
      fsys::copy_symlink(it->path(), target, ec);
      continue;
    }
    std::string ext = it->path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".exe" && ext != ".dll") {
      fsys::copy_file(it->path(), target, ec);
      continue;
    }
    fsys::create_hard_link(it->path(), target, ec);
    // On another file system than the image's, a copy.
    if (ec) fsys::copy_file(it->path(), target, ec);
  }
  return !ec;
}

// The registry values the handset's CAB installer wrote for the packages of
// the image: each "\Windows\AppMgr\<package>.reg" holds lines of
// KEY<tab>NAME<tab>TYPE<tab>VALUE (the types of `reg set`). Applied at every
// installation, as the installer writes them whenever it installs.
bool applyPackageRecords(const std::string& fs) {
  namespace fsys = std::filesystem;
  std::error_code ec;
  bool ok = true;
  for (const auto& entry : fsys::directory_iterator(fs + "/Windows/AppMgr", ec)) {
    if (entry.path().extension() != ".reg") continue;
    std::FILE* f = std::fopen(entry.path().c_str(), "r");
    if (!f) continue;
    char line[2048];
    while (std::fgets(line, sizeof line, f)) {
      std::string text = line;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (text.empty() || text[0] == '#') continue;
      std::vector<std::string> fields;
      size_t start = 0;
      for (size_t tab; fields.size() < 3 && (tab = text.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(text.substr(start, tab - start));
      fields.push_back(text.substr(start));
      if (fields.size() != 4 || !setValue(fields[0], fields[1], fields[2], fields[3])) {
        std::fprintf(stderr, "handsetctl: %s: bad record %s\n", entry.path().filename().c_str(), text.c_str());
        ok = false;
      }
    }
    std::fclose(f);
  }
  return ok;
}

int create(const std::vector<std::string>& a) {
  const char* root = HsRoot();
  if (!root) {
    std::fprintf(stderr, "handsetctl: no root (use --root or VARN_HANDSET_ROOT)\n");
    return 1;
  }
  std::string r = root, fs = r + "/fs";
  makeDir(r + "/run", 0700);
  // The Start menu's programs folder of the Korean handset, where installed packages put their shortcuts.
  for (const char* d : {"/Windows", "/Windows/시작 메뉴/프로그램", "/My Storage", "/Storage Card", "/VARN"})
    makeDir(fs + d);
  makeDir(fs + "/tmp", 0700);
  for (size_t i = 0; i + 1 < a.size(); ++i)
    if (a[i] == "--image" && !installImage(a[i + 1], fs)) {
      std::fprintf(stderr, "handsetctl: cannot install %s\n", a[i + 1].c_str());
      return 1;
    }
  HKEY k;
  bool fresh = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", 0, 0, &k) != ERROR_SUCCESS;
  if (!fresh) RegCloseKey(k);
  if (fresh) {
    setValue("HKLM\\Software\\Morvane\\VARN", "PATH", "sz", "\\");
    setValue("HKLM\\Software\\Morvane\\VARN", "StoragePath", "sz", "My Storage");
    setValue("HKLM\\System\\StorageManager\\Profiles\\SDMemory", "Folder", "sz", "Storage Card");
    setValue("HKLM\\System\\State\\Phone", "Status", "dword", "0");
    setValue("HKLM\\System\\State\\Phone", "Radio Ready State", "dword", "1");
    setValue("HKLM\\System\\State\\Hardware", "WiFi", "dword", "0");
    // The power manager's time-out: the handset suspends after a minute without input.
    setValue("HKLM\\System\\Power", "Timeout", "dword", "60");
    // The installed platform's library folder is on the loader's path, so the libraries that
    // the system loads by bare file name (the media player's filters) are found where the
    // installation put them; the application manager's folder stays the last entry, as the
    // package's setup leaves it.
    setValue("HKLM\\Loader", "SystemPath", "multi_sz", "\\VARN\\lib\\|\\VARN\\system\\ambroker\\");
    setValue("HKLM\\Software\\Apps\\Morvane PortalView", "InstallDir", "sz", "\\Windows");
  }
  for (size_t i = 0; i + 1 < a.size(); ++i)
    if (a[i] == "--image" && !applyPackageRecords(fs)) return 1;
  std::printf("%s\n", root);
  return 0;
}

int listWindows() {
  hs::RegionHeader* r = hs::region();
  if (!r) return 1;
  std::printf("%-10s %-7s %-24s %-24s %s\n", "HANDLE", "PID", "CLASS", "TITLE", "VISIBLE");
  for (auto& win : r->windows) {
    if (!win.used) continue;
    HWND h = reinterpret_cast<HWND>(&win);
    if (!IsWindow(h)) continue;
    std::printf("0x%08x %-7d %-24s %-24s %s\n", hs::addr32(&win), win.owner.pid, u8(win.cls).c_str(),
                u8(win.title).c_str(), win.visible ? "yes" : "no");
  }
  return 0;
}

int listProcesses() {
  hs::RegionHeader* r = hs::region();
  if (!r) return 1;
  std::printf("%-7s %s\n", "PID", "PROGRAM");
  for (auto& p : r->procs)
    if (p.used && hs::alive(p.id) && p.id.pid != getpid()) std::printf("%-7d %s\n", p.id.pid, p.path);
  return 0;
}

int start(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  std::string cmd;
  for (size_t i = 1; i < a.size(); ++i) cmd += (i > 1 ? " " : "") + a[i];
  std::u16string prog = w(a[0]), line = w(cmd);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(prog.c_str(), line.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
    std::fprintf(stderr, "handsetctl: cannot start %s (error %u)\n", a[0].c_str(), GetLastError());
    return 1;
  }
  std::printf("%u\n", pi.dwProcessId);
  // The program runs on after handsetctl ends; nobody here waits for it.
  return 0;
}

void listInstalled(const std::string& dir, const std::string& shown) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string name = e->d_name, path = dir + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      listInstalled(path, shown + "\\" + name);
    else if (name.size() > 4 && (name.substr(name.size() - 4) == ".exe" || name.substr(name.size() - 4) == ".dll"))
      std::printf("  %s\\%s\n", shown.c_str(), name.c_str());
  }
  closedir(d);
}

int boot() {
  const char* root = HsRoot();
  if (!root) return 1;
  std::printf("handset %s\n", root);
  char model[64];
  HsProfileGet("model", model, sizeof model);
  std::printf("model %s, screen %dx%d\n", model, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  std::printf("installed:\n");
  listInstalled(std::string(root) + "/fs/VARN", "\\VARN");
  // The handset's own message-sending program comes up with the handset.
  const char16_t* sender = u"\\Windows\\msgsend.exe";
  std::string senderHost;
  if (hs::hostPathW(sender, senderHost) && access(senderHost.c_str(), X_OK) == 0 && !FindWindowW(u"APPMGR", u"appmgr")) {
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(sender, u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
      for (int i = 0; i < 50 && !FindWindowW(u"APPMGR", u"appmgr"); ++i) Sleep(100);
  }
  const char16_t* manager = u"\\VARN\\system\\ambroker\\ambroker.exe";
  std::string host;
  if (hs::hostPathW(manager, host) && access(host.c_str(), X_OK) == 0 && !FindWindowW(u"VARNAPPMGR", u"AppMgr")) {
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(manager, u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
      for (int i = 0; i < 50 && !FindWindowW(u"VARNAPPMGR", u"AppMgr"); ++i) Sleep(100);
      std::printf("started the application manager (pid %u)\n", pi.dwProcessId);
    }
  }
  std::printf("running:\n");
  listProcesses();
  std::printf("windows:\n");
  listWindows();
  return 0;
}

// Closes the windows first, so programs leave their loops as on the handset;
// whatever still runs after that is ended.
int stop() {
  hs::RegionHeader* r = hs::region();
  if (!r) return 1;
  for (auto& win : r->windows)
    if (win.used && !win.parent) PostMessageW(reinterpret_cast<HWND>(&win), WM_CLOSE, 0, 0);
  for (int i = 0; i < 30; ++i) {
    bool any = false;
    for (auto& p : r->procs) any |= p.used && p.id.pid != getpid() && hs::alive(p.id);
    if (!any) return 0;
    Sleep(100);
  }
  for (auto& p : r->procs)
    if (p.used && p.id.pid != getpid() && hs::alive(p.id)) {
      std::printf("ending %d %s\n", p.id.pid, p.path);
      kill(p.id.pid, SIGKILL);
    }
  return 0;
}


int profileCommand(const ctl::Args& a) {
  if (a.size() == 1 && a[0] == "list") {
    std::string f = std::string(HsRoot()) + "/profile";
    if (FILE* in = std::fopen(f.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, in)) std::fputs(line, stdout);
      std::fclose(in);
    }
    return 0;
  }
  if (a.size() == 2 && a[0] == "get") {
    char v[512];
    if (HsProfileGet(a[1].c_str(), v, sizeof v) < 0) return 1;
    std::printf("%s\n", v);
    return 0;
  }
  if (a.size() == 3 && a[0] == "set") return HsProfileSet(a[1].c_str(), a[2].c_str()) == 0 ? 0 : 1;
  return usage();
}

ctl::Registration r1({"create", "[--image DIR]  make the root (and install the image into it)", create});
ctl::Registration r2({"profile", "list | get KEY | set KEY VALUE", profileCommand});
ctl::Registration r3({"reg", "get KEY [VALUE] | set KEY VALUE (sz|dword|multi_sz) DATA | list KEY | delete KEY [VALUE]",
                      regCommand});
ctl::Registration r4({"windows", "  the windows of the running programs", [](const ctl::Args&) { return listWindows(); }});
ctl::Registration r5({"processes", "the running programs", [](const ctl::Args&) { return listProcesses(); }});
ctl::Registration r6({"start", "PROGRAM [COMMAND LINE]  start a program by its handset path", start});
ctl::Registration r7({"boot", "  start the application manager and show the handset", [](const ctl::Args&) { return boot(); }});
ctl::Registration r8({"stop", "  close every window and end every program of the handset",
                      [](const ctl::Args&) { return stop(); }});

}  // namespace

// handsetctl runs for a moment, once per command of a script or a test, and the
// sanitizer's leak scan at its exit costs more than the command itself. The
// hook turns the scan off for this process alone: the programs it starts are
// programs of their own, with the leak checks their environment asks for.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace ctl {
static std::vector<Command>& table() {
  static std::vector<Command> t;
  return t;
}
void add(const Command& c) { table().push_back(c); }
const std::vector<Command>& all() { return table(); }
}  // namespace ctl

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  // A root holds the handset's password and phone number: only its owner reads it.
  umask(077);
  if (a.size() >= 2 && a[0] == "--root") {
    std::string dir = a[1];
    makeDir(dir, 0700);
    setenv("VARN_HANDSET_ROOT", dir.c_str(), 1);
    a.erase(a.begin(), a.begin() + 2);
  }
  if (a.empty()) return usage();
  std::string cmd = a[0];
  a.erase(a.begin());
  const char* named = std::getenv("VARN_HANDSET_ROOT");
  if (cmd == "create" && named && *named) makeDir(named, 0700);
  if (!HsRoot()) {
    std::fprintf(stderr, "handsetctl: no handset root (use --root DIR or VARN_HANDSET_ROOT)\n");
    return 1;
  }
  for (const auto& c : ctl::all())
    if (cmd == c.name) return c.run(a);
  return usage();
}
