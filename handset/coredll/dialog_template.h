// Reading a dialog template: the dialog's header, caption and font, and its items, every string and count
// kept inside the template's bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

namespace hs {

struct DialogItem {
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  WORD id = 0;
  std::u16string className;  // "BUTTON", "EDIT", ... (numbered classes by their names)
  std::u16string text;
};

struct DialogTemplate {
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::u16string caption;
  WORD pointSize = 0;  // with DS_SETFONT
  std::u16string face;
  std::vector<DialogItem> items;
};

// False when the template does not fit in `size` bytes or names a menu or class of its own (not supported).
bool readDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out);

}  // namespace hs
