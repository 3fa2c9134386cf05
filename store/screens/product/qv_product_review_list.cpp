// The review list: one kind-7 request a page, ten rows built on first use and
// reused from page to page. A reply may announce more reviews than it carries
// or more than ten: the rows stop at the first missing record and at ten.
#include "qv_product_review_list.h"

#include "component_ui.h"
#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_ui_parts.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_image.h"
#include "t_label.h"
#include "t_list.h"
#include "t_message_box.h"
#include "t_window_stack.h"

// Named rather than anonymous: the screens compile as unity sources, where the other screens have names like
// these of their own.
namespace review_list {

// kOwn is the file number this screen's resource file is opened under in the constructor; ownId
// and poolId build component tags and resource ids from a file number and a local index through
// QVPage::resourceId.
constexpr int kOwn = 117;
constexpr int kPool = 118;
// The product screen's file, loaded while that screen lies below this one.
constexpr int kProductFile = 114;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kEndStore = ownId(0x03);
constexpr int kPageBar = ownId(0x06);
constexpr int kPreviousPage = ownId(0x07);
constexpr int kNextPage = ownId(0x08);
constexpr int kBody = ownId(0x02);
constexpr int kHeading = ownId(0x09);
constexpr int kList = ownId(0x0A);
constexpr int kListLook = ownId(0x0E);
constexpr int kBulletImage = poolId(0x39);
constexpr int kFirstLineLook = poolId(0x53);
constexpr int kTextLook = poolId(0x0E);
constexpr int kDateLook = QVPage::resourceId(kProductFile, 0x19);

// Each request asks for exactly as many reviews as there are rows; buildPage still caps the rows
// at kRowCount whatever the reply announces.
constexpr int kPageSize = QVProductReviewList::kRowCount;

// Left and vertically centred; left and at the top.
constexpr int kAlignMiddleLeft = 17;
constexpr int kAlignTopLeft = 9;

// "%s (%d/%d)", "%d. %s"
constexpr char kHeadingFormat[] = "%s (%d/%d)";
// The heading takes the title, the current page and the page total, as in "Title (2/5)"; a row's
// first line takes the review's number and writer, as in "3. name".
constexpr char kFirstLineFormat[] = "%d. %s";

QVRequestManager* requests() { return QVRequestManager::getInstance(); }

// Makes a non-focusable label with the given bounds, alignment and optional look, and appends it
// to the row; the order of the calls sets the child index that setChildText later uses.
TLabel* addLabel(TContainer* row, int x, int y, int w, int h, int align, TComponentUi* look) {
  TObjectRef<TLabel> label(new TLabel());
  label->setBounds(x, y, w, h);
  label->setAlignment(align);
  if (look) label->setComponentUi(look, true);
  label->setFocusable(false);
  row->add(label.get());
  return label.get();
}

// Does nothing when the child at the index is missing or is not a label.
void setChildText(TContainer* row, int index, const char* text) {
  if (auto* label = dynamic_cast<TLabel*>(row->getComponent(index))) label->setText(TString(text));
}

}  // namespace review_list

QVProductReviewList::QVProductReviewList() { setResource("resources/QVProductReviewList.res", review_list::kOwn); }

// Closed screens have left the request manager already: the message alone goes.
QVProductReviewList::~QVProductReviewList() { QVRequestManager::releaseMessage(m_message); }

const TEventMapEntry* QVProductReviewList::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVProductReviewList::onComponentAction, -1, -1, kQVAction),
      qvEntry(&QVProductReviewList::onPopupResult, kPopupNetwork, kPopupNoSearchWord, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// A negative list type leaves everything as it was; a null product id keeps the old id and title
// but still takes the new list type, and the title is copied only together with an id.
void QVProductReviewList::setProduct(int listType, const char* productId, const char* title) {
  if (listType < 0) return;
  if (productId) {
    QVLStd_copyText(m_productId, sizeof m_productId, productId);
    if (title) QVLStd_copyText(m_title, sizeof m_title, title);
  }
  m_listType = listType;
}

TContainer* QVProductReviewList::getRow(int index) const {
  // Null outside 0 to kRowCount - 1 and for rows buildPage has not made yet.
  return index >= 0 && index < kRowCount ? m_rows[index].get() : nullptr;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVProductReviewList::onCreate() {
  // Components not found by tag stay null; every later use checks isNull first.
  if (TWindow* root = getRootWindow()) {
    m_body = dynamic_cast<TContainer*>(root->findComponentByTag(review_list::kBody));
    m_headingLabel = dynamic_cast<TLabel*>(root->findComponentByTag(review_list::kHeading));
    m_list = dynamic_cast<TList*>(root->findComponentByTag(review_list::kList));
  }
  TResourceReader* reader = getResourcePool();
  if (reader) {
    m_bullet = reader->getImage(review_list::kBulletImage, true, -1, -1);
    m_firstLineLook = reader->getComponentUi(review_list::kFirstLineLook, true, nullptr);
    m_textLook = reader->getComponentUi(review_list::kTextLook, true, nullptr);
    // Without the product screen's file (this screen opened on its own) the dates take the text's look.
    m_dateLook = reader->getComponentUi(review_list::kDateLook, true, nullptr);
    if (m_dateLook.isNull()) m_dateLook = m_textLook;
  }
  if (!m_headingLabel.isNull() && !m_firstLineLook.isNull())
    m_headingLabel->setComponentUi(m_firstLineLook.get(), true);
  if (!m_list.isNull()) {
    m_list->setItemStyle(TList::STYLE_PLAIN);
    if (reader)
      if (TComponentUi* look = reader->getComponentUi(review_list::kListLook, true, nullptr))
        m_list->setComponentUi(look, true);
  }
  // Each new screen starts at page 1; onResume sends the first request only once a product id is
  // set.
  m_currentPage = 1;
  QVCommonPage::onCreate();
}

void QVProductReviewList::onResume() {
  if (hasProduct()) requestPage();
  QVCommonPage::onResume();
}

void QVProductReviewList::onClose() {
  releaseMessage();
  QVCommonPage::onClose();
}

void QVProductReviewList::onPause() { QVPage::onPause(); }

void QVProductReviewList::onRetry() {
  hideMessage();
  repaintAll();
  requestPage();
}

bool QVProductReviewList::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVProductReviewList::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVProductReviewList::onSearchButton(TEvent*) { return qv_header::goSearch(); }

bool QVProductReviewList::onBackButton(TEvent*) {
  // The product screen below keeps what it shows and asks for nothing.
  QVPageManager::getInstance()->closePage(0);
  return true;
}

bool QVProductReviewList::onComponentAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case review_list::kEndStore:
      qv_header::endStore();
      break;
    case review_list::kPreviousPage:
      showPreviousPage();
      break;
    case review_list::kNextPage:
      showNextPage();
      break;
    default:
      break;
  }
  return false;
}

bool QVProductReviewList::onPopupResult(TEvent* event) {
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  // Result 3 of the network popup asks for the same page again; every popup result then goes on to
  // onMessageResult.
  if (box->getTag() == kPopupNetwork && messageBox && messageBox->getResult() == 3) {
    repaintAll();
    requestPage();
  }
  return onMessageResult(event);
}

// ---- the request ---------------------------------------------------------------------------------------------

void QVProductReviewList::releaseMessage() {
  // m_reviews points into the reply held by the message, so it is cleared with it and buildPage
  // cannot read the released list.
  if (!m_message) return;
  // A reply still under way finds no listener and leaves the released message alone.
  review_list::requests()->clearListener();
  QVRequestManager::releaseMessage(m_message);
  m_message = nullptr;
  m_reviews = nullptr;
}

void QVProductReviewList::requestPage() {
  // Every page gets a new message; releasing the old one first also detaches this screen as
  // listener of any reply still on its way.
  releaseMessage();
  m_message = QVRequestManager::createMessage(qvproto::kReviews);
  auto* message = dynamic_cast<QVReviewListMessage*>(m_message);
  if (!message) return;
  message->setParam1(m_listType);
  message->setProductId(m_productId);
  // A page number below 1, such as 0 before any reply has set the pages, is sent as page 1.
  message->setPageNumber(m_currentPage < 1 ? 1 : m_currentPage);
  message->setPageCount(review_list::kPageSize);
  review_list::requests()->setListener(this, message);
  if (!review_list::requests()->send(message)) showRequestFailed();
}

void QVProductReviewList::showPreviousPage() {
  if (!hasProduct()) return;
  // The pages wrap: on page 1 of 5 the previous page is 5. With no page total yet (0), page 1 goes
  // to 0, which requestPage sends as page 1.
  m_currentPage = m_currentPage <= 1 ? m_pageCount : m_currentPage - 1;
  requestPage();
}

void QVProductReviewList::showNextPage() {
  if (!hasProduct()) return;
  // On the last page, as page 5 of 5, the next page is 1.
  m_currentPage = m_currentPage >= m_pageCount ? 1 : m_currentPage + 1;
  requestPage();
}

void QVProductReviewList::onRequestEvent(int event, void* context) {
  // Only a reply that arrives builds the page; a failure just drops the listener and the loading
  // mark, and every event, handled or not, goes on to QVPage::onRequestEvent.
  switch (event) {
    case QVRequestManager::kPosted:
      showLoading(0);
      break;
    case QVRequestManager::kFailed:
      review_list::requests()->clearListener();
      hideLoading();
      break;
    case QVRequestManager::kAccepted:
      // The reply is read before the listener is cleared, while the message still belongs to this
      // request.
      readReply();
      review_list::requests()->clearListener();
      buildPage();
      hideLoading();
      break;
    default:
      break;
  }
  QVPage::onRequestEvent(event, context);
}

void QVProductReviewList::readReply() {
  auto* message = dynamic_cast<QVReviewListMessage*>(m_message);
  if (!message) return;
  m_pageCount = message->getPageTotal();
  // The current page is taken from the reply, so the page the server sent back wins over the one
  // that was asked for.
  m_currentPage = message->getCurrentPage();
  m_reviewsOnPage = message->getPageCount();
  m_reviews = message->getReviewList();
}

// ---- the page --------------------------------------------------------------------------------------------------

TContainer* QVProductReviewList::makeRow(int index) {
  // A 480-wide row placed at kRowHeight times its index; its children are added as bullet, first
  // line, date and text, which are child indexes 0 to 3 in buildPage. The row is kept in m_rows
  // and reused on every later page.
  TObjectRef<TContainer> row(new TContainer());
  row->setBounds(0, kRowHeight * index, 480, kRowHeight);
  row->setFocusable(true);
  TObjectRef<TImageLabel> bullet(new TImageLabel());
  bullet->setBounds(36, 14, 14, 24);
  bullet->setFocusable(false);
  if (!m_bullet.isNull()) bullet->setImage(m_bullet.get(), true, false);
  row->add(bullet.get());
  TLabel* firstLine =
      review_list::addLabel(row.get(), 56, 14, 200, 26, review_list::kAlignMiddleLeft, m_firstLineLook.get());
  // Long first lines end in an ellipsis instead of running into the date beside them.
  firstLine->setEllipsisEnabled(true);
  review_list::addLabel(row.get(), 274, 18, 180, 26, review_list::kAlignMiddleLeft, m_dateLook.get());
  review_list::addLabel(row.get(), 36, 46, 424, 80, review_list::kAlignTopLeft, m_textLook.get())->setMultiline(true);
  m_rows[index] = row;
  return row.get();
}

// The heading is set even when no review list arrived. Rows stop at the smallest of the announced
// count, kRowCount and the first missing record: a reply announcing 12 reviews that holds 7
// records shows 7 rows.
void QVProductReviewList::buildPage() {
  char text[256];
  QVLStd_snprintf(text, sizeof text, review_list::kHeadingFormat, m_title, m_currentPage, m_pageCount);
  if (!m_headingLabel.isNull()) m_headingLabel->setText(TString(text));
  if (m_reviews && !m_list.isNull()) {
    // Empties the list before the rows are added again, so one row never appears twice.
    if (m_list->getComponentCount() > 0) m_list->removeAll();
    m_rowsShown = 0;
    for (int i = 0; i < m_reviewsOnPage && i < kRowCount; ++i) {
      auto* review = m_reviews->at<QVReviewInfo>(i);
      if (!review) break;
      TContainer* row = m_rows[i].isNull() ? makeRow(i) : m_rows[i].get();
      QVLStd_snprintf(text, sizeof text, review_list::kFirstLineFormat, review->number, review->writer);
      review_list::setChildText(row, 1, text);
      QVLStd_snprintf(text, sizeof text, "[%s]", review->getDate());
      review_list::setChildText(row, 2, text);
      review_list::setChildText(row, 3, review->getText());
      // A row from an earlier page still sits in the item the list dropped.
      if (TContainer* item = row->getParent()) item->remove(row);
      m_list->addItem(row, 0, -1, true);
      // The reused row has just taken new texts, so whatever it drew for the earlier page is
      // dropped.
      row->dropCachedRendering();
      ++m_rowsShown;
    }
  }
  // With zero or one page the arrows are hidden, the page bar cannot take focus and the list is
  // marked traversable; with two or more pages it is the other way round.
  const bool onePage = m_pageCount < 2;
  if (!m_list.isNull()) m_list->setTraversable(onePage);
  if (TWindow* root = getRootWindow()) {
    for (int tag : {review_list::kPreviousPage, review_list::kNextPage})
      if (TComponent* button = root->findComponentByTag(tag)) button->setVisible(!onePage);
    if (TComponent* bar = root->findComponentByTag(review_list::kPageBar)) bar->setFocusable(!onePage);
  }
  if (!m_body.isNull()) m_body->repaint();
}

// Repaints the screen's window and then whatever is dirty on the window stack; onRetry and the
// network popup do this before they ask for the page again.
void QVProductReviewList::repaintAll() {
  if (TWindow* root = getRootWindow()) root->repaint();
  if (TWindowStack* stack = QVUi_windowStack()) stack->repaintDirty(true);
}
