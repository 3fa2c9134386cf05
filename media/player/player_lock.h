// Holding the player lock for a scope.
#pragma once
#include "ce_sync.h"

class PlayerLock {
 public:
  explicit PlayerLock(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
  ~PlayerLock() { LeaveCriticalSection(m_cs); }
  PlayerLock(const PlayerLock&) = delete;
  PlayerLock& operator=(const PlayerLock&) = delete;

 private:
  CRITICAL_SECTION* m_cs;
};
