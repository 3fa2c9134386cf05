// Fonts over GDI fonts. GDI measures only through a device context, so every
// measurement selects the font into the back buffer of a platform window of
// this process and selects the previous font back afterwards.
#include "font_bind.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "gc_handle_set.h"
#include "text_convert.h"
#include "window_list.h"

namespace varn {

namespace {

// The default font's size.
constexpr int kDefaultSize = 16;
// Bytes kept of the system's face name for the default font, cut at whole characters.
constexpr size_t kDefaultFaceBytes = 19;
// The font list stops taking names before it reaches this many bytes.
constexpr size_t kFontListBytes = 4096;

HandleSet<TFONT>& live() {
  // Never destroyed: live objects stay reachable until the very end.
  static auto* set = new HandleSet<TFONT>;
  return *set;
}

// Guards only g_default; defaultFont holds it across newFont so that callers racing on first use
// share one font.
std::mutex g_defaultLock;
TFONT* g_default = nullptr;

// Copies at most `room` bytes of multibyte text, never half a two-byte character.
size_t wholeCharacters(const char* text, size_t room) {
  size_t n = 0;
  while (text[n]) {
    // A lead byte followed by the zero counts as one byte. Example: "a" then a two-byte character
    // with room 2: "a" takes 1 byte, the pair would end at 3, so 1 is returned.
    size_t step = static_cast<unsigned char>(text[n]) >= 0x80 && text[n + 1] ? 2 : 1;
    if (n + step > room) break;
    n += step;
  }
  return n;
}

HDC measuringSurface(const TFONT* font) {
  // A font tied to no window measures on the program's last window; null when no window of this
  // process fits.
  WindowObject* w = font->window ? ownWindow(font->window) : lastOwnWindow();
  return w ? w->surface : nullptr;
}

// Runs `measure` with the font selected into its surface; `failed` without one.
template <typename Measure>
int withFont(const TFONT* font, int failed, Measure measure) {
  HDC dc = measuringSurface(font);
  if (!dc || !font->gdi) return failed;
  // The previous object is selected back after measuring, so the surface keeps what drawing had
  // put on it.
  HGDIOBJ previous = SelectObject(dc, font->gdi);
  int result = measure(dc);
  SelectObject(dc, previous);
  return result;
}

int widthOf(const TFONT* font, const std::u16string& text, int count) {
  // A negative count, or one past the end, measures the whole text.
  size_t n = count < 0 || static_cast<size_t>(count) > text.size() ? text.size() : static_cast<size_t>(count);
  return withFont(font, -1, [&](HDC dc) {
    if (n == 0) return 0;
    ABC last{};
    SIZE extent{};
    if (!GetCharABCWidthsW(dc, text[n - 1], text[n - 1], &last) ||
        !GetTextExtentPoint32W(dc, text.data(), static_cast<int>(n), &extent))
      return -1;
    // Subtracting the last character's C width leaves out the space after its ink: an extent of 40
    // with a C width of 1 gives 39, and a negative C adds to the width.
    return static_cast<int>(extent.cx) - last.abcC;
  });
}

std::string systemFaceName() {
  WCHAR face[40] = {};
  HDC screen = GetDC(nullptr);
  // The face of the font the screen has selected; the last unit is zeroed below so the text ends
  // even when it filled all 40.
  GetTextFaceW(screen, 40, face);
  ReleaseDC(nullptr, screen);
  face[39] = 0;
  NarrowText narrow = narrowFromWide(face);
  if (!narrow) return std::string();
  return std::string(narrow.get(), wholeCharacters(narrow.get(), kDefaultFaceBytes));
}

int familyToList(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
  auto* list = reinterpret_cast<std::pair<std::string, int>*>(data);
  NarrowText name = narrowFromWide(font->lfFaceName);
  if (!name) return 1;
  // Room for the name and its comma. A name that would bring the list to 4096 bytes is skipped,
  // but enumeration goes on because 1 is returned.
  size_t add = std::strlen(name.get()) + (list->first.empty() ? 0 : 1);
  if (list->first.size() + add < kFontListBytes) {
    if (!list->first.empty()) list->first += ',';
    list->first += name.get();
    // The count of names taken, which fontList returns when the list fits.
    ++list->second;
  }
  return 1;
}

// Copies text and its zero when they fit in `size` bytes: 1; else the first
// `size` bytes without a zero and -18.
int copyOut(const std::string& text, char* buffer, int size, int fitted) {
  // On a fit the caller gets `fitted`, which for fontList is the count of names.
  if (size > 0 && text.size() + 1 <= static_cast<size_t>(size)) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return fitted;
  }
  if (size > 0) std::memcpy(buffer, text.data(), static_cast<size_t>(size));
  return -18;
}

}  // namespace

TextSpan multibyteSpan(const char* text, int length) {
  TextSpan span{0, 0};
  if (!text) return span;
  // A negative length reads up to the zero.
  size_t limit = length < 0 ? SIZE_MAX : static_cast<size_t>(length);
  size_t at = 0;
  while (at < limit && text[at]) {
    // As in wholeCharacters, a lead byte before the zero counts alone. Example: "ab" then a
    // two-byte character with length 3 reaches offsets 1, 2, then 4, giving 3 characters in 4
    // bytes.
    at += static_cast<unsigned char>(text[at]) >= 0x80 && text[at + 1] ? 2 : 1;
    ++span.characters;
  }
  span.bytes = static_cast<int>(at);
  return span;
}

std::u16string wideOfMultibyte(const char* text, int bytes) {
  // Copied so that the converter sees a zero right after the first `bytes` bytes.
  std::string copy(text, static_cast<size_t>(std::max(bytes, 0)));
  WideText wide = wideFromNarrow(copy.c_str());
  return wide ? std::u16string(wide.get()) : std::u16string();
}

std::u16string wideOfUtf8(const char* text) {
  size_t n = std::strlen(text);
  if (n > INT32_MAX - 1) return std::u16string();
  // The buffer holds one UTF-16 unit per UTF-8 byte plus one; a negative count from the conversion
  // gives empty text.
  std::vector<char16_t> units(n + 1);
  int count = utf8ToUcs2(text, static_cast<int>(n), units.data());
  return std::u16string(units.data(), static_cast<size_t>(std::max(count, 0)));
}

bool liveFont(const TFONT* font) { return live().has(font); }

TFONT* newFont(const char* face, int size, int style, TWIN_Handle window) {
  if (!face) return nullptr;
  TFONT* font = new (std::nothrow) TFONT{};
  if (!font) return nullptr;
  // The face is cut to 255 bytes of whole characters; the zero-filled struct ends it.
  std::memcpy(font->face, face, wholeCharacters(face, sizeof font->face - 1));
  font->size = size;
  font->style = style;
  font->window = window;
  LOGFONTW description{};
  // Sizes near the ends of the int range still give a height (held to it).
  description.lfHeight = static_cast<LONG>(std::clamp<int64_t>(int64_t{3} - size, INT32_MIN, INT32_MAX));
  description.lfWeight = style & TFONT_STYLE_BOLD ? FW_SEMIBOLD : FW_NORMAL;
  description.lfItalic = style & TFONT_STYLE_ITALIC ? 1 : 0;
  description.lfUnderline = style & TFONT_STYLE_UNDERLINE ? 1 : 0;
  description.lfCharSet = DEFAULT_CHARSET;
  std::u16string wide = wideOfMultibyte(font->face, static_cast<int>(std::strlen(font->face)));
  // GDI's face name holds LF_FACESIZE units including its zero, so longer faces are cut.
  size_t units = std::min<size_t>(wide.size(), LF_FACESIZE - 1);
  // A high surrogate left last would start a pair with no second half.
  if (units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] < 0xDC00) --units;  // no half pair
  std::copy(wide.begin(), wide.begin() + static_cast<ptrdiff_t>(units), description.lfFaceName);
  // gdi stays null when GDI refuses the description; the font is still made live, and measurements
  // on it give their failure value.
  font->gdi = CreateFontIndirectW(&description);
  live().add(font);
  return font;
}

int releaseFont(TFONT* font) {
  // Removal comes first, so releasing the same pointer again returns -9 instead of deleting twice.
  if (!live().remove(font)) return -9;
  // The spacing goes back on the surface the font changed it on.
  if (font->spacing != 0)
    if (HDC dc = measuringSurface(font)) SetTextCharacterExtra(dc, font->previousSpacing);
  if (font->gdi) DeleteObject(font->gdi);
  {
    std::lock_guard<std::mutex> g(g_defaultLock);
    // Clearing the default makes the next defaultFont build a new one rather than return freed
    // memory.
    if (g_default == font) g_default = nullptr;
  }
  delete font;
  return 1;
}

TFONT* defaultFont() {
  std::lock_guard<std::mutex> g(g_defaultLock);
  if (!g_default) g_default = newFont(systemFaceName().c_str(), kDefaultSize, 0, 0);
  return g_default;
}

void releaseDefaultFont() {
  TFONT* font;
  {
    std::lock_guard<std::mutex> g(g_defaultLock);
    font = g_default;
  }
  // Released outside the lock because releaseFont takes g_defaultLock itself, and std::mutex is
  // not recursive.
  if (font) releaseFont(font);
}

int fontAscent(TFONT* font) {
  return withFont(font, -1, [](HDC dc) {
    TEXTMETRICW tm{};
    return GetTextMetricsW(dc, &tm) ? static_cast<int>(tm.tmAscent) : -1;
  });
}

int fontDescent(TFONT* font) {
  return withFont(font, -1, [](HDC dc) {
    TEXTMETRICW tm{};
    return GetTextMetricsW(dc, &tm) ? static_cast<int>(tm.tmDescent) : -1;
  });
}

int stringWidth(TFONT* font, const char* text, int length) {
  TextSpan span = multibyteSpan(text, length);
  return widthOf(font, wideOfMultibyte(text, span.bytes), span.characters);
}

int utf8StringWidth(TFONT* font, const char* text, int count) { return widthOf(font, wideOfUtf8(text), count); }

int glyphInfo(TFONT* font, int character, TFONT_GlyphInfo* info) {
  return withFont(font, -1, [&](HDC dc) {
    ABC abc{};
    UINT ch = static_cast<UINT>(character);
    if (!GetCharABCWidthsW(dc, ch, ch, &abc)) return -1;
    info->a = abc.abcA;
    // bc is the advance without the leading A space; abc is the whole advance.
    info->bc = static_cast<int>(abc.abcB) + abc.abcC;
    info->abc = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    info->size = font->size;
    return 1;
  });
}

int setCharSpacing(TFONT* font, int spacing) {
  HDC dc = measuringSurface(font);
  if (!dc) return -1;
  int previous = SetTextCharacterExtra(dc, spacing);
  // SetTextCharacterExtra reports failure with 0x80000000.
  if (previous == static_cast<int>(0x80000000u)) return -1;
  // Each call keeps the spacing it just replaced, so after two calls releaseFont puts back the
  // first call's spacing.
  font->previousSpacing = previous;
  font->spacing = spacing;
  return 1;
}

int fontList(char* buffer, int size) {
  std::pair<std::string, int> list;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesW(screen, nullptr, familyToList, reinterpret_cast<LPARAM>(&list));
  ReleaseDC(nullptr, screen);
  // A null buffer asks for the list's length without its zero.
  if (!buffer) return static_cast<int>(list.first.size());
  return copyOut(list.first, buffer, size, list.second);
}

int defaultFontName(char* buffer, int size) {
  std::string name = systemFaceName();
  // A null buffer asks for the name's length without its zero.
  if (!buffer) return static_cast<int>(name.size());
  if (size < 1 || name.size() + 1 > static_cast<size_t>(size)) return -18;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}

}  // namespace varn
