// Member and account messages: user status, joining, real-name check, device
// check, the two steps of a guardian's consent and the badge count.
#include <cstring>

#include "qv_device.h"
#include "qv_messages.h"
#include "qvlstd.h"

using namespace qvproto;

namespace {

// An empty birth date counts as under 14 without QVDevice::age being called; otherwise the current
// year minus the birth year must be 14 or more.
bool oldEnough(const char* birthDate) { return birthDate[0] && QVDevice::age(birthDate) >= 14; }

// An empty text instead of null lets putText write zero bytes, since a null source makes putText
// answer -9.
const char* handsetPhone() {
  const char* phone = QVDevice::phoneNumber();
  return phone ? phone : "";
}

const char* handsetModel() {
  const char* model = QVDevice::modelCode();
  return model ? model : "";
}

}  // namespace

// Reply order: flag, birth date, member id, name, age flag, status code.
int QVUserStatusMessage::readFields(QVReadBuffer* buffer) {
  QVMemberInfo* m = member();
  buffer->readFlag(&m->m_flagA);
  char birth[kBirthDateReplyWidth + 1] = {};
  buffer->readText(birth, kBirthDateReplyWidth);
  // Only the first six characters are stored, and only when the reply carried a birth date; an
  // empty one leaves the stored date as it was.
  if (birth[0]) {
    memcpy(m->m_birthDate, birth, 6);
    m->m_birthDate[6] = '\0';
  }
  buffer->readText(m->m_memberId, kMemberIdWidth);
  buffer->readText(m->m_name, kMemberNameWidth);
  buffer->readFlag(&m->m_age14);
  char code[kUserStatusWidth + 1] = {};
  if (buffer->readText(code, kUserStatusWidth)) {
    // Matched against three status codes: the first gives status 1, and an unknown code answers
    // unknownCode(). A reply that ends before the code leaves the status unchanged.
    const int index = qvCodeIndex(code, kUserStatusCodes, 3);
    if (index < 0) return unknownCode();
    m->m_userStatus = index + 1;
  }
  // Once the flag is set the birth date must be present; here m_age14 can only become true, never
  // false.
  if (m->m_flagA) {
    if (!birth[0]) return unknownCode();
    if (oldEnough(m->m_birthDate)) m->m_age14 = true;
  }
  return 0;
}

int QVMemberJoinMessage::writeFields(QVWriteBuffer* buffer) {
  const char* carrier = QVDevice::carrierName();
  if (buffer->putText(handsetPhone(), kPhoneWidth) < 0 || buffer->putText(carrier ? carrier : "", kCarrierWidth) < 0 ||
      buffer->putText(handsetModel(), kModelWidth) < 0)
    return kBufferError;
  return 0;
}

int QVMemberJoinMessage::readFields(QVReadBuffer*) {
  // The join reply has no fields to read. readReply calls this only after the header has been
  // accepted, and that alone sets status 1.
  member()->m_userStatus = 1;
  return 0;
}

// explicit_bzero is not removed as a dead store, so the identity number does not outlive the
// message in memory.
QVRealNameMessage::~QVRealNameMessage() { explicit_bzero(m_identity, sizeof m_identity); }

void QVRealNameMessage::reset() {
  QVMessage::reset();
  explicit_bzero(m_identity, sizeof m_identity);
}

void QVRealNameMessage::setName(const char* name) { member()->setName(name); }

void QVRealNameMessage::setIdentityNumber(const char* number) {
  // When qvSetText reports failure, neither the identity nor the member record changes.
  if (!qvSetText(m_identity, number)) return;
  QVMemberInfo* m = member();
  const size_t length = strlen(m_identity);
  // The first six characters become the birth date. A seventh character from '5' to '9' gives
  // nationality 2; anything else, including a text of six characters or fewer, gives 1. For
  // example, six digits followed by '6' gives 2.
  const size_t birth = length < 6 ? length : 6;
  memset(m->m_birthDate, 0, sizeof m->m_birthDate);
  memcpy(m->m_birthDate, m_identity, birth);
  const char seventh = length > 6 ? m_identity[6] : '\0';
  m->m_nationality = seventh >= '5' && seventh <= '9' ? 2 : 1;
}

int QVRealNameMessage::writeFields(QVWriteBuffer* buffer) {
  const QVMemberInfo* m = member();
  if (buffer->putText(m->m_name, kRealNameNameWidth) < 0 || buffer->putDigit(m->m_nationality) < 0 ||
      buffer->putText(m_identity, kIdentityTextWidth) < 0 || buffer->putText(handsetPhone(), kPhoneWidth) < 0 ||
      buffer->putText(m->m_memberId, kMemberIdWidth) < 0 || buffer->putText(handsetModel(), kModelWidth) < 0)
    return kBufferError;
  return 0;
}

int QVRealNameMessage::readFields(QVReadBuffer*) {
  QVMemberInfo* m = member();
  // A successful reply sets the flag and, when the stored birth date shows 14 or more, the age
  // flag.
  m->m_flagA = true;
  if (oldEnough(m->m_birthDate)) m->m_age14 = true;
  return 0;
}

QVGuardianAuthMessage::~QVGuardianAuthMessage() {
  if (m_record) m_record->wipe();
  delete m_record;
}

void QVGuardianAuthMessage::initialize() {
  // reset wipes any record already present; the record is made only once and is kept across
  // resets.
  reset();
  if (!m_record) m_record = new QVParentAgreeInfo;
}

void QVGuardianAuthMessage::reset() {
  QVMessage::reset();
  if (m_record) {
    // The wipe runs before the assignment so the old record's contents are cleared first.
    m_record->wipe();
    *m_record = QVParentAgreeInfo();
  }
}

int QVGuardianAuthMessage::writeFields(QVWriteBuffer* buffer) {
  // This relies on initialize having made the record, which QVMessageFactory::create does before
  // handing the message out.
  const QVParentAgreeInfo& r = *m_record;
  if (buffer->putText(r.name, kGuardianNameWidth) < 0 || buffer->putText(r.identity, kIdentityTextWidth) < 0 ||
      buffer->putText(handsetPhone(), kPhoneWidth) < 0 || buffer->putText(r.phone, kPhoneWidth) < 0)
    return kBufferError;
  // The servers take a consent without the carrier field for a carrier they do not know.
  if (r.carrier >= 0 && r.carrier <= 2 && buffer->putText(kCarrierCodes[r.carrier], kCarrierWidth) < 0)
    return kBufferError;
  return buffer->putText(handsetModel(), kModelWidth) < 0 ? kBufferError : 0;
}

int QVGuardianAuthMessage::readFields(QVReadBuffer* buffer) {
  QVParentAgreeInfo& r = *m_record;
  // The tokens are copied as raw bytes of fixed width, with no terminator added.
  buffer->getBytes(r.firstToken, kTokenWidth);
  buffer->getBytes(r.secondToken, kTokenWidth);
  buffer->readText(r.serverText, kServerTextWidth);
  buffer->readText(r.serverCode, kServerCodeWidth);
  return 0;
}

QVGuardianCodeMessage::~QVGuardianCodeMessage() { explicit_bzero(m_code, sizeof m_code); }

void QVGuardianCodeMessage::reset() {
  QVMessage::reset();
  explicit_bzero(m_code, sizeof m_code);
}

int QVGuardianCodeMessage::writeFields(QVWriteBuffer* buffer) {
  // Every piece the request needs is checked first, and the carrier must index one of the three
  // kCarrierCodes, so nothing is written for an incomplete consent.
  const QVParentAgreeInfo* r = m_record;
  if (!r || !m_code[0] || !r->name[0] || !r->identity[0] || !r->phone[0] || !r->firstToken[0] ||
      !r->secondToken[0] || r->carrier < 0 || r->carrier > 2)
    return kNotAccepted;
  if (buffer->putText(handsetPhone(), kPhoneWidth) < 0 || buffer->putText(m_code, kGuardianCodeWidth) < 0 ||
      buffer->putText(handsetModel(), kModelWidth) < 0 || buffer->putText(r->name, kGuardianNameWidth) < 0 ||
      buffer->putText(r->identity, kIdentityTextWidth) < 0 || buffer->putText(r->phone, kPhoneWidth) < 0 ||
      buffer->putText(kCarrierCodes[r->carrier], kCarrierWidth) < 0 ||
      buffer->putBytes(r->firstToken, kTokenWidth) < 0 || buffer->putBytes(r->secondToken, kTokenWidth) < 0 ||
      buffer->putText(r->serverText, kServerTextWidth) < 0 || buffer->putText(r->serverCode, kServerCodeWidth) < 0)
    return kBufferError;
  return 0;
}

int QVGuardianCodeMessage::readFields(QVReadBuffer* buffer) {
  // Without a record only the age flag is set.
  if (m_record) {
    buffer->readText(m_record->serverText, kServerTextWidth);
    buffer->readText(m_record->serverCode, kServerCodeWidth);
  }
  member()->m_age14 = true;
  return 0;
}

void QVBadgeCountMessage::reset() {
  QVMessage::reset();
  m_count = 0;
}

int QVBadgeCountMessage::readFields(QVReadBuffer* buffer) {
  // A reply without the count leaves m_count at the 0 set by reset.
  buffer->readShort(&m_count);
  return 0;
}
