// libFuzzer target: the HTTP response reader fed as the transports feed it,
// the head byte by byte and the body in pieces whose sizes the input's first
// byte scripts, then the peer's end. What it keeps is checked against what came.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qv_http_response.h"

namespace {
QVHttpResponse g_response;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int piece = 1 + data[0] % 97;
  const char* in = reinterpret_cast<const char*>(data + 1);
  size_t n = size - 1, at = 0;
  QVHttpResponse& r = g_response;
  r.reset();
  QVHttpResponse::Step step = QVHttpResponse::kReading;
  while (at < n && step == QVHttpResponse::kReading) step = r.headByte(in[at++]);
  size_t bodyStart = at;
  while (at < n && step == QVHttpResponse::kBody) {
    size_t take = n - at < static_cast<size_t>(piece) ? n - at : static_cast<size_t>(piece);
    step = r.bodyBytes(in + at, static_cast<int>(take));
    at += take;
  }
  if (step == QVHttpResponse::kBody || step == QVHttpResponse::kReading) step = r.peerEnded();
  if (r.received() < 0 || r.received() > QVHttpResponse::kBodyMax) std::abort();
  if (r.expected() >= 0 && r.received() > r.expected()) std::abort();
  if (step == QVHttpResponse::kComplete) {
    if (r.status() != 200) std::abort();
    if (std::memcmp(r.body(), in + bodyStart, static_cast<size_t>(r.received())) != 0) std::abort();
  }
  if (step == QVHttpResponse::kFailed && r.failure() > -1010) std::abort();
  for (int i = 0; i < QVHttpResponse::kLines; ++i)
    if (std::strlen(r.line(i)) >= static_cast<size_t>(QVHttpResponse::kLineSize)) std::abort();
  return 0;
}
