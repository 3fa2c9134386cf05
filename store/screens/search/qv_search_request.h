// The search request: categories, a search word and the search button.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "t_string.h"

class TComboBox;
class TTextField;

class QVSearchRequest : public QVCommonPage {
 public:
  QVSearchRequest();
  ~QVSearchRequest() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onResume() override;
  void onRequestEvent(int event, void* context) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

  bool onEvent(TEvent* event);
  bool onSearchSubmit(TEvent* event);
  // The word checked: blanks give the no-word popup, the developer code opens the developer index, any other
  // word the search.
  void checkWord();
  // The category and the word as typed handed to the result screen, which replaces this one.
  void search();

  TComboBox* getCategoryBox() const { return m_categoryBox.get(); }
  TTextField* getSearchField() const { return m_searchField.get(); }
  int getSelectedIndex() const { return m_selectedIndex; }
  const TString& getSearchWord() const { return m_searchWord; }

 private:
  void findComponents();

  TObjectRef<TComboBox> m_categoryBox;
  TObjectRef<TTextField> m_searchField;
  int m_selectedIndex = 0;
  TString m_searchWord;
};
