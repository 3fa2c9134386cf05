// The platform library's client of the application manager: channels, monitoring list, notices and process queries.
#pragma once
#include <cstdint>

#include "windows.h"

#define VARN_APPMGR_API __attribute__((visibility("default")))

// The lock record of the library's exported critical section.
struct varn_lock_t {
  void* mutex;    // a recursive mutex, null until the collaboration pool is set up
  int32_t count;  // callers inside or waiting
};

extern "C" {
// Lock and unlock the record's mutex: 1, or -1 without mutex or on failure.
VARN_APPMGR_API int _varn_criticalsection_enter(varn_lock_t* lock);
VARN_APPMGR_API int _varn_criticalsection_leave(varn_lock_t* lock);
// A block of the handset's shared region from the manager, as an int; -1 when refused.
VARN_APPMGR_API int TAPPC_CreateSharedMemory(int size);
}

// ---- Start-up and shut-down steps of the kernel ------------------------------

// Opens the request channel and the callback channel; the callback channel's
// descriptor, or -1 when either cannot be opened.
VARN_APPMGR_API int appmgrConnect(const char* appId);
// The application id this program connected with (empty before).
VARN_APPMGR_API const char* appmgrOwnAppId(void);
// Sends the event window's handle on the request channel; 1, or -1.
VARN_APPMGR_API int appmgrSetWinHandle(HWND eventWindow);
// Marks `callbackFd` as this process's callback channel (the request is sent on it); 1, or -1.
VARN_APPMGR_API int appmgrSetDefaultCB(int callbackFd);
// Marks the callback channel, puts it on the monitoring list with the notice
// reader, and opens the collaboration and notification channels; results are not reported.
VARN_APPMGR_API void appmgrStartServices(const char* appId, int callbackFd);
// Says goodbye on the callback channel and then on the request channel; the
// request channel's result (1, or -1 when it was not open).
VARN_APPMGR_API int appmgrDisconnect(int callbackFd);

// All of the above in the kernel's order: 1 when connected, -1 when a channel
// could not be opened (what was opened stays open).
VARN_APPMGR_API int appmgrClientStart(const char* appId, HWND eventWindow, HINSTANCE instance);
// Disconnects what appmgrClientStart connected; appmgrDisconnect's result.
VARN_APPMGR_API int appmgrClientStop(void);
// The callback channel appmgrClientStart opened, -1 when none.
VARN_APPMGR_API int appmgrCallbackChannel(void);

// ---- Monitoring list ----------------------------------------------------------

constexpr int kMonitorReadable = 1;
constexpr int kMonitorWritable = 2;
constexpr int kMonitorError = 4;
constexpr int kEventReadable = 2049;
constexpr int kEventWritable = 2050;
constexpr int kEventError = 2052;

using AppmgrMonitorCallback = int (*)(int fd, int event, int error);

// Lists a descriptor (or widens its mask and replaces its callback); 1.
VARN_APPMGR_API int appmgrMonitorAdd(int fd, int mask, AppmgrMonitorCallback callback);
// Forgets a descriptor; 1, or 0 when it was not listed.
VARN_APPMGR_API int appmgrMonitorRemove(int fd);
VARN_APPMGR_API int appmgrMonitorCount(void);
// What the event window does on 0x40001: looks (without waiting) for the
// first listed descriptor that is ready, takes it off the list and calls its
// callback; the callback's result, 0 when none is ready or the list is empty,
// -1 when the look failed.
VARN_APPMGR_API int appmgrServeMonitoringList(void);

// The callback channel's reader: one notice becomes a message to the event
// window (0x8001 request id, 0x8002 data-proxy name, 0x8005 notification
// waiting, 0x8006 control code, 0x8004 number). A text travels as a malloc'ed
// copy in the first parameter and belongs to the receiver (free it with TMEM_Free).
VARN_APPMGR_API int appmgrReadNotice(int fd, int event, int error);

// A pool channel's reader after a collaboration request: reads the completed
// record and hands it to the request's callback; 1, the manager's negative
// size, or -1 when the record cannot be read (the channel is then replaced).
VARN_APPMGR_API int appmgrReadCompletion(int fd, int event, int error);

// ---- Process queries (on the request channel) ---------------------------------

// -5 when the application runs, -28 when not, -1 when the exchange fails.
VARN_APPMGR_API int appmgrIsRunning(const char* appId);
// The number of processes of the application, their ids stored in order (at
// most `capacity`); -9 for bad arguments, the manager's negative answer, -1 on failure.
VARN_APPMGR_API int appmgrFindProcess(const char* appId, int* ids, int capacity);
// 1 with the application id (at most 11 characters and the terminator, 12 bytes)
// copied into `appId`; -9 for process id 0 or no buffer; -1 when unknown or failed.
VARN_APPMGR_API int appmgrGetAppName(int pid, char* appId);

// ---- Ids ---------------------------------------------------------------------

// A fresh positive id for a collaboration request, a data-proxy instance or
// provider, or a notification listener. Random rather than taken from the
// clock: another program cannot guess a pending request's id, and two
// programs never pick the same one in the same microsecond.
VARN_APPMGR_API int32_t appmgrNewId(void);

// ---- Channels of the services ---------------------------------------------------

constexpr int kCollaborationPoolSize = 10;

// Opens the collaboration pool (kCollaborationPoolSize channels) and then the
// notification channel; how many channels were opened.
VARN_APPMGR_API int appmgrOpenServiceChannels(const char* appId);
// Says goodbye on each and closes them.
VARN_APPMGR_API void appmgrCloseServiceChannels(void);
// A free pool channel, marked busy; -1 when every channel is busy.
VARN_APPMGR_API int appmgrTakePoolChannel(void);
// Marks a pool channel free again.
VARN_APPMGR_API void appmgrReleasePoolChannel(int fd);
// A pool channel that can no longer be trusted to sit at a packet boundary is
// closed and replaced by a fresh one (free).
VARN_APPMGR_API void appmgrReplacePoolChannel(int fd);
// The notification channel, -1 when not open.
VARN_APPMGR_API int appmgrNotificationChannel(void);

// The exchange lock, taken around every exchange with the manager (see
// ExchangeGuard); enter and leave count the callers inside or waiting.
VARN_APPMGR_API varn_lock_t* appmgrExchangeLock(void);
int appmgrLockEnter(varn_lock_t* lock);
int appmgrLockLeave(varn_lock_t* lock);
