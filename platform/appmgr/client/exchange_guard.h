// Exchanges with the manager: one at a time in the program, whichever thread makes them.
#pragma once
#include "appmgr_client.h"
#include "cebase.h"

// The transport builds every packet in one shared buffer and a reply is read
// by whoever waits on the channel, so a request and its answer, and a
// reader's look at a channel, must not interleave with another thread's.
// The library's exchange lock (recursive; the exported critical section's
// record) serialises them all. Callbacks run outside it.
class ExchangeGuard {
 public:
  ExchangeGuard() : lock_(appmgrExchangeLock()) { appmgrLockEnter(lock_); }
  ~ExchangeGuard() { appmgrLockLeave(lock_); }
  ExchangeGuard(const ExchangeGuard&) = delete;
  ExchangeGuard& operator=(const ExchangeGuard&) = delete;

 private:
  varn_lock_t* lock_;
};
