// The card company and instalment plan of a card payment (page 17): eight
// companies as picture buttons, five more in a drop-down list; next hands the
// company's name to the card data screen.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"

class QVProductInfo;
class TComboBox;
class TImage;
class TImageLabel;
class TLabel;

class QVSelectCard : public QVCommonPage {
 public:
  static constexpr int kPictureCards = 8;

  QVSelectCard();
  ~QVSelectCard() override;
  const TEventMapEntry* getEventMap() override;

  // The company name of a card index: 0 to 7 the picture buttons, 8 to 12 the drop-down's; empty otherwise.
  static const char* cardName(int index);

  int getSelectedCard() const { return m_selectedCard; }

  void onCreate() override;
  void onResume() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

  bool onAction(TEvent* event);
  bool onPopupResult(TEvent* event);
  // What a closed popup of the screen (by id) does with its result.
  void onPopup(int id, int result);

 private:
  void fill();
  void selectCard(int index);
  void showMark(int index, bool selected);
  void next();

  QVProductInfo* m_product = nullptr;
  int m_selectedCard = 0;
  TString m_title;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TLabel> m_priceLabel;
  TObjectRef<TImageLabel> m_cards[kPictureCards];
  TObjectRef<TComboBox> m_cardBox;
  TObjectRef<TComboBox> m_planBox;
  TImage* m_selectedMark = nullptr;
  TImage* m_unselectedMark = nullptr;
};
