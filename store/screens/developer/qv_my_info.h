// A developer screen: the member record of the handset's user as it stands
// when the screen is shown.
#pragma once
#include "object_ref.h"
#include "qv_developer_page.h"

class TLabel;

class QVMyInfo : public QVDeveloperPage {
 public:
  static constexpr int kGuidePage = 22;

  QVMyInfo();
  ~QVMyInfo() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onResume() override;
  // Home goes back to the bottom screen and opens the store guide; back ends the store.
  bool onHomeButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

 private:
  void fill();

  TObjectRef<TLabel> m_name;
  TObjectRef<TLabel> m_secondName;
  TObjectRef<TLabel> m_birthDate;
  TObjectRef<TLabel> m_nationality;
  TObjectRef<TLabel> m_memberId;
  TObjectRef<TLabel> m_flagA;
  TObjectRef<TLabel> m_age14;
  TObjectRef<TLabel> m_userStatus;
};
