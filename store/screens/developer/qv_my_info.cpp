/*
 * Shows the member record held by the request manager. onCreate finds the eight value labels once
 * and gives the rows a shared look from pool package 118; onResume refills the labels each time
 * the screen comes forward. Home returns to the root and opens the guide page; back shuts the
 * screen host down.
 */
#include "qv_my_info.h"

#include <cstdio>

#include "qv_event_table.h"
#include "qv_page_manager.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_screen_host.h"
#include "resource_reader.h"
#include "t_label.h"

namespace my_info {
constexpr int kOwn = 141;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
// The pool's look for the rows' captions and values, which repaint themselves.
constexpr int kRowLook = QVPage::resourceId(118, 0x53);

// 16 bytes hold any 32-bit int in decimal; e.g. -2147483648 takes 11 characters plus the zero.
void setNumber(TLabel* label, int value) {
  if (!label) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  label->setText(TString(text));
}
void setText(TLabel* label, const char* text) {
  // A null text clears the label instead of being passed on.
  if (label) label->setText(TString(text ? text : ""));
}
}  // namespace my_info

QVMyInfo::QVMyInfo() { setResource("resources/QVMyInfo.res", my_info::kOwn); }
QVMyInfo::~QVMyInfo() = default;

const TEventMapEntry* QVMyInfo::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

void QVMyInfo::onCreate() {
  using namespace my_info;
  if (TWindow* root = getRootWindow()) {
    auto label = [root](int local) { return dynamic_cast<TLabel*>(root->findComponentByTag(ownId(local))); };
    m_name = label(0x04);
    m_secondName = label(0x06);
    m_birthDate = label(0x08);
    m_nationality = label(0x0a);
    m_memberId = label(0x0d);
    m_flagA = label(0x10);
    m_age14 = label(0x11);
    m_userStatus = label(0x13);
    TResourceReader* pool = getResourcePool();
    TComponentUi* look = pool ? pool->getComponentUi(kRowLook, true, nullptr) : nullptr;
    // Gives the look to every own component from 0x03 to 0x13 except 0x0b, captions and values
    // alike; missing tags are skipped, and without a look the loop does not run.
    for (int local = 0x03; look && local <= 0x13; ++local) {
      if (local == 0x0b) continue;
      if (TComponent* c = root->findComponentByTag(ownId(local))) c->setComponentUi(look, true);
    }
  }
  QVCommonPage::onCreate();
}

void QVMyInfo::onResume() {
  fill();
  QVCommonPage::onResume();
}

void QVMyInfo::fill() {
  using namespace my_info;
  QVRequestManager* requests = QVRequestManager::getInstance();
  const QVMemberInfo* member = requests ? requests->member() : nullptr;
  // Without a member record the labels keep whatever they showed before.
  if (!member) return;
  setText(m_name.get(), member->getName());
  setText(m_secondName.get(), member->m_secondName);
  setText(m_birthDate.get(), member->getBirthDate());
  setNumber(m_nationality.get(), member->m_nationality);
  setText(m_memberId.get(), member->m_memberId);
  setNumber(m_flagA.get(), member->getFlagA());
  // The bool shows as 1 or 0.
  setNumber(m_age14.get(), member->isAge14OrOver());
  setNumber(m_userStatus.get(), member->m_userStatus);
}

bool QVMyInfo::onHomeButton(TEvent*) {
  QVPageManager* pages = QVPageManager::getInstance();
  pages->backToRoot(0);
  pages->openPage(kGuidePage);
  return true;
}

bool QVMyInfo::onBackButton(TEvent*) {
  if (QVScreenHost* host = QVScreenHost::get()) host->shutdown();
  return true;
}
