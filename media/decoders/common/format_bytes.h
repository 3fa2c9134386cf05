// Little-endian fields of the format blocks the decoders read and write, and block copies in
// the porting layer's memory.
#pragma once
#include <cstdint>

#include "codec_port_layer.h"

namespace format_bytes {

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline int32_t get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(get16(p)) | static_cast<uint32_t>(get16(p + 2)) << 16);
}
inline void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
// A copy of `length` bytes; null without memory.
inline uint8_t* copyBlock(const uint8_t* block, uint32_t length) {
  auto* copy = static_cast<uint8_t*>(CodecPort_Alloc(nullptr, length));
  if (copy) CodecPort_MemCopy(copy, block, length);
  return copy;
}

}  // namespace format_bytes
