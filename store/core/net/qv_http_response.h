// The reader of an HTTP/1.0 response: the status line and header lines byte
// by byte into fixed line slots, then the body into a fixed buffer. It knows
// nothing of sockets; the transports feed it what they receive.
#pragma once
#include <cstddef>

// Failure codes of the client (reported to the session's result target).
constexpr int QVHTTP_NO_CONNECTION = -1004;
constexpr int QVHTTP_BAD_OPEN = -1005;
constexpr int QVHTTP_NO_HEADER_CONNECTION = -1006;
constexpr int QVHTTP_REQUEST_TOO_LONG = -1007;
constexpr int QVHTTP_SENT_SHORT = -1008;
constexpr int QVHTTP_RESEND_FAILED = -1009;
constexpr int QVHTTP_NO_RESPONSE = -1010;
constexpr int QVHTTP_BAD_HEADER = -1011;
constexpr int QVHTTP_BODY_TOO_LONG = -1012;
constexpr int QVHTTP_NOT_OK = -1017;
constexpr int QVHTTP_TOO_MANY_WAITS = -1018;
constexpr int QVHTTP_HEADER_TIMEOUT = -1021;
constexpr int QVHTTP_HEADER_FAILED = -1022;
constexpr int QVHTTP_BODY_TIMEOUT = -1023;
constexpr int QVHTTP_BODY_FAILED = -1024;
constexpr int QVHTTP_SECURE_FAILED = -1025;
constexpr int QVHTTP_SILENT = -1027;

class QVHttpResponse {
 public:
  static constexpr int kLines = 16, kLineSize = 1024, kBodyMax = 307200, kChunk = 1024;
  enum Step { kReading, kBody, kComplete, kFailed };

  // Ready for a new response (the request's lines are forgotten).
  void reset();
  // One byte of the head. kReading while more is wanted; kBody when the head
  // is complete and a body follows; kComplete for a head whose body is empty;
  // kFailed with failure() set (-1011 bad head, -1012 body too long, -1017 status not 200).
  Step headByte(char c);
  // Body bytes as they come: kBody while more is expected (or, without
  // Content-Length, until the end), kComplete when the length is reached.
  // Bytes past the buffer or past the length are not kept.
  Step bodyBytes(const char* data, int n);
  // The peer's end during the body: kComplete with what arrived, whole or cut
  // short (the receiver compares received() with expected()); kFailed before
  // the head was whole.
  Step peerEnded();

  int status() const { return status_; }
  int expected() const { return expected_; }  // -1 without Content-Length
  int received() const { return received_; }
  int failure() const { return failure_; }
  bool inHead() const { return !headDone_; }
  const unsigned char* body() const { return body_; }
  unsigned char* bodyBuffer() { return body_; }
  const char* line(int i) const { return i >= 0 && i < kLines ? lines_[i] : ""; }
  // The request's line slots share the storage of the response's.
  char* slot(int i) { return lines_[i]; }

 private:
  Step fail(int code);
  Step headComplete();

  char lines_[kLines][kLineSize];
  int line_ = 0, column_ = 0;
  bool headDone_ = false;
  int status_ = -1, expected_ = -1, received_ = 0, failure_ = 0;
  bool badLength_ = false;
  unsigned char body_[kBodyMax];
};
