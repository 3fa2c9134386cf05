// The data-charge notice. OK first unpacks a resource pack when one waits,
// then stores the "do not show again" choice when the box is checked, and puts
// the home page in this screen's place.
#include "qv_charge_guide.h"

#include "qv_event_table.h"
#include "qv_guide_texts.h"
#include "qv_page_manager.h"
#include "qv_resource_pack.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_check_box.h"
#include "t_image.h"
#include "t_label.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace charge_guide {

constexpr int kOwn = 131;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }

constexpr int kContent = ownId(0x02);
constexpr int kGuideArea = ownId(0x03);
constexpr int kHidden = ownId(0x05);
constexpr int kGuideImage = ownId(0x08);
constexpr int kNetworkLabel = ownId(0x09);
constexpr int kCheckBox = ownId(0x0A);
constexpr int kOk = ownId(0x0B);
constexpr int kCaption = ownId(0x0C);
constexpr int kGuidePicture = ownId(0x13);
// The check box's pictures, unchecked and checked.
constexpr int kUnchecked = ownId(0x14);
constexpr int kChecked = ownId(0x15);

// The network-kind value treated as "no network", checked next to the library's Wi-Fi and cellular
// constants.
constexpr int kNoNetwork = -1;

// Null-tolerant, so components that were not found are simply not placed.
void place(TComponent* c, int x, int y, int w, int h) {
  if (c) c->setBounds(x, y, w, h);
}

}  // namespace charge_guide

QVChargeGuide::QVChargeGuide() { setResource("resources/QVChargeGuide.res", charge_guide::kOwn); }

QVChargeGuide::~QVChargeGuide() = default;

const TEventMapEntry* QVChargeGuide::getEventMap() {
  // Actions go to onEvent. The check box's checked and unchecked events both redraw its picture,
  // and popup results in 3260–3274 go to the base handler.
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVChargeGuide::onEvent, -1, -1, kQVAction),
      qvEntry(&QVChargeGuide::onCheckChanged, charge_guide::kCheckBox, TCheckBox::EV_CHECKED),
      qvEntry(&QVChargeGuide::onCheckChanged, charge_guide::kCheckBox, TCheckBox::EV_UNCHECKED),
      qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed),
      qvTableEnd()};
  return kTable;
}

void QVChargeGuide::onCreate() {
  TWindow* root = getRootWindow();
  if (root) {
    m_guideArea = root->findComponentByTag(charge_guide::kGuideArea);
    m_checkBox = dynamic_cast<TCheckBox*>(root->findComponentByTag(charge_guide::kCheckBox));
    m_okButton = root->findComponentByTag(charge_guide::kOk);
    m_hidden = root->findComponentByTag(charge_guide::kHidden);
    m_guideImage = dynamic_cast<TImageLabel*>(root->findComponentByTag(charge_guide::kGuideImage));
    // The content area is placed at y 84 and is 480 × 576, so it fills the rest of a 480 × 660
    // screen below that offset.
    charge_guide::place(root->findComponentByTag(charge_guide::kContent), 0, 84, 480, 576);
  }
  // These run even without a root: the references are then null and place does nothing.
  charge_guide::place(m_guideArea.get(), 0, 0, 480, 436);
  charge_guide::place(m_checkBox.get(), 0, 380, 65, 48);
  charge_guide::place(m_okButton.get(), 22, 508, 436, 56);
  if (!m_hidden.isNull()) m_hidden->setVisible(false);
  if (!m_guideImage.isNull()) {
    m_guideImage->setVisible(true);
    if (TResourceReader* reader = getResourcePool()) {
      // The guide picture is read from the resource pool each time onCreate runs and is set for
      // the true state only.
      TObjectRef<TImage> guide(reader->getImage(charge_guide::kGuidePicture, true, -1, -1));
      m_guideImage->setImage(guide.get(), true, false);
    }
  }
  showNetworkKind();
  showCheckState();
  QVPage::onCreate();
}

void QVChargeGuide::onClose() { QVPage::onClose(); }

void QVChargeGuide::onPause() { QVPage::onPause(); }

// The label is made visible whatever the kind is; an unknown kind keeps the text from the resource
// file.
void QVChargeGuide::showNetworkKind() {
  TWindow* root = getRootWindow();
  auto* label = root ? dynamic_cast<TLabel*>(root->findComponentByTag(charge_guide::kNetworkLabel)) : nullptr;
  if (!label) return;
  label->setVisible(true);
  switch (QVLStd_getNetworkKind()) {
    case QVLSTD_NET_WIFI:
      label->setText(TString(qv_guide_texts::kNetworkWifi));
      break;
    case QVLSTD_NET_CELLULAR:
      label->setText(TString(qv_guide_texts::kNetworkCellular));
      break;
    case charge_guide::kNoNetwork:
      label->setText(TString(qv_guide_texts::kNetworkNone));
      break;
    default:
      break;  // the resource file's text stands
  }
  label->repaint();
}

void QVChargeGuide::showCheckState() {
  if (m_checkBox.isNull()) return;
  TResourceReader* reader = getResourcePool();
  if (!reader) return;
  const bool checked = m_checkBox->isChecked();
  // The picture matching the current state is read from the pool on every call, and the same
  // picture is set for both values of setImage's second argument.
  TObjectRef<TImage> picture(reader->getImage(checked ? charge_guide::kChecked : charge_guide::kUnchecked, true, -1, -1));
  m_checkBox->setImage(picture.get(), false, false);
  m_checkBox->setImage(picture.get(), true, false);
  m_checkBox->repaint();
}

bool QVChargeGuide::onCheckChanged(TEvent*) {
  showCheckState();
  return false;
}

bool QVChargeGuide::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case charge_guide::kOk:
      // A pack left by the developer test screen goes back into "resources/" first (nothing without one).
      QVResourcePack::unpack();
      // When the box is unchecked, nothing is written, and any earlier saved choice stays as it
      // was.
      if (!m_checkBox.isNull() && m_checkBox->isChecked()) {
        // The folder may not exist yet on a fresh handset.
        QVUtil::makeInfoFolder();
        QVUtil::saveChargeGuideChoice(false);
      }
      // The home page takes this screen's place instead of being opened on top of it.
      QVPageManager::getInstance()->replacePage(kHomePage);
      break;
    case charge_guide::kCaption:
      // Tapping the caption flips the box the same way a tap on the box would, and the picture is
      // then redrawn directly.
      if (!m_checkBox.isNull()) {
        m_checkBox->setChecked(!m_checkBox->isChecked());
        showCheckState();
      }
      break;
    default:
      break;
  }
  return false;
}
