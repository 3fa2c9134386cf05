// libFuzzer target over the demuxer. The first byte picks the mode (bit 0: mode 0, else 2) and,
// in its upper bits, the buffer sizes and seek position; the rest is a file. The demuxer opens it,
// hands out both tracks' decoder configurations as the pins take them, delivers every sample of
// both tracks (up to a bound), seeks and delivers again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "m4_test_util.h"
#include "plm_demuxer.h"

using namespace m4test;

// Only memory resources here: the demuxer is given one already open.
ResourceImpl* ResourceImpl::Create(int) { return nullptr; }
void ResourceImpl::Destroy(ResourceImpl* resource) { delete resource; }

namespace {

void drain(CPlmDemuxer& d, uint32_t track, uint32_t capacity) {
  if (track == 0) return;
  std::vector<uint8_t> buffer(capacity);
  for (int i = 0; i < 300; ++i) {
    uint32_t length = capacity, start = 0, end = 0;
    int sync = 0;
    if (d.GetSample(track, buffer.data(), &length, &start, &end, &sync) == 0) break;
    if (length > capacity) __builtin_trap();
    if (length) [[maybe_unused]] volatile uint8_t last = buffer[length - 1];
  }
}

void configs(CPlmDemuxer& d) {
  for (uint32_t track : {d.AudioTrack(), d.VideoTrack()}) {
    uint32_t size = 0;
    if (track == 0 || d.GetDecoderConfigSize(track, &size) != S_OK || size == 0) continue;
    std::vector<uint8_t> config(size);
    if (d.GetDecoderConfig(track, config.data(), size) != size) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t control = data[0];
  CPlmDemuxer d;
  d.SetMode(control & 1 ? 0 : 2);
  if (d.OpenResource(new MemoryResource(Bytes(data + 1, data + size))) != S_OK) return 0;
  configs(d);
  d.GetDuration();
  d.GetComponentID(2);
  d.GetComponentID(3);
  d.VideoReordered();
  // Buffers from very small to the pins' own sizes.
  uint32_t audioCapacity = control & 2 ? 65535 : 1 + (control >> 2) * 4;
  uint32_t videoCapacity = control & 2 ? 176 * 144 : 1 + (control >> 2) * 16;
  drain(d, d.AudioTrack(), audioCapacity);
  drain(d, d.VideoTrack(), videoCapacity);
  d.SetPosition(int64_t{control} * 37 - 1000);
  drain(d, d.VideoTrack(), videoCapacity);
  drain(d, d.AudioTrack(), audioCapacity);
  return 0;
}
