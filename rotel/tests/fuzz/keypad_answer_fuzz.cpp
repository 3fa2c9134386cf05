// Arbitrary copy-data answers into the port's text-entry intake (the main window procedure's copy-data event):
// the first byte chooses whether a dialog was open (the executed flag) and whether the sender is a window of this
// program, the next two the claimed size; the rest is the data, held in a buffer of exactly the claimed size.
// Findings: a read past the data, a keypad text that is not ended inside its 2,048 bytes or ends inside a
// double-byte character, text taken without an open dialog or from another program, the flag left set after an
// answer was taken, a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jeppl_system.h"
#include "port_bootstrap.h"
#include "windows.h"

namespace {

HWND g_own = nullptr;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "keypad answer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::getenv("VARN_HANDSET_ROOT")) {
    std::fprintf(stderr, "keypad answer fuzz: VARN_HANDSET_ROOT names no handset\n");
    std::exit(1);
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"keypad-sender";
  RegisterClassW(&wc);
  g_own = CreateWindowExW(0, u"keypad-sender", u"sender", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  return g_own ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint8_t flags = data[0];
  bool executed = flags & 1, own = flags & 2;
  size_t claimed = static_cast<size_t>(data[1] | data[2] << 8);
  data += 3;
  size -= 3;
  if (claimed > size) claimed = size;
  std::vector<uint8_t> buffer(data, data + claimed);
  JEPPL_setKeypadStr("");
  JEPPL_setKeypadExecuted(executed ? 1 : 0);
  TWIN_CopyData record{};
  record.size = static_cast<uint32_t>(claimed);
  record.pointer = claimed ? buffer.data() : nullptr;
  // A sender that is no window of this program: 0, or a handle that names nothing.
  intptr_t sender = own ? reinterpret_cast<intptr_t>(g_own) : (flags & 4 ? 0x1234 : 0);
  playerWindowProc(0, TWIN_EV_COPY_DATA, sender, reinterpret_cast<intptr_t>(&record));
  char text[2049];
  std::memset(text, 0x7F, sizeof text);
  JEPPL_getKeypadStr(text, 2048);
  size_t n = 0;
  while (n < 2048 && text[n]) {
    if (static_cast<unsigned char>(text[n]) < 0x81) {
      ++n;
      continue;
    }
    check(n + 1 < 2048 && text[n + 1] != 0, "the text ends inside a double-byte character");
    n += 2;
  }
  check(n < 2048, "the text is not ended inside its buffer");
  bool taken = executed && own;
  check(taken || text[0] == 0, "text taken without an open dialog or from another program");
  check(!taken || !JEPPL_isKeypadExecuted(), "the flag stays set after the answer");
  check(taken || JEPPL_isKeypadExecuted() == executed, "the flag changed without an answer");
  return 0;
}
