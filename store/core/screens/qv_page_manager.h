// The store's screen manager: one page object for every page id 0 to 39, the
// history of open screens (bottom first, each id at most once), and the shared
// resource reader with the resource pool and the files of the open screens.
// Every change of screen goes through it, and it drives the screens through
// the page contract (qv_page.h).
#pragma once
#include "object.h"
#include "object_ref.h"
#include "resource_reader.h"

class QVPage;
class TWindowStack;

class QVPageManager : public TObject {
 public:
  static constexpr int kPageCount = 40;
  static constexpr const char* kResourcePool = "resources/QVResourcePool.res";
  static constexpr const char* kMissingResourceFile = "info/noExistResource.dat";
  static constexpr int kMissingResourceCloseMs = 5000;

  // Makes the page object of an id; null leaves the id to the store's own class.
  typedef QVPage* (*PageFactory)(int id);

  static QVPageManager* getInstance();
  // Deletes the singleton (the application object's destructor).
  static void destroyInstance();

  // A factory of the caller's for the manager made next (tests record the
  // page contract through it); null for the store's classes alone.
  static void setPageFactory(PageFactory factory);
  // The page object of the store's class for the id; null outside 0 to 39.
  static QVPage* newPageOfId(int id);

  void createPage(int id);
  void deletePage(int id);
  QVPage* getPage(int id) const;
  QVPage* getTopPage() const;
  int getPageCount() const { return m_top + 1; }
  // The id of history entry n, counted from 1 at the bottom; -1 outside.
  int getHistoryId(int n) const;

  // Opens the screen on top. Refused (false) for an id already in the history,
  // an id without a page, and a screen whose resource file or root window
  // cannot be had (then popup 3263 on the top screen ends the store).
  bool openPage(int id);
  void closePage(int resume);
  void replacePage(int id);
  int closePages(int n, int resume);
  void backToRoot(int resume);

  TResourceReader* getResourceReader() const { return m_reader.get(); }

 private:
  QVPageManager();
  ~QVPageManager() override;
  static TWindowStack* windowStack();
  bool isInHistory(int id) const;
  // Lists the page's file and builds its root window, made the page's and
  // told to the page (onCreate); false when the file or its root window is
  // missing (then reported).
  bool buildRootWindow(QVPage* page);
  void reportMissingResource(const TString& file);

  TObjectRef<TResourceReader> m_reader;
  TObjectRef<QVPage> m_pages[kPageCount];
  int m_history[kPageCount];
  int m_top = -1;
};
