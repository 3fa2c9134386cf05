// Service channels that carry both answers to this program's requests and the manager's unasked packets.
#pragma once
#include <cstdint>

#include "exchange_guard.h"

namespace chan {

// A data-proxy or notification channel carries the answers to this program's
// requests and, between them, packets the manager writes unasked (events,
// the records after them, deliveries). A packet met while an answer is
// awaited is kept, in order, for the channel's reader instead of being lost.

// Sends one request on `fd`; false when it could not be sent.
bool send(int fd, int category, int code, const void* payload, int length);
// Sends one request on `fd` and reads its int answer; -1 when the exchange failed.
int exchangeInt(int fd, int category, int code, const void* payload, int length);
// The channel's next unasked packet (a kept one first, else one read from the
// channel when `mayRead`) into `buffer`: its length, or -1 when there is none,
// it failed, or it is not of (category, code) or larger than `capacity`.
int readNext(int fd, int category, int code, void* buffer, int capacity, bool mayRead = true);
// The same, for a payload of exactly one T.
template <typename T>
bool readNextAs(int fd, int category, int code, T& out, bool mayRead = true) {
  return readNext(fd, category, code, &out, sizeof out, mayRead) == static_cast<int>(sizeof out);
}
bool hasKept(int fd);
// Whether the channel has bytes to read right now (another thread's exchange
// may already have taken what the manager announced).
bool readableNow(int fd);
// Forgets what was kept for a channel that closes.
void forget(int fd);

// A channel reader's round: the channel's unasked packets of (category, code),
// each one T, handed to `handle` one by one until none is left: the kept ones,
// then what the channel has now (only the first read may wait, for the packet
// announced). `open` says, under the exchange lock before each packet, whether
// the channel is still the caller's; `handle` runs outside the lock. -1 when
// the first read failed, 0 when the channel was no longer the caller's, 1 otherwise.
template <typename T, typename Open, typename Handle>
int serve(int fd, int category, int code, Open open, Handle handle) {
  T packet;
  for (bool any = false;; any = true) {
    {
      ExchangeGuard exchange;
      if (!open()) return 0;
      // An exchange on another thread may have kept what was announced: then
      // there is nothing to wait for here.
      if (!any && !hasKept(fd) && !readableNow(fd)) return 1;
      if (!readNextAs(fd, category, code, packet, !any)) return any ? 1 : -1;
    }
    handle(packet);
  }
}

}  // namespace chan
