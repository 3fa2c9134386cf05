// My page's store-lock dialogue in process on the real resource file (the network stays out: the list requests go
// nowhere): the states of the dialogue through each entry popup, the entries wiped once read, the record written
// only when the confirmation closes, the PIN change with its cancel, and the keys that do nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qv_common_page.h"
#include "qv_event_table.h"
#include "qv_http_session.h"
#include "qv_message_popup.h"
#include "qv_my_page.h"
#include "qv_page_manager.h"
#include "qv_request_manager.h"
#include "qvutil.h"
#include "object_ref.h"
#include "recording_host.h"
#include "screens_process.h"
#include "t_message_box.h"
#include "t_text_field.h"
#include "toolkit_events.h"

namespace {

store_test::RecordingApp* g_app = nullptr;
std::string g_home;

class PlainPage : public QVCommonPage {
 public:
  PlainPage() { setResource("resources/QVNoticeList.res", 134); }
  const TEventMapEntry* getEventMap() override {
    static constexpr TEventMapEntry kTable[] = {qvTableEnd()};
    return kTable;
  }
};

QVPage* pages(int id) {
  if (id == 1) return new PlainPage();
  if (id == 15) return new QVMyPage();
  return nullptr;
}

constexpr int tag(int local) { return QVPage::resourceId(110, local); }
constexpr int kSettingsTab = tag(0x0C), kLockOn = tag(0x26), kLockOff = tag(0x27), kChangePin = tag(0x28);
constexpr int kSettingsPanel = tag(0x0D);

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class MyPageLock : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_home = store_test::makeScreensRoot("store_my_page_lock_test");
    store_test::startScreensPlatform();
    QVUtil::makeInfoFolder();  // as the store's start makes it
  }

  void SetUp() override {
    std::filesystem::remove(g_home + "/info/lockInfo.txt");
    QVUtil::loadLockInfo();
    g_app = new store_test::RecordingApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, pages));
    g_badgeCountReceived = 1;
    QVPageManager* manager = QVPageManager::getInstance();
    ASSERT_TRUE(manager->openPage(1));
    ASSERT_TRUE(manager->openPage(15));
    page = dynamic_cast<QVMyPage*>(manager->getPage(15));
    ASSERT_NE(page, nullptr);
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    QVRequestManager::getInstance()->cancel();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    QVHttpSession::destroyInstance();
    g_app = nullptr;
  }

  void act(int tagValue) {
    TComponent* c = page->getRootWindow()->findComponentByTag(tagValue);
    ASSERT_NE(c, nullptr) << tagValue;
    TEvent e;
    e.setComponentEvent(c, kQVAction, 0);
    page->handleEvent(&e);
  }
  // The popup shown (0: none).
  int shown() const { return page->isMessageShown() ? page->getCurrentMessageId() : 0; }
  TMessageBox* box() const { return page->getMessagePopup() ? page->getMessagePopup()->getBox() : nullptr; }
  // Types `entry` into the shown popup's text field (none for a popup without one) and closes it with its first
  // key (OK) or its second (cancel).
  void answer(const char* entry, bool ok = true) {
    TMessageBox* b = box();
    ASSERT_NE(b, nullptr);
    // Held, so that the field can be looked at after the popup let it go.
    TObjectRef<TTextField> field(dynamic_cast<TTextField*>(b->getPart(TMessageBox::PART_PIN)));
    if (entry) {
      ASSERT_FALSE(field.isNull());
      field->setText(TString(entry));
    }
    // The key focused and chosen with the select key, as the handset's keys do.
    TComponent* choice = b->getPart(ok ? TMessageBox::PART_BUTTON1 : TMessageBox::PART_BUTTON2);
    ASSERT_NE(choice, nullptr);
    if (TContainer* pane = choice->getParent()) pane->setFocusedComponent(choice);
    TEvent select = key(TEvent::KEY_PRESSED, JEP_KEY_SELECT);
    b->handleKeyEvent(&select);
    if (!field.isNull()) EXPECT_TRUE(field->getText().isEmpty()) << "the entry is wiped from the field";
  }
  bool recordWritten() const { return std::filesystem::exists(g_home + "/info/lockInfo.txt"); }

  QVMyPage* page = nullptr;
};

TEST_F(MyPageLock, SettingAPinAsksTwiceAndSavesOnTheConfirmation) {
  EXPECT_EQ(page->getLockDialogState(), QVMyPage::kLockIdle);
  EXPECT_EQ(page->getPinChangeState(), QVMyPage::kChangeCurrent);
  act(kSettingsTab);
  EXPECT_TRUE(page->getRootWindow()->findComponentByTag(kSettingsPanel)->isVisible());
  act(kLockOff);  // off while off: nothing
  EXPECT_EQ(shown(), 0);
  act(kLockOn);
  EXPECT_EQ(shown(), QVMyPage::kPopupNewPin);
  EXPECT_EQ(page->getLockDialogState(), QVMyPage::kLockNewPin);
  // Fewer than four characters are refused (the field takes no more than four), and the same step comes back.
  for (const char* wrong : {"123", ""}) {
    answer(wrong);
    EXPECT_EQ(shown(), QVMyPage::kPopupNewPinLength) << wrong;
    answer(nullptr);
    EXPECT_EQ(shown(), QVMyPage::kPopupNewPin) << wrong;
    EXPECT_EQ(page->getLockDialogState(), QVMyPage::kLockNewPin);
  }
  answer("1234");
  EXPECT_EQ(page->getLockDialogState(), QVMyPage::kLockRepeatPin);
  EXPECT_TRUE(page->hasFirstPinEntry());
  // A mismatching repetition asks again, against the same first entry.
  answer("9999");
  EXPECT_EQ(shown(), QVMyPage::kPopupNewPin);
  EXPECT_EQ(page->getLockDialogState(), QVMyPage::kLockRepeatPin);
  answer("1234");
  EXPECT_EQ(shown(), QVMyPage::kPopupLockDone);
  EXPECT_FALSE(page->hasFirstPinEntry()) << "the first entry is wiped once used";
  EXPECT_EQ(page->getLockDialogState(), QVMyPage::kLockIdle);
  EXPECT_TRUE(QVUtil::verifyLockPin("1234"));
  EXPECT_FALSE(recordWritten()) << "nothing is saved before the confirmation closes";
  answer(nullptr);
  EXPECT_TRUE(recordWritten());
  EXPECT_EQ(page->getLockFlag(), 1);
  QVUtil::loadLockInfo();
  EXPECT_TRUE(QVUtil::isLockEnabled());
  EXPECT_TRUE(QVUtil::verifyLockPin("1234"));
  act(kLockOn);  // on while on: nothing
  EXPECT_EQ(shown(), 0);
  act(kLockOff);
  EXPECT_EQ(page->getLockFlag(), 0);
  QVUtil::loadLockInfo();
  EXPECT_FALSE(QVUtil::isLockEnabled());
}

TEST_F(MyPageLock, ChangeAsksTheCurrentPinAndCancelReturnsToIt) {
  act(kSettingsTab);
  act(kChangePin);
  EXPECT_EQ(shown(), QVMyPage::kPopupNoPinToChange) << "no PIN to change";
  answer(nullptr);
  QVUtil::setLockPin("1234");
  act(kChangePin);
  EXPECT_EQ(shown(), QVMyPage::kPopupCurrentPin);
  answer("0000");
  EXPECT_EQ(shown(), QVMyPage::kPopupCurrentPin) << "a wrong current PIN asks again";
  answer("1234");
  EXPECT_EQ(shown(), QVMyPage::kPopupChangedPin);
  EXPECT_EQ(page->getPinChangeState(), QVMyPage::kChangeNew);
  answer("5678", false);
  EXPECT_EQ(page->getPinChangeState(), QVMyPage::kChangeCurrent) << "a cancel returns to the current PIN";
  EXPECT_TRUE(QVUtil::verifyLockPin("1234"));
  act(kChangePin);
  answer("1234");
  answer("5678");
  EXPECT_EQ(page->getPinChangeState(), QVMyPage::kChangeCurrent);
  EXPECT_TRUE(QVUtil::verifyLockPin("5678"));
  EXPECT_FALSE(QVUtil::verifyLockPin("1234"));
}

// The exit key ends the store; with a lock file it first writes the page's lock state (here off, whatever the
// record in memory says), without one it writes nothing.
TEST_F(MyPageLock, ExitKeySavesTheLockStateOnlyWithALockFile) {
  constexpr int kEndStore = tag(0x03);
  act(kEndStore);
  EXPECT_EQ(g_app->shutdowns, 1);
  EXPECT_FALSE(recordWritten());
  QVUtil::setLockPin("1234");
  QVUtil::saveLockInfo(0);
  QVUtil::setLockFlag("1");
  act(kEndStore);
  EXPECT_EQ(g_app->shutdowns, 2);
  QVUtil::loadLockInfo();
  EXPECT_FALSE(QVUtil::isLockEnabled());
  EXPECT_TRUE(QVUtil::verifyLockPin("1234"));
}
