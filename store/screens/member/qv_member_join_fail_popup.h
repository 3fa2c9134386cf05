// The notice of a failed membership join.
#pragma once
#include "qv_page.h"

class QVMemberJoinFailPopup : public QVPage {
 public:
  QVMemberJoinFailPopup();
  ~QVMemberJoinFailPopup() override;
  const TEventMapEntry* getEventMap() override;
};
