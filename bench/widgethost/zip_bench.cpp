// The ZIP reader's inflater beside zlib's inflate on the same raw DEFLATE streams: a
// script text, a picture's pixels and a package's worth of mixed files. The goal is at
// least 0.7 of zlib's speed (a time ratio of at most 1/0.7).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "zip.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes text() {
  std::string s;
  for (int i = 0; s.size() < (1u << 20); ++i)
    s += "function onKey" + std::to_string(i % 97) + "(event) { if (event.code == \"SELECT\") { widget.show(" +
         std::to_string(i * 31 % 1009) + "); return true; } return false; }\n";
  return Bytes(s.begin(), s.end());
}

// Builds 640 by 480 three-byte pixels (921,600 bytes): two gradients, a disc of radius 150 around
// (320, 240) whose second byte gets 0 to 7 of noise, and 8-pixel checks in the third byte.
Bytes picture() {
  Bytes b;
  uint32_t noise = 12345;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      noise = noise * 1103515245 + 12345;
      bool disc = (x - 320) * (x - 320) + (y - 240) * (y - 240) < 150 * 150;
      b.push_back(uint8_t(disc ? 220 : x * 255 / 640));
      b.push_back(uint8_t(disc ? 90 + ((noise >> 16) & 7) : y * 255 / 480));
      b.push_back(uint8_t((x / 8 + y / 8) & 1 ? 40 : 200));
    }
  return b;
}

// Each step of 4096 appends 2048 text bytes, 1536 picture bytes and 512 noise bytes, so 256 steps
// give 1 MiB.
Bytes mixed() {
  Bytes t = text(), p = picture(), b;
  uint32_t noise = 7;
  for (size_t i = 0; i < (1u << 20); i += 4096) {
    b.insert(b.end(), t.begin() + i, t.begin() + i + 2048);
    b.insert(b.end(), p.begin() + i, p.begin() + i + 1536);
    // The noise byte is the top byte of a multiply-add generator's state.
    for (int k = 0; k < 512; ++k) b.push_back(uint8_t((noise = noise * 1103515245 + 12345) >> 24));
  }
  return b;
}

struct Stream {
  Bytes raw;
  Bytes packed;
};

// Builds and compresses each sample on its first use only; an empty raw buffer marks a slot not
// yet built.
const Stream& sample(int which) {
  static Stream streams[3];
  Stream& s = streams[which];
  if (s.raw.empty()) {
    s.raw = which == 0 ? text() : which == 1 ? picture() : mixed();
    z_stream z{};
    // Window bits of -15 give a raw DEFLATE stream with no zlib header or trailer, which both
    // inflaters read.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // Sizing to deflateBound lets one Z_FINISH call finish the stream; the buffer is then cut to
    // total_out.
    s.packed.resize(deflateBound(&z, uLong(s.raw.size())));
    z.next_in = s.raw.data();
    z.avail_in = uInt(s.raw.size());
    z.next_out = s.packed.data();
    z.avail_out = uInt(s.packed.size());
    deflate(&z, Z_FINISH);
    s.packed.resize(z.total_out);
    deflateEnd(&z);
  }
  return s;
}

void BM_ZipInflate(benchmark::State& state) {
  const Stream& s = sample(int(state.range(0)));
  Bytes out(s.raw.size());
  for (auto _ : state) {
    size_t written = 0;
    // A run counts only when it returns 0 and writes exactly the original length.
    if (zip_inflate(s.packed.data(), s.packed.size(), out.data(), out.size(), &written) != 0 ||
        written != s.raw.size()) {
      state.SkipWithError("inflate failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Checked after the loop, so the compare is never timed.
  if (std::memcmp(out.data(), s.raw.data(), out.size()) != 0) state.SkipWithError("wrong output");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.raw.size()));
}

void BM_ZlibInflate(benchmark::State& state) {
  const Stream& s = sample(int(state.range(0)));
  Bytes out(s.raw.size());
  z_stream z{};
  inflateInit2(&z, -15);
  for (auto _ : state) {
    // Reusing one stream and resetting it keeps zlib's setup out of each timed run.
    inflateReset(&z);
    z.next_in = const_cast<uint8_t*>(s.packed.data());
    z.avail_in = uInt(s.packed.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // Only Z_STREAM_END passes, since the whole output buffer is given at once.
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) {
      state.SkipWithError("zlib failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  inflateEnd(&z);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.raw.size()));
}

// The argument picks the sample: 0 text, 1 picture, 2 mixed.
BENCHMARK(BM_ZipInflate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
VARN_BENCH_PAIR("BM_ZipInflate/0", "BM_ZlibInflate/0", 1 / 0.7);
VARN_BENCH_PAIR("BM_ZipInflate/1", "BM_ZlibInflate/1", 1 / 0.7);
VARN_BENCH_PAIR("BM_ZipInflate/2", "BM_ZlibInflate/2", 1 / 0.7);

}  // namespace
