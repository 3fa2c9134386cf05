// Exported threads and synchronisation.
#include <pthread.h>

#include "thread_bind.h"
#include "varn_thread.h"

extern "C" {

// All four hand out the same zeroed cell, large enough for any of the four objects; which one it
// holds is settled by the Init called on it.
void* TTHREAD_AttrCreate(void) { return varn::newSyncCell(); }
void* TTHREAD_MutexCreate(void) { return varn::newSyncCell(); }
void* TTHREAD_CondCreate(void) { return varn::newSyncCell(); }
void* TTHREAD_SemCreate(void) { return varn::newSyncCell(); }

int TTHREAD_AttrInit(void* attr) { return attr ? varn::attrInit(attr) : VARN_FAILURE; }
int TTHREAD_AttrSetStackSize(void* attr, uint32_t size) {
  return attr ? varn::attrSetStackSize(attr, size) : VARN_FAILURE;
}
// Only releases the cell; no attribute destroy is made first.
int TTHREAD_AttrFree(void* attr) {
  if (!attr) return VARN_FAILURE;
  varn::freeCell(attr);
  return VARN_SUCCESS;
}

void* TTHREAD_Create(void) { return varn::newThreadRecord(); }

int TTHREAD_Start(void* thread, void* attr, TTHREAD_Entry entry, void* argument) {
  // A record that was started and not yet joined or detached is refused.
  if (!thread || !attr) return VARN_FAILURE;
  return varn::threadStart(thread, attr, entry, argument);
}

// Ends the thread only for a non-null value; with null it returns to the caller.
void TTHREAD_Exit(void* value) {
  if (value) pthread_exit(value);
}

int TTHREAD_Join(void* thread, void** value) { return thread ? varn::threadJoin(thread, value) : VARN_FAILURE; }
int TTHREAD_Detach(void* thread) { return thread ? varn::threadDetach(thread) : VARN_ERR_INVALID; }

// The attribute is ignored. When initialisation fails the cell is freed, so the handle must not be
// used or freed again.
int TTHREAD_MutexInit(void* mutex, void* attr) { return mutex ? varn::mutexInit(mutex, attr) : VARN_FAILURE; }
int TTHREAD_MutexLock(void* mutex) { return mutex ? varn::mutexLock(mutex) : VARN_FAILURE; }
// A null handle gives VARN_ERR_INVALID here, but VARN_FAILURE for Init and Lock.
int TTHREAD_MutexUnlock(void* mutex) { return mutex ? varn::mutexUnlock(mutex) : VARN_ERR_INVALID; }
// A cell never initialised is freed without a destroy; the handle is gone afterwards either way.
int TTHREAD_MutexFree(void* mutex) { return mutex ? varn::mutexFree(mutex) : VARN_ERR_INVALID; }

int TTHREAD_CondInit(void* cond, void* attr) { return cond ? varn::condInit(cond, attr) : VARN_FAILURE; }
int TTHREAD_CondSignal(void* cond) { return cond ? varn::condSignal(cond) : VARN_FAILURE; }
int TTHREAD_CondBroadcast(void* cond) { return cond ? varn::condBroadcast(cond) : VARN_FAILURE; }
int TTHREAD_CondWait(void* cond, void* mutex) {
  return cond && mutex ? varn::condWait(cond, mutex) : VARN_FAILURE;
}
int TTHREAD_CondFree(void* cond) { return cond ? varn::condFree(cond) : VARN_ERR_INVALID; }

int TTHREAD_SemInit(void* sem, uint32_t value) { return sem ? varn::semInit(sem, value) : VARN_FAILURE; }
// Waits again after each interruption by a signal.
int TTHREAD_SemWait(void* sem) { return sem ? varn::semWait(sem) : VARN_FAILURE; }
int TTHREAD_SemPost(void* sem) { return sem ? varn::semPost(sem) : VARN_FAILURE; }
int TTHREAD_SemFree(void* sem) { return sem ? varn::semFree(sem) : VARN_ERR_INVALID; }

}  // extern "C"
