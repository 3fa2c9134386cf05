// The store's UI parts in process on a fresh handset root with the resource pool: the loading strip's frames and
// periods on the toolkit's timers, driven by firing the platform timers the port arms (the platform's timer calls
// are wrapped to record them); the multi-font label's runs on a recording graphics context; the pair layout of two
// labels; and the popup texts cut to what the box keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "measuring_window.h"
#include "qv_loading_popup.h"
#include "qv_message_popup.h"
#include "qv_multi_font_label.h"
#include "qv_ui_parts.h"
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
  THandle handle;
  uint64_t period;
  TTM_Callback callback;
  intptr_t user;
};
std::vector<Armed> g_armed;
THandle g_nextHandle = 1000;

}  // namespace

extern "C" {
THandle __wrap_TTM_SetTimer(uint64_t period, int, TTM_Callback callback, intptr_t user) {
  g_armed.push_back({++g_nextHandle, period, callback, user});
  return g_nextHandle;
}
int __wrap_TTM_CancelTimer(THandle timer) {
  g_armed.erase(std::remove_if(g_armed.begin(), g_armed.end(), [&](const Armed& a) { return a.handle == timer; }),
                g_armed.end());
  return 0;
}
}

namespace {

// Fires the one armed platform timer as the platform would; its period, or 0 when not exactly one is armed.
uint64_t fireOnly() {
  if (g_armed.size() != 1) return 0;
  Armed a = g_armed.front();
  g_armed.clear();
  a.callback(a.handle, a.user);
  return a.period;
}

TWindow* g_screenWindow = nullptr;
int g_loadingTicks = 0;

class StoreUiParts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hs_test::makeRoot();
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
    ASSERT_TRUE(port_fixture::openMeasuringWindow("StoreUi"));
    std::ifstream in(RESOURCE_POOL, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    char shared[] = "";
    ASSERT_EQ(TFile::createDir(shared, 2), 0);
    TObjectRef<TFile> f(new TFile("QVResourcePool.res", 2));
    ASSERT_EQ(f->open(TFile::WRITE | TFile::CREATE | TFile::TRUNCATE, 2), 0);
    ASSERT_EQ(f->write(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    f->close();
    s_pool = new TResourceReader();
    s_pool->addRef();
    ASSERT_TRUE(s_pool->addFile("QVResourcePool.res", 0, 2));
  }
  static void TearDownTestSuite() {
    if (s_pool) s_pool->release();
    s_pool = nullptr;
  }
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
  EXPECT_EQ(popup->getStrip()->getBounds().getY(), 72);
  popup->show(0);  // a second show keeps the running animation and its time
  EXPECT_EQ(g_armed.size(), 1u);

  // Each tick shows the frame of its place in the pool's order, then re-arms at 80 ms; the 1000 ms hide comes on
  // tick 13 (13 x 80 reaches 1000), which shows its frame and arms nothing.
  std::vector<uint64_t> periods;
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

TEST_F(StoreUiParts, LoadingStripWithoutAutoHideRunsUntilHidden) {
  TObjectRef<TWindow> window(new TWindow());
  g_screenWindow = window.get();
  TObjectRef<QVLoadingPopup> popup(new QVLoadingPopup());
  popup->show(0);
  for (int tick = 0; tick < 25; ++tick) ASSERT_NE(fireOnly(), 0u) << tick;
  EXPECT_EQ(popup->getStrip()->getImage(true), QVPool_getImage(QVLoadingPopup::kFrames[4], true));
  popup->hide();
  EXPECT_TRUE(g_armed.empty());
  EXPECT_FALSE(popup->isShown());
  EXPECT_EQ(window->getContentPane()->getComponentCount(), 0);
  // Shown again it starts over from the first frame.
  popup->show(0);
  EXPECT_EQ(fireOnly(), 1u);
  EXPECT_EQ(popup->getStrip()->getImage(true), QVPool_getImage(QVLoadingPopup::kFrames[0], true));
  popup = nullptr;
  EXPECT_TRUE(g_armed.empty()) << "destruction stops the animation";
}

TEST_F(StoreUiParts, MultiFontLabelDrawsItsRunsOnOneLine) {
  const uint32_t kWhite = 0xFFFFFFFFu;
  TObjectRef<QVMultiFontLabel> label(new QVMultiFontLabel());
  label->addText("2 ", kWhite, 0, 0);
  label->addText("/5 ", kWhite, 16, 0);
  label->addText("(총 ", kWhite, 8, 0);
  label->addText("47", kWhite, 4, 0);
  ASSERT_EQ(label->getRunCount(), 4);
  EXPECT_EQ(label->getRun(0)->pixelSize, 24);
  EXPECT_EQ(label->getRun(1)->pixelSize, 32);
  EXPECT_EQ(label->getRun(2)->pixelSize, 16);
  EXPECT_EQ(label->getRun(3)->pixelSize, 24);  // any kind but 8 and 16
  label->setRunText(7, "ignored");
  label->setRunColor(-1, 0);

  std::vector<int> widths;
  int total = 0;
  for (int i = 0; i < 4; ++i) {
    const QVTextRun* run = label->getRun(i);
    widths.push_back(run->font->getStringWidth(run->text.c_str(), -1));
    total += widths.back();
  }
  ASSERT_GT(total, 0);

  struct Case {
    int mode, width, start;
  };
  const int wide = total + 101;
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
  int grown = total - widths[3] + label->getRun(3)->font->getStringWidth("471", -1);
  EXPECT_EQ(g.drawn[0].x, (wide - grown) / 2);
  EXPECT_EQ(g.drawn[3].text, "471");
  EXPECT_EQ(g.drawn[2].text, "(총 ");
  EXPECT_EQ(g.drawn[0].colour, 0xFF102030u);

  // Reset keeps the runs but empties them: nothing has a font to draw with.
  label->reset();
  EXPECT_EQ(label->getAlignmentMode(), 0);
  RecordingGraphics none;
  label->paint(&none);
  EXPECT_TRUE(none.drawn.empty());
  EXPECT_EQ(label->getRun(2)->pixelSize, 24);
}

// A label whose own size computation makes it as wide as a given text width, within its size limits.
class SizedLabel : public TLabel {
 public:
  explicit SizedLabel(int textWidth) : m_textWidth(textWidth) {}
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
  EXPECT_EQ(QVUi_fitLength(nullptr, 31), 0);

  QVMessagePopup popup;
  std::string text = std::string(254, 'a') + ga, button = std::string(30, 'b') + ga;
  popup.configure(3270, 3, TString(text.c_str()), false, 0, true, button.c_str(), nullptr);
  TMessageBox* box = popup.getBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getTag(), 3270);
  EXPECT_EQ(box->getText().length(), 254);
  EXPECT_EQ(box->getPartText(TMessageBox::PART_BUTTON1).length(), 30);
  EXPECT_FALSE(popup.isShowing(3270)) << "configured but not open";
  popup.setText(TString((std::string(300, 'c')).c_str()));
  EXPECT_EQ(box->getText().length(), 255);
}

TEST_F(StoreUiParts, PinPopupsKeepOrDropTheCloseOnCompleteFlag) {
  QVMessagePopup popup;
  popup.configure(3262, 10, TString("PIN"), false, 0, false, nullptr, nullptr);
  EXPECT_TRUE(popup.getBox()->isCloseOnComplete());
  EXPECT_EQ(popup.getBox()->getBounds().getHeight() > 0, true);
  popup.configure(3262, 11, TString("PIN"), false, 0, false, nullptr, nullptr);
  EXPECT_FALSE(popup.getBox()->isCloseOnComplete());
  popup.option = false;
  popup.configure(3261, 3, TString("?"), true, 1500, false, nullptr, nullptr);
  ASSERT_NE(popup.getBox()->getPart(TMessageBox::PART_BUTTON1), nullptr);
  EXPECT_FALSE(popup.getBox()->getPart(TMessageBox::PART_BUTTON1)->isEnabled());
  EXPECT_TRUE(popup.getBox()->isAutoClose());
  EXPECT_EQ(popup.getBox()->getAutoCloseTime(), 1500);
}

}  // namespace
