// The store-lock prompt that asks for the PIN at start-up: three entries, then the store ends.
#pragma once
#include "object_ref.h"
#include "qv_page.h"

class TComponent;
class TEvent;

class QVLockPopupPage : public QVPage {
 public:
  // The prompt, the three-error notice (the base's fatal popup, which ends the store when it closes) and quit.
  static constexpr int kPopupPrompt = 3274;
  static constexpr int kPopupThreeErrors = 3263;
  static constexpr int kPopupQuitStore = 3272;
  static constexpr int kMaxAttempts = 3;
  static constexpr int kPromptDelayMs = 700;
  static constexpr int kEndDelayMs = 3000;
  // The message popup's text-entry style, its OK and cancel choices and the part that holds the field.
  static constexpr int kStyleEntry = 11;
  static constexpr int kChoiceOk = 1;
  static constexpr int kChoiceCancel = 2;
  static constexpr int kEntryPart = 8;
  static constexpr int kHomePage = 1;

  QVLockPopupPage();
  ~QVLockPopupPage() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onResume() override;
  bool onPromptResult(TEvent* event);

  // Whether the entry of the closed popup's text field is the stored PIN. The field is emptied whatever the
  // answer, and the entry lives only inside this call; false when the popup has no text field.
  static bool takeEntryMatches(TEvent* event);

  int getAttemptCount() const { return m_attemptCount; }
  TComponent* getEndNotice() const { return m_endNotice.get(); }

 private:
  int m_attemptCount = 0;
  TObjectRef<TComponent> m_endNotice;
};
