/*
 * These are the record types used by the protocol messages and a growable pointer list that holds
 * them. qvSetText copies a text only when it fits with its terminator. QVImageItem keeps raw
 * downloaded bytes until getImage decodes them once into a TImage and frees the bytes.
 * QVProductInfo can own a long-description buffer of a size fixed at construction. QVRecordList
 * stores pointers only, so deleting the records falls to its users.
 */
#include "qv_records.h"

#include <cstring>
#include <new>

#include "qvlstd.h"
#include "t_image.h"

bool qvSetText(char* field, int size, const char* text) {
  // A null text, or one needing size or more characters, is refused and leaves the field
  // unchanged. With size 10, nine characters are copied and ten are refused.
  if (!text || static_cast<int>(strnlen(text, static_cast<size_t>(size))) >= size) return false;
  memcpy(field, text, strlen(text) + 1);
  return true;
}

QVBannerInfo::QVBannerInfo(const char* imageUrl, const char* id, int value) : m_value(value) {
  setImageUrl(imageUrl);
  setId(id);
}

// The URL, id and kind are copied. The item has no data until setData is called.
QVImageItem::QVImageItem(const QVItemInfo& from) {
  memcpy(m_imageUrl, from.m_imageUrl, sizeof m_imageUrl);
  memcpy(m_id, from.m_id, sizeof m_id);
  m_itemKind = from.m_itemKind;
}

QVImageItem::~QVImageItem() { QVLStd_free(m_data); }

bool QVImageItem::allocateData() {
  // Nothing is allocated for a size below 1. A buffer that already exists is kept as it is.
  if (m_value < 1) return false;
  if (m_data) return true;
  m_data = static_cast<unsigned char*>(QVLStd_malloc(m_value));
  return m_data != nullptr;
}

// A size of 0 or less leaves no buffer and still succeeds. On an allocation failure, m_value is
// reset to 0.
bool QVImageItem::setData(int size) {
  QVLStd_free(m_data);
  m_data = nullptr;
  m_value = size > 0 ? size : 0;
  if (m_value == 0) return true;
  if (allocateData()) return true;
  m_value = 0;
  return false;
}

TImage* QVImageItem::getImage() {
  if (m_data && m_value > 0) {
    // The image is decoded only once, and the raw bytes are freed after that first call. Later
    // calls return the same image.
    if (m_image.isNull()) m_image = TImage::createImage(m_data, m_value, -1, -1);
    QVLStd_free(m_data);
    m_data = nullptr;
  }
  return m_image.get();
}

QVProductInfo::QVProductInfo() { reset(); }

QVProductInfo::QVProductInfo(int longSize) {
  reset();
  if (longSize > 0) {
    // The extra byte holds the terminator. m_longSize is set only when allocation succeeds.
    m_longDescription = static_cast<char*>(QVLStd_calloc(longSize + 1));
    if (m_longDescription) m_longSize = longSize;
  }
}

QVProductInfo::~QVProductInfo() { QVLStd_free(m_longDescription); }

void QVProductInfo::reset() {
  memset(m_title, 0, sizeof m_title);
  memset(m_description, 0, sizeof m_description);
  // The long-description buffer is zeroed, including its terminator byte, but never freed here.
  if (m_longDescription) memset(m_longDescription, 0, static_cast<size_t>(m_longSize) + 1);
  m_price = 0;
  memset(m_rating, 0, sizeof m_rating);
  m_digit = 0;
  m_count = 0;
  memset(m_code13, 0, sizeof m_code13);
  memset(m_date, 0, sizeof m_date);
  memset(m_firstPeriod, 0, sizeof m_firstPeriod);
  memset(m_secondPeriod, 0, sizeof m_secondPeriod);
  m_secondDigit = 0;
  m_purchaseFlag = 0;
  memset(m_entryId, 0, sizeof m_entryId);
  m_contentType = 0;
  m_lastFlag = 0;
}

QVMemberInfo::QVMemberInfo() { setName("\xc0\xcc\xb8\xa7\xbe\xf8\xc0\xbd"); }  // "no name" in CP949

void QVParentAgreeInfo::wipe() {
  explicit_bzero(identity, sizeof identity);
  explicit_bzero(firstToken, sizeof firstToken);
  explicit_bzero(secondToken, sizeof secondToken);
}

QVRecordList::QVRecordList(int capacity)
    : m_capacity(capacity > 0 ? capacity : 5),
      m_storage(static_cast<void**>(QVLStd_calloc(m_capacity * static_cast<int>(sizeof(void*))))) {
  if (!m_storage) m_capacity = 0;
}

QVRecordList::~QVRecordList() { QVLStd_free(m_storage); }

int QVRecordList::insertAt(int index, void* record) {
  // Any index from 0 through m_count is allowed, and an index equal to m_count appends.
  if (index < 0 || index > m_count) return -1;
  if (m_count == m_capacity) {
    // A full list doubles, so 5 becomes 10. A capacity of 0 becomes 5.
    const int grown = m_capacity > 0 ? m_capacity * 2 : 5;
    void** storage = static_cast<void**>(QVLStd_calloc(grown * static_cast<int>(sizeof(void*))));
    if (!storage) return -1;
    if (m_count) memcpy(storage, m_storage, sizeof(void*) * static_cast<size_t>(m_count));
    QVLStd_free(m_storage);
    m_storage = storage;
    m_capacity = grown;
  }
  // The tail moves up one slot to open the index. At the end of the list, nothing moves.
  memmove(m_storage + index + 1, m_storage + index, sizeof(void*) * static_cast<size_t>(m_count - index));
  m_storage[index] = record;
  m_count++;
  return index;
}

void* QVRecordList::elementAt(int index) const {
  return index >= 0 && index < m_count ? m_storage[index] : nullptr;
}

void QVRecordList::empty() {
  // Only the pointer array is freed. The records it pointed to are not deleted here.
  QVLStd_free(m_storage);
  m_capacity = 5;
  m_storage = static_cast<void**>(QVLStd_calloc(m_capacity * static_cast<int>(sizeof(void*))));
  if (!m_storage) m_capacity = 0;
  m_count = 0;
}
