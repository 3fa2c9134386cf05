// A developer screen: the server mode (development, staging, commercial) the
// store talks to, chosen for the running session and kept for the next start,
// and the store and download-descriptor addresses of the mode.
#pragma once
#include "object_ref.h"
#include "qv_developer_page.h"

class TContainer;
class TRadioButton;
class TTextField;

class QVServerSetting : public QVDeveloperPage {
 public:
  QVServerSetting();
  ~QVServerSetting() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  // The mode buttons and their captions choose a mode; never handled.
  bool onEvent(TEvent* event);
  // Selects the session's mode's button and shows the mode's addresses.
  void showMode();

 private:
  TObjectRef<TContainer> m_body;
  TObjectRef<TRadioButton> m_develop;
  TObjectRef<TRadioButton> m_staging;
  TObjectRef<TRadioButton> m_commercial;
  TObjectRef<TTextField> m_storeField;
  TObjectRef<TTextField> m_descriptorField;
};
