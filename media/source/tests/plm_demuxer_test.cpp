// The demuxer over movies built box by box: H.264 parameter sets and NAL length fields, sync
// flags, audio runs against the buffer, the mode-0 configuration prefix and codec recognition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avc_sequence.h"
#include "m4_test_util.h"
#include "plm_demuxer.h"

using namespace m4test;

namespace {

struct TrackSpec {
  const char* handler;
  Bytes sampleDescription;
  uint32_t timeScale;
  uint32_t delta;
  std::vector<Bytes> samples;
  std::vector<uint32_t> syncSamples;  // no sync sample table when empty
};

// ftyp, one mdat with every track's samples (one chunk per track), then the movie.
Bytes movieFile(const std::vector<TrackSpec>& tracks) {
  Bytes head = ftyp("isom"), data;
  uint32_t offset = static_cast<uint32_t>(head.size()) + 8;
  Bytes traks;
  uint32_t id = 1;
  for (const TrackSpec& t : tracks) {
    uint32_t n = static_cast<uint32_t>(t.samples.size());
    Bytes sizes = words({0, n});
    for (const Bytes& s : t.samples) {
      put32(sizes, static_cast<uint32_t>(s.size()));
      data.insert(data.end(), s.begin(), s.end());
    }
    Bytes tables = cat({t.sampleDescription, fullBox("stts", 0, 0, words({1, n, t.delta})),
                        fullBox("stsc", 0, 0, words({1, 1, n, 1})), fullBox("stsz", 0, 0, sizes),
                        fullBox("stco", 0, 0, words({1, offset}))});
    if (!t.syncSamples.empty()) {
      Bytes sync = words({static_cast<uint32_t>(t.syncSamples.size())});
      for (uint32_t s : t.syncSamples) put32(sync, s);
      tables = cat({tables, fullBox("stss", 0, 0, sync)});
    }
    offset = static_cast<uint32_t>(head.size()) + 8 + static_cast<uint32_t>(data.size());
    Bytes minf = box("minf", cat({box("dinf", selfRef()), box("stbl", tables)}));
    Bytes mdia = box("mdia", cat({fullBox("mdhd", 0, 0, words({0, 0, t.timeScale, n * t.delta, 0})), hdlr(t.handler), minf}));
    traks = cat({traks, box("trak", cat({fullBox("tkhd", 0, 1, cat({words({0, 0, id++, 0, 600}), Bytes(60, 0)})), mdia}))});
  }
  return cat({head, box("mdat", data), box("moov", cat({mvhd(), traks}))});
}

// The demuxer over the bytes (it owns the resource).
std::unique_ptr<CPlmDemuxer> open(const Bytes& file, int mode = 2) {
  auto d = std::make_unique<CPlmDemuxer>();
  d->SetMode(mode);
  EXPECT_EQ(d->OpenResource(new MemoryResource(file)), S_OK);
  return d;
}

struct Got {
  int result;
  Bytes bytes;
  uint32_t start, end;
  int sync;
};
Got next(CPlmDemuxer& d, uint32_t track, uint32_t capacity) {
  Bytes buffer(capacity);
  uint32_t length = capacity, start = 0, end = 0;
  int sync = -1;
  int r = d.GetSample(track, buffer.data(), &length, &start, &end, &sync);
  buffer.resize(length);
  return {r, buffer, start, end, sync};
}

// avcC with 2-byte NAL lengths whose sequence parameter set holds the bytes "btrt", followed by
// a real 'btrt' box; samples of several NAL units; only sample 2 in the sync sample table.
const Bytes kSps = {0x67, 'b', 't', 'r', 't', 0x42, 0x00, 0x1E};
const Bytes kPps = {0x68, 0xCE, 0x3C, 0x80};
Bytes h264Track() {
  Bytes avcC = cat({Bytes{1, 0x42, 0, 0x1E, 0xFD, 0xE1, 0, 8}, kSps, Bytes{1, 0, 4}, kPps});
  return visualEntry("avc1", 64, 48, cat({box("avcC", avcC), box("btrt", words({0, 8000, 8000}))}));
}
const std::vector<Bytes> kH264Samples = {{0, 3, 0x65, 0x88, 0x84, 0, 2, 0x06, 0x05}, {0, 4, 0x41, 0x9A, 0x00, 0x11}};

TEST(PlmDemuxer, H264ParameterSetsStartCodesAndSyncTable) {
  Bytes file = movieFile({{"vide", stsd({h264Track()}), 1000, 40, kH264Samples, {2}}});
  auto d = open(file);
  ASSERT_EQ(d->VideoTrack(), 1u);
  EXPECT_EQ(d->VideoInfo()->codecId, 25u);
  EXPECT_EQ(d->VideoInfo()->frameRate, 25u);
  EXPECT_EQ(d->GetComponentID(2), 3);
  EXPECT_EQ(d->GetComponentID(3), -1);
  // Both parameter sets whole, though the sequence parameter set holds "btrt".
  uint32_t size = 0;
  ASSERT_EQ(d->GetDecoderConfigSize(1, &size), S_OK);
  Bytes config(size);
  ASSERT_EQ(d->GetDecoderConfig(1, config.data(), size), size);
  EXPECT_EQ(config, cat({Bytes{0, 0, 0, 1}, kSps, Bytes{0, 0, 0, 1}, kPps}));
  EXPECT_EQ(d->GetDecoderConfig(1, config.data(), size - 1), 0u);

  // Every length field becomes a start code: 9 bytes grow to 13, exactly the buffer.
  Got a = next(*d, 1, 13);
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.bytes, (Bytes{0, 0, 0, 1, 0x65, 0x88, 0x84, 0, 0, 0, 1, 0x06, 0x05}));
  EXPECT_EQ(a.sync, 0);  // the table does not list sample 1
  EXPECT_EQ(a.start, 0u);
  EXPECT_EQ(a.end, 40u);
  Got b = next(*d, 1, 100);
  EXPECT_EQ(b.bytes, (Bytes{0, 0, 0, 1, 0x41, 0x9A, 0x00, 0x11}));
  EXPECT_EQ(b.sync, 1);
  EXPECT_EQ(b.start, 40u);
  EXPECT_EQ(b.end, 80u);  // the duration
  EXPECT_EQ(next(*d, 1, 100).result, 0);

  // A sample that would outgrow the buffer is skipped with length 0.
  auto small = open(file);
  Got skipped = next(*small, 1, 12);
  EXPECT_EQ(skipped.result, 1);
  EXPECT_TRUE(skipped.bytes.empty());
  EXPECT_EQ(next(*small, 1, 100).bytes.size(), 8u);
}

TEST(PlmDemuxer, ModeZeroPrefixWaitsForABufferItFitsIn) {
  auto d = open(movieFile({{"vide", stsd({h264Track()}), 1000, 40, kH264Samples, {2}}}), 0);
  Bytes config = cat({Bytes{0, 0, 0, 1}, kSps, Bytes{0, 0, 0, 1}, kPps});
  Got a = next(*d, 1, 20);  // 13 bytes fit, 20 more do not
  EXPECT_EQ(a.bytes.size(), 13u);
  Got b = next(*d, 1, 100);
  EXPECT_EQ(b.bytes, cat({config, Bytes{0, 0, 0, 1, 0x41, 0x9A, 0x00, 0x11}}));
  // Once only, also after a seek (to the sync sample 2).
  ASSERT_EQ(d->SetPosition(0), S_OK);
  EXPECT_EQ(next(*d, 1, 100).bytes, (Bytes{0, 0, 0, 1, 0x41, 0x9A, 0x00, 0x11}));
}

// 100-byte audio samples every 10 ms: one run holds what the buffer takes, never more, and no
// sample is lost at the end of the track.
TEST(PlmDemuxer, AudioRunsStopBeforeTheBufferOverflows) {
  std::vector<Bytes> samples;
  for (int i = 0; i < 10; ++i) samples.push_back(Bytes(100, static_cast<uint8_t>(i)));
  Bytes aac = desc(0x03, esPayload(2, 0, decoderConfig(0x40, 5, desc(0x05, {0x14, 0x08}))));
  Bytes file = movieFile({{"soun", stsd({audioEntry("mp4a", 1, esds(aac))}), 1000, 10, samples, {}}});
  auto d = open(file);
  EXPECT_EQ(d->GetComponentID(3), 6);
  std::vector<std::pair<uint32_t, uint32_t>> times;
  Bytes all;
  for (Got g = next(*d, 1, 250); g.result == 1; g = next(*d, 1, 250)) {
    EXPECT_EQ(g.bytes.size(), 200u);
    times.emplace_back(g.start, g.end);
    all = cat({all, g.bytes});
  }
  EXPECT_EQ(times, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 20}, {20, 40}, {40, 60}, {60, 80}, {80, 100}}));
  EXPECT_EQ(all, cat({samples[0], samples[1], samples[2], samples[3], samples[4], samples[5], samples[6], samples[7],
                      samples[8], samples[9]}));
  // With room, one run of everything under 150 ms, ending at the duration.
  auto roomy = open(file);
  Got g = next(*roomy, 1, 65535);
  EXPECT_EQ(g.bytes.size(), 1000u);
  EXPECT_EQ(g.end, 100u);
  EXPECT_EQ(next(*roomy, 1, 65535).result, 0);
}

// Codec ids by object type indication: MP3 has its own id and no decoder; AAC the AAC decoder.
TEST(PlmDemuxer, AudioCodecsByObjectType) {
  struct Case {
    uint8_t indication;
    uint32_t codec;
    int component;
  } cases[] = {{0x40, 14, 6}, {0x6B, 10, -1}, {0x20, 14, 6}, {0x99, 0, -1}};
  for (const Case& c : cases) {
    Bytes es = desc(0x03, esPayload(2, 0, decoderConfig(c.indication, 5, {})));
    auto d = open(movieFile({{"soun", stsd({audioEntry("mp4a", 1, esds(es))}), 1000, 10, {Bytes(4, 1)}, {}}}));
    EXPECT_EQ(d->AudioInfo()->codecId, c.codec) << int(c.indication);
    EXPECT_EQ(d->GetComponentID(3), c.component) << int(c.indication);
  }
}

// A video whose duration in ms is below its sample count has frame rate 0, not a division by 0;
// a seek past the video's end keeps the video where it was and places the audio at its end; one
// before the start goes to the start.
TEST(PlmDemuxer, ZeroFrameRateAndASeekPastTheVideo) {
  std::vector<Bytes> pictures(4, Bytes{0, 1, 0x65});
  Bytes es = desc(0x03, esPayload(2, 0, decoderConfig(0x40, 5, desc(0x05, {0x14, 0x08}))));
  auto d = open(movieFile({{"vide", stsd({h264Track()}), 1000, 0, pictures, {}},
                           {"soun", stsd({audioEntry("mp4a", 1, esds(es))}), 1000, 100, {Bytes(4, 1), Bytes(4, 2)}, {}}}));
  EXPECT_EQ(d->VideoInfo()->frameRate, 0u);
  EXPECT_EQ(d->SetPosition(5000), S_OK);
  Got a = next(*d, 2, 100);
  EXPECT_EQ(a.bytes, Bytes(4, 2));
  EXPECT_EQ(a.start, 100u);
  // A position before the start is the start.
  EXPECT_EQ(d->SetPosition(-500), S_OK);
  Got b = next(*d, 2, 100);
  EXPECT_EQ(b.bytes, cat({Bytes(4, 1), Bytes(4, 2)}));
  EXPECT_EQ(b.start, 0u);
  EXPECT_EQ(next(*d, 1, 100).start, 0u);
}

// ---- What a sequence parameter set says of its pictures' order ----

// A sequence parameter set written field by field, with emulation prevention bytes put in where
// the payload would otherwise hold a start code.
class SetWriter {
 public:
  SetWriter& bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bit((value >> i) & 1);
    return *this;
  }
  SetWriter& ue(uint32_t value) {
    const uint64_t v = uint64_t{value} + 1;
    int length = 0;
    while ((v >> length) > 1) ++length;
    bits(0, length);
    for (int i = length; i >= 0; --i) bit(static_cast<uint32_t>(v >> i) & 1);
    return *this;
  }
  Bytes nal() {
    bit(1);  // the stop bit
    while (m_count % 8) bit(0);
    Bytes out = {0x67};
    int zeros = 0;
    for (uint8_t b : m_payload) {
      if (zeros >= 2 && b <= 3) {
        out.push_back(3);
        zeros = 0;
      }
      out.push_back(b);
      zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
  }

 private:
  void bit(uint32_t b) {
    if (m_count % 8 == 0) m_payload.push_back(0);
    m_payload.back() |= static_cast<uint8_t>(b << (7 - m_count % 8));
    ++m_count;
  }
  Bytes m_payload;
  size_t m_count = 0;
};

struct SetCase {
  const char* name;
  uint32_t profile;
  uint32_t constraints;
  uint32_t orderType;
  int usability;  // -1: none; 0: no stream restrictions; 1: restrictions with `reorder`
  uint32_t reorder;
  size_t cut;  // bytes cut off the end of the set
  bool reorders;
};

Bytes sequenceSet(const SetCase& c) {
  SetWriter w;
  w.bits(c.profile, 8).bits(c.constraints, 8).bits(30, 8).ue(0);
  if (c.profile == 100 || c.profile == 110) {
    w.ue(1).ue(0).ue(0).bits(0, 1);
    w.bits(1, 1);  // scaling matrices: the first list given (all 16 deltas 0 but the first)
    w.ue(2);
    for (int i = 1; i < 16; ++i) w.ue(0);
    w.bits(0, 7);
  }
  w.ue(0).ue(c.orderType);
  if (c.orderType == 0) w.ue(2);
  if (c.orderType == 1) w.bits(0, 1).ue(1).ue(2).ue(2).ue(1).ue(4);  // offsets se: -1, 1; cycle of 2
  w.ue(1).bits(0, 1).ue(10).ue(8).bits(1, 1).bits(1, 1).bits(0, 1);
  w.bits(c.usability >= 0 ? 1 : 0, 1);
  if (c.usability >= 0) {
    w.bits(1, 1).bits(255, 8).bits(1, 16).bits(1, 16);  // an extended aspect ratio
    w.bits(0, 1).bits(0, 1).bits(0, 1);
    w.bits(1, 1).bits(1, 32).bits(50, 32).bits(1, 1);  // timing: zero bytes in a row
    w.bits(0, 1).bits(0, 1).bits(0, 1);
    w.bits(c.usability == 1 ? 1 : 0, 1);
    if (c.usability == 1) w.bits(1, 1).ue(2).ue(1).ue(16).ue(16).ue(c.reorder).ue(4);
  }
  Bytes set = w.nal();
  set.resize(set.size() - c.cut);
  return set;
}

TEST(AvcSequence, TheSetSaysWhetherPicturesComeOutOfDecodingOrder) {
  const SetCase cases[] = {
      {"baseline, no usability information", 66, 0xC0, 0, -1, 0, 0, false},
      {"baseline, order from decoding order", 66, 0xC0, 2, -1, 0, 0, false},
      {"main, no usability information", 77, 0x40, 0, -1, 0, 0, true},
      {"main, order from counts", 77, 0x40, 1, 0, 0, 0, true},
      {"main, order from decoding order", 77, 0x40, 2, 0, 0, 0, false},
      {"main, restrictions: none reordered", 77, 0x40, 0, 1, 0, 0, false},
      {"main, restrictions: two reordered", 77, 0x40, 0, 1, 2, 0, true},
      {"high, scaling lists, two reordered", 100, 0, 0, 1, 2, 0, true},
      {"high, scaling lists, none reordered", 100, 0, 0, 1, 0, 0, false},
      {"high 10 intra", 110, 0x10, 0, -1, 0, 0, false},
      {"baseline, restrictions: one reordered", 66, 0xC0, 0, 1, 1, 0, true},
      {"cut inside the restrictions", 77, 0x40, 0, 1, 2, 3, false},
  };
  for (const SetCase& c : cases) {
    const Bytes set = sequenceSet(c);
    EXPECT_EQ(AvcSequenceReordersPictures(set.data(), set.size()), c.reorders) << c.name;
  }
  // Not a sequence parameter set, or too short to be one.
  const Bytes picture = {0x68, 0xCE, 0x38, 0x80};
  EXPECT_FALSE(AvcSequenceReordersPictures(picture.data(), picture.size()));
  EXPECT_FALSE(AvcSequenceReordersPictures(picture.data(), 0));
  EXPECT_FALSE(AvcSequenceReordersPictures(nullptr, 8));
}

}  // namespace
