// The products that match a search word, ten to a page.
#pragma once
#include "qv_common_page.h"
#include "t_string.h"

class QVSearchResponse : public QVCommonPage {
 public:
  QVSearchResponse();
  ~QVSearchResponse() override;
  const TEventMapEntry* getEventMap() override;

  // What the opener sets before opening the screen: the search category's
  // index and code, and the search word.
  void setCategoryIndex(int index) { m_categoryIndex = index; }
  int getCategoryIndex() const { return m_categoryIndex; }
  void setCategoryCode(int code) { m_categoryCode = code; }
  int getCategoryCode() const { return m_categoryCode; }
  void setKeyword(const TString& word) { m_keyword = word; }
  const TString& getKeyword() const { return m_keyword; }

 private:
  int m_categoryIndex = 0;
  int m_categoryCode = 0;
  TString m_keyword;
};
