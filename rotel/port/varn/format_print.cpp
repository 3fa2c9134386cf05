// The toolkit's printf engine. It has no precision and no length modifiers; numbers are 32-bit words, and a
// conversion it does not know skips the double the toolkit passes for it, so that texts written for the
// handset's formatter ("%.0f") come out as they always did there.
#include "format_print.h"

#include <cstdint>

namespace {

// Writes characters while there is room, counting what was written.
class Sink {
 public:
  Sink(char* out, size_t capacity) : m_out(out), m_room(capacity ? capacity - 1 : 0) {}
  void put(char c) {
    if (m_written < m_room) m_out[m_written++] = c;
  }
  bool full() const { return m_written >= m_room; }
  void end() {
    if (m_out) m_out[m_written] = '\0';
  }
  int written() const { return static_cast<int>(m_written); }

 private:
  char* m_out;
  size_t m_room;
  size_t m_written = 0;
};

// Widths beyond any buffer the toolkit has are of no use; the cap keeps the parse from overflowing.
constexpr unsigned kMaxWidth = 1u << 20;

}  // namespace

int formatPrint(char* out, size_t capacity, const char* format, va_list args) {
  if (!out || capacity == 0) return 0;
  Sink sink(out, capacity);
  for (const char* p = format ? format : ""; *p && !sink.full(); ++p) {
    if (*p != '%') {
      sink.put(*p);
      continue;
    }
    ++p;
    bool left = false;
    char pad = ' ';
    unsigned width = 0;
    if (*p == '-') left = true, ++p;
    if (*p == '0') pad = '0', ++p;
    while (*p >= '0' && *p <= '9') {
      width = width * 10 + static_cast<unsigned>(*p - '0');
      if (width > kMaxWidth) width = kMaxWidth;
      ++p;
    }
    if (!*p) break;  // a format that ends inside a conversion takes nothing more

    char digits[33];
    const char* text = digits;
    size_t length = 0;
    bool negative = false;
    unsigned base = 0;
    uint32_t value = 0;
    switch (*p) {
      case 'd': {
        int32_t v = va_arg(args, int32_t);
        negative = v < 0;
        value = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        base = 10;
        break;
      }
      case 'u':
        value = va_arg(args, uint32_t), base = 10;
        break;
      case 'x':
      case 'X':
        value = va_arg(args, uint32_t), base = 16;
        break;
      case 'o':
        value = va_arg(args, uint32_t), base = 8;
        break;
      case 'b':
        value = va_arg(args, uint32_t), base = 2;
        break;
      case 'c':
        digits[0] = static_cast<char>(va_arg(args, int) & 0xFF);
        length = 1;
        break;
      case 's': {
        text = va_arg(args, const char*);
        if (!text) text = "";
        while (text[length] && (width == 0 || length < width)) ++length;
        break;
      }
      case '%':
        sink.put('%');
        continue;
      default:
        // One double's worth of arguments, as the handset passes a float conversion's value.
        (void)va_arg(args, double);
        sink.put(*p);
        continue;
    }
    if (base) {
      char reversed[32];
      size_t n = 0;
      do {
        uint32_t d = value % base;
        reversed[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
        value /= base;
      } while (value && n < sizeof reversed);
      while (n) digits[length++] = reversed[--n];
    }
    if (negative) {
      sink.put('-');
      if (width) --width;  // a width of 1 is used up by the sign: the number then comes out whole
    }
    size_t shown = width && length > width ? width : length;
    if (!left)
      for (size_t i = shown; i < width; ++i) sink.put(pad);
    for (size_t i = 0; i < shown; ++i) sink.put(text[i]);
    if (left)
      for (size_t i = shown; i < width; ++i) sink.put(pad);
  }
  sink.end();
  return sink.written();
}

int formatPrintf(char* out, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = formatPrint(out, capacity, format, args);
  va_end(args);
  return n;
}
