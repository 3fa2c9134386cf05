// Library handlers: a target that is a library is loaded into the requester
// and kept, a few at a time, while its requests are open.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "appmgr_client.h"
#include "client_state.h"
#include "collaboration_internal.h"
#include "varn_process.h"
#include "varn_window.h"

namespace collab {

namespace {

using appmgr::CollaborationRecord;

constexpr int kMaxLibraries = 5;
constexpr uint32_t kLibraryRequestEvent = 262;

// A loaded library handler. It is in use while any request handed to it is
// open: such an entry is never released, so its code stays loaded while the
// handler works and until its close call has returned.
struct LibraryEntry {
  std::vector<int32_t> ids;  // the open requests, oldest first
  void* module;
  CollaborationRecord head;
  bool inUse() const { return !ids.empty(); }
};

std::mutex g_lock;  // the library entries
std::vector<LibraryEntry> g_libraries;

LibraryEntry* libraryFor(const char* targetAppId) {
  for (LibraryEntry& e : g_libraries)
    if (std::strncmp(e.head.targetAppId, targetAppId, appmgr::kAppIdSize) == 0) return &e;
  return nullptr;
}

LibraryEntry* libraryById(int32_t id) {
  for (LibraryEntry& e : g_libraries)
    for (int32_t open : e.ids)
      if (open == id) return &e;
  return nullptr;
}

// The request is no longer open on its library's entry.
void closeLibraryRequest(int32_t id) {
  std::lock_guard<std::mutex> g(g_lock);
  if (LibraryEntry* e = libraryById(id))
    for (auto it = e->ids.begin(); it != e->ids.end(); ++it)
      if (*it == id) {
        e->ids.erase(it);
        return;
      }
}

// Libraries not in use are released until fewer than the limit remain.
void evictLibraries() {
  for (auto it = g_libraries.begin(); it != g_libraries.end() && g_libraries.size() >= kMaxLibraries;) {
    if (it->inUse()) {
      ++it;
      continue;
    }
    TKNL_FreeLibrary(it->module);
    it = g_libraries.erase(it);
  }
}

}  // namespace

int sendToLibrary(std::vector<uint8_t>& record) {
  CollaborationRecord& h = requestHead(record);
  void* module = nullptr;
  {
    // A loaded handler is taken for this request at once, so that no other
    // thread releases it while it is being called.
    std::lock_guard<std::mutex> g(g_lock);
    if (LibraryEntry* e = libraryFor(h.targetAppId)) {
      module = e->module;
      e->ids.push_back(h.requestId);
    }
  }
  bool loaded = false;
  if (!module) {
    module = TKNL_LoadLibrary(h.targetAppId);
    loaded = module != nullptr;
  }
  auto giveUp = [&] {
    if (loaded)
      TKNL_FreeLibrary(module);
    else if (module)
      closeLibraryRequest(h.requestId);
  };
  auto init = reinterpret_cast<TCLB_DllInit>(module ? TKNL_GetProcAddress(module, "TCLB_dllInit") : nullptr);
  if (!init) {
    giveUp();
    return VARN_FAILURE;
  }
  init();
  int answer = exchangeInt(-1, appmgr::kRequestCollaborationDL, record.data(), static_cast<int>(record.size()));
  if (answer != 1) {
    giveUp();
    return answer;
  }
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (LibraryEntry* e = loaded ? nullptr : libraryById(h.requestId)) {
      e->head = h;
    } else {
      evictLibraries();
      g_libraries.push_back(LibraryEntry{{h.requestId}, module, h});
    }
  }
  // The program learns of the request through its own queue; the event window is where the rest of its
  // manager notices arrive too.
  TWIN_PostMessage(static_cast<TWIN_Handle>(reinterpret_cast<uintptr_t>(appmgrEventWindow())), kLibraryRequestEvent,
                   h.requestId, 0);
  return answer;
}

int completeLibraryRequest(int32_t id, int32_t result) {
  int local = VARN_SUCCESS;
  void* module = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    LibraryEntry* e = libraryById(id);
    if (e)
      module = e->module;
    else
      local = VARN_ERR_NOT_FOUND;
  }
  if (module) {
    dispatchCompletion(id, result);
    auto close = reinterpret_cast<TCLB_DllClose>(TKNL_GetProcAddress(module, "TCLB_dllClose"));
    if (close)
      close();
    else
      local = VARN_FAILURE;
    // Only now may the handler be released.
    closeLibraryRequest(id);
  }
  return local;
}

}  // namespace collab
