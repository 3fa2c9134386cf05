// The membership terms to agree to: two check marks, links to read each
// document, and the join (the member-join request, then the user status).
#pragma once
#include <cstdint>

#include "qv_page.h"

class QVMessage;
class TImage;
class TImageLabel;
class TComponentUi;

class QVMemberPolicyList : public QVPage {
 public:
  enum Popup { kPopupTermsRequired = 3274, kPopupPrivacyRequired = 3275, kPopupJoinFailed = 3276 };
  enum JoinState { kJoinIdle = 0, kJoinRequest = 1, kStatusRequest = 2 };

  QVMemberPolicyList();
  ~QVMemberPolicyList() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onRetry() override;
  bool handleKey(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;
  // The reply refused by status: 2100 sends the store back to the home screen.
  virtual void onServerStatus(int status);

  bool isTermsAgreed() const { return m_termsAgreed != 0; }
  bool isPrivacyAgreed() const { return m_privacyAgreed != 0; }
  int getJoinState() const { return m_joinState; }

 private:
  bool onAction(TEvent* event);
  bool onPopupClosed(TEvent* event);
  void toggle(uint8_t& agreed, TImageLabel* mark);
  void requestJoin();
  void requestStatus();
  void showJoinFailed(bool withResult);
  void showQuitNotice();
  void setConfirmFocusable(bool on);

  QVMessage* m_joinMessage = nullptr;
  QVMessage* m_statusMessage = nullptr;
  int m_joinState = kJoinIdle;
  uint8_t m_termsAgreed = 0;
  uint8_t m_privacyAgreed = 0;
  TImageLabel* m_termsMark = nullptr;
  TImageLabel* m_privacyMark = nullptr;
  TImage* m_checkedImage = nullptr;
  TImage* m_uncheckedImage = nullptr;
  TComponent* m_confirmButton = nullptr;
  TComponentUi* m_look = nullptr;
};
