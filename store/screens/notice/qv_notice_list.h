// The store's notices, up to ten rows.
#pragma once
#include "qv_common_page.h"

class QVMessage;

class QVNoticeList : public QVCommonPage {
 public:
  QVNoticeList();
  ~QVNoticeList() override;
  const TEventMapEntry* getEventMap() override;

  // The first page of notices, already fetched by the screen that opens the
  // list (not owned).
  void setFirstPage(QVMessage* message) { m_firstPage = message; }
  QVMessage* getFirstPage() const { return m_firstPage; }

 private:
  QVMessage* m_firstPage = nullptr;
};
