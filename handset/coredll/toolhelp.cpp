// Which processes belong to this handset, and snapshots of them (toolhelp). A process belongs to the handset
// when it is in the handset's process table or when it was started in the handset's root (its environment
// names the root): a program just started may not have joined the table yet.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "handles.h"
#include "handset.h"
#include "internal.h"
#include "region.h"
#include "tlhelp32.h"

namespace hs {
namespace {

// Matched against the start of each NUL-separated environment entry; sizeof minus one leaves out
// the array's terminating NUL.
constexpr char kRootVariable[] = "VARN_HANDSET_ROOT=";

// Whether the process was started with this handset's root in its environment.
bool startedInRoot(int pid, const char* root) {
  std::string file = "/proc/" + std::to_string(pid) + "/environ";
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string env;
  char buf[4096];
  // Stops appending once the text reaches 1 MiB, so an oversized environment is cut short and
  // later entries are never seen.
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0 && env.size() < (1u << 20);) env.append(buf, n);
  close(fd);
  const size_t prefix = sizeof kRootVariable - 1;
  // Only the first entry with the prefix decides. Its value counts when it equals root exactly or
  // when realpath resolves it to root: "/data/hs/" matches a root of "/data/hs".
  for (size_t at = 0; at < env.size();) {
    size_t end = env.find('\0', at);
    if (end == std::string::npos) end = env.size();
    if (env.compare(at, prefix, kRootVariable) == 0) {
      std::string value = env.substr(at + prefix, end - at - prefix);
      if (value == root) return true;
      char real[PATH_MAX];
      return realpath(value.c_str(), real) && std::strcmp(real, root) == 0;
    }
    at = end + 1;
  }
  return false;
}

std::string programPath(int pid) {
  char exe[PATH_MAX];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  // readlink does not end the text with a NUL, so one byte is kept free and the end is written at
  // n.
  ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
  if (n <= 0) return std::string();
  exe[n] = 0;
  char path[1024];
  // The handset's own name for the program is preferred; failing that, only the base name after
  // the last slash is returned.
  if (HsHandsetPath(exe, path, sizeof path) == 0) return path;
  const char* base = std::strrchr(exe, '/');
  return base ? base + 1 : exe;
}

bool inTable(int pid) {
  RegionHeader* r = region();
  if (!r) return false;
  Liveness live;
  // Liveness is set up before the lock is taken; the lock is held for the whole scan of the table.
  RegionLock lock;
  for (const auto& p : r->procs)
    if (p.used && p.id.pid == pid && live(p.id)) return true;
  return false;
}

struct SnapshotObj : HandleObj {
  SnapshotObj() : HandleObj(Kind::Snapshot) {}
  std::vector<HandsetProcess> entries;
  // Cursor into entries; the list itself is fixed when the snapshot is made.
  size_t next = 0;
};

// Checks run in this order: handle kind, then entry size, then the end of the list. Only the pid
// and szExeFile are written. The name is the text after the last slash or backslash, so
// "\Windows\app.exe" gives "app.exe".
BOOL fillEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first) {
  Held<SnapshotObj> s(snapshot, Kind::Snapshot);
  if (!s) {
    setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
    setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (first) s->next = 0;
  if (s->next >= s->entries.size()) {
    setError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const HandsetProcess& p = s->entries[s->next++];
  size_t slash = p.path.find_last_of("\\/");
  std::u16string name = utf8ToUtf16(slash == std::string::npos ? p.path : p.path.substr(slash + 1));
  entry->th32ProcessID = static_cast<DWORD>(p.pid);
  u16copy(entry->szExeFile, MAX_PATH, name.c_str());
  return TRUE;
}

}  // namespace

std::vector<HandsetProcess> handsetProcesses() {
  std::vector<HandsetProcess> out;
  const char* root = HsRoot();
  // Without a root nothing belongs to the handset, not even the table's processes.
  if (!root) return out;
  if (RegionHeader* r = region()) {
    Liveness live;
    RegionLock lock;
    for (const auto& p : r->procs)
      if (p.used && live(p.id)) out.push_back(HandsetProcess{p.id.pid, p.path});
  }
  DIR* d = opendir("/proc");
  if (!d) return out;
  while (struct dirent* e = readdir(d)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    // Skips names that are not plain positive numbers, such as "self".
    if (!end || *end || pid <= 0) continue;
    bool listed = false;
    for (const auto& p : out) listed |= p.pid == pid;
    // A pid already taken from the table is not read again from /proc.
    if (listed || !processStart(static_cast<int>(pid)) || !startedInRoot(static_cast<int>(pid), root)) continue;
    std::string path = programPath(static_cast<int>(pid));
    if (!path.empty()) out.push_back(HandsetProcess{static_cast<int>(pid), path});
  }
  closedir(d);
  return out;
}

bool isHandsetProcess(int pid) {
  const char* root = HsRoot();
  if (!root || pid <= 0) return false;
  // The calling process always belongs, even before it joins the table.
  if (pid == getpid()) return true;
  return inTable(pid) || (processStart(pid) && startedInRoot(pid, root));
}

}  // namespace hs

extern "C" {

// The second argument is ignored; the process list is taken once here and does not change as the
// handle is walked.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (!(flags & TH32CS_SNAPPROCESS)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto* s = new hs::SnapshotObj();
  s->entries = hs::handsetProcesses();
  return hs::newHandle(s);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return hs::fillEntry(snapshot, entry, true); }

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return hs::fillEntry(snapshot, entry, false); }

BOOL CloseToolhelp32Snapshot(HANDLE snapshot) {
  // Only snapshot handles are closed here; a handle of another kind fails with
  // ERROR_INVALID_HANDLE.
  if (!hs::lookupAs<hs::SnapshotObj>(snapshot, hs::Kind::Snapshot)) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return hs::closeHandle(snapshot) ? TRUE : FALSE;
}

}  // extern "C"
