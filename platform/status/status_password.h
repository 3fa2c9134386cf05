// The check of a text against the handset's password, with the lock's count of failures and its waiting times.
#pragma once
#include <cstdint>

namespace varn {

// After this many failures in a row every further check must wait.
constexpr uint32_t kFreePasswordAttempts = 5;

// 1 when the text is the handset's password; -1 when it is not, or when a
// check comes before the wait after earlier failures has passed (the text is
// then not checked). The count and the time of the next allowed check are
// kept for the whole handset, so a new process starts where the last left off.
int confirmPassword(const char* text);

// The wait after the n-th failure in a row: none before the fifth, then 30 s, doubling up to 16 min.
uint32_t passwordWaitSeconds(uint32_t failures);

}  // namespace varn
