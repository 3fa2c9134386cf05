// Fuzz target: arbitrary input formats (the AudioSpecificConfig after the WAVEFORMATEX) and
// arbitrary access units through both decoding paths, into output buffers of exact size so
// that any write past them is caught.
//
// Input: mode (bit 0: buffer path), channel count, configuration length n, n bytes of
// configuration; then samples, each a 16-bit length (the top bit: a small output buffer)
// followed by its bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "aac_decoder_impl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int mode = (data[0] & 1) ? 2 : 0;
  const uint16_t channels = data[1];
  const size_t n = data[2];
  if (size < 3 + n) return 0;
  std::vector<uint8_t> format(18, 0);
  const uint16_t tag = 0x00FF, bits = 16, cb = 18;
  const uint32_t rateField = 44100u * channels;
  std::memcpy(&format[0], &tag, 2);
  std::memcpy(&format[2], &channels, 2);
  std::memcpy(&format[4], &rateField, 4);
  std::memcpy(&format[14], &bits, 2);
  std::memcpy(&format[16], &cb, 2);
  format.insert(format.end(), data + 3, data + 3 + n);

  CAACDecoderImpl impl;
  impl.SetMode(mode);
  if (impl.SetInputFormat(format.data(), static_cast<uint32_t>(format.size())) != S_OK) return 0;
  uint32_t length = 0;
  if (impl.GetOutputFormat(0, nullptr, &length) != S_OK || length != 18) abort();
  if (impl.CheckMediaFormat(&MEDIASUBTYPE_PCM, format.data(), static_cast<uint32_t>(format.size())) != S_OK) abort();
  if (impl.Initialize() != S_OK) return 0;

  size_t at = 3 + n;
  while (at + 2 <= size) {
    uint16_t word;
    std::memcpy(&word, data + at, 2);
    at += 2;
    const size_t count = std::min<size_t>(word & 0x7FFF, size - at);
    std::vector<uint8_t> input(data + at, data + at + count);  // exactly the sample's bytes
    at += count;
    const uint32_t capacity = (word & 0x8000) ? 4096 : CAACDecoderImpl::kOutputBufferSize;
    auto* output = static_cast<uint8_t*>(std::malloc(capacity));
    uint32_t produced = capacity;
    HRESULT hr = impl.Decode(input.empty() ? nullptr : input.data(), static_cast<uint32_t>(input.size()), output,
                             &produced, nullptr);
    if (hr == S_OK && produced > capacity) abort();
    std::free(output);
  }
  return 0;
}
