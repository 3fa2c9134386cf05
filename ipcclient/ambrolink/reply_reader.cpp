// Typed replies: one packet of an expected category and code, read into the caller's buffer.
#include <cstring>

#include "ambrolink.h"
#include "appmgr_protocol.h"
#include "link_internal.h"

namespace {

// Reads and drops `size` bytes so that the channel stays at a packet boundary.
int skip(int fd, size_t size) {
  char scratch[1024];
  while (size > 0) {
    size_t n = size < sizeof scratch ? size : sizeof scratch;
    if (ambrolink::readAll(fd, scratch, n) != 0) return -1;
    size -= n;
  }
  return 0;
}

int readTyped(int fd, int category, int code, void* buffer, int capacity) {
  if (fd < 0) return -1;
  appmgr::PacketHeader h;
  if (ambrolink::readHeader(fd, h) != 0) return -1;
  size_t length = h.length;
  if (h.category != category || h.code != code || (length > 0 && !buffer) || capacity < 0 ||
      length > static_cast<size_t>(capacity)) {
    skip(fd, length);
    return -1;
  }
  if (length > 0 && ambrolink::readAll(fd, buffer, length) != 0) return -1;
  return static_cast<int>(length);
}

}  // namespace

namespace ambrolink {

int readHeader(int fd, appmgr::PacketHeader& header) {
  if (readAll(fd, &header, sizeof header) != 0) return -1;
  // An announce beyond the protocol's limit cannot be a packet of the manager.
  return header.length > static_cast<uint32_t>(appmgr::kMaxPayload) ? -1 : 0;
}

}  // namespace ambrolink

extern "C" {

int TAPPC_tpacket_readTypedExtraData(int category, int code, void* buffer, int capacity) {
  return readTyped(ambrolink::mainChannel(), category, code, buffer, capacity);
}

int TAPPC_tpacket_readTypedExtraDataEx(int category, int code, void* buffer, int fd, int capacity) {
  return readTyped(fd, category, code, buffer, capacity);
}

}  // extern "C"
