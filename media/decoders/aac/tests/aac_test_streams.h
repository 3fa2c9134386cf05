// Test support for the AAC decoder: the fixture streams (ffmpeg's encoder, faad's decodes),
// their access units, the input format block the source filter builds and WAV reading.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "streams.h"
#include "unit_source.h"

namespace aac_test {

using Bytes = std::vector<uint8_t>;
using decoder_test::UnitGraph;
using decoder_test::UnitSource;

inline std::string fixture(const std::string& name) { return std::string(AAC_FIXTURE_DIR) + "/" + name; }
inline Bytes readBytes(const std::string& path) {
  std::string s = hs_test::readFile(path);
  return Bytes(s.begin(), s.end());
}

// A stream's frames as its ADTS file holds them, with or without their headers.
struct Stream {
  std::vector<Bytes> frames;
  Bytes config;  // the MP4 file's AudioSpecificConfig
  Bytes adtsConfig;  // the two bytes an ADTS header says
  uint32_t rate = 0;
  uint16_t channels = 0;
};

inline Stream loadStream(const std::string& name, bool headers) {
  static const uint32_t rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
  Stream s;
  Bytes data = readBytes(fixture(name + ".aac"));
  s.config = readBytes(fixture(name + ".asc"));
  size_t p = 0;
  while (p + 7 <= data.size() && data[p] == 0xFF && (data[p + 1] & 0xF0) == 0xF0) {
    const uint8_t* h = &data[p];
    size_t length = (h[3] & 3u) << 11 | h[4] << 3 | h[5] >> 5;
    size_t header = (h[1] & 1) ? 7 : 9;
    if (length < header || p + length > data.size()) break;
    if (s.frames.empty()) {
      unsigned profile = h[2] >> 6, index = (h[2] >> 2) & 0xF, channels = (h[2] & 1u) << 2 | h[3] >> 6;
      s.rate = rates[index];
      s.channels = static_cast<uint16_t>(channels);
      s.adtsConfig = {static_cast<uint8_t>((profile + 1) << 3 | index >> 1),
                      static_cast<uint8_t>((index & 1) << 7 | channels << 3)};
    }
    s.frames.emplace_back(data.begin() + static_cast<long>(p + (headers ? 0 : header)),
                          data.begin() + static_cast<long>(p + length));
    p += length;
  }
  return s;
}

// The source filter's audio format: tag 0x00FF, the channels, rate × channels as the rate
// field, 16 bits, cbSize 18, then the configuration.
inline Bytes inputFormat(uint16_t channels, uint32_t rateField, const Bytes& config, uint16_t tag = 0x00FF) {
  Bytes f(18);
  uint16_t align = static_cast<uint16_t>(channels * 2);
  uint32_t bytes = rateField * align;
  std::memcpy(&f[0], &tag, 2);
  std::memcpy(&f[2], &channels, 2);
  std::memcpy(&f[4], &rateField, 4);
  std::memcpy(&f[8], &bytes, 4);
  std::memcpy(&f[12], &align, 2);
  uint16_t bits = 16, cb = 18;
  std::memcpy(&f[14], &bits, 2);
  std::memcpy(&f[16], &cb, 2);
  f.insert(f.end(), config.begin(), config.end());
  return f;
}

inline CMediaType audioType(const Bytes& format, const GUID& formatType = FORMAT_WaveFormatEx) {
  CMediaType t;
  t.InitMediaType();
  t.SetType(&MEDIATYPE_Audio);
  t.SetSubtype(&GUID_NULL);
  t.SetFormatType(&formatType);
  t.SetSampleSize(65535);
  t.SetTemporalCompression(FALSE);
  t.SetFormat(format.data(), static_cast<ULONG>(format.size()));
  return t;
}

// A WAV file's format and samples.
struct Wave {
  uint16_t channels = 0;
  uint32_t rate = 0;
  std::vector<int16_t> pcm;
};
inline Wave readWave(const std::string& path) {
  Wave w;
  Bytes d = readBytes(path);
  size_t p = 12;
  while (p + 8 <= d.size()) {
    uint32_t size;
    std::memcpy(&size, &d[p + 4], 4);
    size_t body = p + 8, end = std::min(d.size(), body + size);
    if (!std::memcmp(&d[p], "fmt ", 4) && size >= 16) {
      std::memcpy(&w.channels, &d[body + 2], 2);
      std::memcpy(&w.rate, &d[body + 4], 4);
    } else if (!std::memcmp(&d[p], "data", 4)) {
      w.pcm.resize((end - body) / 2);
      std::memcpy(w.pcm.data(), &d[body], w.pcm.size() * 2);
    }
    p = body + size + (size & 1);
  }
  return w;
}

// Groups frames `per` to a unit.
inline std::vector<Bytes> units(const std::vector<Bytes>& frames, size_t per) {
  std::vector<Bytes> out;
  for (size_t i = 0; i < frames.size(); i += per) {
    Bytes u;
    for (size_t j = i; j < frames.size() && j < i + per; ++j) u.insert(u.end(), frames[j].begin(), frames[j].end());
    out.push_back(std::move(u));
  }
  return out;
}

}  // namespace aac_test
