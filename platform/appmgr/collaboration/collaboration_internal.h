// Internals shared by the collaboration code: pouches the program owns, exchange files, and the completion path.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "appmgr_protocol.h"
#include "varn_collaboration.h"
#include "varn_process.h"

// A pouch made by this program: the record that travels, and what only this
// process knows about it (its data block and the shared memory it keeps open).
struct TCLB_Pouch {
  appmgr::Pouch wire;
};

namespace collab {

struct OwnedPouch {
  TCLB_Pouch pouch;  // first: the caller's pointer is this object's
  void* data;
  VARN_SharedMemory memory;
};

// Pouches made here are listed, so that a pointer into a received record is never freed as one.
OwnedPouch* newPouch();
OwnedPouch* ownedPouch(TCLB_Pouch* pouch);
void freePouch(OwnedPouch* pouch);

bool validMode(int mode);

// A random key above 0 for a block of shared memory.
int32_t newSharedKey();

// Exchange files of memory pouches: "<home>/system/pouch/<key>", in a folder
// only this user reaches. Writing creates the file anew and exclusively (a
// name that is there already is removed first, never followed); reading
// never creates. Null on failure.
std::string exchangePath(int32_t key);
FILE* createExchangeFile(int32_t key);
FILE* openExchangeFile(int32_t key, bool forWriting);
void removeExchangeFile(int32_t key);

// What the requester fills in when the target completed: the out-pouches of
// shared memory get the target's data, then the request's callback runs.
// 0 when the request is not pending here.
int dispatchCompletion(int32_t id, int32_t result);

// One request on `fd` (-1: the request channel) and its one-int answer, under
// the exchange lock; -1 after the error line of the failed step, with
// `outOfStep` set when the channel can no longer be trusted to sit at a packet
// boundary.
int exchangeInt(int fd, int code, const void* payload, int length, bool* outOfStep = nullptr);

// A request's record as the requester builds it: the head, then the pouches.
inline appmgr::CollaborationRecord& requestHead(std::vector<uint8_t>& record) {
  return *reinterpret_cast<appmgr::CollaborationRecord*>(record.data());
}

// Library handlers: the request handed to the target library, which is loaded
// (or found loaded) and kept while the request is open; the manager's answer.
int sendToLibrary(std::vector<uint8_t>& record);
// The target library's request completed: the requester's completion runs,
// then the library's close call; VARN_SUCCESS, VARN_ERR_NOT_FOUND when no
// library has the request open, VARN_FAILURE when it has no close call.
int completeLibraryRequest(int32_t id, int32_t result);

// A record the manager announced with `size` on `fd` (-1: the request
// channel), read into a box of its own with its counts, length and texts
// checked; null when it cannot be one. Freed with freeRecord alone.
TCLB_Record* readRecord(int fd, int code, int32_t size);
void freeRecord(TCLB_Record* record);

}  // namespace collab
