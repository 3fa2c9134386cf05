// The library's exported critical section and the exchange lock built on it: the
// lock that keeps each exchange with the manager whole.
#include <pthread.h>

#include <cstdlib>

#include "appmgr_client.h"

namespace {

varn_lock_t g_exchangeLock{nullptr, 0};

pthread_mutex_t* mutexOf(varn_lock_t* lock) { return lock ? static_cast<pthread_mutex_t*>(lock->mutex) : nullptr; }

}  // namespace

extern "C" {

int _varn_criticalsection_enter(varn_lock_t* lock) {
  pthread_mutex_t* m = mutexOf(lock);
  return m && pthread_mutex_lock(m) == 0 ? 1 : -1;
}

int _varn_criticalsection_leave(varn_lock_t* lock) {
  pthread_mutex_t* m = mutexOf(lock);
  return m && pthread_mutex_unlock(m) == 0 ? 1 : -1;
}

}  // extern "C"

varn_lock_t* appmgrExchangeLock(void) { return &g_exchangeLock; }

// Made once, when the service channels are set up; it lives as long as the process.
void appmgrCreateExchangeLock() {
  if (g_exchangeLock.mutex) return;
  auto* m = static_cast<pthread_mutex_t*>(std::malloc(sizeof(pthread_mutex_t)));
  if (!m) return;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
  g_exchangeLock.mutex = m;
}

int appmgrLockEnter(varn_lock_t* lock) {
  if (lock) __atomic_add_fetch(&lock->count, 1, __ATOMIC_SEQ_CST);
  return _varn_criticalsection_enter(lock);
}

int appmgrLockLeave(varn_lock_t* lock) {
  if (lock) __atomic_sub_fetch(&lock->count, 1, __ATOMIC_SEQ_CST);
  return _varn_criticalsection_leave(lock);
}
