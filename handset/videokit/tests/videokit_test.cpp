// The video kit's engines driven through their operations only, against
// clips made by ffmpeg from its test sources and ffmpeg's own decoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "videokit.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;

// One encoded clip. config is the container's codec extradata, left empty when there is none.
// units holds stream 0's packets in order, and width and height are as ffprobe reports them.
struct Clip {
  std::vector<uint8_t> config;
  std::vector<std::vector<uint8_t>> units;
  std::vector<uint8_t> frames;  // ffmpeg's yuv420p decoding, frame after frame
  uint32_t width = 0, height = 0;
};

// Every clip goes to one folder per run, removed when the run ends.
class WorkDirCleanup : public ::testing::Environment {
 public:
  void TearDown() override;
};

fs::path WorkDir() {
  // The folder is named after the process id so parallel test runs do not share files. Creating it
  // on every call makes sure it exists for any clip.
  fs::path dir = fs::temp_directory_path() / ("videokit_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

void WorkDirCleanup::TearDown() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing during teardown.
  fs::remove_all(WorkDir(), ec);
}

// Registering during static initialization installs the cleanup before the tests run; googletest
// takes ownership of the environment object.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new WorkDirCleanup);

// Encodes a second of the test pattern, decodes it with ffmpeg to raw 4:2:0
// frames, asks ffprobe for the size and reads the access units back.
Clip MakeClip(const std::string& name, const std::string& size, const std::string& codec) {
  // Both files sit in the per-run folder under the clip's name; the raw decode adds .yuv.
  fs::path file = WorkDir() / name;
  fs::path raw = WorkDir() / (name + ".yuv");
  Clip clip;
  // testsrc at 10 frames per second for one second gives 10 pictures. size looks like 176x144, and
  // codec holds the encoder options.
  std::string make = "ffmpeg -v error -y -f lavfi -i testsrc=size=" + size +
                     ":rate=10:duration=1 -pix_fmt yuv420p " + codec + " '" + file.string() + "'";
  // A failing step returns the clip as filled so far; the test's asserts on units and width catch
  // it.
  if (std::system(make.c_str()) != 0) return clip;
  std::string decode = "ffmpeg -v error -y -i '" + file.string() +
                       "' -f rawvideo -pix_fmt yuv420p '" + raw.string() + "'";
  if (std::system(decode.c_str()) != 0) return clip;
  std::ifstream in(raw, std::ios::binary);
  clip.frames.assign(std::istreambuf_iterator<char>(in), {});
  std::string probe;
  hs_test::run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                          "-of csv=p=0 '" + file.string() + "'", &probe);
  // ffprobe prints width,height, for example 176,144.
  std::sscanf(probe.c_str(), "%u,%u", &clip.width, &clip.height);

  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, file.c_str(), nullptr, nullptr) < 0) return clip;
  avformat_find_stream_info(fmt, nullptr);
  AVCodecParameters* par = fmt->streams[0]->codecpar;
  // extradata is copied only when present. Otherwise config stays empty and the header-only checks
  // are skipped.
  if (par->extradata) clip.config.assign(par->extradata, par->extradata + par->extradata_size);
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(fmt, pkt) >= 0) {
    // Only packets of stream 0 are kept, each as one access unit.
    if (pkt->stream_index == 0) clip.units.emplace_back(pkt->data, pkt->data + pkt->size);
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&fmt);
  return clip;
}

// The planes the info describes, packed as ffmpeg's rawvideo writes them.
std::vector<uint8_t> Packed(const DecodedPictureInfo& info) {
  // Strips row padding so the picture compares byte for byte with the raw file. At 100x60 that is
  // 6000 luma bytes, then 50x30 = 1500 bytes for each chroma plane, 9000 in all, matching
  // frameBytes in the test.
  std::vector<uint8_t> out;
  auto plane = [&out](const uint8_t* p, uint32_t stride, uint32_t w, uint32_t h) {
    for (uint32_t row = 0; row < h; ++row) out.insert(out.end(), p + row * stride, p + row * stride + w);
  };
  plane(info.y, info.lumaStride, info.width, info.height);
  plane(info.u, info.chromaStride, (info.width + 1) / 2, (info.height + 1) / 2);
  plane(info.v, info.chromaStride, (info.width + 1) / 2, (info.height + 1) / 2);
  return out;
}

// Pairs an engine's operations. failFrom is the lowest status the tests count as a failure: 4096
// for MPEG-4, 3000 for H.264.
struct Ops {
  bool h264;
  void* (*create)();
  uint32_t (*decode)(void*, AccessUnitRecord*);
  uint32_t (*destroy)(void*);
  uint32_t failFrom;
};

const Ops kMpeg4{false, Mp4vDec_Create, Mp4vDec_Decode, Mp4vDec_Destroy, 4096};
const Ops kH264{true, H264Dec_Create, H264Dec_Decode, H264Dec_Destroy, 3000};

// Sets low delay first for H.264, then asks the engine for its picture info pointer, which stays
// valid until destroy.
DecodedPictureInfo* StartEngine(const Ops& ops, void* e) {
  DecodedPictureInfo* info = nullptr;
  if (ops.h264) {
    uint32_t one = 1;
    EXPECT_EQ(H264Dec_SetOption(e, H264DEC_OPT_LOW_DELAY, &one), 0u);
    EXPECT_EQ(H264Dec_GetOption(e, H264DEC_OPT_PICTURE_INFO, &info), 0u);
  } else {
    EXPECT_EQ(Mp4vDec_Control(e, MP4VDEC_CTL_KEEP_PICTURES, &info), 0u);
  }
  return info;
}

// Returns the status; on success wh holds width and height.
uint32_t SizeOf(const Ops& ops, void* e, uint32_t* wh) {
  return ops.h264 ? H264Dec_GetOption(e, H264DEC_OPT_PICTURE_SIZE, wh)
                  : Mp4vDec_Control(e, MP4VDEC_CTL_PICTURE_SIZE, wh);
}

struct Case {
  const char* name;
  const Ops* ops;
  const char* size;
  const char* codec;
};

// Shows the clip name instead of raw bytes when googletest prints a case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class VideokitClip : public ::testing::TestWithParam<Case> {};

// Decodes the clip as the decoder filters do: the configuration first (its
// size read through the header parse), every unit offered twice, and a
// garbage unit in the middle that must fail without harming what follows.
TEST_P(VideokitClip, PicturesEqualFfmpegsAndSizesEqualFfprobes) {
  const Case& c = GetParam();
  const Ops& ops = *c.ops;
  Clip clip = MakeClip(c.name, c.size, c.codec);
  ASSERT_FALSE(clip.units.empty());
  ASSERT_GT(clip.width, 0u);
  // Same layout as Packed: 176x144 gives 25344 + 2*88*72 = 38016 bytes per frame.
  size_t frameBytes = clip.width * clip.height + 2 * ((clip.width + 1) / 2) * ((clip.height + 1) / 2);
  size_t frameCount = clip.frames.size() / frameBytes;
  // With no B-frames, each packet must carry exactly one of ffmpeg's frames.
  ASSERT_EQ(frameCount, clip.units.size());

  // Header parse only: create, decode the configuration, size, destroy.
  if (!clip.config.empty()) {
    // A fresh engine shows that the size comes from the configuration alone, before any picture is
    // decoded.
    void* probe = ops.create();
    ASSERT_NE(probe, nullptr);
    uint32_t wh[2] = {0, 0};
    EXPECT_NE(SizeOf(ops, probe, wh), 0u) << "no size before a header";
    // streamMode 1 marks the configuration. The H.264 engine reads it as an avcC record whose
    // parameter sets are only held back, hence no picture.
    AccessUnitRecord rec{nullptr, 0, clip.config.data(), static_cast<uint32_t>(clip.config.size()), 0, 1};
    uint32_t status = ops.decode(probe, &rec);
    EXPECT_LT(status, ops.failFrom);
    if (ops.h264) {
      EXPECT_EQ(status, uint32_t{H264DEC_NO_PICTURE});
    }
    ASSERT_EQ(SizeOf(ops, probe, wh), 0u);
    EXPECT_EQ(wh[0], clip.width);
    EXPECT_EQ(wh[1], clip.height);
    EXPECT_EQ(ops.destroy(probe), 0u);
  }

  void* e = ops.create();
  ASSERT_NE(e, nullptr);
  DecodedPictureInfo* info = StartEngine(ops, e);
  ASSERT_NE(info, nullptr);
  if (ops.h264) {
    // The H.264 engine learns the NAL length size from the record, which it needs before the
    // length-prefixed samples that follow with streamMode 0.
    AccessUnitRecord rec{nullptr, 0, clip.config.data(), static_cast<uint32_t>(clip.config.size()), 0, 1};
    EXPECT_EQ(ops.decode(e, &rec), uint32_t{H264DEC_NO_PICTURE});
    EXPECT_EQ(info->status, uint32_t{H264DEC_NO_PICTURE});
    EXPECT_EQ(info->presence, 0u);
  }
  std::vector<uint8_t> garbage(64, 0xA5);
  size_t shown = 0, keys = 0;
  for (size_t i = 0; i < clip.units.size(); ++i) {
    // A bad unit comes before the fourth picture. For H.264, streamMode 1 with a first byte of
    // 0xA5 takes the start-code path and finds no start code, so it fails before reaching the
    // decoder.
    if (i == 3) {
      AccessUnitRecord bad{nullptr, 0, garbage.data(), static_cast<uint32_t>(garbage.size()), 0, 1};
      EXPECT_GE(ops.decode(e, &bad), ops.failFrom);
    }
    std::vector<uint8_t> unit = clip.units[i];
    // The MPEG-4 header goes in front of the first picture, so one unit gives the engine both the
    // size and its codec choice.
    if (!ops.h264 && i == 0) unit.insert(unit.begin(), clip.config.begin(), clip.config.end());
    AccessUnitRecord rec{nullptr, 0, unit.data(), static_cast<uint32_t>(unit.size()), 0,
                         ops.h264 ? 0u : 1u};
    // The second offer must still answer 0 and report the full length, since the engine replays
    // the first call's result.
    for (int call = 0; call < 2; ++call) {
      uint32_t status = ops.decode(e, &rec);
      ASSERT_EQ(status, 0u) << "unit " << i << " call " << call;
      EXPECT_EQ(rec.inputLength, unit.size());
    }
    // After both calls, this unit's picture must be the one shown.
    ASSERT_EQ(info->presence, 1u) << "unit " << i;
    ASSERT_LT(shown, frameCount);
    EXPECT_EQ(info->width, clip.width);
    EXPECT_EQ(info->height, clip.height);
    EXPECT_EQ(Packed(*info), std::vector<uint8_t>(clip.frames.begin() + shown * frameBytes,
                                                  clip.frames.begin() + (shown + 1) * frameBytes))
        << "picture " << shown;
    keys += rec.keyFrame;
    if (i == 0) {
      EXPECT_EQ(rec.keyFrame, 1u);
    }
    ++shown;
  }
  EXPECT_EQ(shown, frameCount);
  // -g 5 over 10 frames puts intra pictures at frames 0 and 5.
  EXPECT_EQ(keys, 2u) << "one intra picture every five";
  uint32_t wh[2];
  ASSERT_EQ(SizeOf(ops, e, wh), 0u);
  EXPECT_EQ(wh[0], clip.width);
  EXPECT_EQ(wh[1], clip.height);
  EXPECT_EQ(ops.destroy(e), 0u);
}

// h264crop uses a size that is not a multiple of 16, so the right size depends on the SPS
// cropping.
INSTANTIATE_TEST_SUITE_P(
    Engines, VideokitClip,
    ::testing::Values(
        Case{"h264.mp4", &kH264, "176x144", "-c:v libx264 -profile:v baseline -bf 0 -g 5 -keyint_min 5 -sc_threshold 0"},
        Case{"h264crop.mp4", &kH264, "100x60", "-c:v libx264 -profile:v baseline -bf 0 -g 5 -keyint_min 5 -sc_threshold 0"},
        Case{"mpeg4.mp4", &kMpeg4, "96x64", "-c:v mpeg4 -bf 0 -g 5"},
        Case{"h263.3gp", &kMpeg4, "176x144", "-c:v h263 -g 5"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // Test names drop the extension, so h264crop.mp4 becomes h264crop.
      std::string n = info.param.name;
      return n.substr(0, n.find('.'));
    });

// An H.264 stream in start-code form (the "s264" samples), parameter sets
// in the first sample: the size comes from that sample, pictures follow.
TEST(VideokitH264, StartCodeStreamWithParameterSetsInTheFirstSample) {
  // -f h264 writes a raw start-code stream, with the parameter sets carried inside the first
  // sample.
  Clip clip = MakeClip("annexb.h264", "128x96", "-c:v libx264 -profile:v baseline -bf 0 -f h264");
  ASSERT_FALSE(clip.units.empty());
  void* e = H264Dec_Create();
  DecodedPictureInfo* info = StartEngine(kH264, e);
  uint32_t wh[2];
  for (size_t i = 0; i < clip.units.size(); ++i) {
    // No record is ever given, so the engine has no NAL length size and each sample takes the
    // start-code path.
    AccessUnitRecord rec{nullptr, 0, clip.units[i].data(), static_cast<uint32_t>(clip.units[i].size()), 0, 0};
    ASSERT_EQ(H264Dec_Decode(e, &rec), 0u) << i;
    ASSERT_EQ(info->presence, 1u);
    if (i == 0) {
      // The size must be known after the first sample, taken from its SPS.
      ASSERT_EQ(H264Dec_GetOption(e, H264DEC_OPT_PICTURE_SIZE, wh), 0u);
      EXPECT_EQ(wh[0], 128u);
      EXPECT_EQ(wh[1], 96u);
    }
  }
  H264Dec_Destroy(e);
}

// Records and instances handed in by callers are checked.
TEST(VideokitEngines, RefuseBadArguments) {
  uint8_t byte = 0;
  for (const Ops* ops : {&kMpeg4, &kH264}) {
    void* e = ops->create();
    ASSERT_NE(e, nullptr);
    // A null input and a zero length must each be refused, even though the record's other fields
    // look valid.
    AccessUnitRecord nullInput{nullptr, 0, nullptr, 4, 0, 0};
    AccessUnitRecord empty{nullptr, 0, &byte, 0, 0, 0};
    EXPECT_GE(ops->decode(nullptr, &empty), ops->failFrom);
    EXPECT_GE(ops->decode(e, nullptr), ops->failFrom);
    EXPECT_GE(ops->decode(e, &nullInput), ops->failFrom);
    EXPECT_GE(ops->decode(e, &empty), ops->failFrom);
    uint32_t wh[2];
    // No header has been decoded yet, so the size query fails.
    EXPECT_GE(SizeOf(*ops, e, wh), ops->failFrom);
    // A null output pointer is refused before any size is read.
    EXPECT_GE(SizeOf(*ops, e, nullptr), ops->failFrom);
    EXPECT_GE(ops->destroy(nullptr), ops->failFrom);
    EXPECT_EQ(ops->destroy(e), 0u);
  }
  void* m = Mp4vDec_Create();
  // An unknown control or option id must fail.
  EXPECT_GE(Mp4vDec_Control(m, 99, &byte), 4096u);
  Mp4vDec_Destroy(m);
  void* h = H264Dec_Create();
  EXPECT_GE(H264Dec_GetOption(h, 99, &byte), 3000u);
  // A null value is refused before the option id is looked at.
  EXPECT_GE(H264Dec_SetOption(h, 170, nullptr), 3000u);
  H264Dec_Destroy(h);
}

}  // namespace
