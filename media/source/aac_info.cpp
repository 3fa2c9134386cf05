// AAC stream information. The AudioSpecificConfig is read here, since the values reported and
// the object types accepted are this system's (FAAD2 takes further object types and reports
// implicit SBR upsampled); FAAD2 decodes the first frame and serves the probe.
#include "aac_info.h"

#include <neaacdec.h>

#include <vector>

namespace {

const uint32_t kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                           16000, 12000, 11025, 8000,  7350,  0,     0,     0};

class Bits {
 public:
  Bits(const uint8_t* p, uint32_t n) : p_(p), n_(uint64_t{n} * 8) {}
  uint32_t read(uint32_t count) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t bit = 0;
      if (at_ < n_) bit = (p_[at_ >> 3] >> (7 - (at_ & 7))) & 1;
      else over_ = true;
      ++at_;
      v = (v << 1) | bit;
    }
    return v;
  }
  uint64_t left() const { return at_ < n_ ? n_ - at_ : 0; }
  bool over() const { return over_; }

 private:
  const uint8_t* p_;
  uint64_t n_, at_ = 0;
  bool over_ = false;
};

uint32_t objectType(Bits& b) {
  uint32_t t = b.read(5);
  return t == 31 ? 32 + b.read(6) : t;
}

uint32_t rate(Bits& b) {
  uint32_t index = b.read(4);
  return index == 15 ? b.read(24) : kRates[index];
}

// The channels a program config element lays out.
uint32_t programChannels(Bits& b) {
  b.read(4 + 2 + 4);  // element tag, object type, rate index
  uint32_t front = b.read(4), side = b.read(4), back = b.read(4), lfe = b.read(2);
  uint32_t assoc = b.read(3), cc = b.read(4);
  for (int i = 0; i < 2; ++i)
    if (b.read(1)) b.read(4);  // mono and stereo mixdown elements
  if (b.read(1)) b.read(3);    // matrix mixdown
  uint32_t channels = lfe;
  for (uint32_t i = 0; i < front + side + back; ++i) {
    channels += 1 + b.read(1);  // a channel pair element counts two
    b.read(4);
  }
  b.read(4 * lfe + 4 * assoc + 5 * cc);
  return channels;
}

bool accepted(uint32_t type) { return (type >= 1 && type <= 4) || type == 6 || type == 7; }

struct Decoder {
  NeAACDecHandle handle = NeAACDecOpen();
  ~Decoder() {
    if (handle) NeAACDecClose(handle);
  }
};

}  // namespace

bool ParseAacConfig(const uint8_t* config, uint32_t length, AacConfig* out) {
  if (!config || !out || length < 2) return false;
  Bits b(config, length);
  AacConfig c;
  uint32_t type = objectType(b);
  c.sampleRate = rate(b);
  uint32_t channelConfig = b.read(4);
  if (type == 5) {
    // Explicit signalling: the extension rate, then the core object type.
    c.sbrPresent = 1;
    c.sampleRate = rate(b);
    type = objectType(b);
  }
  if (!accepted(type)) return false;
  c.objectType = static_cast<uint8_t>(type);
  c.frameLength960 = static_cast<uint8_t>(b.read(1));
  if (c.frameLength960) return false;
  if (b.read(1)) b.read(14);  // core coder delay
  uint32_t extension = b.read(1);
  c.channelCount = static_cast<uint8_t>(channelConfig == 0 ? programChannels(b) : channelConfig == 7 ? 8 : channelConfig);
  if (type == 6) b.read(3);  // layer number
  if (extension) b.read(1);  // extension flag 3 (no resilience fields for these object types)
  if (b.over()) return false;
  // Backward-compatible signalling after the core configuration.
  if (!c.sbrPresent && b.left() >= 16 && b.read(11) == 0x2B7 && objectType(b) == 5 && b.read(1)) {
    uint32_t extensionRate = rate(b);
    if (!b.over()) {
      c.sbrPresent = 1;
      c.sampleRate = extensionRate;
    }
  }
  *out = c;
  return true;
}

extern "C" int AACExport_GetInfo(const uint8_t* config, uint32_t configLength, const uint8_t* frame,
                                 uint32_t frameLength, uint8_t* objectTypeOut, uint32_t* sampleRate,
                                 uint8_t* channelCount, uint8_t* sbr) {
  if (sbr) *sbr = 0;
  if (!config || !frame || !configLength || !frameLength || !objectTypeOut || !sampleRate || !channelCount || !sbr)
    return 0;
  Decoder d;
  if (!d.handle) return 0;
  AacConfig c;
  if (!ParseAacConfig(config, configLength, &c)) return 0;
  *sampleRate = c.sampleRate;
  *channelCount = c.channelCount;
  // FAAD2 needs its own initialisation to decode; it takes the buffers as writable.
  std::vector<uint8_t> configCopy(config, config + configLength), frameCopy(frame, frame + frameLength);
  unsigned long faadRate = 0;
  unsigned char faadChannels = 0;
  if (NeAACDecInit2(d.handle, configCopy.data(), configLength, &faadRate, &faadChannels) < 0) return 0;
  *objectTypeOut = c.objectType;
  NeAACDecFrameInfo info{};
  NeAACDecDecode(d.handle, &info, frameCopy.data(), frameLength);
  if (info.error != 0) return 0;
  *sbr = c.objectType == 2 && c.sbrPresent ? 1 : 0;
  return 1;
}

bool GetAACInfoFromConfig(const uint8_t* config, uint32_t length, DemuxAudioInfo* info) {
  if (!config || !length || !info) return false;
  std::vector<uint8_t> copy(config, config + length);
  mp4AudioSpecificConfig asc{};
  if (NeAACDecAudioSpecificConfig(copy.data(), length, &asc) != 0) return false;
  uint32_t channels = asc.channelsConfiguration;
  if (channels == 0) {
    AacConfig c;
    if (ParseAacConfig(config, length, &c)) channels = c.channelCount;
  }
  info->channelCount = channels;
  info->sampleRateField = static_cast<uint32_t>(asc.samplingFrequency) * channels;
  return true;
}

bool ProbeAACInfo(const uint8_t* config, uint32_t length, const uint8_t* frame, uint32_t frameLength,
                  DemuxAudioInfo* info) {
  if (!frame || !frameLength || !info) return false;
  Decoder d;
  if (!d.handle) return true;  // no probe: nothing changes, and that is no failure
  std::vector<uint8_t> frameCopy(frame, frame + frameLength);
  unsigned long rate = 0;
  unsigned char channels = 0;
  bool adts = frameLength >= 2 && frame[0] == 0xFF && (frame[1] & 0xF6) == 0xF0;
  if (adts) {
    if (NeAACDecInit(d.handle, frameCopy.data(), frameLength, &rate, &channels) < 0) return false;
  } else {
    if (!config || length < 2) return false;
    std::vector<uint8_t> configCopy(config, config + length);
    if (NeAACDecInit2(d.handle, configCopy.data(), length, &rate, &channels) < 0) return false;
  }
  NeAACDecFrameInfo decoded{};
  NeAACDecDecode(d.handle, &decoded, frameCopy.data(), frameLength);
  if (decoded.error != 0 || decoded.channels == 0 || decoded.samplerate == 0) return false;
  info->channelCount = decoded.channels;
  info->sampleRateField = static_cast<uint32_t>(decoded.samplerate) * decoded.channels;
  info->codecId = decoded.sbr == 1 || decoded.sbr == 2 || decoded.ps ? 15 : 14;
  return true;
}
