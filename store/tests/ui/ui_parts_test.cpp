// The store's UI parts in process on a fresh handset root with the resource pool: the loading strip's frames and
// periods on the toolkit's timers, driven by firing the platform timers the port arms (the platform's timer calls
// are wrapped to record them); the multi-font label's runs on a recording graphics context; the pair layout of two
// labels; and the popup texts cut to what the box keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "measuring_window.h"
#include "qv_connect_notice.h"
#include "qv_loading_popup.h"
#include "qv_message_popup.h"
#include "qv_multi_font_label.h"
#include "qv_ui_parts.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "recording_graphics.h"
#include "resource_reader.h"
#include "t_file.h"
#include "t_label.h"
#include "t_message_box.h"
#include "t_window.h"
#include "varn_kernel.h"
#include "varn_timer.h"

namespace {

// The platform timers the port has armed and not cancelled, in arming order.
struct Armed {
  // The handle this wrapper hands back to the port; fireOnly passes it to the callback, and
  // cancelling by it removes the entry.
  THandle handle;
  // The period the port asked for, in milliseconds; fireOnly returns it so the tests can see a 1
  // ms first arm followed by the re-arms at the animation's pace.
  uint64_t period;
  TTM_Callback callback;
  // Passed back to the callback unchanged, as the platform does.
  intptr_t user;
};
// Cleared in SetUp, so each test starts with no armed timers; it is the only record of arming,
// because the wrappers never arm a real timer.
std::vector<Armed> g_armed;
// Pre-incremented on each arm, so the first handle is 1001 and none repeats within the process; a
// cancel of a handle that has already fired therefore matches nothing.
THandle g_nextHandle = 1000;

}  // namespace

extern "C" {
// The port's calls to set a platform timer land here: the call only records the arming and returns
// a fresh handle, so nothing fires unless a test calls fireOnly; the second argument is ignored.
THandle __wrap_TTM_SetTimer(uint64_t period, int, TTM_Callback callback, intptr_t user) {
  g_armed.push_back({++g_nextHandle, period, callback, user});
  return g_nextHandle;
}
// Drops every entry with that handle; an unknown or already fired handle leaves the list as it
// was, and the result is 0 either way.
int __wrap_TTM_CancelTimer(THandle timer) {
  g_armed.erase(std::remove_if(g_armed.begin(), g_armed.end(), [&](const Armed& a) { return a.handle == timer; }),
                g_armed.end());
  return 0;
}
}

namespace {

// Fires the one armed platform timer as the platform would; its period, or 0 when not exactly one is armed.
uint64_t fireOnly() {
  // A real arm never has period 0 in these tests, so ASSERT_NE(fireOnly(), 0u) also asserts that
  // exactly one timer was armed.
  if (g_armed.size() != 1) return 0;
  // Copied out, because clear() destroys the element.
  Armed a = g_armed.front();
  // Cleared before the callback, as a fired one-shot timer is gone; a re-arm made inside the
  // callback then becomes the single entry for the next fireOnly.
  g_armed.clear();
  a.callback(a.handle, a.user);
  return a.period;
}

// Returned by the rootWindow hook; while it is null there is no screen, and show() leaves the
// popup hidden.
TWindow* g_screenWindow = nullptr;
// Counts calls to the loadingTick hook.
int g_loadingTicks = 0;

class StoreUiParts : public ::testing::Test {
 protected:
  // The order matters: the handset root and platform core come first, then the measuring window,
  // then the pool is copied from the host into the handset's file system, so the reader can open
  // it there.
  static void SetUpTestSuite() {
    hs_test::makeRoot();
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
    ASSERT_TRUE(port_fixture::openMeasuringWindow("StoreUi"));
    std::ifstream in(RESOURCE_POOL, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // An unreadable pool stops the suite here rather than surfacing as a failed addFile.
    ASSERT_FALSE(bytes.empty());
    char shared[] = "";
    ASSERT_EQ(TFile::createDir(shared, 2), 0);
    TObjectRef<TFile> f(new TFile("QVResourcePool.res", 2));
    ASSERT_EQ(f->open(TFile::WRITE | TFile::CREATE | TFile::TRUNCATE, 2), 0);
    int size = static_cast<int>(bytes.size());
    // write must report every byte as written.
    ASSERT_EQ(f->write(reinterpret_cast<const unsigned char*>(bytes.data()), size), size);
    f->close();
    s_pool = new TResourceReader();
    // The suite's own reference keeps the reader alive across all tests; TearDownTestSuite
    // releases it.
    s_pool->addRef();
    ASSERT_TRUE(s_pool->addFile("QVResourcePool.res", 0, 2));
  }
  static void TearDownTestSuite() {
    // The null check covers a SetUpTestSuite that stopped at an ASSERT before the reader was made.
    if (s_pool) s_pool->release();
    s_pool = nullptr;
  }
  // Resets the shared state before each test and installs fresh hooks, so each test chooses when a
  // screen exists and counts its own ticks.
  void SetUp() override {
    g_armed.clear();
    g_loadingTicks = 0;
    g_screenWindow = nullptr;
    QVScreenHooks hooks;
    hooks.rootWindow = [] { return g_screenWindow; };
    hooks.loadingTick = [] { ++g_loadingTicks; };
    QVUi_setScreenHooks(hooks);
  }
  static TResourceReader* s_pool;
};
TResourceReader* StoreUiParts::s_pool = nullptr;

// Trace: 14 fires, ticks 0 to 13, show frames kFrames[tick % 10], so the last fire shows
// kFrames[3]; the hook counts 13 because the first fire, armed at 1 ms, calls no tick.
TEST_F(StoreUiParts, LoadingStripCyclesItsTenFramesEvery80MsUntilItsAutoHideTime) {
  TObjectRef<TWindow> window(new TWindow());
  TObjectRef<QVLoadingPopup> popup(new QVLoadingPopup());
  popup->show(1000);
  EXPECT_FALSE(popup->isShown()) << "no screen yet";
  EXPECT_TRUE(g_armed.empty());

  g_screenWindow = window.get();
  popup->show(1000);
  ASSERT_TRUE(popup->isShown());
  TContainer* pane = window->getContentPane();
  ASSERT_EQ(pane->getComponentCount(), 1);
  EXPECT_EQ(pane->getComponent(0), popup->getStrip());
  EXPECT_TRUE(popup->getStrip()->isVisible());
  // The strip sits 72 pixels down the content pane; the screen test composites it at the same
  // place.
  EXPECT_EQ(popup->getStrip()->getBounds().getY(), 72);
  popup->show(0);  // a second show keeps the running animation and its time
  // A restart would leave a second entry or replace the first; exactly one entry shows the running
  // timer was kept.
  EXPECT_EQ(g_armed.size(), 1u);

  // Each tick shows the frame of its place in the pool's order, then re-arms at 80 ms; the 1000 ms hide comes on
  // tick 13 (13 x 80 reaches 1000), which shows its frame and arms nothing.
  std::vector<uint64_t> periods;
  // Each fireOnly removes the entry, and the frame's re-arm puts the next one back; after the
  // hiding tick the list stays empty.
  for (int tick = 0; tick <= 13; ++tick) {
    periods.push_back(fireOnly());
    TImage* expected = QVPool_getImage(QVLoadingPopup::kFrames[tick % 10], true);
    ASSERT_NE(expected, nullptr) << tick;
    EXPECT_EQ(popup->getStrip()->getImage(true), expected) << tick;
  }
  EXPECT_EQ(periods.front(), 1u);
  EXPECT_TRUE(std::all_of(periods.begin() + 1, periods.end(), [](uint64_t p) { return p == 80; }));
  EXPECT_TRUE(g_armed.empty());
  EXPECT_FALSE(popup->isShown());
  EXPECT_EQ(g_loadingTicks, 13);
  EXPECT_EQ(pane->getComponentCount(), 0);
  EXPECT_FALSE(popup->getStrip()->isVisible());
}

// Trace: 25 fires are ticks 0 to 24, and tick 24 shows kFrames[24 % 10], which is kFrames[4].
TEST_F(StoreUiParts, LoadingStripWithoutAutoHideRunsUntilHidden) {
  TObjectRef<TWindow> window(new TWindow());
  g_screenWindow = window.get();
  TObjectRef<QVLoadingPopup> popup(new QVLoadingPopup());
  popup->show(0);
  for (int tick = 0; tick < 25; ++tick) ASSERT_NE(fireOnly(), 0u) << tick;
  EXPECT_EQ(popup->getStrip()->getImage(true), QVPool_getImage(QVLoadingPopup::kFrames[4], true));
  // Hiding both cancels the armed timer and takes the strip out of the pane.
  popup->hide();
  EXPECT_TRUE(g_armed.empty());
  EXPECT_FALSE(popup->isShown());
  EXPECT_EQ(window->getContentPane()->getComponentCount(), 0);
  // Shown again it starts over from the first frame.
  popup->show(0);
  // Period 1 again: a new show arms the same short first step as the first show did.
  EXPECT_EQ(fireOnly(), 1u);
  EXPECT_EQ(popup->getStrip()->getImage(true), QVPool_getImage(QVLoadingPopup::kFrames[0], true));
  // Dropping the last reference destroys the popup; the destructor cancels its timer, which is
  // what the empty list then shows.
  popup = nullptr;
  EXPECT_TRUE(g_armed.empty()) << "destruction stops the animation";
}

TEST_F(StoreUiParts, MultiFontLabelDrawsItsRunsOnOneLine) {
  const uint32_t kWhite = 0xFFFFFFFFu;
  TObjectRef<QVMultiFontLabel> label(new QVMultiFontLabel());
  label->addText("2 ", kWhite, 0, 0);
  label->addText("/5 ", kWhite, 16, 0);
  label->addText("(\xC3\xD1 ", kWhite, 8, 0);
  label->addText("47", kWhite, 4, 0);
  ASSERT_EQ(label->getRunCount(), 4);
  // The third argument of addText picks the pixel size: 0 gives 24, 16 gives 32, 8 gives 16.
  EXPECT_EQ(label->getRun(0)->pixelSize, 24);
  EXPECT_EQ(label->getRun(1)->pixelSize, 32);
  EXPECT_EQ(label->getRun(2)->pixelSize, 16);
  EXPECT_EQ(label->getRun(3)->pixelSize, 24);  // any kind but 8 and 16
  // Out-of-range indexes have no effect: the loops below still find four runs, all drawn in white.
  label->setRunText(7, "ignored");
  label->setRunColor(-1, 0);

  // A run moves the pen by its measured width; a space ending it (which has no ink, so the measure leaves it out)
  // moves it on by the font's space width, as between two letters: "2 /5 (총 47" keeps its spaces.
  std::vector<int> widths;
  int total = 0;
  for (int i = 0; i < 4; ++i) {
    const QVTextRun* run = label->getRun(i);
    const TFont& font = *run->font;
    // The advance of one space is the width of "a a" minus the width of "aa"; it must be positive
    // for the trailing-space rule to be checked.
    const int space = font.getStringWidth("a a", 3) - font.getStringWidth("aa", 2);
    ASSERT_GT(space, 0) << i;
    const std::string text = run->text.c_str();
    // For "2 " this is the measured width of "2 " plus one space advance; "47" has no trailing
    // space and gets no extra.
    widths.push_back(font.getStringWidth(text.c_str(), -1) + (text.back() == ' ' ? space : 0));
    total += widths.back();
  }
  ASSERT_GT(total, 0);
  EXPECT_EQ(label->getLineWidth(), total);

  struct Case {
    int mode, width, start;
  };
  // 101 extra pixels make the centre offset 101 / 2 = 50 under integer division and the right
  // offset 101.
  const int wide = total + 101;
  // Modes 0, 1 and 2 start at offsets 0, 50 and 101; the unknown mode 7 starts at the left; a
  // centred line one pixel too wide starts at the left edge rather than at -1 / 2; right alignment
  // with an exact fit starts at 0.
  const Case cases[] = {{0, wide, 0},         {1, wide, 50},         {2, wide, 101},
                        {7, wide, 0},         {1, total - 1, 0},     {2, total, 0}};
  for (const Case& c : cases) {
    label->setAlignmentMode(c.mode);
    label->setBounds(10, 20, c.width, 40);
    RecordingGraphics g;
    EXPECT_TRUE(label->paint(&g));
    ASSERT_EQ(g.drawn.size(), 4u) << c.mode;
    int x = 10 + c.start;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(g.drawn[i].x, x) << c.mode << " " << c.width << " run " << i;
      // With top 20 and height 40, a 32-pixel run is drawn at 24, a 24-pixel run at 28, and a
      // 16-pixel run at 32.
      EXPECT_EQ(g.drawn[i].y, 20 + (40 - label->getRun(i)->pixelSize) / 2) << i;  // one vertical centre
      EXPECT_EQ(g.drawn[i].colour, kWhite);
      x += widths[i];
    }
  }

  // A new text for one run changes that run only and re-centres the line.
  label->setAlignmentMode(1);
  label->setBounds(0, 0, wide, 40);
  label->setRunText(3, "471");
  label->setRunColor(0, 0xFF102030);
  RecordingGraphics g;
  label->paint(&g);
  ASSERT_EQ(g.drawn.size(), 4u);
  // Run 3 had no trailing space, so its stored width was its plain measure; swapping in the width
  // of "471" gives the new line width, centred in bounds starting at x 0.
  int grown = total - widths[3] + label->getRun(3)->font->getStringWidth("471", -1);
  EXPECT_EQ(g.drawn[0].x, (wide - grown) / 2);
  EXPECT_EQ(g.drawn[3].text, "471");
  EXPECT_EQ(g.drawn[2].text, "(\xC3\xD1 ");
  EXPECT_EQ(g.drawn[0].colour, 0xFF102030u);

  // Reset keeps the runs but empties them: nothing has a font to draw with.
  label->reset();
  EXPECT_EQ(label->getAlignmentMode(), 0);
  RecordingGraphics none;
  label->paint(&none);
  EXPECT_TRUE(none.drawn.empty());
  // Run 2 was 16 pixels; after reset it has the default 24 of kind 0.
  EXPECT_EQ(label->getRun(2)->pixelSize, 24);
}

// A label whose own size computation makes it as wide as a given text width, within its size limits.
class SizedLabel : public TLabel {
 public:
  explicit SizedLabel(int textWidth) : m_textWidth(textWidth) {}
  // Without auto size the bounds stay as set and false is returned; with auto size the width is
  // the text width clamped between the minimum and maximum widths, and x, y and height are kept.
  bool validate() override {
    if (!isAutoSize()) return false;
    TRectangle b = getBounds();
    int w = std::min(std::max(m_textWidth, getMinimumBounds().getWidth()), getMaximumBounds().getWidth());
    setBounds(b.getX(), b.getY(), w, b.getHeight());
    return true;
  }

 private:
  int m_textWidth;
};

TEST_F(StoreUiParts, TextPairIsCentredAndTheSecondLabelScrollsWhenTooWide) {
  struct Case {
    int parent, first, secondText;
    int firstX, secondX, secondWidth;
    bool scrolls;
  };
  // The rows fit a 4-pixel gap: the pair is 100 + 4 + second width wide, starting at (parent -
  // pair) / 2. In the last case (301 - 105) / 2 = 98, dropping the odd pixel, and the second
  // starts at 98 + 105 = 203.
  const Case cases[] = {
      {300, 100, 60, 68, 172, 60, false},    // (300 - 164) / 2 = 68
      {300, 100, 200, 28, 132, 140, false},  // the second stops at 140
      {200, 100, 120, 0, 104, 96, true},     // 224 > 200: the second gets 200 - 104 and scrolls
      {301, 101, 0, 98, 203, 0, false},
  };
  for (const Case& c : cases) {
    TObjectRef<TContainer> parent(new TContainer());
    parent->setBounds(0, 0, c.parent, 40);
    auto* first = new TLabel();
    first->setBounds(5, 7, c.first, 30);
    auto* second = new SizedLabel(c.secondText);
    second->setBounds(9, 8, 50, 28);
    parent->add(first);
    parent->add(second);
    QVUtil::layoutTextPair(first, second);
    EXPECT_EQ(first->getBounds().getX(), c.firstX) << c.parent << " " << c.secondText;
    EXPECT_EQ(second->getBounds().getX(), c.secondX) << c.secondText;
    EXPECT_EQ(second->getBounds().getWidth(), c.secondWidth) << c.secondText;
    EXPECT_EQ(first->getBounds().getY(), 7);
    EXPECT_EQ(second->getBounds().getY(), 8);
    EXPECT_EQ(second->getBounds().getHeight(), 28);
    // Only a second label that has to scroll loses auto size.
    EXPECT_EQ(second->isAutoSize(), !c.scrolls);
    if (c.scrolls) {
      EXPECT_EQ(second->getScrollMode(), 3);
      EXPECT_EQ(second->getScrollInterval(), 60);
    }
  }
}

TEST_F(StoreUiParts, PopupTextsAreCutOnCharacterBoundaries) {
  // "가" is two bytes in the Korean code page.
  const std::string ga = "\xB0\xA1";
  struct Case {
    std::string text;
    int limit;
    int kept;
  };
  // Trace: 253 bytes plus the two-byte character make exactly 255, so only the "b" is cut; with 16
  // leading bytes, 8 characters would need 32, and the last whole one ends at 30. Pairs are
  // counted from the start, so a lead byte at the limit is dropped with its partner.
  const Case cases[] = {
      {std::string(255, 'a'), 255, 255},
      {std::string(256, 'a'), 255, 255},
      {std::string(254, 'a') + ga, 255, 254},  // the character would straddle the limit
      {std::string(253, 'a') + ga + "b", 255, 255},
      {"a", 255, 1},
      {std::string(30, 'a') + ga, 31, 30},
      {ga + ga + std::string(40, 'b'), 31, 31},
      {std::string(15, 'a') + ga + ga + ga + ga + ga + ga + ga + ga, 31, 31},
      {std::string(16, 'a') + ga + ga + ga + ga + ga + ga + ga + ga, 31, 30},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QVUi_fitLength(c.text.c_str(), c.limit), c.kept) << c.text.size() << " / " << c.limit;
  // A null text fits in 0 bytes.
  EXPECT_EQ(QVUi_fitLength(nullptr, 31), 0);

  QVMessagePopup popup;
  std::string text = std::string(254, 'a') + ga, button = std::string(30, 'b') + ga;
  // The message is cut to a limit of 255 (254 bytes, so the character is not split) and the button
  // text to 31 (30 bytes).
  popup.configure(3270, 3, TString(text.c_str()), false, 0, true, button.c_str(), nullptr);
  TMessageBox* box = popup.getBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getTag(), 3270);
  EXPECT_EQ(box->getText().length(), 254);
  EXPECT_EQ(box->getPartText(TMessageBox::PART_BUTTON1).length(), 30);
  EXPECT_FALSE(popup.isShowing(3270)) << "configured but not open";
  // setText cuts to the same 255-byte limit, here on single-byte characters.
  popup.setText(TString((std::string(300, 'c')).c_str()));
  EXPECT_EQ(box->getText().length(), 255);
}

TEST_F(StoreUiParts, PinPopupsKeepOrDropTheCloseOnCompleteFlag) {
  QVMessagePopup popup;
  popup.configure(3262, 10, TString("PIN"), false, 0, false, nullptr, nullptr);
  // Kind 10 keeps close-on-complete; kind 11 below clears it on the same popup, so configure sets
  // the flag each time rather than only setting it.
  EXPECT_TRUE(popup.getBox()->isCloseOnComplete());
  EXPECT_EQ(popup.getBox()->getBounds().getHeight() > 0, true);
  popup.configure(3262, 11, TString("PIN"), false, 0, false, nullptr, nullptr);
  EXPECT_FALSE(popup.getBox()->isCloseOnComplete());
  // Cleared before the next configure, whose arguments then give a disabled first button and auto
  // close after 1500.
  popup.option = false;
  popup.configure(3261, 3, TString("?"), true, 1500, false, nullptr, nullptr);
  ASSERT_NE(popup.getBox()->getPart(TMessageBox::PART_BUTTON1), nullptr);
  EXPECT_FALSE(popup.getBox()->getPart(TMessageBox::PART_BUTTON1)->isEnabled());
  EXPECT_TRUE(popup.getBox()->isAutoClose());
  EXPECT_EQ(popup.getBox()->getAutoCloseTime(), 1500);
}

// The lines of the notice, by network and handset: their texts (CP949) and rows.
struct NoticeCase {
  // A label for SCOPED_TRACE; the value "LGF5" also triggers the handset model setup.
  const char* what;
  int network;
  // Each pair is a line's expected y in the notice and its expected text.
  std::vector<std::pair<int, std::string>> lines;
};

TEST_F(StoreUiParts, ConnectNoticeLinesByNetworkAndModelAndItsFrames) {
  const NoticeCase cases[] = {
      {"Wi-Fi", QVLSTD_NET_WIFI,
       {{50, "Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xD5\xB4\xCF\xB4\xD9."},
        {100, "Wi-Fi\xB4\xC2 \xC5\xEB\xC8\xAD\xB7\xE1\xB0\xA1 \xB9\xDF\xBB\xFD\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9."},
        {150, "\xC1\xA2\xBC\xD3 \xBB\xF3\xC5\xC2\xB0\xA1 \xBA\xD2\xBE\xC8\xC1\xA4\xC7\xD1 \xB0\xE6\xBF\xEC WCDMA(3G)\xB7\xCE"},
        {180, "\xC0\xFC\xC8\xAF\xC7\xCF\xBF\xA9 \xB0\xE8\xBC\xD3 \xC0\xCC\xBF\xEB\xC7\xD2 \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9."},
        {210, "\xB4\xDC, WCDMA \xC0\xFC\xC8\xAF \xC1\xA2\xBC\xD3\xBD\xC3 \xB5\xA5\xC0\xCC\xC5\xCD \xC5\xEB\xC8\xAD\xB7\xE1\xB0\xA1"},
        {240, "\xB9\xDF\xBB\xFD\xB5\xCB\xB4\xCF\xB4\xD9."}}},
      {"cellular", QVLSTD_NET_CELLULAR,
       {{0, "\xB9\xAB\xBC\xB1\xC0\xCE\xC5\xCD\xB3\xDD\xC0\xB8\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xD5\xB4\xCF\xB4\xD9."},
        {50, "\xC1\xA2\xBC\xD3 \xBD\xC3\xBF\xA1 \xB5\xA5\xC0\xCC\xC5\xCD \xC5\xEB\xC8\xAD\xB7\xE1\xB0\xA1 \xB9\xDF\xBB\xFD\xC7\xCF\xB8\xE7, \xBB\xE7\xBF\xEB"},
        {80, "\xC7\xCF\xBD\xC3\xB4\xC2 \xC1\xA4\xBE\xD7\xC1\xA6\xBF\xA1 \xB5\xFB\xB6\xF3 \xB9\xAB\xB7\xE1 \xB6\xC7\xB4\xC2 \xC7\xD2\xC0\xCE \xC0\xFB\xBF\xEB"},
        {110, "\xB5\xCB\xB4\xCF\xB4\xD9. (\xC0\xDA\xBC\xBC\xC7\xD1 \xC5\xEB\xC8\xAD\xB7\xE1 \xBE\xC8\xB3\xBB\xB4\xC2 \xB0\xED\xB0\xB4\xBC\xBE\xC5\xCD\xBF\xA1"},
        {140, "\xB9\xAE\xC0\xC7 \xB9\xD9\xB6\xF8\xB4\xCF\xB4\xD9.)"},
        {190, "Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xCF\xBD\xC3\xB7\xC1\xB8\xE9, \xC8\xDE\xB4\xEB\xC6\xF9\xC0\xBB Wi-Fi\xBF\xA1 \xBF\xAC\xB0\xE1"},
        {220, "\xC8\xC4 Kivo store\xB8\xA6 \xC0\xE7\xBD\xC3\xB5\xBF\xC7\xCF\xBC\xC5\xBE\xDF Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC0\xCC"},
        {250, "\xB5\xCB\xB4\xCF\xB4\xD9."}}},
      // The model number is kept once found: this case comes last.
      {"LGF5", QVLSTD_NET_CELLULAR,
       {{0, "\xB9\xAB\xBC\xB1\xC0\xCE\xC5\xCD\xB3\xDD\xC0\xB8\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xD5\xB4\xCF\xB4\xD9."},
        {50, "\xC1\xA2\xBC\xD3 \xBD\xC3\xBF\xA1 \xB5\xA5\xC0\xCC\xC5\xCD \xC5\xEB\xC8\xAD\xB7\xE1\xB0\xA1 \xB9\xDF\xBB\xFD\xC7\xCF\xB8\xE7,"},
        {80, "\xBB\xE7\xBF\xEB\xC7\xCF\xBD\xC3\xB4\xC2 \xC1\xA4\xBE\xD7\xC1\xA6\xBF\xA1 \xB5\xFB\xB6\xF3 \xB9\xAB\xB7\xE1 \xB6\xC7\xB4\xC2"},
        {110, "\xC7\xD2\xC0\xCE \xC0\xFB\xBF\xEB\xB5\xCB\xB4\xCF\xB4\xD9.(\xC0\xDA\xBC\xBC\xC7\xD1 \xC5\xEB\xC8\xAD\xB7\xE1"},
        {140, "\xBE\xC8\xB3\xBB\xB4\xC2 \xB0\xED\xB0\xB4\xBC\xBE\xC5\xCD\xBF\xA1 \xB9\xAE\xC0\xC7 \xB9\xD9\xB6\xF8\xB4\xCF\xB4\xD9.)"},
        {190, "Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xCF\xBD\xC3\xB7\xC1\xB8\xE9, \xC8\xDE\xB4\xEB\xC6\xF9\xC0\xBB Wi-"},
        {220, "Fi\xBF\xA1 \xBF\xAC\xB0\xE1 \xC8\xC4 Kivo store\xB8\xA6 \xC0\xE7\xBD\xC3\xB5\xBF\xC7\xCF\xBC\xC5\xBE\xDF"},
        {250, "Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC0\xCC \xB5\xCB\xB4\xCF\xB4\xD9."}}},
  };
  // The cases run in order, because a model once set up stays for the rest of the test.
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "LGF5") {
      // The handset of that model: its device files with the maker's model code.
      ASSERT_EQ(hs_test::ctl("profile set model LG-SU210"), 0);
      // Each fixture file of that model is installed under the handset's system folder with the
      // same name.
      for (const auto& f : std::filesystem::directory_iterator(PLATFORM_FIXTURES "/system/LG-SU210"))
        ASSERT_TRUE(hs_test::install(f.path().string(), "\\VARN\\system\\LG-SU210\\" + f.path().filename().string()));
      std::string file = std::string(std::getenv("VARN_HANDSET_ROOT")) + "/fs/VARN/system/LG-SU210/sysinfo.xml";
      std::string text = hs_test::readFile(file);
      size_t at = text.find("MODEL_CODE=");
      ASSERT_NE(at, std::string::npos);
      // Replaces from MODEL_CODE= up to the end of its line (or of the text, when no newline
      // follows) with two lines.
      text.replace(at, text.find('\n', at) - at, "MODEL_CODE=F5\nVENDOR=LG");
      std::ofstream(file) << text;
      ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\Phone' Number sz 01012345678"), 0);
      // Checked before any notice is built, so a failed model setup shows here rather than as
      // wrong lines.
      ASSERT_EQ(QVLStd_getDeviceModelId(), 147);
    }
    // Set before a fresh notice is built for this case.
    QVLStd_setNetworkKind(c.network);
    QVConnectNotice notice;
    ASSERT_EQ(notice.getWindow()->getBounds().getHeight(), 800);
    int added = 0;
    // Slots past the case's lines must stay empty and have no parent.
    for (int i = 0; i < QVConnectNotice::kLineCount; ++i) {
      TLabel* line = notice.getLine(i);
      if (i >= static_cast<int>(c.lines.size())) {
        EXPECT_TRUE(line->getText().isEmpty()) << i;
        EXPECT_EQ(line->getParent(), nullptr) << i;
        continue;
      }
      EXPECT_EQ(std::string(line->getText().c_str()), c.lines[static_cast<size_t>(i)].second) << i;
      TRectangle b = line->getBounds();
      EXPECT_EQ(b.getX(), 28);
      EXPECT_EQ(b.getY(), c.lines[static_cast<size_t>(i)].first) << i;
      EXPECT_EQ(b.getWidth(), i == 0 ? 344 : 452) << i;
      EXPECT_EQ(b.getHeight(), i == 0 ? 30 : 28) << i;
      EXPECT_EQ(line->getAlignment(), i == 0 ? 0x11 : 9) << i;
      added += line->getParent() != nullptr;
    }
    // Every expected line, and only those, is added to a parent.
    EXPECT_EQ(added, static_cast<int>(c.lines.size()));
  }

  // The animation: frame after frame with its picture and place, re-armed at 200 ms, round again after the fifth;
  // stopped it arms nothing, started again it goes on where it stood.
  struct Frame {
    int image, x, y, w, h;
  };
  const Frame frames[] = {{0xAC, 117, 125, 231, 243}, {0xAD, 74, 77, 330, 329}, {0xAE, 0, 36, 480, 415},
                          {0xAF, 117, 200, 220, 81},  {0xB0, 117, 144, 223, 198}};
  QVConnectNotice notice;
  notice.startAnimation();
  // Starting twice still arms one timer.
  notice.startAnimation();
  ASSERT_EQ(g_armed.size(), 1u);
  std::vector<uint64_t> periods;
  // Seven fires: ticks 5 and 6 wrap to frames 0 and 1.
  for (int tick = 0; tick < 7; ++tick) {
    periods.push_back(fireOnly());
    const Frame& f = frames[tick % 5];
    EXPECT_EQ(notice.getTick(), tick);
    EXPECT_EQ(notice.getAnimationLabel()->getImage(true), QVPool_getImage(f.image, true)) << tick;
    TRectangle b = notice.getAnimationLabel()->getBounds();
    EXPECT_EQ(std::vector<int>({b.getX(), b.getY(), b.getWidth(), b.getHeight()}),
              std::vector<int>({f.x, f.y, f.w, f.h}))
        << tick;
  }
  // A 1 ms first step, then a 200 ms re-arm after each frame.
  EXPECT_EQ(periods, std::vector<uint64_t>({1, 200, 200, 200, 200, 200, 200}));
  notice.stopAnimation();
  EXPECT_TRUE(g_armed.empty());
  // Unlike the loading strip, the notice keeps its tick: the restart arms at 1 ms again and the
  // next frame is tick 7.
  notice.startAnimation();
  EXPECT_EQ(fireOnly(), 1u);
  EXPECT_EQ(notice.getTick(), 7);
}

}  // namespace
