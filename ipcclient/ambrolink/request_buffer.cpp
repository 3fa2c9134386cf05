// The shared request buffer: packets are reserved back to back and flushed to a channel in one write.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ambrolink.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "link_internal.h"

namespace {

constexpr size_t kMinCapacity = 4096;

struct RequestBuffer {
  char* start = nullptr;
  size_t used = 0;  // write position - start
  size_t capacity = 0;
};

std::mutex g_lock;  // guards the buffer's positions
RequestBuffer g_buf;

size_t roundUp4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Flushes the pending bytes; the lock is held. The buffer is emptied even when
// the write fails: the packets belong to the exchange that just failed, and
// kept they would go out ahead of the next request, on whatever channel that
// one is sent to.
int flushLocked(int fd) {
  if (g_buf.used == 0) return 0;
  bool written = fd >= 0 && ambrolink::writeAll(fd, g_buf.start, g_buf.used) == 0;
  g_buf.used = 0;
  return written ? 0 : -1;
}

}  // namespace

namespace ambrolink {

int flushTo(int fd) {
  std::lock_guard<std::mutex> g(g_lock);
  return flushLocked(fd);
}

void releaseBuffer() {
  std::lock_guard<std::mutex> g(g_lock);
  std::free(g_buf.start);
  g_buf = RequestBuffer();
}

}  // namespace ambrolink

extern "C" {

void* TAPPC_tpacket_alloc(int category, int code, int reserved16, int type, int reserved32, int length,
                          void** payload) {
  // A packet over the protocol's limit would only make the manager drop the channel.
  if (length < 0 || length > appmgr::kMaxPayload) {
    XCE_ERROR_LINE("appmgr_reqbuf_alloc fail\n");
    return nullptr;
  }
  size_t n = appmgr::kHeaderSize + static_cast<size_t>(length);
  char* packet = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_buf.start) {
      size_t cap = roundUp4(n > kMinCapacity ? n : kMinCapacity);
      g_buf.start = static_cast<char*>(std::malloc(cap));
      g_buf.capacity = g_buf.start ? cap : 0;
      g_buf.used = 0;
    }
    if (g_buf.start && g_buf.used + n > g_buf.capacity) {
      if (flushLocked(ambrolink::mainChannel()) != 0) {
        XCE_ERROR_LINE("appmgr_reqbuf_alloc fail\n");
        return nullptr;
      }
      if (n > g_buf.capacity) {
        // Nothing is pending after the flush: the block is replaced, not copied.
        std::free(g_buf.start);
        size_t cap = roundUp4(n);
        g_buf.start = static_cast<char*>(std::malloc(cap));
        g_buf.capacity = g_buf.start ? cap : 0;
        if (!g_buf.start) XCE_ERROR_LINE("realloc error: size = %d\n", static_cast<int>(cap));
      }
    }
    if (!g_buf.start) {
      XCE_ERROR_LINE("appmgr_reqbuf_alloc fail\n");
      return nullptr;
    }
    packet = g_buf.start + g_buf.used;
    g_buf.used += n;
    appmgr::PacketHeader h = appmgr::makeHeader(category, code, type, length, reserved16, reserved32);
    std::memcpy(packet, &h, sizeof h);
    std::memset(packet + sizeof h, 0, static_cast<size_t>(length));
  }
  if (length > 0 && payload) *payload = packet + appmgr::kHeaderSize;
  return packet;
}

int TAPPC_SendMessage(void) { return ambrolink::flushTo(ambrolink::mainChannel()); }

int TAPPC_SendMessageEx(int fd) {
  if (ambrolink::flushTo(fd) != 0) {
    XCE_ERROR_LINE("channel write error: fd = %d\n", fd);
    return -1;
  }
  return 0;
}

}  // extern "C"
