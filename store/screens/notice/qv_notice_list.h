// The store's notices, up to ten rows: the home screen hands over the reply
// that carries them (its second list) and opens this screen; a row opens the
// notice detail screen on that notice. No request of its own.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_row_style.h"

class QVMessage;
class QVRecordList;
class TComponentUi;
class TContainer;
class TImage;
class TList;

class QVNoticeList : public QVCommonPage, public QVRowStyle {
 public:
  static constexpr int kRowCount = 10;
  static constexpr int kRowHeight = 86;
  static constexpr int kRowTag = 3000;
  static constexpr int kListHeight = kRowCount * kRowHeight;  // whatever the rows shown
  static constexpr int kDetailPage = 25;

  QVNoticeList();
  ~QVNoticeList() override;
  const TEventMapEntry* getEventMap() override;

  // The reply that carries the notices, already fetched by the screen that
  // opens the list (not owned).
  void setFirstPage(QVMessage* message) { m_firstPage = message; }
  QVMessage* getFirstPage() const { return m_firstPage; }

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

  bool onComponentAction(TEvent* event);
  bool onRowChosen(TEvent* event);
  bool onRowPressed(TEvent* event);
  bool onRowReleased(TEvent* event);

  // The rows shown by the last showing (0 with the "no data" row); a row by its place, or null.
  int getRowsShown() const { return m_rowsShown; }
  TContainer* getRow(int index) const;
  TList* getList() const { return m_list.get(); }
  TImage* getNumberImage(int index) const;

 private:
  void showNotices();
  void showNoData();
  TContainer* makeRow(int index);

  QVMessage* m_firstPage = nullptr;
  QVRecordList* m_notices = nullptr;
  int m_rowsShown = 0;
  TObjectRef<TContainer> m_rows[kRowCount];
  TObjectRef<TContainer> m_panel;
  TObjectRef<TList> m_list;
  TObjectRef<TComponent> m_titleArea;
  TObjectRef<TComponentUi> m_titleLook;
  TObjectRef<TComponentUi> m_dateLook;
  TObjectRef<TImage> m_numbers[kRowCount];
  TObjectRef<TImage> m_rowBackground;
};
