// A program on the store's build of the toolkit for the screen tests of the store's UI parts, run inside a handset
// root with the default skin and the resource pool in "resources/" beside it. Its application pushes a plain screen
// window (the current screen of the parts) and shows one scene, named by the command line:
//   popup      popup 3270, the Wi-Fi retry question with its two buttons ("closed RESULT" once answered);
//   indicator  the paged lists' page indicator "2 /5 (총 47 건)" in white 24-pixel runs, centred in a 368-pixel
//              label at (56, 300) on a dark band ("shown indicator WIDTH" with the runs' measured width);
//   loading    the loading strip, running until the program ends ("tick N" for each frame after the first);
//   notice     the connection notice for the network the handset has at start;
//   titles     two empty 480 x 60 titles at (0, 100) and (0, 250), the lower one disabled.
// It writes "started" and "shown SCENE" to ROOT/events; the notice adds the number of windows on the stack after
// two shows, the popup the screen places of its buttons as "part N X Y WIDTH HEIGHT" once painted.
#include <string>

#include "internal.h"
#include "peer_kit.h"
#include "port_bootstrap.h"
#include "qv_connect_notice.h"
#include "qv_loading_popup.h"
#include "qv_message_popup.h"
#include "qv_multi_font_label.h"
#include "qv_ui_parts.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "store_peer_start.h"
#include "t_message_box.h"
#include "t_title.h"
#include "t_window_stack.h"

namespace {

using peer_kit::note;

std::string g_scene;
TWindow* g_screen = nullptr;
int g_ticks = 0;

class PopupListener : public TNotificationHandler {
 public:
  bool opened(TEvent*) {
    note("opened");
    return true;
  }
  bool closed(TEvent* e) {
    note("closed " + std::to_string(static_cast<int>(e->getComponentEventParam())));
    return true;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&PopupListener::closed), 3270, 3270, TMessageBox::EV_CLOSED},
                                         {static_cast<H>(&PopupListener::opened), 3270, 3270, TMessageBox::EV_OPENED},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
};

PopupListener g_listener;

// The scene comes up from a timer after the start, once the main window has painted, as a screen's parts do.
class PeerApp : public peer_kit::NotingApp, public ITimer {
 public:
  void start() override {
    TApplication::start();
    TApplication::setTouchMode(true);
    m_pool = new TResourceReader();
    if (!m_pool->addFile("resources/QVResourcePool.res", 0, 0)) note("no pool");
    QVLStd_initNetworkKind(QVLSTD_NET_WIFI);

    TObjectRef<TWindow> screen(new TWindow());
    screen->setCoveringIndicator(false);
    // The screen's colour, which ui_screen_test.cpp composites the scenes' pictures over.
    screen->getContentPane()->setBackground(peer_kit::colour(0xE8ECF2), TComponent::BG_NORMAL);
    g_screen = screen.get();
    QVScreenHooks hooks;
    hooks.rootWindow = [] { return g_screen; };
    hooks.loadingTick = [] { note("tick " + std::to_string(++g_ticks)); };
    QVUi_setScreenHooks(hooks);
    getWindowStack(0)->push(screen.get(), nullptr);
    note("started");
    m_sceneTimer = new TTimer(true);
    m_sceneTimer->setRunnable(this);
    m_sceneTimer->setTimer(100, nullptr);
  }
  void onTimer(void* parameter) override {
    if (parameter) {  // the popup has been painted: where its buttons are
      for (int part : {TMessageBox::PART_BUTTON1, TMessageBox::PART_BUTTON2}) {
        TComponent* button = m_popup->getBox()->getPart(part);
        if (!button) continue;
        CJepPoint at = button->getAbsoluteLocation();
        TRectangle b = button->getBounds();
        note("part " + std::to_string(part) + " " + std::to_string(at.getX()) + " " + std::to_string(at.getY()) + " " +
             std::to_string(b.getWidth()) + " " + std::to_string(b.getHeight()));
      }
      return;
    }
    TWindow* screen = g_screen;

    if (g_scene == "popup") {
      m_popup = new QVMessagePopup();
      // The network word is "3G".
      m_popup->configure(3270, 3,
                         TString("Wi-Fi \xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9\xB0\xA1\n"
                                 " \xBE\xE0\xC7\xCF\xB0\xC5\xB3\xAA \xBF\xAC\xB0\xE1\xC0\xCC \xB2\xF7\xBE\xEE\xC1\xB3\xBD\xC0\xB4\xCF\xB4\xD9\n"
                                 " Wi-Fi \xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xBF\xAC\xB0\xE1\xC0\xBB\n"
                                 " \xC0\xE7\xBD\xC3\xB5\xB5 \xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?\n"
                                 " (3G \xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC0\xFC\xC8\xAF \xBD\xC3\n"
                                 " Data\xC5\xEB\xC8\xAD\xB7\xE1 \xC0\xAF\xB7\xE1)"),
                         false, 0, true, "\xC0\xE7\xBD\xC3\xB5\xB5", "3G \xC0\xFC\xC8\xAF");
      m_popup->setCaller(&g_listener);
      m_popup->show();
      if (m_popup->isShowing(3270)) note("shown popup");
      m_sceneTimer->setTimer(300, this);
    } else if (g_scene == "indicator") {
      auto* band = new TContainer();
      band->setBounds(0, 280, 480, 80);
      band->setBackground(peer_kit::colour(0x2E4A7A), TComponent::BG_NORMAL);
      auto* label = new QVMultiFontLabel();
      label->setBounds(56, 20, 368, 40);
      const uint32_t kWhite = 0xFFFFFFFFu;
      const char* runs[] = {"2 ", "/5 ", "(\xC3\xD1 ", "47", " \xB0\xC7)"};
      for (const char* run : runs) label->addText(TString(run), static_cast<int>(kWhite), 0, 0);
      const int width = label->getLineWidth();
      label->setAlignmentMode(QVMultiFontLabel::ALIGN_CENTER);
      band->add(label);
      screen->add(band);
      screen->repaint();
      note("shown indicator " + std::to_string(width));
    } else if (g_scene == "loading") {
      m_loading = new QVLoadingPopup();
      m_loading->show(0);
      if (m_loading->isShown()) note("shown loading");
    } else if (g_scene == "titles") {
      // Two empty titles, the upper one enabled, the lower one disabled.
      for (int i = 0; i < 2; ++i) {
        auto* title = new TTitle();
        title->setBounds(0, 100 + 150 * i, 480, 60);
        title->setFocusable(true);
        title->setEnabled(i == 0);
        screen->add(title);
      }
      screen->repaint();
      note("shown titles");
    } else if (g_scene == "notice") {
      m_notice = new QVConnectNotice();
      m_notice->show();
      m_notice->show();
      TWindowStack* stack = getWindowStack(0);
      note("shown notice " + std::to_string(stack->push(nullptr, nullptr) + 1));
    }
  }
  void stop() override {
    if (!m_sceneTimer.isNull()) m_sceneTimer->resetTimer();
    delete m_popup;
    delete m_notice;
    m_loading = nullptr;
    QVUi_setScreenHooks(QVScreenHooks());
    m_pool = nullptr;
    peer_kit::NotingApp::stop();
  }

 private:
  TObjectRef<TResourceReader> m_pool;
  QVMessagePopup* m_popup = nullptr;
  QVConnectNotice* m_notice = nullptr;
  TObjectRef<QVLoadingPopup> m_loading;
  TObjectRef<TTimer> m_sceneTimer;
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  g_scene = commandLine ? hs::utf16ToUtf8(commandLine) : "";
  return store_peer::run(instance, "storeui", "StoreUiTest");
}
