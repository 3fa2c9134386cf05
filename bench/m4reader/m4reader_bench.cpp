// The MP4 reader beside libavformat on one long ffmpeg-made file (ten minutes of MPEG-4 video
// and AAC audio): open and index every sample, as libavformat's open does, and read every
// sample's bytes in order, as ffmpeg -c copy -f null does; and the demuxer handing out every
// sample as the source filter's pins take them. All read the file from disk.
extern "C" {
#include <libavformat/avformat.h>
}
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench_pairs.h"
#include "m4_api.h"
#include "plm_demuxer.h"
#include "resource_impl.h"

namespace {

// A file resource over POSIX reads, like libavformat's file protocol.
class PosixResource : public ResourceImpl {
 public:
  explicit PosixResource(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
      size_ = static_cast<uint32_t>(st.st_size);
      open_ = 1;
    }
  }
  ~PosixResource() override {
    if (fd_ >= 0) ::close(fd_);
  }
  int ReadAt(void* buffer, uint32_t offset, uint32_t length) override {
    ssize_t n = ::pread(fd_, buffer, length, offset);
    return n < 0 ? -1 : static_cast<int>(n);
  }

 private:
  int fd_;
};

const std::string& longFile() {
  static const std::string path = [] {
    std::string file = varn_bench::scratchDir("m4bench") + "/long.mp4";
    std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=176x144:rate=15:duration=600 -f lavfi -i "
        "sine=frequency=440:sample_rate=16000:duration=600 -c:v mpeg4 -q:v 10 -g 15 -c:a aac -b:a 24k " + file;
    if (std::system(command.c_str()) != 0) std::abort();
    return file;
  }();
  return path;
}

// Opens the file and calls visit for every sample of every track, in order.
template <typename Visit>
void forEachSample(Visit visit) {
  PosixResource resource(longFile());
  MovieRecord* movie = MovieOpen(&resource, 1);
  if (!movie) std::abort();
  for (uint32_t track = 1; track <= M4_GetTrackCount(movie); ++track) {
    uint32_t count = M4_GetSampleCount(movie, track);
    for (uint32_t n = 1; n <= count; ++n) visit(movie, track, n);
  }
  MovieClose(movie);
}

void BM_M4OpenIndex(benchmark::State& state) {
  longFile();  // made once, before any timing
  for (auto _ : state) {
    uint64_t total = 0;
    forEachSample([&total](MovieRecord* movie, uint32_t track, uint32_t n) {
      uint32_t index = 0;
      uint64_t offset = 0;
      SampleRecord* r = M4_GetSampleInfo(movie, track, n, &index, &offset);
      total += r->length + offset + r->decodingTime;
      M4_DeleteSample(r);
    });
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_M4OpenIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

// libavformat's open alone: it reads the movie box and builds the index of every sample, which
// is what the reader's open and index does above.
void BM_AvformatOpen(benchmark::State& state) {
  longFile();  // made once, before any timing
  for (auto _ : state) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, longFile().c_str(), nullptr, nullptr) < 0) std::abort();
    uint64_t total = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i)
      total += static_cast<uint64_t>(avformat_index_get_entries_count(context->streams[i]));
    avformat_close_input(&context);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_AvformatOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// What ffprobe -show_packets and ffmpeg -c copy -f null both do underneath: open the file and
// take every packet with its bytes.
void BM_AvformatPackets(benchmark::State& state) {
  longFile();  // made once, before any timing
  for (auto _ : state) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, longFile().c_str(), nullptr, nullptr) < 0) std::abort();
    AVPacket* packet = av_packet_alloc();
    uint64_t total = 0;
    while (av_read_frame(context, packet) >= 0) {
      total += packet->size + packet->pos + packet->dts;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_AvformatPackets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_M4ReadInOrder(benchmark::State& state) {
  longFile();  // made once, before any timing
  for (auto _ : state) {
    uint64_t total = 0;
    forEachSample([&total](MovieRecord* movie, uint32_t track, uint32_t n) {
      SampleRecord r{};
      if (M4_GetSample(movie, track, n, nullptr, &r) != 1) std::abort();
      total += r.length + r.data[0];
      M4_Free(r.data);
    });
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_M4ReadInOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the source filter's pins pull: the demuxer opens the file, picks its tracks and hands out
// every video sample and every run of audio samples into buffers of the pins' sizes.
void BM_PlmDemuxAll(benchmark::State& state) {
  longFile();  // made once, before any timing
  std::vector<uint8_t> audio(65535), video(176 * 144);
  for (auto _ : state) {
    CPlmDemuxer demuxer;
    if (demuxer.OpenResource(new PosixResource(longFile())) != S_OK) std::abort();
    uint64_t total = 0;
    for (auto [track, buffer] : {std::pair{demuxer.AudioTrack(), &audio}, std::pair{demuxer.VideoTrack(), &video}}) {
      for (;;) {
        uint32_t length = static_cast<uint32_t>(buffer->size()), start = 0, end = 0;
        int sync = 0;
        if (demuxer.GetSample(track, buffer->data(), &length, &start, &end, &sync) == 0) break;
        total += length + end;
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PlmDemuxAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening and indexing no slower than libavformat's open, which indexes alike; reading every
// sample at least as fast as ffmpeg's copy to null.
VARN_BENCH_PAIR("BM_M4OpenIndex/real_time", "BM_AvformatOpen/real_time", 1.0);
VARN_BENCH_PAIR("BM_M4ReadInOrder/real_time", "BM_AvformatPackets/real_time", 1.0);
// Demuxing every sample for the pins at least as fast as ffmpeg's copy to null.
VARN_BENCH_PAIR("BM_PlmDemuxAll/real_time", "BM_AvformatPackets/real_time", 1.0);

}  // namespace
