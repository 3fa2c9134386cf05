// Text conversions of the platform library: multibyte (code page) and UTF-16, UTF-8 and UCS-2.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "windows.h"

namespace varn {

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
// A converted text owns its buffer, released once.
using WideText = std::unique_ptr<char16_t[], FreeDeleter>;
using NarrowText = std::unique_ptr<char[], FreeDeleter>;

// Multibyte to UTF-16 with the first code page that accepts the text (949,
// UTF-8, the active one, 50949, UTF-7, the system's); an empty text when none
// does; null for a null text or a failure, with the result code in `result`
// (0, 0x8007000E out of memory, or the system error as an HRESULT).
WideText wideFromNarrow(const char* text, HRESULT* result = nullptr);
// UTF-16 to multibyte, with the first code page of the same list that accepts it.
NarrowText narrowFromWide(const char16_t* text, HRESULT* result = nullptr);

// UTF-8 to UCS-2 over exactly `length` bytes: one unit per character, then a
// zero unit; `out` has room for `length` + 1 units. Returns the unit count.
int utf8ToUcs2(const char* text, int length, char16_t* out);
// UCS-2 to UTF-8 over `length` units into `size` bytes of text plus the zero:
// the byte count, or -1 when the text does not fit.
int ucs2ToUtf8(const char16_t* text, int length, char* out, int size);

}  // namespace varn
