// Threads and synchronisation over POSIX threads.
#include <gtest/gtest.h>

#include "varn_thread.h"

namespace {

struct Shared {
  void* mutex;
  void* cond;
  void* sem;
  int counter = 0;
  bool ready = false;
};

void* worker(void* argument) {
  auto* s = static_cast<Shared*>(argument);
  for (int i = 0; i < 1000; ++i) {
    TTHREAD_MutexLock(s->mutex);
    ++s->counter;
    TTHREAD_MutexUnlock(s->mutex);
  }
  TTHREAD_MutexLock(s->mutex);
  s->ready = true;
  TTHREAD_CondBroadcast(s->cond);
  TTHREAD_MutexUnlock(s->mutex);
  TTHREAD_SemPost(s->sem);
  TTHREAD_Exit(argument);
  return nullptr;
}

TEST(Threads, StartJoinAndSynchronise) {
  Shared s;
  s.mutex = TTHREAD_MutexCreate();
  s.cond = TTHREAD_CondCreate();
  s.sem = TTHREAD_SemCreate();
  ASSERT_EQ(TTHREAD_MutexInit(s.mutex, nullptr), 1);
  ASSERT_EQ(TTHREAD_CondInit(s.cond, nullptr), 1);
  ASSERT_EQ(TTHREAD_SemInit(s.sem, 0), 1);
  void* attr = TTHREAD_AttrCreate();
  ASSERT_EQ(TTHREAD_AttrInit(attr), 1);
  EXPECT_EQ(TTHREAD_AttrSetStackSize(attr, 256 * 1024), 1);

  void* threads[2] = {TTHREAD_Create(), TTHREAD_Create()};
  for (void* t : threads) ASSERT_EQ(TTHREAD_Start(t, attr, worker, &s), 1);
  TTHREAD_MutexLock(s.mutex);
  while (!s.ready) TTHREAD_CondWait(s.cond, s.mutex);
  TTHREAD_MutexUnlock(s.mutex);
  EXPECT_EQ(TTHREAD_SemWait(s.sem), 1);
  EXPECT_EQ(TTHREAD_SemWait(s.sem), 1);
  for (void* t : threads) {
    void* value = nullptr;
    EXPECT_EQ(TTHREAD_Join(t, &value), 1);
    EXPECT_EQ(value, &s);
    // The thread is gone: neither a second join nor a detach may touch it.
    EXPECT_EQ(TTHREAD_Join(t, &value), -1);
    EXPECT_EQ(TTHREAD_Detach(t), -1);
    TTHREAD_AttrFree(t);  // the records are plain cells of the same heap
  }
  EXPECT_EQ(s.counter, 2000);

  EXPECT_EQ(TTHREAD_AttrFree(attr), 1);
  EXPECT_EQ(TTHREAD_MutexFree(s.mutex), 1);
  EXPECT_EQ(TTHREAD_CondFree(s.cond), 1);
  EXPECT_EQ(TTHREAD_SemFree(s.sem), 1);
}

TEST(Threads, NullArgumentsAndUninitialisedObjects) {
  EXPECT_EQ(TTHREAD_MutexUnlock(nullptr), -9);
  EXPECT_EQ(TTHREAD_MutexLock(nullptr), -1);
  EXPECT_EQ(TTHREAD_MutexFree(nullptr), -9);
  EXPECT_EQ(TTHREAD_CondWait(nullptr, nullptr), -1);
  EXPECT_EQ(TTHREAD_SemPost(nullptr), -1);
  EXPECT_EQ(TTHREAD_Detach(nullptr), -9);
  EXPECT_EQ(TTHREAD_Join(nullptr, nullptr), -1);
  EXPECT_EQ(TTHREAD_AttrFree(nullptr), -1);
  TTHREAD_Exit(nullptr);  // returns to the caller

  void* thread = TTHREAD_Create();
  void* attr = TTHREAD_AttrCreate();
  ASSERT_EQ(TTHREAD_AttrInit(attr), 1);
  EXPECT_EQ(TTHREAD_Start(thread, nullptr, worker, nullptr), -1);
  EXPECT_EQ(TTHREAD_Start(thread, attr, nullptr, nullptr), -1);  // no entry function
  // A record that never started a thread has nothing to join or detach.
  void* value = nullptr;
  EXPECT_EQ(TTHREAD_Join(thread, &value), -1);
  EXPECT_EQ(TTHREAD_Detach(thread), -1);
  TTHREAD_AttrFree(attr);
  TTHREAD_AttrFree(thread);

  // Created but never initialised: freed all the same.
  EXPECT_EQ(TTHREAD_MutexFree(TTHREAD_MutexCreate()), 1);
  EXPECT_EQ(TTHREAD_CondFree(TTHREAD_CondCreate()), 1);
  EXPECT_EQ(TTHREAD_SemFree(TTHREAD_SemCreate()), 1);
}

}  // namespace
