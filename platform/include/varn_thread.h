/* Threads, mutexes, condition variables and semaphores of the platform library. */
#ifndef VARN_THREAD_H
#define VARN_THREAD_H

#include "varn_types.h"

/* Each Create call returns an untyped void* handle, so the compiler cannot tell a mutex from a
   condition or a semaphore; the matching Init and Free calls take that same handle. */
VARN_BEGIN_DECLS

typedef void* (*TTHREAD_Entry)(void* argument);

void* TTHREAD_AttrCreate(void);
void* TTHREAD_MutexCreate(void);
void* TTHREAD_CondCreate(void);
void* TTHREAD_SemCreate(void);

int TTHREAD_AttrInit(void* attr);
int TTHREAD_AttrSetStackSize(void* attr, uint32_t size);
int TTHREAD_AttrFree(void* attr);

void* TTHREAD_Create(void);
/* The pointer an entry returns has the type that TTHREAD_Exit takes and that TTHREAD_Join stores
   through its second argument. */
int TTHREAD_Start(void* thread, void* attr, TTHREAD_Entry entry, void* argument);
void TTHREAD_Exit(void* value);
int TTHREAD_Join(void* thread, void** value);
int TTHREAD_Detach(void* thread);

int TTHREAD_MutexInit(void* mutex, void* attr);
int TTHREAD_MutexLock(void* mutex);
int TTHREAD_MutexUnlock(void* mutex);
int TTHREAD_MutexFree(void* mutex);

int TTHREAD_CondInit(void* cond, void* attr);
int TTHREAD_CondSignal(void* cond);
int TTHREAD_CondBroadcast(void* cond);
/* Takes the condition and its mutex as two untyped handles, so passing them in the wrong order
   still compiles. */
int TTHREAD_CondWait(void* cond, void* mutex);
int TTHREAD_CondFree(void* cond);

int TTHREAD_SemInit(void* sem, uint32_t value);
int TTHREAD_SemWait(void* sem);
int TTHREAD_SemPost(void* sem);
int TTHREAD_SemFree(void* sem);

VARN_END_DECLS

#endif
