// One membership term in full.
#pragma once
#include "qv_page.h"

class QVMemberPolicyView : public QVPage {
 public:
  QVMemberPolicyView();
  ~QVMemberPolicyView() override;
  const TEventMapEntry* getEventMap() override;
};
