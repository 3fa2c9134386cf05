// A developer screen: the image test, which creates, keeps and destroys a
// platform image so that a developer can watch the program's memory use. The
// kept image belongs to the program, not to the screen, and outlives it.
#pragma once
#include "qv_developer_page.h"

class QVLeak : public QVDeveloperPage {
 public:
  QVLeak();
  ~QVLeak() override;
  const TEventMapEntry* getEventMap() override;

  // Buttons 0x03 (create, use, destroy), 0x04 (create and keep), 0x05 (use the
  // kept one), 0x06 (destroy the kept one); never handled.
  bool onEvent(TEvent* event);
};
