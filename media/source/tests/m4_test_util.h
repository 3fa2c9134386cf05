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

// Descriptors and movie boxes built byte by byte.
// A descriptor: tag, the fewest size bytes, payload.
inline Bytes desc(uint8_t tag, const Bytes& payload) {
  Bytes b = {tag};
  uint32_t n = static_cast<uint32_t>(payload.size());
  int groups = n < 0x80 ? 1 : n < 0x4000 ? 2 : n < 0x200000 ? 3 : 4;
  for (int g = groups - 1; g >= 0; --g) b.push_back(static_cast<uint8_t>(((n >> (7 * g)) & 0x7F) | (g ? 0x80 : 0)));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
inline Bytes esPayload(uint16_t id, uint8_t flags, const Bytes& rest) { return cat({Bytes{uint8_t(id >> 8), uint8_t(id), flags}, rest}); }
inline Bytes decoderConfig(uint8_t oti, uint8_t streamType, const Bytes& subs) {
  Bytes p = {oti, static_cast<uint8_t>(streamType << 2 | 2 | 1), 0x00, 0x10, 0x00};  // upStream and the reserved bit
  put32(p, 64000);
  put32(p, 48000);
  return desc(0x04, cat({p, subs}));
}
inline Bytes visualEntry(const char* type, uint16_t w, uint16_t h, const Bytes& children) {
  Bytes p = cat({Bytes(6, 0), Bytes{0, 1}, Bytes(16, 0)});
  put16(p, w);
  put16(p, h);
  p = cat({p, words({0x00480000, 0x00480000, 0}), Bytes{0, 1}, Bytes(32, 0), Bytes{0, 0x18, 0xFF, 0xFF}});
  return box(type, cat({p, children}));
}
inline Bytes audioEntry(const char* type, uint16_t channels, const Bytes& children) {
  Bytes p = cat({Bytes(6, 0), Bytes{0, 1}, Bytes(8, 0)});
  put16(p, channels);
  put16(p, 16);
  p = cat({p, Bytes(4, 0), words({16000u << 16})});
  return box(type, cat({p, children}));
}
inline Bytes esds(const Bytes& descriptor) { return fullBox("esds", 0, 0, descriptor); }
inline Bytes stsd(std::initializer_list<Bytes> entries) {
  return fullBox("stsd", 0, 0, cat({words({static_cast<uint32_t>(entries.size())}), cat(entries)}));
}
inline Bytes tkhd(uint32_t id) { return fullBox("tkhd", 0, 1, cat({words({0, 0, id, 0, 500}), Bytes(60, 0)})); }
inline Bytes hdlr(const char* handler, char name = 'h') {
  Bytes p = words({0});
  putCode(p, handler);
  return fullBox("hdlr", 0, 0, cat({p, Bytes(12, 0), Bytes{static_cast<uint8_t>(name), 0}}));
}
inline Bytes dref(std::initializer_list<Bytes> entries) {
  return fullBox("dref", 0, 0, cat({words({static_cast<uint32_t>(entries.size())}), cat(entries)}));
}
inline Bytes selfRef() { return dref({fullBox("url ", 0, 1, {})}); }
inline Bytes mvhd() { return fullBox("mvhd", 0, 0, cat({words({1, 2, 600, 1200}), Bytes(76, 0), words({3})})); }
inline Bytes ftyp(const char* brand) {
  Bytes p;
  putCode(p, brand);
  put32(p, 0);
  return box("ftyp", p);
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
