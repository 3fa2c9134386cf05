// Handset paths of the run-time's callers turned into host paths and texts.
#pragma once
#include <string>

namespace xce {

// Korean-code-page text to UTF-8 and UTF-16 through the handset's conversions.
std::string narrowToUtf8(const char* text);
std::u16string narrowToWide(const char* text);
std::string wideToNarrow(const char16_t* text);

// The host path of a handset path (Korean code page); false without a handset
// or when the path does not fit. Sets errno on failure.
bool hostPath(const char* handsetPath, std::string& out);

}  // namespace xce
