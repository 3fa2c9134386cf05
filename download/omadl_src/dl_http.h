// The HTTP/1.1 client of the download library: one exchange per connection,
// advanced one posted step or callback at a time on the caller's main thread.
#pragma once
#include "dl_records.h"

constexpr int kDLRequestBlock = 4096;   // request line, headers and blank line
constexpr int kDLSendChunk = 2024;
// A receive step reads up to this much: a media object of 32 MiB takes 128
// steps, each a posted event and a progress report.
constexpr int kDLReadSize = 256 * 1024;
constexpr int kDLResponseStream = 16384;
constexpr int kDLHeaderBlock = 4096;    // header block, the line break added and a terminator
constexpr int kDLConnectionMs = 30000;
// Bodies kept in memory (descriptors, icons, plain bodies) are refused above this.
constexpr int kDLMemoryBodyLimit = 8 * 1024 * 1024;

// Fills the library's steps with the HTTP client.
void DLhttp_Install();

// Parses a response header block (without its blank line) into the response:
// status, headers in order, content length. 1 on success, 2 for a chunked
// body (whose content length is then 0, whatever the header says); 1012 when a header
// does not fit its entry, 1025 when "Content-Length" is not one decimal value
// that fits an int, -1 without memory.
int DLhttp_ParseHeader(const char* block, int length, OMAdl_Response* response);

// The kinds' data and end handlers: one entry per eDLType (100 to 106);
// the plain handler serves every kind that has no handler of its own.
struct DLKindHandlers {
  int (*data)(OMAdl_Session* session, OMAdl_Connection* connection, const char* bytes, int count);
  int (*end)(OMAdl_Session* session, OMAdl_Connection* connection, int status);
};
extern DLKindHandlers g_dlKinds[7];
const DLKindHandlers& DLhttp_Handlers(int eDLType);
// Collects a piece of a body kept in memory at the response's current offset
// (before remaining is lowered for it); complete tells whether it was the last.
// 1, or 1012 without a content buffer.
int DLhttp_Collect(OMAdl_Connection* connection, const char* bytes, int count, bool* complete);
