// The manager's process registry: which connected process runs which application, and its channels and window.
#pragma once
#include "server_types.h"
#include "windows.h"

namespace ambroker {

using DeferredLaunch = void (*)(const char* appId, void* user);
using ProcessCleanup = void (*)(int pid);

// The list starts with its placeholder record only; free releases every record.
void registryInit();
void registryFree();

ProcessRecord* registryByPid(int pid);
ProcessRecord* registryByAppId(const char* appId);
ProcessRecord* registryByMainConnection(int fd);
const char* registryAppIdOf(int pid);
int registryPidOfApp(const char* appId);  // 0 when none
int registryFirstPid();                   // -28 when none
int registryNextPid(int pid);             // -28 at the end
int registryCount();                      // records with a process id above 0
// The records in list order (newest first), placeholder excluded.
ProcessRecord* registryFirst();
ProcessRecord* registryNext(const ProcessRecord* record);

// A new record at the head; null when it cannot be made.
ProcessRecord* registryCreate(int pid, int mainConnection, const char* appId);
// The record goes (its last goodbye, or its main connection closed): a launch
// awaiting its application runs, then the clean-ups, what the process held is
// freed, and the close listeners hear of it.
void registryRemove(ProcessRecord* record);

// Releases the platform window objects of a process that left (null: nothing to release).
using WindowRelease = int (*)(HWND window);
void registrySetWindowRelease(WindowRelease release);
// A connection closed: its descriptor is forgotten, and the process it
// introduced releases its windows and goes.
void registryConnectionClosed(int fd);
// Releases the window objects of every process that has ended, wherever they are linked.
void registryReleaseOrphans();

// The one launch that waits for an application to end; a newer one replaces
// it. May be called from another thread than the server's.
void registrySetDeferredLaunch(DeferredLaunch callback, const char* appId, void* user);
// What else must forget a process that left (collaborations in flight).
void registrySetCleanup(ProcessCleanup cleanup);

// Writes a notice {kind, text} on the process's callback channel and then
// posts the server-event message to its window, so that the client reads it
// at once. With `needWindow`, a process without window gets nothing (-9).
// 1, -9 without callback channel (or window), -1 when the write failed.
int registrySendNotice(const ProcessRecord* record, int kind, const char* text, bool needWindow);

// Posts the server-event message to the window of the process that holds
// connection `fd` (after something was written on it for the client to read);
// false when that process has no window.
bool registryAnnounce(int fd);
bool registryAnnouncePid(int pid);

// Installs the request handlers of categories 10 and 11 and the shared-memory request.
void registryInstallHandlers();

}  // namespace ambroker
