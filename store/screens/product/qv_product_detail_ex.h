// The product detail screen as the factory opens it: the detail screen with its screenshots tab (up to four
// screenshots, two by two).
#pragma once
#include "object_ref.h"
#include "qv_product_detail.h"

class QVMessage;
class TComponent;
class TContainer;
class TImage;
class TImageLabel;

class QVProductDetailEx : public QVProductDetail {
 public:
  // Sizes m_shotLabels, so no more than four screenshot labels are held at once.
  static constexpr int kScreenshots = 4;

  QVProductDetailEx();
  ~QVProductDetailEx() override;
  const TEventMapEntry* getEventMap() override;
  void onCreate() override;
  void onClose() override;
  bool handleKey(TEvent* event) override;
  void resendRequest() override;
  void onRequestEvent(int event, void* context) override;
  bool onShotComponentEvent(TEvent* event);
  bool onShotPopupResult(TEvent* event);

  void requestScreenshots();
  void requestScreenshotImages();
  void layoutScreenshots(int count);
  void layoutEmptyScreenshots();
  void showNoScreenshot();
  void removeScreenshotLabels();
  void releaseScreenshotMessages();

  int getScreenshotCount() const { return m_shotCount; }
  TImageLabel* getScreenshotLabel(int index) const;
  QVMessage* getScreenshotMessage() const { return m_shotMessage; }
  QVMessage* getScreenshotImageMessage() const { return m_shotImageMessage; }

 private:
  void setShotPanelsFocusable(bool on);

  // Both messages start null, and getScreenshotMessage and getScreenshotImageMessage return them
  // as they stand.
  QVMessage* m_shotMessage = nullptr;
  QVMessage* m_shotImageMessage = nullptr;
  QVRecordList* m_shotList = nullptr;
  // One slot per screenshot position, indexed 0 to kScreenshots - 1.
  TObjectRef<TImageLabel> m_shotLabels[kScreenshots];
  TObjectRef<TImage> m_shotPlaceholder;
  TObjectRef<TImage> m_noShotPicture;
  TObjectRef<TComponent> m_shotHeading;
  // Starts at -1, which is distinct from a count of zero; getScreenshotCount returns it unchanged.
  int m_shotCount = -1;
  int m_shotHeight = 0;
};
