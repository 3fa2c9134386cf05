// Internals of the transport shared by its connection, buffer and reply code.
#pragma once
#include <cstddef>

namespace ambrolink {

// The process's main channel, -1 while not connected.
int mainChannel();
void setMainChannel(int fd);

// Writes exactly `size` bytes, retrying interrupted and would-block calls; 0,
// or -1 on another error. Reads are in ambrolink.h.
int writeAll(int fd, const void* data, size_t size);

// Writes the pending packets of the request buffer to `fd`; 0 or -1.
int flushTo(int fd);
// Forgets the request buffer.
void releaseBuffer();

// Sends the hello on `fd` and reads the manager's answer (-1 on failure).
int hello(int fd, const char* appId);
// A stream connection to the manager's socket, after up to 5 attempts; -1 on failure.
int openChannel();

}  // namespace ambrolink
