// The native text-entry dialog. One dialog at a time, kept in module state as the port's other keypad state is.
// The limit counts bytes of the Korean code page (1 for ASCII, 2 for a syllable): the edit's subclass refuses
// what would pass it and cuts whatever got past to the limit on a whole character. The answer is read from the
// edit when the user accepts and sent with its real length; a password's text is wiped from the module's buffers
// once delivered.
#include "native_keypad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "aygshell.h"
#include "jeppl_system.h"
#include "main_window.h"
#include "toolkit_start.h"

namespace {

// Resource ids in the module returned by getImeResourceModule: the dialog template, the soft-key
// menu bar and the header picture.
constexpr int kTemplateId = 32773;
constexpr int kMenuId = 105;
constexpr int kHeaderBitmapId = 104;
// Command ids that the dialog's menu sends for accept and cancel; dialogProc handles both.
constexpr int kAccept = 32771;
constexpr int kCancel = 32772;
constexpr UINT kCancelMessage = 75;
// initialText holds up to 2047 bytes plus its zero; wideText and any read of the edit hold up to
// 1023 UTF-16 units plus a zero.
constexpr int kTextBytes = 2048;
constexpr int kWideChars = 1024;
// Mode flags are compared whole with ==, so a value that combines them matches none of them and
// takes the fallback mode in setInputMode.
constexpr uint32_t kModeNative = 0x80000000u;
constexpr uint32_t kModeSymbols = 0x8000000u;
constexpr uint32_t kModeNumbers = 0x40000000u;
// The input method that takes its mode through the soft input panel's data.
constexpr GUID kPanelModeIme = {0x4DDFD05A, 0xAE44, 0x41AA, {0x95, 0xE9, 0x78, 0xB9, 0x84, 0x7B, 0x60, 0x37}};

// The state of the one dialog, shared by every function of the module: showOemKeypadDialog fills
// the request fields, initDialog fills the window fields, and finish and wipe clear them.
struct Keypad {
  char title[32];
  char initialText[kTextBytes];
  uint32_t modeFlag = 0;
  bool password = false;
  // The limit in code-page bytes, clamped to 0 to 1000 by showOemKeypadDialog.
  int limit = 16;
  HWND dialog = nullptr, edit = nullptr;
  // The edit's own window procedure, saved when initDialog subclasses the edit; editSubclass and
  // cutToLimit call it directly.
  WNDPROC editProc = nullptr;
  bool menuBarMade = false;
  char16_t wideText[kWideChars];
  char16_t wideTitle[32];
  // The main window's right and bottom edges when the dialog starts; a right edge other than 240
  // selects the large layout.
  int mainRight = 0, mainBottom = 0;
  // active follows WM_ACTIVATE. activatedSincePaint is set on activation and cleared by
  // paintHeader, and followPanel skips its wait while it is set.
  bool active = false, activatedSincePaint = false;
  // The input method's conversion and sentence modes, saved when the dialog goes inactive and
  // restored when it comes back.
  DWORD savedConversion = 0, savedSentence = 0;
  // Set at composition start when the edit is within one byte of the limit; while it is set,
  // composition messages are dropped.
  bool blocked = false;
  bool keepPanel = false;  // the action key accepts with the panel left up
  // Set when an input method with a particular name is listed; while it is set, number mode does
  // not add ES_NUMBER.
  bool moakey = false;
  HFONT headerFont = nullptr, editFont = nullptr;
  HBITMAP header = nullptr;
};
Keypad g_keypad;

HMODULE resources() { return static_cast<HMODULE>(getImeResourceModule()); }
bool large() { return g_keypad.mainRight != 240; }

// Converts code page 949 text to UTF-16. The first call counts units including the terminating
// zero, so a count of 1 (empty text) or 0 (failure) gives an empty string; the resize drops the
// zero.
std::u16string wide(const char* narrow) {
  int n = MultiByteToWideChar(949, 0, narrow, -1, nullptr, 0);
  if (n <= 1) return std::u16string();
  std::u16string w(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(949, 0, narrow, -1, &w[0], n);
  w.resize(static_cast<size_t>(n) - 1);
  return w;
}

// Counts the bytes the units take in code page 949: u"ab" plus one syllable gives 4. If the
// conversion fails, each unit counts as one byte.
int bytesOf(const char16_t* text, int count) {
  if (count <= 0) return 0;
  int n = WideCharToMultiByte(949, 0, text, count, nullptr, 0, nullptr, nullptr);
  return n > 0 ? n : count;
}

// Reads at most 1023 units of the edit's text; a failed read gives an empty string.
std::u16string editText() {
  char16_t buffer[kWideChars];
  int n = GetWindowTextW(g_keypad.edit, buffer, kWideChars);
  return std::u16string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

int editBytes() {
  std::u16string t = editText();
  return bytesOf(t.c_str(), static_cast<int>(t.size()));
}

// Copies a narrow text into a buffer, cut on a whole character and ended by a zero byte.
void copyNarrow(char* out, size_t capacity, const char* text) {
  std::memset(out, 0, capacity);
  size_t n = 0;
  while (text && text[n]) {
    // A byte of 0x80 or more that is followed by a non-zero byte starts a two-byte character; a
    // lone high byte at the end counts as one byte.
    size_t step = static_cast<unsigned char>(text[n]) >= 0x80 && text[n + 1] ? 2 : 1;
    // Stopping when n + step reaches capacity keeps a zero after the text. With capacity 32 and
    // only syllables, 15 syllables fit (30 bytes), because the 16th would end at 32. A null text
    // leaves the buffer all zeros.
    if (n + step >= capacity) break;
    n += step;
  }
  if (n) std::memcpy(out, text, n);
}

void repaintHeader() { InvalidateRect(g_keypad.dialog, nullptr, FALSE); }

void cancelComposition() {
  HIMC context = ImmGetContext(g_keypad.edit);
  ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
  ImmNotifyIME(context, NI_CLOSECANDIDATE, 0, 0);
  ImmReleaseContext(g_keypad.edit, context);
}

// Cuts the edit's text to the limit in bytes, never splitting a character, with the caret at its end.
void cutToLimit() {
  std::u16string t = editText();
  size_t n = t.size();
  while (n > 0 && bytesOf(t.c_str(), static_cast<int>(n)) > g_keypad.limit) --n;
  // A trailing high surrogate would be half a character, so it is dropped too.
  if (n > 0 && t[n - 1] >= 0xD800 && t[n - 1] <= 0xDBFF) --n;
  t.resize(n);
  // The saved procedure is called directly so that these messages skip editSubclass, whose
  // EM_SETSEL case would check the length and call back into this function.
  CallWindowProcW(g_keypad.editProc, g_keypad.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
  CallWindowProcW(g_keypad.editProc, g_keypad.edit, EM_SETSEL, n, n);
  cancelComposition();
  repaintHeader();
}

// The edit's input mode from the mode flag: through the soft input panel's data for the input method that takes
// it there, else through the input method manager.
void setInputMode() {
  GUID current{};
  // Only the input method with that GUID takes its mode through SHSipInfo; any other input method,
  // or a failed query, goes to the conversion status below.
  if (SipGetCurrentIM(&current) && IsEqualGUID(current, kPanelModeIme)) {
    DWORD mode = static_cast<DWORD>(-1);
    SIPINFO info{};
    info.cbSize = sizeof info;
    info.dwImDataSize = sizeof mode;
    info.pvImData = &mode;
    SHSipInfo(SPI_GETSIPINFO, 0, &info, 0);
    // r keeps the parity of the current mode, which native mode (r) and the fallback (r + 2) both
    // keep, while symbols and numbers set fixed values. If the get leaves mode at -1, r is -1,
    // because C++ keeps the sign of a remainder.
    int m = static_cast<int>(mode), r = m % 2;
    int next = g_keypad.modeFlag == kModeNative ? r
               : g_keypad.modeFlag == kModeSymbols ? 7
               : g_keypad.modeFlag == kModeNumbers ? 4
                                                    : r + 2;
    mode = static_cast<DWORD>(next);
    info.pvImData = &mode;
    SHSipInfo(SPI_SETSIPINFO, 0, &info, 0);
    return;
  }
  HIMC context = ImmGetContext(g_keypad.edit);
  DWORD conversion = 0, sentence = 0;
  ImmGetConversionStatus(context, &conversion, &sentence);
  // Writes conversion 1 for native mode and 0 otherwise; the sentence mode read above is written
  // back unchanged.
  ImmSetConversionStatus(context, g_keypad.modeFlag == kModeNative ? 1 : 0, sentence);
  ImmReleaseContext(g_keypad.edit, context);
}

// The edit at the dialog's start: input mode, the initial text with the caret at its end, the title, the limit.
void initialiseEdit() {
  // Runs before initDialog subclasses the edit, so the text set here reaches the edit without the
  // byte check.
  setInputMode();
  std::u16string text = wide(g_keypad.initialText);
  SetWindowTextW(g_keypad.edit, text.c_str());
  SendMessageW(g_keypad.edit, EM_SETSEL, text.size(), text.size());
  std::u16string title = wide(g_keypad.title);
  // The title is cut to 31 units so that wideTitle keeps a zero in its last element after the zero
  // fill.
  title.resize(std::min<size_t>(title.size(), 31));
  std::memset(g_keypad.wideTitle, 0, sizeof g_keypad.wideTitle);
  std::copy(title.begin(), title.end(), g_keypad.wideTitle);
  // EM_LIMITTEXT counts characters, not bytes, so it matches the limit only for ASCII;
  // editSubclass holds two-byte syllables to the byte limit.
  SendMessageW(g_keypad.edit, EM_LIMITTEXT, static_cast<WPARAM>(g_keypad.limit), 0);
}

void wipe() {
  std::memset(g_keypad.initialText, 0, sizeof g_keypad.initialText);
  std::memset(g_keypad.wideText, 0, sizeof g_keypad.wideText);
}

// Ends the dialog: the text to the main window (accept) or message 75 (cancel).
void finish(bool accept, bool hidePanel) {
  HWND main = getMainWindowHandle();
  if (accept) {
    // The text must be read now, because DestroyWindow below destroys the edit along with the
    // dialog; the temporary copy is zeroed afterwards.
    std::u16string text = editText();
    std::memset(g_keypad.wideText, 0, sizeof g_keypad.wideText);
    std::copy(text.begin(), text.end(), g_keypad.wideText);
    std::fill(text.begin(), text.end(), u'\0');
  }
  HWND dialog = g_keypad.dialog;
  // Clearing the handles first makes nativeTextEntryWindow report no dialog and makes WM_DESTROY
  // skip its own clearing. keepPanel tells that handler whether to hide the panel.
  g_keypad.dialog = g_keypad.edit = nullptr;
  g_keypad.keepPanel = !hidePanel;
  DestroyWindow(dialog);
  g_keypad.keepPanel = false;
  if (hidePanel) SipShowIM(SIPF_OFF);
  // With no main window nothing is sent, and both buffers are wiped whatever kind of text they
  // hold.
  if (!main) return wipe();
  if (accept) {
    COPYDATASTRUCT data{};
    size_t units = std::char_traits<char16_t>::length(g_keypad.wideText);
    // The byte count includes the terminating zero, so 3 units are sent as 8 bytes.
    data.cbData = static_cast<DWORD>((units + 1) * sizeof(char16_t));
    data.lpData = g_keypad.wideText;
    // The main window stands as the sender: the dialog is gone, and the receiver takes text only from its own
    // process.
    SendMessageW(main, WM_COPYDATA, reinterpret_cast<WPARAM>(main), reinterpret_cast<LPARAM>(&data));
  } else {
    SendMessageW(main, kCancelMessage, 0, 0);
  }
  // For a password, both buffers are wiped once the main window has handled the message; other
  // text stays readable through keypadWideText.
  if (g_keypad.password) wipe();
}

LRESULT editSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Both values are read once on entry; finish, called in the VK_ACTION case, clears the handles
  // but not these locals.
  WNDPROC previous = g_keypad.editProc;
  const int limit = g_keypad.limit;
  switch (msg) {
    case WM_MOUSEMOVE:
      return 0;
    case WM_CHAR: {
      // Backspace (8) always passes. Any other character is refused when its bytes would pass the
      // limit: at 15 of 16 bytes a letter is taken and a syllable is not.
      if (wParam == 8) break;
      char16_t ch = static_cast<char16_t>(wParam);
      if (editBytes() + bytesOf(&ch, 1) > limit) return 0;
      LRESULT r = CallWindowProcW(previous, hwnd, msg, wParam, lParam);
      repaintHeader();
      return r;
    }
    case WM_IME_STARTCOMPOSITION:
      // A syllable needs two bytes, so with one byte or none left the composition is not started,
      // and its messages are dropped until the next start.
      g_keypad.blocked = editBytes() >= limit - 1;
      if (g_keypad.blocked) return 0;
      break;
    case WM_IME_COMPOSITION: {
      if (g_keypad.blocked) return 0;
      // An unfinished syllable with no result yet is cancelled when two more bytes would pass the
      // limit.
      if ((lParam & GCS_COMPSTR) && !(lParam & GCS_RESULTSTR) && editBytes() + 2 > limit) {
        cancelComposition();
        return 0;
      }
      LRESULT r = CallWindowProcW(previous, hwnd, msg, wParam, lParam);
      // Whatever the input method committed past the limit is cut back on a whole character.
      if (editBytes() > limit) cutToLimit();
      repaintHeader();
      return r;
    }
    case WM_IME_ENDCOMPOSITION: {
      LRESULT r = CallWindowProcW(previous, hwnd, msg, wParam, lParam);
      if (editBytes() > limit) cutToLimit();
      return r;
    }
    case EM_REPLACESEL:
    // Selections and replacements sent from outside are cut back too; cutToLimit's own EM_SETSEL
    // goes to the saved procedure and does not come here.
    case EM_SETSEL: {
      LRESULT r = CallWindowProcW(previous, hwnd, msg, wParam, lParam);
      if (editBytes() > limit) cutToLimit();
      repaintHeader();
      return r;
    }
    case WM_KEYDOWN:
      // Enter never reaches the edit's procedure. The action key accepts at once and leaves the
      // panel up; the edit is destroyed before this case returns.
      if (wParam == VK_RETURN) return 0;
      if (wParam == VK_ACTION) {
        finish(true, false);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // Each time the edit gains focus, the mode is applied again, for example after the dialog is
      // reactivated.
      setInputMode();
      break;
    default:
      break;
  }
  return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

// Makes a bold font. A face name is copied with its terminating zero; without one, the system
// picks a face by charset and pitch.
HFONT makeFont(int height, int charset, int pitch, const char16_t* face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
  if (face) std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face) + 1);
  return CreateFontIndirectW(&lf);
}

// Runs on WM_INITDIALOG inside CreateDialogIndirectParamW, so the handles are set before
// showOemKeypadDialog shows the dialog.
void initDialog(HWND dialog) {
  Keypad& k = g_keypad;
  k.dialog = dialog;
  k.active = true;
  RECT main{};
  GetWindowRect(getMainWindowHandle(), &main);
  k.mainRight = main.right;
  k.mainBottom = main.bottom;
  // The dialog covers the main window below the status bar.
  RECT work{0, 0, main.right, main.bottom};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Taking the larger of the two tops puts the dialog under the status bar when the work area
  // starts below the main window's top; the height shrinks by the same amount.
  int top = std::max(main.top, work.top);
  MoveWindow(dialog, main.left, top, main.right - main.left, main.bottom - top, FALSE);
  if (k.headerFont) DeleteObject(k.headerFont);
  // Charset 129 is HANGEUL_CHARSET; the header text is 39 high in the large layout and 20 in the
  // small one.
  k.headerFont = makeFont(large() ? 39 : 20, 129, 0x20, nullptr);
  if (k.header) DeleteObject(k.header);
  k.header = LoadBitmapW(resources(), MAKEINTRESOURCEW(kHeaderBitmapId));
  // A missing picture is only reported; paintHeader then leaves the band black under the text.
  if (!k.header) std::fprintf(stderr, "\n########## ERROR : %d ########", static_cast<int>(GetLastError()));
  SetWindowTextW(dialog, wide(k.title).c_str());
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NOHIDESEL;
  // Number mode limits the edit to digits only when that input method is absent.
  if (k.modeFlag == kModeNumbers && !k.moakey) style |= ES_NUMBER;
  // A password gets a single-line masked edit; other text gets a multi-line edit that scrolls
  // vertically.
  style |= k.password ? ES_PASSWORD : (WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL);
  k.edit = CreateWindowExW(0, u"EDIT", u"TESTTITLE", style, 7, 17, 172, 66, dialog, nullptr, resources(), nullptr);
  SHMENUBARINFO mb{};
  mb.cbSize = sizeof mb;
  mb.hwndParent = dialog;
  mb.dwFlags = SHCMBF_HMENU;
  mb.nToolBarId = kMenuId;
  mb.hInstRes = resources();
  if (SHCreateMenuBar(&mb)) k.menuBarMade = true;
  if (k.editFont) DeleteObject(k.editFont);
  k.editFont = makeFont(large() ? 30 : 20, DEFAULT_CHARSET, 0, u"Times New Romans");
  SendMessageW(k.edit, WM_SETFONT, reinterpret_cast<WPARAM>(k.editFont), 0);
  // The fixed layout for each screen size replaces the position given when the edit was created.
  if (large())
    MoveWindow(k.edit, 0, 78, 480, 750, FALSE);
  else
    MoveWindow(k.edit, 0, 42, 240, 300, FALSE);
  // The order matters: the edit is filled before it is subclassed, then focused, and then the
  // panel is raised.
  initialiseEdit();
  k.editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(k.edit, GWL_WNDPROC, reinterpret_cast<intptr_t>(editSubclass)));
  SetFocus(k.edit);
  SipShowIM(SIPF_ON);
  LRESULT lines = SendMessageW(k.edit, EM_GETLINECOUNT, 0, 0);
  // Scrolls down by the line count so that the end of a long initial text, where the caret sits,
  // is in view.
  SendMessageW(k.edit, EM_LINESCROLL, 0, lines);
}

// Runs on WM_SETTINGCHANGE and fits the edit's height to the space above the soft input panel.
void followPanel() {
  Keypad& k = g_keypad;
  // Waits 50 ms first, except when an activation has not yet been painted.
  if (!k.activatedSincePaint) Sleep(50);
  HWND panel = FindWindowW(u"SipWndClass", nullptr);
  RECT panelRect{0, k.mainBottom, k.mainRight, k.mainBottom};
  if (panel) GetWindowRect(panel, &panelRect);
  // No panel, or a hidden panel while the dialog is active, counts as a panel top at the main
  // window's bottom.
  if (!panel || (!IsWindowVisible(panel) && k.active)) panelRect.top = k.mainBottom;
  // The edit's sizes count from the dialog's top, which sits below the status bar.
  RECT dialog{};
  GetWindowRect(k.dialog, &dialog);
  // Example: in the small layout, a main bottom of 320, a dialog top of 26 and no panel give a top
  // of 294 and an edit 228 high (294 - 66).
  panelRect.top -= dialog.top;
  if (large())
    SetWindowPos(k.edit, nullptr, 0, 0, 480, panelRect.top - 126, SWP_NOMOVE | SWP_NOZORDER);
  else
    SetWindowPos(k.edit, nullptr, 0, 0, 240, panelRect.top - 66, SWP_NOMOVE | SWP_NOZORDER);
  InvalidateRect(k.edit, nullptr, TRUE);
  if (panel && IsWindowVisible(panel)) InvalidateRect(panel, nullptr, TRUE);
}

// The header band: the picture, then "title[bytes/limit]" centred in white, drawn off screen and copied at once.
void paintHeader(HWND dialog) {
  Keypad& k = g_keypad;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  if (!dc) return;
  int width = large() ? 480 : 240, height = large() ? 84 : 42;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the section top-down, matching the band's coordinates.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC band = CreateCompatibleDC(dc);
  HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldSurface = SelectObject(band, surface);
  RECT r{0, 0, width, height};
  FillRect(band, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (k.header) {
    HDC picture = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(picture, k.header);
    BitBlt(band, 0, 0, width, height, picture, 0, 0, SRCCOPY);
    SelectObject(picture, old);
    DeleteDC(picture);
  }
  char line[64];
  // Bytes are counted at paint time, so a title "Name" at 5 of 16 bytes reads "Name[05/16]";
  // counts of 100 or more widen the field.
  std::snprintf(line, sizeof line, "[%02d/%02d]", editBytes(), k.limit);
  std::u16string text = std::u16string(k.wideTitle) + std::u16string(line, line + std::strlen(line));
  // The line is cut to 23 units, so a long title can cut off the count.
  text.resize(std::min<size_t>(text.size(), 23));
  SetTextColor(band, RGB(0xFF, 0xFF, 0xFF));
  SetBkMode(band, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(band, k.headerFont);
  DrawTextW(band, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(band, oldFont);
  BitBlt(dc, 0, 0, width, height, band, 0, 0, SRCCOPY);
  SelectObject(band, oldSurface);
  DeleteObject(surface);
  DeleteDC(band);
  EndPaint(dialog, &ps);
  // Clearing this makes followPanel wait again on the next setting change.
  k.activatedSincePaint = false;
}

// Restores the saved modes and raises the panel only on a change from inactive to active; going
// inactive saves the modes and lowers the panel.
void activation(WPARAM state) {
  Keypad& k = g_keypad;
  HIMC context = ImmGetContext(k.edit);
  if ((LOWORD(state) == WA_ACTIVE || LOWORD(state) == WA_CLICKACTIVE) && !k.active) {
    ImmSetConversionStatus(context, k.savedConversion, k.savedSentence);
    k.active = true;
    k.activatedSincePaint = true;
    SipShowIM(SIPF_ON);
    SetFocus(k.edit);
  } else if (LOWORD(state) == WA_INACTIVE) {
    ImmGetConversionStatus(context, &k.savedConversion, &k.savedSentence);
    k.active = false;
    SipShowIM(SIPF_OFF);
  }
  ImmReleaseContext(k.edit, context);
}

intptr_t dialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      initDialog(dialog);
      // Returning FALSE tells the system not to set focus, because initDialog has already focused
      // the edit.
      return FALSE;
    case WM_SETTINGCHANGE:
      followPanel();
      return TRUE;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      paintHeader(dialog);
      return TRUE;
    case WM_ACTIVATE:
      activation(wParam);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1:  // the template's default button: the dialog ends, the main window hears a cancel
        case kCancel:
          finish(false, true);
          return TRUE;
        case kAccept:
          finish(true, true);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY: {
      // Unless finish asked to keep it (the action key), the panel and its button are hidden when
      // the dialog goes.
      if (!g_keypad.keepPanel) {
        if (HWND button = FindWindowW(u"MS_SIPBUTTON", nullptr)) ShowWindow(button, SW_HIDE);
        SipShowIM(SIPF_OFF);
      }
      // After finish the handles are already null; this clears them when the dialog is destroyed
      // some other way.
      if (g_keypad.dialog == dialog) g_keypad.dialog = g_keypad.edit = nullptr;
      return TRUE;
    }
    case WM_CTLCOLOREDIT:
      SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0xFF, 0xFF, 0xFF));
      // White text wants a dark field.
      return reinterpret_cast<intptr_t>(GetStockObject(BLACK_BRUSH));
    default:
      return FALSE;
  }
}

// Enumeration callback: it returns 1 to go on through every input method, and sets moakey when one
// has that name.
int findMoakey(IMENUMINFO* info) {
  if (std::u16string(info->szName) == u"모아키") g_keypad.moakey = true;
  return 1;
}

}  // namespace

const char* keypadInitialText() { return g_keypad.initialText; }
const char16_t* keypadWideText() { return g_keypad.wideText; }

HWND nativeTextEntryWindow(void) { return g_keypad.dialog; }

// Stores the request, then builds the dialog from the template on first use. Returns 1 when the
// dialog is shown, and 0 when the main window or the dialog is missing.
int showOemKeypadDialog(int modeFlags, bool password, int maxLength, const char* title, const char* initialText) {
  Keypad& k = g_keypad;
  std::memset(k.title, 0, sizeof k.title);
  std::memset(k.initialText, 0, sizeof k.initialText);
  k.modeFlag = static_cast<uint32_t>(modeFlags);
  k.password = password;
  // Limits above 1000 become 1000 and negative limits become 0; a limit of 0 refuses all typed
  // input.
  k.limit = maxLength > 1000 ? 1000 : maxLength < 0 ? 0 : maxLength;
  // A null or empty title takes the module's fixed default title.
  copyNarrow(k.title, sizeof k.title, title && *title ? title : "\xB9\xAE\xC0\xDA \xC0\xD4\xB7\xC2");
  if (initialText && *initialText) copyNarrow(k.initialText, sizeof k.initialText, initialText);
  HWND main = getMainWindowHandle();
  if (!main) {
    MessageBoxW(nullptr, u"Main Hwnd is NULL", u"Error", MB_OK);
    return 0;
  }
  // Enumerated before the dialog is built, because initDialog reads moakey to choose the edit's
  // style.
  SipEnumIM(findMoakey);
  // An existing dialog is only shown again; WM_INITDIALOG, and with it initialiseEdit, does not
  // run for the new request.
  if (!k.dialog) {
    HMODULE module = resources();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kTemplateId), RT_DIALOG);
    auto* dialogTemplate = found ? static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(module, found))) : nullptr;
    // The dialog procedure handles WM_INITDIALOG before this call returns, so on success k.dialog
    // is already set for the ShowWindow below.
    HWND dialog = dialogTemplate ? CreateDialogIndirectParamW(module, dialogTemplate, main, dialogProc, 0) : nullptr;
    if (!dialog) {
      k.dialog = k.edit = nullptr;
      MessageBoxW(main, u"Can not create Dialog", u"Error", MB_OK);
      return 0;
    }
  }
  ShowWindow(k.dialog, SW_SHOW);
  return 1;
}
