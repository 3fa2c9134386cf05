// The message base of the store protocol, the paged-list base and the factory.
// A message writes its request into a QVWriteBuffer and reads its reply from a
// QVReadBuffer; screens fill its request fields through the accessors and read
// its reply fields and lists after the request manager reports completion.
#pragma once
#include "qv_buffer.h"
#include "qv_protocol.h"
#include "qv_records.h"

class QVMessage {
 public:
  QVMessage(const QVMessage&) = delete;
  QVMessage& operator=(const QVMessage&) = delete;
  virtual ~QVMessage() = default;

  // Classes that own a record make it here after reset; called once by the constructor path of the factory.
  virtual void initialize() { reset(); }
  // Status 1000, reply type, result and state 0; subclasses clear their own fields and lists.
  virtual void reset();
  virtual bool useSecureChannel() const { return false; }
  virtual bool useAlternatePath() const { return false; }
  virtual bool useFreePort() const { return false; }
  // The request: the bytes written, or -1 for a missing buffer or an empty required field.
  virtual int writeRequest(QVWriteBuffer* buffer);
  // The reply: 0 accepted, -1 not accepted, -74 refused by status.
  virtual int readReply(QVReadBuffer* buffer);
  // A trace hook that prints nothing: messages carry identity and card data.
  virtual void dump() {}

  bool isSecure() const { return true; }
  // True while the message holds no complete reply (judged by kind and state).
  bool isIncomplete() const;

  // ---- accessors; a class without the field ignores the setter and answers 0 or null ----
  virtual void setParam1(int) {}
  virtual int getParam1() const { return 0; }
  virtual void setParam2(int) {}
  virtual void setParam3(int) {}
  virtual void setParam4(int) {}
  virtual int getCurrentPage() const { return 0; }
  virtual int getTotalCount() const { return 0; }
  virtual void setPageCount(int) {}
  virtual int getPageCount() const { return 0; }
  virtual QVRecordList* getItemList() { return nullptr; }
  void* getItemAt(int index) {
    QVRecordList* list = getItemList();
    return list ? list->elementAt(index) : nullptr;
  }
  virtual QVRecordList* getSecondList() { return nullptr; }
  virtual void setDpNumber(int) {}
  virtual void setSectionDpNumber(int) {}
  virtual void setCategoryCode(const char*) {}
  virtual QVRecordList* getCategoryList() { return nullptr; }
  virtual QVRecordList* getDisplayList() { return nullptr; }
  virtual QVRecordList* getReviewList() { return nullptr; }
  virtual int getExtraCount() const { return 0; }
  virtual void setProductId(const char*) {}
  virtual void setOrderId(const char*) {}
  virtual const char* findItemById(int) const { return nullptr; }
  virtual const char* findTextByIndex(int) const { return nullptr; }

  // The session's member record, which member replies fill and several
  // requests read (the request manager owns it); a blank one until it is set.
  static void setMemberRecord(QVMemberInfo* member);
  static QVMemberInfo* member();

  int kind;
  int replyType = 0;
  int result = 0;
  int status = qvproto::kStatusOk;
  int state = 0;

 protected:
  explicit QVMessage(int classKind) : kind(classKind), m_classKind(classKind) {}

  // The request type of the message (kinds 2 and 3 follow the message's kind).
  virtual int requestType() const { return qvproto::kRequestType[m_classKind]; }
  // Whether the common phone and model follow the type.
  virtual bool hasPrefix() const { return true; }
  // Whether a status follows the header of the reply.
  virtual bool hasStatus() const { return false; }
  // The kind's own request fields after the prefix; -1 when a required one is empty.
  virtual int writeFields(QVWriteBuffer*) { return 0; }
  // The kind's own reply fields after the header (and status): 0, -1, or -74 when refused by status.
  virtual int readFields(QVReadBuffer*) { return 0; }
  // Writes type, phone and model.
  int writePrefix(QVWriteBuffer* buffer);
  // A code outside its table: the result becomes -65 and the reply is not accepted.
  int unknownCode() {
    result = qvproto::kUnknownCode;
    return qvproto::kNotAccepted;
  }

  const int m_classKind;
};

// Reads a counted list: while `count` entries remain announced and a whole
// entry of `entrySize` bytes (with its frame bytes when `framed`) is left,
// calls read() between the frame bytes; read() answers false to stop on an
// unknown code. Answers the entries read, or -1 when read() stopped.
template <class Read>
int qvReadEntries(QVReadBuffer* buffer, int count, int entrySize, bool framed, Read read) {
  int done = 0;
  for (; done < count && buffer->remaining() >= entrySize; done++) {
    if (framed) buffer->skip(1);
    if (!read(done)) return -1;
    if (framed) buffer->skip(1);
  }
  return done;
}

// A message that owns one list of `Record`s read from its reply: emptied at
// reset and before each reply, deleted with the message. `Base` is the message
// class it extends (the plain message, or one that sends a product id).
template <class Record, class Base = QVMessage>
class QVRecordsMessage : public Base {
 public:
  ~QVRecordsMessage() override { clearRecords(); }
  void reset() override {
    Base::reset();
    m_count = 0;
    clearRecords();
  }

 protected:
  explicit QVRecordsMessage(int classKind) : Base(classKind) {}
  // Deletes the records and empties the list.
  void clearRecords() { m_records.template deleteAll<Record>(); }
  // Reads up to `count` entries (see qvReadEntries), each into a new record
  // that fill(record, index) reads; when fill() answers false the record is
  // dropped and reading stops. The entries read, or -1 when fill() stopped.
  template <class Fill>
  int readRecords(QVReadBuffer* buffer, int count, int entrySize, bool framed, Fill fill) {
    return qvReadEntries(buffer, count, entrySize, framed, [&](int index) {
      auto* record = new Record;
      if (!fill(record, index)) {
        delete record;
        return false;
      }
      m_records.append(record);
      return true;
    });
  }

  int m_count = 0;  // the entries the last reply gave
  QVRecordList m_records{5};
};

// "DP" and the number in two digits, cut to four characters.
void qvDpCode(char (&code)[5], int number);
// The number of a DP code: the value of its characters after the first two.
int qvDpNumber(const char* code);
// The index of `text` in a table of codes compared on `compared` characters (0: whole), or -1.
int qvCodeIndex(const char* text, const char* const* table, int count, int compared = 0);

// The base of paged list messages.
class QVListMessage : public QVMessage {
 public:
  ~QVListMessage() override;
  void reset() override;
  void setParam1(int v) override { m_param1 = v; }
  int getParam1() const override { return m_param1; }
  void setParam2(int v) override { m_param2 = v; }
  void setParam3(int v) override { m_param3 = v; }
  int getCurrentPage() const override { return m_currentPage; }
  int getTotalCount() const override { return m_totalCount; }
  void setPageCount(int v) override { m_pageCount = v; }
  int getPageCount() const override { return m_pageCount; }
  QVRecordList* getItemList() override { return &m_items; }
  QVRecordList* getSecondList() override { return &m_second; }

 protected:
  explicit QVListMessage(int classKind) : QVMessage(classKind) {}
  // Deletes the records of both lists and empties them.
  virtual void clearLists();
  // The reply of a catalogue page: DP code (its number into *dpNumber), order,
  // total, page count, current page, then the standard product entries. The
  // search form has the page count before the total and its products' digit
  // before their count.
  void readProductPage(QVReadBuffer* buffer, int* dpNumber, bool searchForm = false);

  int m_param1 = 1;       // the order digit for most lists
  int m_param2 = 0;       // the page number
  int m_param3 = 0;       // the page size; after a reply, the entries read
  int m_currentPage = 0;  // also parameter 4
  int m_totalCount = 0;
  int m_pageCount = 0;
  QVRecordList m_items{5};   // QVObject records
  QVRecordList m_second{5};  // plain records, by the class's own type
};

class QVMessageFactory {
 public:
  // The message of a kind 0-33, constructed and reset; null for kind 16 and outside 0-33.
  static QVMessage* create(int kind);
};
