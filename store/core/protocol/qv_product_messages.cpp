// Product messages: detail with its first reviews, reviews, title, wish-list
// deletion and addition, screenshots and the product report.
#include <cstring>

#include "qv_messages.h"
#include "qvlstd.h"

using namespace qvproto;

namespace {

// Review entries into `list`; the entries read.
int readReviews(QVReadBuffer* buffer, int count, QVRecordList* list) {
  // Each entry reads 4 + 13 + 16 + 100 = 133 bytes inside the two frame bytes of kReviewEntry
  // (135). The function returns the number of entries read.
  return qvReadEntries(buffer, count, kReviewEntry, true, [&](int) {
    auto* r = new QVReviewInfo;
    buffer->readInt(&r->number);
    buffer->readText(r->writer, 13);
    buffer->readText(r->date, kDateWidth);
    buffer->readText(r->text, 100);
    list->append(r);
    return true;
  });
}

int putDpCode(QVWriteBuffer* buffer, int number) {
  // Five bytes hold the four characters of kDpCodeWidth plus a terminator.
  char dp[5];
  qvDpCode(dp, number);
  return buffer->putText(dp, kDpCodeWidth);
}

}  // namespace

// ---- kind 6 ----

QVDetailMessage::~QVDetailMessage() {
  m_reviews.deleteAll<QVReviewInfo>();
  delete m_product;
  QVLStd_free(m_longText);
}

void QVDetailMessage::initialize() {
  reset();
  if (!m_product) m_product = new QVProductInfo(kLongTextWidth);
}

void QVDetailMessage::reset() {
  QVMessage::reset();
  // Review type and review page default to 1.
  m_reviewType = 1;
  m_reviewPage = 1;
  m_reviewPageSize = 0;
  m_contentSize = m_reviewTotal = m_secondDigit = m_value = 0;
  memset(m_extraText, 0, sizeof m_extraText);
  // The long text is freed here and allocated again, lazily, by the next readFields.
  QVLStd_free(m_longText);
  m_longText = nullptr;
  // The product is replaced only if one exists, so a message that was never initialized still has
  // none. The replacement gets a fresh long-description buffer.
  if (m_product) {
    delete m_product;
    m_product = new QVProductInfo(kLongTextWidth);
  }
  m_reviews.deleteAll<QVReviewInfo>();
}

int QVDetailMessage::writeFields(QVWriteBuffer* buffer) {
  // m_product must exist, which means initialize() has run. An empty product id is refused.
  if (!m_product->m_id[0]) return kNotAccepted;
  if (buffer->putText(m_product->m_id, kProductIdWidth) < 0 || buffer->putDigit(m_reviewType) < 0 ||
      buffer->putInt(m_reviewPage) < 0 || buffer->putInt(m_reviewPageSize) < 0)
    return kBufferError;
  return 0;
}

int QVDetailMessage::readFields(QVReadBuffer* buffer) {
  m_reviews.deleteAll<QVReviewInfo>();
  QVProductInfo* p = m_product;
  buffer->readText(p->m_id, kProductIdWidth);
  buffer->readText(p->m_imageUrl, kImagePathWidth);
  buffer->readText(p->m_title, kTitleWidth);
  buffer->readInt(&m_contentSize);
  // Without a long-description buffer the 4000 bytes are skipped, which keeps the later fields
  // aligned.
  if (p->longDescription())
    buffer->readText(p->longDescription(), p->longDescriptionSize(), kLongTextWidth);
  else
    buffer->skip(kLongTextWidth);
  buffer->readText(p->m_date, kDateWidth);
  buffer->readText(p->m_code13, kCode13Width);
  buffer->readInt(&p->m_price);
  buffer->readText(p->m_rating, kRatingWidth);
  buffer->readInt(&p->m_count);
  buffer->readInt(&m_reviewTotal);
  buffer->readInt(&m_reviewPage);
  int reviews = 0;
  // The review count comes before the digits, but the reviews sit at the end of the reply, so
  // whether the count was read is remembered here.
  const bool haveReviews = buffer->readInt(&reviews);
  buffer->readDigit(&p->m_digit);
  buffer->readDigit(&m_secondDigit);
  buffer->readText(m_extraText, 20);
  char type[kTypeCodeWidth + 1] = {};
  if (buffer->readText(type, kTypeCodeWidth)) {
    // The detail reply knows no second and third type: they read as 0.
    const int index = qvCodeIndex(type, kContentTypeCodes, 6);
    // For example, "PD000604" is index 3 and is kept as 3. Indices 0, 1 and 2, and any unknown
    // code, become 0.
    p->m_contentType = index == 3 || index == 4 || index == 5 ? index : 0;
  }
  // The buffer is allocated once, with one extra byte for the terminator. If allocation fails, the
  // field is skipped instead.
  if (!m_longText) m_longText = static_cast<char*>(QVLStd_calloc(kLongTextWidth + 1));
  if (m_longText)
    buffer->readText(m_longText, kLongTextWidth + 1, kLongTextWidth);
  else
    buffer->skip(kLongTextWidth);
  buffer->readInt(&m_value);
  // m_reviewPageSize is overwritten with the number of reviews actually read.
  if (haveReviews) m_reviewPageSize = readReviews(buffer, reviews, &m_reviews);
  p->setItemKind(kItemDetail);
  return 0;
}

// ---- kind 7 ----

QVReviewListMessage::~QVReviewListMessage() { m_reviews.deleteAll<QVReviewInfo>(); }

void QVReviewListMessage::reset() {
  QVMessage::reset();
  m_reviewType = 1;
  memset(m_productId, 0, sizeof m_productId);
  m_pageNumber = m_pageSize = m_pageTotal = m_currentPage = 0;
  m_reviews.deleteAll<QVReviewInfo>();
}

int QVReviewListMessage::writeFields(QVWriteBuffer* buffer) {
  if (!m_productId[0]) return kNotAccepted;
  // The request body is a DP code, the product id, then page number and page size as ints.
  if (putDpCode(buffer, m_reviewType) < 0 || buffer->putText(m_productId, kProductIdWidth) < 0 ||
      buffer->putInt(m_pageNumber) < 0 || buffer->putInt(m_pageSize) < 0)
    return kBufferError;
  return 0;
}

int QVReviewListMessage::readFields(QVReadBuffer* buffer) {
  m_reviews.deleteAll<QVReviewInfo>();
  buffer->readInt(&m_pageTotal);
  buffer->readInt(&m_currentPage);
  int count = 0;
  // m_pageSize becomes the number of reviews read. It is left unchanged when the count is missing.
  if (buffer->readInt(&count)) m_pageSize = readReviews(buffer, count, &m_reviews);
  return 0;
}

// ---- kind 8 ----

void QVProductTitleMessage::reset() {
  QVMessage::reset();
  m_dpNumber = 1;
  memset(m_productId, 0, sizeof m_productId);
  memset(m_title, 0, sizeof m_title);
  m_shortValue = m_intValue = 0;
}

int QVProductTitleMessage::writeFields(QVWriteBuffer* buffer) {
  if (!m_productId[0]) return kNotAccepted;
  // The request body is a DP code followed by the product id.
  if (putDpCode(buffer, m_dpNumber) < 0 || buffer->putText(m_productId, kProductIdWidth) < 0) return kBufferError;
  return 0;
}

int QVProductTitleMessage::readFields(QVReadBuffer* buffer) {
  buffer->readText(m_title, kTitleWidth);
  buffer->readShort(&m_shortValue);
  buffer->readInt(&m_intValue);
  return 0;
}

// ---- kinds 12, 13, 30, 32 ----

void QVProductIdMessage::reset() {
  QVMessage::reset();
  memset(m_productId, 0, sizeof m_productId);
}

int QVProductIdMessage::writeFields(QVWriteBuffer* buffer) {
  if (!m_productId[0]) return kNotAccepted;
  return buffer->putText(m_productId, kProductIdWidth) < 0 ? kBufferError : 0;
}

void QVProductOrderMessage::reset() {
  QVProductIdMessage::reset();
  memset(m_orderId, 0, sizeof m_orderId);
}

int QVWishDeleteMessage::writeFields(QVWriteBuffer* buffer) {
  // The product id is written first, through the base class, and a failure is returned as it
  // stands. The order id follows.
  const int n = QVProductIdMessage::writeFields(buffer);
  if (n < 0) return n;
  return buffer->putText(m_orderId, kOrderIdWidth) < 0 ? kBufferError : 0;
}

int QVPreviewListMessage::readFields(QVReadBuffer* buffer) {
  clearRecords();
  // The product id is read first, because the screenshot ids are built from it.
  buffer->readText(m_productId, kProductIdWidth);
  // The screenshots are named by the product id after its fourth character;
  // a shorter id gives an empty prefix.
  const char* suffix = strnlen(m_productId, 4) < 4 ? "" : m_productId + 4;
  int count = 0;
  if (buffer->readInt(&count))
    m_count = readRecords(buffer, count, kPreviewEntry, true, [&](QVItemInfo* item, int i) {
      buffer->readText(item->m_imageUrl, kImagePathWidth);
      // Two digits name at most 100 screenshots: a later one gets no id and so no cache file.
      if (i < 100) {
        char id[32];
        QVLStd_sprintf(id, "%s_P%02d", suffix, i);
        item->setId(id);
      }
      item->setItemKind(kItemPreview);
      return true;
    });
  return 0;
}
