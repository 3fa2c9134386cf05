// Threads and synchronisation over POSIX threads: the work behind the TTHREAD_ family.
#pragma once
#include <cstdint>

#include "varn_thread.h"

namespace varn {

// A zeroed cell that can hold any one of the POSIX objects (the creators do
// not know which kind they make).
void* newSyncCell();
void* newThreadRecord();
void freeCell(void* cell);

// POSIX results turned into 1 or -1.
int attrInit(void* attr);
int attrSetStackSize(void* attr, uint32_t size);
int threadStart(void* thread, void* attr, TTHREAD_Entry entry, void* argument);
int threadJoin(void* thread, void** value);
int threadDetach(void* thread);
// The initialisers free the cell when they fail.
int mutexInit(void* mutex, void* attr);
int mutexLock(void* mutex);
int mutexUnlock(void* mutex);
int condInit(void* cond, void* attr);
int condSignal(void* cond);
int condBroadcast(void* cond);
int condWait(void* cond, void* mutex);
int semInit(void* sem, uint32_t value);
int semWait(void* sem);
int semPost(void* sem);
// Destroy an initialised object (a never-initialised cell is all zero and is
// only freed) and free the cell: 1, or -1 when destroying failed.
int mutexFree(void* mutex);
int condFree(void* cond);
int semFree(void* sem);

}  // namespace varn
