// The application-manager protocol: packet header, categories, request codes and the byte layout of every payload.
//
// All integers are little-endian, "int" fields are signed 32-bit, texts are
// NUL-terminated in the Korean code page and padded with zeros to their width.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace appmgr {

// ---- Packets ----------------------------------------------------------------

struct PacketHeader {
  uint32_t reserved32;  // 0
  uint32_t length;      // payload bytes after the header
  uint16_t reserved16;  // 0
  uint16_t type;        // kTypeRequest or kTypeReply
  uint16_t category;
  uint16_t code;
};

constexpr uint16_t kTypeRequest = 1;  // client to server
constexpr uint16_t kTypeReply = 2;    // reply or notice, server to client
constexpr int kHeaderSize = 16;
constexpr int kMaxPacket = 20000;
constexpr int kMaxPayload = kMaxPacket - kHeaderSize;  // 19984

constexpr int kAppIdSize = 12;  // at most 11 characters and the terminator

// Local socket paths (handset paths).
constexpr const char* kServerSocketPath = "/tmp/appmgr_server_sock";
constexpr const char* kMsgnetPrefix = "/tmp/appmgr_msgnet_";

// The window message the manager posts to a client's event window when it wrote to it.
constexpr unsigned kServerEventMessage = 0x40001;

// Window messages of the client's notice reader, by notice kind.
constexpr unsigned kMsgCollaborationRequest = 0x8001;
constexpr unsigned kMsgDataProxyWanted = 0x8002;
constexpr unsigned kMsgNumericEvent = 0x8004;
constexpr unsigned kMsgNotificationWaiting = 0x8005;
constexpr unsigned kMsgServiceControl = 0x8006;

// ---- Categories and codes -------------------------------------------------------

enum Category : uint16_t {
  kCatWindowReply = 1,  // replies to the window requests of category 11
  kCatProcess = 10,
  kCatMessage = 11,
  kCatCollaboration = 12,
  kCatDataProxy = 13,
  kCatState = 14,
  kCatContents = 15,
  kCatNotification = 16,
};

enum ProcessCode : uint16_t {
  kConnect = 0,
  kDisconnect = 1,
  kSetDefaultCB = 2,
  kIsRunning = 3,
  kFindProcess = 4,
  kCountProcess = 5,
  kGetProcessList = 6,
  kSetWinHandle = 7,
  kGetAppNameWithProcessID = 8,
  kGetVarnHome = 9,
  kNotice = 10,  // server to client only
};

enum MessageCode : uint16_t { kGetMessage = 0, kSendMessage = 1, kWinCreate = 2, kWinDestroy = 3 };

enum CollaborationCode : uint16_t {
  kRequestCollaboration = 0,
  kReceiveCollaboration = 1,
  kCompleteCollaboration = 2,
  kSearchURI = 3,
  kSearchMIME = 4,
  kRequestCancel = 5,
  kRequestCollaborationDL = 6,
  kCompleteCollaborationDLL = 7,
};

enum DataProxyCode : uint16_t {
  kSDPSelect = 0,
  kSDPSelectResult = 1,
  kSDPCursorCount = 2,
  kSDPCursorGoto = 3,
  kSDPCursorNext = 4,
  kSDPCursorPrev = 5,
  kSDPCursorTell = 6,
  kSDPCursorGetColumnName = 7,
  kSDPCursorGetColumnDatatype = 8,
  kSDPCursorGetIntvalue = 9,
  kSDPCursorGetFloatvalue = 10,
  kSDPCursorGetCharvalue = 11,
  kSDPCursorCreate = 12,
  kSDPCursorClose = 13,
  kSDPSendCursor = 14,
  kSDPGetInstance = 15,
  kSDPGetInstanceProvider = 16,
  kSDPGetInstanceProviderResult = 17,
  kSDPRegisterDataProxy = 18,
  kSDPRegisterDataProxyResult = 19,
  kSDPDeregisterDataProxy = 20,
  kSDPCursorPutIntResult = 21,
  kSDPPutFloatResult = 22,
  kSDPPutCharResult = 23,
  kSDPAddColumn = 24,
  kSDPCursorGetColumnCount = 25,
  kSDPCursorAddRow = 26,
  kSDPCloseInstance = 27,
  kSDPUpdate = 28,
  kSDPUpdateResult = 29,
  kSDPInsert = 30,
  kSDPInsertResult = 31,
  kSDPDelete = 32,
  kSDPDeleteResult = 33,
  kSDPEvent = 100,  // server to client only
};

enum StateCode : uint16_t {
  kGetAppID = 0,
  kSetAppState = 1,
  kSetSystemStatus = 2,
  kGetSystemStatus = 3,
  kSetSystemStatusListener = 4,
  kGetMemory = 5,
};

enum ContentsCode : uint16_t {
  kGetContentsList = 0,
  kGetContentsInfo = 1,
  kGetCollaborationInfo = 2,
  kGetSDPInfo = 3,
  kGetNotiInfo = 4,
  kServiceRegister = 5,
  kServiceUnregister = 6,
  kServiceStart = 7,
  kServiceStop = 8,
  kServicePause = 9,
  kServiceResume = 10,
  kGetServiceState = 11,
  kGetServices = 12,
  kServiceStateChange = 13,
  kGetInterfaceList = 14,
  kSearchInterface = 15,
  kLoadImageInfo = 16,
};

enum NotificationCode : uint16_t { kRegisterListener = 0, kUnregisterListener = 1, kInjectPush = 2, kDelivery = 3 };

// Platform result codes carried in replies.
enum Result : int32_t {
  kOk = 1,
  kFail = -1,
  kExists = -5,
  kAlreadyRunning = -7,
  kInvalid = -9,
  kNoMemory = -17,
  kTooSmall = -18,
  kNotFound = -28,
  kNotAvailable = -63,
};

// ---- Common payloads ----------------------------------------------------------

struct IntPayload {
  int32_t value;
};

// First packet of a two-packet reply: a count (or result) and the size of the data that follows.
struct CountReply {
  int32_t count;
  int32_t size;
};

struct AppIdPayload {
  char appId[kAppIdSize];
};

// ---- Category 10: process and connection --------------------------------------

struct ConnectRequest {
  int32_t processId;
  char appId[kAppIdSize];
};

struct FindProcessRequest {
  char appId[kAppIdSize];
  int32_t capacity;
};

struct AppNameReply {
  char appId[kAppIdSize];
  int32_t result;
};

constexpr int kListTextMax = 1024;  // process id and app id lists: at most 1023 bytes and the terminator
constexpr int kVarnHomeMax = 128;

enum NoticeKind : int32_t {
  kNoticeCollaboration = 0,
  kNoticeDataProxyWanted = 1,
  kNoticeNotification = 2,
  kNoticeServiceControl = 3,
  kNoticeNumeric = 4,
};

struct Notice {
  int32_t kind;
  char text[64];
};

// ---- Category 11: queued messages ---------------------------------------------

struct MessageRecord {
  int32_t words[5];
  int32_t zero[8];
};

// ---- Category 12: collaboration -----------------------------------------------

struct Pouch {
  char ownerAppId[kAppIdSize];
  char receiverAppId[kAppIdSize];
  char mimeType[48];
  char filePath[128];
  int32_t size;
  int32_t accessMode;
  uint32_t ownerData;  // meaningful in the owner's process only
  int32_t sharedKey;
  int32_t kind;  // 0 memory, 1 file
};

struct CollaborationRecord {
  int32_t requestId;
  char requesterAppId[kAppIdSize];
  char targetAppId[kAppIdSize];
  char uri[64];
  char actionType[24];
  int32_t result;
  uint8_t handlerKind;  // 0 application, 1 library
  uint8_t pad[3];
  int32_t inPouchCount;
  int32_t outPouchCount;
  int32_t requesterPid;
  int32_t reserved;
  // followed by the in-pouches, then the out-pouches
};

constexpr int kCollaborationHeaderSize = 140;
constexpr int kPouchSize = 220;
enum PouchKind : int32_t { kPouchMemory = 0, kPouchFile = 1 };
enum HandlerKind : uint8_t { kHandlerApplication = 0, kHandlerLibrary = 1 };
// The completion result the requester gets when the target ended before completing.
constexpr int32_t kResultTargetGone = 4;

// The length a record with these pouch counts has; -1 for counts that are
// negative or whose record would not fit one packet.
inline int32_t collaborationRecordSize(int32_t inCount, int32_t outCount) {
  constexpr int32_t kMaxPouches = (kMaxPayload - kCollaborationHeaderSize) / kPouchSize;
  if (inCount < 0 || outCount < 0 || inCount > kMaxPouches || outCount > kMaxPouches ||
      inCount + outCount > kMaxPouches)
    return -1;
  return kCollaborationHeaderSize + kPouchSize * (inCount + outCount);
}

struct ReceiveCollaborationRequest {
  int32_t requestId;
  int32_t receiverPid;
};

struct SearchURIRequest {
  char uri[64];
  char action[24];
  int32_t capacity;
};

struct SearchMIMERequest {
  char mimeType[48];
  char action[24];
  int32_t capacity;
};

// ---- Category 13: data proxy ---------------------------------------------------

enum DataProxyEventCode : int32_t {
  // To a requester.
  kEvCursorReady = 0x10001,
  kEvUpdateDone = 0x10002,
  kEvInsertDone = 0x10003,
  kEvDeleteDone = 0x10004,
  kEvProviderReady = 0x10005,
  kEvRequester6 = 0x10006,
  // To a provider.
  kEvInstanceWanted = 0x20001,
  kEvCloseInstance = 0x20002,
  kEvSelect = 0x20003,
  kEvUpdate = 0x20004,
  kEvInsert = 0x20005,
  kEvDelete = 0x20006,
  kEvProvider7 = 0x20007,
};

struct DataProxyEvent {
  int32_t event;
  int32_t requesterInstance;
  int32_t providerId;
};

struct QueryRecord {
  int32_t requesterHandle;
  int32_t instanceId;
  // Set by the manager on the copy it forwards to the provider; 0 from a requester.
  int32_t providerId;
  int32_t isChange;  // 1 for an update, insert or delete, 0 for a select
  char text1[128];
  char text2[128];
  char text3[128];
};

struct CursorRequest {
  int32_t cursor;
};

struct CursorRowRequest {
  int32_t cursor;
  int32_t row;
};

struct CursorColumnRequest {
  int32_t cursor;
  int32_t column;
};

struct ColumnNameReply {
  int32_t head[2];
  char name[128];
};

struct FloatValueReply {
  int32_t head[4];
  double value;
};

struct CharValueReply {
  char head[136];
  int32_t length;  // text length + 1; the text follows
};

struct CursorCreateRequest {
  int32_t table;
};

struct CursorCreateReply {
  int32_t cursor;
  int32_t zero;
  int32_t result;
};

struct ProviderRequest {
  int32_t providerId;
};

struct GetInstanceRequest {
  int32_t head;
  int32_t instanceId;
  char name[64];
  int32_t kept;
};

struct ProviderAnswer {
  int32_t flag;
  int32_t providerId;
  int32_t extra;
};

struct RegisterDataProxyRequest {
  int32_t head;
  int32_t providerId;
  char name[64];
  int32_t reserved[2];
};

struct RegisterDataProxyResult {
  int32_t flag;
  int32_t providerId;
};

struct PutIntResult {
  int32_t cursor;
  int32_t cell[2];
  int32_t value;
};

struct PutFloatResult {
  int32_t cursor;
  int32_t cell[2];
  int32_t pad;
  double value;
};

struct PutCharResult {
  int32_t cursor;
  int32_t cell[2];
  int32_t length;  // the text follows
};

struct AddColumnRequest {
  int32_t cursor;
  char column[132];
};

struct CloseInstanceRequest {
  int32_t head;
  int32_t instanceId;
  char rest[12];
};

// ---- Category 14: application and system state ----------------------------------

struct SetAppStateRequest {
  int32_t processId;
  int32_t state;
};

struct SystemStatusReply {
  int32_t value;
  char key[128];
  char text[128];
  int32_t zero;
  int32_t found;
};

// ---- Category 15: contents and services ----------------------------------------

struct ContentsInfo {
  char appId[kAppIdSize];
  char ver[12];
  char title[128];
  char mainIcon[128];
  char subIcon[128];
  char vender[64];
  char dataType[48];
};

struct ContentsListRequest {
  int32_t kind;
  int32_t capacity;
};

struct GetServicesRequest {
  char head[12];
  int32_t value;
};

// A fixed-size contents answer: the contents manager's data, then its count or result.
template <int N>
struct FixedAnswer {
  char data[N];
  int32_t result;
};
using ContentsListReply = FixedAnswer<1024>;
using ContentsInfoReply = FixedAnswer<520>;
using CollaborationInfoReply = FixedAnswer<4608>;
using SDPInfoReply = FixedAnswer<2048>;
using NotiInfoReply = FixedAnswer<3840>;
using InterfaceListReply = FixedAnswer<1632>;
using SearchInterfaceReply = FixedAnswer<6528>;
using ImageInfoReply = FixedAnswer<8192>;

constexpr int kSearchInterfaceText2Offset = 64;

// ---- Category 16: notifications --------------------------------------------------

struct RegisterListenerRequest {
  int32_t processId;
  int32_t listenerId;
  char appId[kAppIdSize];
  char producer[30];
  char channel[30];
};

struct UnregisterListenerRequest {
  int32_t listenerId;
};

// A push record: these fixed fields, then the body and its NUL. A raw push of
// n bytes (4 PID characters, then the body) makes a record of n + 159 bytes.
struct PushRecordHead {
  char producer[30];
  char targetAppId[kAppIdSize];
  char channel[30];
  char originator[30];
  char voiceCount[30];
  char time[30];
};
constexpr int kPushPidSize = 4;
constexpr int kPushRecordOverhead = static_cast<int>(sizeof(PushRecordHead)) - kPushPidSize + 1;  // 159
// A delivery is {listener id; push record}; the largest record that fits a packet.
constexpr int kPushRecordMax = kMaxPayload - 4;
constexpr int kRawPushMax = kPushRecordMax - kPushRecordOverhead;

// ---- Layout checks ----------------------------------------------------------------

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the records are laid out for a little-endian host");

static_assert(sizeof(PacketHeader) == 16 && offsetof(PacketHeader, length) == 4 &&
                  offsetof(PacketHeader, type) == 10 && offsetof(PacketHeader, category) == 12 &&
                  offsetof(PacketHeader, code) == 14,
              "packet header");
static_assert(sizeof(ConnectRequest) == 16 && offsetof(ConnectRequest, appId) == 4, "hello");
static_assert(sizeof(FindProcessRequest) == 16 && offsetof(FindProcessRequest, capacity) == 12, "find process");
static_assert(sizeof(AppNameReply) == 16 && offsetof(AppNameReply, result) == 12, "app name reply");
static_assert(sizeof(Notice) == 68, "notice");
static_assert(sizeof(MessageRecord) == 52, "queued message");
static_assert(sizeof(Pouch) == 220 && offsetof(Pouch, size) == 200 && offsetof(Pouch, kind) == 216, "pouch");
static_assert(sizeof(CollaborationRecord) == 140 && offsetof(CollaborationRecord, result) == 116 &&
                  offsetof(CollaborationRecord, handlerKind) == 120 &&
                  offsetof(CollaborationRecord, inPouchCount) == 124 &&
                  offsetof(CollaborationRecord, requesterPid) == 132,
              "collaboration record");
static_assert(sizeof(CollaborationRecord) == kCollaborationHeaderSize && sizeof(Pouch) == kPouchSize, "collaboration");
static_assert(sizeof(SearchURIRequest) == 92 && offsetof(SearchURIRequest, capacity) == 88, "search URI");
static_assert(sizeof(SearchMIMERequest) == 76 && offsetof(SearchMIMERequest, capacity) == 72, "search MIME");
static_assert(sizeof(DataProxyEvent) == 12, "data-proxy event");
static_assert(sizeof(QueryRecord) == 400 && offsetof(QueryRecord, text2) == 144 && offsetof(QueryRecord, text3) == 272,
              "query record");
static_assert(sizeof(ColumnNameReply) == 136 && offsetof(ColumnNameReply, name) == 8, "column name");
static_assert(sizeof(FloatValueReply) == 24 && offsetof(FloatValueReply, value) == 16, "float value");
static_assert(sizeof(CharValueReply) == 140 && offsetof(CharValueReply, length) == 136, "char value");
static_assert(sizeof(CursorCreateReply) == 12, "cursor create");
static_assert(sizeof(GetInstanceRequest) == 76 && offsetof(GetInstanceRequest, kept) == 72, "get instance");
static_assert(sizeof(ProviderAnswer) == 12, "provider answer");
static_assert(sizeof(RegisterDataProxyRequest) == 80 && offsetof(RegisterDataProxyRequest, name) == 8,
              "register data proxy");
static_assert(sizeof(PutIntResult) == 16 && offsetof(PutIntResult, value) == 12, "put int");
static_assert(sizeof(PutFloatResult) == 24 && offsetof(PutFloatResult, value) == 16, "put float");
static_assert(sizeof(PutCharResult) == 16, "put char");
static_assert(sizeof(AddColumnRequest) == 136, "add column");
static_assert(sizeof(CloseInstanceRequest) == 20, "close instance");
static_assert(sizeof(SetAppStateRequest) == 8, "set app state");
static_assert(sizeof(SystemStatusReply) == 268 && offsetof(SystemStatusReply, text) == 132 &&
                  offsetof(SystemStatusReply, zero) == 260 && offsetof(SystemStatusReply, found) == 264,
              "system status");
static_assert(sizeof(ContentsInfo) == 520, "contents information");
static_assert(sizeof(ContentsListReply) == 1028 && sizeof(ContentsInfoReply) == 524 &&
                  sizeof(CollaborationInfoReply) == 4612 && sizeof(SDPInfoReply) == 2052 &&
                  sizeof(NotiInfoReply) == 3844 && sizeof(InterfaceListReply) == 1636 &&
                  sizeof(SearchInterfaceReply) == 6532 && sizeof(ImageInfoReply) == 8196,
              "contents answers");
static_assert(sizeof(GetServicesRequest) == 16, "get services");
static_assert(sizeof(RegisterListenerRequest) == 80 && offsetof(RegisterListenerRequest, producer) == 20 &&
                  offsetof(RegisterListenerRequest, channel) == 50,
              "register listener");

static_assert(sizeof(PushRecordHead) == 162 && offsetof(PushRecordHead, channel) == 42 &&
                  offsetof(PushRecordHead, time) == 132 && kPushRecordOverhead == 159,
              "push record");

// A header as every sender fills it.
inline PacketHeader makeHeader(int category, int code, int type, int length, int reserved16 = 0, int reserved32 = 0) {
  PacketHeader h{};
  h.reserved32 = static_cast<uint32_t>(reserved32);
  h.length = static_cast<uint32_t>(length);
  h.reserved16 = static_cast<uint16_t>(reserved16);
  h.type = static_cast<uint16_t>(type);
  h.category = static_cast<uint16_t>(category);
  h.code = static_cast<uint16_t>(code);
  return h;
}

// ---- Fixed-width text fields ---------------------------------------------------

// At most `length` bytes of the text, and never more than N - 1, into the
// field; the rest of the field zero. A null text leaves the field empty.
template <size_t N>
inline void putText(char (&field)[N], const char* text, size_t length) {
  size_t n = text ? (length < N - 1 ? length : N - 1) : 0;
  if (n) std::memcpy(field, text, n);
  std::memset(field + n, 0, N - n);
}

// The text up to its NUL, cut to N - 1 bytes.
template <size_t N>
inline void putText(char (&field)[N], const char* text) {
  putText(field, text, text ? strnlen(text, N - 1) : 0);
}

// A field that came from outside ends inside itself, whatever it held; the field.
template <size_t N>
inline char* endInside(char (&field)[N]) {
  field[N - 1] = 0;
  return field;
}

// A field copied into another of the same width, ending inside it.
template <size_t N>
inline void copyField(char (&to)[N], const char (&from)[N]) {
  std::memcpy(to, from, N);
  to[N - 1] = 0;
}

// Copies an app id into a field: at most 11 characters, NUL-terminated, zero-padded.
inline void putAppId(char (&field)[kAppIdSize], const char* appId) { putText(field, appId); }

}  // namespace appmgr
