// Registry state values and their change notifications. Each watching process
// has one notification thread; it follows the handset's log of changed values,
// so a change made by any process reaches the callbacks once per change.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "internal.h"
#include "regext.h"
#include "region.h"
#include "registry_store.h"

namespace {

struct Watch {
  HREGNOTIFY handle;
  uint64_t hash;
  std::u16string key, value;
  REGISTRYNOTIFYCALLBACK callback;
  DWORD user;
};

// Never destroyed: the notification thread may look while the process exits. Made in the library's own
// storage, not on the heap, so a library loaded a second time and freed again leaves nothing behind.
template <typename T>
T& immortal() {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* made = new (storage) T();
  return *made;
}

std::mutex g_lock;
std::vector<Watch>& g_watches = immortal<std::vector<Watch>>();
uintptr_t g_nextHandle = 1;
bool g_threadStarted = false;
uint32_t g_seen = 0;
// The watch whose callback the notification thread is running now (null when
// none): closing it waits until the callback has returned, so the caller may
// free what the callback uses.
HREGNOTIFY g_running = nullptr;
std::thread::id g_notifyThread;
std::condition_variable& g_callbackDone = immortal<std::condition_variable>();

std::string readValue(const std::u16string& key, const std::u16string& value) {
  std::string out;
  hs::regRead([&](const std::vector<hs::RegKey>& keys) {
    for (const auto& k : keys) {
      if (hs::regLower(k.path) != hs::regLower(key)) continue;
      for (const auto& v : k.values)
        if (hs::regLower(v.name) == hs::regLower(value)) out = v.data;
    }
  });
  return out;
}

// Runs the callback of one watch unless it was closed meanwhile; closing
// waits for a callback that runs.
void call(const Watch& w, const std::string& data) {
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (std::none_of(g_watches.begin(), g_watches.end(), [&](const Watch& x) { return x.handle == w.handle; }))
      return;
    g_running = w.handle;
  }
  w.callback(w.handle, w.user, reinterpret_cast<const BYTE*>(data.data()), static_cast<UINT>(data.size()));
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_running = nullptr;
  }
  g_callbackDone.notify_all();
}

std::vector<Watch> watchesOf(uint64_t hash) {
  std::lock_guard<std::mutex> g(g_lock);
  std::vector<Watch> hits;
  for (const auto& w : g_watches)
    if (hash == hs::kRegistryEveryValue || w.hash == hash) hits.push_back(w);
  return hits;
}

void notifyLoop() {
  hs::RegionHeader* r = hs::region();
  for (;;) {
    uint32_t now = __atomic_load_n(&r->registrySeq, __ATOMIC_SEQ_CST);
    if (now == g_seen) {
      hs::futexWait(&r->registrySeq, now, 1000);
      if (__atomic_load_n(&r->registrySeq, __ATOMIC_SEQ_CST) == now) hs::regCheckFile();
      continue;
    }
    for (uint32_t s = g_seen + 1; s != now + 1; ++s) {
      hs::RegistryChange change;
      {
        hs::RegionLock lock;
        change = r->registryLog[s % hs::kRegistryLog];
      }
      if (change.seq != s || change.hash == hs::kRegistryEveryValue) {
        // Changes were overwritten before this thread read them (or some
        // were never logged): every watch hears its value as it is now, once,
        // and the changes up to now are done with.
        now = __atomic_load_n(&r->registrySeq, __ATOMIC_SEQ_CST);  // later changes are heard one by one
        for (const auto& w : watchesOf(hs::kRegistryEveryValue)) call(w, readValue(w.key, w.value));
        break;
      }
      for (const auto& w : watchesOf(change.hash)) {
        std::string data;
        if (change.size <= sizeof change.data)
          data.assign(reinterpret_cast<const char*>(change.data), change.present ? change.size : 0);
        else
          data = readValue(w.key, w.value);  // too big for the log: read as it is now
        call(w, data);
      }
    }
    g_seen = now;
  }
}

}  // namespace

extern "C" {

HRESULT RegistryNotifyCallback(HKEY root, LPCWSTR subKey, LPCWSTR valueName, REGISTRYNOTIFYCALLBACK callback,
                               DWORD userData, NOTIFICATIONCONDITION*, HREGNOTIFY* notify) {
  const char16_t* rootText = hs::regRootName(root);
  hs::RegionHeader* r = hs::region();
  if (!rootText || !callback || !notify || !r) return E_INVALIDARG;
  Watch w;
  if (!hs::regJoin(rootText, subKey, w.key)) return E_INVALIDARG;
  w.value = valueName ? valueName : u"";
  w.hash = hs::regHash(w.key, w.value);
  w.callback = callback;
  w.user = userData;
  std::lock_guard<std::mutex> g(g_lock);
  w.handle = reinterpret_cast<HREGNOTIFY>(g_nextHandle++);
  g_watches.push_back(w);
  if (!g_threadStarted) {
    g_seen = __atomic_load_n(&r->registrySeq, __ATOMIC_SEQ_CST);
    std::thread t(notifyLoop);
    g_notifyThread = t.get_id();
    t.detach();
    g_threadStarted = true;
  }
  *notify = w.handle;
  return S_OK;
}

HRESULT RegistryCloseNotification(HREGNOTIFY notify) {
  std::unique_lock<std::mutex> g(g_lock);
  auto it = std::find_if(g_watches.begin(), g_watches.end(), [&](const Watch& w) { return w.handle == notify; });
  if (it == g_watches.end()) return E_INVALIDARG;
  g_watches.erase(it);
  // A callback of this watch that is running ends before the close returns;
  // closed from inside that callback, it ends after.
  if (std::this_thread::get_id() != g_notifyThread) g_callbackDone.wait(g, [&] { return g_running != notify; });
  return S_OK;
}

HRESULT RegistryGetDWORD(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD* data) {
  if (!data) return E_INVALIDARG;
  HKEY key;
  LONG rc = RegOpenKeyExW(root, subKey, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  DWORD type = 0, size = sizeof(DWORD);
  rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (rc == ERROR_SUCCESS && type != REG_DWORD) rc = ERROR_INVALID_PARAMETER;
  return HRESULT_FROM_WIN32(rc);
}

HRESULT RegistrySetDWORD(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD data) {
  HKEY key;
  LONG rc = RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  rc = RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(key);
  return HRESULT_FROM_WIN32(rc);
}

HRESULT RegistryGetString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPWSTR data, UINT chars) {
  if (!data || !chars) return E_INVALIDARG;
  HKEY key;
  LONG rc = RegOpenKeyExW(root, subKey, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  DWORD type = 0, size = chars * sizeof(WCHAR);
  rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (rc == ERROR_SUCCESS) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      data[0] = 0;  // the bytes of another type were copied in: give no text
      return E_INVALIDARG;
    }
    data[std::min<size_t>(size / sizeof(WCHAR), chars - 1)] = 0;
  }
  return HRESULT_FROM_WIN32(rc);
}

HRESULT RegistrySetString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR data) {
  if (!data) return E_INVALIDARG;
  HKEY key;
  LONG rc = RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  rc = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                      static_cast<DWORD>((hs::u16len(data) + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return HRESULT_FROM_WIN32(rc);
}

}  // extern "C"
