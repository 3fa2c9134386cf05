// A guardian's consent for a member under 14.
#pragma once
#include <cstdint>

#include "qv_common_page.h"

class QVParentAgree : public QVCommonPage {
 public:
  QVParentAgree();
  ~QVParentAgree() override;
  const TEventMapEntry* getEventMap() override;

  // Whether the purchase that leads here is of a free product (1) or a paid one (0).
  void setFree(uint8_t free) { m_free = free; }
  uint8_t getFree() const { return m_free; }

 private:
  uint8_t m_free = 0;
};
