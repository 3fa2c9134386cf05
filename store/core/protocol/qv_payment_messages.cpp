// Purchase and payment messages: the payment request, the order notice and the coupon list.
#include <cstring>

#include "qv_device.h"
#include "qv_messages.h"
#include "qvlstd.h"

using namespace qvproto;

namespace {

// A null device text becomes "", so putText sends zero padding instead of receiving a null
// pointer.
const char* orEmpty(const char* text) { return text ? text : ""; }

// A discount kind outside 0..4 sends the code of kind 0.
const char* discountCode(int kind) { return kDiscountCodes[kind >= 0 && kind <= 4 ? kind : 0]; }

}  // namespace

// ---- kind 17 ----

QVPaymentMessage::~QVPaymentMessage() { wipe(); }

// Card and identity data leave no copy behind.
void QVPaymentMessage::wipe() {
  // explicit_bzero is used because, unlike a memset, the compiler may not drop it even when the
  // buffers are about to be destroyed.
  explicit_bzero(m_card, sizeof m_card);
  explicit_bzero(m_password, sizeof m_password);
  explicit_bzero(m_identity, sizeof m_identity);
}

void QVPaymentMessage::reset() {
  QVMessage::reset();
  // Secrets are wiped before the plain fields are cleared.
  wipe();
  m_amount = 0;
  memset(m_productId, 0, sizeof m_productId);
  memset(m_title, 0, sizeof m_title);
  memset(m_date, 0, sizeof m_date);
  memset(m_time, 0, sizeof m_time);
  memset(m_orderId, 0, sizeof m_orderId);
  // The method defaults to 1, which takes the card path.
  m_method = 1;
  m_expiry1 = m_expiry2 = 0;
  m_paymentCode = 0;
  memset(m_resultText, 0, sizeof m_resultText);
  memset(m_secondResultText, 0, sizeof m_secondResultText);
  memset(m_thirdResultText, 0, sizeof m_thirdResultText);
  m_couponUsed = false;
  memset(m_couponId, 0, sizeof m_couponId);
  m_couponAmount = m_couponType = m_discountKind = 0;
}

void QVPaymentMessage::stampOrder() {
  // When the device gives no order id, the function returns early and m_date and m_time keep their
  // earlier values.
  qvSetText(m_orderId, orEmpty(QVDevice::orderId()));
  if (!m_orderId[0]) return;
  qvSetText(m_date, orEmpty(QVDevice::todayText()));
  qvSetText(m_time, orEmpty(QVDevice::nowText()));
}

int QVPaymentMessage::writeFields(QVWriteBuffer* buffer) {
  const QVMemberInfo* m = member();
  // A request with an empty product id or member name is refused. So is a method outside 0..3,
  // because the method indexes kPaymentMethodCodes.
  if (!m_productId[0] || !m->m_name[0] || m_method < 0 || m_method > 3) return kNotAccepted;
  const bool card = m_method != 2;  // method 2 sends the member id in place of the card and names
  // Each put must return a positive count. The && chain stops at the first failure, and the fields
  // follow the kind 17 layout order.
  bool ok = buffer->putText(m_orderId, kOrderIdWidth) > 0 &&
            buffer->putText(kPaymentMethodCodes[m_method], kCodeWidth) > 0 &&
            buffer->putText(orEmpty(QVDevice::phoneNumber()), kPhoneWidth) > 0 &&
            buffer->putText(orEmpty(QVDevice::modelCode()), kModelWidth) > 0 &&
            buffer->putText(m_productId, kProductIdWidth) > 0;
  if (ok && card) ok = buffer->putText(m_title, kTitleWidth) > 0;
  ok = ok && buffer->putInt(m_amount) > 0;
  if (ok && card)
    ok = buffer->putText(m->m_name, kMemberNameWidth) > 0 && buffer->putText(m->m_secondName, kMemberNameWidth) > 0;
  ok = ok && buffer->putText(m_date, kDateWidth) > 0 && buffer->putText(m_time, kDateWidth) > 0;
  // The card block is sent only when the method is not 2. It repeats m_identity at its end, as the
  // layout lists identity twice.
  if (ok && card)
    ok = buffer->putText(m_card, kCardWidth) > 0 && buffer->putShort(m_expiry1) > 0 &&
         buffer->putShort(m_expiry2) > 0 && buffer->putText("00", 2) > 0 && buffer->putByte('0') > 0 &&
         buffer->putText(m_identity, kIdentityNumberWidth) > 0 &&
         buffer->putText(m_password, kCardPasswordWidth) > 0 && buffer->putText(kServiceId, kServiceIdWidth) > 0 &&
         buffer->putText(orEmpty(QVDevice::carrierName()), kCarrierWidth) > 0 &&
         buffer->putText(m_identity, kIdentityNumberWidth) > 0;
  if (ok && !card) ok = buffer->putText(m->m_memberId, kMemberIdWidth) > 0;
  // A used coupon sends 'Y', id 12, amount 4, type 10 and discount 10, which is 37 bytes, or
  // kCouponBlock. Otherwise 'N' and 36 zero bytes keep the same 37. A coupon type of 0 sends the
  // first code, and any other value sends the second.
  if (ok && m_couponUsed)
    ok = buffer->putByte('Y') > 0 && buffer->putText(m_couponId, 12) > 0 && buffer->putInt(m_couponAmount) > 0 &&
         buffer->putText(kCouponTypeCodes[m_couponType == 0 ? 0 : 1], kCodeWidth) > 0 &&
         buffer->putText(discountCode(m_discountKind), kCodeWidth) > 0;
  else if (ok)
    ok = buffer->putByte('N') > 0 && buffer->putZeros(kCouponBlock - 1) > 0;
  // The trailer is 'N' followed by four zero bytes, kPaymentTrailer (5) in all.
  ok = ok && buffer->putByte('N') > 0 && buffer->putZeros(kPaymentTrailer - 1) > 0;
  return ok ? 0 : kBufferError;
}

int QVPaymentMessage::readFields(QVReadBuffer* buffer) {
  int code = 0;
  buffer->readShort(&code);
  // A nonzero payment code stops the read. For example, code 12 sets status 3012 and returns
  // kRefusedByStatus with no other field read.
  if (code != 0) {
    m_paymentCode = code;
    status = kPaymentStatusBase + code;
    return kRefusedByStatus;
  }
  buffer->readText(m_orderId, kOrderIdWidth);
  // A method 2 reply carries only the order id, with no result texts.
  if (m_method != 2) {
    buffer->readText(m_resultText, kResultTextWidth);
    buffer->readText(m_secondResultText, kResultTextWidth);
    buffer->readText(m_thirdResultText, kThirdResultTextWidth);
  }
  return 0;
}

// ---- kind 25 ----

int QVOrderMessage::writeFields(QVWriteBuffer* buffer) {
  if (!m_productId[0]) return kNotAccepted;
  // Date and time are taken from the device at send time, not from m_date and m_time.
  const bool ok = buffer->putText(orEmpty(QVDevice::modelCode()), kModelWidth) > 0 && buffer->putText("REQ", 3) > 0 &&
                  buffer->putText("SHOPCL", 6) > 0 && buffer->putText(member()->m_memberId, kMemberIdWidth) > 0 &&
                  buffer->putText(orEmpty(QVDevice::phoneNumber()), kPhoneWidth) > 0 &&
                  buffer->putText(m_productId, kProductIdWidth) > 0 &&
                  buffer->putText(orEmpty(QVDevice::todayText()), kDateWidth) > 0 &&
                  buffer->putText(orEmpty(QVDevice::nowText()), kDateWidth) > 0 &&
                  buffer->putText(m_orderId, kOrderIdWidth) > 0;
  return ok ? 0 : kBufferError;
}

int QVOrderMessage::readFields(QVReadBuffer* buffer) {
  buffer->readText(m_orderId, kOrderIdWidth);
  // The 12 bytes between the order id and the product id are skipped.
  buffer->skip(kOrderReplySkip);
  buffer->readText(m_productId, kProductIdWidth);
  return 0;
}

// ---- kind 33 ----

int QVCouponListMessage::writeFields(QVWriteBuffer* buffer) {
  return buffer->putText(m_productId, kProductIdWidth) < 0 ? kBufferError : 0;
}

int QVCouponListMessage::readFields(QVReadBuffer* buffer) {
  clearRecords();
  int count = 0;
  // A reply with no count leaves the list empty and still returns 0.
  if (!buffer->readInt(&count)) return 0;
  // Both codes are read before they are converted. An entry returns false when either code is
  // outside its table.
  const int read = readRecords(buffer, count, kCouponEntry, true, [&](QVCouponInfo* c, int) {
    buffer->readText(c->id, 12);
    buffer->readText(c->name, 60);
    char type[kCodeWidth + 1] = {}, discount[kCodeWidth + 1] = {};
    buffer->readText(type, kCodeWidth);
    buffer->readText(discount, kCodeWidth);
    buffer->readInt(&c->amount);
    buffer->readText(c->firstDate, kDateWidth);
    buffer->readText(c->secondDate, kDateWidth);
    c->type = qvCodeIndex(type, kCouponTypeCodes, 2);
    c->discountKind = qvCodeIndex(discount, kDiscountCodes, 5);
    return c->type >= 0 && c->discountKind >= 0;
  });
  // m_count is the number of records actually kept.
  m_count = m_records.getCount();
  // A negative result from readRecords makes the whole reply return unknownCode().
  return read < 0 ? unknownCode() : 0;
}
