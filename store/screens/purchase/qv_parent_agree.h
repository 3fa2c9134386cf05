// A guardian's consent for a member under 14 (page 27): the guardian's name,
// registration number, carrier and phone go out with kind 20, the number sent
// to that phone comes back with kind 21; then the purchase continues.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "qv_common_page.h"

class QVGuardianAuthMessage;
class QVGuardianCodeMessage;
class TComboBox;
class TContainer;
class TTextField;

class QVParentAgree : public QVCommonPage {
 public:
  static constexpr int kNameSize = 32;
  static constexpr int kPhoneSize = 16;
  static constexpr int kIdentitySize = 16;
  static constexpr int kCodeSize = 8;

  QVParentAgree();
  ~QVParentAgree() override;
  const TEventMapEntry* getEventMap() override;

  // Whether the purchase that leads here is of a free product (1) or a paid one (0).
  void setFree(uint8_t free) { m_free = free; }
  uint8_t getFree() const { return m_free; }
  int getStep() const { return m_step; }
  // Whether the auth message holds the consent of an accepted reply, which the code check needs.
  bool hasConsent() const { return m_consentReady; }

  void onCreate() override;
  void onClose() override;
  void onRetry() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;

  bool onAction(TEvent* event);
  bool onFrontChanged(TEvent* event);
  bool onPopupResult(TEvent* event);
  // What a closed popup of the screen (by id) does with its result.
  void onPopup(int id, int result);

 private:
  bool checkForm();
  bool checkCode();
  void requestNumber();
  void requestCode();
  void resendStep();
  void releaseMessages();
  void requestEnded();
  void clearSecrets();
  TString fieldText(const TObjectRef<TTextField>& field) const;

  QVGuardianAuthMessage* m_auth = nullptr;
  QVGuardianCodeMessage* m_code = nullptr;
  bool m_consentReady = false;
  int m_step = -1;
  uint8_t m_free = 1;
  int m_carrier = 0;
  char m_name[kNameSize] = {};
  char m_phone[kPhoneSize] = {};
  char m_identity[kIdentitySize] = {};
  char m_codeText[kCodeSize] = {};
  TObjectRef<TContainer> m_form;
  TObjectRef<TComponent> m_formRow;
  TObjectRef<TComboBox> m_carrierBox;
  TObjectRef<TTextField> m_nameField;
  TObjectRef<TTextField> m_front;
  TObjectRef<TTextField> m_back;
  TObjectRef<TTextField> m_phoneField;
  TObjectRef<TTextField> m_codeField;
};
