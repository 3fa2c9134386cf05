// A reader of the few fields of an H.264 sequence parameter set that decide whether its pictures
// come out of the decoder in decoding order. Every read stays inside the set.
#include "avc_sequence.h"

namespace {

// Bits of a NAL unit's payload with its emulation prevention bytes (00 00 03) left out.
class SetBits {
 public:
  SetBits(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}
  bool failed() const { return m_failed; }

  uint32_t bits(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 1 | bit();
    return v;
  }
  uint32_t bit() {
    if (m_bit == 0 && !nextByte()) {
      m_failed = true;
      return 0;
    }
    --m_bit;
    return (m_current >> m_bit) & 1;
  }
  // ue(v); a code longer than 32 bits fails the read.
  uint32_t ue() {
    int zeros = 0;
    while (!m_failed && bit() == 0) {
      if (++zeros > 31) {
        m_failed = true;
        return 0;
      }
    }
    if (m_failed) return 0;
    return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + bits(zeros));
  }
  int32_t se() {
    uint32_t k = ue();
    return k & 1 ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
  }

 private:
  bool nextByte() {
    if (m_at >= m_length) return false;
    if (m_zeros >= 2 && m_data[m_at] == 3) {
      m_zeros = 0;
      if (++m_at >= m_length) return false;
    }
    m_current = m_data[m_at++];
    m_zeros = m_current == 0 ? m_zeros + 1 : 0;
    m_bit = 8;
    return true;
  }

  const uint8_t* m_data;
  size_t m_length;
  size_t m_at = 0;
  int m_zeros = 0;
  uint8_t m_current = 0;
  int m_bit = 0;
  bool m_failed = false;
};

void skipScalingList(SetBits& b, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && !b.failed(); ++j) {
    if (next != 0) next = (last + b.se() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

void skipHrd(SetBits& b) {
  const uint32_t count = b.ue() + 1;
  b.bits(8);  // bit rate and buffer size scales
  for (uint32_t i = 0; i < count && i < 32 && !b.failed(); ++i) {
    b.ue();
    b.ue();
    b.bit();
  }
  b.bits(20);  // four delay and time offset lengths
}

bool highProfile(uint32_t profile) {
  switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138:
    case 139: case 134: case 135:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool AvcSequenceReordersPictures(const uint8_t* nal, size_t length) {
  if (!nal || length < 4 || (nal[0] & 0x1F) != 7) return false;
  SetBits b(nal + 1, length - 1);
  const uint32_t profile = b.bits(8);
  const uint32_t constraints = b.bits(8);
  b.bits(8);  // level
  b.ue();     // set id
  if (highProfile(profile)) {
    const uint32_t chroma = b.ue();
    if (chroma == 3) b.bit();  // separate colour planes
    b.ue();                    // luma bit depth
    b.ue();                    // chroma bit depth
    b.bit();                   // lossless bypass
    if (b.bit()) {
      for (int i = 0; i < (chroma == 3 ? 12 : 8) && !b.failed(); ++i)
        if (b.bit()) skipScalingList(b, i < 6 ? 16 : 64);
    }
  }
  b.ue();  // frame number length
  const uint32_t orderType = b.ue();
  if (orderType == 0) {
    b.ue();
  } else if (orderType == 1) {
    b.bit();
    b.se();
    b.se();
    const uint32_t cycle = b.ue();
    if (cycle > 255) return false;
    for (uint32_t i = 0; i < cycle && !b.failed(); ++i) b.se();
  }
  b.ue();   // reference frames
  b.bit();  // gaps in frame numbers
  b.ue();   // width
  b.ue();   // height
  if (!b.bit()) b.bit();  // frames only, else adaptive frame and field
  b.bit();                // direct 8x8 inference
  if (b.bit()) {
    for (int i = 0; i < 4; ++i) b.ue();  // cropping
  }
  if (b.failed()) return false;
  // What the coding allows when the set does not say.
  const bool intraOnly = (constraints & 0x10) && (profile == 44 || profile == 86 || profile == 100 ||
                                                  profile == 110 || profile == 122 || profile == 244);
  const bool allowed = profile != 66 && orderType != 2 && !intraOnly;
  if (!b.bit()) return allowed;  // no usability information
  if (b.bit() && b.bits(8) == 255) b.bits(32);  // aspect ratio, an extended one
  if (b.bit()) b.bit();                            // overscan
  if (b.bit()) {                                   // video signal type
    b.bits(4);
    if (b.bit()) b.bits(24);  // colour description
  }
  if (b.bit()) {  // chroma sample locations
    b.ue();
    b.ue();
  }
  if (b.bit()) {  // timing
    b.bits(32);
    b.bits(32);
    b.bit();
  }
  const bool nalHrd = b.bit();
  if (nalHrd) skipHrd(b);
  const bool vclHrd = b.bit();
  if (vclHrd) skipHrd(b);
  if (nalHrd || vclHrd) b.bit();  // low delay
  b.bit();                        // picture structure
  if (b.failed() || !b.bit()) return !b.failed() && allowed;  // no stream restrictions
  b.bit();  // motion vectors over picture boundaries
  b.ue();   // bytes per picture
  b.ue();   // bits per macroblock
  b.ue();   // horizontal motion vector length
  b.ue();   // vertical motion vector length
  const uint32_t reorder = b.ue();
  if (b.failed()) return false;
  return reorder > 0;
}
