// The common screen bases between QVPage and the screens: the common page
// with its header (home, my page, search, back) and the count badge on the
// my-page button, the search-bar page with the search bar and the top menu,
// and the download page that prepares a download and starts the downloader.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "qv_http_client.h"
#include "qv_page.h"
#include "t_timer.h"

class QVHttpSession;
class QVMessage;
class QVProductInfo;
class TContainer;
class TImage;
class TLabel;
class TTextField;

// The last count the server gave, and whether a count reply was taken since the
// last screen was built (every new common page and a cancelled count clear it).
extern int g_badgeCount;
extern uint8_t g_badgeCountReceived;

class QVCommonPage : public QVPage {
 public:
  // The tags of the header buttons.
  enum HeaderButton { kHomeButton = 800, kMyPageButton = 801, kSearchButton = 802, kBackButton = 803 };
  // The header's place and the badge's bounds in it.
  static constexpr int kHeaderChild = 2;
  static constexpr int kBadgeMax = 999;

  QVCommonPage();
  ~QVCommonPage() override;

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onRequestEvent(int event, void* context) override;

  virtual void onBadgeCount(int event, int word);
  virtual bool onHomeButton(TEvent* event);
  virtual bool onMyPageButton(TEvent* event);
  virtual bool onSearchButton(TEvent* event);
  virtual bool onBackButton(TEvent* event);

  // The header entries of the tables reach the button operations through
  // these, so that each class's override runs.
  bool forwardHomeButton(TEvent* event) { return onHomeButton(event); }
  bool forwardMyPageButton(TEvent* event) { return onMyPageButton(event); }
  bool forwardSearchButton(TEvent* event) { return onSearchButton(event); }
  bool forwardBackButton(TEvent* event) { return onBackButton(event); }

  // Asks the server for the count (kind 31). Unforced, nothing is sent when a
  // count was taken already (true); otherwise the request goes and the answer
  // is false (its reply shows the page again), or true when forced.
  bool requestBadgeCount(bool forced);
  // Shows the badge with the last count, or hides it below 1.
  void updateBadge();
  // Takes the count of the held count reply.
  bool storeBadgeCount();
  void loadBadgeImage();
  void buildHeader();

  // 0 while the request on the page's listener is the count request; a screen
  // that sends its own sets it to non-zero so that the count handling keeps
  // out of its replies.
  void setRequestWord(uint32_t word) { m_requestWord = word; }
  uint32_t getRequestWord() const { return m_requestWord; }

  TContainer* getBadgeBox() const { return m_badgeBox.get(); }
  TLabel* getBadgeLabel() const { return m_badgeLabel.get(); }

 private:
  void releaseCountMessage();

  QVMessage* m_countMessage = nullptr;
  TObjectRef<TImage> m_badgeImage;
  TObjectRef<TContainer> m_badgeBox;
  TObjectRef<TLabel> m_badgeLabel;
  uint32_t m_requestWord = 0;
  bool m_forced = false;
};

// Whether the next search-bar page builds its top menu (a screen clears it
// before its creation to go without once).
extern uint8_t g_buildTopMenu;

class QVSearchBarPage : public QVCommonPage {
 public:
  // The tags of the search bar and the top menu.
  enum SearchBarTag {
    kSearchBarButton = 600,
    kMenuGame = 601,
    kMenuFun = 602,
    kMenuLife = 603,
    kMenuStudy = 607,
    kSearchField = 608,
    kLogo = 609,
  };
  // Typed in the search field, it opens the developer index in place of the bottom screen.
  static constexpr const char* kDeveloperCode = "#*#*7171*#*#";
  static constexpr int kSearchFieldMax = 20;
  static constexpr int kNoWordDelayMs = 500;
  static constexpr int kNoWordCloseMs = 2000;

  QVSearchBarPage();
  ~QVSearchBarPage() override;

  void onCreate() override;
  void onPause() override;

  // The search bar's and the top menu's actions; always false, so that later
  // entries of the table still run.
  bool onTopMenuEvent(TEvent* event);
  // The search field's entry finished: the search; false without a field.
  bool onSearchSubmit(TEvent* event);

  void buildSearchBar();
  void buildTopMenu();

  int getSelectedMenuId() const { return m_selectedMenuId; }
  TTextField* getSearchField() const { return m_searchField.get(); }

 private:
  void search();

  int m_selectedMenuId = -1;
  TObjectRef<TTextField> m_searchField;
};

// The descriptor URL of the last descriptor reply.
constexpr int kDescriptorUrlSize = 256;
extern char g_descriptorUrl[kDescriptorUrlSize];

class QVDownloadPage : public QVSearchBarPage, public QVHttpResultTarget, public ITimer {
 public:
  // What onDownloadEvent reports.
  enum DownloadEvent {
    kDescriptorSent = 0,
    kNoDescriptorUrl = 1,
    kDescriptorUrl = 2,
    kDownloaderStarted = 3,
    kDownloaderFailed = 4,
    kProvisioningSent = 5,
    kProvisioningOk = 6,
    kProvisioningRefused = 7,
    kNoReply = 8,
    kUnexpectedReply = 9,
  };
  // The request kinds.
  enum RequestKind { kDescriptorRequest = 0, kProvisioningRequest = 1 };
  static constexpr const char* kDescriptorFile = "info/DDXML.dat";
  static constexpr const char* kDescriptorUrlFile = "info/DDURL.dat";
  static constexpr const char* kProvisioningFile = "info/Provisioning.dat";
  static constexpr int kLaunchDelayMs = 50;
  static constexpr int kCellular = 3;

  QVDownloadPage();
  ~QVDownloadPage() override;

  virtual void onDownloadEvent(int code, int requestKind) = 0;

  void requestDescriptor(const QVProductInfo* product, const char* text);
  void requestProvisioning(const char* text);
  // The reply of either request: its data and length, or no data and a failure code.
  void onDescriptorResult(const unsigned char* data, int length);
  // Starts the downloader 50 ms later (the popup's third part is disabled meanwhile); 0.
  int startDownloaderLaunch();
  void onLaunchTimer();

  void setLaunchPending(int word) { m_launchPending = word; }
  int getLaunchPending() const { return m_launchPending; }
  int getRequestKind() const { return m_requestKind; }
  int getNetworkKind() const { return m_networkKind; }
  bool isLaunchScheduled() const;

  // The session's result and the launch timer.
  void onHttpResult(const unsigned char* data, int length, int error, void* message) override;
  void onTimer(void* parameter) override;

 private:
  // Marks the request of the kind as awaited, reports it sent and clears the session's way.
  QVHttpSession* beginRequest(int kind, int sentCode);

  int m_launchPending = 0;
  int m_requestKind = kDescriptorRequest;
  int m_networkKind = kCellular;
  TObjectRef<TTimer> m_launchTimer;
  // A request of this page went to the session and its reply has not come.
  bool m_awaitingReply = false;
};
