// Texts handed to a caller's buffer, and wide texts of the system as narrow ones.
#pragma once
#include <cstring>
#include <string>

#include "text_convert.h"
#include "varn_types.h"

namespace varn {

// Copies the text and its zero when they fit the size: 1, else -18 with the buffer untouched.
inline int giveText(const std::string& text, char* buffer, int size) {
  if (size < 0 || text.size() + 1 > static_cast<size_t>(size)) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return VARN_SUCCESS;
}

// The narrow form of a wide text; empty when it cannot be converted.
inline std::string narrowText(const char16_t* text) {
  NarrowText n = narrowFromWide(text);
  return n ? std::string(n.get()) : std::string();
}

}  // namespace varn
