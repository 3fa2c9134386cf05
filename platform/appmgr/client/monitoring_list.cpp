// The monitoring list: the channels a program waits on, each served once when it becomes ready.
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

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
  // Every channel is watched, however many a program opens (a program with
  // many data-proxy instances has more than any descriptor set holds).
  std::vector<xce_pollfd> polls;
  polls.reserve(static_cast<size_t>(g_count));
  for (Entry* e = g_head; e; e = e->next) {
    int16_t events = 0;
    if (e->mask & kMonitorReadable) events |= XCE_POLLIN;
    if (e->mask & kMonitorWritable) events |= XCE_POLLOUT;
    if (e->mask & kMonitorError) events |= XCE_POLLPRI;
    polls.push_back(xce_pollfd{e->fd, events, 0});
  }
  // The manager announces after it wrote, so whatever was announced is there
  // already; an announcement whose data was read in the meantime (by a reply
  // reader that met it first) finds nothing and must not block the program.
  int ready = xcepoll(polls.data(), static_cast<int>(polls.size()), 0);
  if (ready == 0) return 0;
  if (ready < 0) return -1;
  // The first ready entry in list order is served (the list is as it was polled: the lock is held).
  size_t at = 0;
  for (Entry* e = g_head; e; e = e->next, ++at) {
    int16_t revents = polls[at].revents;
    int event = 0, error = 0;
    if ((e->mask & kMonitorReadable) && (revents & (XCE_POLLIN | XCE_POLLHUP | XCE_POLLERR)))
      event = kEventReadable;
    else if ((e->mask & kMonitorWritable) && (revents & (XCE_POLLOUT | XCE_POLLHUP | XCE_POLLERR)))
      event = kEventWritable;
    else if (((e->mask & kMonitorError) && (revents & XCE_POLLPRI)) || (revents & XCE_POLLNVAL))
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
