// Records of the manager's server core: connections, process records, hooks and the module interface.
#pragma once
#include <cstdint>

#include "appmgr_protocol.h"

namespace ambroker {

// A 52-byte message waiting on a connection (category 11).
struct QueuedMessage {
  int32_t words[5];
  QueuedMessage* next;
};

// One accepted client socket.
struct Connection {
  int fd;
  int pid;  // the process id of the checked hello, 0 before
  int messageWanted;
  QueuedMessage* queueHead;
  QueuedMessage* queueTail;
  char appId[appmgr::kAppIdSize];
  Connection* prev;
  Connection* next;
  // The packet being received: header, then payload, gathered across passes.
  uint8_t* in;
  uint32_t have;
  // What was written for the client and its socket has not taken yet: bytes out[outStart, outEnd).
  uint8_t* out;
  uint32_t outStart, outEnd, outCapacity;
  int dead;  // failed; closed at the next safe point
};

// One connected program process.
struct ProcessRecord {
  int32_t pid;
  int32_t mainConnection;
  char appId[appmgr::kAppIdSize];
  int32_t appState;
  int32_t callbackFd;
  int32_t connectionCount;
  int32_t window;  // the client's event window, a shared-region handle
  ProcessRecord* next;
};

// A request handler: the packet is the header followed by its payload.
using RequestHandler = void (*)(Connection* conn, const uint8_t* packet);

using WatchCallback = void (*)(int fd, void* user);
using TimerCallback = void (*)(void* user);
using CloseListener = void (*)(int pid, void* user);
using EventListener = void (*)(int a, int b, void* user);

struct DescriptorWatch {
  int fd;  // -1 when free
  WatchCallback callback;
  void* user;
};

// The operations the server hands to its modules, in this order.
struct ServerInterface {
  const char* name;
  int (*reserved1)(void);
  int (*reserved2)(void);
  DescriptorWatch* (*addWatch)(int fd, WatchCallback callback, void* user);
  int (*initWatch)(DescriptorWatch* watch);
  int (*registerModule)(int category, const char* moduleName);
  void (*log)(uint32_t mask, const char* source, const char* function, int line, int console, const char* format,
              ...);
  int (*sendPacket)(int fd, int category, int code, int type, int reserved16, int reserved32, int length,
                    const void* data);
  int (*addTimer)(int seconds, int milliseconds, TimerCallback callback, void* user);
  int (*removeTimer)(int slot);
  ProcessRecord* (*processById)(int pid);
  ProcessRecord* (*processByAppId)(const char* appId);
  int (*addCloseListener)(CloseListener callback, void* user);
  int (*addEventListener)(EventListener callback, void* user);
  int (*fireEventListeners)(int a, int b);
};

// What a module provides.
struct ModuleInterface {
  const char* name;
  int (*init)(const ServerInterface* server);
  void (*fini)(void);
  int (*dispatch)(Connection* conn, int category, int code, const uint8_t* packet);
  const char* (*categoryQuery)(int category);
};

// The payload of a packet as a record: bytes the sender did not send read as zero.
template <typename T>
T payloadAs(const uint8_t* packet) {
  T value{};
  appmgr::PacketHeader h;
  __builtin_memcpy(&h, packet, sizeof h);
  size_t n = h.length < sizeof(T) ? h.length : sizeof(T);
  __builtin_memcpy(&value, packet + sizeof h, n);
  return value;
}

inline int32_t payloadLength(const uint8_t* packet) {
  appmgr::PacketHeader h;
  __builtin_memcpy(&h, packet, sizeof h);
  return static_cast<int32_t>(h.length);
}

// An app id field read from a peer, always terminated.
inline void terminateAppId(char (&appId)[appmgr::kAppIdSize]) { appId[appmgr::kAppIdSize - 1] = 0; }

}  // namespace ambroker
