// A minimal non-blocking HTTP/1.0 client for the script objects: 12 handles, one request each, sent whole
// (resumed on send readiness when the platform takes only part), the response head read one byte at a time into
// fixed line slots and handed back with the still open socket positioned at the body. Every step runs on the
// main thread from the platform's socket callbacks; the caller brings up the data connection first.
#pragma once

#include <cstdint>

#include "wp_http_head.h"

constexpr int kWphttpHandles = 12;
constexpr int kWphttpRequestLimit = 2048;

// (handle, socket or -1, status 0 head complete or -1 failed, user value); called once per request. The
// callback may close the handle.
typedef void (*wphttp_cb)(int handle, int socket, int status, intptr_t user);

// Results: -1 failure, -2 unknown handle, -9 bad argument, -18 output too small.
// The lowest free handle for the URL; -1 when all are taken or the record cannot be made; -9 for a missing
// URL, one of 1,024 characters or more, or one with a blank, CR, LF or other control byte.
int wphttp_open(const char* url);
// Line 0 becomes method + " " + path + " HTTP/1.0\r\n"; the body (at most 2,048 bytes) is kept. -9 without a
// method, for a method over 7 characters, a body over 2,048 bytes or a request line over 1,023.
int wphttp_set_request_header(int handle, const char* key, const char* value);
int wphttp_set_request_line(int handle, const char* method, const char* body, int bodyLength);
// The key and value must not carry CR or LF, nor the key ':'; the line must fit its 1,023 bytes and one of the
// 15 header slots; a request already sent takes no more lines (-9 for each).
int wphttp_get_request_header(int handle, const char* key, char* out, int size);
// Starts the exchange: 0, then the callback follows; -9 without a callback; -1 for an empty host, a bad literal
// address, a socket not made, a lookup not started, or a handle whose request was already made.
int wphttp_request(int handle, wphttp_cb callback, intptr_t user);
int wphttp_get_response_code(int handle);
int wphttp_get_response_message(int handle, char* out, int size);
int wphttp_get_header_field(int handle, const char* key, char* out, int size);
// The Content-Length: 0 when absent; -1 when it is negative, not a number or above the 4 MiB cap.
int wphttp_get_content_length(int handle);
int wphttp_get_content_type(int handle, char* out, int size);
int wphttp_get_accept_encoding(int handle, char* out, int size);
int wphttp_get_method(int handle, char* out, int size);
// Closes the socket and frees the handle: 0 when the platform closed the socket, else -1 (freed either way).
int wphttp_close(int handle);
