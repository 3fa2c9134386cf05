// Translation between native window messages and platform events, both ways.
#include "event_translate.h"

#include <atomic>
#include <iterator>

namespace varn {

namespace {

// Zero means no status message is registered; it is read on every translation in both directions.
std::atomic<UINT> g_connectionStatusMessage{0};

// How a row fills the two parameters.
enum class Params { Copied, Swapped, ShowFlag, Cleared };

// One table entry: `from` is matched, `to` replaces the code, and `params` says how the two
// parameters move.
struct Row {
  uint32_t from;
  uint32_t to;
  Params params;
};

// Scanned in order, and the first matching `from` wins. Rows whose `to` equals `from` keep numbers
// of 1024 and up, such as 2048 or 32769, from being shifted into the user-event range.
const Row kMessageToEvent[] = {
    {WM_CREATE, 0x10001, Params::Swapped},
    {WM_DESTROY, 0x10002, Params::Copied},
    {WM_MOVE, 0x10007, Params::Copied},
    {WM_SETFOCUS, 0x10006, Params::Copied},
    {WM_KILLFOCUS, 0x10005, Params::Copied},
    {WM_GETTEXT, 13, Params::Copied},
    {WM_PAINT, 0x10004, Params::Copied},
    {WM_CLOSE, 16, Params::Copied},
    {WM_QUIT, 257, Params::Copied},
    {WM_SHOWWINDOW, 0x10003, Params::ShowFlag},
    {WM_KEYDOWN, 1025, Params::Copied},
    {WM_KEYUP, 1026, Params::Copied},
    {WM_CHAR, 0x1000F, Params::Copied},
    {WM_IME_STARTCOMPOSITION, 1032, Params::Copied},
    {WM_IME_ENDCOMPOSITION, 1040, Params::Copied},
    {WM_IME_COMPOSITION, 1033, Params::Copied},
    {WM_TIMER, 259, Params::Copied},
    {262, 262, Params::Copied},  // a library handler's collaboration request
    {WM_MOUSEMOVE, 515, Params::Swapped},
    {WM_LBUTTONDOWN, 513, Params::Swapped},
    {WM_LBUTTONUP, 514, Params::Swapped},
    {WM_IME_NOTIFY, 642, Params::Copied},
    {647, 647, Params::Copied},
    {1031, 1031, Params::Copied},
    {2048, 2048, Params::Copied},
    {16465, 16465, Params::Copied},
    {32769, 32769, Params::Copied},
    {0x10001, 0x10001, Params::Swapped},
    {0x5FFFF, 0x5FFFF, Params::Copied},
};

// Not a mirror of the first table: event 0x10001 comes back as message 0x10001 rather than
// WM_CREATE, and 0x10002 becomes WM_DESTROY with both parameters cleared.
const Row kEventToMessage[] = {
    {13, WM_GETTEXT, Params::Copied},
    {16, WM_CLOSE, Params::Copied},
    {257, WM_QUIT, Params::Copied},
    {259, WM_TIMER, Params::Copied},
    {513, WM_LBUTTONDOWN, Params::Swapped},
    {514, WM_LBUTTONUP, Params::Swapped},
    {515, WM_MOUSEMOVE, Params::Swapped},
    {642, WM_IME_NOTIFY, Params::Copied},
    {647, 647, Params::Copied},
    {1025, WM_KEYDOWN, Params::Copied},
    {1026, WM_KEYUP, Params::Copied},
    {1031, 1031, Params::Copied},
    {1032, WM_IME_STARTCOMPOSITION, Params::Copied},
    {1033, WM_IME_COMPOSITION, Params::Copied},
    {1040, WM_IME_ENDCOMPOSITION, Params::Copied},
    {16465, 16465, Params::Copied},
    {0x10001, 0x10001, Params::Copied},
    {0x10002, WM_DESTROY, Params::Cleared},
    {0x10003, WM_SHOWWINDOW, Params::ShowFlag},
    {0x10004, WM_PAINT, Params::Copied},
    {0x10005, WM_KILLFOCUS, Params::Copied},
    {0x10006, WM_SETFOCUS, Params::Copied},
    {0x10007, WM_MOVE, Params::Copied},
    {0x10008, WM_COPYDATA, Params::Copied},
    {0x1000F, WM_CHAR, Params::Copied},
};

constexpr uint32_t kUserMessageBase = 1024;
constexpr uint32_t kUserEventBase = 0x60000;
// Message 1030 (1024 + 6) becomes event 0x60006, and 0x60006 - 0x5FC00 gives 1030 back.
constexpr uint32_t kUserOffset = kUserEventBase - kUserMessageBase;  // 0x5FC00

// Linear search; null when no row matches.
const Row* findRow(const Row* begin, const Row* end, uint32_t from) {
  for (const Row* r = begin; r != end; ++r)
    if (r->from == from) return r;
  return nullptr;
}

// Parameters travel as 32-bit words; the second message parameter is signed.
WPARAM toWParam(int32_t v) { return static_cast<WPARAM>(static_cast<uint32_t>(v)); }
// On a 64-bit build, -1 becomes 0xFFFFFFFF as a WPARAM above but stays -1 as an LPARAM here.
LPARAM toLParam(int32_t v) { return static_cast<LPARAM>(v); }

}  // namespace

UINT connectionStatusMessage() { return g_connectionStatusMessage.load(); }
void setConnectionStatusMessage(UINT message) { g_connectionStatusMessage.store(message); }

int mapWindowMessageToEvent(const MSG& msg, TKNL_Msg* event) {
  // The handle keeps only its low 32 bits.
  event->window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(msg.hwnd));
  event->time = msg.time;
  event->x = msg.pt.x;
  event->y = msg.pt.y;
  // Both parameters are cut to 32 bits before any swap.
  int32_t first = static_cast<int32_t>(msg.wParam);
  int32_t second = static_cast<int32_t>(msg.lParam);
  event->param1 = first;
  event->param2 = second;
  UINT status = connectionStatusMessage();
  // Checked before the table so the registered number passes unchanged even at 1024 and up, where
  // it would otherwise be shifted.
  if (status && msg.message == status) {
    event->code = status;
    return 1;
  }
  const Row* row = findRow(std::begin(kMessageToEvent), std::end(kMessageToEvent), msg.message);
  if (!row) {
    // Below 1024 with no row, the code keeps whatever the caller left in it.
    if (msg.message < kUserMessageBase) return 0;
    event->code = msg.message + kUserOffset;
    return 1;
  }
  event->code = row->to;
  if (row->params == Params::Swapped) {
    event->param1 = second;
    event->param2 = first;
  } else if (row->params == Params::ShowFlag) {
    // Only a wParam of exactly 1 gives 1; a wParam of 2 gives 0.
    event->param1 = first == 1 ? 1 : 0;
  }
  return 1;
}

int mapEventToWindowMessage(const TKNL_Msg& event, MSG* msg) {
  msg->hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(event.window));
  msg->time = event.time;
  msg->pt = POINT{event.x, event.y};
  msg->wParam = toWParam(event.param1);
  msg->lParam = toLParam(event.param2);
  // Set first so that a return of 0 leaves the code itself as the message number.
  msg->message = event.code;
  // Tested before the status message, so a user event is always shifted back.
  if (event.code >= kUserEventBase) {
    msg->message = event.code - kUserOffset;
    return 1;
  }
  UINT status = connectionStatusMessage();
  // The status message keeps its own number; returning 0 tells the caller that no row applied.
  if (status && event.code == status) return 0;
  const Row* row = findRow(std::begin(kEventToMessage), std::end(kEventToMessage), event.code);
  if (!row) return 0;
  msg->message = row->to;
  switch (row->params) {
    case Params::Swapped:
      msg->wParam = toWParam(event.param2);
      msg->lParam = toLParam(event.param1);
      break;
    case Params::Cleared:
      msg->wParam = 0;
      msg->lParam = 0;
      break;
    case Params::ShowFlag:
      // lParam keeps param2 as copied above.
      msg->wParam = event.param1 == 1 ? 1 : 0;
      break;
    case Params::Copied:
      break;
  }
  return 1;
}

}  // namespace varn
