/*
 * Frames every store request and reply. writeRequest puts the request type, then an optional
 * phone-and-model prefix, then the subclass's writeFields; readReply checks the header of two
 * shorts and the optional status before passing the rest to readFields. Every message reads and
 * writes through one member record, set with setMemberRecord. Also holds the DP code and code
 * table helpers, the list base's page state, and the factory that maps each kind to its message
 * class and initializes it.
 */
#include "qv_message.h"

#include <cstring>

#include "qv_device.h"
#include "qv_messages.h"
#include "qvlstd.h"

using namespace qvproto;

namespace {
// member() falls back to this record while no record has been set, so it never returns null.
QVMemberInfo g_blankMember;
QVMemberInfo* g_member = nullptr;
}  // namespace

// Every message shares the record, and it is not owned here.
void QVMessage::setMemberRecord(QVMemberInfo* member) { g_member = member; }

QVMemberInfo* QVMessage::member() { return g_member ? g_member : &g_blankMember; }

void QVMessage::reset() {
  status = kStatusOk;
  replyType = 0;
  result = 0;
  state = 0;
}

bool QVMessage::isIncomplete() const {
  // A reused list always counts as incomplete, and the two image kinds finish at kImageComplete
  // rather than kComplete.
  if (kind == kReusedList) return true;
  if (kind == kImageRequest || kind == kImageBatch) return state != kImageComplete;
  return state != kComplete;
}

int QVMessage::writePrefix(QVWriteBuffer* buffer) {
  // The request type goes first as a short. Without a prefix the answer is those 2 bytes; with
  // one, phone and model follow, null values going out as zero bytes, and the answer is
  // kPrefixSize.
  int n = buffer->putShort(requestType());
  if (n < 0 || !hasPrefix()) return n;
  const char* phone = QVDevice::phoneNumber();
  const char* model = QVDevice::modelCode();
  if (buffer->putText(phone ? phone : "", kPhoneWidth) < 0 || buffer->putText(model ? model : "", kModelWidth) < 0)
    return kBufferError;
  return kPrefixSize;
}

int QVMessage::writeRequest(QVWriteBuffer* buffer) {
  if (!buffer) return kNotAccepted;
  if (writePrefix(buffer) < 0) return kNotAccepted;
  if (writeFields(buffer) < 0) return kNotAccepted;
  // Answers the total bytes in the buffer: prefix plus body.
  return buffer->size();
}

int QVMessage::readReply(QVReadBuffer* buffer) {
  if (!buffer) return kNotAccepted;
  buffer->readShort(&replyType);
  buffer->readShort(&result);
  // Because the read forms leave a missing field unchanged, the position shows whether both shorts
  // were there. The reply type must be the request type plus one (12 answers 13), and the result
  // must be 0.
  if (buffer->position() < kReplyHeaderSize || replyType != requestType() + 1 || result != 0) return kNotAccepted;
  if (hasStatus()) {
    buffer->readShort(&status);
    if (status != kStatusOk) return kRefusedByStatus;
  }
  const int answer = readFields(buffer);
  // A refusal by status passes through unchanged, any other negative answer becomes kNotAccepted,
  // and the rest becomes 0.
  return answer == kRefusedByStatus ? answer : answer < 0 ? kNotAccepted : 0;
}

// 7 gives "DP07".
void qvDpCode(char (&code)[5], int number) { QVLStd_sprintf(code, "%s%02d", "DP", number); }

int qvDpNumber(const char* code) {
  // A code shorter than two characters gives 0. Otherwise atoi reads from the third character, so
  // "DP12" gives 12.
  if (strnlen(code, 2) < 2) return 0;
  return QVLStd_atoi(code + 2);
}

int qvCodeIndex(const char* text, const char* const* table, int count, int compared) {
  for (int i = 0; i < count; i++) {
    // A compared value of 0 needs the whole text to match; otherwise only the first compared
    // characters are checked. No match gives -1.
    if (compared ? strncmp(text, table[i], static_cast<size_t>(compared)) == 0 : strcmp(text, table[i]) == 0)
      return i;
  }
  return -1;
}

QVListMessage::~QVListMessage() { QVListMessage::clearLists(); }

void QVListMessage::clearLists() {
  // Only m_items' entries are deleted; m_second is only emptied.
  m_items.deleteAll<QVObject>();
  m_second.empty();
}

void QVListMessage::reset() {
  QVMessage::reset();
  // param1 defaults to 1, and the page fields start at 0.
  m_param1 = 1;
  m_param2 = 0;
  m_param3 = 0;
  m_currentPage = 0;
  clearLists();
}

QVMessage* QVMessageFactory::create(int kind) {
  // An unknown kind gives nullptr. The kind is set after initialize, so the two kinds that share a
  // class are told apart only by this field.
  QVMessage* message = nullptr;
  switch (kind) {
    case kUserStatus: message = new QVUserStatusMessage; break;
    case kMemberJoin: message = new QVMemberJoinMessage; break;
    case kHomeBanners:
    case kGameBanners: message = new QVBannerListMessage; break;
    case kCategories: message = new QVCategoryListMessage; break;
    case kCategoryProducts: message = new QVCategoryProductMessage; break;
    case kDetail: message = new QVDetailMessage; break;
    case kReviews: message = new QVReviewListMessage; break;
    case kProductTitle: message = new QVProductTitleMessage; break;
    case kSearch: message = new QVSearchMessage; break;
    case kPurchaseList: message = new QVPurchaseListMessage; break;
    case kWishList: message = new QVWishListMessage; break;
    case kWishDelete: message = new QVWishDeleteMessage; break;
    case kWishAdd: message = new QVWishAddMessage; break;
    case kImageRequest:
    case kImageBatch: message = new QVImageMessage; break;
    case kPayment: message = new QVPaymentMessage; break;
    case kRealName: message = new QVRealNameMessage; break;
    case kDeviceCheck: message = new QVDeviceCheckMessage; break;
    case kGuardianAuth: message = new QVGuardianAuthMessage; break;
    case kGuardianCode: message = new QVGuardianCodeMessage; break;
    case kNoticeList: message = new QVNoticeListMessage; break;
    case kNotice: message = new QVNoticeMessage; break;
    case kServiceInfo: message = new QVServiceInfoMessage; break;
    case kOrder: message = new QVOrderMessage; break;
    case kScreenInfo: message = new QVScreenInfoMessage; break;
    case kMallMenu: message = new QVMallMenuMessage; break;
    case kMallMain: message = new QVMallMainMessage; break;
    case kMallList: message = new QVMallListMessage; break;
    case kPreviews: message = new QVPreviewListMessage; break;
    case kBadgeCount: message = new QVBadgeCountMessage; break;
    case kProductReport: message = new QVProductReportMessage; break;
    case kCouponList: message = new QVCouponListMessage; break;
    default: return nullptr;
  }
  message->initialize();
  message->kind = kind;
  return message;
}
