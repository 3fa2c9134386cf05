// The handset root: where a handset's files, registry and run-time state live,
// how handset paths map onto it, and the handset's profile.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "handset.h"
#include "internal.h"

namespace {

// Never freed: threads of the handset may still ask while the process exits.
std::string& g_root = *new std::string();
std::once_flag g_rootOnce;

void findRoot() {
  const char* env = std::getenv("VARN_HANDSET_ROOT");
  if (!env || !*env) return;
  char real[PATH_MAX];
  if (realpath(env, real)) g_root = real;
}

// Values a profile has until somebody sets them.
const std::map<std::string, std::string>& profileDefaults() {
  // Never freed: threads of the handset may still ask while the process exits.
  static const auto* d = new std::map<std::string, std::string>{
      {"model", "SCH-M710"},      {"platform", "PocketPC"},  {"screen.width", "480"},
      {"screen.height", "800"},   {"screen.depth", "16"},    {"phone.number", "01012345678"},
      {"carrier", "MRX"},         {"network", "up"},         {"wifi", "off"},
      {"roaming", "off"},         {"radio", "on"},           {"timezone", "Asia/Seoul"},
  };
  return *d;
}

std::map<std::string, std::string> readProfile(const std::string& file) {
  std::map<std::string, std::string> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

}  // namespace

namespace hs {

std::string fsRoot() {
  const char* r = HsRoot();
  return r ? std::string(r) + "/fs" : std::string();
}

namespace {

// The names of a host folder by their ASCII-folded form, each the first entry of that form in the listing's order,
// so that a name differing only in case is found without listing the folder on every open. The index holds while
// the folder keeps the identity and change time it had when the index was made: any change by any process moves
// the change time, so another process's creates, renames and deletes are seen at the next lookup.
//
// The file system stamps a change with a coarse clock: a change in the same tick as the stamp an index holds
// leaves the stamp as it was. An index made from a listing counts only when its stamp is older than its listing by
// more than a tick; otherwise the next lookup lists again. A file this process adds is entered into the index
// (with the folder's new stamp) when the index was current just before: a run of creations in one folder then
// costs one listing per many files, not one per file. Such an index cannot see another process's change made in
// the tick of this process's own, so it is listed again after a share of its size in additions.
struct FolderIndex {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec changed = {};
  bool settled = false;  // made from a listing that came more than a tick after the folder's last change
  size_t added = 0;      // files this process entered since the listing
  std::unordered_map<std::string, std::string> names;
};

constexpr int64_t kStampTickNs = 50 * 1000 * 1000;  // more than the coarsest tick file systems stamp with
constexpr size_t kIndexedFolders = 64;
std::atomic<size_t> g_listings{0};

std::mutex& indexLock() {
  static auto* m = new std::mutex;
  return *m;
}

std::unordered_map<std::string, FolderIndex>& folderIndexes() {
  static auto* m = new std::unordered_map<std::string, FolderIndex>;
  return *m;
}

std::string folded(const std::string& name) {
  std::string f = name;
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return f;
}

bool sameStamp(const FolderIndex& index, const struct stat& st) {
  return index.device == st.st_dev && index.inode == st.st_ino && index.changed.tv_sec == st.st_mtim.tv_sec &&
         index.changed.tv_nsec == st.st_mtim.tv_nsec;
}

void setStamp(FolderIndex* index, const struct stat& st) {
  index->device = st.st_dev;
  index->inode = st.st_ino;
  index->changed = st.st_mtim;
}

int64_t nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// How many of its own additions an index takes before the folder is listed again.
size_t additionsBeforeListing(const FolderIndex& index) { return std::max<size_t>(32, index.names.size() / 8); }

bool indexHolds(const FolderIndex& index, const struct stat& st) {
  if (!sameStamp(index, st)) return false;
  if (index.settled) return true;
  // A run of this process's own additions: while they follow each other within a tick. Once the run pauses, a
  // listing settles the index.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return index.added > 0 && index.added < additionsBeforeListing(index) &&
         nanoseconds(now) - nanoseconds(st.st_mtim) <= kStampTickNs;
}

// Lists the folder into the index; `st` is the folder's stamp taken before the listing, so a change while it
// lists moves the stamp and makes the index stale.
bool listFolder(const std::string& dir, const struct stat& st, FolderIndex* index) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  g_listings += 1;
  struct timespec listed;
  clock_gettime(CLOCK_REALTIME, &listed);
  index->names.clear();
  while (struct dirent* e = readdir(d)) index->names.emplace(folded(e->d_name), e->d_name);
  closedir(d);
  setStamp(index, st);
  index->settled = nanoseconds(listed) - nanoseconds(st.st_mtim) > kStampTickNs;
  index->added = 0;
  return true;
}

void splitPath(const std::string& hostFile, std::string* dir, std::string* name) {
  size_t slash = hostFile.rfind('/');
  *dir = slash == std::string::npos ? std::string(".") : hostFile.substr(0, slash);
  *name = slash == std::string::npos ? hostFile : hostFile.substr(slash + 1);
}

}  // namespace

// Finds `name` in the host folder `dir`: the exact name when it exists,
// otherwise the first entry equal to it without regard to ASCII case.
std::string matchComponent(const std::string& dir, const std::string& name) {
  struct stat st;
  std::string exact = dir + "/" + name;
  if (lstat(exact.c_str(), &st) == 0) return name;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return name;
  std::lock_guard<std::mutex> hold(indexLock());
  auto& indexes = folderIndexes();
  auto it = indexes.find(dir);
  if (it == indexes.end() || !indexHolds(it->second, st)) {
    if (it == indexes.end() && indexes.size() >= kIndexedFolders) indexes.clear();
    FolderIndex& index = indexes[dir];
    if (!listFolder(dir, st, &index)) {
      indexes.erase(dir);
      return name;
    }
    it = indexes.find(dir);
  }
  auto found = it->second.names.find(folded(name));
  return found == it->second.names.end() ? name : found->second;
}

size_t folderListings() { return g_listings; }

struct stat folderStamp(const std::string& hostFile) {
  std::string dir, name;
  splitPath(hostFile, &dir, &name);
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) st = {};
  return st;
}

void noteAdded(const std::string& hostFile, const struct stat& before) {
  std::string dir, name;
  splitPath(hostFile, &dir, &name);
  std::lock_guard<std::mutex> hold(indexLock());
  auto it = folderIndexes().find(dir);
  if (it == folderIndexes().end()) return;
  FolderIndex& index = it->second;
  struct stat st;
  // Only an index that was current before the addition may take it; any other is listed again when next asked.
  if (!sameStamp(index, before) || stat(dir.c_str(), &st) != 0) return;
  index.names.emplace(folded(name), name);
  setStamp(&index, st);
  index.settled = false;
  index.added += 1;
}

bool hostPath(const std::string& handsetPath, std::string& out) {
  std::string base = fsRoot();
  if (base.empty()) return false;
  std::string path = handsetPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || path[0] != '/') path = currentFolder() + "/" + path;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {  // never above the handset's own root
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result = base;
  for (const auto& p : parts) result += "/" + matchComponent(result, p);
  out = result;
  return true;
}

}  // namespace hs

extern "C" const char* HsRoot(void) {
  std::call_once(g_rootOnce, findRoot);
  return g_root.empty() ? nullptr : g_root.c_str();
}

extern "C" int HsHostPath(const char* handsetPath, char* out, size_t size) {
  std::string r;
  if (!handsetPath || !out || size == 0 || !hs::hostPath(handsetPath, r) || r.size() + 1 > size) return -1;
  std::memcpy(out, r.c_str(), r.size() + 1);
  return 0;
}

extern "C" int HsHandsetPath(const char* hostPath, char* out, size_t size) {
  std::string base = hs::fsRoot();
  if (base.empty() || !hostPath || !out || size == 0) return -1;
  std::string h = hostPath;
  if (h.compare(0, base.size(), base) != 0 || (h.size() > base.size() && h[base.size()] != '/')) return -1;
  std::string rest = h.substr(base.size());
  if (rest.empty()) rest = "/";
  for (char& c : rest)
    if (c == '/') c = '\\';
  if (rest.size() + 1 > size) return -1;
  std::memcpy(out, rest.c_str(), rest.size() + 1);
  return 0;
}

extern "C" int HsProfileGet(const char* key, char* out, size_t size) {
  if (!key || !out || size == 0) return -1;
  out[0] = 0;
  std::string value;
  bool found = false;
  if (const char* root = HsRoot()) {
    auto values = readProfile(std::string(root) + "/profile");
    auto it = values.find(key);
    if (it != values.end()) value = it->second, found = true;
  }
  if (!found) {
    auto it = profileDefaults().find(key);
    if (it == profileDefaults().end()) return -1;
    value = it->second;
  }
  std::snprintf(out, size, "%s", value.c_str());
  return static_cast<int>(value.size());
}

extern "C" int HsReplaceFile(const char* hostPath, const void* data, size_t size) {
  if (!hostPath || (size && !data)) return -1;
  std::string tmp = std::string(hostPath) + ".new.XXXXXX";
  int fd = mkostemp(&tmp[0], O_CLOEXEC);
  if (fd < 0) return -1;
  bool ok = fchmod(fd, 0600) == 0;  // the root's files are its owner's alone
  const char* bytes = static_cast<const char*>(data);
  for (size_t done = 0; ok && done < size;) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tmp.c_str(), hostPath) == 0;
  if (!ok) unlink(tmp.c_str());
  return ok ? 0 : -1;
}

extern "C" int HsProfileSet(const char* key, const char* value) {
  const char* root = HsRoot();
  if (!root || !key || !*key || !value || std::strpbrk(key, "=\n") || std::strchr(value, '\n')) return -1;
  std::string file = std::string(root) + "/profile";
  std::string lockFile = std::string(root) + "/run/profile.lock";
  mkdir((std::string(root) + "/run").c_str(), 0700);
  int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  flock(fd, LOCK_EX);
  auto values = readProfile(file);
  values[key] = value;
  std::string text;
  for (const auto& kv : values) text += kv.first + "=" + kv.second + "\n";
  int ok = HsReplaceFile(file.c_str(), text.data(), text.size());
  flock(fd, LOCK_UN);
  close(fd);
  return ok;
}

extern "C" FILE* HsFopen(const char* handsetPath, const char* mode) {
  if (!handsetPath || !mode) return nullptr;
  std::string utf8 = hs::narrowToUtf8(handsetPath);
  std::string host;
  if (!hs::hostPath(utf8, host)) return nullptr;
  if (std::strpbrk(mode, "wa+") && !hs::ownFile(host)) return nullptr;
  bool creates = std::strpbrk(mode, "wa") != nullptr;
  struct stat before {};
  if (creates) before = hs::folderStamp(host);
  FILE* file = std::fopen(host.c_str(), mode);
  if (file && creates) hs::noteAdded(host, before);
  return file;
}
