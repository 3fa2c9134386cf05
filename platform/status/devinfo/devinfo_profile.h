// The device profile string that clients send to the operator's servers, and the roaming state behind it.
#pragma once
#include <string>

namespace varn {

// Follows the roaming bit of the phone status; clearing it forgets the
// carrier code and subscriber digits cached while roaming.
void setRoamingState(bool roaming);

// The roaming profile text from the handset makers' libraries: 1 with the
// text (left empty when the library or its function is missing), -1 when the
// model cannot be read.
int roamingProfileText(std::string* text);

// Appends the device profile string to the text the buffer holds: 1, -18
// when the buffer is below 48 bytes or the whole does not fit, -1 when the
// subscriber number or the device information cannot be read.
int deviceProfileString(char* buffer, int size);

}  // namespace varn
