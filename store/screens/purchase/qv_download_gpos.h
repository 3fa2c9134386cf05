// The GPOS download page: a small screen that no screen of the store opens,
// which the user leaves with the second soft key.
#pragma once
#include "object_ref.h"
#include "qv_page.h"

class TContainer;
class TComponent;
class TTextField;

class QVDownloadGpos : public QVPage {
 public:
  QVDownloadGpos();
  ~QVDownloadGpos() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  // The container takes the focus and hands the keys it gets to the table.
  void onResume() override;
  // A press of the second soft key closes the screen; never handled.
  bool onKey(TEvent* event);

 private:
  TObjectRef<TContainer> m_body;
  TObjectRef<TComponent> m_firstLabel;
  TObjectRef<TComponent> m_secondLabel;
  TObjectRef<TTextField> m_field;
  TObjectRef<TComponent> m_extra;
};
