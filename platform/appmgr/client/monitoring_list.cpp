// The monitoring list: the channels a program waits on, each served once when it becomes ready.
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "appmgr_client.h"
#include "cebase.h"

namespace {

struct Entry {
  int fd;
  int mask;
  AppmgrMonitorCallback callback;
  Entry* next;
};

// The event window's thread serves the list; a collaboration request made on
// another thread lists its channel from there.
std::mutex g_lock;
Entry* g_head = nullptr;
int g_count = 0;
int g_highest = -1;

int removeLocked(int fd) {
  for (Entry** p = &g_head; *p; p = &(*p)->next) {
    if ((*p)->fd == fd) {
      Entry* e = *p;
      *p = e->next;
      std::free(e);
      --g_count;
      return 1;
    }
  }
  return 0;
}

}  // namespace

int appmgrMonitorAdd(int fd, int mask, AppmgrMonitorCallback callback) {
  std::lock_guard<std::mutex> g(g_lock);
  Entry** tail = &g_head;
  for (Entry* e = g_head; e; e = e->next) {
    if (e->fd == fd) {
      e->mask |= mask;
      e->callback = callback;
      return 1;
    }
    tail = &e->next;
  }
  auto* e = static_cast<Entry*>(std::malloc(sizeof(Entry)));
  if (!e) return -1;
  *e = Entry{fd, mask, callback, nullptr};
  *tail = e;
  ++g_count;
  if (fd > g_highest) g_highest = fd;
  return 1;
}

int appmgrMonitorRemove(int fd) {
  std::lock_guard<std::mutex> g(g_lock);
  return removeLocked(fd);
}

int appmgrMonitorCount(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return g_count;
}

int appmgrServeMonitoringList(void) {
  std::unique_lock<std::mutex> g(g_lock);
  // Nothing to wait for: waiting would never end.
  if (!g_head) return 0;
  xce_fd_set readSet, writeSet, errorSet;
  XCE_FD_ZERO(&readSet);
  XCE_FD_ZERO(&writeSet);
  XCE_FD_ZERO(&errorSet);
  for (Entry* e = g_head; e; e = e->next) {
    if (e->mask & kMonitorReadable) XCE_FD_SET(e->fd, &readSet);
    if (e->mask & kMonitorWritable) XCE_FD_SET(e->fd, &writeSet);
    if (e->mask & kMonitorError) XCE_FD_SET(e->fd, &errorSet);
  }
  // The manager announces after it wrote, so whatever was announced is there
  // already; an announcement whose data was read in the meantime (by a reply
  // reader that met it first) finds nothing and must not block the program.
  xce_timeval now{0, 0};
  int ready = xceselect(g_highest + 1, &readSet, &writeSet, &errorSet, &now);
  if (ready == 0) return 0;
  if (ready < 0) return -1;
  for (Entry* e = g_head; e; e = e->next) {
    int event = 0, error = 0;
    if (__WSAFDIsSet(e->fd, &readSet))
      event = kEventReadable;
    else if (__WSAFDIsSet(e->fd, &writeSet))
      event = kEventWritable;
    else if (__WSAFDIsSet(e->fd, &errorSet))
      event = kEventError, error = xceerrno();
    if (!event) continue;
    int fd = e->fd;
    AppmgrMonitorCallback callback = e->callback;
    removeLocked(fd);
    g.unlock();  // the callback lists its channel again
    return callback ? callback(fd, event, error) : 0;
  }
  return 0;
}
