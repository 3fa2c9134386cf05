/*
 * A developer test panel: each button, matched by tag in QVTest::kPackage, opens another developer
 * page, starts the content downloader with a descriptor address, shows a loading indicator or the
 * free memory, packs or unpacks the resource files, clears the image cache, or runs a repaint
 * test. Home and back close this page; my page and search open pages 15 and 9.
 */
#include "qv_test.h"

#include <climits>

#include "jeppl_system.h"
#include "qv_developer_keys.h"
#include "qv_event_table.h"
#include "qv_image_cache.h"
#include "qv_page_manager.h"
#include "qv_resource_pack.h"
#include "qvlstd.h"
#include "qvlstd_settings.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_application.h"
#include "t_image.h"
#include "t_label.h"

namespace qvtest {

constexpr int kPool = 118;
constexpr int kImageLabel = 0x13;
constexpr int kPoolImage = 0x13;
// Times the image label and root window are repainted before one application-wide repaint of dirty
// areas.
constexpr int kRepaints = 10;
constexpr int kLoadingMs = 1500;
// 3274 lies in the 3260–3274 range the event table routes to onMessageResult.
constexpr int kMemoryPopup = 3274;
constexpr int kMemoryPopupStyle = 3;
constexpr int kContentsDownload = 0;
// The buttons and what they do.
enum Button {
  kDownload1 = 0x04,
  kDownload2 = 0x05,
  kHttpPage = 0x07,
  kLoading = 0x08,
  kServerPage = 0x09,
  kInformationPage = 0x0a,
  kFreeMemory = 0x0c,
  kPack = 0x0d,
  kUnpack = 0x0e,
  kClearCache = 0x0f,
  kLeakPage = 0x10,
  kRepaint = 0x3e8,
};

int ownId(int local) { return QVPage::resourceId(QVTest::kPackage, local); }

void open(int page) { QVPageManager::getInstance()->openPage(page); }

}  // namespace qvtest


QVTest::QVTest() { setResource("resources/QVTest.res", kPackage); }
QVTest::~QVTest() = default;

const TEventMapEntry* QVTest::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed),
                                              QV_HEADER_ENTRIES, qvEntry(&QVTest::onEvent, -1, kQVAction),
                                              qvTableEnd()};
  return kTable;
}

void QVTest::onCreate() {
  if (TWindow* root = getRootWindow())
    m_imageLabel = dynamic_cast<TImageLabel*>(root->findComponentByTag(qvtest::ownId(qvtest::kImageLabel)));
  qv_developer::showKeyPictures(getRootWindow());
  QVCommonPage::onCreate();
}

bool QVTest::onHomeButton(TEvent*) {
  QVPageManager::getInstance()->closePage(1);
  return true;
}

bool QVTest::onMyPageButton(TEvent*) {
  qvtest::open(15);
  return true;
}

bool QVTest::onSearchButton(TEvent*) {
  // Page 9 opens on every model, unlike the developer pages, which choose by QVUtil::isSsmModel.
  qvtest::open(9);
  return true;
}

bool QVTest::onBackButton(TEvent*) {
  QVPageManager::getInstance()->closePage(1);
  return true;
}

bool QVTest::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  const int tag = source->getTag();
  // Each button's local id is qualified with the screen package before it is compared with the
  // tag.
  auto is = [tag](int local) { return tag == qvtest::ownId(local); };
  char url[kUrlSize];
  if (is(qvtest::kDownload1) || is(qvtest::kDownload2)) {
    // Download 1 reads descriptor 0 and download 2 descriptor 1.
    getDescriptorUrl(is(qvtest::kDownload1) ? 0 : 1, url, sizeof url);
    QVLStd_launchDownloader(url, QVLStd_getNetworkKind(), qvtest::kContentsDownload);
  } else if (is(qvtest::kHttpPage)) {
    qvtest::open(31);
  } else if (is(qvtest::kLoading)) {
    showLoading(qvtest::kLoadingMs);
  } else if (is(qvtest::kServerPage)) {
    qvtest::open(33);
  } else if (is(qvtest::kInformationPage)) {
    qvtest::open(34);
  } else if (is(qvtest::kFreeMemory)) {
    showFreeMemory();
  } else if (is(qvtest::kPack)) {
    packResources();
  } else if (is(qvtest::kUnpack)) {
    unpackResources();
  } else if (is(qvtest::kClearCache)) {
    QVImageCache::getInstance()->clear();
  } else if (is(qvtest::kLeakPage)) {
    qvtest::open(36);
  } else if (is(qvtest::kRepaint)) {
    repaintTest();
  }
  return false;
}

void QVTest::getDescriptorUrl(int which, char* out, int size) {
  // Any index other than 1 becomes 0; e.g. 5 reads descriptor 0.
  which = which == 1 ? 1 : 0;
  // Only a plain-HTTP address in one word reaches the downloader's command line.
  if (QVLStd_readStoreSetting(kDescriptorSettings[which], out, size) && QVUtil::isHttpUrl(out) &&
      !QVLStd_strstr(out, " "))
    return;
  // When the setting cannot be read, is not an HTTP address or holds a space, the default replaces
  // whatever was read.
  QVLStd_copyText(out, static_cast<size_t>(size), kDescriptorDefaults[which]);
}

void QVTest::packResources() { QVResourcePack::pack(); }
// The unpack's byte count or status is returned, but onEvent ignores it.
int QVTest::unpackResources() { return QVResourcePack::unpack(); }

void QVTest::repaintTest() {
  // Without the image label the test does nothing, not even the window repaints.
  if (m_imageLabel.isNull()) return;
  if (TResourceReader* pool = getResourcePool()) {
    TObjectRef<TImage> image = pool->getImage(resourceId(qvtest::kPool, qvtest::kPoolImage), true, -1, -1);
    // Without a resource pool the label keeps its image, but the repaints still run.
    m_imageLabel->setImage(image.get(), true, false);
  }
  for (int i = 0; i < qvtest::kRepaints; ++i) {
    m_imageLabel->repaint();
    if (TWindow* root = getRootWindow()) root->repaint();
  }
  if (TApplication* application = JEPPL_getCurrentAppAddress()) application->repaintDirty();
}

void QVTest::showFreeMemory() {
  uint32_t available = QVLStd_getAvailableMemory();
  char text[64];
  QVLStd_snprintf(text, sizeof text, "Heap Memory \n %s",
                  QVUtil::formatNumber(available > INT_MAX ? INT_MAX : static_cast<int>(available)));
  showMessage(qvtest::kMemoryPopup, qvtest::kMemoryPopupStyle, TString(text), this, false, 0, false, 0);
}
