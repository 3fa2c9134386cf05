// The notice that the handset may not use the product the member tried to buy:
// the handset's phone number, the operator and the model, and a sentence
// naming the product. Its back buttons leave the product screen below too.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "t_string.h"

class TContainer;
class TLabel;

class QVProductPermitPopup : public QVCommonPage {
 public:
  // The carrier and model labels show their texts in a field of this many bytes (one for the end).
  static constexpr int kFieldSize = 20;

  QVProductPermitPopup();
  ~QVProductPermitPopup() override;
  const TEventMapEntry* getEventMap() override;

  // The product screen names its product before it opens this screen.
  void setProductTitle(const char* text);
  const TString& getProductTitle() const { return m_productTitle; }
  const TString& getCarrierText() const { return m_carrierText; }
  const TString& getModelText() const { return m_modelText; }

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  bool onComponentAction(TEvent* event);

 private:
  void showTexts();

  TString m_carrierText;
  TString m_modelText;
  TString m_productTitle;
  TObjectRef<TContainer> m_info;
  TObjectRef<TLabel> m_phoneLabel;
  TObjectRef<TLabel> m_carrierLabel;
  TObjectRef<TLabel> m_modelLabel;
  TObjectRef<TLabel> m_messageLabel;
};
