// The base of every screen of the store: one page object per page id, built
// from its resource file by the screen manager, taking its components' events
// and its popups' results through its class's event table, listening to the
// request manager while its request runs, and showing the store's message
// popups and loading strip.
//
// The contract with the screen manager and the application object, in order:
// construction (the factory sets the page id, the screen's constructor its
// file, root id and package); on opening onCreate, then onResume once the
// window is on top; onPause while a screen stands above it and onResume again
// when that screen closes with resume; onClose before the window leaves, after
// which the object is replaced by a fresh one. While open: onAppPause and
// onAppResume when another program covers and uncovers the store, onRetry on
// the retry event, onLoadingTick every frame of its loading strip, handleKey
// for CLEAR, onRequestEvent for its requests and the table for its components.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "qv_request_manager.h"
#include "t_string.h"
#include "t_window.h"

class QVMessagePopup;
class QVLoadingPopup;
class QVPage;
class TResourceReader;

// The popup waiting to be shown, at once or after a delay (one for the program).
struct QVPendingMessage {
  static constexpr int kTextSize = 256;    // at most 255 bytes of text
  static constexpr int kButtonSize = 32;   // at most 31 bytes of a button text
  int id = 0;
  int type = 0;
  QVPage* caller = nullptr;
  uint8_t autoClose = 0;
  int autoCloseMs = 0;
  uint8_t useButtonTexts = 0;
  char text[kTextSize] = {};
  char firstButton[kButtonSize] = {};
  char secondButton[kButtonSize] = {};
};
extern QVPendingMessage g_pendingMessage;
// Wi-Fi failures seen during the run; never reset.
extern int g_wifiFailureCount;

class QVPage : public TNotificationHandler, public QVRequestListener {
 public:
  // The popup ids the base uses.
  enum Popup {
    kPopupNetwork = 3260,
    kPopupProtocol = 3261,
    kPopupReply = 3262,
    kPopupFatal = 3263,
    kPopupMemory = 3264,
    kPopupServer = 3265,
    kPopupPayment = 3266,
    kPopupRequestFailed = 3267,
    kPopupWifiRetry = 3270,
    kPopupWifiSwitch = 3271,
    kPopupQuit = 3272,
    kPopupNoSearchWord = 3274,
  };
  // The local id of every screen's root window in its package.
  static constexpr int kRootLocalId = 0x65;
  static constexpr int resourceId(int package, int localId) {
    return static_cast<int>((static_cast<uint32_t>(package) << 22) | static_cast<uint32_t>(localId));
  }

  QVPage();
  ~QVPage() override;
  QVPage(const QVPage&) = delete;
  QVPage& operator=(const QVPage&) = delete;

  virtual void onCreate();
  virtual void onResume();
  virtual void onClose();
  virtual void onPause();
  virtual void onRetry();
  virtual void onAppResume();
  virtual void onAppPause();
  virtual void onLoadingTick();
  virtual void showNetworkError(int code);
  virtual bool handleKey(TEvent* event);
  // The table walk, with the page kept alive until the event is through.
  bool handleEvent(TEvent* event) override;

  // The request-listener operation: popups for refused and failed replies, a
  // repaint for accepted ones.
  void onRequestEvent(int event, void* context) override;

  // Popups. A popup while another is shown on the page is dropped; the base
  // popups below close a shown one first.
  void showMessage(int id, int type, const TString& text, QVPage* caller, bool autoClose, int autoCloseMs,
                   bool useButtonTexts, int delayMs, const char* firstButton = nullptr,
                   const char* secondButton = nullptr);
  void showPendingMessage();
  void hideMessage();
  bool isMessageShown() const { return m_messageShown != 0; }
  bool isShowingMessage(int id) const;
  int getCurrentMessageId() const { return m_currentMessageId; }
  // Gives the shown popup another id (the page's current one and the box's tag), so that its closing is handled
  // as that popup's; nothing without a popup.
  void renumberMessage(int id);
  void setMessageText(const TString& text);
  void setMessageOption(bool on);
  void applyMessageOption();
  // The base handler of popup results (the tables pass it the ids the screen
  // does not handle itself).
  bool onMessageResult(TEvent* event);

  bool showRequestFailed();
  bool showMemoryError();
  bool showProtocolError(int code);
  bool showReplyError(int kind, int a, int b);
  bool showServerStatus(int status);
  bool showPaymentResult(int status);

  void showLoading(int autoHideMs);
  void hideLoading();
  // Shown, and the strip is on screen (it may have hidden itself after its
  // auto-hide time, or found no screen to show on).
  bool isLoadingShown() const;

  // The screen manager's shared resource reader.
  TResourceReader* getResourcePool();

  const TString& getResourceFile() const { return m_resourceFile; }
  int getRootComponentId() const { return m_rootComponentId; }
  int getResourcePackage() const { return m_resourcePackage; }
  int getPageId() const { return m_pageId; }
  void setPageId(int id) { m_pageId = id; }
  TWindow* getRootWindow() const { return m_rootWindow.get(); }
  void setRootWindow(TWindow* window) { m_rootWindow = window; }
  QVMessagePopup* getMessagePopup() const { return m_messagePopup; }

 protected:
  // For the screens' constructors: the file "resources/<name>.res" of the
  // package, whose root window has the local id 0x65.
  void setResource(const char* file, int package);

 private:
  // Closes a shown popup (unless told not to) and shows one of the base's with
  // no delay and the page as caller; button texts are used when given.
  void showBasePopup(int id, int type, const TString& text, bool closeFirst = true, int autoCloseMs = 0,
                     const char* firstButton = nullptr, const char* secondButton = nullptr);

  TString m_resourceFile;
  int m_rootComponentId = -1;
  int m_resourcePackage = -1;
  int m_pageId = -1;
  TObjectRef<TWindow> m_rootWindow;
  uint8_t m_messageShown = 0;
  int m_currentMessageId = -1;
  QVMessagePopup* m_messagePopup = nullptr;
  QVLoadingPopup* m_loadingPopup = nullptr;
  uint8_t m_loadingShown = 0;
  uint8_t m_messageOption = 1;
};
