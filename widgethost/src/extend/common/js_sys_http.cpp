// The script class Http over the HTTP/1.0 client, the data connection and the timer table.
#include "js_sys_http.h"

#include <cstring>

#include "js_sys_callback.h"
#include "js_ui_util.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_http.h"
#include "wp_network.h"
#include "wp_runtime.h"
#include "wp_timer.h"

namespace {

// Gives scripts an Http object whose exchange runs as a chain of asynchronous steps: timers, the
// data connection's report and socket callbacks each update netState and fire the script callback
// through fireFromStep. open brings the network up (state 1), and openStep then opens a handle
// (state 2, when request headers may be set). request sends the request line, headReceived takes
// the head (state 3), and bodyStep reads until complete (state 4), which drops back to state 1.
// Failures go through failureTail, and close resets to state 0 and arms a later notice. Each
// object's http_info_t is the user value of every timer and callback, and finalize frees it.
const char kModule[] = "JsSysHttp";
// Delay of every step armed by stepLater and of the close notice.
constexpr int kStepMs = 300;
// Extra attempts after the first one. openStep calls wphttp_open up to four times, 300 ms apart,
// before giving up. open and headReceived reset the count.
constexpr int kRetries = 3;
constexpr int kHeaderValueSize = 256;
constexpr int kStatusTextSize = 17;  // 16 characters and the zero
// Receive size used when the body length is unknown; the data buffer grows by exactly each chunk
// read.
constexpr int kChunk = 128;

enum Method { kNoMethod = 0, kGet = 1, kPost = 2 };

// Per-object state shared by the natives and the asynchronous steps; its address is the user value
// passed to every timer, socket and network callback.
struct http_info_t {
    JSObject* object;
    WidgetContext* context;
    int handle;
    int socket;
    // kGet or kPost, chosen by open; request uses it to decide what its argument must be.
    int method;
    char* url;
    uint8_t* data;
    // Content-Length from the head, or 0 when unknown; an unknown-length body sets it to the
    // received count when the server closes.
    int dataSize;
    // Bytes stored in data so far.
    int received;
    // When the body's last byte came (or its reading began): a peer silent for longer ends the exchange.
    int64_t lastByte;
    int retries;
    // 0 closed or failed, 1 network up, 2 handle open, 3 head received, 4 body complete.
    int netState;
    // The pending timed step (open step, network-up step or close notice); 0 when none.
    int timer;
    // Waiting for the data connection's report.
    bool awaitingNetwork;
};

#define HTTP_ERROR(code, message) widget_set_error(code, message, kModule, __LINE__)

// Records the error with the caller's line and returns JS_FALSE, so a native can return its result
// directly.
JSBool fail(int code, const char* message, int line) {
    widget_set_error(code, message, kModule, line);
    return JS_FALSE;
}

bool isText(jsval v) { return JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v); }

http_info_t* infoOf(JSContext* cx, JSObject* obj) { return static_cast<http_info_t*>(js_get_private(cx, obj)); }

// ---- Script callbacks. ----

// Steps run from timers and platform callbacks: a failed call is reported.
bool fireFromStep(http_info_t* info, int line) {
    // Returns false when firing the callback failed; callers then stop the chain or end it in
    // failureTail.
    return jssys_fire_from_step(info->context, info->object, kModule, "Http", line);
}

// ---- What an object holds. ----

void closeHandle(http_info_t* info) {
    // Uses the same info pointer that bodyStep callbacks receive as their user value.
    wpsock_forget(reinterpret_cast<intptr_t>(info));
    if (info->handle >= 0) wphttp_close(info->handle);
    info->handle = -1;
    info->socket = -1;
}

void releaseNetwork(http_info_t* info) {
    info->awaitingNetwork = false;
    wpnet_release(info);
}

void cancelStep(http_info_t* info) {
    // Ids at or below 0 mean that no timer is pending.
    if (info->timer > 0) wptimer_delete(info->timer);
    info->timer = 0;
}

// The handle and network are let go before the callback fires, so the script already sees the
// object without a handle.
void failureTail(http_info_t* info, int line) {
    closeHandle(info);
    releaseNetwork(info);
    fireFromStep(info, line);
}

// Arms the object's next timed step; a full timer table ends the exchange in the failure tail.
void stepLater(http_info_t* info, wptimer_cb step) {
    // Cancelling first keeps at most one pending step per object, since info->timer holds only one
    // id.
    cancelStep(info);
    int id = wptimer_create(step);
    if (id < 0) {
        // When the timer table is full, no further step can run, so the exchange is reported in
        // state 0.
        info->netState = 0;
        failureTail(info, __LINE__);
        return;
    }
    info->timer = id;
    wptimer_start(id, kStepMs, reinterpret_cast<intptr_t>(info));
}

// Every timed step deletes its own timer first.
http_info_t* stepStarted(int id, intptr_t user) {
    wptimer_delete(id);
    auto* info = reinterpret_cast<http_info_t*>(user);
    // The id is cleared only if it is still the tracked one; a newer step armed meanwhile keeps
    // its id.
    if (info->timer == id) info->timer = 0;
    return info;
}

// ---- Steps. ----

void openStep(int id, intptr_t user) {
    http_info_t* info = stepStarted(id, user);
    // A missing URL counts as a failed attempt and goes through the same retries.
    int handle = info->url ? wphttp_open(info->url) : -1;
    if (handle < 0) {
        if (info->retries < kRetries) {
            ++info->retries;
            stepLater(info, openStep);
            return;
        }
        // Given up: the script hears of it with the object back in state 0.
        info->netState = 0;
        failureTail(info, __LINE__);
        return;
    }
    info->handle = handle;
    // State 2: the handle is open and request headers may now be set before request.
    info->netState = 2;
    fireFromStep(info, __LINE__);
}

void networkUpStep(int id, intptr_t user) {
    http_info_t* info = stepStarted(id, user);
    // The connection was already up, so state 1 is reported before the handle is opened.
    info->netState = 1;
    if (!fireFromStep(info, __LINE__)) return;
    stepLater(info, openStep);
}

void networkReported(int status, intptr_t user) {
    auto* info = reinterpret_cast<http_info_t*>(user);
    // Only the report of this object's request; a later drop of the connection is not an answer to it.
    if (!info->awaitingNetwork) return;
    info->awaitingNetwork = false;
    // Status 0 means the connection came up (state 1); any other status reports state 0. In both
    // cases openStep is armed if the callback fired.
    info->netState = status == 0 ? 1 : 0;
    if (!fireFromStep(info, __LINE__)) return;
    stepLater(info, openStep);
}

void closeNotice(int id, intptr_t user) {
    http_info_t* info = stepStarted(id, user);
    fireFromStep(info, __LINE__);
}

// While the callback runs, netState is 4, so data and dataSize are readable.
void complete(http_info_t* info) {
    info->netState = 4;
    if (!fireFromStep(info, __LINE__)) {
        failureTail(info, __LINE__);
        return;
    }
    // httpClose sets state 0 and has already closed the handle, so it is not closed a second time
    // here.
    if (info->netState == 0) {
        // Closed by the script inside the callback.
        info->handle = -1;
        info->socket = -1;
        return;
    }
    // Back to state 1 with the data connection kept, so the next open goes straight to openStep.
    info->netState = 1;
    closeHandle(info);
}

void bodyStep(int socket, int status, intptr_t user);

// A read that brought nothing: another attempt 300 ms later, up to the retry count.
void retryBody(http_info_t* info) {
    // retries was reset by headReceived. Once all three are spent, or if scheduling another read
    // fails, the exchange ends in failureTail.
    if (info->retries < kRetries) {
        ++info->retries;
        if (wpsock_read_later(info->socket, bodyStep, reinterpret_cast<intptr_t>(info)) == 0) return;
    }
    failureTail(info, __LINE__);
}

void bodyStep(int socket, int, intptr_t user) {
    auto* info = reinterpret_cast<http_info_t*>(user);
    // A callback for another socket, or for none, is stale and ends the exchange.
    if (socket != info->socket || socket < 0) {
        failureTail(info, __LINE__);
        return;
    }
    for (;;) {
        int n;
        // With a known length, bytes go straight into the preallocated buffer at offset received,
        // asking only for what remains.
        if (info->dataSize > 0) {
            n = wpsock_recv(socket, info->data + info->received, info->dataSize - info->received);
        } else {
            uint8_t chunk[kChunk];
            n = wpsock_recv(socket, chunk, sizeof chunk);
            if (n > 0) {
                // A body without a length may not grow past the cap.
                if (info->received + n > kWphttpBodyCap) {
                    failureTail(info, __LINE__);
                    return;
                }
                // The buffer is replaced only on success, so on failure the old block stays owned
                // by info and finalize or the next head frees it.
                auto* grown = static_cast<uint8_t*>(wp_realloc(info->data, size_t(info->received + n)));
                if (!grown) {
                    failureTail(info, __LINE__);
                    return;
                }
                info->data = grown;
                std::memcpy(info->data + info->received, chunk, size_t(n));
            } else if (n == 0) {
                // The server closed the connection: the body is what came.
                info->dataSize = info->received;
                complete(info);
                return;
            }
        }
        // Any bytes restart the idle clock. The loop keeps reading until the socket would block or
        // the body is complete.
        if (n > 0) {
            info->lastByte = wpsock_now_ms();
            info->received += n;
            // For example, with dataSize 500, reads of 300 and then 200 bring received to 500, and
            // complete runs.
            if (info->dataSize > 0 && info->received >= info->dataSize) {
                complete(info);
                return;
            }
            continue;
        }
        // Nothing to read for now: the exchange fails if the peer has been silent too long;
        // otherwise another callback is requested on the same socket.
        if (n == kWpsockWouldBlock) {
            if (wpsock_idle_too_long(info->lastByte) || wpsock_read_later(socket, bodyStep, user) != 0)
                failureTail(info, __LINE__);
            return;
        }
        // Closed before Content-Length bytes came, or a receive error.
        retryBody(info);
        return;
    }
}

void headReceived(int handle, int socket, int status, intptr_t user) {
    auto* info = reinterpret_cast<http_info_t*>(user);
    // A failed head is reported in state 0 before the tail releases the handle and the network.
    if (status != 0) {
        info->netState = 0;
        fireFromStep(info, __LINE__);
        failureTail(info, __LINE__);
        return;
    }
    info->netState = 3;
    // State 3 is reported before any body bytes are read; a callback for a handle that is no
    // longer current ends the exchange.
    if (!fireFromStep(info, __LINE__) || handle != info->handle) {
        failureTail(info, __LINE__);
        return;
    }
    info->socket = socket;
    info->dataSize = wphttp_get_content_length(handle);
    // A negative length is a failure; 0 means the body is read until the server closes.
    if (info->dataSize < 0) {
        info->dataSize = 0;
        failureTail(info, __LINE__);
        return;
    }
    // Frees any previous exchange's body before the new one is read.
    wp_free(info->data);
    info->data = nullptr;
    if (info->dataSize > 0) {
        info->data = static_cast<uint8_t*>(wp_malloc(size_t(info->dataSize)));
        if (!info->data) {
            failureTail(info, __LINE__);
            return;
        }
    }
    info->received = 0;
    info->lastByte = wpsock_now_ms();
    info->retries = 0;
    // The first read runs at once, inside this callback.
    bodyStep(socket, 0, user);
}

// ---- The class. ----

enum PropertyId { kNetState, kResponseCode, kResponseMessage, kData, kDataSize, kCallback };

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    // Ids that are not numbers are not in the property table and pass through untouched.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    http_info_t* info = infoOf(cx, obj);
    if (!info) return fail(JS_ERR_NULLPOINTER, "HTTP object does not have private data", __LINE__);
    // The response code, message and size are available only once the head has arrived (state 3 or
    // 4).
    bool answered = info->netState == 3 || info->netState == 4;
    switch (JSVAL_TO_INT(id)) {
        case kNetState:
            *vp = INT_TO_JSVAL(info->netState);
            return JS_TRUE;
        case kResponseCode:
            if (!answered || info->handle < 0) return fail(JS_ERR_IOFAIL, "io fail", __LINE__);
            *vp = INT_TO_JSVAL(wphttp_get_response_code(info->handle));
            return JS_TRUE;
        case kResponseMessage: {
            if (!answered || info->handle < 0)
                return fail(JS_ERR_IOFAIL, "HTTP does not have response code", __LINE__);
            char text[kStatusTextSize];
            // The text is bounded by kStatusTextSize; n is the number of bytes written, and a
            // negative n is an error.
            int n = wphttp_get_response_message(info->handle, text, sizeof text);
            if (n < 0) return fail(JS_ERR_IOFAIL, "HTTP cannot get response message", __LINE__);
            JSString* str = js_new_string_copy_n(cx, text, size_t(n));
            if (!str) return fail(JS_ERR_JSAPIFAIL, "HTTP cannot get response message (out of memory?)", __LINE__);
            *vp = STRING_TO_JSVAL(str);
            return JS_TRUE;
        }
        case kData: {
            if (info->netState != 4) return fail(JS_ERR_IOFAIL, "HTTP does not have contents", __LINE__);
            // The body is copied as a string of exactly dataSize bytes; without a buffer the
            // result is an empty string.
            JSString* str = js_new_string_copy_n(cx, info->data ? reinterpret_cast<const char*>(info->data) : "",
                                                 size_t(info->data ? info->dataSize : 0));
            if (!str) return fail(JS_ERR_JSAPIFAIL, "HTTP cannot get data (out of memory?)", __LINE__);
            *vp = STRING_TO_JSVAL(str);
            return JS_TRUE;
        }
        case kDataSize:
            if (!answered) return fail(JS_ERR_IOFAIL, "HTTP does not have contents size", __LINE__);
            *vp = INT_TO_JSVAL(info->dataSize);
            return JS_TRUE;
        default:
            return JS_TRUE;
    }
}

JSBool setProperty(JSContext*, JSObject*, jsval id, jsval* vp) {
    // Only writes to callback are checked; any other property write is accepted as it stands.
    if (!JSVAL_IS_INT(id) || JSVAL_TO_INT(id) != kCallback) return JS_TRUE;
    if (!JSVAL_IS_OBJECT(*vp)) return fail(JS_ERR_INVALIDPARAM, "HTTP callback should be function", __LINE__);
    return JS_TRUE;
}

// The timer is cancelled first, so no step can run on the freed info; the handle, network and
// buffers follow.
void finalize(JSContext* cx, JSObject* obj) {
    http_info_t* info = infoOf(cx, obj);
    if (!info) return;
    cancelStep(info);
    closeHandle(info);
    releaseNetwork(info);
    wp_free(info->data);
    wp_free(info->url);
    wp_free(info);
}

JSClass g_httpClass = {"Http",           JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                       getProperty,      setProperty,         js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,  finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

// The five response properties are read-only; only callback is writable.
constexpr uint8 kReadOnly = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;
JSPropertySpec g_properties[] = {
    {"netState", kNetState, kReadOnly, nullptr, nullptr},
    {"responseCode", kResponseCode, kReadOnly, nullptr, nullptr},
    {"responseMessage", kResponseMessage, kReadOnly, nullptr, nullptr},
    {"data", kData, kReadOnly, nullptr, nullptr},
    {"dataSize", kDataSize, kReadOnly, nullptr, nullptr},
    {"callback", kCallback, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// A failed open also lets go of what the object held.
JSBool failOpen(http_info_t* info, int code, const char* message, int line) {
    // A null info only records the error.
    if (info) {
        closeHandle(info);
        releaseNetwork(info);
    }
    return fail(code, message, line);
}

JSBool httpOpen(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    http_info_t* info = infoOf(cx, obj);
    if (!info) return fail(JS_ERR_NULLPOINTER, "HTTP object does not have private data", __LINE__);
    if (argc != 2) return failOpen(info, JS_ERR_INVALIDPARAM, "HTTP httpOpen takes 2 arguments", __LINE__);
    if (!isText(argv[0]))
        return failOpen(info, JS_ERR_INVALIDPARAM, "HTTP httpOpen first argument (URL) should be string", __LINE__);
    if (!isText(argv[1]))
        return failOpen(info, JS_ERR_INVALIDPARAM, "HTTP httpOpen second argument (METHOD) should be string",
                        __LINE__);
    JSString* urlString = js_value_to_string(cx, argv[0]);
    const char* url = urlString ? widget_get_js_string_bytes(urlString) : nullptr;
    if (!url) return failOpen(info, JS_ERR_JSAPIFAIL, "HTTP httpOpen cannot get url string", __LINE__);
    // A URL goes into the request line as it is: no blank, line break or other control byte, and it must fit.
    if (std::strlen(url) >= size_t(kWphttpUrlSize) || !wphttp_text_is_clean(url))
        return failOpen(info, JS_ERR_INVALIDPARAM, "HTTP httpOpen invalid url", __LINE__);
    // The previous URL is replaced even while a handle is open; openStep reads whichever URL is
    // current.
    wp_free(info->url);
    info->url = wp_strdup(url);
    if (!info->url)
        return failOpen(info, JS_ERR_NULLPOINTER, "HTTP httpOpen cannot get url string (out of memory?)", __LINE__);
    JSString* methodString = js_value_to_string(cx, argv[1]);
    const char* method = methodString ? widget_get_js_string_bytes(methodString) : nullptr;
    if (!method) return failOpen(info, JS_ERR_JSAPIFAIL, "HTTP httpOpen cannot get method string", __LINE__);
    // The method must match exactly: "get" or "Post" is rejected.
    if (std::strcmp(method, "GET") == 0) {
        info->method = kGet;
    } else if (std::strcmp(method, "POST") == 0) {
        info->method = kPost;
    } else {
        return failOpen(info, JS_ERR_INVALIDPARAM, "HTTP httpOpen unknown method", __LINE__);
    }
    info->retries = 0;
    // The network is still up from an earlier exchange, so the handle is opened in the next step.
    if (info->netState == 1) {
        wp_printf("## wptimer_create-2 ##\r\n");
        stepLater(info, openStep);
        return JS_TRUE;
    }
    // An open handle goes on with its own URL; the new one serves the next open step.
    if (info->netState != 0) return JS_TRUE;
    // Roaming is refused with plain fail, so the object keeps what it holds.
    if (wp_is_roaming()) return fail(JS_ERR_ROAMING, "Fail to http connect", __LINE__);
    // Set before connecting, so that networkReported accepts the report for this request.
    info->awaitingNetwork = true;
    int rc = wpnet_connect(networkReported, reinterpret_cast<intptr_t>(info), info);
    // No report will come for an already-up connection, so networkUpStep arms the state-1 notice
    // instead.
    if (rc == kWpnetAlreadyUp) {
        info->awaitingNetwork = false;
        wp_printf("## wptimer_create-1 ##\r\n");
        stepLater(info, networkUpStep);
        return JS_TRUE;
    }
    // A return of zero or more means the answer comes later through networkReported.
    if (rc < 0) return failOpen(info, JS_ERR_IOFAIL, "HTTP connect network failed", __LINE__);
    return JS_TRUE;
}

JSBool httpClose(JSContext* cx, JSObject* obj, uintN, jsval*, jsval*) {
    http_info_t* info = infoOf(cx, obj);
    if (!info) return fail(JS_ERR_NULLPOINTER, "HTTP object does not have private data", __LINE__);
    // State 0 is set first; complete relies on it to detect a close made from inside its callback.
    info->netState = 0;
    cancelStep(info);
    closeHandle(info);
    releaseNetwork(info);
    // The notice fires the callback 300 ms later in state 0. If the timer cannot be created, no
    // notice is sent.
    int id = wptimer_create(closeNotice);
    if (id > 0) {
        info->timer = id;
        wptimer_start(id, kStepMs, reinterpret_cast<intptr_t>(info));
    }
    return JS_TRUE;
}

JSBool httpRequest(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    if (argc != 1) return fail(JS_ERR_INVALIDPARAM, "HTTP httpRequest takes 1 argument", __LINE__);
    if (wp_is_roaming()) return fail(JS_ERR_ROAMING, "Fail to http request", __LINE__);
    http_info_t* info = infoOf(cx, obj);
    if (!info) return fail(JS_ERR_NULLPOINTER, "HTTP object does not have private data", __LINE__);
    // The request needs an open handle, that is, an open step that has succeeded.
    if (info->handle < 0) return fail(JS_ERR_IOFAIL, "HTTP httpRequest http_fd == -1", __LINE__);
    const char* body = nullptr;
    const char* method = nullptr;
    // GET must pass null as its argument. POST must pass a string, whose length is taken with
    // strlen, so the body ends at the first zero byte.
    if (info->method == kGet) {
        if (!JSVAL_IS_NULL(argv[0]))
            return fail(JS_ERR_IOFAIL, "HTTP httpRequest GET method should pass request as null", __LINE__);
        method = "GET";
    } else if (info->method == kPost) {
        if (!isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, "HTTP httpRequest POST method should pass request",
                                          __LINE__);
        JSString* str = js_value_to_string(cx, argv[0]);
        if (!str) return fail(JS_ERR_JSAPIFAIL, "getting js string fail..", __LINE__);
        body = widget_get_js_string_bytes(str);
        if (!body) return fail(JS_ERR_JSAPIFAIL, "HTTP httpRequest cannot get request string", __LINE__);
        method = "POST";
    } else {
        return fail(JS_ERR_IOFAIL, "HTTP httpRequest unknown method", __LINE__);
    }
    // On success, headReceived continues the exchange once the head arrives.
    if (wphttp_set_request_line(info->handle, method, body, body ? int(std::strlen(body)) : 0) != 0 ||
        wphttp_request(info->handle, headReceived, reinterpret_cast<intptr_t>(info)) != 0)
        return fail(JS_ERR_IOFAIL, "HTTP httpRequest connection error", __LINE__);
    return JS_TRUE;
}

// The bytes of a string argument, or null with the error recorded.
const char* argumentBytes(JSContext* cx, jsval v, const char* stringMessage, const char* bytesMessage) {
    JSString* str = js_value_to_string(cx, v);
    if (!str) {
        HTTP_ERROR(JS_ERR_JSAPIFAIL, stringMessage);
        return nullptr;
    }
    const char* bytes = widget_get_js_string_bytes(str);
    if (!bytes) HTTP_ERROR(JS_ERR_JSAPIFAIL, bytesMessage);
    return bytes;
}

JSBool setRequestHeader(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 2) return fail(JS_ERR_INVALIDPARAM, "HTTP setRequestHeader takes 2 arguments", __LINE__);
    if (!isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, "HTTP setRequestHeader key should be string", __LINE__);
    if (!isText(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "HTTP setRequestHeader value should be string", __LINE__);
    http_info_t* info = infoOf(cx, obj);
    if (!info) return fail(JS_ERR_NULLPOINTER, "HTTP object does not have private data", __LINE__);
    if (info->handle < 0 || info->netState != 2)
        return fail(JS_ERR_IOFAIL, "HTTP setRequestHeader not connected, or network state is not appropriate",
                    __LINE__);
    // Key and value go to wphttp_set_request_header unchanged; each failed lookup has already
    // recorded its error.
    const char* key = argumentBytes(cx, argv[0], "js string is null.", "HTTP setRequestHeader cannot get key string");
    if (!key) return JS_FALSE;
    const char* value =
        argumentBytes(cx, argv[1], "get js string fail..", "HTTP setRequestHeader cannot get value string");
    if (!value) return JS_FALSE;
    *rval = BOOLEAN_TO_JSVAL(wphttp_set_request_header(info->handle, key, value) == 0);
    return JS_TRUE;
}

// The string of a header lookup's answer, or null for a negative one.
JSBool headerResult(JSContext* cx, const char* value, int n, jsval* rval) {
    // A negative n means there is no answer; a failed string allocation also yields null.
    if (n < 0) {
        *rval = JSVAL_NULL;
        return JS_TRUE;
    }
    JSString* str = js_new_string_copy_n(cx, value, size_t(n));
    *rval = str ? STRING_TO_JSVAL(str) : JSVAL_NULL;
    return JS_TRUE;
}

JSBool getRequestHeader(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1) return fail(JS_ERR_INVALIDPARAM, "HTTP getRequestHeader takes 1 argument", __LINE__);
    if (!isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, "HTTP getRequestHeader key should be string", __LINE__);
    http_info_t* info = infoOf(cx, obj);
    if (!info) return fail(JS_ERR_NULLPOINTER, "HTTP object does not have private data", __LINE__);
    // Request headers can be read only in state 2, after open and before request.
    if (info->handle < 0 || info->netState != 2)
        return fail(JS_ERR_IOFAIL, "HTTP getRequestHeader not connected, or network state is not appropriate",
                    __LINE__);
    JSString* str = js_value_to_string(cx, argv[0]);
    const char* key = str ? widget_get_js_string_bytes(str) : nullptr;
    if (!key) return fail(JS_ERR_JSAPIFAIL, "HTTP getRequestHeader cannot get key string", __LINE__);
    char value[kHeaderValueSize];
    return headerResult(cx, value, wphttp_get_request_header(info->handle, key, value, sizeof value), rval);
}

JSBool getHeaderField(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1) return fail(JS_ERR_INVALIDPARAM, "HTTP getHeaderField takes 1 argument", __LINE__);
    if (!isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, "HTTP getHeaderField key should be string", __LINE__);
    http_info_t* info = infoOf(cx, obj);
    if (!info) return fail(JS_ERR_NULLPOINTER, "HTTP object does not have private data", __LINE__);
    // Response headers can be read only once the head has arrived.
    if (info->handle < 0 || (info->netState != 3 && info->netState != 4))
        return fail(JS_ERR_IOFAIL, "HTTP getHeaderField not connected, or network state is not appropriate",
                    __LINE__);
    JSString* str = js_value_to_string(cx, argv[0]);
    const char* key = str ? widget_get_js_string_bytes(str) : nullptr;
    if (!key) return fail(JS_ERR_JSAPIFAIL, "HTTP getHeaderField cannot get key string", __LINE__);
    char value[kHeaderValueSize] = "";
    int n = wphttp_get_header_field(info->handle, key, value, sizeof value);
    return headerResult(cx, value, n, rval);
}

// Arity 0 for all; each native checks argc itself.
JSFunctionSpec g_functions[] = {
    {"open", httpOpen, 0, 0, 0},
    {"close", httpClose, 0, 0, 0},
    {"request", httpRequest, 0, 0, 0},
    {"setRequestHeader", setRequestHeader, 0, 0, 0},
    {"getRequestHeader", getRequestHeader, 0, 0, 0},
    {"getHeaderField", getHeaderField, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    // A null argument gives an object without private data, so every native and property read on
    // it then fails.
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0])) return fail(JS_ERR_INVALIDPARAM, "Http() invalid parameter", __LINE__);
    if (JSVAL_IS_NULL(argv[0])) return JS_TRUE;
    // Only the widget's own `widget` object carries its context; any other object is refused.
    WidgetContext* context = widget_context_of_widget_object(cx, JSVAL_TO_OBJECT(argv[0]));
    if (!context) return fail(JS_ERR_NULLPOINTER, "Http() null value", __LINE__);
    // Allocated with wp_malloc and freed by finalize.
    auto* info = static_cast<http_info_t*>(wp_malloc(sizeof(http_info_t)));
    if (!info) return fail(JS_ERR_OUTOFMEMORY, "cannot allocate memory for http_info_t", __LINE__);
    info->object = obj;
    info->context = context;
    info->handle = -1;
    info->socket = -1;
    js_set_private(cx, obj, info);
    return JS_TRUE;
}

int initializeClass(JSContext* cx, void*) {
    // Defined on the global with the constructor's arity 1, the response properties and the
    // natives.
    JSObject* global = js_get_global_object(cx);
    return js_init_class(cx, global, nullptr, &g_httpClass, construct, 1, g_properties, g_functions, nullptr,
                         nullptr)
               ? 0
               : -1;
}

}  // namespace

int js_http_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
