// The personal-information store's contacts over the root: logon, the contacts
// folder, 1-based items, the contact's texts, the failing steps, and every
// object released.
#include <gtest/gtest.h>

#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "pimstore.h"

namespace {

// Copies by SysStringLen, so embedded nulls are kept, then frees the string; a null BSTR becomes
// "(null)", which keeps it apart from an empty string.
std::u16string take(BSTR s) {
  std::u16string out = s ? std::u16string(s, SysStringLen(s)) : u"(null)";
  SysFreeString(s);
  return out;
}

class Contacts : public ::testing::Test {
 protected:
  // Each test gets a new root with two contacts added through ctl; a failing ASSERT in SetUp stops
  // the test.
  void SetUp() override {
    root = hs_test::makeRoot();
    ASSERT_EQ(hs_test::ctl("contacts add last=홍 first=길동 mobile=01012345678 email=hong@example.com"), 0);
    ASSERT_EQ(hs_test::ctl("contacts add first=Gildong home=0212345678 web=http://example.com/"), 0);
  }
  // Every object the test created must have been released by the time it ends.
  void TearDown() override { EXPECT_EQ(HsPimLiveObjects(), 0); }
  IPOutlookApp* app() {
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &out), S_OK);
    return static_cast<IPOutlookApp*>(out);
  }
  std::string root;
};

TEST_F(Contacts, ItemsAreTheRootsContactsFromOne) {
  std::string out;
  ASSERT_EQ(hs_test::ctl("contacts list", &out), 0);
  // One tab-separated line per contact, numbered from 1; fields that are not set stay empty, so
  // the second line has an empty last name.
  EXPECT_EQ(out,
            "1\t홍\t길동\t\t01012345678\t\t\t\thong@example.com\n"
            "2\t\tGildong\t\t\t0212345678\t\thttp://example.com/\t\n");

  IPOutlookApp* a = app();
  ASSERT_NE(a, nullptr);
  IFolder* folder = nullptr;
  // Asking for the folder before Logon fails.
  EXPECT_EQ(a->GetDefaultFolder(olFolderContacts, &folder), E_FAIL);  // not logged on
  ASSERT_EQ(a->Logon(0), S_OK);
  // Folder ID 9 is refused.
  EXPECT_EQ(a->GetDefaultFolder(9, &folder), E_INVALIDARG);
  ASSERT_EQ(a->GetDefaultFolder(olFolderContacts, &folder), S_OK);
  IPOutlookItemCollection* items = nullptr;
  ASSERT_EQ(folder->get_Items(&items), S_OK);
  int count = 0;
  ASSERT_EQ(items->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);

  IContact* c = nullptr;
  // Items are numbered 1 to Count, so 0 and 3 are both out of range with two contacts.
  EXPECT_EQ(items->Item(0, &c), E_INVALIDARG);
  EXPECT_EQ(items->Item(3, &c), E_INVALIDARG);
  ASSERT_EQ(items->Item(1, &c), S_OK);
  BSTR s = nullptr;
  ASSERT_EQ(c->get_LastName(&s), S_OK);
  EXPECT_EQ(take(s), u"홍");
  ASSERT_EQ(c->get_MiddleName(&s), S_OK);
  // A field that is not set reads as an empty string, not as null.
  EXPECT_EQ(take(s), u"");
  ASSERT_EQ(c->get_Email1Address(&s), S_OK);
  EXPECT_EQ(take(s), u"hong@example.com");
  c->Release();
  ASSERT_EQ(items->Item(2, &c), S_OK);
  ASSERT_EQ(c->get_HomeTelephoneNumber(&s), S_OK);
  EXPECT_EQ(take(s), u"0212345678");
  ASSERT_EQ(c->get_WebPage(&s), S_OK);
  EXPECT_EQ(take(s), u"http://example.com/");
  c->Release();
  items->Release();
  folder->Release();
  EXPECT_EQ(a->Logoff(), S_OK);
  a->Release();

  ASSERT_EQ(hs_test::ctl("contacts clear"), 0);
  ASSERT_EQ(hs_test::ctl("contacts list", &out), 0);
  EXPECT_EQ(out, "");
  // An add that sets only a nickname is refused.
  EXPECT_NE(hs_test::ctl("contacts add nickname=x"), 0);
}

TEST_F(Contacts, NamedStepFails) {
  // pim.fail names the one step that fails; with "create" the object is never made and the out
  // pointer is cleared.
  ASSERT_EQ(HsProfileSet("pim.fail", "create"), 0);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);

  ASSERT_EQ(HsProfileSet("pim.fail", "logon"), 0);
  IPOutlookApp* a = app();
  EXPECT_EQ(a->Logon(0), E_FAIL);
  // Naming a property instead lets Logon succeed; only that getter then fails and sets its out
  // string to null.
  ASSERT_EQ(HsProfileSet("pim.fail", "MobileTelephoneNumber"), 0);
  ASSERT_EQ(a->Logon(0), S_OK);
  IFolder* folder = nullptr;
  ASSERT_EQ(a->GetDefaultFolder(olFolderContacts, &folder), S_OK);
  IPOutlookItemCollection* items = nullptr;
  ASSERT_EQ(folder->get_Items(&items), S_OK);
  IContact* c = nullptr;
  ASSERT_EQ(items->Item(1, &c), S_OK);
  BSTR s = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(c->get_MobileTelephoneNumber(&s), E_FAIL);
  EXPECT_EQ(s, nullptr);
  c->Release();
  items->Release();
  folder->Release();
  a->Logoff();
  a->Release();
}

}  // namespace
