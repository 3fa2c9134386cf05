// The notice after a successful membership join; its button continues to
// what the store was started for.
#pragma once
#include "qv_page.h"

class QVBannerInfo;

class QVMemberJoinPopup : public QVPage {
 public:
  QVMemberJoinPopup();
  ~QVMemberJoinPopup() override;
  const TEventMapEntry* getEventMap() override;

  void onResume() override;
  // Deletes the launch item this page object holds (the product screen calls
  // it when it is destroyed).
  void releaseLaunchItem();
  QVBannerInfo* getLaunchItem() const { return m_launchItem; }

 private:
  bool onAction(TEvent* event);
  void followLaunchTarget();

  QVBannerInfo* m_launchItem = nullptr;
};
