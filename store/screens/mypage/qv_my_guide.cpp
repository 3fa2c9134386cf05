// The store guide. Every opening builds the window anew, so the guide always
// starts on tab 0, entry 0, at the top of every pane; the information lines
// wait for the count badge, whose reply shows the page again.
#include "qv_my_guide.h"

#include <climits>

#include "component_ui.h"
#include "qv_event_table.h"
#include "qv_guide_texts.h"
#include "qv_header_actions.h"
#include "qv_image_cache.h"
#include "qvlstd.h"
#include "qvlstd_settings.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_image.h"
#include "t_label.h"
#include "t_scroll_pane.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace my_guide {

// Tags and image ids are built by QVPage::resourceId from a package number and a local number.
// kOwn is the package the constructor passes to setResource, so ownId gives this screen's tags.
// kPool is a second package, whose looks restyleLabels also reads.
constexpr int kOwn = 126;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kContent = ownId(0x02);
constexpr int kEndStore = ownId(0x03);
// The four per-tab tables (tab buttons, pages, panes and title images) are indexed by the same tab
// number t. A tab's button, page, pane and title image must therefore sit at the same position in
// each table.
constexpr int kTabButtons[QVMyGuide::kTabs] = {ownId(0x06), ownId(0x07), ownId(0x08), ownId(0x2A)};
constexpr int kTitleLabel = ownId(0x09);
constexpr int kIndexBar = ownId(0x0A);
constexpr int kPages[QVMyGuide::kTabs] = {ownId(0x0B), ownId(0x0C), ownId(0x0D), ownId(0x2B)};
constexpr int kPanes[QVMyGuide::kTabs] = {ownId(0x0E), ownId(0x15), ownId(0x21), ownId(0x2C)};
// onCreate makes this component visible once, after the labels have been restyled.
constexpr int kShownAtCreation = ownId(0x24);
constexpr int kVersionLabel = ownId(0x28);
constexpr int kBuildDateLabel = ownId(0x3F);
constexpr int kModelLabel = ownId(0x40);
constexpr int kUpgrade = ownId(0x2E);
constexpr int kUpgradeNotice = ownId(0x53);
// Entry e of the index pairs with kIndexSelected[e], kIndexNormal[e] and
// QVMyGuide::kIndexOffsets[e]. All four tables must keep the same order.
constexpr int kIndexButtons[QVMyGuide::kIndexEntries] = {ownId(0x59), ownId(0x5A), ownId(0x5B), ownId(0x5C),
                                                         ownId(0x5D)};
// Images of the screen's package.
constexpr int kTitleImages[QVMyGuide::kTabs] = {ownId(0x2D), ownId(0x0A), ownId(0x0B), ownId(0x0C)};
// getIndexImage picks from these two tables. The entry equal to m_guideIndex takes the selected
// picture; every other entry takes the normal one.
constexpr int kIndexSelected[QVMyGuide::kIndexEntries] = {ownId(0x1A), ownId(0x1C), ownId(0x1E), ownId(0x20),
                                                          ownId(0x22)};
constexpr int kIndexNormal[QVMyGuide::kIndexEntries] = {ownId(0x19), ownId(0x1B), ownId(0x1D), ownId(0x1F),
                                                        ownId(0x21)};

// The labels restyled at creation, by the style they take.
constexpr int kTextStyle = poolId(0x0E);
// kHeadStyle is read from the pool package, while kOwnStyle is read from the screen's own package.
constexpr int kHeadStyle = poolId(0x53);
constexpr int kOwnStyle = ownId(0x10);
// These lists hold local numbers, not full tags; restyleLabels passes each through ownId. The
// style itself may come from the pool package. sizeof gives 17 labels here, 11 in the heading list
// and 3 in the own list.
constexpr int kTextStyled[] = {0x10, 0x31, 0x32, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B,
                               0x3D, 0x3E, 0x4B, 0x4E, 0x51, 0x52, 0x53};
constexpr int kHeadStyled[] = {0x13, 0x16, 0x2D, 0x33, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x64, 0x66};
constexpr int kOwnStyled[] = {0x12, 0x20, 0x26};

// The information lines' places on the LGF5 handset (x, y, width, height), 20 pixels apart.
constexpr int kLgf5LineX = 7, kLgf5LineY = 13, kLgf5LineGap = 20, kLgf5LineW = 200, kLgf5LineH = 17;

// The upgrade popup's tag lies inside the 3260 to 3281 range. The event table sends that range to
// onMessageResult when the popup closes.
constexpr int kUpgradePopup = 3274;
// The mobile web site's address in the upgrade notice: a store setting beside the endpoints.
constexpr const char* kMobileWebSetting = "MobileWebAddress";
// This value is used when the store setting cannot be read or is empty.
constexpr const char* kDefaultMobileWeb = "m.kivostore.example";

// The image shown whether the label has focus or not.
void showImage(TImageLabel* label, TImage* image) {
  // Labels that were not found, or were not image labels, arrive as null and are skipped.
  if (!label) return;
  label->setImage(image, false, false);
  label->setImage(image, true, false);
  label->repaint();
}

}  // namespace my_guide

// Registering the file under kOwn is what lets every ownId tag and image id resolve against it.
QVMyGuide::QVMyGuide() { setResource("resources/QVMyGuide.res", my_guide::kOwn); }

QVMyGuide::~QVMyGuide() = default;

const TEventMapEntry* QVMyGuide::getEventMap() {
  // Any action goes to onEvent, whatever its tag. Closings of popups tagged 3260 to 3281 go to the
  // base's onMessageResult. The header buttons come from the shared entries.
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVMyGuide::onEvent, -1, -1, kQVAction),
                                              qvEntry(&QVPage::onMessageResult, 3260, 3281, kQVPopupClosed),
                                              QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVMyGuide::onCreate() {
  // Each lookup is cast to the expected class, so a missing or differently typed component leaves
  // a null reference. Later uses check isNull or null before touching it.
  TWindow* root = getRootWindow();
  TResourceReader* reader = getResourcePool();
  if (root) {
    m_content = dynamic_cast<TContainer*>(root->findComponentByTag(my_guide::kContent));
    m_indexBar = dynamic_cast<TContainer*>(root->findComponentByTag(my_guide::kIndexBar));
    m_titleLabel = dynamic_cast<TImageLabel*>(root->findComponentByTag(my_guide::kTitleLabel));
    for (int t = 0; t < kTabs; ++t) {
      m_panes[t] = dynamic_cast<TScrollPane*>(root->findComponentByTag(my_guide::kPanes[t]));
      m_pages[t] = dynamic_cast<TContainer*>(root->findComponentByTag(my_guide::kPages[t]));
    }
    for (int e = 0; e < kIndexEntries; ++e)
      m_indexButtons[e] = dynamic_cast<TImageLabel*>(root->findComponentByTag(my_guide::kIndexButtons[e]));
  }
  if (reader) {
    // The images are read each time the window is built. A missing image leaves a null reference
    // that showImage passes on as null.
    for (int t = 0; t < kTabs; ++t) m_titleImages[t] = reader->getImage(my_guide::kTitleImages[t], true, -1, -1);
    for (int e = 0; e < kIndexEntries; ++e) {
      m_indexSelected[e] = reader->getImage(my_guide::kIndexSelected[e], true, -1, -1);
      m_indexNormal[e] = reader->getImage(my_guide::kIndexNormal[e], true, -1, -1);
    }
  }
  // restyleLabels does its own lookups, so it works even where none of the fields above were
  // found.
  restyleLabels();
  if (root) {
    if (TComponent* shown = root->findComponentByTag(my_guide::kShownAtCreation)) shown->setVisible(true);
    if (auto* notice = dynamic_cast<TLabel*>(root->findComponentByTag(my_guide::kUpgradeNotice))) {
      // The address comes from the store setting. If reading fails or gives an empty string, the
      // default is copied in instead. The notice text is start, address and end joined into 512
      // bytes, which QVLStd_snprintf truncates if longer.
      char address[128];
      if (!QVLStd_readStoreSetting(my_guide::kMobileWebSetting, address, sizeof address) || !address[0])
        QVLStd_copyText(address, sizeof address, my_guide::kDefaultMobileWeb);
      char text[512];
      QVLStd_snprintf(text, sizeof text, "%s%s%s", qv_guide_texts::kUpgradeStart, address, qv_guide_texts::kUpgradeEnd);
      notice->setText(TString(text));
    }
    // The selected tab is marked by making its button unfocusable, so tab 0 starts selected.
    // pressTab keeps the same rule.
    for (int t = 0; t < kTabs; ++t)
      if (TComponent* tab = root->findComponentByTag(my_guide::kTabButtons[t])) tab->setFocusable(t != 0);
  }
  // A touch goes to the child under it in child order, not to the focused child first.
  if (!m_content.isNull()) m_content->setPlainChildOrder(true);
  // The base runs last, after the components, images and looks are all in place.
  QVCommonPage::onCreate();
}

// The lambda fetches one look per style and gives it to every label of the list that exists. If
// the look cannot be read, that whole group keeps its file style.
void QVMyGuide::restyleLabels() {
  TWindow* root = getRootWindow();
  TResourceReader* reader = getResourcePool();
  if (!root || !reader) return;
  auto restyle = [&](const int* locals, size_t count, int style) {
    TComponentUi* look = reader->getComponentUi(style, true, nullptr);
    if (!look) return;
    for (size_t i = 0; i < count; ++i)
      if (TComponent* label = root->findComponentByTag(my_guide::ownId(locals[i]))) label->setComponentUi(look, true);
  };
  restyle(my_guide::kTextStyled, sizeof my_guide::kTextStyled / sizeof(int), my_guide::kTextStyle);
  restyle(my_guide::kHeadStyled, sizeof my_guide::kHeadStyled / sizeof(int), my_guide::kHeadStyle);
  restyle(my_guide::kOwnStyled, sizeof my_guide::kOwnStyled / sizeof(int), my_guide::kOwnStyle);
}

void QVMyGuide::onResume() {
  // Every showing starts on tab 0 with entry 0 and only page 0 visible. Content stays unfocusable
  // until the badge count is known.
  m_guideTab = 0;
  m_guideIndex = 0;
  for (int t = 0; t < kTabs; ++t)
    if (!m_pages[t].isNull()) m_pages[t]->setVisible(t == 0);
  if (!m_content.isNull()) m_content->setFocusable(false);
  // Without the count the request is under way; its reply shows the page again.
  if (!requestBadgeCount(false)) return;
  if (!m_content.isNull()) m_content->setFocusable(true);
  // The information lines are filled only once the count is known, just before the base's
  // onResume.
  showInformation();
  QVCommonPage::onResume();
}

void QVMyGuide::onClose() { QVCommonPage::onClose(); }

// The base is named explicitly, so QVPage::onPause runs directly and skips any QVCommonPage
// override.
void QVMyGuide::onPause() { QVPage::onPause(); }

bool QVMyGuide::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVMyGuide::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVMyGuide::onSearchButton(TEvent*) { return qv_header::goSearch(); }

bool QVMyGuide::onBackButton(TEvent*) {
  // Back closes this page through the page manager and reports the key as handled.
  QVPageManager::getInstance()->closePage(1);
  return true;
}

// ---- the information lines ------------------------------------------------------------------------------------

void QVMyGuide::showInformation() {
  TWindow* root = getRootWindow();
  if (!root) return;
  TLabel* lines[3] = {dynamic_cast<TLabel*>(root->findComponentByTag(my_guide::kVersionLabel)),
                      dynamic_cast<TLabel*>(root->findComponentByTag(my_guide::kBuildDateLabel)),
                      dynamic_cast<TLabel*>(root->findComponentByTag(my_guide::kModelLabel))};
  char version[128];
  // A non-zero return from the package query means failure, so the version is left empty instead
  // of holding stale bytes.
  if (QVLStd_getPackageInfo("PACKAGE_VER", version, sizeof version) != 0) version[0] = 0;
  const long long estimate = QVImageCache::getInstance()->estimate();
  // The cache estimate is a long long clamped for formatSize. For example, 3,000,000,000 bytes
  // becomes 2,147,483,647.
  const int size = estimate > INT_MAX ? INT_MAX : static_cast<int>(estimate);
  char text[3][256];
  QVLStd_snprintf(text[0], sizeof text[0], qv_guide_texts::kVersionLine, version, QVUtil::formatSize(size));
  QVLStd_copyText(text[1], sizeof text[1], qv_guide_texts::kBuildDateLine);
  char phone[64];
  const char* number = QVUtil::getPhoneNumber();
  // A null phone number or model code becomes an empty string, so the format never receives null.
  QVLStd_copyText(phone, sizeof phone, number ? number : "");
  const char* model = QVUtil::getModelCode();
  QVLStd_snprintf(text[2], sizeof text[2], qv_guide_texts::kModelLine, phone, model ? model : "");
  TResourceReader* reader = getResourcePool();
  TComponentUi* look = reader ? reader->getComponentUi(my_guide::kTextStyle, true, nullptr) : nullptr;
  // On the LGF5 handset the three lines are moved to x 7 at y 13, 33 and 53, each 200 by 17. On
  // other handsets the file's places stay.
  const bool lgf5 = QVLStd_getDeviceModelId() == kLgf5ModelId;
  for (int i = 0; i < 3; ++i) {
    if (!lines[i]) continue;
    if (look) lines[i]->setComponentUi(look, true);
    lines[i]->setText(TString(text[i]));
    if (lgf5)
      lines[i]->setBounds(my_guide::kLgf5LineX, my_guide::kLgf5LineY + my_guide::kLgf5LineGap * i, my_guide::kLgf5LineW,
                          my_guide::kLgf5LineH);
    lines[i]->repaint();
  }
}

// ---- tabs and index -------------------------------------------------------------------------------------------

bool QVMyGuide::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  // The tag decides the action: a tab button, then an index button, then upgrade, then end store.
  // Every path returns false.
  const int tag = source->getTag();
  for (int t = 0; t < kTabs; ++t)
    if (tag == my_guide::kTabButtons[t]) {
      pressTab(t);
      return false;
    }
  for (int e = 0; e < kIndexEntries; ++e)
    if (tag == my_guide::kIndexButtons[e]) {
      pressIndex(e);
      return false;
    }
  if (tag == my_guide::kUpgrade)
    showMessage(my_guide::kUpgradePopup, 1, TString(qv_guide_texts::kNoWirelessUpgrade), this, false, 0, false, 0);
  else if (tag == my_guide::kEndStore)
    qv_header::endStore();
  return false;
}

void QVMyGuide::pressTab(int tab) {
  // Out-of-range tabs are ignored. The buttons' focusability is refreshed even when the current
  // tab is pressed again.
  if (tab < 0 || tab >= kTabs) return;
  if (TWindow* root = getRootWindow())
    for (int t = 0; t < kTabs; ++t)
      if (TComponent* button = root->findComponentByTag(my_guide::kTabButtons[t])) button->setFocusable(t != tab);
  // Pressing the shown tab again returns here, so its pane keeps its scroll position. Returning to
  // tab 0 resets the index to entry 0, matching the images showTab draws.
  if (tab == m_guideTab) return;
  m_guideTab = tab;
  if (tab == 0) m_guideIndex = 0;
  showTab();
}

void QVMyGuide::showTab() {
  for (int t = 0; t < kTabs; ++t)
    if (!m_pages[t].isNull()) m_pages[t]->setVisible(t == m_guideTab);
  // The title label shows the current tab's picture. On tab 0 the index images are redrawn with
  // entry 0 selected, and the current pane is scrolled back to its top.
  my_guide::showImage(m_titleLabel.get(), m_titleImages[m_guideTab].get());
  if (m_guideTab == 0)
    for (int e = 0; e < kIndexEntries; ++e)
      my_guide::showImage(m_indexButtons[e].get(), getIndexImage(e, e == 0));
  if (!m_panes[m_guideTab].isNull()) m_panes[m_guideTab]->setScrollPosition(CJepPoint(0, 0));
  if (!m_content.isNull()) m_content->repaint();
}

void QVMyGuide::pressIndex(int entry) {
  if (entry < 0 || entry >= kIndexEntries) return;
  // Pressing the selected entry again skips the image redraw but still scrolls, which brings tab
  // 0's pane back to that entry.
  if (entry != m_guideIndex) {
    m_guideIndex = entry;
    showIndex();
  }
  scrollToIndex();
}

void QVMyGuide::showIndex() {
  for (int e = 0; e < kIndexEntries; ++e)
    my_guide::showImage(m_indexButtons[e].get(), getIndexImage(e, e == m_guideIndex));
  if (!m_indexBar.isNull()) m_indexBar->repaint();
}

void QVMyGuide::scrollToIndex() {
  // For example, entry 2 scrolls tab 0's pane to y 772. Entry 0 scrolls it to the top.
  if (!m_panes[0].isNull()) m_panes[0]->setScrollPosition(CJepPoint(0, kIndexOffsets[m_guideIndex]));
  if (!m_content.isNull()) m_content->repaint();
}
