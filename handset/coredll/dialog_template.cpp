// Dialog templates as the resource lays them out: a fixed header, then variable fields of UTF-16 strings
// or 0xFFFF-prefixed numbers, then the items, each on a 4-byte boundary from the template's start.
#include "dialog_template.h"

#include <cstring>

namespace hs {
namespace {

// A template with more than 255 items, or a string longer than 1024 characters, is refused.
constexpr size_t kMaxItems = 255;
constexpr size_t kMaxChars = 1024;

// Every read first checks the bytes left against size_, so nothing past the end is read, and pos_
// moves only when a read succeeds.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool word(WORD& w) {
    if (size_ - pos_ < 2) return false;
    std::memcpy(&w, data_ + pos_, 2);
    pos_ += 2;
    return true;
  }
  template <typename T>
  bool record(T& r) {
    if (size_ - pos_ < sizeof r) return false;
    std::memcpy(&r, data_ + pos_, sizeof r);
    pos_ += sizeof r;
    return true;
  }
  // Reads up to a zero word; running out of data or passing kMaxChars answers false.
  bool string(std::u16string& s) {
    s.clear();
    for (WORD c; word(c);) {
      if (c == 0) return true;
      if (s.size() == kMaxChars) return false;
      s += static_cast<char16_t>(c);
    }
    return false;
  }
  // A string or a number (0xFFFF then the number); a number answers `number` true.
  bool stringOrNumber(std::u16string& s, WORD& n, bool& number) {
    WORD first;
    if (!word(first)) return false;
    number = first == 0xFFFF;
    if (number) return word(n);
    s.clear();
    // A first word of 0 is the empty string.
    if (first == 0) return true;
    // Steps back so the first word is read again as the string's first character.
    pos_ -= 2;
    return string(s);
  }
  bool skip(size_t n) {
    if (size_ - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  // Pads to the next multiple of 4 from the template's start: at position 6 it skips 2, at 8 it
  // skips nothing.
  bool align4() { return skip((4 - pos_ % 4) % 4); }
  bool atEnd() const { return pos_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Only 0x80, 0x81 and 0x82 have names; any other number gives an empty name, which the caller
// refuses.
std::u16string numberedClass(WORD atom) {
  switch (atom) {
    case 0x80: return u"BUTTON";
    case 0x81: return u"EDIT";
    case 0x82: return u"STATIC";
    default: return std::u16string();
  }
}

}  // namespace

// Reads the header, an empty menu and class, the caption, the font when DS_SETFONT is set, then
// each item on its 4-byte boundary; any short or bad field answers false and leaves out reset.
bool readDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out) {
  out = DialogTemplate{};
  if (!data) return false;
  Cursor c(data, size);
  DLGTEMPLATE h;
  // The item count is checked before any item is read.
  if (!c.record(h) || h.cdit > kMaxItems) return false;
  out.style = h.style;
  out.exStyle = h.dwExtendedStyle;
  out.x = h.x, out.y = h.y, out.cx = h.cx, out.cy = h.cy;
  std::u16string menu, cls;
  WORD n;
  bool number;
  if (!c.stringOrNumber(menu, n, number) || number || !menu.empty()) return false;  // no menu of its own
  if (!c.stringOrNumber(cls, n, number) || number || !cls.empty()) return false;    // the dialog class
  if (!c.string(out.caption)) return false;
  if (h.style & DS_SETFONT) {
    if (!c.word(out.pointSize) || !c.string(out.face)) return false;
  }
  for (WORD i = 0; i < h.cdit; ++i) {
    DLGITEMTEMPLATE it;
    if (!c.align4() || !c.record(it)) return false;
    DialogItem item;
    item.style = it.style;
    item.exStyle = it.dwExtendedStyle;
    item.x = it.x, item.y = it.y, item.cx = it.cx, item.cy = it.cy;
    item.id = it.id;
    WORD atom, textNumber, extra;
    if (!c.stringOrNumber(item.className, atom, number)) return false;
    if (number) item.className = numberedClass(atom);
    if (item.className.empty()) return false;
    // Text given as a number is kept as empty text.
    if (!c.stringOrNumber(item.text, textNumber, number)) return false;
    if (number) item.text.clear();
    // The word before each item's extra data is its byte count, and those bytes are skipped.
    if (!c.word(extra) || !c.skip(extra)) return false;
    out.items.push_back(std::move(item));
  }
  return true;
}

}  // namespace hs
