// Every message kind against the bytes that encode.py builds from the
// protocol's tables: requests byte for byte (and the refused rows), replies
// into the records the tables give, including cut, refused and hostile replies.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "golden.h"
#include "qv_messages.h"
#include "test_device.h"

namespace {

// Fixed name bytes for the real-name request row req18.
const char* const kNoName = "\xc0\xcc\xb8\xa7\xbe\xf8\xc0\xbd";

// Each test starts from restored device values and a member record whose id is "member01". That
// record is registered as the one that messages reach through QVMessage::member(), so replies fill
// it and requests read it.
class Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts back the device values that rows change through test_device::values(), such as the
    // carrier and the stored order id.
    test_device::restore();
    strcpy(member.m_memberId, "member01");
    QVMessage::setMemberRecord(&member);
  }
  void TearDown() override {
    // The record belongs to the fixture, so it is unregistered before the fixture is destroyed,
    // and no later message reaches it.
    QVMessage::setMemberRecord(nullptr);
    test_device::restore();
  }

  // Takes ownership of the message the factory builds for the kind number.
  std::unique_ptr<QVMessage> make(int kind) { return std::unique_ptr<QVMessage>(QVMessageFactory::create(kind)); }

  // Reads the named reply into the message.
  int read(QVMessage* m, const char* name) {
    // bytesOf reports an unknown name as a test failure and then yields an empty string, so the
    // message reads an empty reply.
    const std::string& reply = bytesOf(name);
    QVReadBuffer buffer(reply.data(), static_cast<int>(reply.size()));
    // Passes on readReply's own result. The tests expect 0 for an accepted reply and -1 or -74 for
    // the refusals they check.
    return m->readReply(&buffer);
  }

  // Tests reset it by assigning QVMemberInfo(). The address stays the one registered in SetUp, so
  // messages keep filling this record.
  QVMemberInfo member;
};

// ---- requests ----------------------------------------------------------------------

struct RequestRow {
  // Key into the golden table, for either the expected bytes or a refusal mark.
  const char* name;
  // The kind number handed to QVMessageFactory::create.
  int kind;
  // Sets the message's fields, and sometimes device or member values, before the request is
  // written.
  std::function<void(QVMessage*)> fill;
};

template <class T>
std::function<void(QVMessage*)> as(std::function<void(T*)> f) {
  // Lets a row's fill take the concrete message type. The row's kind must create that type,
  // because the cast is unchecked.
  return [f](QVMessage* m) { f(static_cast<T*>(m)); };
}

// Shared paging values. Rows such as req2 set the same parameters again after calling it.
void page(QVMessage* m) {
  m->setParam1(2);
  m->setParam2(3);
  m->setParam3(10);
}

// Fills every field of a guardian consent record that the guardian request rows write.
void fillGuardian(QVParentAgreeInfo* r) {
  r->setName("Parent");
  r->setIdentityText("7001011");
  r->setPhone("01099998888");
  r->carrier = 1;
  memset(r->firstToken, 'T', 128);
  strcpy(r->secondToken, "UUUUU");
  strcpy(r->serverText, "srv");
  strcpy(r->serverCode, "C1");
}

// Builds the fill for a kind-17 payment: product "0000123456", price 3000, card and identity
// fields, and the given method. The coupon fields are set only when coupon is true, with the type
// and discount kind defaulting to 1 and 2; req17_discount7 passes 0 and 7.
std::function<void(QVMessage*)> payment(int method, bool coupon, int couponType = 1, int discount = 2) {
  return [=](QVMessage* base) {
    auto* m = static_cast<QVPaymentMessage*>(base);
    // stampOrder takes the device's stored order id (device_test shows it equals makeOrderId), so
    // the id is set before the stamp.
    test_device::values().orderId = "ORD1";
    m->stampOrder();
    m->setProductId("0000123456");
    m->setProductTitle("Game");
    m->setParam1(3000);
    m->setPaymentMethod(method);
    m->setCardNumber("1234567812345678");
    m->setCardExpiry1(12);
    m->setCardExpiry2(14);
    m->setIdentityNumber("8001011234567");
    m->setCardPassword("12");
    if (coupon) {
      // Set only in the _coupon and discount rows; the other payment rows leave the coupon fields
      // at what the message starts with.
      m->setCouponUsed(true);
      m->setCouponId("CP0001");
      m->setCouponAmount(500);
      m->setCouponType(couponType);
      m->setDiscountKind(discount);
    }
  };
}

// Kept at namespace scope because rows hand its address to setMenu inside fill, and the request is
// written after fill has returned.
QVMenuInfo g_menu = [] {
  QVMenuInfo menu;
  strcpy(menu.code, "MENU0001");
  return menu;
}();
// Shared by the kind-21 rows, so each of them refills it first; one row empties the second token
// and another sets carrier 5.
QVParentAgreeInfo g_consent;

// Rows with a suffix change one input from their base row. _kt sets the carrier, _default_dp
// leaves param1 unset, _empty leaves the product id unset, and _no_menu gives no menu. Whether the
// golden table holds bytes or a refusal for a row decides what the test checks.
const RequestRow kRequests[] = {
    {"req0", 0, [](QVMessage*) {}},
    {"req1", 1, [](QVMessage*) {}},
    {"req1_kt", 1, [](QVMessage*) { test_device::values().carrier = "KTF"; }},
    {"req2", 2, [](QVMessage* m) { page(m), m->setParam1(5), m->setParam2(2), m->setParam3(3), m->setParam4(10); }},
    {"req3", 3, [](QVMessage* m) { m->setParam1(5), m->setParam2(2), m->setParam3(3), m->setParam4(10); }},
    {"req3_default_dp", 3, [](QVMessage* m) { m->setParam2(2), m->setParam3(3), m->setParam4(10); }},
    {"req4", 4, [](QVMessage* m) { m->setParam1(8); }},
    {"req5", 5, [](QVMessage* m) { page(m), m->setDpNumber(4), m->setCategoryCode("CAT01"); }},
    {"req5_code_full", 5,
     [](QVMessage* m) {
       // Twenty characters are accepted; the 21-character code that follows is rejected, so the
       // request carries the twenty 'C's.
       page(m), m->setDpNumber(4), m->setCategoryCode(std::string(20, 'C').c_str());
       m->setCategoryCode(std::string(21, 'X').c_str());  // too long: kept as it was
     }},
    {"req6", 6, [](QVMessage* m) { m->setProductId("0000123456"), m->setParam2(1), m->setParam3(5); }},
    {"req6_empty", 6, [](QVMessage* m) { m->setParam2(1), m->setParam3(5); }},
    {"req7", 7,
     as<QVReviewListMessage>([](QVReviewListMessage* m) {
       // The review list has its own page setters, so the row goes through
       // as<QVReviewListMessage>.
       m->setProductId("0000123456"), m->setPageNumber(2), m->setPageCount(10);
     })},
    {"req7_empty", 7, as<QVReviewListMessage>([](QVReviewListMessage* m) { m->setPageNumber(2), m->setPageCount(10); })},
    {"req8", 8, [](QVMessage* m) { m->setProductId("0000123456"), m->setParam1(3); }},
    {"req9", 9, [](QVMessage* m) { page(m), m->setDpNumber(1), m->setCategoryCode("puzzle"); }},
    {"req10", 10, [](QVMessage* m) { page(m), m->setDpNumber(3); }},
    {"req11", 11, page},
    {"req12", 12,
     [](QVMessage* m) {
       m->setProductId("0000123456"), m->setOrderId("W0001");
       // An eleven-character id is rejected, so "0000123456" is the one written.
       m->setProductId("00001234567");  // eleven characters: the old id stays
     }},
    {"req12_empty", 12, [](QVMessage* m) { m->setOrderId("W0001"); }},
    {"req13", 13, [](QVMessage* m) { m->setProductId("0000123456"); }},
    {"req17_m0", 17, payment(0, false)},
    {"req17_m1", 17, payment(1, false)},
    {"req17_m2", 17, payment(2, false)},
    {"req17_m3", 17, payment(3, false)},
    {"req17_m0_coupon", 17, payment(0, true)},
    {"req17_m1_coupon", 17, payment(1, true)},
    {"req17_m2_coupon", 17, payment(2, true)},
    {"req17_m3_coupon", 17, payment(3, true)},
    {"req17_discount7", 17, payment(1, true, 0, 7)},
    {"req17_m4", 17, payment(4, false)},
    {"req17_no_product", 17,
     [](QVMessage* m) {
       payment(1, false)(m);
       // reset clears what payment() set. Only the price is put back, so the request is built with
       // no product.
       m->reset();
       static_cast<QVPaymentMessage*>(m)->setParam1(3000);
     }},
    {"req17_no_name", 17,
     [](QVMessage* m) {
       payment(1, false)(m);
       // Empties the name in the fixture's member record, which the next row restores at the top
       // of the loop.
       QVMessage::member()->m_name[0] = '\0';
     }},
    {"req18", 18,
     as<QVRealNameMessage>([](QVRealNameMessage* m) {
       m->setName(kNoName);
       m->setIdentityNumber("8001015234567");
     })},
    {"req19", 19, [](QVMessage*) {}},
    {"req20", 20, as<QVGuardianAuthMessage>([](QVGuardianAuthMessage* m) { fillGuardian(m->getRecord()); })},
    {"req20_carrier5", 20,
     as<QVGuardianAuthMessage>([](QVGuardianAuthMessage* m) {
       fillGuardian(m->getRecord());
       // Set after fillGuardian, so carrier 5 replaces the record's carrier 1.
       m->setCarrier(5);
     })},
    {"req21", 21,
     as<QVGuardianCodeMessage>([](QVGuardianCodeMessage* m) {
       fillGuardian(&g_consent);
       // The consent is filled before setConsent hands over its address, and the code is six
       // digits.
       m->setConsent(&g_consent), m->setCode("123456");
     })},
    {"req21_no_token2", 21,
     as<QVGuardianCodeMessage>([](QVGuardianCodeMessage* m) {
       fillGuardian(&g_consent);
       // Only the second token differs from req21.
       g_consent.secondToken[0] = '\0';
       m->setConsent(&g_consent), m->setCode("123456");
     })},
    {"req21_carrier5", 21,
     as<QVGuardianCodeMessage>([](QVGuardianCodeMessage* m) {
       fillGuardian(&g_consent);
       // Only the consent's carrier differs from req21.
       g_consent.carrier = 5;
       m->setConsent(&g_consent), m->setCode("123456");
     })},
    {"req22", 22, [](QVMessage* m) { m->setParam2(2), m->setParam3(20); }},
    {"req23", 23, as<QVNoticeMessage>([](QVNoticeMessage* m) { m->setNoticeId(std::string(16, 'N').c_str()); })},
    {"req24", 24, [](QVMessage*) {}},
    {"req25", 25, [](QVMessage* m) { m->setProductId("0000123456"), m->setOrderId("ORD1"); }},
    {"req25_empty", 25, [](QVMessage* m) { m->setOrderId("ORD1"); }},
    {"req26", 26, [](QVMessage* m) { m->setParam1(12); }},
    {"req27", 27, [](QVMessage*) {}},
    {"req28", 28, as<QVMallMainMessage>([](QVMallMainMessage* m) { m->setMenu(&g_menu); })},
    {"req28_no_menu", 28, [](QVMessage*) {}},
    {"req29", 29,
     as<QVMallListMessage>([](QVMallListMessage* m) {
       // Paging, the shared menu, section display number 3 and display code "DP03002".
       // req29_no_menu is the same without the menu.
       page(m), m->setMenu(&g_menu), m->setSectionDpNumber(3), m->setDisplayCode("DP03002");
     })},
    {"req29_no_menu", 29,
     as<QVMallListMessage>([](QVMallListMessage* m) { page(m), m->setSectionDpNumber(3), m->setDisplayCode("DP03002"); })},
    {"req30", 30, [](QVMessage* m) { m->setProductId("0000123456"); }},
    {"req31", 31, [](QVMessage*) {}},
    {"req32", 32, [](QVMessage* m) { m->setProductId("0000123456"); }},
    {"req32_empty", 32, [](QVMessage*) {}},
    {"req33", 33, [](QVMessage* m) { m->setProductId("0000123456"); }},
    {"req33_empty", 33, [](QVMessage*) {}},
};

// For each row: fresh device values and member, build, fill, then write. A row the table marks
// refused must return -1. Any other row must return its byte count and match the table's bytes
// exactly.
TEST_F(Protocol, RequestsMatchTheTablesByteForByte) {
  ASSERT_FALSE(golden().bytes.empty());
  // Marks the kinds that have at least one row written rather than refused; one slot for each kind
  // 0 to 33.
  bool kinds[34] = {};
  for (const RequestRow& row : kRequests) {
    SCOPED_TRACE(row.name);
    test_device::restore();
    // Rows change the member's name and the device values, so both are reset per row; otherwise
    // one row would leak into the next one's bytes.
    member = QVMemberInfo();
    strcpy(member.m_memberId, "member01");
    auto m = make(row.kind);
    ASSERT_NE(m, nullptr);
    row.fill(m.get());
    QVWriteBuffer buffer;
    const int written = m->writeRequest(&buffer);
    // Refusals are checked before bytesOf, because a refused name has no bytes and bytesOf would
    // report it as missing.
    if (golden().refused.count(row.name)) {
      EXPECT_EQ(written, -1);
      continue;
    }
    kinds[row.kind] = true;
    const std::string expected = bytesOf(row.name);
    EXPECT_EQ(written, static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()), expected);
  }
  // Every kind from 0 to 33 except 14, 15 and 16 must have a written row, so adding a kind without
  // a row fails here.
  for (int kind = 0; kind < 34; kind++)
    if (kind < 14 || kind > 16) EXPECT_TRUE(kinds[kind]) << "no written row for kind " << kind;
  EXPECT_EQ(golden().bytes.size() + golden().refused.size() > 0, true);
}

// ---- replies ------------------------------------------------------------------------

TEST_F(Protocol, HeaderRules) {
  auto home = make(2);
  // A kind-2 message given a kind-3 reply returns -1. The header's type 0x0213 is still stored,
  // and the total count stays 0.
  EXPECT_EQ(read(home.get(), "rep2_as_3"), -1) << "kind 2 takes no kind-3 reply";
  EXPECT_EQ(home->replyType, 0x0213);
  EXPECT_EQ(home->getTotalCount(), 0);

  auto result5 = make(2);
  // A header whose result is 5 gives -1. The result is kept, and the lists after the header are
  // not read.
  EXPECT_EQ(read(result5.get(), "rep_result5"), -1);
  EXPECT_EQ(result5->result, 5);
  EXPECT_EQ(static_cast<QVBannerListMessage*>(result5.get())->getBannerList()->getCount(), 0) << "not read further";

  auto status = make(0);
  // Status 1002 gives -74 and is kept in status. For kind 21 it also leaves the member's age-14
  // flag unset.
  EXPECT_EQ(read(status.get(), "rep0_status1002"), -74);
  EXPECT_EQ(status->status, 1002);
  auto code = make(21);
  EXPECT_EQ(read(code.get(), "rep21_status1002"), -74);
  EXPECT_FALSE(member.isAge14OrOver());

  // Cut after its header: accepted, nothing filled; the missing scalars keep their values.
  auto cut = make(5);
  // The page count set beforehand survives a reply cut after its header, because missing scalars
  // are not overwritten.
  cut->setPageCount(9);
  EXPECT_EQ(read(cut.get(), "rep_cut"), 0);
  EXPECT_EQ(cut->getPageCount(), 9);
  EXPECT_EQ(cut->getItemList()->getCount(), 0);
  auto notice = make(23);
  const std::string& header = bytesOf("rep23");
  // The first four bytes of rep23 form a whole header, so an otherwise empty notice reply is
  // accepted with an empty title.
  QVReadBuffer cutNotice(header.data(), 4);
  EXPECT_EQ(notice->readReply(&cutNotice), 0);
  EXPECT_STREQ(static_cast<QVNoticeMessage*>(notice.get())->getNotice()->getTitle(), "");

  auto shorter = make(5);
  // Three bytes stop inside the four-byte header, so the reply is refused even though a kind-5
  // message is reading it.
  QVReadBuffer three(header.data(), 3);
  EXPECT_EQ(shorter->readReply(&three), -1) << "cut inside its header";
}

TEST_F(Protocol, MemberReplies) {
  struct Case {
    const char* reply;
    int answer;
    int result;
    int userStatus;
    bool age14;
    const char* birth;
  };
  // Each case reads a status reply into a fresh member. Birth 970301 gives age 14 or over and
  // 990301 does not. A missing birth date or an unknown code gives -1 with result -65.
  const Case cases[] = {
      {"rep0_us2", 0, 0, 2, false, ""},
      {"rep0_age_1997", 0, 0, 1, true, "970301"},
      {"rep0_age_1999", 0, 0, 1, false, "990301"},
      {"rep0_no_birth", -1, -65, 1, false, ""},
      {"rep0_unknown_code", -1, -65, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    member = QVMemberInfo();
    auto m = make(0);
    EXPECT_EQ(read(m.get(), c.reply), c.answer);
    EXPECT_EQ(m->result, c.result);
    EXPECT_EQ(member.m_userStatus, c.userStatus);
    EXPECT_EQ(member.isAge14OrOver(), c.age14);
    EXPECT_STREQ(member.getBirthDate(), c.birth);
    EXPECT_STREQ(member.m_memberId, "member01");
    EXPECT_STREQ(member.getName(), "Kim");
  }

  member = QVMemberInfo();
  auto join = make(1);
  EXPECT_EQ(read(join.get(), "rep1"), 0);
  EXPECT_EQ(member.m_userStatus, 1);

  auto realName = make(18);
  auto* rn = static_cast<QVRealNameMessage*>(realName.get());
  // setIdentityNumber fills the member at once. "9703013234567" gives nationality 1 and birth date
  // "970301", and "9903015234567" gives nationality 2.
  rn->setIdentityNumber("9703013234567");
  EXPECT_EQ(member.m_nationality, 1);
  EXPECT_STREQ(member.getBirthDate(), "970301");
  rn->setIdentityNumber("9903015234567");
  EXPECT_EQ(member.m_nationality, 2);
  // The real-name reply sets flag A. The age check still uses the 990301 birth date set above, so
  // it stays false.
  EXPECT_EQ(read(realName.get(), "rep18"), 0);
  EXPECT_TRUE(member.getFlagA());
  EXPECT_FALSE(member.isAge14OrOver()) << "born in 1999, 13 in 2012";
  realName->reset();
  EXPECT_STREQ(rn->getIdentityNumber(), "") << "the identity number is wiped by reset";

  auto auth = make(20);
  // The auth reply fills the message's own record: both 128-character tokens, the server text and
  // the server code.
  EXPECT_EQ(read(auth.get(), "rep20"), 0);
  QVParentAgreeInfo* r = static_cast<QVGuardianAuthMessage*>(auth.get())->getRecord();
  EXPECT_EQ(std::string(r->firstToken), std::string(128, 'A'));
  EXPECT_EQ(std::string(r->secondToken), std::string(128, 'B'));
  EXPECT_STREQ(r->serverText, "srvtext");
  EXPECT_STREQ(r->serverCode, "SC01");
  auth->reset();
  EXPECT_STREQ(r->firstToken, "") << "the tokens are wiped by reset";

  auto code = make(21);
  QVParentAgreeInfo consent;
  // Kind 21 writes its reply into the consent given by setConsent, and it also sets the member's
  // age-14 flag.
  static_cast<QVGuardianCodeMessage*>(code.get())->setConsent(&consent);
  EXPECT_EQ(read(code.get(), "rep21"), 0);
  EXPECT_STREQ(consent.serverText, "srv2");
  EXPECT_STREQ(consent.serverCode, "SC02");
  EXPECT_TRUE(member.isAge14OrOver());

  auto badge = make(31);
  EXPECT_EQ(read(badge.get(), "rep31"), 0);
  EXPECT_EQ(badge->getParam1(), 7);
}

TEST_F(Protocol, CatalogueReplies) {
  auto home = make(2);
  // The home reply holds one banner and two products. getItemKind tells banners (kItemBanner) from
  // list entries (kItemList).
  ASSERT_EQ(read(home.get(), "rep2"), 0);
  auto* h = static_cast<QVBannerListMessage*>(home.get());
  ASSERT_EQ(h->getBannerList()->getCount(), 1);
  auto* banner = h->getBannerList()->at<QVBannerInfo>(0);
  EXPECT_STREQ(banner->getImageUrl(), "http://img/b1.png");
  EXPECT_STREQ(banner->getId(), "B1");
  EXPECT_EQ(banner->getValue(), 4);
  EXPECT_EQ(banner->getItemKind(), kItemBanner);
  ASSERT_EQ(h->getProductList()->getCount(), 2);
  EXPECT_EQ(h->getBannerCount(), 1);
  EXPECT_EQ(h->getProductCount(), 2);
  auto* p = h->getProductList()->at<QVProductInfo>(0);
  EXPECT_STREQ(p->getId(), "P000000001");
  EXPECT_STREQ(p->getTitle(), "First");
  EXPECT_STREQ(p->getDescription(), "d1");
  EXPECT_EQ(p->getPrice(), 1500);
  EXPECT_STREQ(p->getRatingText(), "4.5");
  EXPECT_EQ(p->getCount(), 7);
  EXPECT_EQ(p->m_digit, 3);
  EXPECT_EQ(p->getItemKind(), kItemList);

  auto game = make(3);
  // Kind 3 is read through the same QVBannerListMessage type as kind 2.
  EXPECT_EQ(read(game.get(), "rep3"), 0);
  EXPECT_EQ(static_cast<QVBannerListMessage*>(game.get())->getProductList()->getCount(), 1);

  auto categories = make(4);
  ASSERT_EQ(read(categories.get(), "rep4"), 0);
  ASSERT_EQ(categories->getDisplayList()->getCount(), 2);
  auto* c = categories->getDisplayList()->at<QVCategoryInfo>(1);
  EXPECT_STREQ(c->code, "DP0402");
  EXPECT_STREQ(c->getName(), "Race");
  EXPECT_EQ(c->count, 3);

  auto products = make(5);
  // For example, 25 products on 3 pages, this being page 1, and 2 items in this reply.
  ASSERT_EQ(read(products.get(), "rep5"), 0);
  EXPECT_EQ(static_cast<QVCategoryProductMessage*>(products.get())->getDpNumber(), 4);
  EXPECT_EQ(products->getParam1(), 2);
  EXPECT_EQ(products->getTotalCount(), 25);
  EXPECT_EQ(products->getPageCount(), 3);
  EXPECT_EQ(products->getCurrentPage(), 1);
  EXPECT_EQ(products->getItemList()->getCount(), 2);
  // Reading rep5_empty into the same message empties its list, so records from the earlier reply
  // never remain.
  EXPECT_EQ(read(products.get(), "rep5_empty"), 0);
  EXPECT_EQ(products->getItemList()->getCount(), 0) << "the old records go before the new ones are read";

  auto search = make(9);
  ASSERT_EQ(read(search.get(), "rep9"), 0);
  EXPECT_EQ(search->getPageCount(), 3);
  EXPECT_EQ(search->getTotalCount(), 25);
  auto* found = static_cast<QVProductInfo*>(search->getItemAt(0));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->m_digit, 6);
  EXPECT_EQ(found->getCount(), 8);

  auto purchases = make(10);
  ASSERT_EQ(read(purchases.get(), "rep10"), 0);
  auto* bought = static_cast<QVProductInfo*>(purchases->getItemAt(0));
  ASSERT_NE(bought, nullptr);
  // As in the codec's readText test, a 384-byte path is cut to 128 characters inside its field.
  EXPECT_EQ(std::string(bought->getImageUrl()), std::string(128, 'h')) << "384-byte path kept to 128";
  EXPECT_STREQ(bought->getId(), "P000000003");
  EXPECT_STREQ(bought->m_secondPeriod, "2012-12-31");
  EXPECT_EQ(bought->getPrice(), 900);
  EXPECT_EQ(bought->m_secondDigit, 2);
  EXPECT_TRUE(bought->m_purchaseFlag);
  EXPECT_EQ(bought->m_contentType, 2);
  EXPECT_TRUE(bought->getFlag());
  EXPECT_EQ(purchases->getExtraCount(), 0);

  auto wishes = make(11);
  ASSERT_EQ(read(wishes.get(), "rep11"), 0);
  // The wish list keeps a second count (6) beside its items.
  EXPECT_EQ(static_cast<QVWishListMessage*>(wishes.get())->getSecondCount(), 6);
  auto* wish = static_cast<QVProductInfo*>(wishes->getItemAt(0));
  ASSERT_NE(wish, nullptr);
  EXPECT_STREQ(wish->m_entryId, "W0001");
  EXPECT_EQ(wish->getPrice(), 700);
  EXPECT_STREQ(wish->getRatingText(), "4.0");
}

TEST_F(Protocol, ProductReplies) {
  auto detail = make(6);
  auto* d = static_cast<QVDetailMessage*>(detail.get());
  ASSERT_EQ(read(detail.get(), "rep6"), 0);
  QVProductInfo* p = d->getProduct();
  EXPECT_STREQ(p->getId(), "0000123456");
  EXPECT_EQ(std::string(p->getDescription()), std::string(4000, 'L'));
  EXPECT_STREQ(p->getCode13(), "Provider");
  EXPECT_EQ(p->getPrice(), 3000);
  // A detail reply turns content type PD000602 into 0; rep6_type4 below gives 4.
  EXPECT_EQ(p->m_contentType, 0) << "PD000602 reads as 0 in a detail";
  EXPECT_EQ(p->getItemKind(), kItemDetail);
  EXPECT_EQ(detail->getCurrentPage(), 2048);
  EXPECT_EQ(detail->getTotalCount(), 31);
  EXPECT_EQ(detail->getPageCount(), 2);
  EXPECT_STREQ(d->getExtraText(), "ORDX");
  EXPECT_EQ(std::string(d->getLongText()), std::string(4000, 'T'));
  EXPECT_EQ(d->getValue(), 77);
  ASSERT_EQ(d->getReviewList()->getCount(), 2);
  EXPECT_STREQ(d->getReviewList()->at<QVReviewInfo>(1)->getText(), "bad");
  const char* block = d->getLongText();
  // A second detail reply into the same message keeps the long-text block's address, sets content
  // type 4 and clears the earlier reviews.
  ASSERT_EQ(read(detail.get(), "rep6_type4"), 0);
  EXPECT_EQ(d->getLongText(), block) << "the long text block is reused";
  EXPECT_EQ(d->getProduct()->m_contentType, 4);
  EXPECT_EQ(d->getReviewList()->getCount(), 0);

  auto reviews = make(7);
  ASSERT_EQ(read(reviews.get(), "rep7"), 0);
  auto* rv = static_cast<QVReviewListMessage*>(reviews.get());
  EXPECT_EQ(rv->getPageTotal(), 4);
  EXPECT_EQ(rv->getCurrentPage(), 2);
  EXPECT_EQ(rv->getPageCount(), 1);
  EXPECT_EQ(rv->getReviewList()->at<QVReviewInfo>(0)->number, 9);

  auto title = make(8);
  ASSERT_EQ(read(title.get(), "rep8"), 0);
  auto* t = static_cast<QVProductTitleMessage*>(title.get());
  EXPECT_STREQ(t->getTitle(), "Title");
  // The short comes back as 0xBEEF rather than as a negative value, while the int keeps its sign
  // as -5.
  EXPECT_EQ(t->getShortValue(), 0xBEEF);
  EXPECT_EQ(t->getIntValue(), -5);

  auto previews = make(30);
  ASSERT_EQ(read(previews.get(), "rep30"), 0);
  QVRecordList* shots = static_cast<QVPreviewListMessage*>(previews.get())->getPreviewList();
  ASSERT_EQ(shots->getCount(), 3);
  const char* ids[] = {"123456_P00", "123456_P01", "123456_P02"};
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(shots->at<QVItemInfo>(i)->getId(), ids[i]);
    EXPECT_EQ(shots->at<QVItemInfo>(i)->getItemKind(), kItemPreview);
  }
  // A new preview reply replaces the three earlier entries with its single one.
  ASSERT_EQ(read(previews.get(), "rep30_short_id"), 0);
  ASSERT_EQ(shots->getCount(), 1);
  EXPECT_STREQ(shots->at<QVItemInfo>(0)->getId(), "_P00") << "an id under four characters gives no prefix";

  // A hundred and one screenshots: the last has no id, so no cache file.
  std::string reply = bytesOf("rep30").substr(0, 14);
  reply += std::string("\0\0\0\x65", 4);
  for (int i = 0; i < 101; i++) reply += std::string(130, '\0');
  QVReadBuffer many(reply.data(), static_cast<int>(reply.size()));
  ASSERT_EQ(previews->readReply(&many), 0);
  ASSERT_EQ(shots->getCount(), 101);
  EXPECT_STREQ(shots->at<QVItemInfo>(99)->getId(), "123456_P99");
  EXPECT_STREQ(shots->at<QVItemInfo>(100)->getId(), "");
}

TEST_F(Protocol, PaymentReplies) {
  auto pay = make(17);
  auto* p = static_cast<QVPaymentMessage*>(pay.get());
  // In a method-1 reply the order id is followed by three result texts.
  ASSERT_EQ(read(pay.get(), "rep17_ok_m1"), 0);
  EXPECT_STREQ(p->getOrderId(), "ORD9");
  EXPECT_STREQ(p->getResultText(), "first");
  EXPECT_STREQ(p->getSecondResultText(), "second");
  EXPECT_STREQ(p->getThirdResultText(), "third");

  pay->reset();
  // With method 2 set before the read, the same order id is taken but the first result text stays
  // empty, so the method chooses which fields are read.
  p->setPaymentMethod(2);
  ASSERT_EQ(read(pay.get(), "rep17_ok_m2"), 0);
  EXPECT_STREQ(p->getOrderId(), "ORD9");
  EXPECT_STREQ(p->getResultText(), "");

  pay->reset();
  // Payment code 2 gives -74, with the code kept in getPaymentCode and status 3002.
  EXPECT_EQ(read(pay.get(), "rep17_code2"), -74);
  EXPECT_EQ(p->getPaymentCode(), 2);
  EXPECT_EQ(pay->status, 3002);

  // An empty stored order id leaves the date and time as they were.
  pay->reset();
  // stampOrder reads this empty stored id; the date text stays as reset left it.
  test_device::values().orderId = "";
  p->stampOrder();
  EXPECT_STREQ(p->getDateText(), "");

  auto order = make(25);
  ASSERT_EQ(read(order.get(), "rep25"), 0);
  EXPECT_STREQ(static_cast<QVOrderMessage*>(order.get())->getOrderId(), "ORD7");
  EXPECT_STREQ(static_cast<QVOrderMessage*>(order.get())->getProductId(), "0000999999");

  auto coupons = make(33);
  auto* c = static_cast<QVCouponListMessage*>(coupons.get());
  ASSERT_EQ(read(coupons.get(), "rep33"), 0);
  ASSERT_EQ(c->getCouponList()->getCount(), 2);
  auto* first = c->getCouponList()->at<QVCouponInfo>(0);
  EXPECT_EQ(first->getType(), 1);
  EXPECT_EQ(first->getDiscountKind(), 4);
  EXPECT_EQ(first->getAmount(), 500);
  EXPECT_STREQ(first->getCouponId(), "CP1");
  EXPECT_STREQ(first->getSecondDate(), "2012-12-31");
  // An unknown code gives -1 and result -65. The coupon read before it is kept, so the list ends
  // with one entry.
  EXPECT_EQ(read(coupons.get(), "rep33_unknown"), -1);
  EXPECT_EQ(coupons->result, -65);
  ASSERT_EQ(c->getCouponList()->getCount(), 1) << "the coupons read before the unknown code stay";
  EXPECT_STREQ(c->getCouponList()->at<QVCouponInfo>(0)->getCouponId(), "CP1");
}

TEST_F(Protocol, NoticeServiceAndMakerReplies) {
  auto notices = make(22);
  ASSERT_EQ(read(notices.get(), "rep22"), 0);
  ASSERT_EQ(notices->getSecondList()->getCount(), 2);
  EXPECT_STREQ(notices->getSecondList()->at<QVNoticeInfo>(1)->getTitle(), "Notice two");
  EXPECT_EQ(notices->getTotalCount(), 2);

  auto notice = make(23);
  ASSERT_EQ(read(notice.get(), "rep23"), 0);
  QVNoticeInfo* n = static_cast<QVNoticeMessage*>(notice.get())->getNotice();
  EXPECT_STREQ(n->id, "N1");
  // The body fills exactly 1000 characters of its field.
  EXPECT_EQ(strlen(n->body), 1000u);
  // Reset and sent again: a cleared record takes the new id.
  notice->reset();
  // reset keeps the notice record and clears its title, so a new id can be set and a 34-byte
  // request written.
  ASSERT_NE(static_cast<QVNoticeMessage*>(notice.get())->getNotice(), nullptr);
  EXPECT_STREQ(static_cast<QVNoticeMessage*>(notice.get())->getNotice()->getTitle(), "");
  static_cast<QVNoticeMessage*>(notice.get())->setNoticeId("N2");
  QVWriteBuffer again;
  EXPECT_EQ(notice->writeRequest(&again), 34);

  auto service = make(24);
  auto* s = static_cast<QVServiceInfoMessage*>(service.get());
  ASSERT_EQ(read(service.get(), "rep24"), 0);
  EXPECT_EQ(s->getFirstFlag(), 1);
  EXPECT_EQ(s->getScreenSize(), 2);
  EXPECT_EQ(s->getSecondFlag(), 0);
  // findItemById(6) and findTextByIndex(3) look up entries read from the reply; id 7 is absent and
  // gives nullptr.
  EXPECT_STREQ(service->findItemById(6), "st6");
  EXPECT_STREQ(service->findTextByIndex(3), "text3");
  EXPECT_EQ(service->findItemById(7), nullptr);
  // A bad screen size refuses the service reply with -1 and result -65.
  EXPECT_EQ(read(service.get(), "rep24_bad_size"), -1);
  EXPECT_EQ(service->result, -65);

  auto screen = make(26);
  auto* sc = static_cast<QVScreenInfoMessage*>(screen.get());
  ASSERT_EQ(read(screen.get(), "rep26"), 0);
  EXPECT_EQ(sc->getContentKind(), 2);
  // The screen-info reply maps an unknown size to index 4, for the message and for its item.
  EXPECT_EQ(sc->getScreenSize(), 4) << "an unknown size is index 4 here";
  EXPECT_EQ(sc->getFlag(), 1);
  ASSERT_EQ(sc->getItemList()->getCount(), 1);
  EXPECT_EQ(sc->getItemList()->at<QVScreenItem>(0)->index, 4);

  auto menu = make(27);
  ASSERT_EQ(read(menu.get(), "rep27"), 0);
  ASSERT_EQ(menu->getCategoryList()->getCount(), 1);
  EXPECT_STREQ(menu->getCategoryList()->at<QVMenuInfo>(0)->code, "MENU0001");

  auto main = make(28);
  auto* mm = static_cast<QVMallMainMessage*>(main.get());
  ASSERT_EQ(read(main.get(), "rep28"), 0);
  EXPECT_EQ(mm->getBannerList()->getCount(), 1);
  ASSERT_EQ(mm->getDisplayList()->getCount(), 2);
  // The display number comes from each entry's code; the second entry's code is empty, so it keeps
  // 0.
  EXPECT_EQ(mm->getDisplayList()->at<QVDisplayInfo>(0)->getDpNumber(), 7);
  EXPECT_EQ(mm->getDisplayList()->at<QVDisplayInfo>(1)->getDpNumber(), 0) << "an empty code keeps 0";

  auto mall = make(29);
  ASSERT_EQ(read(mall.get(), "rep29"), 0);
  EXPECT_EQ(static_cast<QVMallListMessage*>(mall.get())->getSectionDpNumber(), 3);
  EXPECT_EQ(mall->getTotalCount(), 11);
  EXPECT_EQ(mall->getItemList()->getCount(), 1);
}

// Counts come from the network: only whole entries are read, whatever the count says.
TEST_F(Protocol, CountsAreBoundedByTheReply) {
  auto huge = make(22);
  // A count far larger than the reply can hold yields no entries, not a failure.
  ASSERT_EQ(read(huge.get(), "rep_huge_count"), 0);
  EXPECT_EQ(huge->getSecondList()->getCount(), 0);

  auto negative = make(27);
  // A negative count is read as no entries, and the reply is still accepted.
  ASSERT_EQ(read(negative.get(), "rep_negative_count"), 0);
  EXPECT_EQ(negative->getCategoryList()->getCount(), 0);

  auto beyond = make(27);
  // One whole entry is read and kept; the cut second entry is neither added to the list nor
  // counted.
  ASSERT_EQ(read(beyond.get(), "rep_count_beyond_data"), 0);
  EXPECT_EQ(beyond->getCategoryList()->getCount(), 1) << "the entry read stays; the cut one is not made";
  EXPECT_EQ(static_cast<QVMallMenuMessage*>(beyond.get())->getEntryCount(), 1);

  // 2^31 - 1 entries announced in ten bytes, for every list kind.
  for (int kind : {2, 4, 5, 7, 9, 11, 22, 27, 28, 30, 33}) {
    auto m = make(kind);
    std::string reply = bytesOf("rep_cut").substr(0, 2);
    reply[1] = static_cast<char>(reply[1]);  // type comes from the kind below
    const int type = qvproto::kRequestType[kind] + 1;
    // Ten bytes: the reply type (the kind's request type plus one, high byte first), two zero
    // bytes, the count 0x7FFFFFFF = 2147483647 big-endian, and two zeros. No whole entry fits, so
    // each list kind must accept the reply with nothing made.
    reply = std::string{static_cast<char>(type >> 8), static_cast<char>(type & 0xFF), 0, 0, 0x7F, '\xFF', '\xFF', '\xFF', 0, 0};
    QVReadBuffer buffer(reply.data(), static_cast<int>(reply.size()));
    EXPECT_EQ(m->readReply(&buffer), 0) << "kind " << kind;
  }
}

}  // namespace
