// The catalogue ranking screen of one catalogue menu.
#pragma once
#include "qv_common_page.h"

class QVGameApp : public QVCommonPage {
 public:
  QVGameApp();
  ~QVGameApp() override;
  const TEventMapEntry* getEventMap() override;

  // The catalogue menu shown (its DP number: 1, 3, 4 or 8), written by the opener.
  void setMenu(int menu) { m_menu = menu; }
  int getMenu() const { return m_menu; }
  // The top-menu item of the current menu (601, 602, 603 or 607; -1 before
  // one is chosen), which the search-bar pages mark in their own top menu.
  void setTopMenuId(int id) { m_topMenuId = id; }
  int getTopMenuId() const { return m_topMenuId; }

 private:
  int m_menu = 1;
  int m_topMenuId = -1;
};
