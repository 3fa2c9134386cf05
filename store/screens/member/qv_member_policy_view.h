// One membership document (terms of use or privacy policy) in twelve pages,
// turned round from either end.
#pragma once
#include "qv_page.h"

class TComponent;
class TLabel;
class TScrollPane;

class QVMemberPolicyView : public QVPage {
 public:
  enum Document { kTerms = 0, kPrivacy = 1 };
  static constexpr int kPageCount = 12;

  QVMemberPolicyView();
  ~QVMemberPolicyView() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onResume() override;

  // Written by the terms screen before it opens this one.
  void setDocument(int document) { m_document = document == kPrivacy ? kPrivacy : kTerms; }
  int getDocument() const { return m_document; }
  int getPageIndex() const { return m_pageIndex; }

 private:
  bool onAction(TEvent* event);
  void showCounter();
  void showDocument();
  void showPageText();

  int m_document = kTerms;
  int m_pageIndex = 0;
  TScrollPane* m_scroll = nullptr;
  TComponent* m_termsHeading = nullptr;
  TLabel* m_termsText = nullptr;
  TComponent* m_privacyHeading = nullptr;
  TLabel* m_privacyText = nullptr;
  TLabel* m_counter = nullptr;
};
