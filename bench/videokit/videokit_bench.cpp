// The H.264 engine decoding a 480 x 800 clip, access unit by access unit as
// the decoder filter offers them, beside libavcodec in this process decoding
// the same units (the same work without the engine's interface: no unit
// conversion, no repeat check). The engine must reach at least 0.9 of its
// speed; one thread each. Like is timed against like: no process start-up
// or demuxing on either side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "videokit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

struct Clip {
  std::string path;
  std::vector<uint8_t> config;
  std::vector<std::vector<uint8_t>> units;
};

// Builds the clip once per process, on the first call. It asks ffmpeg for 4 seconds at 15 frames a
// second, which is 60 frames. If ffmpeg exits non-zero or the file will not open, the clip comes
// back with no units, and both benchmarks then skip.
const Clip& TheClip() {
  static Clip clip = [] {
    Clip c;
    c.path = varn_bench::scratchDir("videokitbench") + "/clip_480x800.mp4";
    std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=size=480x800:rate=15:duration=4 -pix_fmt yuv420p "
                       "-c:v libx264 -profile:v baseline -bf 0 '" + c.path + "'";
    if (std::system(make.c_str()) != 0) return c;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, c.path.c_str(), nullptr, nullptr) < 0) return c;
    // Fills the stream's codec parameters, including the extradata copied next as the decoder
    // configuration.
    avformat_find_stream_info(fmt, nullptr);
    AVCodecParameters* par = fmt->streams[0]->codecpar;
    c.config.assign(par->extradata, par->extradata + par->extradata_size);
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
      // Only stream 0's packets are kept. Each one is copied out because av_packet_unref releases
      // the packet's own buffer right after.
      if (pkt->stream_index == 0) c.units.emplace_back(pkt->data, pkt->data + pkt->size);
      av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return c;
  }();
  return clip;
}

void BM_VideokitH264(benchmark::State& state) {
  const Clip& clip = TheClip();
  if (clip.units.empty()) {
    state.SkipWithError("no clip (is ffmpeg installed?)");
    return;
  }
  long pictures = 0;
  // Each iteration is one whole engine life: made, configured, given the configuration, fed every
  // unit, then destroyed.
  for (auto _ : state) {
    void* e = H264Dec_Create();
    uint32_t one = 1;
    DecodedPictureInfo* info = nullptr;
    H264Dec_SetOption(e, H264DEC_OPT_LOW_DELAY, &one);
    // The picture-information pointer is fetched once per engine. It is then read after every unit
    // for presence and the luma plane.
    H264Dec_GetOption(e, H264DEC_OPT_PICTURE_INFO, &info);
    // The decoder configuration goes in as a record of its own before any unit. Its last field is
    // 1 here and 0 for the units.
    AccessUnitRecord ps{nullptr, 0, clip.config.data(), static_cast<uint32_t>(clip.config.size()), 0, 1};
    H264Dec_Decode(e, &ps);
    for (const auto& u : clip.units) {
      AccessUnitRecord rec{nullptr, 0, u.data(), static_cast<uint32_t>(u.size()), 0, 0};
      // A unit is offered up to three times while the engine answers H264DEC_NO_PICTURE. The loop
      // stops at the first other answer or after the third call.
      for (int call = 0; call < 3 && H264Dec_Decode(e, &rec) == H264DEC_NO_PICTURE; ++call) {
      }
      pictures += info->presence;
      benchmark::DoNotOptimize(info->y);
    }
    H264Dec_Destroy(e);
  }
  // With kAvgIterations this reports pictures per iteration. If every unit yields a picture, that
  // is 60 per life.
  state.counters["pictures"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VideokitH264)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibavcodecH264(benchmark::State& state) {
  const Clip& clip = TheClip();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (clip.units.empty() || !codec) {
    state.SkipWithError("no clip or no H.264 decoder");
    return;
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  long pictures = 0;
  for (auto _ : state) {
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    ctx->extradata = static_cast<uint8_t*>(av_mallocz(clip.config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(clip.config.begin(), clip.config.end(), ctx->extradata);
    ctx->extradata_size = static_cast<int>(clip.config.size());
    // If the decoder will not open, the run is skipped and the timing loop ends, so no timed
    // iteration runs without a decoder.
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
      avcodec_free_context(&ctx);
      state.SkipWithError("cannot open the decoder");
      break;
    }
    for (const auto& u : clip.units) {
      // A packet of its own per unit, as the engine copies each unit it takes.
      if (av_new_packet(pkt, static_cast<int>(u.size())) < 0) break;
      std::copy(u.begin(), u.end(), pkt->data);
      avcodec_send_packet(ctx, pkt);
      av_packet_unref(pkt);
      // Frames are drained after each packet, one receive loop per send, so low delay lets
      // pictures come out unit by unit as on the engine side.
      while (avcodec_receive_frame(ctx, frame) == 0) {
        benchmark::DoNotOptimize(frame->data[0]);
        ++pictures;
        av_frame_unref(frame);
      }
    }
    avcodec_free_context(&ctx);
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  state.counters["pictures"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LibavcodecH264)->Unit(benchmark::kMillisecond)->UseRealTime();

// A ratio of 1/0.9, about 1.11: the engine's real time may be at most about 1.11 times
// libavcodec's.
VARN_BENCH_PAIR("BM_VideokitH264/real_time", "BM_LibavcodecH264/real_time", 1.0 / 0.9);

}  // namespace
