// The search request: it sends nothing itself but hands the category and the
// word to the result screen, which takes its place.
#include "qv_search_request.h"

#include <cstring>

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_message.h"
#include "qv_protocol.h"
#include "qv_search_categories.h"
#include "qv_search_response.h"
#include "resource_reader.h"
#include "t_combo_box.h"
#include "t_text_field.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace search_request {

// Resource ids of this screen come from kOwn through QVPage::resourceId; the text field's look
// comes from package 118, the shared pool.
constexpr int kOwn = 119;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }

constexpr int kEndStore = ownId(0x02);
constexpr int kContent = ownId(0x06);
constexpr int kCategoryBox = ownId(0x08);
constexpr int kSearch = ownId(0x0A);
constexpr int kSearchField = ownId(0x0C);
constexpr int kFieldLook = QVPage::resourceId(118, 0x84);

// Page numbers handed to QVPageManager.
constexpr int kDeveloperIndexPage = 0;
constexpr int kSearchResultPage = 10;
constexpr int kMakerMallPage = 37;

}  // namespace search_request

QVSearchRequest::QVSearchRequest() { setResource("resources/QVSearchRequest.res", search_request::kOwn); }
QVSearchRequest::~QVSearchRequest() = default;

const TEventMapEntry* QVSearchRequest::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVSearchRequest::onEvent, -1, -1, kQVAction),
      qvEntry(&QVSearchRequest::onSearchSubmit, search_request::kSearchField, kQVEntryFinished),
      qvEntry(&QVPage::onMessageResult, 3260, 3275, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// Runs from onCreate. The box is filled with index 0 selected each time; a missing root leaves
// both refs null, which checkWord and search check before use.
void QVSearchRequest::findComponents() {
  TWindow* root = getRootWindow();
  if (!root) return;
  m_categoryBox = dynamic_cast<TComboBox*>(root->findComponentByTag(search_request::kCategoryBox));
  m_searchField = dynamic_cast<TTextField*>(root->findComponentByTag(search_request::kSearchField));
  qv_search::fillCategoryBox(m_categoryBox.get(), 0);
  if (auto* content = dynamic_cast<TContainer*>(root->findComponentByTag(search_request::kContent)))
    content->setPlainChildOrder(true);
  if (TResourceReader* pool = getResourcePool(); pool && m_searchField.get())
    if (TComponentUi* look = pool->getComponentUi(search_request::kFieldLook, true, nullptr))
      m_searchField->setComponentUi(look, true);
}

void QVSearchRequest::onCreate() {
  findComponents();
  QVCommonPage::onCreate();
}

// A count request sent now brings the screen back through its reply.
void QVSearchRequest::onResume() {
  if (requestBadgeCount(false)) QVCommonPage::onResume();
}

// Only badge-count replies reach the base class; any other message, or a null context, is dropped
// here.
void QVSearchRequest::onRequestEvent(int event, void* context) {
  auto* message = static_cast<QVMessage*>(context);
  if (message && message->kind == qvproto::kBadgeCount) QVCommonPage::onRequestEvent(event, context);
}

bool QVSearchRequest::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVSearchRequest::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
// Back goes home rather than to the previous screen, the same as the home button.
bool QVSearchRequest::onBackButton(TEvent*) { return qv_header::goHome(); }

// Only the maker's handsets have somewhere else to search from here.
bool QVSearchRequest::onSearchButton(TEvent*) {
  if (QVUtil::isSsmModel()) QVPageManager::getInstance()->openPage(search_request::kMakerMallPage);
  return true;
}

// A null event or source reads as tag 0, which matches neither button; the result is false either
// way.
bool QVSearchRequest::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  int tag = source ? source->getTag() : 0;
  if (tag == search_request::kEndStore) qv_header::endStore();
  else if (tag == search_request::kSearch) checkWord();
  return false;
}

// Finishing the entry runs the same check as the search button, but reports the event handled.
bool QVSearchRequest::onSearchSubmit(TEvent*) {
  checkWord();
  return true;
}

void QVSearchRequest::checkWord() {
  if (m_searchField.isNull() || qv_search::refuseBlankWord(this, m_searchField.get())) return;
  // The trimmed word is compared, so surrounding blanks still match the developer code; the stack
  // goes back to its root before the developer index replaces the top page.
  if (std::strcmp(m_searchField->getText().trim().c_str(), QVSearchBarPage::kDeveloperCode) == 0) {
    QVPageManager* pages = QVPageManager::getInstance();
    pages->backToRoot(0);
    pages->replacePage(search_request::kDeveloperIndexPage);
    return;
  }
  search();
}

// The word is stored untrimmed. The result page receives its values before this page closes and it
// opens; if page 10 is not a QVSearchResponse it still opens, just without them.
void QVSearchRequest::search() {
  if (m_categoryBox.isNull() || m_searchField.isNull()) return;
  m_selectedIndex = m_categoryBox->getSelectedIndex();
  m_searchWord = m_searchField->getText();
  QVPageManager* pages = QVPageManager::getInstance();
  // Index and code are set separately: an index of -1 is stored as -1 but gives code 0 through
  // category's fallback; index 4 gives code 8.
  if (auto* result = dynamic_cast<QVSearchResponse*>(pages->getPage(search_request::kSearchResultPage))) {
    result->setCategoryIndex(m_selectedIndex);
    result->setCategoryCode(qv_search::category(m_selectedIndex).code);
    result->setKeyword(m_searchWord);
  }
  pages->closePage(0);
  pages->openPage(search_request::kSearchResultPage);
}
