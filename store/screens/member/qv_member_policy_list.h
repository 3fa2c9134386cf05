// The membership terms to agree to.
#pragma once
#include "qv_page.h"

class QVMemberPolicyList : public QVPage {
 public:
  QVMemberPolicyList();
  ~QVMemberPolicyList() override;
  const TEventMapEntry* getEventMap() override;
};
