// The identity confirmation on the purchase road (page 26): name and resident
// registration number sent with the real-name request; after success a member
// under 14 goes on to the guardian's consent, a free purchase back to the
// product screen and a paid one to the payment method screen.
#pragma once
#include <cstdint>

#include "qv_common_page.h"
#include "qv_identity_form.h"

class QVConfirmPerson : public QVCommonPage {
 public:
  QVConfirmPerson();
  ~QVConfirmPerson() override;
  const TEventMapEntry* getEventMap() override;

  // Whether the purchase that leads here is of a free product (1) or a paid one (0).
  void setFree(uint8_t free) { m_free = free; }
  uint8_t getFree() const { return m_free; }

  void onCreate() override;
  void onClose() override;
  void onRetry() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;

  bool onAction(TEvent* event);
  bool onEntryFinished(TEvent* event);
  bool onFrontChanged(TEvent* event);
  bool onPopupResult(TEvent* event);
  // What a closed popup of the screen (by id) does with its result.
  void onPopup(int id, int result);

 private:
  QVIdentityForm m_form;
  uint8_t m_free = 1;
};
