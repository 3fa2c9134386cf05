// Socket notices on their way from the socket worker to the main loop (event 2048).
#pragma once
#include <cstddef>
#include <cstdint>

#include "varn_kernel.h"
#include "varn_network.h"

namespace varn {

struct SocketNotice {
  int socket = 0;
  int status = 0;
  int kind = 0;
  TNETWORK_SocketCB callback = nullptr;
  intptr_t user = 0;
};

// Keeps the notice and posts event 2048 to the event window, the notice's
// small number as parameter 2 (it never names memory). False, with nothing
// kept, when the program has no event window or the post fails.
bool postNotice(const SocketNotice& notice);

// Takes a posted notice back by its number; false when none has it. The
// window queue hands notices over in the order they were posted, so every
// notice posted before this one has already left the queue: the program took
// it without the default processing, and it is released here.
bool takeNotice(int32_t number, SocketNotice* notice);

// Releases the notices of a socket that closed; their events then name nothing.
void releaseNoticesOf(int socket);

// How many notices are posted and not yet taken or released.
size_t keptNotices();

}  // namespace varn
