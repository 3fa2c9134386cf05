// The store's plain data: what replies put into lists, what screens show, and
// the member record kept for the whole session. Every text field is one byte
// longer than its longest text and zero-terminated (CP949); its setter copies a
// text only when it fits, so a longer text leaves the field as it was.
#pragma once
#include <cstring>

#include "object.h"
#include "object_ref.h"

class TImage;

// Copies `text` into the field only when it fits with its terminator.
bool qvSetText(char* field, int size, const char* text);
template <int N>
bool qvSetText(char (&field)[N], const char* text) {
  return qvSetText(field, N, text);
}

// The store's root class: records deleted through a list with virtual deletion.
class QVObject {
 public:
  QVObject() = default;
  QVObject(const QVObject&) = default;
  QVObject& operator=(const QVObject&) = default;
  virtual ~QVObject() = default;
};

// Item kinds: which image cache folder an item's image goes to.
enum QVItemKind : int { kItemBanner = 0, kItemList = 1, kItemDetail = 2, kItemPreview = 3 };

// A list item that has an image.
class QVItemInfo : public QVObject {
 public:
  QVItemInfo() = default;
  const char* getImageUrl() const { return m_imageUrl; }
  void setImageUrl(const char* url) { qvSetText(m_imageUrl, url); }
  const char* getId() const { return m_id; }
  void setId(const char* id) { qvSetText(m_id, id); }
  int getItemKind() const { return m_itemKind; }
  void setItemKind(int kind) { m_itemKind = kind; }

  char m_imageUrl[129] = {};
  char m_id[11] = {};  // the product or banner id, also the image's cache file name
  int m_itemKind = 0;
};

// A banner (value: its link digit) or, for image items, the image's byte count.
class QVBannerInfo : public QVItemInfo {
 public:
  QVBannerInfo() = default;
  QVBannerInfo(const char* imageUrl, const char* id, int value);
  void setValue(int value) { m_value = value; }
  int getValue() const { return m_value; }

 protected:
  int m_value = 0;
};

// An item whose image is fetched: a copy of another item's path, id and kind,
// then the fetched bytes and the image made from them.
class QVImageItem : public QVBannerInfo {
 public:
  explicit QVImageItem(const QVItemInfo& from);
  ~QVImageItem() override;
  QVImageItem(const QVImageItem&) = delete;
  QVImageItem& operator=(const QVImageItem&) = delete;

  // Room for the data size's bytes: false for a size below 1 or no memory.
  bool allocateData();
  // A new data size with room for it: a block held for an earlier size is
  // freed first, so a second fetch of other length never overruns it. False
  // when the room cannot be had (the size is 0 then).
  bool setData(int size);
  unsigned char* getData() const { return m_data; }
  // The image, made once from the data (which is freed then); null when it could not be made.
  TImage* getImage();

 private:
  unsigned char* m_data = nullptr;
  TObjectRef<TImage> m_image;
};

// Content types of the reply's product-type code "PD000601".."PD000606".
class QVProductInfo : public QVItemInfo {
 public:
  QVProductInfo();
  // With an owned long description of `longSize` bytes and its terminator.
  explicit QVProductInfo(int longSize);
  ~QVProductInfo() override;
  QVProductInfo(const QVProductInfo&) = delete;
  QVProductInfo& operator=(const QVProductInfo&) = delete;

  void reset();
  const char* getTitle() const { return m_title; }
  void setTitle(const char* text) { qvSetText(m_title, text); }
  // The long description when the record has one, else the short one.
  const char* getDescription() const { return m_longDescription ? m_longDescription : m_description; }
  void setDescription(const char* text) { qvSetText(m_description, text); }
  char* longDescription() const { return m_longDescription; }
  int longDescriptionSize() const { return m_longSize + 1; }
  int getPrice() const { return m_price; }
  void setPrice(int price) { m_price = price; }
  const char* getRatingText() const { return m_rating; }
  int getCount() const { return m_count; }
  const char* getCode13() const { return m_code13; }
  const char* getDateText() const { return m_date; }
  int getFlag() const { return m_lastFlag; }

  char m_title[51];
  char m_description[201];
  char* m_longDescription = nullptr;
  int m_price;
  char m_rating[6];
  int m_digit;
  int m_count;
  char m_code13[14];
  char m_date[17];
  char m_firstPeriod[17];
  char m_secondPeriod[17];
  int m_secondDigit;
  char m_purchaseFlag;
  char m_entryId[21];  // the wish-list entry, sent back as the order id of its deletion
  int m_contentType;
  char m_lastFlag;

 private:
  int m_longSize = 0;
};

struct QVReviewInfo {
  int number = 0;
  char writer[14] = {};
  char date[17] = {};
  char text[101] = {};
  const char* getDate() const { return date; }
  const char* getText() const { return text; }
};

struct QVNoticeInfo {
  char id[17] = {};
  char title[101] = {};
  char date[17] = {};
  char body[1001] = {};
  void setId(const char* text) { qvSetText(id, text); }
  const char* getTitle() const { return title; }
  const char* getDate() const { return date; }
};

struct QVCategoryInfo {
  char code[21] = {};  // the DP code, "DP" and two digits
  char name[51] = {};
  int count = 0;
  const char* getName() const { return name; }
};

// A category tab of the handset maker's section.
struct QVDisplayInfo : QVCategoryInfo {
  int dpNumber = 0;
  int getDpNumber() const { return dpNumber; }
};

struct QVMenuInfo {
  char code[9] = {};
  char text[201] = {};
};

struct QVCouponInfo {
  int type = 0;          // 0 "OR002301", 1 "OR002302"
  int discountKind = 0;  // 0-4 for "OR002501".."OR002505"
  int amount = 0;
  char id[13] = {};
  char name[61] = {};
  char firstDate[17] = {};
  char secondDate[17] = {};
  int getType() const { return type; }
  int getDiscountKind() const { return discountKind; }
  int getAmount() const { return amount; }
  const char* getCouponId() const { return id; }
  const char* getName() const { return name; }
  const char* getFirstDate() const { return firstDate; }
  const char* getSecondDate() const { return secondDate; }
};

// The handset user's member data: one record for the session.
class QVMemberInfo {
 public:
  QVMemberInfo();
  const char* getName() const { return m_name; }
  void setName(const char* text) { qvSetText(m_name, text); }
  const char* getBirthDate() const { return m_birthDate; }
  void setFlagA(bool on) { m_flagA = on; }
  bool getFlagA() const { return m_flagA; }
  bool isAge14OrOver() const { return m_age14; }

  char m_name[51] = {};
  char m_secondName[51] = {};
  char m_birthDate[7] = {};  // YYMMDD
  int m_nationality = 1;     // 1 national, 2 foreigner
  char m_memberId[31] = {};
  bool m_flagA = false;
  bool m_age14 = false;
  int m_userStatus = 0;  // 0 unknown, 1-3 from "US000501".."US000503"
};

// A guardian's consent to a minor's purchase.
struct QVParentAgreeInfo {
  char name[31] = {};
  char identity[21] = {};
  char phone[13] = {};
  int carrier = 0;  // 0 the operator, 1 "KTF", 2 "LGT"
  char firstToken[129] = {};
  char secondToken[129] = {};
  char serverText[21] = {};
  char serverCode[5] = {};
  void setName(const char* text) { qvSetText(name, text); }
  void setIdentityText(const char* text) { qvSetText(identity, text); }
  void setPhone(const char* text) { qvSetText(phone, text); }
  // The consent's secrets leave no copy in memory.
  void wipe();
};

struct QVServiceItem {
  int index = 0;
  char id[11] = {};
  char text[129] = {};
  char shortText[8] = {};
};

struct QVScreenItem {
  int index = 0;
  char id[11] = {};
  char shortText[8] = {};
};

// A growable array of record pointers; it does not own the records.
class QVRecordList : public TObject {
 public:
  explicit QVRecordList(int capacity = 5);
  ~QVRecordList() override;
  QVRecordList(const QVRecordList&) = delete;
  QVRecordList& operator=(const QVRecordList&) = delete;

  // Stores the record at the index (not beyond the count), moving later ones
  // up; the index, or -1.
  int insertAt(int index, void* record);
  int append(void* record) { return insertAt(m_count, record); }
  void* elementAt(int index) const;
  template <class T>
  T* at(int index) const {
    return static_cast<T*>(elementAt(index));
  }
  // New empty storage of capacity 5.
  void empty();
  int getCount() const { return m_count; }
  int getCapacity() const { return m_capacity; }

  // Deletes the records (through the virtual destructor when T is a QVObject) and empties the list.
  template <class T>
  void deleteAll() {
    for (int i = 0; i < m_count; i++) delete static_cast<T*>(m_storage[i]);
    empty();
  }

 private:
  int m_capacity;
  int m_count = 0;
  void** m_storage;
};
