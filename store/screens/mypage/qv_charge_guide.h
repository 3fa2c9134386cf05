// The data-charge notice: a guide picture, the network the handset uses, a
// check box that keeps the notice from being shown again, and an OK button
// that puts the home page in its place. No header, no badge.
#pragma once
#include "object_ref.h"
#include "qv_page.h"

class TCheckBox;
class TComponent;
class TImageLabel;

class QVChargeGuide : public QVPage {
 public:
  static constexpr int kHomePage = 1;

  QVChargeGuide();
  ~QVChargeGuide() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onClose() override;
  void onPause() override;

  bool onEvent(TEvent* event);
  // The check box's picture follows its state.
  bool onCheckChanged(TEvent* event);

  TCheckBox* getCheckBox() const { return m_checkBox.get(); }
  TComponent* getOkButton() const { return m_okButton.get(); }

 private:
  void showNetworkKind();
  void showCheckState();

  TObjectRef<TComponent> m_guideArea;
  TObjectRef<TCheckBox> m_checkBox;
  TObjectRef<TComponent> m_okButton;
  TObjectRef<TComponent> m_hidden;
  TObjectRef<TImageLabel> m_guideImage;
};
