// The phone state, voice calls and short messages through the handset's cellular core and message-sending window.
#pragma once
#include <cstddef>

namespace varn {

// 50 ringing, 64 in a call, 31 otherwise; -1 when the phone status cannot be read.
int phoneState();
// 1 when the cellular core takes the call, else -1.
int placeVoiceCall(const char* number);
// 0 when the message-sending window took the message, else -1.
int sendShortMessage(const char* number, const char* text);

// The bytes of a narrow text (Korean code page) that fit `room` bytes
// without cutting a double-byte character in two.
size_t fittingBytes(const char* text, size_t room);

}  // namespace varn
