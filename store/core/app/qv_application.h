// The store's application object: the one TApplication of the store client. It owns the store's services (page
// manager, request manager, HTTP session, image cache) and its launch arguments, runs the store's application
// events (20481-20495) that screens and services post on one of three one-shot timers, takes the END, CLEAR and
// volume keys before the toolkit, reacts to being covered and uncovered, and ends the program.
#pragma once
#include "geometry.h"
#include "object.h"
#include "qv_screen_host.h"
#include "t_application.h"
#include "t_string.h"
#include "t_timer.h"

class QVPageManager;
class QVRequestManager;
class QVHttpSession;
class QVImageCache;
class QVPage;

// A growing list of texts (the launch arguments).
class QVStringList : public TObject {
 public:
  explicit QVStringList(int capacity);
  ~QVStringList() override;
  QVStringList(const QVStringList&) = delete;
  QVStringList& operator=(const QVStringList&) = delete;

  void clear();
  // Inserts at 0..count (the capacity doubles when full); the index, or -1 for an index beyond the count.
  int insertAt(int index, const TString& text);
  int append(const TString& text) { return insertAt(m_count, text); }
  // A copy; an empty text out of range.
  TString getAt(int index) const;
  int getCount() const { return m_count; }

 private:
  bool resize(int capacity);

  int m_capacity;
  int m_count;
  TString* m_items;
};

// The application module's shared flags, read by the screens and the downloader's start.
extern unsigned char g_appForeground;
extern unsigned char g_partialCover;
extern unsigned char g_purchaseOutcomePending;
extern unsigned char g_purchaseCompleted;
extern unsigned char g_paymentEndReturn;

class QVApplication : public TApplication, public ITimer, public QVScreenHost {
 public:
  // The application events.
  enum {
    EV_RETRY = 20481,
    EV_BACK_HOME = 20482,
    EV_MEMORY_ERROR = 20483,
    EV_REPAINT = 20484,
    EV_SEND_PENDING = 20489,
    EV_UPGRADE = 20491,
    EV_PENDING_MESSAGE = 20492,
    EV_TERMINATE = 20493,
    EV_PAGE_RESUME = 20494,
    EV_PAGE_PAUSE = 20495,
  };
  // The platform events the store takes itself: the data connection's notice, and the self-upgrade program's
  // request (end with kUpgradeEnd, go on with anything else).
  static constexpr int kNetworkNotice = 2048;
  static constexpr int kUpgradeSignal = 0x6FF00;
  static constexpr intptr_t kUpgradeEnd = 0xFF00;
  static constexpr int kFullCover = 257;

  static QVApplication* getInstance();
  // Replaces the launch arguments; the object (made on first use).
  static QVApplication* setLaunchArguments(int argc, char** argv);
  // The object when it exists (no creation), for the program's end.
  static QVApplication* existingInstance();

  void postDelayedEvent(int code, int delayMs) override { post(0, code, delayMs); }
  void postDelayedEvent2(int code, int delayMs) override { post(1, code, delayMs); }
  void postDelayedEvent3(int code, int delayMs) { post(2, code, delayMs); }
  // Cancels the exchange, closes the data connection and ends the program.
  void shutdown() override;
  // Whether 5 MiB (small) or 10 MiB can be had; when not, the memory popup follows after 500 ms.
  bool checkMemory(bool small);

  const QVStringList* getLaunchArguments() const { return m_arguments; }
  QVPageManager* getPageManager() const { return m_pageManager; }
  QVRequestManager* getRequestManager() const { return m_requestManager; }
  QVHttpSession* getHttpSession() const { return m_session; }
  QVImageCache* getImageCache() const { return m_imageCache; }
  bool isExiting() const { return m_exiting != 0; }
  bool isForeground() override { return m_foreground != 0; }
  int getLaunchArgumentCount() override { return m_arguments ? m_arguments->getCount() : 0; }
  TString getLaunchArgument(int index) override { return m_arguments ? m_arguments->getAt(index) : TString(); }

  void resume(intptr_t p1, intptr_t p2) override;
  void pause(intptr_t p1, intptr_t p2) override;
  // Nothing is drawn while another program's window covers the store: what is marked dirty waits for the uncover,
  // which repaints the whole screen.
  bool repaintDirty() override;
  bool paint(int screen, const TRectangle* area) override;
  void start() override;
  bool dispatchEvent(TEvent* event) override;
  void terminate() override;
  void onTimer(void* parameter) override;

 private:
  QVApplication();
  ~QVApplication() override;

  void post(int timer, int code, int delayMs);
  void runEvent(int code);
  void releaseServices();
  void cancelExchange();
  void pauseScreen(QVPage* page);
  void resumeScreen(QVPage* page);
  QVPage* topPage() const;

  QVPageManager* m_pageManager = nullptr;
  QVRequestManager* m_requestManager = nullptr;
  QVHttpSession* m_session = nullptr;
  QVImageCache* m_imageCache = nullptr;
  QVStringList* m_arguments = nullptr;
  TTimer* m_timers[3] = {nullptr, nullptr, nullptr};
  unsigned char m_exiting = 0;
  unsigned char m_foreground = 1;
};
