// The notice that the handset cannot join the store: every way out ends it.
#pragma once
#include "qv_page.h"

class QVMemberJoinFailPopup : public QVPage {
 public:
  QVMemberJoinFailPopup();
  ~QVMemberJoinFailPopup() override;
  const TEventMapEntry* getEventMap() override;

  void onResume() override;
  bool handleKey(TEvent* event) override;

 private:
  bool onAction(TEvent* event);
};
