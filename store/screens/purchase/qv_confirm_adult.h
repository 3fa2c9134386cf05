// The adult verification of an adult-only product (page 29): the same form and
// request as the identity confirmation; a member under 19 is told that adult
// content is closed and leaves together with the product screen.
#pragma once
#include <cstdint>

#include "qv_common_page.h"
#include "qv_identity_form.h"

class QVConfirmAdult : public QVCommonPage {
 public:
  QVConfirmAdult();
  ~QVConfirmAdult() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onClose() override;
  void onRetry() override;
  bool handleKey(TEvent* event) override;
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
  void closeTwo();

  QVIdentityForm m_form;
  uint8_t m_clearCloses = 1;
};
