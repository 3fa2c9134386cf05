// The MPEG-4 and H.264 video decoder filters: negotiation and argument tables of both
// implementations, and ffmpeg-made streams played through the installed libraries in a handset
// DirectShow graph from a test source pin into the system video renderer, every frame the
// renderer logs compared with the converter model's picture of ffmpeg's decode of that frame
// (or black before the first key frame after a start or a discontinuity).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "decoder_filter.h"
#include "h264_decoder_impl.h"
#include "handset_testkit.h"
#include "mpeg4_decoder_impl.h"
#include "screen_image.h"
#include "unit_source.h"
#include "windows.h"

extern "C" {
#include <libavformat/avformat.h>
}

using decoder_test::UnitGraph;
using decoder_test::UnitSource;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int kWidth = 120, kHeight = 160;  // the display's picture: the fixtures' expected size
constexpr uint32_t kPictureBytes = kWidth * kHeight * 2;
constexpr int kKeyInterval = 8;
constexpr int kShotX = 40, kShotY = 100;  // where the video window sits on the screen
constexpr GUID kVideoSubtype = {0xE436EB8E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

std::string fixture(const std::string& name) { return std::string(VIDEO_FIXTURE_DIR) + "/" + name; }

struct Stream {
  Bytes config;             // the decoder configuration behind the format header
  std::vector<Bytes> units;  // one access unit per sample
  std::vector<Bytes> expected;  // per unit, the picture ffmpeg's decode gives at the display
};

Stream loadStream(const std::string& name) {
  Stream s;
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, fixture(name).c_str(), nullptr, nullptr) < 0) return s;
  avformat_find_stream_info(ctx, nullptr);
  const AVCodecParameters* par = ctx->streams[0]->codecpar;
  s.config.assign(par->extradata, par->extradata + par->extradata_size);
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(ctx, packet) >= 0) {
    s.units.emplace_back(packet->data, packet->data + packet->size);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&ctx);
  std::ifstream in(fixture(name + ".rgb565"), std::ios::binary);
  Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 0; at + kPictureBytes <= all.size(); at += kPictureBytes)
    s.expected.emplace_back(all.begin() + at, all.begin() + at + kPictureBytes);
  return s;
}

void put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// A VIDEOINFOHEADER as the source filter writes it, followed by the configuration.
Bytes videoFormat(const char* code, const Bytes& config, int width = kWidth, int height = kHeight,
                  int32_t inputSize = 65535) {
  Bytes b(88, 0);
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
  b.insert(b.end(), config.begin(), config.end());
  return b;
}

CMediaType videoType(const Bytes& format) {
  CMediaType t;
  t.InitMediaType();
  t.SetType(&MEDIATYPE_Video);
  t.SetSubtype(&kVideoSubtype);
  t.SetFormatType(&FORMAT_VideoInfo);
  t.SetFormat(const_cast<BYTE*>(format.data()), static_cast<ULONG>(format.size()));
  return t;
}

uint32_t crc32(const uint8_t* data, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// ---- The implementations' negotiation ----

struct Codec {
  const char* name;
  std::unique_ptr<CVideoCodecImpl> (*make)();
  const char* accepted[3];
  const char* refused[2];
};

const Codec kCodecs[] = {
    {"MPEG4", [] { return std::unique_ptr<CVideoCodecImpl>(new CMPEG4DecoderImpl); }, {"mp4v"}, {"MP4V", "h264"}},
    {"H264", [] { return std::unique_ptr<CVideoCodecImpl>(new CH264DecoderImpl); }, {"h264", "x264", "s264"},
     {"H264", "mp4v"}},
};

void PrintTo(const Codec& c, std::ostream* os) { *os << c.name; }

class VideoNegotiation : public ::testing::TestWithParam<Codec> {};

}  // namespace

TEST_P(VideoNegotiation, FormatsCodesAndSizes) {
  const Codec& c = GetParam();
  auto impl = c.make();
  const Bytes config = {0, 0, 1, 0xB0};
  const Bytes format = videoFormat(c.accepted[0], config, 240, 400, 9000);

  // Nothing kept yet: no check, no output block (length 0).
  uint32_t length = 7;
  EXPECT_EQ(impl->CheckMediaFormat(&MEDIASUBTYPE_RGB565, format.data(), 92), E_POINTER);
  EXPECT_EQ(impl->GetOutputFormat(0, nullptr, &length), S_OK);
  EXPECT_EQ(length, 0u);

  // The header alone carries no configuration.
  Bytes bare(format.begin(), format.begin() + 88);
  EXPECT_EQ(impl->SetInputFormat(bare.data(), 88), E_FAIL);
  EXPECT_EQ(impl->SetInputFormat(nullptr, 92), E_POINTER);
  // A size that is no picture builds no output block.
  Bytes flat = videoFormat(c.accepted[0], config, 240, 0);
  EXPECT_EQ(impl->SetInputFormat(flat.data(), static_cast<uint32_t>(flat.size())), E_FAIL);

  ASSERT_EQ(impl->SetInputFormat(format.data(), static_cast<uint32_t>(format.size())), S_OK);
  EXPECT_EQ(impl->GetInputBufferSize(), 9000u);
  EXPECT_EQ(impl->GetOutputBufferSize(), 240u * 400 * 2);
  for (const char* code : c.accepted) {
    if (!code) continue;
    Bytes f = videoFormat(code, config);
    EXPECT_EQ(impl->CheckMediaFormat(&MEDIASUBTYPE_RGB565, f.data(), static_cast<uint32_t>(f.size())), S_OK) << code;
  }
  for (const char* code : c.refused) {
    Bytes f = videoFormat(code, config);
    EXPECT_EQ(impl->CheckMediaFormat(&MEDIASUBTYPE_RGB565, f.data(), static_cast<uint32_t>(f.size())),
              kDecoderNotFound)
        << code;
  }
  EXPECT_EQ(impl->CheckMediaFormat(&MEDIASUBTYPE_PCM, format.data(), static_cast<uint32_t>(format.size())),
            kDecoderNotFound);
  EXPECT_EQ(impl->CheckMediaFormat(&MEDIASUBTYPE_RGB565, format.data(), 87), E_INVALIDARG);
  EXPECT_EQ(impl->CheckMediaFormat(&MEDIASUBTYPE_RGB565, nullptr, 92), E_POINTER);

  // The output block: the header with 16 bits, bit fields, the picture's bytes and the masks.
  length = 0;
  EXPECT_EQ(impl->GetOutputFormat(1, nullptr, &length), S_OK);
  EXPECT_EQ(length, 100u);
  Bytes block(100, 0xEE);
  length = 100;
  EXPECT_EQ(impl->GetOutputFormat(1, block.data(), &length), E_INVALIDARG);
  length = 99;
  EXPECT_EQ(impl->GetOutputFormat(0, block.data(), &length), E_OUTOFMEMORY);
  EXPECT_EQ(impl->GetOutputFormat(0, block.data(), nullptr), E_POINTER);
  length = 100;
  ASSERT_EQ(impl->GetOutputFormat(0, block.data(), &length), S_OK);
  EXPECT_EQ(0, std::memcmp(block.data(), format.data(), 62));
  auto field = [&block](size_t at) {
    int32_t v;
    std::memcpy(&v, &block[at], 4);
    return v;
  };
  EXPECT_EQ(block[62] | block[63] << 8, 16);
  EXPECT_EQ(field(64), 3);  // BI_BITFIELDS
  EXPECT_EQ(field(68), 240 * 400 * 2);
  EXPECT_EQ(0, std::memcmp(block.data() + 72, format.data() + 72, 16));
  EXPECT_EQ(field(88), 0xF800);
  EXPECT_EQ(field(92), 0x07E0);
  EXPECT_EQ(field(96), 0x001F);

  EXPECT_TRUE(IsEqualGUID(impl->GetInputFormatType(), FORMAT_VideoInfo));
  EXPECT_TRUE(IsEqualGUID(impl->GetOutputMajorType(), MEDIATYPE_Video));
  EXPECT_TRUE(IsEqualGUID(impl->GetOutputSubtype(), MEDIASUBTYPE_RGB565));
  EXPECT_TRUE(IsEqualGUID(impl->GetOutputFormatType(), FORMAT_VideoInfo));
}

TEST_P(VideoNegotiation, DecodeRefusesBadArguments) {
  auto impl = GetParam().make();
  Bytes format = videoFormat(GetParam().accepted[0], {0, 0, 1, 0xB0}, kWidth, kHeight, 100);
  ASSERT_EQ(impl->SetInputFormat(format.data(), static_cast<uint32_t>(format.size())), S_OK);
  Bytes in(101, 1), out(kPictureBytes);
  uint32_t length = kPictureBytes, small = kPictureBytes - 1;
  EXPECT_EQ(impl->Decode(in.data(), 10, out.data(), &length, nullptr), E_HANDLE);  // not initialised
  EXPECT_EQ(impl->Decode(nullptr, 10, out.data(), &length, nullptr), E_INVALIDARG);
  EXPECT_EQ(impl->Decode(in.data(), 0, out.data(), &length, nullptr), E_INVALIDARG);
  EXPECT_EQ(impl->Decode(in.data(), 101, out.data(), &length, nullptr), E_INVALIDARG);
  EXPECT_EQ(impl->Decode(in.data(), 10, nullptr, &length, nullptr), E_INVALIDARG);
  EXPECT_EQ(impl->Decode(in.data(), 10, out.data(), nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(impl->Decode(in.data(), 10, out.data(), &small, nullptr), E_INVALIDARG);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoNegotiation, ::testing::ValuesIn(kCodecs),
                         [](const ::testing::TestParamInfo<Codec>& i) { return std::string(i.param.name); });

TEST(VideoOrientation, RotationsGiveTheConverterOrientations) {
  const int table[][2] = {{0, 3}, {90, 2}, {180, 0}, {270, 1}, {45, 0}, {-90, 0}};
  for (const auto& row : table) EXPECT_EQ(CVideoCodecImpl::Orientation(row[0]), row[1]) << row[0];
}

// A canvas larger than the negotiated picture: the picture is converted to the negotiated size
// and nothing is written past the negotiated buffer.
TEST(VideoPictureSize, ALargerCanvasConvertsToTheNegotiatedSize) {
  Stream s = loadStream("h264.mp4");
  ASSERT_GE(s.units.size(), 3u);
  CH264DecoderImpl impl;
  Bytes format = videoFormat("h264", s.config);
  ASSERT_EQ(impl.SetInputFormat(format.data(), static_cast<uint32_t>(format.size())), S_OK);
  impl.SetPictureSize(240, 400);
  impl.SetRotation(90);
  ASSERT_EQ(impl.Initialize(), S_OK);
  for (size_t i = 0; i < 3; ++i) {
    Bytes out(kPictureBytes + 4096, 0xA5);
    uint32_t length = kPictureBytes;
    int32_t key = -1;
    ASSERT_EQ(impl.Decode(s.units[i].data(), static_cast<uint32_t>(s.units[i].size()), out.data(), &length, &key),
              S_OK);
    EXPECT_EQ(length, kPictureBytes);
    EXPECT_EQ(key, i == 0 ? 1 : 0);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + kPictureBytes, s.expected[i].begin())) << "frame " << i;
    for (size_t b = kPictureBytes; b < out.size(); ++b) ASSERT_EQ(out[b], 0xA5) << "written past the buffer";
  }
}

// ---- Engine calls and kept converters ----

// The engines' decode operations, counted on their way to the video kit: this program's own
// definitions stand before the kit's, which they call.
namespace {

std::atomic<int> g_h264Calls{0}, g_mpeg4Calls{0};

template <typename Fn>
Fn kitOperation(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" uint32_t H264Dec_Decode(void* instance, AccessUnitRecord* record) {
  static const auto kit = kitOperation<uint32_t (*)(void*, AccessUnitRecord*)>("H264Dec_Decode");
  ++g_h264Calls;
  return kit ? kit(instance, record) : uint32_t{H264DEC_ERR_ARGUMENT};
}

extern "C" uint32_t Mp4vDec_Decode(void* instance, AccessUnitRecord* record) {
  static const auto kit = kitOperation<uint32_t (*)(void*, AccessUnitRecord*)>("Mp4vDec_Decode");
  ++g_mpeg4Calls;
  return kit ? kit(instance, record) : uint32_t{MP4VDEC_ERR_ARGUMENT};
}

namespace {

// The sequence and picture parameter sets of an avcC configuration as one sample, each behind a
// four-byte length as the stream's samples carry their units; empty when the record is cut short.
Bytes parameterSetSample(const Bytes& avcc) {
  Bytes sample;
  size_t at = 5;
  for (int kind = 0; kind < 2; ++kind) {
    if (at >= avcc.size()) return {};
    const int count = kind == 0 ? (avcc[at] & 0x1F) : avcc[at];
    ++at;
    for (int i = 0; i < count; ++i) {
      if (at + 2 > avcc.size()) return {};
      const size_t n = size_t(avcc[at]) << 8 | avcc[at + 1];
      at += 2;
      if (at + n > avcc.size()) return {};
      const uint8_t length[4] = {0, 0, uint8_t(n >> 8), uint8_t(n)};
      sample.insert(sample.end(), length, length + 4);
      sample.insert(sample.end(), avcc.begin() + at, avcc.begin() + at + n);
      at += n;
    }
  }
  return sample;
}

// Decodes one unit into a buffer that starts out 0xA5 everywhere.
struct Shown {
  HRESULT hr;
  Bytes picture;
  int calls;
};

Shown decodeUnit(CVideoCodecImpl& impl, const Bytes& unit, const std::atomic<int>& calls) {
  Shown shown{E_FAIL, Bytes(kPictureBytes, 0xA5), 0};
  uint32_t length = kPictureBytes;
  int32_t key = -1;
  const int before = calls;
  shown.hr = impl.Decode(unit.data(), static_cast<uint32_t>(unit.size()), shown.picture.data(), &length, &key);
  shown.calls = calls - before;
  return shown;
}

std::unique_ptr<CVideoCodecImpl> startedDecoder(bool h264, const Bytes& config) {
  std::unique_ptr<CVideoCodecImpl> impl(h264 ? static_cast<CVideoCodecImpl*>(new CH264DecoderImpl)
                                             : new CMPEG4DecoderImpl);
  const Bytes format = videoFormat(h264 ? "h264" : "mp4v", config);
  if (impl->SetInputFormat(format.data(), static_cast<uint32_t>(format.size())) != S_OK) return nullptr;
  impl->SetPictureSize(kWidth, kHeight);
  impl->SetRotation(90);
  if (impl->Initialize() != S_OK) return nullptr;
  return impl;
}

}  // namespace

// The MPEG-4 decoder calls its engine twice a sample (the second call collects the picture the
// first one took). The H.264 decoder calls once when the first call yields a picture, and offers
// a sample that yields none (parameter sets alone: status 2) three times, then writes zeros over
// the whole output buffer.
TEST(VideoEngineCalls, EachDecoderCallsItsEngineAsOften) {
  Stream mpeg4 = loadStream("mpeg4.mp4");
  ASSERT_GE(mpeg4.units.size(), 2u);
  auto decoder = startedDecoder(false, mpeg4.config);
  ASSERT_TRUE(decoder);
  for (size_t i = 0; i < 2; ++i) {
    Shown shown = decodeUnit(*decoder, mpeg4.units[i], g_mpeg4Calls);
    EXPECT_EQ(shown.hr, S_OK);
    EXPECT_EQ(shown.calls, 2) << "MPEG-4 unit " << i;
    EXPECT_TRUE(shown.picture == mpeg4.expected[i]) << "MPEG-4 unit " << i;
  }

  Stream h264 = loadStream("h264.mp4");
  ASSERT_GE(h264.units.size(), 2u);
  ASSERT_EQ((h264.config.at(4) & 3) + 1, 4);  // four-byte unit lengths
  const Bytes parameterSets = parameterSetSample(h264.config);
  ASSERT_FALSE(parameterSets.empty());
  decoder = startedDecoder(true, h264.config);
  ASSERT_TRUE(decoder);
  const Bytes zeros(kPictureBytes, 0);
  const struct {
    const Bytes* unit;
    int calls;
    const Bytes* picture;
  } steps[] = {{&h264.units[0], 1, &h264.expected[0]},
               {&parameterSets, CH264DecoderImpl::kMaxDecodeCalls, &zeros},
               {&h264.units[1], 1, &h264.expected[1]}};
  for (const auto& step : steps) {
    Shown shown = decodeUnit(*decoder, *step.unit, g_h264Calls);
    EXPECT_EQ(shown.hr, S_OK);
    EXPECT_EQ(shown.calls, step.calls) << "H.264 step " << (&step - steps);
    EXPECT_TRUE(shown.picture == *step.picture) << "H.264 step " << (&step - steps);
  }
}

// A stream whose picture size changes at a key frame (the new configuration inside the sample):
// every picture on either side of the change is the model's picture of ffmpeg's decode, the
// turning converter planned again for the new size only, the mirroring one kept; a rotation
// changed mid-stream plans the turn again, and turning back gives the model's picture again.
TEST(VideoConverters, ASizeChangeMidStreamKeepsThePicturesRight) {
  for (const bool h264 : {true, false}) {
    SCOPED_TRACE(h264 ? "H.264" : "MPEG-4");
    const std::string name = h264 ? "h264" : "mpeg4";
    Stream large = loadStream(name + ".mp4"), small = loadStream(name + "_small.mp4");
    ASSERT_GE(large.units.size(), 10u);
    ASSERT_EQ(small.units.size(), 6u);
    ASSERT_EQ(small.expected.size(), small.units.size());
    auto decoder = startedDecoder(h264, large.config);
    ASSERT_TRUE(decoder);
    const std::atomic<int>& calls = h264 ? g_h264Calls : g_mpeg4Calls;
    for (size_t i = 0; i < 10; ++i) {
      Shown shown = decodeUnit(*decoder, large.units[i], calls);
      ASSERT_EQ(shown.hr, S_OK);
      EXPECT_TRUE(shown.picture == large.expected[i]) << "unit " << i;
    }
    EXPECT_EQ(decoder->ConverterPlans(), 2u);

    Bytes changed = h264 ? parameterSetSample(small.config) : small.config;
    changed.insert(changed.end(), small.units[0].begin(), small.units[0].end());
    for (size_t i = 0; i < small.units.size(); ++i) {
      if (i == 3) decoder->SetRotation(270);
      if (i == 4) decoder->SetRotation(90);
      Shown shown = decodeUnit(*decoder, i == 0 ? changed : small.units[i], calls);
      ASSERT_EQ(shown.hr, S_OK);
      EXPECT_EQ(shown.picture == small.expected[i], i != 3) << "unit " << i << " after the change";
    }
    EXPECT_EQ(decoder->ConverterPlans(), 5u);
  }
}

// A picture that fills the output without scaling, at any of the four rotations, is converted,
// turned and mirrored in one pass, and every output is the picture the two passes (the turn,
// then the vertical mirror) give of the engine's decode.
TEST(VideoConverters, PicturesInOnePassAreTheTwoPassesPictures) {
  Stream s = loadStream("h264.mp4");
  ASSERT_GE(s.units.size(), 10u);
  void* engine = H264Dec_Create();
  ASSERT_NE(engine, nullptr);
  DecodedPictureInfo* info = nullptr;
  ASSERT_EQ(H264Dec_GetOption(engine, H264DEC_OPT_PICTURE_INFO, &info), uint32_t{H264DEC_OK});
  AccessUnitRecord config{nullptr, 0, s.config.data(), static_cast<uint32_t>(s.config.size()), 0, 1};
  H264Dec_Decode(engine, &config);
  // Each rotation, turned or not, without scaling.
  const int rotations[4] = {180, 0, 90, 270};
  std::unique_ptr<CVideoCodecImpl> decoders[4];
  for (size_t i = 0; i < 10; ++i) {
    AccessUnitRecord unit{nullptr, 0, s.units[i].data(), static_cast<uint32_t>(s.units[i].size()), 0, 0};
    for (int call = 0; call < 3 && H264Dec_Decode(engine, &unit) == H264DEC_NO_PICTURE; ++call) {
    }
    ASSERT_EQ(info->presence, 1u);
    for (int r = 0; r < 4; ++r) {
      const bool quarter = rotations[r] == 90 || rotations[r] == 270;
      const int width = static_cast<int>(quarter ? info->height : info->width);
      const int height = static_cast<int>(quarter ? info->width : info->height);
      SCOPED_TRACE(rotations[r]);
      std::unique_ptr<CVideoCodecImpl>& decoder = decoders[r];
      if (!decoder) {
        // The output at the stream's own size, turned.
        decoder.reset(new CH264DecoderImpl);
        const Bytes format = videoFormat("h264", s.config, width, height);
        ASSERT_EQ(decoder->SetInputFormat(format.data(), static_cast<uint32_t>(format.size())), S_OK);
        decoder->SetPictureSize(width, height);
        decoder->SetRotation(rotations[r]);
        ASSERT_EQ(decoder->Initialize(), S_OK);
      }
      Bytes turned(size_t(width) * height * 2), expected(turned.size());
      const ImgConvDescriptor source{15, info->width, info->height, 0};
      const ImgConvDescriptor picture{5, uint32_t(width), uint32_t(height), 0};
      const ImgConvBuffer yuv{info->y, int32_t(info->lumaStride), info->u, int32_t(info->chromaStride),
                              info->v, int32_t(info->chromaStride)};
      const ImgConvBuffer middle{turned.data(), width * 2, nullptr, 0, nullptr, 0};
      const ImgConvBuffer last{expected.data(), width * 2, nullptr, 0, nullptr, 0};
      ImgConvHandle *turn = nullptr, *mirror = nullptr;
      const ImgConvOptions turning{1, CVideoCodecImpl::Orientation(rotations[r]), 3, 0, 0, 0, 0};
      const ImgConvOptions mirroring{1, 5, 3, 0, 0, 0, 0};
      ASSERT_EQ(ImgConv_Create(&source, &picture, &turning, &turn), 0);
      ASSERT_EQ(ImgConv_Create(&picture, &picture, &mirroring, &mirror), 0);
      EXPECT_EQ(ImgConv_Convert(turn, &yuv, &middle), 0);
      EXPECT_EQ(ImgConv_Convert(mirror, &middle, &last), 0);
      ImgConv_Destroy(turn);
      ImgConv_Destroy(mirror);

      Bytes shown(expected.size(), 0xA5);
      uint32_t length = static_cast<uint32_t>(shown.size());
      int32_t key = -1;
      ASSERT_EQ(decoder->Decode(s.units[i].data(), static_cast<uint32_t>(s.units[i].size()), shown.data(), &length,
                                &key), S_OK);
      ASSERT_EQ(length, shown.size());
      EXPECT_TRUE(shown == expected) << "unit " << i;
    }
  }
  for (auto& decoder : decoders) EXPECT_EQ(decoder->ConverterPlans(), 1u) << "one converter, planned once";
  H264Dec_Destroy(engine);
}

// ---- Streams through the installed libraries ----

namespace {

struct Playback {
  const char* name;
  const char* library;
  const char* stream;
  const char* code;
  size_t first;           // the first unit fed
  size_t gap;             // a unit marked as a discontinuity (0: none)
  bool headerUnit;        // a unit without a picture goes in after the fifth
};

void PrintTo(const Playback& p, std::ostream* os) { *os << p.name; }

class VideoDecoderPlayback : public ::testing::TestWithParam<Playback> {};

// Frame numbers and checksums of the video renderer's log.
std::vector<uint32_t> loggedFrames(const std::string& root) {
  std::vector<uint32_t> crcs;
  std::istringstream log(hs_test::readFile(root + "/" HS_VIDEO_RENDERER_LOG));
  unsigned long frame = 0;
  long long time = 0;
  std::string crc;
  while (log >> frame >> time >> crc) crcs.push_back(static_cast<uint32_t>(std::stoul(crc, nullptr, 16)));
  return crcs;
}

}  // namespace

TEST_P(VideoDecoderPlayback, RendersTheModelPicturesOfFfmpegsDecode) {
  const Playback& c = GetParam();
  std::string root = hs_test::makeRoot();
  Stream s = loadStream(c.stream);
  ASSERT_EQ(s.units.size(), 20u);
  ASSERT_EQ(s.expected.size(), s.units.size());
  // A short-header stream has no configuration of its own: its first picture stands in, and
  // the engine shows the first picture of the joined unit.
  Bytes config = s.config.empty() ? s.units[0] : s.config;

  // What goes in, and the picture each delivered sample must show.
  std::vector<Bytes> units;
  std::vector<uint32_t> expected;
  const Bytes black(kPictureBytes, 0);
  bool open = false;
  for (size_t i = c.first; i < s.units.size(); ++i) {
    if (i == c.gap) open = false;
    if (i % kKeyInterval == 0) open = true;
    units.push_back(s.units[i]);
    const Bytes& shown = open ? s.expected[i] : black;
    expected.push_back(crc32(shown.data(), shown.size()));
    if (c.headerUnit && units.size() == 5) units.push_back(config);  // yields no picture: nothing sent
  }
  std::vector<size_t> breaks;
  if (c.gap) breaks.push_back(c.gap - c.first);

  HMODULE module = LoadLibraryW((u"\\VARN\\lib\\" + std::u16string(c.library, c.library + std::strlen(c.library))).c_str());
  ASSERT_NE(module, nullptr);
  auto create = reinterpret_cast<PFN_CreateMvxFilter>(GetProcAddress(module, MVX_CREATE_FILTER_EXPORT));
  ASSERT_NE(create, nullptr);
  IMvxFilter* made = nullptr;
  ASSERT_EQ(create(&made), S_OK);
  auto* decoder = static_cast<IMvxVideoDecoderFilter*>(made);
  MvxFilterCanvas canvas{{0, 0, 0}, 0, 0, kWidth, kHeight, 0};
  decoder->Init(2, &canvas);
  decoder->SetRotation(90);
  IBaseFilter* base = nullptr;
  ASSERT_EQ(decoder->QueryInterfaceX(IID_IBaseFilter, reinterpret_cast<void**>(&base)), S_OK);

  auto* source = new UnitSource(videoType(videoFormat(c.code, config)), units, 400000, breaks);
  source->NonDelegatingAddRef();
  UnitGraph graph;
  ASSERT_EQ(graph.Build(source, base, u"Video", decoder->GetInputPin(), decoder->GetOutputPin()), S_OK);
  // The video window inside a full-screen owner, at its picture's size.
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Owner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"Owner", u"", WS_VISIBLE, 0, 0, 480, 800, nullptr, nullptr, nullptr, nullptr);
  IVideoWindow* window = nullptr;
  ASSERT_EQ(graph.graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
  ASSERT_EQ(window->put_Owner(reinterpret_cast<OAHWND>(owner)), S_OK);
  ASSERT_EQ(window->SetWindowPosition(kShotX, kShotY, kWidth, kHeight), S_OK);
  EXPECT_EQ(graph.RunToEnd(20000), EC_COMPLETE);

  std::vector<uint32_t> shown = loggedFrames(root);
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i], expected[i]) << "frame " << i << " (unit " << c.first + i << ")";

  // The screen shows the last picture upright (the output rows go bottom-up): each pixel the
  // RGB565 pixel of the model's picture, whatever way the screen widens it to 8 bits a channel.
  std::string shot = root + "/shot.png";
  ASSERT_EQ(hs_test::ctl("screenshot '" + shot + "'"), 0);
  hs_test::RgbImage png;
  ASSERT_TRUE(hs_test::readPng(shot, png));
  ASSERT_GE(png.width, kShotX + kWidth);
  ASSERT_GE(png.height, kShotY + kHeight);
  const Bytes& last = s.expected.back();
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* at = &last[((kHeight - 1 - y) * kWidth + x) * 2];
      const unsigned pixel = at[0] | at[1] << 8;
      const uint8_t* seen = &png.rgb[((kShotY + y) * png.width + kShotX + x) * 3];
      wrong += (seen[0] >> 3) != (pixel >> 11) || (seen[1] >> 2) != ((pixel >> 5) & 0x3F) ||
               (seen[2] >> 3) != (pixel & 0x1F);
    }
  EXPECT_EQ(wrong, 0);
  window->put_Owner(0);
  window->Release();
  DestroyWindow(owner);

  graph.Release();
  source->Release();
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, VideoDecoderPlayback,
    ::testing::Values(Playback{"H264", "gmvx_h264decf.dll", "h264.mp4", "h264", 0, 0, false},
                      Playback{"H264_StartsAfterAKeyFrame", "gmvx_h264decf.dll", "h264.mp4", "x264", 3, 0, false},
                      Playback{"H264_Discontinuity", "gmvx_h264decf.dll", "h264.mp4", "s264", 0, 10, false},
                      Playback{"MPEG4", "gmvx_mpeg4decf.dll", "mpeg4.mp4", "mp4v", 0, 0, false},
                      Playback{"MPEG4_StartsAfterAKeyFrameWithADiscontinuity", "gmvx_mpeg4decf.dll", "mpeg4.mp4",
                               "mp4v", 3, 11, false},
                      Playback{"MPEG4_UnitWithoutPicture", "gmvx_mpeg4decf.dll", "mpeg4.mp4", "mp4v", 0, 0, true},
                      Playback{"ShortHeader", "gmvx_mpeg4decf.dll", "h263.h263", "mp4v", 0, 0, false}),
    [](const ::testing::TestParamInfo<Playback>& i) { return std::string(i.param.name); });
