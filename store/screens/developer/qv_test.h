// The developer test screen: downloader starts with the test descriptors, a timed
// loading popup, the free memory, the resource pack, clearing the image cache, a
// repaint test, and the way to the other developer screens.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"

class TImageLabel;

class QVTest : public QVCommonPage {
 public:
  static constexpr int kPackage = 127;
  // The store settings naming the two test download descriptors, and the addresses used
  // when a setting is missing or not a plain-HTTP address.
  static constexpr const char* kDescriptorSettings[2] = {"TestDescriptorUrl", "TestTicketUrl"};
  static constexpr const char* kDescriptorDefaults[2] = {"http://devbuy.kivo.mrx:7004/plushead/test_content.dd",
                                                         "http://devbuy.kivo.mrx:7004/d.jsp?t=0000000001"};
  static constexpr int kUrlSize = 256;

  QVTest();
  ~QVTest() override;
  const TEventMapEntry* getEventMap() override;
  void onCreate() override;

  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  // The screen's buttons; never handled, so that later entries still run.
  bool onEvent(TEvent* event);

  // The test descriptor address `which` (0 or 1) as the settings give it, into `out`.
  static void getDescriptorUrl(int which, char* out, int size);
  // Packs "resources/" into "header.h" and "resources.res".
  static void packResources();
  // Unpacks a present pack: the bytes read from the pack data, 0 without a pack, a negative code
  // when the pack was kept (see QVResourcePack).
  static int unpackResources();

  TImageLabel* getImageLabel() const { return m_imageLabel.get(); }

 private:
  void repaintTest();
  void showFreeMemory();

  TObjectRef<TImageLabel> m_imageLabel;
};
