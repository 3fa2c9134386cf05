// The video decoder filters turning 100-frame clips (ffmpeg-made, a key frame every 25 frames)
// into RGB565 pictures of a 480 x 800 canvas without scaling (see Shape): every access unit through the filter's Transform (decode, conversion and the vertical mirror into
// the output sample), against libavcodec and libswscale in this process doing the same decode, turn
// and conversion. One thread each: the filter decodes on the streaming thread. Each iteration is one
// whole life of either side (decoder and converter made and freed); the pictures they write into are
// made once, and each side's first life in the process is untimed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "decoder_filter.h"
#include "h264_decoder_impl.h"
#include "mpeg4_decoder_impl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// The canvas: the handset's 480 x 800 display.
constexpr int kWidth = 480, kHeight = 800, kFrames = 100, kKeyInterval = 25;
constexpr LONG kPictureBytes = kWidth * kHeight * 2;

// The two ways a clip fills the canvas (the benchmarks' argument): a 480 x 800 clip at rotation
// 180 (converted as it stands), and an 800 x 480 clip at the handset's usual rotation of 90
// (turned a quarter onto the canvas). Neither is scaled.
// The peer turns a quarter the way ffmpeg does for a rotated stream: its transpose filter turns
// the decoded planes, and the format conversion runs on the turned picture.
struct Shape {
  int width, height, rotation;
};
constexpr Shape kShapes[] = {{480, 800, 180}, {800, 480, 90}};
constexpr GUID kVideoSubtype = {0xE436EB8E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

struct Clip {
  std::string path;
  std::vector<uint8_t> config;               // the decoder configuration (extradata)
  std::vector<std::vector<uint8_t>> units;   // one access unit per sample
  size_t largest = 0;
};

enum Codec { kH264, kMpeg4 };

const std::string& clipDir() { return varn_bench::scratchDir("videodecbench"); }

Clip makeClip(const std::string& file, const Shape& shape, const std::string& encoder) {
  Clip c;
  c.path = clipDir() + "/" + file;
  const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(shape.width) + "x" +
                           std::to_string(shape.height) + ":rate=25 -frames:v " + std::to_string(kFrames) +
                           " -pix_fmt yuv420p " + encoder + " '" + c.path + "'";
  if (std::system(make.c_str()) != 0) return c;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, c.path.c_str(), nullptr, nullptr) < 0) return c;
  avformat_find_stream_info(fmt, nullptr);
  const AVCodecParameters* par = fmt->streams[0]->codecpar;
  c.config.assign(par->extradata, par->extradata + par->extradata_size);
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == 0) {
      c.units.emplace_back(pkt->data, pkt->data + pkt->size);
      c.largest = std::max(c.largest, c.units.back().size());
    }
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&fmt);
  return c;
}

Clip makeClip(Codec codec, int shape) {
  const std::string keys = std::to_string(kKeyInterval), name = std::to_string(shape) + ".mp4";
  if (codec == kH264)
    return makeClip("h264_" + name, kShapes[shape],
                    "-c:v libx264 -profile:v baseline -bf 0 -x264-params keyint=" + keys + ":min-keyint=" + keys +
                        ":scenecut=0");
  return makeClip("mpeg4_" + name, kShapes[shape], "-c:v mpeg4 -g " + keys + " -bf 0 -q:v 4");
}

const Clip& theClip(Codec codec, int shape) {
  static const Clip clips[2][2] = {{makeClip(kH264, 0), makeClip(kH264, 1)}, {makeClip(kMpeg4, 0), makeClip(kMpeg4, 1)}};
  return clips[codec][shape];
}

void put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// The VIDEOINFOHEADER the source filter writes, followed by the decoder configuration: at a
// rotation of 90 or 270 its sizes are the canvas's (the picture turned), otherwise the stream's.
std::vector<uint8_t> videoFormat(const char* code, const Clip& clip, const Shape& shape, int32_t inputSize) {
  const bool turned = shape.rotation == 90 || shape.rotation == 270;
  const int32_t width = turned ? kWidth : shape.width, height = turned ? kHeight : shape.height;
  std::vector<uint8_t> b(88, 0);
  put32(&b[8], width);
  put32(&b[12], height);
  put32(&b[24], width);
  put32(&b[28], height);
  put32(&b[48], 40);
  put32(&b[52], width);
  put32(&b[56], height);
  b[60] = 1;
  b[62] = 8;
  std::memcpy(&b[64], code, 4);
  put32(&b[68], inputSize);
  b.insert(b.end(), clip.config.begin(), clip.config.end());
  return b;
}

void filterRun(benchmark::State& state, Codec codec) {
  const Shape& shape = kShapes[state.range(0)];
  const Clip& clip = theClip(codec, static_cast<int>(state.range(0)));
  if (clip.units.size() != static_cast<size_t>(kFrames) || clip.config.empty()) {
    state.SkipWithError("no clip (is ffmpeg installed?)");
    return;
  }
  const LONG bufferBytes = std::max(kPictureBytes, static_cast<LONG>(clip.largest));
  const std::vector<uint8_t> format = videoFormat(codec == kH264 ? "h264" : "mp4v", clip, shape, bufferBytes);
  CMediaType type;
  type.InitMediaType();
  type.SetType(&MEDIATYPE_Video);
  type.SetSubtype(&kVideoSubtype);
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetFormat(const_cast<BYTE*>(format.data()), static_cast<ULONG>(format.size()));
  const MvxFilterCanvas canvas{{0, 0, 0}, 0, 0, kWidth, kHeight, 0};
  // The samples' buffers belong to the graph's allocator, committed once for a playback and reused
  // for every picture: made once here, as the peer's target picture is, so that neither side
  // converts into memory the system has just handed out. Aligned as the filter asks (to a byte), so
  // the picture lies wherever the heap puts it, as in a graph.
  auto* allocator = new CMemAllocator("bench", nullptr, nullptr);
  allocator->NonDelegatingAddRef();
  ALLOCATOR_PROPERTIES want{2, bufferBytes, 1, 0}, got{};
  allocator->SetProperties(&want, &got);
  allocator->Commit();
  IMediaSample *input = nullptr, *output = nullptr;
  allocator->GetBuffer(&input, nullptr, nullptr, 0);
  allocator->GetBuffer(&output, nullptr, nullptr, 0);
  BYTE* in = nullptr;
  BYTE* out = nullptr;
  input->GetPointer(&in);
  output->GetPointer(&out);
  // One whole filter life: made, negotiated, started, every unit through Transform, released.
  auto pass = [&] {
    long shown = 0;
    CVideoDecoderFilter* filter =
        codec == kH264 ? new CVideoDecoderFilter(kH264DecoderFilterClass, new CH264DecoderImpl)
                       : new CVideoDecoderFilter(kMPEG4DecoderFilterClass, new CMPEG4DecoderImpl);
    filter->NonDelegatingAddRef();
    filter->Init(2, &canvas);
    filter->SetRotation(shape.rotation);
    if (filter->CheckInputType(&type) != S_OK || filter->StartStreaming() != S_OK) std::abort();
    for (const auto& unit : clip.units) {
      std::memcpy(in, unit.data(), unit.size());
      input->SetActualDataLength(static_cast<LONG>(unit.size()));
      const HRESULT hr = filter->Transform(input, output);
      if (hr != S_OK && hr != S_FALSE) std::abort();
      if (hr == S_OK && output->GetActualDataLength() == kPictureBytes) ++shown;
      benchmark::DoNotOptimize(out);
    }
    filter->StopStreaming();
    filter->NonDelegatingRelease();
    return shown;
  };
  // Untimed: the first engine made loads the video kit's library and the codec libraries behind
  // it, once per process, as the handset does before its first playback.
  pass();
  long pictures = 0;
  for (auto _ : state) pictures += pass();
  input->Release();
  output->Release();
  allocator->Decommit();
  allocator->NonDelegatingRelease();
  state.counters["pictures"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}

// A plane turned a quarter clockwise into a tightly packed h x w plane, in 8 x 8 blocks as the
// transpose filter goes, so reads and writes both stay within a few cache lines; the planes here
// are multiples of 8 on both sides.
void turnClockwise(const uint8_t* src, int srcStride, int w, int h, uint8_t* dst) {
  for (int by = 0; by < h; by += 8)
    for (int bx = 0; bx < w; bx += 8) {
      const uint8_t* in = src + static_cast<ptrdiff_t>(by) * srcStride + bx;
      uint8_t* out = dst + static_cast<size_t>(bx) * h + (h - 8 - by);
      for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) out[static_cast<size_t>(x) * h + (7 - y)] = in[y * srcStride + x];
    }
}

void libavRun(benchmark::State& state, Codec codec) {
  const Shape& shape = kShapes[state.range(0)];
  const Clip& clip = theClip(codec, static_cast<int>(state.range(0)));
  const AVCodec* decoder = avcodec_find_decoder(codec == kH264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG4);
  if (clip.units.empty() || !decoder) {
    state.SkipWithError("no clip or no decoder");
    return;
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<uint8_t> rgb(kPictureBytes);
  uint8_t* target[1] = {rgb.data()};
  const bool turned = shape.rotation == 90 || shape.rotation == 270;
  // The converted picture: the canvas's size when the planes are turned first.
  const int outWidth = turned ? shape.height : shape.width, outHeight = turned ? shape.width : shape.height;
  const int targetStride[1] = {outWidth * 2};
  std::vector<uint8_t> turnedPlanes(turned ? static_cast<size_t>(shape.width) * shape.height * 3 / 2 : 0);
  // One whole peer life, as the filter's: decoder and converter made, every unit decoded and
  // converted, both freed; the pictures shown, or -1 when the decoder cannot be opened.
  auto pass = [&]() -> long {
    long shown = 0;
    AVCodecContext* ctx = avcodec_alloc_context3(decoder);
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    ctx->extradata = static_cast<uint8_t*>(av_mallocz(clip.config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(clip.config.begin(), clip.config.end(), ctx->extradata);
    ctx->extradata_size = static_cast<int>(clip.config.size());
    if (avcodec_open2(ctx, decoder, nullptr) < 0) {
      avcodec_free_context(&ctx);
      return -1;
    }
    // The conversion ffmpeg's format filter sets up: bicubic flags, the same size.
    SwsContext* sws = sws_getContext(outWidth, outHeight, AV_PIX_FMT_YUV420P, outWidth, outHeight,
                                     AV_PIX_FMT_RGB565LE, SWS_BICUBIC, nullptr, nullptr, nullptr);
    auto drain = [&] {
      while (avcodec_receive_frame(ctx, frame) == 0) {
        if (turned) {
          uint8_t* planes[3];
          int strides[3];
          uint8_t* at = turnedPlanes.data();
          for (int i = 0; i < 3; ++i) {
            const int w = i ? shape.width / 2 : shape.width, h = i ? shape.height / 2 : shape.height;
            turnClockwise(frame->data[i], frame->linesize[i], w, h, at);
            planes[i] = at;
            strides[i] = h;
            at += static_cast<size_t>(w) * h;
          }
          sws_scale(sws, planes, strides, 0, outHeight, target, targetStride);
        } else {
          sws_scale(sws, frame->data, frame->linesize, 0, outHeight, target, targetStride);
        }
        benchmark::DoNotOptimize(rgb.data());
        ++shown;
        av_frame_unref(frame);
      }
    };
    for (const auto& u : clip.units) {
      if (av_new_packet(pkt, static_cast<int>(u.size())) < 0) break;
      std::copy(u.begin(), u.end(), pkt->data);
      avcodec_send_packet(ctx, pkt);
      av_packet_unref(pkt);
      drain();
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
    sws_freeContext(sws);
    avcodec_free_context(&ctx);
    return shown;
  };
  // Untimed, as the filter's first life: the codec's first opening in the process.
  long pictures = pass();
  if (pictures >= 0) {
    pictures = 0;
    for (auto _ : state) pictures += pass();
  } else {
    state.SkipWithError("cannot open the decoder");
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  state.counters["pictures"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}

void BM_H264Filter(benchmark::State& state) { filterRun(state, kH264); }
void BM_H264Libav(benchmark::State& state) { libavRun(state, kH264); }
void BM_Mpeg4Filter(benchmark::State& state) { filterRun(state, kMpeg4); }
void BM_Mpeg4Libav(benchmark::State& state) { libavRun(state, kMpeg4); }
BENCHMARK(BM_H264Filter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_H264Libav)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mpeg4Filter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mpeg4Libav)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The goal: each filter within 1.3 times libavcodec and libswscale doing the same decode and
// conversion in this process, either shape.
VARN_BENCH_PAIR("BM_H264Filter/0/real_time", "BM_H264Libav/0/real_time", 1.3);
VARN_BENCH_PAIR("BM_H264Filter/1/real_time", "BM_H264Libav/1/real_time", 1.3);
VARN_BENCH_PAIR("BM_Mpeg4Filter/0/real_time", "BM_Mpeg4Libav/0/real_time", 1.3);
VARN_BENCH_PAIR("BM_Mpeg4Filter/1/real_time", "BM_Mpeg4Libav/1/real_time", 1.3);

}  // namespace
