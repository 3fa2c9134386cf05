// Notice, service and image messages: the notice list and one notice, the
// service and screen information, and the image batch of a list's images.
#include <cstring>

#include "qv_messages.h"
#include "qvlstd.h"
#include "qvutil.h"

using namespace qvproto;

namespace {

// 1 when the code is the "on" code of these replies, else 0.
int flagOf(const char* code) { return strcmp(code, kFlagOnCode) == 0 ? 1 : 0; }

// What a notice list entry and a whole notice both open with: id, title, date.
void readNoticeHead(QVReadBuffer* buffer, QVNoticeInfo* n) {
  // The three reads take 16 + 100 + kDateWidth (16) = 132 bytes, which is kNoticeEntry (134) less
  // its two frame bytes.
  buffer->readText(n->id, 16);
  buffer->readText(n->title, 100);
  buffer->readText(n->date, kDateWidth);
}

}  // namespace

// ---- kind 22 ----

QVNoticeListMessage::~QVNoticeListMessage() { m_second.deleteAll<QVNoticeInfo>(); }

// The notices in m_second are deleted before the base class clears its own lists, so no entry is
// left behind when a reply is read again.
void QVNoticeListMessage::clearLists() {
  m_second.deleteAll<QVNoticeInfo>();
  QVListMessage::clearLists();
}

// The request body is two 4-byte ints. If either put fails, the result is kBufferError.
int QVNoticeListMessage::writeFields(QVWriteBuffer* buffer) {
  return buffer->putInt(m_param2) < 0 || buffer->putInt(m_param3) < 0 ? kBufferError : 0;
}

int QVNoticeListMessage::readFields(QVReadBuffer* buffer) {
  // Clearing first makes a second reply replace the previous page instead of adding to it.
  clearLists();
  buffer->readInt(&m_totalCount);
  buffer->readInt(&m_pageCount);
  buffer->readInt(&m_currentPage);
  int count = 0;
  // Entries are read only when the count field is present. The number of entries read is stored in
  // m_param3.
  if (buffer->readInt(&count))
    m_param3 = qvReadEntries(buffer, count, kNoticeEntry, true, [&](int) {
      // Each entry is a new QVNoticeInfo owned by m_second. It is freed by clearLists or by the
      // destructor.
      auto* n = new QVNoticeInfo;
      readNoticeHead(buffer, n);
      m_second.append(n);
      return true;
    });
  return 0;
}

// ---- kind 23 ----

QVNoticeMessage::~QVNoticeMessage() { delete m_notice; }

// The record is allocated only on the first call. Later calls keep the same record, which reset
// has cleared.
void QVNoticeMessage::initialize() {
  reset();
  if (!m_notice) m_notice = new QVNoticeInfo;
}

// A reset message is sent again: it gets a fresh record, never none.
void QVNoticeMessage::reset() {
  QVMessage::reset();
  if (m_notice) *m_notice = QVNoticeInfo();
}

int QVNoticeMessage::writeFields(QVWriteBuffer* buffer) {
  // A message that was never initialized has no record, so writing and reading both refuse with
  // kNotAccepted.
  if (!m_notice) return kNotAccepted;
  return buffer->putText(m_notice->id, 16) < 0 ? kBufferError : 0;
}

int QVNoticeMessage::readFields(QVReadBuffer* buffer) {
  if (!m_notice) return kNotAccepted;
  readNoticeHead(buffer, m_notice);
  // A whole notice is the same head as a list entry, followed by a body of up to 1000 bytes.
  buffer->readText(m_notice->body, 1000);
  return 0;
}

// ---- kind 24 ----

void QVServiceInfoMessage::reset() {
  QVRecordsMessage::reset();
  // These three fields stay 0 for any field a reply does not carry, because each is set only when
  // its read succeeds.
  m_firstFlag = m_screenSize = m_secondFlag = 0;
}

int QVServiceInfoMessage::readFields(QVReadBuffer* buffer) {
  clearRecords();
  char code[kCodeWidth + 1] = {};
  // The flag becomes 1 only when the code equals kFlagOnCode exactly. Any other code gives 0.
  if (buffer->readText(code, kCodeWidth)) m_firstFlag = flagOf(code);
  char size[kScreenSizeWidth + 1] = {};
  if (buffer->readText(size, kScreenSizeWidth)) {
    // Only the first kScreenSizeCompared (7) characters are compared against the five codes, so
    // "240X400" gives index 2. An unknown size aborts the whole reply through unknownCode(),
    // whereas kind 26 falls back to 4.
    const int index = qvCodeIndex(size, kScreenSizeCodes, 5, kScreenSizeCompared);
    if (index < 0) return unknownCode();
    m_screenSize = index;
  }
  // The code buffer is reused, so its first byte is cleared before the second code is read into
  // it.
  code[0] = '\0';
  if (buffer->readText(code, kCodeWidth)) m_secondFlag = flagOf(code);
  // Exactly kServiceEntries (7) entries are read, with no count field and no frame bytes. Each
  // item keeps its position 0..6 as its index, and find() matches on that index.
  readRecords(buffer, kServiceEntries, kServiceEntry, false, [&](QVServiceItem* item, int i) {
    item->index = i;
    buffer->readText(item->id, 10);
    buffer->readText(item->text, 128);
    buffer->readText(item->shortText, 7);
    return true;
  });
  return 0;
}

// This is a linear search on the stored index, not the list position. It returns nullptr when no
// item matches.
const QVServiceItem* QVServiceInfoMessage::find(int index) const {
  for (int i = 0; i < m_records.getCount(); i++) {
    const auto* item = m_records.at<QVServiceItem>(i);
    if (item->index == index) return item;
  }
  return nullptr;
}

// Returns the shortText of the item whose index matches, or nullptr.
const char* QVServiceInfoMessage::findItemById(int index) const {
  const QVServiceItem* item = find(index);
  return item ? item->shortText : nullptr;
}

const char* QVServiceInfoMessage::findTextByIndex(int index) const {
  const QVServiceItem* item = find(index);
  return item ? item->text : nullptr;
}

// ---- kind 26 ----

void QVScreenInfoMessage::reset() {
  QVRecordsMessage::reset();
  m_param = m_contentKind = m_screenSize = m_flag = 0;
}

int QVScreenInfoMessage::writeFields(QVWriteBuffer* buffer) {
  // The request body is a single digit byte.
  return buffer->putDigit(m_param) < 0 ? kBufferError : 0;
}

int QVScreenInfoMessage::readFields(QVReadBuffer* buffer) {
  clearRecords();
  char code[kCodeWidth + 1] = {};
  if (buffer->readText(code, kCodeWidth)) {
    const int index = qvCodeIndex(code, kScreenContentCodes, 3);
    // The three content codes map to 1..3, so "PD005605" (index 1) gives 2. An unknown code falls
    // back to 1 instead of failing.
    m_contentKind = index < 0 ? 1 : index + 1;
  }
  char size[kScreenSizeWidth + 1] = {};
  if (buffer->readText(size, kScreenSizeWidth)) {
    const int index = qvCodeIndex(size, kScreenSizeCodes, 5, kScreenSizeCompared);
    // An unknown size falls back to 4, the last of the five size codes.
    m_screenSize = index < 0 ? 4 : index;
  }
  code[0] = '\0';
  if (buffer->readText(code, kCodeWidth)) m_flag = flagOf(code);
  int count = 0;
  // Here the count is a short. m_count keeps the number of entries read, and each item's index
  // comes from the reply, not from its position.
  if (buffer->readShort(&count))
    m_count = readRecords(buffer, count, kScreenEntry, true, [&](QVScreenItem* item, int) {
      buffer->readShort(&item->index);
      buffer->readText(item->id, 10);
      buffer->readText(item->shortText, 7);
      return true;
    });
  return 0;
}

// ---- kinds 14 and 15 ----

QVImageMessage::~QVImageMessage() { m_items.deleteAll<QVObject>(); }

void QVImageMessage::reset() {
  QVMessage::reset();
  m_received = 0;
  // m_current returns to 0, so the next readReply fills the first item again.
  memset(m_kindCounts, 0, sizeof m_kindCounts);
  m_current = 0;
  m_items.deleteAll<QVObject>();
}

bool QVImageMessage::addItem(const QVItemInfo* item) {
  // Kinds outside kItemBanner..kItemPreview are refused. The copy is owned by m_items, and it is
  // deleted here if the append fails.
  if (!item || item->m_itemKind < kItemBanner || item->m_itemKind > kItemPreview) return false;
  auto* copy = new QVImageItem(*item);
  if (m_items.append(copy) < 0) {
    delete copy;
    return false;
  }
  // A kind is counted only after its copy is stored, so the counts match the list.
  m_kindCounts[item->m_itemKind]++;
  return true;
}

int QVImageMessage::getKindCount(int itemKind) const {
  // Any kind outside 0..3 reads as 0 instead of indexing past the four counters.
  return itemKind >= 0 && itemKind < 4 ? m_kindCounts[itemKind] : 0;
}

int QVImageMessage::readReply(QVReadBuffer* buffer) {
  // The reply fills the item at m_current. A null item or buffer gives kNotAccepted.
  auto* item = m_items.at<QVImageItem>(m_current);
  if (!item || !buffer) return kNotAccepted;
  // Every byte left in the reply is the image. For example, 2048 bytes remaining give a data
  // buffer of 2048.
  const int length = buffer->remaining();
  if (!item->setData(length)) {
    // The failure is recorded in result as kNoImageMemory, and the reply is refused.
    result = kNoImageMemory;
    return kNotAccepted;
  }
  if (length > 0) buffer->getBytes(item->getData(), length);
  // m_received counts stored images. m_current is not advanced here.
  m_received++;
  return 0;
}

bool QVUtil::hasPendingImages(const QVRecordList* items) {
  // A null list counts as still pending.
  if (!items) return true;
  for (int i = 0; i < items->getCount(); i++) {
    const auto* item = items->at<QVImageItem>(i);
    // An item is pending when it is null, or when it has an image URL but getValue() is still 0.
    if (!item || (item->getImageUrl()[0] && item->getValue() == 0)) return true;
  }
  return false;
}
