// Hooks of the server core for its modules: descriptor watches, periodic timers, close and event listeners.
#pragma once
#include <vector>

#include "cebase.h"
#include "server_types.h"

namespace ambroker {

constexpr int kHookSlots = 32;

void hooksReset();

// Descriptor watches: called with (descriptor, user data) when the descriptor is readable.
DescriptorWatch* watchAdd(int fd, WatchCallback callback, void* user);
int watchInit(DescriptorWatch* watch);
// Appends an entry for every watched descriptor to a poll list.
void watchCollect(std::vector<xce_pollfd>& polls);
// Calls the watches whose descriptors the polled list shows readable and frees
// those whose descriptor was closed under them; the number freed.
int watchRunReady(const xce_pollfd* polls, size_t count);

// Periodic timers: slot index, -1 when full, -9 without callback; removal 1, -9 for a bad slot.
int timerAdd(int seconds, int milliseconds, TimerCallback callback, void* user);
int timerRemove(int slot);
// Calls every timer whose interval has passed since its last run (now: seconds, microseconds).
void timerRunDue(long long nowSec, long long nowUsec);

// Listeners: slot, -1 when full, -9 without callback.
int closeListenerAdd(CloseListener callback, void* user);
int eventListenerAdd(EventListener callback, void* user);
void closeListenersFire(int pid);

// Connection listeners: told the descriptor of every connection that closed,
// before the descriptor can be handed to a new connection. Whatever keeps a
// descriptor forgets it here.
using ConnectionListener = void (*)(int fd);
int connectionListenerAdd(ConnectionListener callback);
void connectionListenersFire(int fd);
int eventListenersFire(int a, int b);

}  // namespace ambroker
