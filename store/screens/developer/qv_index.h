// The developer index: a panel of buttons that open any screen by page id.
#pragma once
#include "qv_common_page.h"

class QVIndex : public QVCommonPage {
 public:
  static constexpr int kPackage = 105;
  // One button of the panel and the page it opens.
  struct Button {
    int localId;
    int page;
  };
  static constexpr int kButtonCount = 34;
  static const Button kButtons[kButtonCount];

  QVIndex();
  ~QVIndex() override;
  const TEventMapEntry* getEventMap() override;
  void onCreate() override;

  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  // A panel button opens its page on top; other components are not handled.
  bool onEvent(TEvent* event);
};
