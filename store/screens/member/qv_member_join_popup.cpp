// The joined notice: OK follows the launch target the store was started with
// (search, product or update), else returns to the home screen.
#include "qv_member_join_popup.h"

#include "qv_event_table.h"
#include "qv_main.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_screen_host.h"
#include "qv_search_response.h"
#include "qvlstd.h"
#include "qvutil.h"

namespace member_join_popup {

constexpr int kOwn = 123;
constexpr int kEndStore = QVPage::resourceId(kOwn, 0x03);
constexpr int kOk = QVPage::resourceId(kOwn, 0x08);
constexpr int kHomePage = 1;
constexpr int kProductPage = 5;
constexpr int kSearchPage = 10;
constexpr int kJoinedPage = 13;
constexpr int kUpdatePage = 15;
// The longest product id that fits QVItemInfo::m_id with one byte kept for the terminating null;
// for example, a 16-byte field allows 15 characters.
constexpr size_t kMaxProductId = sizeof(QVItemInfo::m_id) - 1;

QVPageManager* pages() { return QVPageManager::getInstance(); }

// Returns an empty string when there is no host or when index is at or past the launch argument
// count.
TString argument(int index) {
  QVScreenHost* host = QVScreenHost::get();
  return host && index < host->getLaunchArgumentCount() ? host->getLaunchArgument(index) : TString();
}

// Copies the host's launch arguments into an argv-style array for QVUtil::getLaunchTarget. The
// TString copies are kept until after the call because argv points into their buffers. With no
// host or no arguments, an empty list is passed.
int launchTarget() {
  QVScreenHost* host = QVScreenHost::get();
  const int count = host ? host->getLaunchArgumentCount() : 0;
  if (count <= 0) return QVUtil::getLaunchTarget(0, nullptr);
  TString* texts = new TString[count];
  const char** argv = new const char*[count];
  for (int i = 0; i < count; ++i) {
    texts[i] = host->getLaunchArgument(i);
    argv[i] = texts[i].c_str();
  }
  const int target = QVUtil::getLaunchTarget(count, argv);
  delete[] argv;
  delete[] texts;
  return target;
}

// Clears the home page's stored launch target so it is not followed a second time; nothing happens
// if page 1 is not a QVMain.
void clearHomeTarget() {
  if (auto* home = dynamic_cast<QVMain*>(pages()->getPage(kHomePage))) home->clearLaunchTarget();
}

}  // namespace member_join_popup

namespace mjp = member_join_popup;

QVMemberJoinPopup::QVMemberJoinPopup() { setResource("resources/QVMemberJoinPopup.res", mjp::kOwn); }
// This page object owns m_launchItem, so it is deleted together with the object.
QVMemberJoinPopup::~QVMemberJoinPopup() { releaseLaunchItem(); }

const TEventMapEntry* QVMemberJoinPopup::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVMemberJoinPopup::onAction, -1, -1, kQVAction),
                                              qvTableEnd()};
  return kTable;
}

void QVMemberJoinPopup::onResume() {}

void QVMemberJoinPopup::releaseLaunchItem() {
  delete m_launchItem;
  m_launchItem = nullptr;
}

// The end tag shuts the host down and OK follows the launch target; any other tag, or no source,
// does nothing.
bool QVMemberJoinPopup::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  if (source->getTag() == mjp::kEndStore) {
    if (QVScreenHost* host = QVScreenHost::get()) host->shutdown();
  } else if (source->getTag() == mjp::kOk) {
    followLaunchTarget();
  }
  return false;
}

// Runs after this screen has closed: nothing of this object is touched once it has.
void QVMemberJoinPopup::followLaunchTarget() {
  QVPageManager* manager = mjp::pages();
  switch (mjp::launchTarget()) {
    // Search: launch argument 2 is the category index and argument 3 is the keyword, and both are
    // written into page 10 before it opens.
    case QVMain::kLaunchSearch: {
      mjp::clearHomeTarget();
      manager->closePage(0);
      // The index comes from outside: one outside the categories searches them all.
      int index = QVLStd_atoi(mjp::argument(2).c_str());
      // For example, "7" parses to 7 and becomes 0, while "3" stays 3; text that is not a number
      // gives whatever QVLStd_atoi returns for it.
      if (index < 0 || index > 4) index = 0;
      if (auto* search = dynamic_cast<QVSearchResponse*>(manager->getPage(mjp::kSearchPage))) {
        search->setCategoryIndex(index);
        search->setKeyword(mjp::argument(3));
      }
      manager->openPage(mjp::kSearchPage);
      return;
    }
    // Product: launch argument 2 is the product id, and argument 3 goes through QVLStd_atoi to
    // become the item's third constructor argument.
    case QVMain::kLaunchProduct: {
      manager->closePage(0);
      mjp::clearHomeTarget();
      TString id = mjp::argument(2);
      // An id longer than a record keeps names no product: nothing opens.
      if (id.length() <= 0 || static_cast<size_t>(id.length()) > mjp::kMaxProductId) return;
      // The item is stored on the object the manager returns for page 13, not through this. Any
      // item that object already held is deleted first, so repeated launches do not pile up items.
      auto* fresh = dynamic_cast<QVMemberJoinPopup*>(manager->getPage(mjp::kJoinedPage));
      if (!fresh) return;
      fresh->releaseLaunchItem();
      fresh->m_launchItem = new QVBannerInfo("test", id.c_str(), QVLStd_atoi(mjp::argument(3).c_str()));
      if (auto* detail = dynamic_cast<QVProductDetail*>(manager->getPage(mjp::kProductPage)))
        detail->setSingleItem(fresh->m_launchItem, "HOME");
      manager->openPage(mjp::kProductPage);
      return;
    }
    // Update: this screen is closed and page 15 is opened, with no arguments read.
    case QVMain::kLaunchUpdate:
      manager->closePage(0);
      manager->openPage(mjp::kUpdatePage);
      return;
    // Any other target, including one found from an empty argument list, goes to backToRoot(1).
    default:
      manager->backToRoot(1);
      return;
  }
}
