// Text conversions of the platform library.
#include "text_convert.h"

#include <cstring>

namespace varn {

namespace {

// Pages tried in this order, then the system's active page from GetACP(), so the active page can
// be tried twice, as CP_ACP here and again after the list.
const UINT kCodePages[] = {949, CP_UTF8, CP_ACP, 50949, CP_UTF7};
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000EL);

// Folds the last system error into an HRESULT of the Win32 facility: error 5 gives 0x80070005.
HRESULT lastErrorResult() { return static_cast<HRESULT>(0x80070000L | (GetLastError() & 0xFFFF)); }

void setResult(HRESULT* result, HRESULT value) {
  if (result) *result = value;
}

// The code pages in the order they are tried: the fixed list, then the system's own.
template <typename Fn>
bool forEachCodePage(Fn fn) {
  // Stops at the first page for which fn returns true; fn returns false only to move on to the
  // next page.
  for (UINT cp : kCodePages)
    if (fn(cp)) return true;
  // True when some page ended the walk.
  return fn(GetACP());
}

}  // namespace

WideText wideFromNarrow(const char* text, HRESULT* result) {
  setResult(result, 0);
  if (!text) return nullptr;
  // Starting size is one UTF-16 unit per byte plus the zero; calloc zeroes it, so it is already an
  // empty text if no page accepts the input.
  size_t units = std::strlen(text) + 1;
  WideText out(static_cast<char16_t*>(std::calloc(units, sizeof(char16_t))));
  if (!out) {
    setResult(result, kOutOfMemory);
    return nullptr;
  }
  bool failed = false;
  forEachCodePage([&](UINT cp) {
    int needed = MultiByteToWideChar(cp, 0, text, -1, nullptr, 0);
    // A page that cannot measure the text is skipped; from here on the lambda returns true, ending
    // the walk whether the conversion works or not.
    if (needed <= 0) return false;
    // The buffer is sized for the code page that converts.
    if (static_cast<size_t>(needed) > units) {
      out.reset(static_cast<char16_t*>(std::calloc(static_cast<size_t>(needed), sizeof(char16_t))));
      if (!out) {
        setResult(result, kOutOfMemory);
        failed = true;
        return true;
      }
      units = static_cast<size_t>(needed);
    }
    // units is never below needed at this point, so the buffer holds the whole conversion.
    if (MultiByteToWideChar(cp, 0, text, -1, out.get(), static_cast<int>(units)) <= 0) {
      setResult(result, lastErrorResult());
      failed = true;
    }
    return true;
  });
  // With no accepting page, out is still the zeroed first buffer and is returned as an empty text.
  if (failed) return nullptr;
  return out;
}

NarrowText narrowFromWide(const char16_t* text, HRESULT* result) {
  setResult(result, 0);
  if (!text) return nullptr;
  NarrowText out;
  bool failed = false, found = false;
  forEachCodePage([&](UINT cp) {
    int needed = WideCharToMultiByte(cp, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return false;
    found = true;
    // needed already counts the terminating zero; one byte more is allocated.
    out.reset(static_cast<char*>(std::calloc(static_cast<size_t>(needed) + 1, 1)));
    if (!out) {
      setResult(result, kOutOfMemory);
      failed = true;
      return true;
    }
    // Converted with the code page that measured it, so the size fits.
    if (WideCharToMultiByte(cp, 0, text, -1, out.get(), needed, nullptr, nullptr) <= 0) {
      setResult(result, lastErrorResult());
      failed = true;
    }
    return true;
  });
  if (failed) return nullptr;
  // When no page could measure the text, the result is a one-byte empty text, and a failed
  // allocation here is reported as out of memory.
  if (!found) out.reset(static_cast<char*>(std::calloc(1, 1)));
  if (!out) setResult(result, kOutOfMemory);
  return out;
}

// The lead byte's top three bits choose the sequence length: below 100 one byte, 100 to 110 two
// bytes, 111 three bytes. For the bytes C3 A9, top is 110 and the unit is (0x03 << 6) | 0x29 =
// 0xE9.
int utf8ToUcs2(const char* text, int length, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int i = 0, n = 0;
  while (i < length) {
    unsigned lead = p[i];
    unsigned top = lead >> 5;
    if (top < 0b100) {
      out[n++] = static_cast<char16_t>(lead);
      i += 1;
    } else if (top < 0b111) {
      // A sequence cut by the end stops the conversion; its bytes are not written and n counts
      // only the whole characters before it.
      if (i + 1 >= length) break;  // cut off by the end of the text
      out[n++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (p[i + 1] & 0x3F));
      i += 2;
    } else {
      if (i + 2 >= length) break;
      out[n++] = static_cast<char16_t>(((lead & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
      i += 3;
    }
  }
  // n is at most length, so the zero fits in the length + 1 units the caller provides.
  out[n] = 0;
  return n;
}

int ucs2ToUtf8(const char16_t* text, int length, char* out, int size) {
  int n = 0;
  auto put = [&](unsigned byte) {
    if (n >= size) return false;
    out[n++] = static_cast<char>(byte);
    return true;
  };
  // Units below 0x80 take one byte, below 0x800 two, others three: 0xE9 becomes 0xC3 0xA9.
  for (int i = 0; i < length; ++i) {
    unsigned u = text[i];
    bool ok;
    if (u < 0x80)
      ok = put(u);
    else if (u < 0x800)
      ok = put(0xC0 | (u >> 6)) && put(0x80 | (u & 0x3F));
    else
      ok = put(0xE0 | (u >> 12)) && put(0x80 | ((u >> 6) & 0x3F)) && put(0x80 | (u & 0x3F));
    // On -1 the bytes already written stay in out with no terminating zero.
    if (!ok) return -1;
  }
  // n is at most size here, so the zero lands at most at out[size], the extra byte the header asks
  // for.
  out[n] = 0;
  return n;
}

}  // namespace varn
