// The membership join prompt.
#pragma once
#include "qv_page.h"

class QVMemberJoinPopup : public QVPage {
 public:
  QVMemberJoinPopup();
  ~QVMemberJoinPopup() override;
  const TEventMapEntry* getEventMap() override;
};
