// Blocks of the shared region handed to client processes for their window objects, bounded per process.
#pragma once

namespace ambroker {

// The region serves every process of the handset (windows, queues, sent
// messages): one request may not take more than a window object could ever
// need, and one process may not hold more than a few hundred windows' worth.
constexpr int kSharedBlockMax = 64 * 1024;
constexpr int kSharedBlocksPerProcess = 64;
constexpr int kSharedBytesPerProcess = 1024 * 1024;

// A block of `size` bytes for process `pid` (a checked process), or -1 when
// the size or the process's holding is over its bound or the region is full.
int sharedBlocksGrant(int pid, int size);
// Blocks the process holds now (those it freed itself do not count).
int sharedBlocksHeld(int pid);
// The process's record went: what it still holds is freed once the process
// has ended (a process still on its way out keeps its blocks until then).
void sharedBlocksProcessGone(int pid);
// Frees the holdings of departed processes that have ended since; the number of blocks freed.
int sharedBlocksSweep();
// Server start and shut-down: forgets every holding (the region goes with the handset).
void sharedBlocksReset();

}  // namespace ambroker
