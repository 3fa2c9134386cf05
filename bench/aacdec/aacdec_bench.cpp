// The AAC decoder filter beside FAAD2 on one long ffmpeg-made stream (ten minutes of 44.1 kHz
// stereo AAC): every access unit through the filter's Transform (buffer path, one unit a sample,
// into a 192000-byte output sample), against the FAAD2 library decoding the same units in this
// process. Both run over the same library.
#include <benchmark/benchmark.h>
#include <neaacdec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aac_decoder_impl.h"
#include "bench_pairs.h"
#include "decoder_filter.h"

namespace {

// Each access unit keeps only its raw payload: the ADTS header is cut off, so the filter and FAAD2
// both get headerless units, and their format comes from config (the bytes read from long.asc).
struct LongStream {
  std::string dir;
  std::vector<uint8_t> config;
  std::vector<std::vector<uint8_t>> units;  // raw access units
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
// checks in longStream then catch.
std::vector<uint8_t> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Built once, on the first call from either benchmark, so the stream generation and parsing stay
// outside both timed loops.
const LongStream& longStream() {
  static const LongStream stream = [] {
    LongStream s;
    s.dir = varn_bench::scratchDir("aacbench");
    // The shell pipeline encodes two 600-second sine tones merged into one stereo 96k AAC track,
    // copies that track to ADTS without re-encoding, and turns ffprobe's hex dump of the track's
    // extradata back into raw bytes in long.asc.
    std::string command = "cd " + s.dir +
                          " && ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=600"
                          " -f lavfi -i sine=frequency=660:sample_rate=44100:duration=600"
                          " -filter_complex amerge=inputs=2 -c:a aac -b:a 96k long.m4a"
                          " && ffmpeg -v error -y -i long.m4a -c copy -f adts long.aac"
                          " && ffprobe -v error -show_streams -show_data long.m4a | sed -n"
                          " '/^extradata=/,/^extradata_size/p' | sed -n 's/^[0-9a-f]*: \\(\\([0-9a-f ]\\{4,5\\}\\)*\\).*/\\1/p'"
                          " | python3 -c \"import sys; sys.stdout.buffer.write(bytes.fromhex(sys.stdin.read()))\" > long.asc";
    // If any step of the pipeline fails, the benchmark stops here.
    if (std::system(command.c_str()) != 0) std::abort();
    s.config = slurp(s.dir + "/long.asc");
    std::vector<uint8_t> adts = slurp(s.dir + "/long.aac");
    // Walks ADTS frames one after another; a frame needs at least its 7 fixed header bytes to be
    // read.
    for (size_t p = 0; p + 7 <= adts.size();) {
      // The 13-bit frame length, header included, spans bytes 3 to 5: for example, (0 & 3) << 11 |
      // 0x2E << 3 | 0x20 >> 5 gives 0 + 368 + 1 = 369 bytes.
      size_t length = (adts[p + 3] & 3u) << 11 | adts[p + 4] << 3 | adts[p + 5] >> 5;
      // When the protection-absent bit is 0, a 2-byte CRC follows the header, so the payload
      // starts at byte 9 instead of 7.
      size_t header = (adts[p + 1] & 1) ? 7 : 9;
      // A length shorter than its header or running past the file ends the walk at the last whole
      // frame.
      if (length < header || p + length > adts.size()) break;
      s.units.emplace_back(adts.begin() + static_cast<long>(p + header), adts.begin() + static_cast<long>(p + length));
      p += length;
    }
    // Stops when the config is under 2 bytes or no frame was found.
    if (s.config.size() < 2 || s.units.empty()) std::abort();
    return s;
  }();
  return stream;
}

void BM_AacFilterTransform(benchmark::State& state) {
  const LongStream& s = longStream();
  for (auto _ : state) {
    // The filter, media type and allocator are rebuilt on every iteration, so each timing includes
    // setup and teardown as well as decoding.
    auto* filter = new CAudioDecoderFilter(kAACDecoderFilterClass, new CAACDecoderImpl);
    filter->NonDelegatingAddRef();
    filter->Init(2, nullptr);
    // Builds an 18-byte WAVEFORMATEX in field order (tag, channels, rate, bytes per second, block
    // align, bits, cbSize) and appends the config after it; bytes is 88200 × 4 = 352800.
    std::vector<uint8_t> format(18, 0);
    const uint16_t tag = 0x00FF, channels = 2, align = 4, bits = 16, cb = 18;
    const uint32_t rateField = 88200, bytes = rateField * align;
    std::memcpy(&format[0], &tag, 2);
    std::memcpy(&format[2], &channels, 2);
    std::memcpy(&format[4], &rateField, 4);
    std::memcpy(&format[8], &bytes, 4);
    std::memcpy(&format[12], &align, 2);
    std::memcpy(&format[14], &bits, 2);
    std::memcpy(&format[16], &cb, 2);
    format.insert(format.end(), s.config.begin(), s.config.end());
    CMediaType in;
    in.SetType(&MEDIATYPE_Audio);
    in.SetFormatType(&FORMAT_WaveFormatEx);
    in.SetFormat(format.data(), static_cast<ULONG>(format.size()));
    // Stops when the filter rejects the type or cannot start streaming.
    if (filter->CheckInputType(&in) != S_OK || filter->StartStreaming() != S_OK) std::abort();
    auto* allocator = new CMemAllocator("bench", nullptr, nullptr);
    allocator->NonDelegatingAddRef();
    // Two buffers of 192000 bytes each, with alignment 1 and no prefix: one becomes the input
    // sample, the other the output sample.
    ALLOCATOR_PROPERTIES want{2, 192000, 1, 0}, got{};
    allocator->SetProperties(&want, &got);
    allocator->Commit();
    IMediaSample *input = nullptr, *output = nullptr;
    allocator->GetBuffer(&input, nullptr, nullptr, 0);
    allocator->GetBuffer(&output, nullptr, nullptr, 0);
    BYTE* p = nullptr;
    input->GetPointer(&p);
    int64_t pcm = 0;
    // The same input sample is refilled with each unit in turn, so no allocation happens inside
    // the decoding loop.
    for (const auto& unit : s.units) {
      std::memcpy(p, unit.data(), unit.size());
      input->SetActualDataLength(static_cast<LONG>(unit.size()));
      if (filter->Transform(input, output) != S_OK) std::abort();
      // Summing the output lengths gives DoNotOptimize a value that depends on every Transform
      // call.
      pcm += output->GetActualDataLength();
    }
    benchmark::DoNotOptimize(pcm);
    // Both samples go back to the allocator before Decommit, and the filter stops streaming before
    // its last reference is released.
    input->Release();
    output->Release();
    allocator->Decommit();
    allocator->NonDelegatingRelease();
    filter->StopStreaming();
    filter->NonDelegatingRelease();
  }
}
BENCHMARK(BM_AacFilterTransform)->Unit(benchmark::kMillisecond);

// FAAD2 in this process on the same access units, each unit's PCM copied into an output buffer
// as the filter writes its output sample.
void BM_FaadLibrary(benchmark::State& state) {
  // The output buffer has the same size as the filter's output sample, so each side copies its PCM
  // into a buffer of equal size.
  const LongStream& s = longStream();
  std::vector<uint8_t> output(192000);
  for (auto _ : state) {
    NeAACDecHandle decoder = NeAACDecOpen();
    NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(decoder);
    config->outputFormat = FAAD_FMT_16BIT;
    NeAACDecSetConfiguration(decoder, config);
    unsigned long rate = 0;
    unsigned char channels = 0;
    // NeAACDecInit2 takes a non-const pointer, so it gets a copy of the config.
    std::vector<uint8_t> asc = s.config;
    if (NeAACDecInit2(decoder, asc.data(), static_cast<unsigned long>(asc.size()), &rate, &channels) < 0)
      std::abort();
    int64_t pcm = 0;
    std::vector<uint8_t> unit;
    for (const auto& u : s.units) {
      // Each unit is copied into one reused buffer, because NeAACDecDecode also takes a non-const
      // pointer.
      unit.assign(u.begin(), u.end());
      NeAACDecFrameInfo info{};
      void* samples = NeAACDecDecode(decoder, &info, unit.data(), static_cast<unsigned long>(unit.size()));
      if (info.error || !samples) std::abort();
      // info.samples counts 16-bit values across all channels: a 1024-frame stereo unit gives 2048
      // values, or 4096 bytes, capped at 192000.
      size_t bytes = std::min<size_t>(info.samples * 2, output.size());
      std::memcpy(output.data(), samples, bytes);
      pcm += static_cast<int64_t>(bytes);
    }
    benchmark::DoNotOptimize(pcm);
    NeAACDecClose(decoder);
  }
}
BENCHMARK(BM_FaadLibrary)->Unit(benchmark::kMillisecond);

// The filter's median time may be at most 1.1 times FAAD2's.
VARN_BENCH_PAIR("BM_AacFilterTransform", "BM_FaadLibrary", 1.1);

}  // namespace
