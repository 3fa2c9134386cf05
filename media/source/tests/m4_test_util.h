// Test support: boxes built byte by byte after ISO/IEC 14496-12, and a resource over memory.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "m4_movie.h"
#include "resource_impl.h"

namespace m4test {

using Bytes = std::vector<uint8_t>;

inline void put32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void put64(Bytes& b, uint64_t v) {
  put32(b, static_cast<uint32_t>(v >> 32));
  put32(b, static_cast<uint32_t>(v));
}
inline void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void putCode(Bytes& b, const char* code) { b.insert(b.end(), code, code + 4); }
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A box with a 32-bit size: size, type, payload.
inline Bytes box(const char* type, const Bytes& payload) {
  Bytes b;
  put32(b, static_cast<uint32_t>(8 + payload.size()));
  putCode(b, type);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
// A full box: version and 24-bit flags open the payload.
inline Bytes fullBox(const char* type, uint8_t version, uint32_t flags, const Bytes& payload) {
  Bytes p;
  put32(p, (uint32_t{version} << 24) | (flags & 0xFFFFFF));
  p.insert(p.end(), payload.begin(), payload.end());
  return box(type, p);
}
inline Bytes words(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values) put32(b, v);
  return b;
}

// A resource over bytes that counts its reads.
class MemoryResource : public ResourceImpl {
 public:
  explicit MemoryResource(Bytes data) : data_(std::move(data)) {
    size_ = static_cast<uint32_t>(data_.size());
    open_ = 1;
  }
  int ReadAt(void* buffer, uint32_t offset, uint32_t length) override {
    ++reads;
    if (offset > data_.size()) return 0;
    uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(data_.size() - offset));
    // Hands out at most `chunk` bytes per call, as a file read may.
    if (chunk && n > chunk) n = chunk;
    std::memcpy(buffer, data_.data() + offset, n);
    return static_cast<int>(n);
  }
  int reads = 0;
  uint32_t chunk = 0;

 private:
  Bytes data_;
};

// What the root walk of MovieOpen makes of the bytes: its result, which MovieOpen itself does not
// hand back when it fails. MovieOpen must agree: a movie exactly when the walk succeeds.
inline int movieOpenResult(const Bytes& bytes) {
  MemoryResource resource(bytes);
  MovieRecord* movie = new MovieRecord();
  movie->rootList = ReaderList_Create();
  movie->openMode = 1;
  int e = M4FileMap_Open(&resource, 4, &movie->fileMap);
  uint64_t missing = 0;
  if (e == M4OK) e = ParseMovieAtoms(movie, &missing);
  MovieClose(movie);
  MovieRecord* opened = MovieOpen(&resource, 1);
  if ((opened != nullptr) != (e == M4OK)) e = 999;  // a disagreement no case expects
  MovieClose(opened);
  return e;
}

inline std::string hex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

}  // namespace m4test
