// Module resources, dialogs from templates and their controls: buttons, edit controls and composition from
// the input method manager; the shell's menu bar and soft input panel under a dialog. The test program carries
// its own resource table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "handset.h"
#include "aygshell.h"
#include "handset_testkit.h"
#include "internal.h"
#include "windows.h"

namespace {

// Resource bytes as the platform lays them out.
struct Bytes {
  // Builds little-endian resource bytes; every writer returns *this so calls chain.
  std::vector<uint8_t> b;
  // Only the low 16 bits of v are written, low byte first.
  Bytes& w16(unsigned v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  // Low half first, then high half, makes a little-endian 32-bit value.
  Bytes& w32(uint32_t v) { return w16(v & 0xFFFF).w16(v >> 16); }
  // Writes UTF-16 units and then a 0 unit as terminator.
  Bytes& str(const std::u16string& s) {
    for (char16_t c : s) w16(c);
    return w16(0);
  }
  // Dialog items must start on a 4-byte boundary, so zero bytes are added to the next multiple of
  // 4.
  Bytes& align4() {
    while (b.size() % 4) b.push_back(0);
    return *this;
  }
};

struct ItemSpec {
  uint32_t style;
  int x, y, cx, cy, id;
  unsigned atom;  // 0x80 button, 0x81 edit
  std::u16string text;
};

// Header: style, extended style 0, item count, then x, y, cx, cy; the zero words after it mean no
// menu and the default class, before the caption.
std::vector<uint8_t> dialogTemplate(uint32_t style, int cx, int cy, const std::u16string& caption,
                                    const std::vector<ItemSpec>& items) {
  Bytes t;
  t.w32(style).w32(0).w16(static_cast<unsigned>(items.size())).w16(0).w16(0).w16(cx).w16(cy);
  t.w16(0).w16(0).str(caption);
  // Point size and face are written only with DS_SETFONT; the dialog units of every item scale
  // from this font.
  if (style & DS_SETFONT) t.w16(8).str(u"MS Shell Dlg");
  for (const ItemSpec& i : items) {
    t.align4().w32(i.style).w32(0).w16(i.x).w16(i.y).w16(i.cx).w16(i.cy).w16(i.id);
    // 0xFFFF and then the atom name a predefined class; the trailing 0 means no creation data.
    t.w16(0xFFFF).w16(i.atom).str(i.text).w16(0);
  }
  return t.b;
}

// Built once and copied into g_template by setResources before each test.
const std::vector<uint8_t>& keypadTemplate() {
  static const std::vector<uint8_t> t = dialogTemplate(
      0x80C80048, 303, 193, u"Dialog",
      {{0x50010001, 195, 172, 50, 14, 1, 0x80, u"확인"}, {0x50010000, 246, 172, 50, 14, 2, 0x80, u"취소"}});
  return t;
}

// Writes a 40-byte BITMAPINFOHEADER (planes 1, compression and image size 0, four zero DWORDs) and
// then the pixel rows. Rows are padded to 32 bits: 8 pixels of 24 bits are 24 bytes a row, 96
// bytes for 4 rows. dropTail cuts bytes off the end, making the pixels shorter than the header
// claims.
std::vector<uint8_t> bitmap(int width, int height, int bits, size_t dropTail = 0) {
  Bytes h;
  h.w32(40).w32(static_cast<uint32_t>(width)).w32(static_cast<uint32_t>(height)).w16(1).w16(bits).w32(0).w32(0);
  h.w32(0).w32(0).w32(0).w32(0);
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // A negative height names a top-down bitmap, so its absolute value counts the rows.
  h.b.resize(h.b.size() + stride * static_cast<size_t>(height > 0 ? height : -height), 0x7F);
  h.b.resize(h.b.size() - dropTail);
  return h.b;
}

// Kept at namespace scope so that the pointers in g_entries stay valid after setResources returns.
std::vector<uint8_t> g_template, g_bitmap, g_shortBitmap, g_badDepth, g_menu;
std::vector<HsResource> g_entries;

}  // namespace

namespace {
// Returned by hsResources and filled by setResources before each test.
HsResourceTable g_table;
}

// The program's resources, found through the program's module handle.
extern "C" __attribute__((visibility("default"))) const HsResourceTable* hsResources(void) { return &g_table; }

namespace {

// Rebuilds every buffer and the table before each test, so tests that cut an entry do not change
// the next test's resources.
void setResources() {
  g_template = keypadTemplate();
  g_bitmap = bitmap(8, 4, 24);
  g_shortBitmap = bitmap(8, 4, 24, 1);
  g_badDepth = bitmap(8, 4, 8);
  // Header words (version 0, offset 0), then each item's flags, id and text; MF_END on the second
  // item ends the menu.
  g_menu = Bytes().w16(0).w16(0).w16(0).w16(32771).str(u"확인").w16(MF_END).w16(32772).str(u"취소").b;
  // Types 5, 2 and 4 are RT_DIALOG, RT_BITMAP and RT_MENU; 105 is used twice, once as a bitmap and
  // once as a menu, which differ by type.
  g_entries = {
      {5, 32773, 1042, 0, static_cast<DWORD>(g_template.size()), g_template.data()},
      {2, 104, 1042, 0, static_cast<DWORD>(g_bitmap.size()), g_bitmap.data()},
      {2, 105, 1042, 0, static_cast<DWORD>(g_shortBitmap.size()), g_shortBitmap.data()},
      {2, 106, 1042, 0, static_cast<DWORD>(g_badDepth.size()), g_badDepth.data()},
      {4, 105, 1042, 0, static_cast<DWORD>(g_menu.size()), g_menu.data()},
  };
  g_table = HsResourceTable{static_cast<DWORD>(g_entries.size()), g_entries.data()};
}

// Messages the dialog procedure got, in order, and the lParam that WM_INITDIALOG carried.
struct DialogLog {
  std::vector<std::pair<UINT, WPARAM>> seen;
  LPARAM init = 0;
};
DialogLog g_log;

intptr_t recordingProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) g_log.init = lParam;
  if (msg == WM_INITDIALOG || msg == WM_COMMAND) g_log.seen.push_back({msg, wParam});
  // TRUE only for WM_INITDIALOG; every other message returns FALSE.
  return msg == WM_INITDIALOG;
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    setResources();
    g_log = DialogLog{};
  }
};

TEST_F(Dialogs, ResourcesAreFoundByTypeAndNumber) {
  HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(32773), RT_DIALOG);
  ASSERT_NE(r, nullptr);
  // LockResource gives the program's own buffer, not a copy.
  EXPECT_EQ(SizeofResource(nullptr, r), g_template.size());
  EXPECT_EQ(LockResource(LoadResource(nullptr, r)), g_template.data());
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(32773), MAKEINTRESOURCEW(6)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST_F(Dialogs, BitmapResourcesAreCheckedAgainstTheirSize) {
  // GetModuleHandleW(nullptr) and the null module below both reach the program's table.
  HBITMAP good = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(104));
  ASSERT_NE(good, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(good, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 4);
  DeleteObject(good);
  // 105 is one byte short, 106 has 8 bits a pixel and no colour table, and 107 does not exist; the
  // handset must refuse all three.
  for (int id : {105, 106, 107}) EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(id)), nullptr) << id;
}

TEST_F(Dialogs, TemplateMakesTheDialogAndItsButtonsInDialogUnits) {
  HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(32773), RT_DIALOG);
  auto* t = static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(nullptr, r)));
  // 1234 must arrive as WM_INITDIALOG's lParam.
  HWND d = CreateDialogIndirectParamW(nullptr, t, nullptr, recordingProc, 1234);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(IsWindowVisible(d));  // the template has no WS_VISIBLE: the program shows it
  ASSERT_EQ(g_log.seen.size(), 1u);
  EXPECT_EQ(g_log.seen[0].first, static_cast<UINT>(WM_INITDIALOG));
  EXPECT_EQ(g_log.init, 1234);
  HWND ok = GetDlgItem(d, 1), cancel = GetDlgItem(d, 2);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(GetParent(ok), d);
  char16_t text[16];
  GetWindowTextW(cancel, text, 16);
  EXPECT_EQ(std::u16string(text), u"취소");
  // Dialog units scale by the template font: both buttons are as wide, the second right of the first,
  // the dialog wider than the buttons' right edge.
  RECT a, b, dr;
  GetWindowRect(ok, &a);
  GetWindowRect(cancel, &b);
  GetWindowRect(d, &dr);
  EXPECT_EQ(a.right - a.left, b.right - b.left);
  // b.left >= a.right: the buttons do not overlap.
  EXPECT_GT(b.left, a.right - 1);
  EXPECT_GT(dr.right - dr.left, b.right);
  EXPECT_GT(a.right - a.left, 50);  // 50 units of an 8-point font at the handset's density
  // BM_CLICK reaches the dialog procedure before SendMessageW returns, so no pumping is needed
  // before the check.
  SendMessageW(cancel, BM_CLICK, 0, 0);
  ASSERT_EQ(g_log.seen.size(), 2u);
  EXPECT_EQ(g_log.seen[1], (std::pair<UINT, WPARAM>{WM_COMMAND, MAKELONG(2, BN_CLICKED)}));
  DestroyWindow(d);
  // The buttons are destroyed with the dialog.
  EXPECT_FALSE(IsWindow(ok));
}

TEST_F(Dialogs, EveryCutTemplateIsRefused) {
  // A template resource is read within its size: every shorter resource is malformed, none is read past.
  for (size_t n = 0; n < g_template.size(); ++n) {
    std::vector<uint8_t> cut(g_template.begin(), g_template.begin() + static_cast<std::ptrdiff_t>(n));
    g_entries[0].size = static_cast<DWORD>(n);
    g_entries[0].data = cut.data();
    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(32773), RT_DIALOG);
    auto* t = static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(nullptr, r)));
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, t, nullptr, recordingProc, 0), nullptr) << n;
  }
  // No cut template got as far as WM_INITDIALOG.
  EXPECT_TRUE(g_log.seen.empty());
}

// A visible 200×60 child edit under a plain host window.
HWND makeEdit(DWORD style, const char16_t* text = u"") {
  return CreateWindowExW(0, u"EDIT", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 60,
                         hs_test::plainWindow(u"edit-host", u"host"), nullptr, nullptr, nullptr);
}

std::u16string textOf(HWND edit) {
  // One more unit for the terminator; the string is then cut to the count GetWindowTextW reports.
  std::u16string s(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(edit, &s[0], static_cast<int>(s.size()))));
  return s;
}

void type(HWND edit, const std::u16string& s) {
  // One WM_CHAR for each UTF-16 unit, each handled before the next is sent.
  for (char16_t c : s) SendMessageW(edit, WM_CHAR, c, 0);
}

TEST_F(Dialogs, EditTakesTypedTextUpToItsLimit) {
  struct Case {
    DWORD style;
    size_t limit;
    std::u16string typed, expected;
  } cases[] = {
      {0, 0, u"abc", u"abc"},
      {0, 4, u"abcdef", u"abcd"},
      {ES_NUMBER, 0, u"1a2-3", u"123"},
      {ES_PASSWORD, 3, u"가나다라", u"가나다"},
      {ES_MULTILINE, 0, u"ab\bc", u"ac"},
  };
  for (const Case& c : cases) {
    HWND e = makeEdit(c.style);
    if (c.limit) SendMessageW(e, EM_LIMITTEXT, c.limit, 0);
    type(e, c.typed);
    EXPECT_EQ(textOf(e), c.expected) << static_cast<int>(c.style);
    // Both start at 9, so equal values prove EM_GETSEL wrote them; the caret sits after the last
    // typed unit.
    DWORD start = 9, end = 9;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, c.expected.size());
    EXPECT_EQ(end, c.expected.size());
  }
}

TEST_F(Dialogs, EditHoldsTextLongerThanATitleAndReplacesTheSelection) {
  std::u16string longText(900, u'가');
  HWND e = makeEdit(ES_MULTILINE | WS_VSCROLL, longText.c_str());
  EXPECT_EQ(textOf(e), longText);
  // Selecting 1 to 899 of 900 keeps the first and last syllables, and the replacement gives
  // "가ab가".
  SendMessageW(e, EM_SETSEL, 1, 899);
  SendMessageW(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"ab"));
  EXPECT_EQ(textOf(e), u"가ab가");
  // 0 to -1 selects the whole text.
  SendMessageW(e, EM_SETSEL, 0, -1);
  SendMessageW(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u""));
  EXPECT_EQ(textOf(e), u"");
  // Lines wrap at the control's width; scrolling stays inside them.
  // A line break comes with the Enter key's press, not with its character.
  SendMessageW(e, WM_CHAR, u'\r', 0);
  SendMessageW(e, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(textOf(e), u"\r\n");
  SetWindowTextW(e, std::u16string(200, u'W').c_str());
  LRESULT lines = SendMessageW(e, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 2);
  // A scroll far past the end stops at the last line, which becomes the first visible one.
  EXPECT_TRUE(SendMessageW(e, EM_LINESCROLL, 0, 1000));
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), lines - 1);
  // A single-line edit does not wrap and will not scroll by lines.
  HWND single = makeEdit(0, std::u16string(200, u'W').c_str());
  EXPECT_EQ(SendMessageW(single, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_FALSE(SendMessageW(single, EM_LINESCROLL, 0, 1));
}

TEST_F(Dialogs, CompositionResultsGoInAndACancelledCompositionLeavesNothing) {
  HWND e = makeEdit(ES_MULTILINE);
  SetFocus(e);
  // Posted messages take effect only when pumped, which is why each check waits with pumpUntil.
  auto compose = [&](char16_t syllable) {
    PostMessageW(e, WM_IME_STARTCOMPOSITION, 0, 0);
    PostMessageW(e, WM_IME_COMPOSITION, syllable, GCS_COMPSTR);
    PostMessageW(e, WM_IME_COMPOSITION, syllable, GCS_RESULTSTR);
    PostMessageW(e, WM_IME_ENDCOMPOSITION, 0, 0);
  };
  compose(u'한');
  compose(u'글');
  ASSERT_TRUE(hs_test::pumpUntil([&] { return textOf(e) == u"한글"; })) << hs::utf16ToUtf8(textOf(e).c_str());
  // A window that cancels at the start of a composition gets none of it.
  static WNDPROC previous;
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      e, GWL_WNDPROC, reinterpret_cast<intptr_t>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Cancels the composition as it starts, then lets the edit handle the message as before.
        if (m == WM_IME_STARTCOMPOSITION) ImmNotifyIME(ImmGetContext(h), NI_COMPOSITIONSTR, CPS_CANCEL, 0);
        return CallWindowProcW(previous, h, m, w, l);
      })));
  compose(u'말');
  // Posted after the cancelled composition, so reaching 3 units shows the composition's messages
  // were handled and added nothing.
  PostMessageW(e, WM_CHAR, u'!', 0);
  ASSERT_TRUE(hs_test::pumpUntil([&] { return textOf(e).size() == 3; }));
  EXPECT_EQ(textOf(e), u"한글!");
  char16_t buffer[4];
  // After the cancel there is no result string, and 0 bytes are returned.
  EXPECT_EQ(ImmGetCompositionStringW(ImmGetContext(e), GCS_RESULTSTR, buffer, sizeof buffer), 0);
}

TEST_F(Dialogs, ShowingADialogKeepsTheFocusItsControlWasGivenAndTypeReachesIt) {
  HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(32773), RT_DIALOG);
  HWND d = CreateDialogIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(nullptr, r))),
                                      nullptr, recordingProc, 0);
  ASSERT_NE(d, nullptr);
  HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 200, 60, d, nullptr,
                              nullptr, nullptr);
  SetFocus(edit);  // while the dialog is still hidden, as a dialog does in WM_INITDIALOG
  ShowWindow(d, SW_SHOW);
  // Showing the dialog makes it the foreground window and leaves the focus on the edit rather than
  // on a button.
  EXPECT_EQ(GetForegroundWindow(), d);
  EXPECT_EQ(GetFocus(), edit);
  // handsetctl types into the focus window: letters as characters, syllables composed.
  ASSERT_EQ(hs_test::ctl("type 'a가b'"), 0);
  ASSERT_TRUE(hs_test::pumpUntil([&] { return textOf(edit) == u"a가b"; })) << hs::utf16ToUtf8(textOf(edit).c_str());
  DestroyWindow(d);
}

TEST_F(Dialogs, MenuBarTakesTheSoftKeysForItsWindow) {
  HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(32773), RT_DIALOG);
  HWND d = CreateDialogIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(nullptr, r))),
                                      nullptr, recordingProc, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(SHFindMenuBar(d), nullptr);
  SHMENUBARINFO mb{};
  mb.cbSize = sizeof mb;
  mb.hwndParent = d;
  // SHCMBF_HMENU makes nToolBarId name a menu resource, 105 of type 4, in hInstRes.
  mb.dwFlags = SHCMBF_HMENU;
  mb.nToolBarId = 105;
  mb.hInstRes = GetModuleHandleW(nullptr);
  ASSERT_TRUE(SHCreateMenuBar(&mb));
  ASSERT_NE(mb.hwndMB, nullptr);
  EXPECT_EQ(SHFindMenuBar(d), mb.hwndMB);
  // Creating the menu bar also brings up the soft input panel's button window.
  EXPECT_NE(FindWindowW(u"MS_SIPBUTTON", nullptr), nullptr);
  // The soft keys pressed in a control of the dialog come to the dialog as the items' commands.
  HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 30, d, nullptr, nullptr, nullptr);
  // Down then up for each key; 0xC0000001 sets the key-up transition and previous-state bits.
  // TSOFT2 first gives 32772 before 32771; seen[0] is WM_INITDIALOG, so 3 entries in all.
  for (unsigned key : {VK_TSOFT2, VK_TSOFT1}) {
    PostMessageW(edit, WM_KEYDOWN, key, 1);
    PostMessageW(edit, WM_KEYUP, key, 0xC0000001);
  }
  ASSERT_TRUE(hs_test::pumpUntil([] { return g_log.seen.size() == 3; }));
  EXPECT_EQ(g_log.seen[1], (std::pair<UINT, WPARAM>{WM_COMMAND, 32772}));
  EXPECT_EQ(g_log.seen[2], (std::pair<UINT, WPARAM>{WM_COMMAND, 32771}));
  // A menu resource that does not fit its bytes makes no menu bar.
  g_menu.resize(g_menu.size() - 3);
  g_entries[4].size = static_cast<DWORD>(g_menu.size());
  // Cleared so that a failed call cannot leave the previous bar's handle behind.
  mb.hwndMB = nullptr;
  EXPECT_FALSE(SHCreateMenuBar(&mb));
  DestroyWindow(d);
  EXPECT_EQ(SHFindMenuBar(d), nullptr);
}

TEST_F(Dialogs, InputMethodsAndThePanelFollowTheProfile) {
  // Static so the capture-less enumeration callback can reach it; the callback returns 1 to go on
  // to the next input method.
  static std::vector<std::u16string> names;
  auto list = [] {
    names.clear();
    SipEnumIM([](IMENUMINFO* info) {
      names.push_back(info->szName);
      return 1;
    });
    return names;
  };
  const GUID moakey = {0x4DDFD05A, 0xAE44, 0x41AA, {0x95, 0xE9, 0x78, 0xB9, 0x84, 0x7B, 0x60, 0x37}};
  GUID current;
  EXPECT_EQ(list(), std::vector<std::u16string>{u"키보드"});
  ASSERT_TRUE(SipGetCurrentIM(&current));
  EXPECT_FALSE(IsEqualGUID(current, moakey));
  // With this profile entry a second input method is listed and becomes the current one.
  ASSERT_EQ(HsProfileSet("sip.moakey", "1"), 0);
  EXPECT_EQ(list(), (std::vector<std::u16string>{u"키보드", u"모아키"}));
  ASSERT_TRUE(SipGetCurrentIM(&current));
  EXPECT_TRUE(IsEqualGUID(current, moakey));

  // The input method's data goes back and forth; the panel's window shows without taking the focus.
  HWND owner = hs_test::plainWindow(u"sip-owner", u"owner");
  ShowWindow(owner, SW_SHOW);
  DWORD mode = 7, read = 0;
  SIPINFO info{};
  info.cbSize = sizeof info;
  info.dwImDataSize = sizeof mode;
  info.pvImData = &mode;
  ASSERT_TRUE(SHSipInfo(SPI_SETSIPINFO, 0, &info, 0));
  // Read back into another variable, so the 7 can only come from the handset's copy.
  info.pvImData = &read;
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
  EXPECT_EQ(read, 7u);
  EXPECT_FALSE(info.fdwFlags & SIPF_ON);
  ASSERT_TRUE(SipShowIM(SIPF_ON));
  HWND panel = FindWindowW(u"SipWndClass", nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(IsWindowVisible(panel));
  // The panel shows without taking the foreground from the owner.
  EXPECT_EQ(GetForegroundWindow(), owner);
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
  EXPECT_TRUE(info.fdwFlags & SIPF_ON);
  RECT place;
  GetWindowRect(panel, &place);
  EXPECT_EQ(place.top, info.rcSipRect.top);
  // The visible desktop ends where the panel begins.
  EXPECT_EQ(info.rcVisibleDesktop.bottom, info.rcSipRect.top);
  SipShowIM(SIPF_OFF);
  EXPECT_FALSE(IsWindowVisible(panel));
  // A cbSize smaller than the struct makes the call fail.
  info.cbSize = 3;
  EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
}

}  // namespace

namespace {

// The input-method library's resources: the text-entry dialog's template, soft keys and header picture.
TEST(ImeResources, TheLibraryCarriesTheTextEntryDialog) {
  hs_test::makeRoot();
  // Loaded by a bare name from the handset's root.
  HMODULE res = LoadLibraryW(u"rotelImeRes.dll");
  ASSERT_NE(res, nullptr);
  HRSRC r = FindResourceW(res, MAKEINTRESOURCEW(32773), RT_DIALOG);
  ASSERT_NE(r, nullptr);
  g_log = DialogLog{};
  HWND d = CreateDialogIndirectParamW(res, static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(res, r))), nullptr,
                                      recordingProc, 0);
  ASSERT_NE(d, nullptr);
  // The library's template must give the same style and buttons that keypadTemplate builds for the
  // program.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(d, GWL_STYLE)), 0x80C80048u);
  char16_t text[16];
  const struct {
    int id;
    const char16_t* text;
    DWORD style;
  } buttons[] = {{1, u"확인", 0x50010001}, {2, u"취소", 0x50010000}};
  for (const auto& b : buttons) {
    HWND w = GetDlgItem(d, b.id);
    ASSERT_NE(w, nullptr) << b.id;
    GetWindowTextW(w, text, 16);
    EXPECT_EQ(std::u16string(text), b.text);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)), b.style);
  }
  SHMENUBARINFO mb{};
  mb.cbSize = sizeof mb;
  mb.hwndParent = d;
  mb.dwFlags = SHCMBF_HMENU;
  mb.nToolBarId = 105;
  mb.hInstRes = res;
  ASSERT_TRUE(SHCreateMenuBar(&mb));
  // Only the key-down is posted here, and the second soft key's command 32772 still arrives;
  // seen[0] is WM_INITDIALOG.
  PostMessageW(GetDlgItem(d, 1), WM_KEYDOWN, VK_TSOFT2, 1);
  ASSERT_TRUE(hs_test::pumpUntil([] { return g_log.seen.size() == 2; }));
  EXPECT_EQ(g_log.seen[1], (std::pair<UINT, WPARAM>{WM_COMMAND, 32772}));
  // The header picture is resource 104 of the library, 480×84 pixels.
  HBITMAP header = LoadBitmapW(res, MAKEINTRESOURCEW(104));
  ASSERT_NE(header, nullptr);
  BITMAP info{};
  GetObjectW(header, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 480);
  EXPECT_EQ(info.bmHeight, 84);
  DeleteObject(header);
  DestroyWindow(d);
}

}  // namespace
