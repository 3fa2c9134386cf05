// The parts of the HTTP/1.0 client that read text and nothing else: URL parts, the response head taken one byte
// at a time into fixed line slots, and the lookups over stored lines. No platform call, no allocation.
#pragma once

#include <cstdint>

constexpr int kWphttpLines = 16;
constexpr int kWphttpLineSize = 1024;
constexpr int kWphttpUrlSize = 1024;

// The line slots of one exchange: before the send the request line and header lines, after it the status line
// and the response header lines, each kept with its CR LF and zero-terminated.
struct WphttpLines {
  int lineCount;
  int column;
  char lines[kWphttpLines][kWphttpLineSize];
};

// The parts of a URL of at most 1,023 characters ("http://" dropped, compared without regard to case): the host
// up to the first ':' or '/', the port (80 when absent or 0) and the path from the first '/' ("/" when none).
// False for a longer URL.
struct WphttpUrl {
  char host[kWphttpUrlSize];
  uint16_t port;
  char path[kWphttpUrlSize];
};
bool wphttp_split_url(const char* url, WphttpUrl* parts);
// Whether the host is a literal address: digits and dots only (and not empty).
bool wphttp_host_is_literal(const char* host);
// Whether a text may go into a request line as it is: no CR, LF, blank or other control byte.
bool wphttp_text_is_clean(const char* text);

// Takes one byte of a response head: 0 to go on, 1 when the blank line ended the head, -1 when the head does
// not fit (a line over 1,023 bytes, or more lines than the slots).
int wphttp_head_take(WphttpLines* head, uint8_t byte);

// Lookups over a received head: the status code (200 or 400, else -1); the status text after the second blank,
// blanks left out, with its CR LF, into out (at most size - 1 characters and a zero; its length); the value of
// the first header line whose name begins with the key, compared without regard to case, up to the CR or LF
// (its length, at most size - 1, with a zero; 0 and out untouched when none matches).
int wphttp_head_status_code(const WphttpLines* head);
int wphttp_head_status_text(const WphttpLines* head, char* out, int size);
int wphttp_head_field(const WphttpLines* head, const char* key, char* out, int size);
// A Content-Length value as the body's size: 0 to the cap, else -1 (negative, not a decimal number, too long).
constexpr int kWphttpBodyCap = 4 * 1024 * 1024;
int wphttp_parse_length(const char* text);

// The value of the first request header line (lines 1 to lineCount - 1) that begins with the key, compared
// byte for byte: its length with a zero after it; -18 when size is not larger; -1 when none matches.
int wphttp_request_field(const WphttpLines* request, const char* key, char* out, int size);
