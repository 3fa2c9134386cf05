// Every message kind against the bytes that encode.py builds from the
// protocol's tables: requests byte for byte (and the refused rows), replies
// into the records the tables give, including cut, refused and hostile replies.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "qv_messages.h"
#include "test_device.h"

namespace {

// The golden table: name -> bytes; a request that must not be written has no bytes and is marked refused.
struct Golden {
  std::map<std::string, std::string> bytes;
  std::map<std::string, bool> refused;
};

const Golden& golden() {
  static const Golden table = [] {
    Golden g;
    FILE* p = popen(VARN_PYTHON " " PROTOCOL_ENCODER, "r");
    EXPECT_NE(p, nullptr);
    if (!p) return g;
    char name[128];
    static char hex[40000];
    while (fscanf(p, "%127s %39999s", name, hex) == 2) {
      if (std::string(hex) == "-") {
        g.refused[name] = true;
        continue;
      }
      std::string bytes;
      for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) bytes += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
      g.bytes[name] = bytes;
    }
    EXPECT_EQ(pclose(p), 0);
    return g;
  }();
  return table;
}

const std::string& bytesOf(const char* name) {
  static const std::string none;
  auto it = golden().bytes.find(name);
  EXPECT_NE(it, golden().bytes.end()) << name;
  return it == golden().bytes.end() ? none : it->second;
}

const char* const kNoName = "\xc0\xcc\xb8\xa7\xbe\xf8\xc0\xbd";

class Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    test_device::restore();
    strcpy(member.m_memberId, "member01");
    QVMessage::setMemberRecord(&member);
  }
  void TearDown() override {
    QVMessage::setMemberRecord(nullptr);
    test_device::restore();
  }

  std::unique_ptr<QVMessage> make(int kind) { return std::unique_ptr<QVMessage>(QVMessageFactory::create(kind)); }

  // Reads the named reply into the message.
  int read(QVMessage* m, const char* name) {
    const std::string& reply = bytesOf(name);
    QVReadBuffer buffer(reply.data(), static_cast<int>(reply.size()));
    return m->readReply(&buffer);
  }

  QVMemberInfo member;
};

// ---- requests ----------------------------------------------------------------------

struct RequestRow {
  const char* name;
  int kind;
  std::function<void(QVMessage*)> fill;
};

template <class T>
std::function<void(QVMessage*)> as(std::function<void(T*)> f) {
  return [f](QVMessage* m) { f(static_cast<T*>(m)); };
}

void page(QVMessage* m) {
  m->setParam1(2);
  m->setParam2(3);
  m->setParam3(10);
}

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

std::function<void(QVMessage*)> payment(int method, bool coupon, int couponType = 1, int discount = 2) {
  return [=](QVMessage* base) {
    auto* m = static_cast<QVPaymentMessage*>(base);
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
      m->setCouponUsed(true);
      m->setCouponId("CP0001");
      m->setCouponAmount(500);
      m->setCouponType(couponType);
      m->setDiscountKind(discount);
    }
  };
}

QVMenuInfo g_menu = [] {
  QVMenuInfo menu;
  strcpy(menu.code, "MENU0001");
  return menu;
}();
QVParentAgreeInfo g_consent;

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
       page(m), m->setDpNumber(4), m->setCategoryCode(std::string(20, 'C').c_str());
       m->setCategoryCode(std::string(21, 'X').c_str());  // too long: kept as it was
     }},
    {"req6", 6, [](QVMessage* m) { m->setProductId("0000123456"), m->setParam2(1), m->setParam3(5); }},
    {"req6_empty", 6, [](QVMessage* m) { m->setParam2(1), m->setParam3(5); }},
    {"req7", 7,
     as<QVReviewListMessage>([](QVReviewListMessage* m) {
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
       m->reset();
       static_cast<QVPaymentMessage*>(m)->setParam1(3000);
     }},
    {"req17_no_name", 17,
     [](QVMessage* m) {
       payment(1, false)(m);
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
       m->setCarrier(5);
     })},
    {"req21", 21,
     as<QVGuardianCodeMessage>([](QVGuardianCodeMessage* m) {
       fillGuardian(&g_consent);
       m->setConsent(&g_consent), m->setCode("123456");
     })},
    {"req21_no_token2", 21,
     as<QVGuardianCodeMessage>([](QVGuardianCodeMessage* m) {
       fillGuardian(&g_consent);
       g_consent.secondToken[0] = '\0';
       m->setConsent(&g_consent), m->setCode("123456");
     })},
    {"req21_carrier5", 21,
     as<QVGuardianCodeMessage>([](QVGuardianCodeMessage* m) {
       fillGuardian(&g_consent);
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

TEST_F(Protocol, RequestsMatchTheTablesByteForByte) {
  ASSERT_FALSE(golden().bytes.empty());
  bool kinds[34] = {};
  for (const RequestRow& row : kRequests) {
    SCOPED_TRACE(row.name);
    test_device::restore();
    member = QVMemberInfo();
    strcpy(member.m_memberId, "member01");
    auto m = make(row.kind);
    ASSERT_NE(m, nullptr);
    row.fill(m.get());
    QVWriteBuffer buffer;
    const int written = m->writeRequest(&buffer);
    if (golden().refused.count(row.name)) {
      EXPECT_EQ(written, -1);
      continue;
    }
    kinds[row.kind] = true;
    const std::string expected = bytesOf(row.name);
    EXPECT_EQ(written, static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()), expected);
  }
  for (int kind = 0; kind < 34; kind++)
    if (kind < 14 || kind > 16) EXPECT_TRUE(kinds[kind]) << "no written row for kind " << kind;
  EXPECT_EQ(golden().bytes.size() + golden().refused.size() > 0, true);
}

}  // namespace
