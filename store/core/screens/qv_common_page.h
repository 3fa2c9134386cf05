// The common screen bases between QVPage and the screens: the common page
// with its header (home, my page, search, back), the search-bar page with the
// search bar and the top menu, and the download page that prepares a download
// and starts the downloader.
#pragma once
#include "qv_page.h"

class QVCommonPage : public QVPage {
 public:
  // The tags of the header buttons.
  enum HeaderButton { kHomeButton = 800, kMyPageButton = 801, kSearchButton = 802, kBackButton = 803 };

  QVCommonPage();
  ~QVCommonPage() override;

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
};

class QVSearchBarPage : public QVCommonPage {
 public:
  QVSearchBarPage();
  ~QVSearchBarPage() override;

  // The search bar's and the top menu's actions; always false, so that later
  // entries of the table still run.
  bool onTopMenuEvent(TEvent* event);
  // The search field's entry finished.
  bool onSearchSubmit(TEvent* event);
};

class QVDownloadPage : public QVSearchBarPage {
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

  QVDownloadPage();
  ~QVDownloadPage() override;

  virtual void onDownloadEvent(int code, int requestKind) = 0;
  void setLaunchPending(int word) { m_launchPending = word; }
  int getLaunchPending() const { return m_launchPending; }

 private:
  int m_launchPending = 0;
};
