/*
 * Gets picture sizes from H.264 sequence parameter sets and from MPEG-4 Part 2 headers, and
 * rewrites H.264 decoder configuration records and length-prefixed NAL units as start-code
 * streams. BitReader reads bits most significant first; Unescape removes emulation-prevention
 * bytes before the SPS is read. AvcConfigToAnnexB reports the NAL length size, and
 * LengthPrefixedToAnnexB then uses it to split each sample. Every parser returns false and leaves
 * the size unset when the input is truncated or out of range.
 */
#include "bitstream.h"

namespace hs::videokit {
namespace {

// Reads bits most significant first; past the end it yields zeros and
// remembers that it overran, so a truncated header is refused.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t length) : data_(data), bits_(length * 8) {}
  uint32_t Bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      v <<= 1;
      // pos_ >> 3 picks the byte and 7 - (pos_ & 7) picks the bit in it. For example, pos_ 10 is
      // bit 5 of byte 1.
      if (pos_ < bits_) v |= (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
      else overrun_ = true;
      ++pos_;
    }
    return v;
  }
  bool Bit() { return Bits(1) != 0; }
  // Exp-Golomb codes longer than 31 bits are refused.
  uint32_t Ue() {
    // Counts leading zeros and then reads that many more bits. For "00101", zeros is 2 and the
    // bits "01" are 1, so the value is (4 - 1) + 1 = 4.
    int zeros = 0;
    while (!Bit()) {
      if (++zeros > 31 || overrun_) { overrun_ = true; return 0; }
    }
    if (zeros == 0) return 0;
    return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + Bits(zeros));
  }
  int32_t Se() {
    uint32_t k = Ue();
    // Odd codes become positive and even codes become negative: 1 gives 1, 2 gives -1, 3 gives 2,
    // 4 gives -2.
    return (k & 1) ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
  }
  void Skip(size_t n) { pos_ += n; if (pos_ > bits_) overrun_ = true; }
  bool overrun() const { return overrun_; }

 private:
  const uint8_t* data_;
  size_t bits_;
  size_t pos_ = 0;
  bool overrun_ = false;
};

// Drops each 0x03 that follows two zero bytes: 00 00 03 01 becomes 00 00 01. zeros restarts after
// a dropped byte, so 00 00 03 00 00 03 loses both 03s.
std::vector<uint8_t> Unescape(const uint8_t* nal, size_t length) {
  std::vector<uint8_t> out;
  out.reserve(length);
  int zeros = 0;
  for (size_t i = 0; i < length; ++i) {
    if (zeros >= 2 && nal[i] == 3) { zeros = 0; continue; }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    out.push_back(nal[i]);
  }
  return out;
}

void SkipScalingList(BitReader& r, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    // The values only move the reader forward. Once next reaches 0, the remaining entries read no
    // more deltas.
    if (next != 0) next = (last + r.Se() + 256) % 256;
    if (next != 0) last = next;
  }
}

void AppendStartCode(std::vector<uint8_t>* out, const uint8_t* nal, size_t length) {
  static const uint8_t kStart[4] = {0, 0, 0, 1};
  out->insert(out->end(), kStart, kStart + 4);
  out->insert(out->end(), nal, nal + length);
}

}  // namespace

bool ParseH264Sps(const uint8_t* nal, size_t length, PictureSize* size) {
  // The low five bits of the header byte are the NAL unit type, and type 7 is a sequence parameter
  // set.
  if (length < 4 || (nal[0] & 0x1F) != 7) return false;
  std::vector<uint8_t> rbsp = Unescape(nal + 1, length - 1);
  BitReader r(rbsp.data(), rbsp.size());
  uint32_t profile = r.Bits(8);
  r.Bits(16);  // constraint flags, level
  // A parameter set id above 31 is refused.
  if (r.Ue() > 31) return false;
  // Profiles that do not code a chroma format use 1.
  uint32_t chroma = 1;
  switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118:
    case 128: case 138: case 139: case 134: case 135:
      chroma = r.Ue();
      if (chroma > 3) return false;
      if (chroma == 3) r.Bit();
      r.Ue();
      r.Ue();
      r.Bit();
      if (r.Bit()) {
        // Twelve lists are read for chroma format 3 and eight otherwise. The first six hold 16
        // entries each and the rest hold 64.
        for (int i = 0; i < (chroma == 3 ? 12 : 8); ++i)
          if (r.Bit()) SkipScalingList(r, i < 6 ? 16 : 64);
      }
      break;
    default:
      break;
  }
  r.Ue();  // log2_max_frame_num_minus4
  uint32_t pocType = r.Ue();
  if (pocType == 0) {
    r.Ue();
  } else if (pocType == 1) {
    r.Bit();
    r.Se();
    r.Se();
    uint32_t cycle = r.Ue();
    if (cycle > 255) return false;
    for (uint32_t i = 0; i < cycle; ++i) r.Se();
  } else if (pocType != 2) {
    return false;
  }
  r.Ue();  // max_num_ref_frames
  r.Bit();
  uint32_t widthMbs = r.Ue() + 1;
  uint32_t heightUnits = r.Ue() + 1;
  uint32_t frameMbsOnly = r.Bit() ? 1 : 0;
  if (!frameMbsOnly) r.Bit();
  r.Bit();
  uint32_t left = 0, right = 0, top = 0, bottom = 0;
  if (r.Bit()) { left = r.Ue(); right = r.Ue(); top = r.Ue(); bottom = r.Ue(); }
  if (r.overrun() || widthMbs > 1024 || heightUnits > 1024) return false;
  uint32_t width = widthMbs * 16;
  // Without frame-only coding, map units are field pairs. For example, 18 units give 2 * 18 * 16 =
  // 576 rows.
  uint32_t height = (2 - frameMbsOnly) * heightUnits * 16;
  uint32_t cropX = (chroma == 1 || chroma == 2) ? 2 : 1;
  uint32_t cropY = (chroma == 1 ? 2 : 1) * (2 - frameMbsOnly);
  uint64_t cropW = uint64_t{cropX} * (uint64_t{left} + right);
  uint64_t cropH = uint64_t{cropY} * (uint64_t{top} + bottom);
  // Crop offsets are counted in chroma units. For 1920x1088 with chroma 1, frame-only coding and
  // bottom 4, cropY is 2 and cropH is 8, giving 1080. The crop must leave at least one pixel.
  if (cropW >= width || cropH >= height) return false;
  size->width = width - static_cast<uint32_t>(cropW);
  size->height = height - static_cast<uint32_t>(cropH);
  return true;
}

bool AvcConfigToAnnexB(const uint8_t* data, size_t length, std::vector<uint8_t>* out,
                       int* nalLengthSize) {
  if (length < 7 || data[0] != 1) return false;
  *nalLengthSize = (data[4] & 3) + 1;
  if (*nalLengthSize == 3) return false;
  size_t pos = 5;
  for (int set = 0; set < 2; ++set) {
    if (pos >= length) return false;
    // The first pass takes the sequence parameter set count from five bits, and the second takes
    // the picture parameter set count from a whole byte.
    unsigned count = set == 0 ? (data[pos] & 0x1F) : data[pos];
    ++pos;
    for (unsigned i = 0; i < count; ++i) {
      if (length - pos < 2) return false;
      size_t n = (size_t{data[pos]} << 8) | data[pos + 1];
      pos += 2;
      // On false, out may already hold the sets appended before the failure.
      if (n == 0 || length - pos < n) return false;
      AppendStartCode(out, data + pos, n);
      pos += n;
    }
  }
  return true;
}

// Each unit has a big-endian length of nalLengthSize bytes. Empty input returns false.
bool LengthPrefixedToAnnexB(const uint8_t* data, size_t length, int nalLengthSize,
                            std::vector<uint8_t>* out) {
  size_t pos = 0;
  bool any = false;
  while (pos < length) {
    if (length - pos < static_cast<size_t>(nalLengthSize)) return false;
    size_t n = 0;
    for (int i = 0; i < nalLengthSize; ++i) n = (n << 8) | data[pos + i];
    pos += nalLengthSize;
    if (n == 0 || length - pos < n) return false;
    AppendStartCode(out, data + pos, n);
    pos += n;
    any = true;
  }
  return any;
}

bool IsShortHeader(const uint8_t* data, size_t length) {
  // The first two bytes must be zero and the top six bits of the third must be 100000.
  return length >= 5 && data[0] == 0 && data[1] == 0 && (data[2] & 0xFC) == 0x80;
}

bool ParseMpeg4Size(const uint8_t* data, size_t length, PictureSize* size) {
  if (IsShortHeader(data, length)) {
    BitReader r(data, length);
    r.Skip(22 + 8);  // picture start code, temporal reference
    // Expects a one bit followed by a zero bit.
    if (!r.Bit() || r.Bit()) return false;
    r.Bits(3);
    static const uint32_t kSizes[][2] = {{0, 0}, {128, 96}, {176, 144}, {352, 288},
                                         {704, 576}, {1408, 1152}};
    // The format code picks a row of kSizes; 0 and codes above 5 are refused. For example, code 2
    // gives 176x144.
    uint32_t format = r.Bits(3);
    if (r.overrun() || format == 0 || format > 5) return false;
    size->width = kSizes[format][0];
    size->height = kSizes[format][1];
    return true;
  }
  // Otherwise the size comes from the first start code 00 00 01 followed by a byte from 0x20 to
  // 0x2F.
  for (size_t i = 0; i + 4 <= length; ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    if ((data[i + 3] & 0xF0) != 0x20) continue;
    BitReader r(data + i + 4, length - i - 4);
    r.Bit();      // random_accessible_vol
    r.Bits(8);    // video_object_type_indication
    uint32_t verid = 1;
    if (r.Bit()) { verid = r.Bits(4); r.Bits(3); }
    if (r.Bits(4) == 15) r.Bits(16);  // extended pixel aspect ratio
    if (r.Bit()) {                    // vol_control_parameters
      r.Bits(3);
      // Skips 79 bits in one step.
      if (r.Bit()) r.Skip(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);
    }
    uint32_t shape = r.Bits(2);
    if (shape == 3 && verid != 1) r.Bits(4);
    r.Bit();
    uint32_t resolution = r.Bits(16);
    r.Bit();
    if (r.Bit()) {
      int bits = 1;
      while (bits < 16 && (1u << bits) < resolution) ++bits;
      r.Bits(bits);
    }
    if (shape != 0) return false;  // only rectangular pictures carry a size
    r.Bit();
    // Width and height are 13 bits each, with a single bit between them.
    uint32_t width = r.Bits(13);
    r.Bit();
    uint32_t height = r.Bits(13);
    if (r.overrun() || width == 0 || height == 0) return false;
    size->width = width;
    size->height = height;
    return true;
  }
  return false;
}

bool HasMpeg4Picture(const uint8_t* data, size_t length) {
  // A short header counts as a picture. Otherwise the data must hold a start code followed by
  // 0xB6.
  if (IsShortHeader(data, length)) return true;
  for (size_t i = 0; i + 4 <= length; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB6) return true;
  return false;
}

}  // namespace hs::videokit
