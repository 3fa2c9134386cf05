// The registry file: "K <path>" lines for keys and "V <name> <type> <hex>" for
// their values, names percent-escaped in UTF-8.
#include "registry_store.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "handset.h"
#include "internal.h"
#include "region.h"

namespace hs {
namespace {

std::mutex g_lock;  // this process's cache
// Never freed: the notification thread may read while the process exits.
std::vector<RegKey>& g_cache = *new std::vector<RegKey>();
uint32_t g_cacheSeq = 0;
bool g_cached = false;

std::string escape(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    if (c <= 0x20 || c == '%' || c == 0x7f) {
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out.empty() ? "%" : out;  // a lone % is the empty name
}

std::string unescape(const std::string& s) {
  if (s == "%") return std::string();
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string hex(const std::string& d) {
  static const char* digits = "0123456789abcdef";
  if (d.empty()) return "-";
  std::string out(d.size() * 2, '0');
  for (size_t i = 0; i < d.size(); ++i) {
    auto c = static_cast<unsigned char>(d[i]);
    out[2 * i] = digits[c >> 4];
    out[2 * i + 1] = digits[c & 15];
  }
  return out;
}

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::invalid_argument("not a hex digit");
}

std::string unhex(const std::string& h) {
  std::string out;
  if (h == "-") return out;
  out.resize(h.size() / 2);
  for (size_t i = 0; i + 1 < h.size(); i += 2) out[i / 2] = static_cast<char>(nibble(h[i]) * 16 + nibble(h[i + 1]));
  return out;
}

std::string file() { return std::string(HsRoot()) + "/registry"; }

int lockFile(int how) {
  std::string run = std::string(HsRoot()) + "/run";
  mkdir(run.c_str(), 0700);
  int fd = open((run + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  while (flock(fd, how) != 0) {
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

void unlockFile(int fd) {
  if (fd >= 0) {
    flock(fd, LOCK_UN);
    close(fd);
  }
}

std::vector<RegKey> load() {
  std::vector<RegKey> keys;
  std::ifstream in(file());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    try {
      if (tag == "K") {
        std::string p;
        ls >> p;
        keys.push_back(RegKey{utf8ToUtf16(unescape(p)), {}});
      } else if (tag == "V" && !keys.empty()) {
        std::string n, h;
        uint32_t type = 0;
        ls >> n >> type >> h;
        keys.back().values.push_back(RegValue{utf8ToUtf16(unescape(n)), type, unhex(h)});
      }
    } catch (...) {
      // A damaged line is skipped; the rest of the registry stays usable.
    }
  }
  return keys;
}

// The whole file replaced at once, readable by its owner only.
bool save(const std::vector<RegKey>& keys) {
  std::string text;
  for (const auto& k : keys) {
    text += "K " + escape(utf16ToUtf8(k.path.c_str(), k.path.size())) + "\n";
    for (const auto& v : k.values)
      text += "V " + escape(utf16ToUtf8(v.name.c_str(), v.name.size())) + " " + std::to_string(v.type) + " " +
              hex(v.data) + "\n";
  }
  // Writers hold the registry lock: one temporary name serves them all.
  std::string tmp = file() + ".new";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tmp.c_str(), file().c_str()) == 0;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

uint32_t currentSeq() {
  RegionHeader* r = region();
  return r ? __atomic_load_n(&r->registryVersion, __ATOMIC_SEQ_CST) : 0;
}

// The registry file as it lies now: every save makes a new file. 0 without one.
uint64_t fileIdentity() {
  struct stat st {};
  if (stat(file().c_str(), &st) != 0) return 0;
  uint64_t h = 1469598103934665603ull;
  for (uint64_t part : {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                        static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_mtim.tv_sec),
                        static_cast<uint64_t>(st.st_mtim.tv_nsec)})
    h = (h ^ part) * 1099511628211ull;
  return h | 1;
}

// The cache holds the file of that identity as of that registry version: a
// writer that died after replacing the file but before counting the change
// still leaves a new file, and the cache follows it.
uint64_t g_cacheFile = 0;

void refresh() {
  uint32_t seq = currentSeq();
  uint64_t id = fileIdentity();
  if (g_cached && seq == g_cacheSeq && id == g_cacheFile && id != 0) return;
  g_cache = load();
  g_cacheSeq = seq;
  g_cacheFile = id;
  g_cached = true;
}

// Records a change of every value: watchers look at all of theirs. Holds the region lock.
void noteAllLocked(RegionHeader* r) {
  uint32_t seq = r->registrySeq + 1;
  RegistryChange& c = r->registryLog[seq % kRegistryLog];
  std::memset(&c, 0, sizeof c);
  c.seq = seq;
  c.hash = kRegistryEveryValue;
  __atomic_store_n(&r->registrySeq, seq, __ATOMIC_SEQ_CST);
}

}  // namespace

const char16_t* regRootName(const void* key) {
  switch (reinterpret_cast<uintptr_t>(key)) {
    case 0x80000000u:
      return u"HKCR";
    case 0x80000001u:
      return u"HKCU";
    case 0x80000002u:
      return u"HKLM";
    case 0x80000003u:
      return u"HKU";
    default:
      return nullptr;
  }
}

bool regJoin(const std::u16string& base, const char16_t* sub, std::u16string& out) {
  constexpr size_t kMaxKeyName = 255;
  out = base;
  if (!sub) return true;
  std::u16string part;
  for (const char16_t* p = sub;; ++p) {
    if (*p == u'\\' || *p == 0) {
      if (part.size() > kMaxKeyName) return false;
      if (!part.empty()) out += u"\\" + part;
      part.clear();
      if (!*p) break;
    } else {
      part += *p;
    }
  }
  return true;
}

std::u16string regLower(const std::u16string& s) {
  std::u16string r = s;
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

uint64_t regHash(const std::u16string& keyPath, const std::u16string& valueName) {
  uint64_t h = 1469598103934665603ull;
  for (char16_t c : regLower(keyPath + u"\\\\" + valueName)) h = (h ^ c) * 1099511628211ull;
  return h;
}

void regRead(const std::function<void(const std::vector<RegKey>&)>& fn) {
  if (!HsRoot()) return fn(std::vector<RegKey>());
  std::lock_guard<std::mutex> g(g_lock);
  // Every save makes a new file and counts a version: while neither has changed the cache is the
  // registry, and the shared lock (a folder, a lock file and two locks each time) is only needed
  // to load a file.
  if (!g_cached || currentSeq() != g_cacheSeq || fileIdentity() != g_cacheFile || g_cacheFile == 0) {
    int fd = lockFile(LOCK_SH);
    refresh();
    unlockFile(fd);
  }
  fn(g_cache);
}

RegWriteResult regWrite(const std::function<bool(std::vector<RegKey>&)>& fn, const std::function<void()>& saved) {
  if (!HsRoot()) return RegWriteResult::Failed;
  std::lock_guard<std::mutex> g(g_lock);
  // Without the lock another process's change made meanwhile would be lost.
  int fd = lockFile(LOCK_EX);
  if (fd < 0) return RegWriteResult::Failed;
  g_cache = load();
  g_cached = true;
  RegWriteResult result = RegWriteResult::Unchanged;
  if (fn(g_cache)) {
    if (save(g_cache)) {
      RegionHeader* r = region();
      if (r) __atomic_add_fetch(&r->registryVersion, 1, __ATOMIC_SEQ_CST);
      g_cacheSeq = currentSeq();
      g_cacheFile = fileIdentity();
      if (saved) saved();
      // The file as its watchers were told of it (see regCheckFile).
      if (r) __atomic_store_n(&r->registryFile, g_cacheFile, __ATOMIC_SEQ_CST);
      result = RegWriteResult::Changed;
    } else {
      g_cached = false;  // the cache holds a change the file does not
      result = RegWriteResult::Failed;
    }
  }
  unlockFile(fd);
  return result;
}

void regCheckFile() {
  RegionHeader* r = region();
  if (!r || !HsRoot()) return;
  int fd = lockFile(LOCK_SH | LOCK_NB);  // a writer at work: it tells of its change itself
  if (fd < 0) return;
  uint64_t id = fileIdentity();
  uint64_t known = __atomic_load_n(&r->registryFile, __ATOMIC_SEQ_CST);
  bool lost = false;
  if (id != known && __atomic_compare_exchange_n(&r->registryFile, &known, id, false, __ATOMIC_SEQ_CST,
                                                 __ATOMIC_SEQ_CST))
    lost = known != 0;  // a region that never saw a write learns the file as it is
  unlockFile(fd);
  if (!lost) return;
  __atomic_add_fetch(&r->registryVersion, 1, __ATOMIC_SEQ_CST);
  {
    RegionLock lock;
    noteAllLocked(r);
  }
  futexWakeAll(&r->registrySeq);
}

void regNoteChange(const std::u16string& keyPath, const RegValue* value, const std::u16string& name) {
  RegionHeader* r = region();
  if (!r) return;
  {
    RegionLock lock;
    uint32_t seq = r->registrySeq + 1;
    RegistryChange& c = r->registryLog[seq % kRegistryLog];
    c.seq = seq;
    c.hash = regHash(keyPath, name);
    c.present = value ? 1 : 0;
    c.type = value ? value->type : 0;
    c.size = value ? static_cast<uint32_t>(value->data.size()) : 0;
    if (value && value->data.size() <= sizeof c.data) std::memcpy(c.data, value->data.data(), value->data.size());
    __atomic_store_n(&r->registrySeq, seq, __ATOMIC_SEQ_CST);
  }
  futexWakeAll(&r->registrySeq);
}

}  // namespace hs
