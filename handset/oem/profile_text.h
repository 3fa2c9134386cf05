// The texts that the handset makers' libraries give: the operator profile
// text and the handset's user-agent text. Both have the device profile's
// shape: carrier code (3 characters; "I10" while roaming), service code,
// handset type, vendor (2) and model (4), filler up to the 26th character,
// the subscriber's 8 digits, then ";;;;05;0450". The profile's
// "oem.profileuri" and "oem.useragent" replace them whole when set.
#pragma once
#include <string>

namespace hsoem {

std::string composedText(const char* vendor);
// The text of a profile key when set, else the composed one.
std::string textOf(const char* profileKey, const char* vendor);
// Writes the text and its zero when they fit: the length, else -1.
int give(const std::string& text, char* buffer, int size);

}  // namespace hsoem
