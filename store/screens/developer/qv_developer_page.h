// The developer screens' common page: their header opens my page and the
// handset's search screen above themselves, and home and back close the screen.
#pragma once
#include "qv_common_page.h"

class QVDeveloperPage : public QVCommonPage {
 public:
  static constexpr int kMyPage = 15;
  static constexpr int kMakerMain = 37;
  static constexpr int kSearch = 9;

  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

  // Closes this screen and resumes the one below.
  static bool closeScreen();
};
