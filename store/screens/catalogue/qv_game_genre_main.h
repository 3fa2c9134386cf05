// The sub-categories of one catalogue menu: one row per category with its name
// and product count, asked for (kind 4) every time the screen is shown; a row
// hands the menu, the headings and the category's code to the category product
// list (page 4) and opens it.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_row_style.h"
#include "t_string.h"

class QVMessage;
class QVRecordList;
class TComponent;
class TComponentUi;
class TContainer;
class TImage;
class TLabel;
class TList;

class QVGameGenreMain : public QVSearchBarPage, public QVRowStyle {
 public:
  // The rows the screen holds, whatever the reply's count; the rows' height.
  static constexpr int kMaxRows = 50;
  static constexpr int kRowHeight = 86;
  static constexpr int kRowTag = 3000;

  QVGameGenreMain();
  ~QVGameGenreMain() override;
  const TEventMapEntry* getEventMap() override;

  // The catalogue menu (1 game, 3 FUN, 4 life/location, 8 language/education), written by the opener.
  void setMenu(int menu) { m_menu = menu; }
  int getMenu() const { return m_menu; }
  const TString& getMenuHeading() const { return m_menuHeading; }

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onRetry() override;
  void onRequestEvent(int event, void* context) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

  bool onEvent(TEvent* event);
  bool openCategory(TEvent* event);
  bool onPopupResult(TEvent* event);
  bool onRowPressed(TEvent* event);
  bool onRowReleased(TEvent* event);

  // Sends the category request of the menu (the old one and the rows go first).
  void requestTree();
  // An accepted category reply (not owned; the request's own, or a test's): the titles and the rows.
  void acceptReply(QVMessage* reply);
  // The title and the menu heading of the menu; other menus leave both.
  void setTitles();
  void buildRows();
  void showEmptyRow();
  // Hands category i (empty texts outside the list) to page 4 and opens it.
  void openCategoryAt(int index);

  TList* getList() const { return m_list.get(); }
  TContainer* getRow(int index) const;

 private:
  void findComponents();
  void releaseRequest();
  void resetList();
  int categoryCount() const;

  QVMessage* m_request = nullptr;
  QVRecordList* m_categories = nullptr;
  int m_menu = 1;
  TString m_menuHeading;
  TObjectRef<TComponentUi> m_titleLook, m_listLook, m_rowLook;
  TObjectRef<TLabel> m_title;
  TObjectRef<TList> m_list;
  TObjectRef<TComponent> m_layoutBox;
  TObjectRef<TImage> m_bullet, m_rowBackground;
  TObjectRef<TContainer> m_rows[kMaxRows];
};
