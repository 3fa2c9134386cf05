// Registry calls over the shared registry store: keys opened and created by
// path, typed values queried, set, enumerated and deleted.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "ce_registry.h"
#include "internal.h"
#include "registry_store.h"

namespace {

// Implements the registry calls on top of hs::regRead and hs::regWrite. An opened key is a heap
// KeyHandle holding its full path, listed in g_keys so that pathOf can reject handles it never
// gave out, while the four predefined roots resolve to their names through regRootName. The store
// is a flat list of keys by full path, so children are found by prefix. Names are compared after
// regLower. Writes run inside regWrite on a freshly loaded list, and a write that saved a change
// calls regNoteChange for the watchers.
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxValueData = 1 << 20;
// The whole registry, names and data: every write saves all of it under the
// handset-wide lock, so it stays small.
constexpr size_t kMaxRegistryBytes = 4u << 20;

// path keeps the casing the caller gave when opening or creating; lookups lowercase it each time.
struct KeyHandle {
  std::u16string path;  // "HKLM\Software\Morvane"
};

// g_lock guards g_keys only; the store has its own process and file locks.
std::mutex g_lock;
std::set<KeyHandle*> g_keys;

// The path of an open key, or false for a handle that is not one.
bool pathOf(HKEY key, std::u16string& out) {
  // Roots are never in g_keys, so they need no lookup and RegCloseKey frees nothing for them.
  if (const char16_t* r = hs::regRootName(key)) {
    out = r;
    return true;
  }
  std::lock_guard<std::mutex> g(g_lock);
  auto* k = reinterpret_cast<KeyHandle*>(key);
  // Membership is checked before dereferencing, so a closed or never-returned handle yields false
  // instead of a read through it.
  if (!g_keys.count(k)) return false;
  out = k->path;
  return true;
}

// regJoin fails only when one backslash-separated part exceeds 255 characters. Empty parts are
// dropped, so base "HKLM" with "A", two backslashes, "B" gives "HKLM\A\B". A null sub returns the
// base.
LONG join(const std::u16string& base, LPCWSTR sub, std::u16string& out) {
  return hs::regJoin(base, sub, out) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// lower must already be lowercased. A path without a backslash is a root, which counts as existing
// with no RegKey entry.
bool keyExists(const std::vector<hs::RegKey>& keys, const std::u16string& lower) {
  if (lower.find(u'\\') == std::u16string::npos) return true;  // the roots always exist
  for (const auto& k : keys)
    if (hs::regLower(k.path) == lower) return true;
  return false;
}

// The handle lives until RegCloseKey erases and deletes it.
HKEY newKey(const std::u16string& path) {
  auto* k = new KeyHandle{path};
  std::lock_guard<std::mutex> g(g_lock);
  g_keys.insert(k);
  return reinterpret_cast<HKEY>(k);
}

// Deeper keys contribute their first segment, so "HKLM\A\B\C" under "HKLM\A" yields "B" even
// without an entry for "HKLM\A\B". Duplicates, compared case-insensitively, keep the first casing
// seen, and the order follows the store's list.
std::vector<std::u16string> childrenOf(const std::vector<hs::RegKey>& keys, const std::u16string& path) {
  std::u16string prefix = hs::regLower(path) + u"\\";
  std::vector<std::u16string> names;
  for (const auto& k : keys) {
    std::u16string l = hs::regLower(k.path);
    if (l.compare(0, prefix.size(), prefix) != 0) continue;
    std::u16string rest = k.path.substr(prefix.size());
    size_t sep = rest.find(u'\\');
    std::u16string name = rest.substr(0, sep);
    bool seen = false;
    for (const auto& n : names) seen |= hs::regLower(n) == hs::regLower(name);
    if (!seen) names.push_back(name);
  }
  return names;
}

// A null name maps to the empty string, the default value, which the store file writes as a lone
// "%".
std::u16string valueKey(LPCWSTR name) { return name ? std::u16string(name) : std::u16string(); }

// A name the registry file cannot hold as it is: a surrogate without its pair.
bool hasLoneSurrogate(const char16_t* s) {
  // A high unit followed by a low unit is skipped as a pair. Any other surrogate unit, such as
  // 0xD800 followed by 'A', is lone. A null string returns false.
  for (; s && *s; ++s) {
    if (*s >= 0xD800 && *s <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
      ++s;
      continue;
    }
    if (*s >= 0xD800 && *s <= 0xDFFF) return true;
  }
  return false;
}

// Counts two bytes per UTF-16 unit of every key path and value name, plus the raw data bytes; this
// is the figure compared with kMaxRegistryBytes.
size_t registryBytes(const std::vector<hs::RegKey>& keys) {
  size_t total = 0;
  for (const auto& k : keys) {
    total += k.path.size() * 2;
    for (const auto& v : k.values) total += v.name.size() * 2 + v.data.size();
  }
  return total;
}

}  // namespace

extern "C" {

// *result is nulled before the handle check, so every failure after it leaves a null handle.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, DWORD, HKEY* result) {
  std::u16string base, path;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!pathOf(key, base)) return ERROR_INVALID_HANDLE;
  if (LONG rc = join(base, subKey, path)) return rc;
  bool exists = false;
  hs::regRead([&](const std::vector<hs::RegKey>& keys) { exists = keyExists(keys, hs::regLower(path)); });
  if (!exists) return ERROR_FILE_NOT_FOUND;
  *result = newKey(path);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, HKEY* result,
                     DWORD* disposition) {
  std::u16string base, path;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!pathOf(key, base)) return ERROR_INVALID_HANDLE;
  if (LONG rc = join(base, subKey, path)) return rc;
  if (hasLoneSurrogate(path.c_str())) return ERROR_INVALID_PARAMETER;
  LONG full = ERROR_SUCCESS;
  hs::RegWriteResult created = hs::regWrite([&](std::vector<hs::RegKey>& keys) {
    // Returning false makes regWrite report Unchanged without saving, and full carries the quota
    // error out.
    if (registryBytes(keys) + path.size() * 2 > kMaxRegistryBytes) {
      full = ERROR_NOT_ENOUGH_QUOTA;
      return false;
    }
    // Every missing key on the way is made too.
    std::vector<std::u16string> chain;
    // For "HKLM\A\B" the chain is "HKLM", "HKLM\A", "HKLM\A\B". The root is skipped below because
    // it has no backslash.
    for (size_t pos = path.find(u'\\'); pos != std::u16string::npos; pos = path.find(u'\\', pos + 1))
      chain.push_back(path.substr(0, pos));
    chain.push_back(path);
    bool any = false;
    for (const auto& c : chain) {
      if (c.find(u'\\') == std::u16string::npos || keyExists(keys, hs::regLower(c))) continue;
      keys.push_back(hs::RegKey{c, {}});
      any = true;
    }
    // any decides whether regWrite saves. The disposition is REG_CREATED_NEW_KEY when any key on
    // the chain was added.
    return any;
  });
  // Failed means no handset root, no file lock or a failed save. Quota is checked next because it
  // comes back as Unchanged.
  if (created == hs::RegWriteResult::Failed) return ERROR_ACCESS_DENIED;
  if (full) return full;
  if (disposition)
    *disposition = created == hs::RegWriteResult::Changed ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = newKey(path);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (hs::regRootName(key)) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> g(g_lock);
  auto* k = reinterpret_cast<KeyHandle*>(key);
  if (!g_keys.erase(k)) return ERROR_INVALID_HANDLE;
  delete k;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  std::u16string path;
  if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
  // A null data pointer with a size pointer asks only for the size and type.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (name && hs::u16len(name) > kMaxValueName) return ERROR_INVALID_PARAMETER;
  LONG rc = ERROR_FILE_NOT_FOUND;
  std::u16string lowerPath = hs::regLower(path), lowerName = hs::regLower(valueKey(name));
  hs::regRead([&](const std::vector<hs::RegKey>& keys) {
    for (const auto& k : keys) {
      if (hs::regLower(k.path) != lowerPath) continue;
      for (const auto& v : k.values) {
        if (hs::regLower(v.name) != lowerName) continue;
        if (type) *type = v.type;
        DWORD need = static_cast<DWORD>(v.data.size());
        // A 10-byte value with *size 4 sets *size to 10 and returns ERROR_MORE_DATA, copying no
        // data; *type is already written.
        if (data && *size < need) {
          *size = need;
          rc = ERROR_MORE_DATA;
          return;
        }
        if (data) std::memcpy(data, v.data.data(), need);
        if (size) *size = need;
        rc = ERROR_SUCCESS;
        return;
      }
    }
  });
  return rc;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::u16string path;
  if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
  // REG_DWORD data must be exactly 4 bytes. A null data pointer is accepted only with size 0.
  if ((!data && size) || size > kMaxValueData || (name && hs::u16len(name) > kMaxValueName) ||
      (type == REG_DWORD && size != 4) || hasLoneSurrogate(name))
    return ERROR_INVALID_PARAMETER;
  if (path.find(u'\\') == std::u16string::npos) return ERROR_ACCESS_DENIED;  // not on a root itself
  std::u16string lowerPath = hs::regLower(path), vname = valueKey(name), lowerName = hs::regLower(vname);
  // nv owns a copy of the bytes, used both for the store and for the change record sent to
  // watchers.
  hs::RegValue nv{vname, type, std::string(reinterpret_cast<const char*>(data), data ? size : 0)};
  LONG rc = ERROR_SUCCESS;
  std::u16string keyPath;
  auto written = hs::regWrite(
      [&](std::vector<hs::RegKey>& keys) {
        size_t total = registryBytes(keys);
        for (auto& k : keys) {
          if (hs::regLower(k.path) != lowerPath) continue;
          // keyPath takes the stored casing for the notification; regHash lowercases it anyway.
          keyPath = k.path;
          for (auto& v : k.values) {
            if (hs::regLower(v.name) != lowerName) continue;
            // Replacing counts only the size difference of the data, since the name is already
            // counted.
            if (total - v.data.size() + nv.data.size() > kMaxRegistryBytes) {
              rc = ERROR_NOT_ENOUGH_QUOTA;
              return false;
            }
            // An identical rewrite returns false: regWrite then neither saves nor notifies, and rc
            // stays ERROR_SUCCESS.
            bool changed = v.type != nv.type || v.data != nv.data;
            v.type = nv.type;
            v.data = nv.data;
            return changed;
          }
          if (total + vname.size() * 2 + nv.data.size() > kMaxRegistryBytes) {
            rc = ERROR_NOT_ENOUGH_QUOTA;
            return false;
          }
          k.values.push_back(nv);
          return true;
        }
        rc = ERROR_FILE_NOT_FOUND;  // deleted meanwhile
        return false;
      },
      [&] { hs::regNoteChange(keyPath, &nv, vname); });
  return written == hs::RegWriteResult::Failed ? ERROR_ACCESS_DENIED : rc;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  std::u16string path;
  if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
  std::u16string lowerPath = hs::regLower(path), lowerName = hs::regLower(valueKey(name));
  std::u16string keyPath, vname;
  auto removed = hs::regWrite(
      [&](std::vector<hs::RegKey>& keys) {
        for (auto& k : keys) {
          if (hs::regLower(k.path) != lowerPath) continue;
          for (auto it = k.values.begin(); it != k.values.end(); ++it) {
            if (hs::regLower(it->name) != lowerName) continue;
            keyPath = k.path;
            vname = it->name;
            // Only the first case-insensitive match is removed. The null value in the notice tells
            // watchers the value is absent.
            k.values.erase(it);
            return true;
          }
        }
        return false;
      },
      [&] { hs::regNoteChange(keyPath, nullptr, vname); });
  if (removed == hs::RegWriteResult::Failed) return ERROR_ACCESS_DENIED;
  return removed == hs::RegWriteResult::Changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  std::u16string base, path;
  if (!pathOf(key, base)) return ERROR_INVALID_HANDLE;
  // A sub key is required, so the key named by the handle itself is never deleted through an empty
  // one.
  if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  if (LONG rc = join(base, subKey, path)) return rc;
  std::u16string lower = hs::regLower(path);
  std::vector<std::pair<std::u16string, std::u16string>> gone;  // key path, value name
  auto removed = hs::regWrite(
      [&](std::vector<hs::RegKey>& keys) {
        size_t before = keys.size();
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](const hs::RegKey& k) {
                                    std::u16string l = hs::regLower(k.path);
                                    // The prefix includes the backslash, so deleting "HKLM\A"
                                    // removes "HKLM\A\B" but not "HKLM\Ab".
                                    bool under = l == lower || l.compare(0, lower.size() + 1, lower + u"\\") == 0;
                                    if (under)
                                      for (const auto& v : k.values) gone.emplace_back(k.path, v.name);
                                    return under;
                                  }),
                   keys.end());
        return keys.size() != before;
      },
      [&] {
        // The watchers of every value that went with the keys hear it is gone.
        for (const auto& g : gone) hs::regNoteChange(g.first, nullptr, g.second);
      });
  if (removed == hs::RegWriteResult::Failed) return ERROR_ACCESS_DENIED;
  return removed == hs::RegWriteResult::Changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLen, DWORD*, LPWSTR, DWORD*, FILETIME*) {
  std::u16string path;
  if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
  if (!name || !nameLen) return ERROR_INVALID_PARAMETER;
  LONG rc = ERROR_NO_MORE_ITEMS;
  hs::regRead([&](const std::vector<hs::RegKey>& keys) {
    auto names = childrenOf(keys, path);
    if (index >= names.size()) return;
    const auto& n = names[index];
    // Sizes are in characters including the terminator. A child "Run" needs *nameLen of at least 4
    // and returns 3.
    if (*nameLen < n.size() + 1) {
      rc = ERROR_MORE_DATA;
      return;
    }
    hs::u16copy(name, *nameLen, n.c_str());
    *nameLen = static_cast<DWORD>(n.size());
    rc = ERROR_SUCCESS;
  });
  return rc;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLen, DWORD*, DWORD* type, BYTE* data,
                   DWORD* dataLen) {
  std::u16string path;
  if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
  if (!name || !nameLen || (data && !dataLen)) return ERROR_INVALID_PARAMETER;
  LONG rc = ERROR_NO_MORE_ITEMS;
  std::u16string lower = hs::regLower(path);
  hs::regRead([&](const std::vector<hs::RegKey>& keys) {
    for (const auto& k : keys) {
      if (hs::regLower(k.path) != lower) continue;
      if (index >= k.values.size()) return;
      const auto& v = k.values[index];
      // Both the name and the data must fit, or nothing is written, not even the needed sizes. A
      // missing key gives ERROR_NO_MORE_ITEMS.
      if (*nameLen < v.name.size() + 1 || (data && *dataLen < v.data.size())) {
        rc = ERROR_MORE_DATA;
        return;
      }
      hs::u16copy(name, *nameLen, v.name.c_str());
      *nameLen = static_cast<DWORD>(v.name.size());
      if (type) *type = v.type;
      if (data) std::memcpy(data, v.data.data(), v.data.size());
      if (dataLen) *dataLen = static_cast<DWORD>(v.data.size());
      rc = ERROR_SUCCESS;
      return;
    }
  });
  return rc;
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR, DWORD* clsLen, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* maxClassLen,
                      DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen, DWORD*, FILETIME* lastWrite) {
  std::u16string path;
  if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
  DWORD keys = 0, longestKey = 0, count = 0, longestName = 0, longestValue = 0;
  std::u16string lower = hs::regLower(path);
  hs::regRead([&](const std::vector<hs::RegKey>& all) {
    for (const auto& n : childrenOf(all, path)) {
      ++keys;
      longestKey = std::max(longestKey, static_cast<DWORD>(n.size()));
    }
    for (const auto& k : all) {
      if (hs::regLower(k.path) != lower) continue;
      for (const auto& v : k.values) {
        ++count;
        longestName = std::max(longestName, static_cast<DWORD>(v.name.size()));
        longestValue = std::max(longestValue, static_cast<DWORD>(v.data.size()));
      }
      // Only the first entry with this path is counted. A key missing from the store still returns
      // success with zeros.
      break;
    }
  });
  // Class names and write times are not stored, so zero is reported for both.
  if (clsLen) *clsLen = 0;
  if (subKeys) *subKeys = keys;
  if (maxSubKeyLen) *maxSubKeyLen = longestKey;
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = count;
  if (maxValueNameLen) *maxValueNameLen = longestName;
  if (maxValueLen) *maxValueLen = longestValue;
  if (lastWrite) *lastWrite = FILETIME{};
  return ERROR_SUCCESS;
}

// Every successful write has already saved the whole file inside regWrite, so flushing only
// validates the handle.
LONG RegFlushKey(HKEY key) {
  std::u16string path;
  return pathOf(key, path) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
