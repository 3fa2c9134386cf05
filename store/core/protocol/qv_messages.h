// Every message kind of the store protocol; qv_protocol.h holds their layouts.
#pragma once
#include "qv_message.h"

// ---- member and account ---------------------------------------------------------

// Kind 0: who the member is; fills the member record.
class QVUserStatusMessage : public QVMessage {
 public:
  QVUserStatusMessage() : QVMessage(qvproto::kUserStatus) {}
  bool useSecureChannel() const override { return true; }

 protected:
  bool hasStatus() const override { return true; }
  int readFields(QVReadBuffer* buffer) override;
};

// A member form: sent without the common phone and model (the form carries
// its own), answered with a status; identity forms go on the secure channel.
class QVMemberFormMessage : public QVMessage {
 public:
  bool useSecureChannel() const override { return m_secure; }

 protected:
  QVMemberFormMessage(int classKind, bool secure) : QVMessage(classKind), m_secure(secure) {}
  bool hasPrefix() const override { return false; }
  bool hasStatus() const override { return true; }

 private:
  const bool m_secure;
};

// Kind 1: member joining.
class QVMemberJoinMessage : public QVMemberFormMessage {
 public:
  QVMemberJoinMessage() : QVMemberFormMessage(qvproto::kMemberJoin, false) {}

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;
};

// Kind 18: the real-name check with an identity number.
class QVRealNameMessage : public QVMemberFormMessage {
 public:
  QVRealNameMessage() : QVMemberFormMessage(qvproto::kRealName, true) {}
  ~QVRealNameMessage() override;
  void reset() override;
  void setName(const char* name);
  // Also gives the member's birth date (first six characters) and nationality (seventh).
  void setIdentityNumber(const char* number);
  const char* getIdentityNumber() const { return m_identity; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  char m_identity[21] = {};
};

// Kind 19: a device check with nothing in its reply.
class QVDeviceCheckMessage : public QVMessage {
 public:
  QVDeviceCheckMessage() : QVMessage(qvproto::kDeviceCheck) {}
};

// Kind 20: the first step of a guardian's consent; owns the consent record.
class QVGuardianAuthMessage : public QVMemberFormMessage {
 public:
  QVGuardianAuthMessage() : QVMemberFormMessage(qvproto::kGuardianAuth, true) {}
  ~QVGuardianAuthMessage() override;
  void initialize() override;
  void reset() override;
  void setName(const char* text) { m_record->setName(text); }
  void setIdentityText(const char* text) { m_record->setIdentityText(text); }
  void setPhone(const char* text) { m_record->setPhone(text); }
  void setCarrier(int carrier) { m_record->carrier = carrier; }
  QVParentAgreeInfo* getRecord() { return m_record; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  QVParentAgreeInfo* m_record = nullptr;
};

// Kind 21: the second step, the number the guardian received, with the consent record of kind 20.
class QVGuardianCodeMessage : public QVMemberFormMessage {
 public:
  QVGuardianCodeMessage() : QVMemberFormMessage(qvproto::kGuardianCode, true) {}
  ~QVGuardianCodeMessage() override;
  void reset() override;
  void setCode(const char* code) { qvSetText(m_code, code); }
  void setConsent(QVParentAgreeInfo* record) { m_record = record; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  char m_code[7] = {};
  QVParentAgreeInfo* m_record = nullptr;
};

// Kind 31: the badge count of the common screens.
class QVBadgeCountMessage : public QVMessage {
 public:
  QVBadgeCountMessage() : QVMessage(qvproto::kBadgeCount) {}
  void reset() override;
  bool useAlternatePath() const override { return true; }
  int getParam1() const override { return m_count; }

 protected:
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_count = 0;
};

// ---- catalogue and lists ----------------------------------------------------------

// Kinds 2 and 3: the home lists, banners then products.
class QVBannerListMessage : public QVMessage {
 public:
  QVBannerListMessage() : QVMessage(qvproto::kHomeBanners) {}
  ~QVBannerListMessage() override;
  void reset() override;
  int writeRequest(QVWriteBuffer* buffer) override;
  int readReply(QVReadBuffer* buffer) override;
  void setParam1(int v) override { m_dpNumber = v; }
  void setParam2(int v) override { m_order = v; }
  void setParam3(int v) override { m_pageNumber = v; }
  void setParam4(int v) override { m_pageSize = v; }
  QVRecordList* getBannerList() { return &m_banners; }
  QVRecordList* getProductList() { return &m_products; }
  int getBannerCount() const { return m_pageNumber; }
  int getProductCount() const { return m_pageSize; }

 protected:
  int requestType() const override;
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_dpNumber = 1;
  int m_order = 0;
  int m_pageNumber = 0;  // after a reply: the banners read
  int m_pageSize = 0;    // after a reply: the products read
  QVRecordList m_banners{5};
  QVRecordList m_products{5};
};

// Kind 4: the categories of a catalogue menu.
class QVCategoryListMessage : public QVRecordsMessage<QVCategoryInfo> {
 public:
  QVCategoryListMessage() : QVRecordsMessage(qvproto::kCategories) {}
  void reset() override;
  void setParam1(int v) override { m_dpNumber = v; }
  QVRecordList* getDisplayList() override { return &m_records; }
  int getEntryCount() const { return m_count; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_dpNumber = 1;
};

// Kinds 5 and 9: the products of a category, and search results.
class QVCategoryProductMessage : public QVListMessage {
 public:
  QVCategoryProductMessage() : QVListMessage(qvproto::kCategoryProducts) {}
  void reset() override;
  void setDpNumber(int v) override { m_dpNumber = v; }
  int getDpNumber() const { return m_dpNumber; }
  void setCategoryCode(const char* code) override { qvSetText(m_code, code); }

 protected:
  explicit QVCategoryProductMessage(int classKind) : QVListMessage(classKind) {}
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

  int m_dpNumber = 1;
  char m_code[21] = {};
};

class QVSearchMessage : public QVCategoryProductMessage {
 public:
  QVSearchMessage() : QVCategoryProductMessage(qvproto::kSearch) {}

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;
};

// Kind 10: the member's purchase list (alternate path).
class QVPurchaseListMessage : public QVListMessage {
 public:
  QVPurchaseListMessage() : QVListMessage(qvproto::kPurchaseList) {}
  void reset() override;
  bool useAlternatePath() const override { return true; }
  void setDpNumber(int v) override { m_period = v; }
  int getExtraCount() const override { return m_extraCount; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_period = 0;
  int m_extraCount = 0;
};

// Kind 11: the member's wish list.
class QVWishListMessage : public QVListMessage {
 public:
  QVWishListMessage() : QVListMessage(qvproto::kWishList) {}
  void reset() override;
  int getSecondCount() const { return m_secondCount; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_secondCount = 0;
};

// ---- products ------------------------------------------------------------------------

// Kind 6: a product's detail and its first reviews; owns the product record.
class QVDetailMessage : public QVMessage {
 public:
  QVDetailMessage() : QVMessage(qvproto::kDetail) {}
  ~QVDetailMessage() override;
  void initialize() override;
  void reset() override;
  void setProductId(const char* id) override { m_product->setId(id); }
  QVProductInfo* getProduct() { return m_product; }
  const char* getExtraText() const { return m_extraText; }
  const char* getLongText() const { return m_longText; }
  QVRecordList* getReviewList() override { return &m_reviews; }
  void setParam1(int v) override { m_reviewType = v; }
  void setParam2(int v) override { m_reviewPage = v; }
  void setParam3(int v) override { m_reviewPageSize = v; }
  int getCurrentPage() const override { return m_contentSize; }
  int getTotalCount() const override { return m_reviewTotal; }
  int getPageCount() const override { return m_secondDigit; }
  int getValue() const { return m_value; }
  int getReviewsRead() const { return m_reviewPageSize; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_reviewType = 1;
  int m_reviewPage = 1;
  int m_reviewPageSize = 0;
  int m_contentSize = 0;
  int m_reviewTotal = 0;
  int m_secondDigit = 0;
  char m_extraText[21] = {};
  char* m_longText = nullptr;  // 4001 bytes, made at the first reply
  int m_value = 0;
  QVProductInfo* m_product = nullptr;
  QVRecordList m_reviews{5};
};

// Kind 7: a product's reviews page by page.
class QVReviewListMessage : public QVMessage {
 public:
  QVReviewListMessage() : QVMessage(qvproto::kReviews) {}
  ~QVReviewListMessage() override;
  void reset() override;
  void setParam1(int v) override { m_reviewType = v; }
  void setProductId(const char* id) override { qvSetText(m_productId, id); }
  void setPageNumber(int v) { m_pageNumber = v; }
  void setPageCount(int v) override { m_pageSize = v; }
  int getPageCount() const override { return m_pageSize; }
  int getPageTotal() const { return m_pageTotal; }
  int getCurrentPage() const override { return m_currentPage; }
  QVRecordList* getReviewList() override { return &m_reviews; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_reviewType = 1;
  char m_productId[11] = {};
  int m_pageNumber = 0;
  int m_pageSize = 0;
  int m_pageTotal = 0;
  int m_currentPage = 0;
  QVRecordList m_reviews{5};
};

// Kind 8: a product's title.
class QVProductTitleMessage : public QVMessage {
 public:
  QVProductTitleMessage() : QVMessage(qvproto::kProductTitle) {}
  void reset() override;
  void setParam1(int v) override { m_dpNumber = v; }
  void setProductId(const char* id) override { qvSetText(m_productId, id); }
  const char* getTitle() const { return m_title; }
  int getShortValue() const { return m_shortValue; }
  int getIntValue() const { return m_intValue; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_dpNumber = 1;
  char m_productId[11] = {};
  char m_title[51] = {};
  int m_shortValue = 0;
  int m_intValue = 0;
};

// Kinds 12, 13, 32: a product id and nothing in the reply (kind 12 adds the order id).
class QVProductIdMessage : public QVMessage {
 public:
  void reset() override;
  void setProductId(const char* id) override { qvSetText(m_productId, id); }
  const char* getProductId() const { return m_productId; }

 protected:
  explicit QVProductIdMessage(int classKind) : QVMessage(classKind) {}
  int writeFields(QVWriteBuffer* buffer) override;

  char m_productId[11] = {};
};

// A product id with an order id (kinds 12 and 25).
class QVProductOrderMessage : public QVProductIdMessage {
 public:
  void reset() override;
  void setOrderId(const char* id) override { qvSetText(m_orderId, id); }
  const char* getOrderId() const { return m_orderId; }

 protected:
  explicit QVProductOrderMessage(int classKind) : QVProductIdMessage(classKind) {}

  char m_orderId[21] = {};
};

class QVWishDeleteMessage : public QVProductOrderMessage {
 public:
  QVWishDeleteMessage() : QVProductOrderMessage(qvproto::kWishDelete) {}

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
};

class QVWishAddMessage : public QVProductIdMessage {
 public:
  QVWishAddMessage() : QVProductIdMessage(qvproto::kWishAdd) {}
};

class QVProductReportMessage : public QVProductIdMessage {
 public:
  QVProductReportMessage() : QVProductIdMessage(qvproto::kProductReport) {}
};

// Kind 30: a product's screenshots, named "<id after its fourth character>_Pnn".
class QVPreviewListMessage : public QVRecordsMessage<QVItemInfo, QVProductIdMessage> {
 public:
  QVPreviewListMessage() : QVRecordsMessage(qvproto::kPreviews) {}
  QVRecordList* getPreviewList() { return &m_records; }
  int getPreviewCount() const { return m_count; }

 protected:
  int readFields(QVReadBuffer* buffer) override;
};

// ---- purchase and payment ---------------------------------------------------------------

// Kind 17: the payment request.
class QVPaymentMessage : public QVMessage {
 public:
  QVPaymentMessage() : QVMessage(qvproto::kPayment) { QVPaymentMessage::reset(); }
  ~QVPaymentMessage() override;
  void reset() override;
  bool useSecureChannel() const override { return true; }
  bool useAlternatePath() const override { return true; }
  // Method 2 goes to the session's payment path, the others to the alternate path.
  bool usePaymentPath() const { return m_method == 2; }
  void setParam1(int v) override { m_amount = v; }
  int getParam1() const override { return m_amount; }
  void setProductId(const char* id) override { qvSetText(m_productId, id); }
  void setProductTitle(const char* text) { qvSetText(m_title, text); }
  const char* getOrderId() const { return m_orderId; }
  void setPaymentMethod(int method) { m_method = method; }
  int getPaymentMethod() const { return m_method; }
  void setCardNumber(const char* text) { qvSetText(m_card, text); }
  void setCardExpiry1(int v) { m_expiry1 = v; }
  void setCardExpiry2(int v) { m_expiry2 = v; }
  void setCardPassword(const char* text) { qvSetText(m_password, text); }
  void setIdentityNumber(const char* text) { qvSetText(m_identity, text); }
  int getPaymentCode() const { return m_paymentCode; }
  const char* getResultText() const { return m_resultText; }
  const char* getSecondResultText() const { return m_secondResultText; }
  const char* getThirdResultText() const { return m_thirdResultText; }
  void setCouponUsed(bool used) { m_couponUsed = used; }
  bool isCouponUsed() const { return m_couponUsed; }
  void setCouponId(const char* text) { qvSetText(m_couponId, text); }
  void setCouponAmount(int v) { m_couponAmount = v; }
  int getCouponAmount() const { return m_couponAmount; }
  void setCouponType(int v) { m_couponType = v; }
  void setDiscountKind(int v) { m_discountKind = v; }
  // The stored order id of the purchase; with it, the current local date and time.
  void stampOrder();
  const char* getDateText() const { return m_date; }
  const char* getTimeText() const { return m_time; }

 protected:
  bool hasPrefix() const override { return false; }
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  void wipe();

  int m_amount;
  char m_productId[11];
  char m_title[51];
  char m_date[17];
  char m_time[17];
  char m_orderId[21];
  int m_method;
  char m_card[17];
  int m_expiry1;
  int m_expiry2;
  char m_password[3];
  char m_identity[14];
  int m_paymentCode;
  char m_resultText[41];
  char m_secondResultText[41];
  char m_thirdResultText[21];
  bool m_couponUsed;
  char m_couponId[13];
  int m_couponAmount;
  int m_couponType;
  int m_discountKind;
};

// Kind 25: the order notice of a download.
class QVOrderMessage : public QVProductOrderMessage {
 public:
  QVOrderMessage() : QVProductOrderMessage(qvproto::kOrder) {}

 protected:
  bool hasPrefix() const override { return false; }
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;
};

// Kind 33: the coupons of a product.
class QVCouponListMessage : public QVRecordsMessage<QVCouponInfo, QVProductIdMessage> {
 public:
  QVCouponListMessage() : QVRecordsMessage(qvproto::kCouponList) {}
  QVRecordList* getCouponList() { return &m_records; }
  int getCouponCount() const { return m_count; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;
};

// ---- notices, services and images ---------------------------------------------------------

// Kind 22: a page of notices, kept in the second list.
class QVNoticeListMessage : public QVListMessage {
 public:
  QVNoticeListMessage() : QVListMessage(qvproto::kNoticeList) {}
  ~QVNoticeListMessage() override;

 protected:
  void clearLists() override;
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;
};

// Kind 23: one notice; owns its record.
class QVNoticeMessage : public QVMessage {
 public:
  QVNoticeMessage() : QVMessage(qvproto::kNotice) {}
  ~QVNoticeMessage() override;
  void initialize() override;
  void reset() override;
  void setNoticeId(const char* id) { m_notice->setId(id); }
  QVNoticeInfo* getNotice() { return m_notice; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  QVNoticeInfo* m_notice = nullptr;
};

// Kind 24: the service information asked for at start.
class QVServiceInfoMessage : public QVRecordsMessage<QVServiceItem> {
 public:
  QVServiceInfoMessage() : QVRecordsMessage(qvproto::kServiceInfo) {}
  void reset() override;
  QVRecordList* getItemList() override { return &m_records; }
  const char* findItemById(int index) const override;
  const char* findTextByIndex(int index) const override;
  int getFirstFlag() const { return m_firstFlag; }
  int getScreenSize() const { return m_screenSize; }
  int getSecondFlag() const { return m_secondFlag; }

 protected:
  int readFields(QVReadBuffer* buffer) override;

 private:
  const QVServiceItem* find(int index) const;

  int m_firstFlag = 0;
  int m_screenSize = 0;
  int m_secondFlag = 0;
};

// Kind 26: the screen information (free port).
class QVScreenInfoMessage : public QVRecordsMessage<QVScreenItem> {
 public:
  QVScreenInfoMessage() : QVRecordsMessage(qvproto::kScreenInfo) {}
  void reset() override;
  bool useFreePort() const override { return true; }
  void setParam1(int v) override { m_param = v; }
  QVRecordList* getItemList() override { return &m_records; }
  int getContentKind() const { return m_contentKind; }
  int getScreenSize() const { return m_screenSize; }
  int getFlag() const { return m_flag; }
  int getEntryCount() const { return m_count; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_param = 0;
  int m_contentKind = 0;
  int m_screenSize = 0;
  int m_flag = 0;
};

// Kinds 14 and 15: copies of list items whose images are fetched one by one.
class QVImageMessage : public QVMessage {
 public:
  QVImageMessage() : QVMessage(qvproto::kImageRequest) {}
  ~QVImageMessage() override;
  void reset() override;
  // No body: the images are fetched by their paths.
  int writeRequest(QVWriteBuffer* buffer) override { return buffer ? 0 : qvproto::kNotAccepted; }
  // The bytes of one image into the item at the current index.
  int readReply(QVReadBuffer* buffer) override;
  // Copies an item of kind 0-3 and counts it by kind; others and null are not added.
  bool addItem(const QVItemInfo* item);
  void setPageCount(int v) override { m_current = v; }
  int getPageCount() const override { return m_current; }
  QVRecordList* getItemList() override { return &m_items; }
  int getImagesReceived() const { return m_received; }
  int getKindCount(int itemKind) const;

 private:
  int m_received = 0;
  int m_kindCounts[4] = {};
  int m_current = 0;
  QVRecordList m_items{5};
};

// ---- the handset maker's section ----------------------------------------------------------------

// Kind 27: the section's menu.
class QVMallMenuMessage : public QVRecordsMessage<QVMenuInfo> {
 public:
  QVMallMenuMessage() : QVRecordsMessage(qvproto::kMallMenu) {}
  QVRecordList* getCategoryList() override { return &m_records; }
  int getEntryCount() const { return m_count; }

 protected:
  int readFields(QVReadBuffer* buffer) override;
};

// Kind 28: the banners and tabs of one menu entry.
class QVMallMainMessage : public QVMessage {
 public:
  QVMallMainMessage() : QVMessage(qvproto::kMallMain) {}
  ~QVMallMainMessage() override;
  void reset() override;
  void setMenu(const QVMenuInfo* menu) { m_menu = menu; }
  QVRecordList* getBannerList() { return &m_banners; }
  QVRecordList* getDisplayList() override { return &m_displays; }
  int getBannerCount() const { return m_bannerCount; }
  int getDisplayCount() const { return m_displayCount; }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  int m_bannerCount = 0;
  int m_displayCount = 0;
  const QVMenuInfo* m_menu = nullptr;
  QVRecordList m_banners{5};
  QVRecordList m_displays{5};
};

// Kind 29: the products of one tab.
class QVMallListMessage : public QVListMessage {
 public:
  QVMallListMessage() : QVListMessage(qvproto::kMallList) {}
  void reset() override;
  void setMenu(const QVMenuInfo* menu) { m_menu = menu; }
  void setSectionDpNumber(int v) override { m_sectionDp = v; }
  int getSectionDpNumber() const { return m_sectionDp; }
  void setDisplayCode(const char* code) { qvSetText(m_displayCode, code); }

 protected:
  int writeFields(QVWriteBuffer* buffer) override;
  int readFields(QVReadBuffer* buffer) override;

 private:
  const QVMenuInfo* m_menu = nullptr;
  int m_sectionDp = 1;
  char m_displayCode[21] = {};
};
