// A program on the store's build of the toolkit for the screen test of the catalogue list, run inside a handset
// root with the default skin in "resources/" beside it. Its window holds one list (tag 100) filling the content
// pane: 50 rows, each a container with a coloured picture and a caption. The command line chooses the run:
//   cached                  the item cache on: the rows are drawn from pictures of themselves except while pressed;
//   live OFFSET FOCUS       the cache off, the list shown scrolled to OFFSET with row FOCUS focused.
// It writes to ROOT/events "started", "geometry TOP ROW VIEW BAR_X" (the first row's top, the row height, the
// height of the rows' area and the left edge of the scroll bar), "shown" once the list is painted as the run asks,
// "98 FIRST during OLD_FIRST-OLD_LAST at OFFSET" when the list announces a new first drawn row, "paint ROW
// screen|picture" whenever a row's content is painted onto the screen or into the row's picture, "painted OFFSET"
// after each paint of the list, "touch KIND" after each touch that the list handled, and "rest OFFSET" when a
// scroll comes to an end.
#include <string>
#include <vector>

#include "internal.h"
#include "peer_kit.h"
#include "port_bootstrap.h"
#include "store_peer_start.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_bar.h"
#include "t_window_stack.h"

namespace {

using peer_kit::note;

constexpr int kListTag = 100, kRows = 50, kContentH = 28, kPicture = 24;

std::vector<std::string> g_args;
TList* g_list = nullptr;
bool g_shownPending = false;  // "shown" waits for the first paint after the run's position is set

// A "RAW0" record of a picture in one colour with a darker frame.
std::vector<unsigned char> rawPicture(uint16_t fill) {
  const int w = kPicture, h = kPicture;
  std::vector<unsigned char> raw(16 + w * h * 2);
  auto put32 = [&](int at, uint32_t v) {
    for (int k = 0; k < 4; ++k) raw[at + k] = static_cast<unsigned char>(v >> (8 * k));
  };
  raw[0] = 'R', raw[1] = 'A', raw[2] = 'W', raw[3] = '0';
  put32(4, w);
  put32(8, h);
  put32(12, static_cast<uint32_t>(raw.size()));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool frame = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      uint16_t v = frame ? static_cast<uint16_t>((fill >> 1) & 0x7BEF) : fill;
      raw[16 + (y * w + x) * 2] = static_cast<unsigned char>(v);
      raw[17 + (y * w + x) * 2] = static_cast<unsigned char>(v >> 8);
    }
  return raw;
}

// A row's content: its picture and caption, noting each paint and whether it went to the screen.
class RowContent : public TContainer {
 public:
  explicit RowContent(int row) : m_row(row) {}
  bool paint(CJepGraphics* g) override {
    note("paint " + std::to_string(m_row) + (g == CJepGraphics::getGraphics(0, false) ? " screen" : " picture"));
    return TContainer::paint(g);
  }

 private:
  int m_row;
};

TComponent* rowContent(int row) {
  auto* content = new RowContent(row);
  content->setBounds(0, 0, 420, kContentH);
  static const uint16_t kFills[] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF};
  std::vector<unsigned char> raw = rawPicture(kFills[row % 6]);
  TObjectRef<TImage> picture(TImage::createImage(raw.data(), static_cast<int>(raw.size()), -1, -1));
  auto* image = new TImageLabel(picture.get());
  image->setBounds(0, (kContentH - kPicture) / 2, kPicture, kPicture);
  content->add(image);
  auto* caption = new TLabel(TString(("Catalogue row " + std::to_string(row)).c_str()));
  caption->setAlignment(0x11);
  caption->setBounds(kPicture + 12, 0, 300, kContentH);
  content->add(caption);
  return content;
}

class Listener : public TNotificationHandler {
 public:
  bool moved(TEvent* e) {
    auto* list = static_cast<TList*>(e->getComponent());
    int first = -1, last = -1;
    list->getVisibleRange(&first, &last);
    note("98 " + std::to_string(e->getComponentEventParam()) + " during " + std::to_string(first) + "-" +
         std::to_string(last) + " at " + std::to_string(list->getScrollPosition().y));
    return false;
  }
  bool rest(TEvent* e) {
    note("rest " + std::to_string(static_cast<TList*>(e->getComponent())->getScrollPosition().y));
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {
        {static_cast<H>(&Listener::moved), kListTag, kListTag, TList::EV_VISIBLE_RANGE},
        {static_cast<H>(&Listener::rest), kListTag, kListTag, TScrollPane::EV_SCROLL_ENDED},
        {nullptr, 0, 0, 0}};
    return map;
  }
};

Listener g_listener;

// The list, noting each touch it handled once the handler is done with it, and each paint with its offset.
class NotingList : public TList {
 public:
  bool paint(CJepGraphics* g) override {
    bool painted = TList::paint(g);
    note("painted " + std::to_string(getScrollPosition().y));
    // Noted only once the list shows the asked position and focus: a picture taken before that paint would
    // show the list as it first came up.
    if (g_shownPending) {
      g_shownPending = false;
      note("shown");
    }
    return painted;
  }
  bool handleTouchEvent(TEvent* e) override {
    bool used = TList::handleTouchEvent(e);
    note("touch " + std::to_string(e->getTouchEventType()));
    return used;
  }
};

class PeerApp : public peer_kit::NotingApp, public ITimer {
 public:
  void start() override {
    TApplication::start();
    TApplication::setTouchMode(true);
    auto* window = new TWindow();
    window->setCoveringIndicator(false);
    window->setNotificationHandler(&g_listener);
    auto* list = new NotingList();
    g_list = list;
    list->setTag(kListTag);
    list->setFocusable(true);
    list->setItemStyle(TList::STYLE_PLAIN);
    list->setBounds(0, 0, 480, 748);
    for (int i = 0; i < kRows; ++i) list->addItem(rowContent(i), i, i, true);
    list->setItemCacheEnabled(!g_args.empty() && g_args[0] == "cached");
    window->add(list);
    getWindowStack(0)->push(window, nullptr);
    note("started");
    m_timer = new TTimer(true);
    m_timer->setRunnable(this);
    m_timer->setTimer(100, nullptr);
  }
  // Once the window has been painted (laid out): the live run's position, then the geometry; "shown" follows the
  // next paint.
  void onTimer(void*) override {
    TList* list = g_list;
    if (g_args.size() == 3 && g_args[0] == "live") {
      list->setScrollPosition(CJepPoint(0, std::stoi(g_args[1])));
      if (TScrollBar* bar = list->getScrollBar()) bar->setValue(list->getScrollPosition().y);
      list->TContainer::setFocusedIndex(std::stoi(g_args[2]));
    }
    TComponent* row0 = list->getComponent(0);
    TComponent* row1 = list->getComponent(1);
    TScrollBar* bar = list->getScrollBar();
    note("geometry " + std::to_string(row0->getBounds().getY()) + " " +
         std::to_string(row1->getBounds().getY() - row0->getBounds().getY()) + " " +
         std::to_string(bar ? bar->getExtent() : 0) + " " + std::to_string(bar ? bar->getBounds().getX() : 0));
    g_shownPending = true;
    list->repaint();
  }
  void stop() override {
    if (!m_timer.isNull()) m_timer->resetTimer();
    peer_kit::NotingApp::stop();
  }

 private:
  TObjectRef<TTimer> m_timer;
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  std::string words = commandLine ? hs::utf16ToUtf8(commandLine) : "";
  for (size_t at = 0; at < words.size();) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    if (end > at) g_args.push_back(words.substr(at, end - at));
    at = end + 1;
  }
  return store_peer::run(instance, "storelist", "StoreListTest");
}
