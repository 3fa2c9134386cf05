// The toolkit's own printf engine: the formatter behind JEPCLIB_sprintf, JEPCLIB_printf and the debug log.
#pragma once
#include <cstdarg>
#include <cstddef>

// Formats into `out`, which holds `capacity` bytes (at least 1; the text is always terminated and cut to fit).
// Conversions: an optional '-' (left alignment), an optional '0' (zero fill), a decimal width, then d, u, x, X
// (upper-case digits both), o, b (base 2), c or s. A field with a width is exactly that wide: longer text is cut.
// A negative number's '-' counts against the width and comes before any fill. Any other conversion character
// is written as it is and takes one double from the arguments ("%.0f" prints ".0f"); "%%" prints '%' and takes
// nothing. Returns the number of characters written, without the terminator.
int formatPrint(char* out, size_t capacity, const char* format, va_list args);
int formatPrintf(char* out, size_t capacity, const char* format, ...);
