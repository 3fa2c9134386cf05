// Blocks of the shared region handed to client processes for their window objects, bounded per process.
//
// The manager remembers each block it handed out with the allocation's tag
// (cebase), so it can tell a block the client still holds from one the client
// freed itself, even when a later allocation took the same address. When a
// process goes, its platform window objects are released first (they may be
// linked into the handset-wide window list), then whatever it still holds.
#include "shared_blocks.h"

#include <cstdint>
#include <map>
#include <vector>

#include "appmgr_log.h"
#include "cebase.h"
#include "process_registry.h"
#include "windows.h"

namespace ambroker {
namespace {

struct Grant {
  int block;
  uint32_t tag;
  int size;
};

std::map<int, std::vector<Grant>> g_held;      // by process id, while its record lives
std::map<int, std::vector<Grant>> g_departed;  // records gone, processes not yet ended

// Forgets the blocks the process freed itself.
std::vector<Grant>& live(int pid) {
  std::vector<Grant>& grants = g_held[pid];
  std::vector<Grant> kept;
  for (const Grant& g : grants)
    if (xcesharedtag(g.block) == g.tag) kept.push_back(g);
  grants.swap(kept);
  return grants;
}

bool ended(int pid) {
  HANDLE process = OpenProcess(0, FALSE, static_cast<DWORD>(pid));
  if (!process) return true;
  bool gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return gone;
}

int freeAll(const std::vector<Grant>& grants) {
  int freed = 0;
  for (const Grant& g : grants) freed += xcefreesharedtagged(g.block, g.tag);
  return freed;
}

}  // namespace

int sharedBlocksGrant(int pid, int size) {
  if (pid <= 0 || size <= 0 || size > kSharedBlockMax) {
    AMS_LOG(kLogAny, "shared block of %d bytes refused to pid %d\n", size, pid);
    return -1;
  }
  std::vector<Grant>& grants = live(pid);
  int bytes = 0;
  for (const Grant& g : grants) bytes += g.size;
  if (static_cast<int>(grants.size()) >= kSharedBlocksPerProcess || bytes + size > kSharedBytesPerProcess) {
    AMS_LOG(kLogAny, "shared block of %d bytes refused to pid %d: it holds %d blocks (%d bytes)\n", size, pid,
            static_cast<int>(grants.size()), bytes);
    return -1;
  }
  int block = allocsharedmemory(size);
  if (block <= 0) return -1;
  grants.push_back(Grant{block, xcesharedtag(block), size});
  return block;
}

int sharedBlocksHeld(int pid) {
  auto it = g_held.find(pid);
  return it == g_held.end() ? 0 : static_cast<int>(live(pid).size());
}

void sharedBlocksProcessGone(int pid) {
  auto it = g_held.find(pid);
  if (it == g_held.end()) return;
  std::vector<Grant> grants = std::move(it->second);
  g_held.erase(it);
  if (grants.empty()) return;
  std::vector<Grant>& departed = g_departed[pid];
  departed.insert(departed.end(), grants.begin(), grants.end());
  sharedBlocksSweep();
}

int sharedBlocksSweep() {
  int freed = 0;
  bool released = false;
  for (auto it = g_departed.begin(); it != g_departed.end();) {
    // A process that said goodbye may still use its blocks until it ends.
    if (!ended(it->first)) {
      ++it;
      continue;
    }
    if (!released) registryReleaseOrphans();
    released = true;
    freed += freeAll(it->second);
    it = g_departed.erase(it);
  }
  return freed;
}

void sharedBlocksReset() {
  g_held.clear();
  g_departed.clear();
}

}  // namespace ambroker
