// Catalogue and list messages: the home lists, categories, category products,
// search, the purchase list and the wish list, and the maker's section lists.
#include <cstring>

#include "qv_messages.h"
#include "qvlstd.h"

using namespace qvproto;

namespace {

// A banner entry: image path, banner id, link digit.
QVBannerInfo* readBanner(QVReadBuffer* buffer) {
  // The caller owns the new entry. Its fields are read in reply order, and any field the reply
  // lacks keeps its constructed value; link starts at 0, so a missing digit gives value 0.
  auto* banner = new QVBannerInfo;
  buffer->readText(banner->m_imageUrl, kImagePathWidth);
  buffer->readText(banner->m_id, kProductIdWidth);
  int link = 0;
  buffer->readDigit(&link);
  banner->setValue(link);
  banner->setItemKind(kItemBanner);
  return banner;
}

// A category entry: DP code, name, product count (also a tab of the maker's section).
void readCategory(QVReadBuffer* buffer, QVCategoryInfo* c) {
  buffer->readText(c->code, 20);
  buffer->readText(c->name, 50);
  buffer->readInt(&c->count);
}

// The standard product entry; the search reply has its digit before its count.
QVProductInfo* readProduct(QVReadBuffer* buffer, bool searchForm) {
  // Field order matches the reply exactly, because each read advances the shared position and one
  // field out of place would shift every later one.
  auto* p = new QVProductInfo;
  buffer->readText(p->m_imageUrl, kImagePathWidth);
  buffer->readText(p->m_id, kProductIdWidth);
  buffer->readText(p->m_title, kTitleWidth);
  buffer->readText(p->m_description, kShortDescWidth);
  buffer->readInt(&p->m_price);
  buffer->readText(p->m_rating, kRatingWidth);
  if (searchForm) {
    buffer->readDigit(&p->m_digit);
    buffer->readInt(&p->m_count);
  } else {
    buffer->readInt(&p->m_count);
    buffer->readDigit(&p->m_digit);
  }
  p->setItemKind(kItemList);
  return p;
}

// Products of a list reply into `list`; the entries read.
int readProducts(QVReadBuffer* buffer, int count, QVRecordList* list, bool searchForm = false) {
  // The lambda always returns true, so every entry qvReadEntries hands over is appended, even one
  // whose fields ran past the end of the reply.
  return qvReadEntries(buffer, count, kProductEntry, true, [&](int) {
    list->append(readProduct(buffer, searchForm));
    return true;
  });
}

}  // namespace

// ---- kinds 2 and 3 ----

QVBannerListMessage::~QVBannerListMessage() {
  // The message owns the entries made by readBanner and readProduct, so both lists' entries are
  // deleted along with it.
  m_banners.deleteAll<QVObject>();
  m_products.deleteAll<QVObject>();
}

void QVBannerListMessage::reset() {
  QVMessage::reset();
  // DP number 1 makes qvDpCode write "DP01" for a message nobody has set up.
  m_dpNumber = 1;
  m_order = m_pageNumber = m_pageSize = 0;
  m_banners.deleteAll<QVObject>();
  m_products.deleteAll<QVObject>();
}

// Any kind other than kGameBanners takes the home banners' type. writeRequest and readReply turn
// away every kind but these two.
int QVBannerListMessage::requestType() const { return kind == kGameBanners ? kRequestType[kGameBanners] : kRequestType[kHomeBanners]; }

int QVBannerListMessage::writeRequest(QVWriteBuffer* buffer) {
  // The factory gives this one class to two kinds, so the kind is checked before any byte is
  // written.
  if (kind != kHomeBanners && kind != kGameBanners) return kNotAccepted;
  return QVMessage::writeRequest(buffer);
}

int QVBannerListMessage::readReply(QVReadBuffer* buffer) {
  if (kind != kHomeBanners && kind != kGameBanners) return kNotAccepted;
  return QVMessage::readReply(buffer);
}

int QVBannerListMessage::writeFields(QVWriteBuffer* buffer) {
  // Only the game banners request starts with a DP code; the home request starts with the order
  // digit. A DP number of 3 puts "DP03".
  if (kind == kGameBanners) {
    char dp[5];
    qvDpCode(dp, m_dpNumber);
    if (buffer->putText(dp, kDpCodeWidth) < 0) return kBufferError;
  }
  // The || stops at the first put that fails; bytes already written stay in the buffer, but
  // writeRequest then answers kNotAccepted.
  if (buffer->putDigit(m_order) < 0 || buffer->putInt(m_pageNumber) < 0 || buffer->putInt(m_pageSize) < 0)
    return kBufferError;
  return 0;
}

int QVBannerListMessage::readFields(QVReadBuffer* buffer) {
  // Both lists are emptied first, so a reused message never mixes entries from two replies.
  m_banners.deleteAll<QVObject>();
  m_products.deleteAll<QVObject>();
  int count = 0;
  if (buffer->readInt(&count))
    m_pageNumber = qvReadEntries(buffer, count, kBannerEntry, true, [&](int) {
      m_banners.append(readBanner(buffer));
      return true;
    });
  // The product count is read at whatever position the banner entries left, so the banner entries
  // must have been consumed in full.
  if (buffer->readInt(&count)) m_pageSize = readProducts(buffer, count, &m_products);
  return 0;
}

// ---- kind 4 ----

void QVCategoryListMessage::reset() {
  QVRecordsMessage::reset();
  m_dpNumber = 1;
}

int QVCategoryListMessage::writeFields(QVWriteBuffer* buffer) {
  char dp[5];
  qvDpCode(dp, m_dpNumber);
  // The DP code is the whole body of this request.
  return buffer->putText(dp, kDpCodeWidth) < 0 ? kBufferError : 0;
}

int QVCategoryListMessage::readFields(QVReadBuffer* buffer) {
  clearRecords();
  int count = 0;
  if (buffer->readInt(&count))
    m_count = readRecords(buffer, count, kCategoryEntry, true, [&](QVCategoryInfo* c, int) {
      readCategory(buffer, c);
      return true;
    });
  return 0;
}

// ---- kinds 5 and 9 ----

void QVCategoryProductMessage::reset() {
  QVListMessage::reset();
  m_dpNumber = 1;
  // An unset code goes out as 20 zero bytes.
  memset(m_code, 0, sizeof m_code);
}

int QVCategoryProductMessage::writeFields(QVWriteBuffer* buffer) {
  char dp[5];
  qvDpCode(dp, m_dpNumber);
  if (buffer->putText(dp, kDpCodeWidth) < 0 || buffer->putText(m_code, 20) < 0 || buffer->putDigit(m_param1) < 0 ||
      buffer->putInt(m_param2) < 0 || buffer->putInt(m_param3) < 0)
    return kBufferError;
  return 0;
}

void QVListMessage::readProductPage(QVReadBuffer* buffer, int* dpNumber, bool searchForm) {
  // Shared by the category product, search and mall list replies, which all carry the same page
  // header and standard product entries.
  clearLists();
  // One byte wider than the code and zero-filled, so the template readText keeps every code byte
  // and still terminates it.
  char dp[kDpCodeWidth + 1] = {};
  // The DP number changes only when the code bytes were in the reply; "DP07" gives 7.
  if (buffer->readText(dp, kDpCodeWidth)) *dpNumber = qvDpNumber(dp);
  buffer->readDigit(&m_param1);
  // The search reply sends its page count before its total count; the other two replies send the
  // total first.
  buffer->readInt(searchForm ? &m_pageCount : &m_totalCount);
  buffer->readInt(searchForm ? &m_totalCount : &m_pageCount);
  buffer->readInt(&m_currentPage);
  int count = 0;
  // m_param3 is overwritten with the number of product entries read.
  if (buffer->readInt(&count)) m_param3 = readProducts(buffer, count, &m_items, searchForm);
}

int QVCategoryProductMessage::readFields(QVReadBuffer* buffer) {
  readProductPage(buffer, &m_dpNumber);
  return 0;
}

int QVSearchMessage::writeFields(QVWriteBuffer* buffer) {
  char dp[5];
  qvDpCode(dp, m_dpNumber);
  if (buffer->putText(dp, kDpCodeWidth) < 0 || buffer->putDigit(m_param1) < 0 || buffer->putText(m_code, 20) < 0 ||
      buffer->putInt(m_param2) < 0 || buffer->putInt(m_param3) < 0)
    return kBufferError;
  return 0;
}

int QVSearchMessage::readFields(QVReadBuffer* buffer) {
  readProductPage(buffer, &m_dpNumber, true);
  return 0;
}

// ---- kind 10 ----

void QVPurchaseListMessage::reset() {
  QVListMessage::reset();
  m_period = 0;
  m_extraCount = 0;
}

int QVPurchaseListMessage::writeFields(QVWriteBuffer* buffer) {
  // This body carries a period digit, then shorts rather than ints for param2 and param3, then 28
  // zero bytes. Since putDigit writes a single character, a period of 12 goes out as '1'.
  if (buffer->putDigit(m_period) < 0 || buffer->putDigit(m_param1) < 0 || buffer->putShort(m_param2) < 0 ||
      buffer->putShort(m_param3) < 0 || buffer->putZeros(28) < 0)
    return kBufferError;
  return 0;
}

int QVPurchaseListMessage::readFields(QVReadBuffer* buffer) {
  clearLists();
  // Every count in this reply is a short, where the other list replies use ints.
  buffer->readShort(&m_totalCount);
  buffer->readShort(&m_pageCount);
  buffer->readShort(&m_currentPage);
  int count = 0;
  if (buffer->readShort(&count))
    m_param3 = qvReadEntries(buffer, count, kPurchaseEntry, true, [&](int) {
      auto* p = new QVProductInfo;
      buffer->readText(p->m_imageUrl, kPurchasePathWidth);  // the record keeps 128 characters
      buffer->readText(p->m_id, kProductIdWidth);
      buffer->readText(p->m_title, kTitleWidth);
      // The skipped bytes are consumed but not kept.
      buffer->skip(kPurchaseSkip1);
      buffer->readText(p->m_firstPeriod, kDateWidth);
      buffer->readText(p->m_secondPeriod, kDateWidth);
      buffer->readInt(&p->m_price);
      buffer->readDigit(&p->m_digit);
      buffer->readDigit(&p->m_secondDigit);
      bool flag = false;
      buffer->readFlag(&flag);
      p->m_purchaseFlag = flag;
      char type[kTypeCodeWidth + 1] = {};
      buffer->readText(type, kTypeCodeWidth);
      // Matched against the six content type codes; an unknown code gives content type 0, the same
      // as the first code in the table.
      const int index = qvCodeIndex(type, kContentTypeCodes, 6);
      p->m_contentType = index < 0 ? 0 : index;
      buffer->readFlag(&flag);
      p->m_lastFlag = flag;
      buffer->skip(kPurchaseSkip2);
      p->setItemKind(kItemList);
      m_items.append(p);
      return true;
    });
  return 0;
}

// ---- kind 11 ----

void QVWishListMessage::reset() {
  QVListMessage::reset();
  m_secondCount = 0;
}

int QVWishListMessage::writeFields(QVWriteBuffer* buffer) {
  if (buffer->putDigit(m_param1) < 0 || buffer->putInt(m_param2) < 0 || buffer->putInt(m_param3) < 0)
    return kBufferError;
  return 0;
}

int QVWishListMessage::readFields(QVReadBuffer* buffer) {
  clearLists();
  buffer->readInt(&m_totalCount);
  buffer->readInt(&m_secondCount);
  buffer->readInt(&m_pageCount);
  buffer->readInt(&m_currentPage);
  int count = 0;
  if (buffer->readInt(&count))
    m_param3 = qvReadEntries(buffer, count, kWishEntry, true, [&](int) {
      auto* p = new QVProductInfo;
      // A wish entry opens with a 20-byte entry id and sends its digit before its price, unlike
      // the standard entry.
      buffer->readText(p->m_entryId, 20);
      buffer->readText(p->m_imageUrl, kImagePathWidth);
      buffer->readText(p->m_id, kProductIdWidth);
      buffer->readText(p->m_title, kTitleWidth);
      buffer->readDigit(&p->m_digit);
      buffer->readInt(&p->m_price);
      buffer->readText(p->m_rating, kRatingWidth);
      p->setItemKind(kItemList);
      m_items.append(p);
      return true;
    });
  return 0;
}

// ---- kind 27 ----

int QVMallMenuMessage::readFields(QVReadBuffer* buffer) {
  clearRecords();
  int count = 0;
  if (buffer->readInt(&count))
    m_count = readRecords(buffer, count, kMenuEntry, true, [&](QVMenuInfo* menu, int) {
      // Each menu entry is an 8-byte code followed by a 200-byte text.
      buffer->readText(menu->code, 8);
      buffer->readText(menu->text, 200);
      return true;
    });
  return 0;
}

// ---- kind 28 ----

QVMallMainMessage::~QVMallMainMessage() {
  m_banners.deleteAll<QVObject>();
  m_displays.deleteAll<QVDisplayInfo>();
}

void QVMallMainMessage::reset() {
  QVMessage::reset();
  m_bannerCount = m_displayCount = 0;
  m_banners.deleteAll<QVObject>();
  m_displays.deleteAll<QVDisplayInfo>();
}

int QVMallMainMessage::writeFields(QVWriteBuffer* buffer) {
  // With no menu chosen the request is refused before any body byte is written.
  if (!m_menu) return kNotAccepted;
  return buffer->putText(m_menu->code, 8) < 0 ? kBufferError : 0;
}

int QVMallMainMessage::readFields(QVReadBuffer* buffer) {
  m_banners.deleteAll<QVObject>();
  m_displays.deleteAll<QVDisplayInfo>();
  int count = 0;
  if (buffer->readInt(&count))
    m_bannerCount = qvReadEntries(buffer, count, kBannerEntry, true, [&](int) {
      m_banners.append(readBanner(buffer));
      return true;
    });
  count = 0;
  if (buffer->readInt(&count))
    m_displayCount = qvReadEntries(buffer, count, kCategoryEntry, true, [&](int) {
      auto* d = new QVDisplayInfo;
      readCategory(buffer, d);
      // The DP number is derived only for a non-empty code: "DP12" gives 12.
      if (d->code[0]) d->dpNumber = qvDpNumber(d->code);
      m_displays.append(d);
      return true;
    });
  return 0;
}

// ---- kind 29 ----

void QVMallListMessage::reset() {
  QVListMessage::reset();
  // Section DP 1 makes qvDpCode write "DP01".
  m_sectionDp = 1;
  memset(m_displayCode, 0, sizeof m_displayCode);
}

int QVMallListMessage::writeFields(QVWriteBuffer* buffer) {
  // The chosen menu's code is the last field of the body, so a request without a menu is refused.
  if (!m_menu) return kNotAccepted;
  char dp[5];
  qvDpCode(dp, m_sectionDp);
  // Body order: DP code, 20-byte display code, digit, two ints, 8-byte menu code.
  if (buffer->putText(dp, kDpCodeWidth) < 0 || buffer->putText(m_displayCode, 20) < 0 ||
      buffer->putDigit(m_param1) < 0 || buffer->putInt(m_param2) < 0 || buffer->putInt(m_param3) < 0 ||
      buffer->putText(m_menu->code, 8) < 0)
    return kBufferError;
  return 0;
}

int QVMallListMessage::readFields(QVReadBuffer* buffer) {
  readProductPage(buffer, &m_sectionDp);
  return 0;
}
