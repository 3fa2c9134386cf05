// The common screen bases: the header with its count badge, the search bar
// with the top menu, and the download page's two requests and the downloader's
// start.
#include "qv_common_page.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "qv_game_app.h"
#include "qv_http_session.h"
#include "qv_message.h"
#include "qv_page_manager.h"
#include "qv_page_texts.h"
#include "qv_screen_host.h"
#include "qv_search_response.h"
#include "qv_ui_parts.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_label.h"
#include "t_text_field.h"

// The count taken from the last accepted count reply. updateBadge hides the badge below 1 and
// shows at most kBadgeMax, and storeBadgeCount also saves it through QVUtil::saveUpdateCount.
int g_badgeCount = 0;
// Set to 1 only when a count reply is accepted. While it is set, an unforced requestBadgeCount
// sends nothing, so the count is asked for at most once per built screen unless forced.
uint8_t g_badgeCountReceived = 0;
// QVSearchBarPage::onCreate reads it and then sets it back to 1, so a screen that clears it skips
// the top menu for one creation only.
uint8_t g_buildTopMenu = 1;
// Zeroed by onDescriptorResult before it looks at the data, so after any expected reply it holds
// either the new URL or an empty string. onLaunchTimer hands it to the downloader.
char g_descriptorUrl[kDescriptorUrlSize] = {};

namespace {

// Page ids as QVPageManager takes them: the home page id is compared with the top page's id, and
// the others are looked up or opened. kBadgeCountKind is the message kind of the count request.
constexpr int kHomePage = 1;
constexpr int kCatalogueRanking = 2;
constexpr int kDeveloperIndex = 0;
constexpr int kSearchResult = 10;
constexpr int kBadgeCountKind = 31;

// The pooled images and looks of the header, the search bar and the top menu.
constexpr int kBadgeImage = QVPool_id(0xC7);
constexpr int kBadgeLook = QVPool_id(0xC6);
// buildHeader picks kHomeLookBottom when no screen is in the history yet, and kHomeLook otherwise.
constexpr int kHomeLookBottom = QVPool_id(0xC3);
constexpr int kHomeLook = QVPool_id(0xC2);
constexpr int kMyPageLook = QVPool_id(0xC4);
// Taken instead of kSearchLook when QVUtil::isSsmModel() is true.
constexpr int kSearchLookSsm = QVPool_id(0xAB);
constexpr int kSearchLook = QVPool_id(0xC5);
constexpr int kBackLook = QVPool_id(0xC1);
constexpr int kSearchBarImage = QVPool_id(0x01);
constexpr int kLogoImage = QVPool_id(0x83);
constexpr int kSearchFieldLook = QVPool_id(0x84);
constexpr int kSearchButtonImage = QVPool_id(0x8D);
constexpr int kSearchButtonFocused = QVPool_id(0x8E);
constexpr int kTopMenuImage = QVPool_id(0x74);

// A top-menu button: its tag, look, place, selected image and catalogue menu.
struct MenuButton {
  int tag;
  int look;
  // The left edge inside the 480-wide menu band. Each button is 64 wide and the table's edges are
  // 108 apart (46, 154, 262, 370).
  int x;
  int selectedImage;
  // Passed to the ranking page's setMenu when the button is pressed. The tag is also compared with
  // the ranking page's getTopMenuId to pick which button shows selectedImage.
  int menu;
};
// menuButton searches this table by tag, so each tag must appear only once.
constexpr MenuButton kMenuButtons[] = {
    {QVSearchBarPage::kMenuGame, QVPool_id(0x86), 46, QVPool_id(0x36), 1},
    {QVSearchBarPage::kMenuFun, QVPool_id(0x87), 154, QVPool_id(0x69), 3},
    {QVSearchBarPage::kMenuLife, QVPool_id(0x88), 262, QVPool_id(0x77), 4},
    {QVSearchBarPage::kMenuStudy, QVPool_id(0x8A), 370, QVPool_id(0x7B), 8},
};

// Returns null for any tag not in the table, such as -1 when there is no ranking page. That null
// is how buildTopMenu and onTopMenuEvent tell menu buttons from other tags.
const MenuButton* menuButton(int tag) {
  for (const MenuButton& b : kMenuButtons)
    if (b.tag == tag) return &b;
  return nullptr;
}

// Returns null when there is no root, no content pane, or the child at the index is not a
// TContainer. Every caller simply returns on null.
TContainer* contentChild(TWindow* root, int index) {
  TContainer* pane = root ? root->getContentPane() : nullptr;
  return pane ? dynamic_cast<TContainer*>(pane->getComponent(index)) : nullptr;
}

// An image filling the area behind a component (nothing without the image).
void setImageBackground(TComponent* c, TImage* image) {
  if (!image) return;
  TObjectRef<TBackground> background(new TBackground());
  background->setType(2);
  background->setImageMode(1);
  background->setImage(image, TMargin(0, 0, 0, 0));
  // The background is set for the normal state only.
  c->setBackground(background.get(), TComponent::BG_NORMAL);
}

// The look is applied only when the pool exists and yields a component ui for the id. Otherwise
// the component keeps the look it had.
void setLook(TComponent* c, TResourceReader* pool, int look) {
  TComponentUi* ui = pool ? pool->getComponentUi(look, true, nullptr) : nullptr;
  if (ui) c->setComponentUi(ui, true);
}

// Null without a pool. Every caller treats a null image as nothing to show.
TImage* poolImage(TResourceReader* pool, int id) { return pool ? pool->getImage(id, true, -1, -1) : nullptr; }

// The image a label shows in both looks.
void showImage(TImageLabel* label, TImage* image) {
  if (!image) return;
  label->setImage(image, false, false);
  label->setImage(image, true, false);
}

// Returns the container after adding it to the parent, so that the caller can add its buttons to
// it.
TContainer* addContainer(TContainer* parent, int x, int y, int w, int h, TImage* background) {
  TObjectRef<TContainer> box(new TContainer());
  box->setBounds(x, y, w, h);
  // A container passes touches on only when it takes the focus itself.
  box->setFocusable(true);
  setImageBackground(box.get(), background);
  parent->add(box.get());
  return box.get();
}

// The tag is what onTopMenuEvent and menuButton compare. A missing look leaves the button as
// built.
void addButton(TContainer* parent, TResourceReader* pool, int tag, int look, int x, int y, int w, int h) {
  TObjectRef<TButton> button(new TButton());
  button->setTag(tag);
  button->setFocusable(true);
  setLook(button.get(), pool, look);
  button->setBounds(x, y, w, h);
  parent->add(button.get());
}

}  // namespace

// ---- the common page ----------------------------------------------------------------------------------------

QVCommonPage::QVCommonPage() { g_badgeCountReceived = 0; }

// The count message is handed back before the badge references are dropped.
QVCommonPage::~QVCommonPage() {
  releaseCountMessage();
  m_badgeLabel = nullptr;
  m_badgeBox = nullptr;
  m_badgeImage = nullptr;
}

// The pointer is nulled after release, so onClose and the destructor can both call this.
void QVCommonPage::releaseCountMessage() {
  if (!m_countMessage) return;
  QVRequestManager::releaseMessage(m_countMessage);
  m_countMessage = nullptr;
}

// The default hook does nothing, and the default button handlers only return true.
void QVCommonPage::onBadgeCount(int, int) {}
bool QVCommonPage::onHomeButton(TEvent*) { return true; }
bool QVCommonPage::onMyPageButton(TEvent*) { return true; }
bool QVCommonPage::onSearchButton(TEvent*) { return true; }
bool QVCommonPage::onBackButton(TEvent*) { return true; }

void QVCommonPage::onCreate() {
  // Loaded before buildHeader, which uses m_badgeImage as the badge box's background. A null image
  // leaves the box without one.
  loadBadgeImage();
  buildHeader();
  // The new screen is not in the history yet: a count means screens stand below it.
  if (QVPageManager::getInstance()->getPageCount() != 0) updateBadge();
  // The base's onCreate runs only after the header and badge exist.
  QVPage::onCreate();
}

// Redraws the badge from the shared count on each return, because another page may have changed
// g_badgeCount meanwhile.
void QVCommonPage::onResume() { updateBadge(); }

void QVCommonPage::onClose() {
  // Released before the base closes, so a closed page holds no count message.
  releaseCountMessage();
  QVPage::onClose();
}

void QVCommonPage::loadBadgeImage() { m_badgeImage = poolImage(getResourcePool(), kBadgeImage); }

void QVCommonPage::buildHeader() {
  TResourceReader* pool = getResourcePool();
  // True when the screen being built will be the bottom one of the history.
  bool bottom = QVPageManager::getInstance()->getPageCount() == 0;
  m_badgeBox = new TContainer();
  m_badgeBox->setFocusable(false);
  // The box and the label both start hidden. updateBadge shows them only for a count of 1 or more.
  m_badgeBox->setVisible(false);
  setImageBackground(m_badgeBox.get(), m_badgeImage.get());
  // At x 195 and 47 wide, the box spans 195..242, which lies mostly over the my-page button's
  // 120..240.
  m_badgeBox->setBounds(195, 0, 47, 47);
  m_badgeLabel = new TLabel();
  m_badgeLabel->setFocusable(false);
  m_badgeLabel->setVisible(false);
  m_badgeLabel->setAlignment(18);
  setLook(m_badgeLabel.get(), pool, kBadgeLook);
  m_badgeLabel->setBounds(0, 0, 47, 47);
  m_badgeBox->add(m_badgeLabel.get());

  TContainer* header = contentChild(getRootWindow(), kHeaderChild);
  // Without a header the box and label still exist, so updateBadge works on them, but nothing
  // shows.
  if (!header) return;
  // The header band takes touches (passes them to its buttons) whatever the screen's file says of it.
  header->setFocusable(true);
  // Four 120x78 buttons cover 0..480 side by side. The badge box is added after them.
  addButton(header, pool, kHomeButton, bottom ? kHomeLookBottom : kHomeLook, 0, 0, 120, 78);
  addButton(header, pool, kMyPageButton, kMyPageLook, 120, 0, 120, 78);
  addButton(header, pool, kSearchButton, QVUtil::isSsmModel() ? kSearchLookSsm : kSearchLook, 240, 0, 120, 78);
  addButton(header, pool, kBackButton, kBackLook, 360, 0, 120, 78);
  header->add(m_badgeBox.get());
}

// Does nothing until buildHeader has made the box and the label.
void QVCommonPage::updateBadge() {
  if (m_badgeBox.isNull() || m_badgeLabel.isNull()) return;
  if (g_badgeCount < 1) {
    m_badgeBox->setVisible(false);
    return;
  }
  char text[16];
  // Clamped: a count of 1500 shows as "999".
  std::snprintf(text, sizeof text, "%d", g_badgeCount > kBadgeMax ? kBadgeMax : g_badgeCount);
  m_badgeLabel->setText(TString(text));
  m_badgeLabel->setVisible(true);
  m_badgeBox->setVisible(true);
  m_badgeBox->repaint();
}

// m_forced is stored even when nothing is sent. The accepted branch of onRequestEvent reads it.
bool QVCommonPage::requestBadgeCount(bool forced) {
  m_forced = forced;
  if (!forced && g_badgeCountReceived) return true;
  QVRequestManager* requests = QVRequestManager::getInstance();
  // Any earlier count message is released first, so only one is held at a time.
  releaseCountMessage();
  m_countMessage = QVRequestManager::createMessage(kBadgeCountKind);
  // Zero marks the request on the listener as the count request, which lets onRequestEvent handle
  // its events.
  m_requestWord = 0;
  // The message rides as the listener's context: a screen with requests of its own tells the count reply by it.
  requests->setListener(this, m_countMessage);
  // A send refused at once only shows the failure. The message stays held until it is next
  // released.
  if (!requests->send(m_countMessage)) showRequestFailed();
  return forced;
}

// Takes param1 of the held reply as the count, then shows and saves it. Without a held message it
// only hides the loading indicator.
bool QVCommonPage::storeBadgeCount() {
  if (m_countMessage) {
    // The listener is cleared first, so this request sends the page no further events.
    QVRequestManager::getInstance()->clearListener();
    g_badgeCount = m_countMessage->getParam1();
    updateBadge();
    QVUtil::saveUpdateCount(g_badgeCount);
  }
  hideLoading();
  return true;
}

// Events are treated as the count request's only while the request word is 0. Requests of a screen
// that set the word go straight to the base.
void QVCommonPage::onRequestEvent(int event, void* context) {
  if (m_requestWord == 0) {
    QVRequestManager* requests = QVRequestManager::getInstance();
    switch (event) {
      case QVRequestManager::kPosted:
        showLoading(0);
        break;
      case QVRequestManager::kAccepted: {
        storeBadgeCount();
        hideLoading();
        // Marked after storing, so a later unforced request within this screen sends nothing.
        g_badgeCountReceived = 1;
        // A forced request reports to the hook with the request word, which is 0 here. An unforced
        // one re-runs onResume to show the badge, unless the top page is the home page.
        if (m_forced) {
          onBadgeCount(QVRequestManager::kAccepted, static_cast<int>(m_requestWord));
        } else {
          QVPage* top = QVPageManager::getInstance()->getTopPage();
          if (!top || top->getPageId() != kHomePage) onResume();
        }
        break;
      }
      case QVRequestManager::kNotAccepted:
      case QVRequestManager::kFailed:
      case QVRequestManager::kImageStep:
        // These end the request without a count and leave g_badgeCountReceived unchanged.
        requests->clearListener();
        hideLoading();
        break;
      case QVRequestManager::kCancelled:
        hideLoading();
        requests->clearListener();
        // A cancel clears the received mark, so the next unforced request sends again.
        g_badgeCountReceived = 0;
        break;
      default:
        hideLoading();
        break;
    }
  }
  // The base sees every event, whether or not the count handling took it.
  QVPage::onRequestEvent(event, context);
}

// ---- the search-bar page ------------------------------------------------------------------------------------

QVSearchBarPage::QVSearchBarPage() = default;
QVSearchBarPage::~QVSearchBarPage() = default;

void QVSearchBarPage::onCreate() {
  // The search bar and the top menu go into the content pane before QVCommonPage::onCreate builds
  // the header and the badge.
  buildSearchBar();
  if (g_buildTopMenu == 1) buildTopMenu();
  g_buildTopMenu = 1;
  QVCommonPage::onCreate();
}

void QVSearchBarPage::onPause() {
  // Leaving the page empties the field, so a return shows no earlier word.
  if (!m_searchField.isNull()) m_searchField->setText(TString(""));
  QVPage::onPause();
}

void QVSearchBarPage::buildSearchBar() {
  TContainer* pane = contentChild(getRootWindow(), 0);
  if (!pane) return;
  // The band holding the bars takes touches whatever the screen's file says of it.
  pane->setFocusable(true);
  TResourceReader* pool = getResourcePool();
  // The bar fills the top 84 pixels of the pane. buildTopMenu places its band just below, at y 84.
  TContainer* bar = addContainer(pane, 0, 0, 480, 84, poolImage(pool, kSearchBarImage));

  TObjectRef<TImageLabel> logo(new TImageLabel());
  logo->setTag(kLogo);
  // A component takes touches only when it can take the focus.
  logo->setFocusable(true);
  showImage(logo.get(), poolImage(pool, kLogoImage));
  logo->setBounds(20, 10, 144, 60);
  bar->add(logo.get());

  m_searchField = new TTextField();
  m_searchField->setTag(kSearchField);
  m_searchField->setFocusable(true);
  setLook(m_searchField.get(), pool, kSearchFieldLook);
  // At most kSearchFieldMax (20) characters can be typed.
  m_searchField->setMaxLength(kSearchFieldMax);
  m_searchField->setBounds(186, 14, 286, 51);
  bar->add(m_searchField.get());

  TObjectRef<TButton> button(new TButton());
  button->setTag(kSearchBarButton);
  button->setFocusable(true);
  // Each image is set only when the pool has it: false gives the normal image and true the focused
  // one.
  if (TImage* image = poolImage(pool, kSearchButtonImage)) button->setImage(image, false, false);
  if (TImage* image = poolImage(pool, kSearchButtonFocused)) button->setImage(image, true, false);
  // The skin paints the button's focused and focusable states.
  for (int state : {TComponent::BG_FOCUSED, TComponent::BG_FOCUSABLE}) {
    TObjectRef<TBackground> background(new TBackground());
    background->setType(4);
    button->setBackground(background.get(), state);
  }
  button->setBounds(424, 14, 58, 54);
  bar->add(button.get());
}

void QVSearchBarPage::buildTopMenu() {
  TContainer* pane = contentChild(getRootWindow(), 0);
  if (!pane) return;
  TResourceReader* pool = getResourcePool();
  TContainer* menu = addContainer(pane, 0, 84, 480, 66, poolImage(pool, kTopMenuImage));
  for (const MenuButton& b : kMenuButtons) addButton(menu, pool, b.tag, b.look, b.x, 0, 64, 64);
  // Without a ranking page, or with an id that matches no button, no button shows a selected
  // image.
  auto* ranking = dynamic_cast<QVGameApp*>(QVPageManager::getInstance()->getPage(kCatalogueRanking));
  m_selectedMenuId = ranking ? ranking->getTopMenuId() : -1;
  const MenuButton* selected = menuButton(m_selectedMenuId);
  if (!selected) return;
  // The selected image is applied only when the component found by the tag is a TImageLabel.
  if (auto* button = dynamic_cast<TImageLabel*>(menu->findComponentByTag(selected->tag)))
    showImage(button, poolImage(pool, selected->selectedImage));
}

bool QVSearchBarPage::onTopMenuEvent(TEvent* event) {
  // A null event or a missing source component does nothing and gives false.
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  QVPageManager* pages = QVPageManager::getInstance();
  int tag = source->getTag();
  if (tag == kSearchBarButton) {
    search();
  } else if (const MenuButton* b = menuButton(tag)) {
    m_selectedMenuId = tag;
    pages->backToRoot(0);
    if (auto* ranking = dynamic_cast<QVGameApp*>(pages->getPage(kCatalogueRanking))) ranking->setMenu(b->menu);
    pages->openPage(kCatalogueRanking);
  } else if (tag == kLogo) {
    QVPage* top = pages->getTopPage();
    if (top && top->getPageId() != kHomePage) pages->backToRoot(1);
  }
  return false;
}

bool QVSearchBarPage::onSearchSubmit(TEvent*) {
  // Returns true whenever a field exists, even when search only shows the no-word popup.
  if (m_searchField.isNull()) return false;
  search();
  return true;
}

void QVSearchBarPage::search() {
  if (m_searchField.isNull()) return;
  // Trimmed, so a word of only spaces counts as empty.
  TString text = m_searchField->getText().trim();
  QVPageManager* pages = QVPageManager::getInstance();
  if (text.isEmpty()) {
    // An empty word shows the no-word popup and clears the field, and no page changes.
    showMessage(kPopupNoSearchWord, 1, TString(qv_texts::kNoSearchWord), this, true, kNoWordCloseMs, false,
                kNoWordDelayMs);
    m_searchField->setText(TString(""));
  } else if (std::strcmp(text.c_str(), kDeveloperCode) == 0) {
    pages->backToRoot(0);
    pages->replacePage(kDeveloperIndex);
  } else {
    pages->backToRoot(0);
    // When the result page exists it gets category 0 and the keyword before it opens. openPage
    // runs even when the cast fails.
    if (auto* result = dynamic_cast<QVSearchResponse*>(pages->getPage(kSearchResult))) {
      result->setCategoryIndex(0);
      result->setKeyword(text);
    }
    pages->openPage(kSearchResult);
  }
}

// ---- the download page --------------------------------------------------------------------------------------

QVDownloadPage::QVDownloadPage() : m_launchTimer(new TTimer(true)) { m_launchTimer->setRunnable(this); }

QVDownloadPage::~QVDownloadPage() {
  // A running launch timer is reset, so onTimer cannot reach a destroyed page.
  if (m_launchTimer->isRunning()) m_launchTimer->resetTimer();
  m_launchTimer = nullptr;
  // A reply still on its way must not reach a page that is gone.
  if (m_awaitingReply && QVHttpSession::getInstance()->resultTarget() == this) QVHttpSession::getInstance()->cancel();
}

QVHttpSession* QVDownloadPage::beginRequest(int kind, int sentCode) {
  // The pending mark set here is what lets onDescriptorResult treat the reply as expected; with 0
  // it reports kUnexpectedReply.
  m_launchPending = 1;
  m_requestKind = kind;
  // The subclass hears the sent event before the earlier session request is cancelled and the new
  // one goes out.
  onDownloadEvent(sentCode, kind);
  QVHttpSession* session = QVHttpSession::getInstance();
  session->cancel();
  m_awaitingReply = true;
  return session;
}

// A request whose values do not fit its URL is never sent: that counts as a missing reply.
void QVDownloadPage::requestDescriptor(const QVProductInfo* product, const char* text) {
  if (!beginRequest(kDescriptorRequest, kDescriptorSent)->requestPurchaseDescriptor(product, this, text))
    onDescriptorResult(nullptr, QVSESSION_REFUSED);
}

void QVDownloadPage::requestProvisioning(const char* text) {
  // Same path as requestDescriptor: a refused send reaches onDescriptorResult with null data,
  // which reports kNoReply.
  if (!beginRequest(kProvisioningRequest, kProvisioningSent)->requestProvisioning(text, this, nullptr))
    onDescriptorResult(nullptr, QVSESSION_REFUSED);
}

void QVDownloadPage::onHttpResult(const unsigned char* data, int length, int error, void*) {
  // A non-zero error passes null data, so onDescriptorResult reports kNoReply whatever the error's
  // value.
  onDescriptorResult(error != 0 ? nullptr : data, error != 0 ? error : length);
}

void QVDownloadPage::onDescriptorResult(const unsigned char* data, int length) {
  // Cancelling and clearing m_awaitingReply first means the destructor will not cancel again for
  // this request.
  QVHttpSession::getInstance()->cancel();
  m_awaitingReply = false;
  int kind = m_requestKind;
  // A pending word of 0, which setLaunchPending can set, reports the reply as unexpected and keeps
  // the stored URL untouched.
  if (m_launchPending == 0) {
    onDownloadEvent(kUnexpectedReply, kind);
    return;
  }
  std::memset(g_descriptorUrl, 0, sizeof g_descriptorUrl);
  if (!data || length <= 0) {
    onDownloadEvent(kNoReply, kind);
    return;
  }
  // The length is updated through the pointer. A reply of nothing but line breaks is reported as
  // no reply.
  const char* start = QVUtil::skipLeadingLineBreaks(reinterpret_cast<const char*>(data), &length);
  if (length <= 0) {
    onDownloadEvent(kNoReply, kind);
    return;
  }
  // Copied into a std::string so the text the QVUtil calls get is zero-terminated, which the reply
  // data need not be.
  std::string text(start, static_cast<size_t>(length));
  QVUtil::makeInfoFolder();
  // A provisioning reply is saved whole and judged only by isCodeOk. No URL is taken from it.
  if (kind == kProvisioningRequest) {
    QVUtil::writeTextFile(kProvisioningFile, text.c_str());
    onDownloadEvent(QVUtil::isCodeOk(text.c_str()) ? kProvisioningOk : kProvisioningRefused, kind);
    return;
  }
  QVUtil::writeTextFile(kDescriptorFile, text.c_str());
  const char* url = QVUtil::extractDdUrl(text.c_str());
  // A URL longer than the page keeps is no URL: a cut one would fetch something else.
  if (!url || std::strlen(url) >= sizeof g_descriptorUrl) {
    onDownloadEvent(kNoDescriptorUrl, kind);
    return;
  }
  // The check above guarantees the copy fits: a 255-character URL plus its terminator fills all
  // 256 bytes, while 256 characters are refused.
  std::memcpy(g_descriptorUrl, url, std::strlen(url) + 1);
  QVUtil::writeTextFile(kDescriptorUrlFile, g_descriptorUrl);
  // Read when the reply arrives and kept for the launch. Before any reply the value is kCellular.
  m_networkKind = QVLStd_getNetworkKind();
  onDownloadEvent(kDescriptorUrl, kind);
}

int QVDownloadPage::startDownloaderLaunch() {
  setMessageOption(false);
  applyMessageOption();
  // Started between turning the message option off and back on. The method returns 0 whatever the
  // timer does.
  m_launchTimer->setTimer(kLaunchDelayMs, nullptr);
  setMessageOption(true);
  return 0;
}

// The destructor makes the same check before resetting the timer.
bool QVDownloadPage::isLaunchScheduled() const { return m_launchTimer->isRunning(); }

void QVDownloadPage::onTimer(void*) { onLaunchTimer(); }

void QVDownloadPage::onLaunchTimer() {
  // Not while another program covers the store; the screen schedules the launch again.
  QVScreenHost* host = QVScreenHost::get();
  // In the background the firing is spent with no launch and no event, and the message stays
  // shown.
  if (!host || !host->isForeground()) return;
  // Launches with the URL and network kind of the last descriptor reply. A return of 0 is reported
  // as started, anything else as failed.
  int rc = QVLStd_launchDownloader(g_descriptorUrl, m_networkKind, 0);
  // The message is hidden whatever the launch returned.
  hideMessage();
  onDownloadEvent(rc == 0 ? kDownloaderStarted : kDownloaderFailed, m_requestKind);
}
