/*
 * Parses an HTTP/1.0 response that the transports feed in. headByte stores the head one byte at a
 * time in 16 slots of 1024 bytes, takes one Content-Length, and judges the status at the blank
 * line. bodyBytes copies into the 307200-byte buffer up to the expected length, and peerEnded
 * settles a close by the peer. Once failure_ is set, every later call returns kFailed with it.
 */
#include "qv_http_response.h"

#include <cstring>

namespace {

// ASCII-only case-insensitive compare, so "content-length" matches.
bool sameLetters(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The status code: the number between the first and second blank of the status line; -1 without.
int statusOf(const char* line) {
  const char* first = std::strchr(line, ' ');
  if (!first) return -1;
  const char* second = std::strchr(first + 1, ' ');
  // One to three digits between blanks: "HTTP/1.0 200 OK" gives 200; no blank after the code gives
  // -1.
  if (!second || second - first - 1 < 1 || second - first - 1 > 3) return -1;
  int code = 0;
  for (const char* c = first + 1; c < second; ++c) {
    if (*c < '0' || *c > '9') return -1;
    code = code * 10 + (*c - '0');
  }
  return code;
}

}  // namespace

void QVHttpResponse::reset() {
  std::memset(lines_, 0, sizeof lines_);
  line_ = column_ = 0;
  headDone_ = false;
  status_ = expected_ = -1;
  received_ = failure_ = 0;
  badLength_ = false;
}

QVHttpResponse::Step QVHttpResponse::fail(int code) {
  failure_ = code;
  return kFailed;
}

QVHttpResponse::Step QVHttpResponse::headByte(char c) {
  if (headDone_ || failure_) return fail(failure_ ? failure_ : QVHTTP_BAD_HEADER);
  // A line never runs past its slot (its zero stays).
  if (column_ >= kLineSize - 1) return fail(QVHTTP_BAD_HEADER);
  lines_[line_][column_++] = c;
  if (c != '\n') return kReading;
  // Only a CRLF blank line ends the head.
  if (column_ == 2 && lines_[line_][0] == '\r') {
    lines_[line_][0] = 0;
    lines_[line_][1] = 0;
    return headComplete();
  }
  // The line ends: read its Content-Length, if that is what it is.
  const char* text = lines_[line_];
  const size_t nameLength = sizeof "Content-Length" - 1;
  if (line_ > 0 && static_cast<size_t>(column_) > nameLength && sameLetters(text, "Content-Length", nameLength) &&
      text[nameLength] == ':') {
    const char* at = text + nameLength + 1;
    while (*at == ' ' || *at == '\t') ++at;
    long value = 0;
    const char* digits = at;
    while (*at >= '0' && *at <= '9') {
      // Growth stops above 307200, so "999999999" ends as 307201 and headComplete refuses it as
      // too long.
      if (value <= kBodyMax) value = value * 10 + (*at - '0');
      ++at;
    }
    while (*at == ' ' || *at == '\t') ++at;
    bool clean = at > digits && (at[0] == '\n' || (at[0] == '\r' && at[1] == '\n'));
    // A malformed value or second Content-Length fails the head at its end with -1011.
    if (!clean || expected_ >= 0) badLength_ = true;
    else expected_ = value > kBodyMax ? kBodyMax + 1 : static_cast<int>(value);
  }
  // Status line plus at most 14 header lines; a 16th non-blank line fails.
  if (++line_ >= kLines) return fail(QVHTTP_BAD_HEADER);
  column_ = 0;
  return kReading;
}

QVHttpResponse::Step QVHttpResponse::headComplete() {
  headDone_ = true;
  status_ = statusOf(lines_[0]);
  if (badLength_) return fail(QVHTTP_BAD_HEADER);
  if (status_ != 200) return fail(QVHTTP_NOT_OK);
  if (expected_ > kBodyMax) return fail(QVHTTP_BODY_TOO_LONG);
  return expected_ == 0 ? kComplete : kBody;
}

QVHttpResponse::Step QVHttpResponse::bodyBytes(const char* data, int n) {
  if (!headDone_ || failure_) return fail(failure_ ? failure_ : QVHTTP_NO_RESPONSE);
  int limit = expected_ >= 0 ? expected_ : kBodyMax;
  int take = n > 0 ? n : 0;
  // With 100 expected and 90 received, a 1024-byte chunk keeps 10 and completes.
  if (take > limit - received_) take = limit - received_;
  if (take > 0) {
    std::memcpy(body_ + received_, data, static_cast<size_t>(take));
    received_ += take;
  }
  // Without Content-Length only peerEnded completes.
  if (expected_ >= 0 && received_ >= expected_) return kComplete;
  return kBody;
}

QVHttpResponse::Step QVHttpResponse::peerEnded() {
  if (!headDone_) return fail(QVHTTP_NO_RESPONSE);
  if (failure_) return kFailed;
  return kComplete;
}
