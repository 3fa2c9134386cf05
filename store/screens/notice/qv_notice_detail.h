// One notice with its title, date and text: the notice list hands over its
// reply and the row's index and opens it; each showing asks for the notice's
// text (kind 23), and the previous and next buttons step through the list,
// wrapping at either end.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"

class QVMessage;
class QVMultiFontLabel;
class QVRecordList;
class TContainer;
class TLabel;
struct QVNoticeInfo;

class QVNoticeDetail : public QVCommonPage {
 public:
  QVNoticeDetail();
  ~QVNoticeDetail() override;
  const TEventMapEntry* getEventMap() override;

  // The reply the notice list shows (not owned) and the index of the notice in its list.
  void setNotice(QVMessage* noticeMessage, int index);

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  void onRetry() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;

  bool onComponentAction(TEvent* event);
  bool onPopupResult(TEvent* event);

  // The notice before (wrapping to the last) or after (wrapping to the first), requested.
  void showPreviousNotice();
  void showNextNotice();

  int getIndex() const { return m_index; }
  const QVNoticeInfo* getNotice() const { return m_notice; }
  QVMessage* getRequest() const { return m_request; }
  TLabel* getTitleLabel() const { return m_titleLabel.get(); }
  TLabel* getBody() const { return m_body.get(); }
  QVMultiFontLabel* getDateLabel() const { return m_dateLabel.get(); }

 private:
  void requestNotice();
  void releaseRequest();
  void showDetail();
  void showNoNotice();
  void buildDateLabel();
  void stepTo(int index);

  QVMessage* m_noticeMessage = nullptr;
  QVRecordList* m_notices = nullptr;
  QVNoticeInfo* m_notice = nullptr;
  QVNoticeInfo* m_detail = nullptr;
  QVMessage* m_request = nullptr;
  int m_index = 0;
  TObjectRef<TContainer> m_panel;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TLabel> m_body;
  TObjectRef<TComponent> m_scrollArea;
  TObjectRef<QVMultiFontLabel> m_dateLabel;
};
