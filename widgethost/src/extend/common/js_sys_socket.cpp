// The script class Socket over the data connection, the socket port and the timer table.
#include "js_sys_socket.h"

#include <algorithm>
#include <cstring>

#include "js_sys_callback.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_network.h"
#include "wp_runtime.h"
#include "wp_timer.h"

namespace {

const char kModule[] = "JsSysSocket";
constexpr int kStepMs = 300;
constexpr int kRetries = 3;
// The most one transfer moves: larger counts are refused before anything is allocated.
constexpr int kTransferCap = 4 * 1024 * 1024;
constexpr uint32_t kNoAddress = 0xFFFFFFFFu;
constexpr int kInetFamily = 2;

enum SocketType { kTcp = 1, kUdp = 2 };

struct sock_info_t {
    JSObject* object;
    WidgetContext* context;
    int dataConnection;
    int type;
    int socket;
    char* host;
    uint32_t address;
    uint16_t port;
    uint8_t* data;
    int size;
    int done;
    // When the transfer's last byte moved (or it began): a peer silent for longer ends it.
    int64_t lastByte;
    int retries;
    int errorCode;
    int netState;
    // The pending timed step (network-up step or close notice); 0 when none.
    int timer;
    // Waiting for the data connection's report.
    bool awaitingNetwork;
};

JSBool fail(int code, const char* message, int line) {
    widget_set_error(code, message, kModule, line);
    return JS_FALSE;
}

bool isText(jsval v) { return JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v); }

sock_info_t* infoOf(JSContext* cx, JSObject* obj) { return static_cast<sock_info_t*>(js_get_private(cx, obj)); }

intptr_t userOf(sock_info_t* info) { return reinterpret_cast<intptr_t>(info); }

sock_info_t* infoOfUser(intptr_t user) { return reinterpret_cast<sock_info_t*>(user); }

// The bytes of a string value (one byte per character) and their count; null when it yields no text.
const char* textOf(JSContext* cx, jsval v, int* length) {
    JSString* str = js_value_to_string(cx, v);
    const char* bytes = str ? widget_get_js_string_bytes(str) : nullptr;
    if (bytes && length) *length = int(js_get_string_length(str));
    return bytes;
}

// ---- Script callbacks. ----

// Steps run from timers and platform callbacks: a failed call is reported.
bool fireFromStep(sock_info_t* info, int line) {
    return jssys_fire_from_step(info->context, info->object, kModule, "Socket", line);
}

// ---- What an object holds. ----

void cancelStep(sock_info_t* info) {
    if (info->timer > 0) wptimer_delete(info->timer);
    info->timer = 0;
}

// Lookups, connect notices and deferred steps under way stop reaching the object.
void detach(sock_info_t* info) { wpsock_forget(userOf(info)); }

void closeSocket(sock_info_t* info) {
    if (info->socket >= 0) wpsock_close(info->socket);
    info->socket = -1;
}

void releaseNetwork(sock_info_t* info) {
    info->awaitingNetwork = false;
    if (info->dataConnection != -1) wpnet_release(info);
    info->dataConnection = -1;
}

void freeData(sock_info_t* info) {
    wp_free(info->data);
    info->data = nullptr;
}

// Lets go of the transfer buffer, the socket and the data connection, and of every step under way.
void quietReset(sock_info_t* info) {
    cancelStep(info);
    detach(info);
    freeData(info);
    closeSocket(info);
    releaseNetwork(info);
    info->errorCode = 0;
    info->netState = 0;
}

// The same, with the code that ended the exchange, and the script hears of it.
void sockReset(sock_info_t* info, int code, int line) {
    quietReset(info);
    info->errorCode = code;
    fireFromStep(info, line);
}

// Arms the object's next timed step; a full timer table ends the exchange.
void stepLater(sock_info_t* info, wptimer_cb step) {
    cancelStep(info);
    int id = wptimer_create(step);
    if (id < 0) {
        sockReset(info, id, __LINE__);
        return;
    }
    info->timer = id;
    wptimer_start(id, kStepMs, userOf(info));
}

// Every timed step deletes its own timer first.
sock_info_t* stepStarted(int id, intptr_t user) {
    wptimer_delete(id);
    sock_info_t* info = infoOfUser(user);
    if (info->timer == id) info->timer = 0;
    return info;
}

// A zero-filled buffer of `size` bytes and a terminating zero for the next transfer.
bool newTransfer(sock_info_t* info, int size) {
    freeData(info);
    info->data = static_cast<uint8_t*>(wp_zalloc(size_t(size) + 1));
    info->size = size;
    info->done = 0;
    info->lastByte = wpsock_now_ms();
    info->retries = 0;
    return info->data != nullptr;
}

// ---- Connecting. ----

void connected(int socket, int status, intptr_t user) {
    sock_info_t* info = infoOfUser(user);
    if (socket != info->socket) return;
    if (status != 0) {
        sockReset(info, status, __LINE__);
        return;
    }
    info->netState = 2;
    fireFromStep(info, __LINE__);
}

void resolved(uint32_t address, intptr_t user) {
    sock_info_t* info = infoOfUser(user);
    // A name that cannot be looked up or a socket that cannot be made ends the open with a callback.
    if (address == kNoAddress) {
        sockReset(info, kWpsockFailed, __LINE__);
        return;
    }
    info->address = address;
    // A new open on a connected object lets go of the socket it had, and of the steps still waiting on it.
    if (info->socket >= 0) {
        detach(info);
        closeSocket(info);
    }
    int socket = wpsock_create(kInetFamily, info->type);
    if (socket < 0) {
        sockReset(info, kWpsockFailed, __LINE__);
        return;
    }
    info->socket = socket;
    int rc = wpsock_connect(socket, address, uint16_t(wpsock_htons(info->port)), connected, user);
    if (rc >= 0 || rc == -10 || rc == -7 || rc == kWpsockWouldBlock) return;
    sockReset(info, rc, __LINE__);
}

// 0 when the lookup of the host is under way.
int startLookup(sock_info_t* info, wpsock_host_cb callback) {
    int rc = wpsock_gethostbyname(info->host, callback, userOf(info));
    return rc == 0 || rc == kWpsockWouldBlock ? 0 : rc;
}

// With the data connection up: the callback, then the lookup that leads to the connect.
void networkUp(sock_info_t* info) {
    info->netState = 1;
    if (!fireFromStep(info, __LINE__) || info->netState != 1) return;
    int rc = startLookup(info, resolved);
    if (rc != 0) sockReset(info, rc, __LINE__);
}

void networkUpStep(int id, intptr_t user) { networkUp(stepStarted(id, user)); }

void networkReported(int status, intptr_t user) {
    sock_info_t* info = infoOfUser(user);
    // Only the report of this object's request; a later drop of the connection is not an answer to it.
    if (!info->awaitingNetwork) return;
    info->awaitingNetwork = false;
    if (status == 0) {
        networkUp(info);
        return;
    }
    info->netState = 0;
    if (fireFromStep(info, __LINE__)) {
        sockReset(info, 1, __LINE__);
    } else {
        quietReset(info);
    }
}

void closeNotice(int id, intptr_t user) {
    sock_info_t* info = stepStarted(id, user);
    info->netState = 0;
    fireFromStep(info, __LINE__);
}

// ---- Transfers. ----

typedef int (*MoveFn)(int socket, uint8_t* at, int count);
typedef int (*LaterFn)(int socket, wpsock_cb step, intptr_t user);

// The transfer is whole: the script reads `data` in state 3, then the object is back in state 2 (unless the
// callback moved it on).
void complete(sock_info_t* info) {
    info->netState = 3;
    fireFromStep(info, __LINE__);
    if (info->netState == 3) info->netState = 2;
}

// A failed attempt: another one 300 ms later, up to the retry count; the last one ends the transfer. A failure
// always reports a code: nothing received from a closed connection reads as the platform's -1.
void attemptFailed(sock_info_t* info, int answer, LaterFn later, wpsock_cb step) {
    int code = answer == 0 ? kWpsockFailed : answer;
    if (info->retries < kRetries) {
        ++info->retries;
        int rc = later(info->socket, step, userOf(info));
        if (rc == 0) return;
        code = rc;
    }
    sockReset(info, code, __LINE__);
}

// Waits for the socket: the step runs again 300 ms later, unless the peer has been silent too long.
void deferStep(sock_info_t* info, LaterFn later, wpsock_cb step) {
    int rc = wpsock_idle_too_long(info->lastByte) ? kWpsockFailed : later(info->socket, step, userOf(info));
    if (rc != 0) sockReset(info, rc, __LINE__);
}

int receiveBytes(int socket, uint8_t* at, int count) { return wpsock_recv(socket, at, count); }

// Nothing taken means the socket has no room yet: the step waits rather than spinning.
int sendBytes(int socket, uint8_t* at, int count) {
    int n = wpsock_send(socket, at, count);
    return n == 0 ? kWpsockWouldBlock : n;
}

// One pass of a stream transfer: bytes move until the count is reached, the socket must be waited for, or an
// attempt fails.
void streamStep(int socket, intptr_t user, MoveFn move, LaterFn later, wpsock_cb step) {
    sock_info_t* info = infoOfUser(user);
    if (socket != info->socket) {
        quietReset(info);
        return;
    }
    while (info->done < info->size) {
        int n = move(socket, info->data + info->done, info->size - info->done);
        if (n > 0) {
            info->done += n;
            info->lastByte = wpsock_now_ms();
            continue;
        }
        if (n == kWpsockWouldBlock) {
            deferStep(info, later, step);
        } else {
            attemptFailed(info, n, later, step);
        }
        return;
    }
    complete(info);
}

void readStep(int socket, int, intptr_t user) { streamStep(socket, user, receiveBytes, wpsock_read_later, readStep); }

void sendStep(int socket, int, intptr_t user) { streamStep(socket, user, sendBytes, wpsock_write_later, sendStep); }

void receiveFromStep(int socket, int, intptr_t user) {
    sock_info_t* info = infoOfUser(user);
    if (socket != info->socket) {
        quietReset(info);
        return;
    }
    uint32_t from = 0;
    uint16_t fromPort = 0;
    while (info->done < info->size) {
        uint8_t* at = info->data + info->done;
        int room = info->size - info->done;
        int n = wpsock_recvfrom(socket, at, room, &from, &fromPort);
        if (n >= 0) {
            // Only the host and port the script named may feed it a datagram; anything else is dropped. A stream
            // has its one peer and no sender per read.
            if (info->type == kUdp && (from != info->address || uint16_t(wpsock_ntohs(fromPort)) != info->port)) {
                std::memset(at, 0, size_t(room));
                continue;
            }
            info->done += n;
            info->lastByte = wpsock_now_ms();
            if (n == 0) break;
            continue;
        }
        if (n == kWpsockWouldBlock) {
            deferStep(info, wpsock_read_later, receiveFromStep);
        } else {
            attemptFailed(info, n, wpsock_read_later, receiveFromStep);
        }
        return;
    }
    if (info->done < info->size) {
        // An empty datagram of the named peer moves nothing: wait for more.
        deferStep(info, wpsock_read_later, receiveFromStep);
        return;
    }
    info->address = from;
    info->port = fromPort;
    complete(info);
}

void receiveFromResolved(uint32_t address, intptr_t user) {
    sock_info_t* info = infoOfUser(user);
    if (address == kNoAddress) {
        quietReset(info);
        return;
    }
    info->address = address;
    receiveFromStep(info->socket, 0, user);
}

// ---- The class. ----

enum PropertyId { kNetState, kErrorCode, kData, kDataSize, kCallback };

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    sock_info_t* info = infoOf(cx, obj);
    if (!info) return JS_FALSE;
    switch (JSVAL_TO_INT(id)) {
        case kNetState:
            *vp = INT_TO_JSVAL(info->netState);
            return JS_TRUE;
        case kErrorCode:
            *vp = INT_TO_JSVAL(info->errorCode);
            return JS_TRUE;
        case kData: {
            // The bytes end at the first zero byte; they are there only while the completion callback runs.
            JSString* str = nullptr;
            if (info->netState == 3 && info->data && info->data[0] != 0)
                str = js_new_string_copy_n(cx, reinterpret_cast<const char*>(info->data),
                                           std::strlen(reinterpret_cast<const char*>(info->data)));
            if (!str) {
                quietReset(info);
                return JS_FALSE;
            }
            *vp = STRING_TO_JSVAL(str);
            return JS_TRUE;
        }
        case kDataSize:
            *vp = INT_TO_JSVAL(info->size);
            return JS_TRUE;
        default:
            return JS_TRUE;
    }
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    sock_info_t* info = infoOf(cx, obj);
    if (!info) return JS_FALSE;
    if (!JSVAL_IS_INT(id) || JSVAL_TO_INT(id) != kCallback) return JS_TRUE;
    if (!JSVAL_IS_OBJECT(*vp)) {
        quietReset(info);
        return JS_FALSE;
    }
    return JS_TRUE;
}

void finalize(JSContext* cx, JSObject* obj) {
    sock_info_t* info = infoOf(cx, obj);
    if (!info) return;
    quietReset(info);
    wp_free(info->host);
    wp_free(info);
}

JSClass g_socketClass = {"Socket",         JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                         getProperty,      setProperty,         js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,  finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kReadOnly = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;
JSPropertySpec g_properties[] = {
    {"netState", kNetState, kReadOnly, nullptr, nullptr},
    {"errorCode", kErrorCode, kReadOnly, nullptr, nullptr},
    {"data", kData, kReadOnly, nullptr, nullptr},
    {"dataSize", kDataSize, kReadOnly, nullptr, nullptr},
    {"callback", kCallback, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// Refuses the call after a quiet reset.
JSBool refuse(sock_info_t* info) {
    quietReset(info);
    return JS_FALSE;
}

// A transfer count the object takes: above 0 and within the cap.
bool countFits(jsval v) {
    int count = JSVAL_TO_INT(v);
    return count > 0 && count <= kTransferCap;
}

JSBool sockOpen(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    if (argc != 2 || !isText(argv[0]) || !JSVAL_IS_INT(argv[1])) return JS_FALSE;
    sock_info_t* info = infoOf(cx, obj);
    if (!info) return JS_FALSE;
    const char* host = textOf(cx, argv[0], nullptr);
    if (!info->context || !host || !*host) return refuse(info);
    char* copy = wp_strdup(host);
    if (!copy) return refuse(info);
    wp_free(info->host);
    info->host = copy;
    info->port = uint16_t(JSVAL_TO_INT(argv[1]));
    if (info->netState != 0) {
        if (startLookup(info, resolved) != 0) return refuse(info);
        return JS_TRUE;
    }
    if (wp_is_roaming()) return fail(JS_ERR_ROAMING, "Fail to socket connect", __LINE__);
    info->awaitingNetwork = true;
    int rc = wpnet_connect(networkReported, userOf(info), info);
    info->dataConnection = rc;
    if (rc == kWpnetAlreadyUp) {
        info->awaitingNetwork = false;
        stepLater(info, networkUpStep);
        return JS_TRUE;
    }
    // Any other refusal holds nothing, and no report would follow it.
    if (rc < 0) return refuse(info);
    return JS_TRUE;
}

JSBool sockClose(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval*) {
    if (argc != 0) return JS_FALSE;
    sock_info_t* info = infoOf(cx, obj);
    if (!info) return JS_FALSE;
    cancelStep(info);
    detach(info);
    if (info->socket >= 0) {
        closeSocket(info);
        info->netState = 1;
    }
    if (info->dataConnection != -1) {
        releaseNetwork(info);
        info->netState = 0;
    }
    int id = wptimer_create(closeNotice);
    if (id > 0) {
        info->timer = id;
        wptimer_start(id, kStepMs, userOf(info));
    }
    return JS_TRUE;
}

JSBool sockRead(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    sock_info_t* info = infoOf(cx, obj);
    if (!info) return JS_FALSE;
    if (argc != 1 || !JSVAL_IS_INT(argv[0])) return refuse(info);
    if (wp_is_roaming()) return fail(JS_ERR_ROAMING, "Fail to socket read", __LINE__);
    if (!countFits(argv[0])) return refuse(info);
    if (!newTransfer(info, JSVAL_TO_INT(argv[0]))) return refuse(info);
    readStep(info->socket, 0, userOf(info));
    return JS_TRUE;
}

JSBool sockSend(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    sock_info_t* info = infoOf(cx, obj);
    if (!info) return JS_FALSE;
    if (argc != 2 || !isText(argv[0]) || !JSVAL_IS_INT(argv[1])) return refuse(info);
    if (wp_is_roaming()) return fail(JS_ERR_ROAMING, "Fail to socket write", __LINE__);
    int length = 0;
    const char* text = textOf(cx, argv[0], &length);
    if (!text || length == 0 || !countFits(argv[1])) return refuse(info);
    // No more than the text holds goes out; `dataSize` tells how much.
    int size = std::min(JSVAL_TO_INT(argv[1]), length);
    if (!newTransfer(info, size)) return refuse(info);
    std::memcpy(info->data, text, size_t(size));
    sendStep(info->socket, 0, userOf(info));
    return JS_TRUE;
}

JSBool sockReceiveFrom(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    sock_info_t* info = infoOf(cx, obj);
    if (!info) return JS_FALSE;
    if (argc != 3 || !isText(argv[0]) || !JSVAL_IS_INT(argv[1]) || !JSVAL_IS_INT(argv[2])) return refuse(info);
    const char* host = textOf(cx, argv[0], nullptr);
    if (!host || !*host || !countFits(argv[2])) return refuse(info);
    char* copy = wp_strdup(host);
    if (!copy || !newTransfer(info, JSVAL_TO_INT(argv[2]))) {
        wp_free(copy);
        return refuse(info);
    }
    wp_free(info->host);
    info->host = copy;
    info->port = uint16_t(JSVAL_TO_INT(argv[1]));
    info->errorCode = 0;
    if (startLookup(info, receiveFromResolved) != 0) return refuse(info);
    return JS_TRUE;
}

// Datagrams go out through `send` on the connected socket; this one only lets go of everything.
JSBool sockSendTo(JSContext* cx, JSObject* obj, uintN, jsval*, jsval*) {
    sock_info_t* info = infoOf(cx, obj);
    if (info) quietReset(info);
    return JS_FALSE;
}

JSFunctionSpec g_functions[] = {
    {"open", sockOpen, 0, 0, 0},
    {"close", sockClose, 0, 0, 0},
    {"read", sockRead, 0, 0, 0},
    {"send", sockSend, 0, 0, 0},
    {"receiveFrom", sockReceiveFrom, 0, 0, 0},
    {"sendTo", sockSendTo, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    if (argc != 2 || !JSVAL_IS_OBJECT(argv[0]) || !isText(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "Socket() invalid parameter", __LINE__);
    if (JSVAL_IS_NULL(argv[0])) return JS_TRUE;
    const char* type = textOf(cx, argv[1], nullptr);
    if (!type) return JS_TRUE;
    // Only the widget's own `widget` object carries its context; any other object is refused.
    WidgetContext* context = widget_context_of_widget_object(cx, JSVAL_TO_OBJECT(argv[0]));
    if (!context) return fail(JS_ERR_NULLPOINTER, "Socket() null value", __LINE__);
    int kind;
    if (std::strcmp(type, "TCP") == 0) {
        kind = kTcp;
    } else if (std::strcmp(type, "UDP") == 0) {
        kind = kUdp;
    } else {
        return fail(JS_ERR_INVALIDPARAM, "Socket() invalid parameter", __LINE__);
    }
    auto* info = static_cast<sock_info_t*>(wp_zalloc(sizeof(sock_info_t)));
    if (!info) return JS_FALSE;
    info->object = obj;
    info->context = context;
    info->dataConnection = -1;
    info->socket = -1;
    info->type = kind;
    js_set_private(cx, obj, info);
    return JS_TRUE;
}

int initializeClass(JSContext* cx, void*) {
    JSObject* global = js_get_global_object(cx);
    return js_init_class(cx, global, nullptr, &g_socketClass, construct, 0, g_properties, g_functions, nullptr,
                         nullptr)
               ? 0
               : -1;
}

}  // namespace

int js_socket_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
