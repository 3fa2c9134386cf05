// The platform's clock: tenths of a second since 1970.
#pragma once
#include <cstdint>

#include "windows.h"

namespace varn {

// A system file time (100-ns units since 1601) as tenths of a second since 1970.
int64_t tenthsSince1970(const FILETIME& time);

}  // namespace varn
