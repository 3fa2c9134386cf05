// Collaboration routing: requests between applications, kept pending until their target completes them.
#pragma once
#include <cstdint>
#include <vector>

namespace ambroker {

// Requests one process may keep pending; one more is refused (-17, or -1 for a library handler's).
constexpr int kCollaborationsPerProcess = 64;

// Starts with no request pending; free forgets every pending request.
void collaborationInit();
void collaborationFree();

// Installs the handlers of category 12 and the clean-ups for ended processes
// and closed connections.
void collaborationInstallHandlers();

// A process ended: requests it received go back to their requesters with the
// result "target gone"; requests it made are forgotten.
void collaborationProcessEnded(int pid);

// How many requests are pending (for tests and the log).
int collaborationPendingCount();

// Checks a collaboration record as received: at least its header, pouch
// counts that are not negative and a length of exactly the header and those
// pouches. False when it is not such a record.
bool collaborationRecordValid(const uint8_t* payload, int32_t length);

}  // namespace ambroker
