// The AAC decoder filter on the decoder filter frame: negotiation tables against a test source
// pin, allocator sizing, the transform and its callback, the two decoding paths' edge cases,
// and whole streams played through the installed library into the system audio renderer,
// compared sample for sample with the faad tool's decode of the same stream.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "aac_decoder_impl.h"
#include "aac_test_streams.h"
#include "decoder_filter.h"
#include "windows.h"

using namespace aac_test;

namespace {

template <class T>
T* counted(T* object) {
  object->NonDelegatingAddRef();
  return object;
}

// Grants whatever buffer count it is told, whatever was asked.
class GrantingAllocator : public CMemAllocator {
 public:
  explicit GrantingAllocator(LONG grant) : CMemAllocator("granting", nullptr, nullptr), m_grant(grant) {}
  HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
    asked = *request;
    HRESULT hr = CMemAllocator::SetProperties(request, actual);
    actual->cBuffers = m_grant;
    return hr;
  }
  ALLOCATOR_PROPERTIES asked{};

 private:
  LONG m_grant;
};

// Counts the callback's reports and the play position they add up to, as the graph builder does.
struct Reports {
  static int callback(void* context, int event, intptr_t param1, intptr_t) {
    auto* r = static_cast<Reports*>(context);
    auto* sample = reinterpret_cast<IMediaSample*>(param1);
    REFERENCE_TIME start = 0, stop = 0;
    if (!r || event != eMVX_FEVENT_AUDIO_SAMPLE || !sample || FAILED(sample->GetTime(&start, &stop))) return -1;
    r->blocks++;
    r->position += static_cast<int>((stop - start) / 10000);
    r->lastLength = sample->GetActualDataLength();
    r->sync = sample->IsSyncPoint() == S_OK;
    return 0;
  }
  std::atomic<int> blocks{0}, position{0};
  LONG lastLength = -1;
  bool sync = false;
};

class AacFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    stereo = loadStream("stereo44", false);
    ASSERT_GT(stereo.frames.size(), 8u);
  }
  void TearDown() override {
    // Connected pins hold their peers' filters: break the connection first.
    if (source) source->pin()->Disconnect();
    if (filter) filter->GetInputPin()->Disconnect();
    if (filter) filter->Release();
    if (source) source->Release();
  }
  // A filter in display mode `mode` with its input connected to a source of `format`.
  void connect(int mode, const Bytes& format) {
    filter = counted(new CAudioDecoderFilter(kAACDecoderFilterClass, new CAACDecoderImpl));
    filter->Init(mode, nullptr);  // the canvas is not read
    source = counted(new UnitSource(audioType(format), units(stereo.frames, 1), 232199));
    ASSERT_EQ(source->pin()->Connect(filter->GetInputPin(), nullptr), S_OK);
  }
  std::string root;
  Stream stereo;
  CAudioDecoderFilter* filter = nullptr;
  UnitSource* source = nullptr;
};

}  // namespace

TEST_F(AacFrame, OffersOnePcmTypeWithTheRateTheDecoderProduces) {
  // The source's rate field is rate × channels: 88200 for 44100 Hz stereo.
  connect(2, inputFormat(2, 88200, stereo.config));
  CMediaType out;
  EXPECT_EQ(filter->GetMediaType(-1, &out), E_INVALIDARG);
  EXPECT_EQ(filter->GetMediaType(1, &out), VFW_S_NO_MORE_ITEMS);
  ASSERT_EQ(filter->GetMediaType(0, &out), S_OK);
  EXPECT_TRUE(IsEqualGUID(out.majortype, MEDIATYPE_Audio));
  EXPECT_TRUE(IsEqualGUID(out.subtype, MEDIASUBTYPE_PCM));
  EXPECT_TRUE(IsEqualGUID(out.formattype, FORMAT_WaveFormatEx));
  EXPECT_TRUE(out.IsFixedSize());
  EXPECT_EQ(out.GetSampleSize(), 192000u);
  EXPECT_FALSE(out.IsTemporalCompressed());
  ASSERT_EQ(out.FormatLength(), 18u);
  WAVEFORMATEX w;
  std::memcpy(&w, out.Format(), sizeof w);
  EXPECT_EQ(w.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(w.nChannels, 2);
  EXPECT_EQ(w.nSamplesPerSec, 44100u);
  EXPECT_EQ(w.nBlockAlign, 4);
  EXPECT_EQ(w.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(w.wBitsPerSample, 16);

  // Mono at 22050 Hz: FAAD2 gives two channels, and the output says so on both paths.
  Stream mono = loadStream("mono22", false);
  for (int mode : {0, 2}) {
    CAudioDecoderFilter* f = counted(new CAudioDecoderFilter(kAACDecoderFilterClass, new CAACDecoderImpl));
    f->Init(mode, nullptr);
    CMediaType in = audioType(inputFormat(1, 22050, mono.config));
    ASSERT_EQ(f->CheckInputType(&in), S_OK);
    CMediaType o;
    ASSERT_EQ(f->GetMediaType(0, &o), S_OK);
    std::memcpy(&w, o.Format(), sizeof w);
    EXPECT_EQ(w.nChannels, 2) << mode;
    EXPECT_EQ(w.nSamplesPerSec, 22050u) << mode;
    f->Release();
  }
}

TEST_F(AacFrame, RefusesWhatItCannotDecode) {
  connect(2, inputFormat(2, 88200, stereo.config));
  CMediaType good = audioType(inputFormat(2, 88200, stereo.config));
  CMediaType pcmOut;
  ASSERT_EQ(filter->GetMediaType(0, &pcmOut), S_OK);
  EXPECT_EQ(filter->CheckTransform(&good, &pcmOut), S_OK);

  struct InputCase {
    const char* what;
    CMediaType type;
    HRESULT expected;
  } inputs[] = {
      {"video format type", audioType(inputFormat(2, 88200, stereo.config), FORMAT_VideoInfo), E_INVALIDARG},
      {"no channels", audioType(inputFormat(0, 88200, stereo.config)), E_FAIL},
      {"no configuration", audioType(inputFormat(2, 88200, {})), E_FAIL},
      {"a one-byte configuration", audioType(inputFormat(2, 88200, {0x12})), E_FAIL},
      {"a bad configuration", audioType(inputFormat(2, 88200, {0x17, 0xF0})), E_FAIL},
      {"no format", audioType({}), E_POINTER},
  };
  for (InputCase& c : inputs) EXPECT_EQ(filter->CheckInputType(&c.type), c.expected) << c.what;
  // A refused type leaves the accepted one in place.
  CMediaType after;
  ASSERT_EQ(filter->GetMediaType(0, &after), S_OK);
  EXPECT_TRUE(after == pcmOut);

  CMediaType otherTag = audioType(inputFormat(2, 88200, stereo.config, 0x0001));
  CMediaType otherSubtype = pcmOut, otherMajor = pcmOut, otherFormat = pcmOut;
  otherSubtype.SetSubtype(&MEDIASUBTYPE_RGB565);
  otherMajor.SetType(&MEDIATYPE_Video);
  otherFormat.SetFormatType(&FORMAT_VideoInfo);
  EXPECT_EQ(filter->CheckTransform(&otherTag, &pcmOut), static_cast<HRESULT>(0x80070490));
  EXPECT_EQ(filter->CheckTransform(&good, &otherSubtype), static_cast<HRESULT>(0x80070490));
  EXPECT_EQ(filter->CheckTransform(&good, &otherMajor), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(filter->CheckTransform(&good, &otherFormat), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(filter->CheckTransform(nullptr, &pcmOut), E_POINTER);
}

TEST_F(AacFrame, AsksForOneOutputBufferAndRefusesMoreThanTenGranted) {
  CAudioDecoderFilter* unconnected = counted(new CAudioDecoderFilter(kAACDecoderFilterClass, new CAACDecoderImpl));
  GrantingAllocator* one = counted(new GrantingAllocator(1));
  ALLOCATOR_PROPERTIES props{4, 100, 8, 0};
  EXPECT_EQ(unconnected->DecideBufferSize(one, &props), E_UNEXPECTED);
  EXPECT_EQ(unconnected->DecideBufferSize(nullptr, &props), E_POINTER);
  unconnected->Release();
  one->Release();

  connect(2, inputFormat(2, 88200, stereo.config));
  for (LONG grant : {1, 10, 11}) {
    GrantingAllocator* a = counted(new GrantingAllocator(grant));
    ALLOCATOR_PROPERTIES request{4, 100, 8, 0};
    EXPECT_EQ(filter->DecideBufferSize(a, &request), grant > 10 ? E_INVALIDARG : S_OK) << grant;
    EXPECT_EQ(a->asked.cBuffers, 1);
    EXPECT_EQ(a->asked.cbBuffer, 192000);
    EXPECT_EQ(a->asked.cbAlign, 1);
    a->Release();
  }
}

TEST_F(AacFrame, MvxOperationsOfTheAudioLevel) {
  connect(2, inputFormat(2, 88200, stereo.config));
  IMvxDecoderFilter* mvx = filter;
  EXPECT_EQ(std::u16string(mvx->GetName()), u"Ostrel AAC Decoder Filter");
  CLSID clsid{};
  ASSERT_EQ(filter->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, kAACDecoderFilterClass.clsid));
  void* out = &clsid;
  EXPECT_EQ(mvx->QueryInterfaceX(IID_IMediaSeeking, &out), E_FAIL);
  EXPECT_EQ(out, &clsid);  // untouched
  ASSERT_EQ(mvx->QueryInterfaceX(IID_IBaseFilter, &out), S_OK);
  EXPECT_EQ(out, static_cast<IBaseFilter*>(filter));
  EXPECT_EQ(mvx->GetInputPin(), filter->GetPin(0));
  EXPECT_EQ(mvx->GetOutputPin(), filter->GetPin(1));
  PIN_INFO info{};
  ASSERT_EQ(mvx->GetOutputPin()->QueryPinInfo(&info), S_OK);
  EXPECT_EQ(std::u16string(info.achName), u"XForm Out");
  if (info.pFilter) info.pFilter->Release();
  mvx->Term();
}

// Transform decodes into the output sample, marks it a sync point and reports it (event 2)
// with the times the base class copied; a sample of 40 ms adds 40 to the position.
TEST_F(AacFrame, TransformReportsEveryOutputSample) {
  connect(2, inputFormat(2, 88200, stereo.config));
  Reports reports;
  filter->SetCallback(&Reports::callback, &reports);
  ASSERT_EQ(filter->StartStreaming(), S_OK);
  CMemAllocator* a = counted(new CMemAllocator("samples", nullptr, nullptr));
  ALLOCATOR_PROPERTIES want{2, 192000, 1, 0}, got{};
  ASSERT_EQ(a->SetProperties(&want, &got), S_OK);
  ASSERT_EQ(a->Commit(), S_OK);
  for (size_t i = 0; i < 3; ++i) {
    IMediaSample *in = nullptr, *out = nullptr;
    ASSERT_EQ(a->GetBuffer(&in, nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(a->GetBuffer(&out, nullptr, nullptr, 0), S_OK);
    BYTE* p = nullptr;
    in->GetPointer(&p);
    std::memcpy(p, stereo.frames[i].data(), stereo.frames[i].size());
    in->SetActualDataLength(static_cast<LONG>(stereo.frames[i].size()));
    REFERENCE_TIME start = static_cast<REFERENCE_TIME>(i) * 400000, stop = start + 400000;
    out->SetTime(&start, &stop);
    out->SetSyncPoint(FALSE);
    EXPECT_EQ(filter->Transform(in, out), S_OK);
    EXPECT_EQ(reports.blocks, static_cast<int>(i + 1));
    EXPECT_EQ(reports.position, 40 * static_cast<int>(i + 1));
    EXPECT_TRUE(reports.sync);
    // FAAD2 gives nothing for the first frame, then 1024 stereo samples a frame; the first frame
    // is played as silence with the second.
    EXPECT_EQ(reports.lastLength, i == 0 ? 0 : i == 1 ? 8192 : 4096);
    in->Release();
    out->Release();
  }
  EXPECT_EQ(filter->Transform(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(filter->StopStreaming(), S_OK);
  a->Decommit();
  a->Release();
}

// ---- The implementation's two paths ----

namespace {

struct Path {
  explicit Path(int mode, const Bytes& format) {
    impl.SetMode(mode);
    EXPECT_EQ(impl.SetInputFormat(format.data(), static_cast<uint32_t>(format.size())), S_OK);
    EXPECT_EQ(impl.Initialize(), S_OK);
  }
  HRESULT decode(const Bytes& in, Bytes* out, uint32_t capacity = CAACDecoderImpl::kOutputBufferSize) {
    out->assign(capacity, 0);
    uint32_t length = capacity;
    HRESULT hr = impl.Decode(in.data(), static_cast<uint32_t>(in.size()), out->data(), &length, nullptr);
    out->resize(hr == S_OK ? length : 0);
    return hr;
  }
  CAACDecoderImpl impl;
};

Bytes join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

TEST(AacPaths, FramesOfOneSampleComeOutAsOneBlockInOrder) {
  Stream s = loadStream("stereo44", false);
  for (int mode : {0, 2}) {
    // Frame by frame, one sample each, as the reference.
    Path single(mode, inputFormat(2, 88200, s.config));
    std::vector<Bytes> pcm(5);
    for (size_t i = 0; i < 5; ++i) ASSERT_EQ(single.decode(s.frames[i], &pcm[i]), S_OK);
    // The silent first frame comes with the second.
    EXPECT_EQ(pcm[1].size(), 8192u);
    Path joined(mode, inputFormat(2, 88200, s.config));
    Bytes out;
    ASSERT_EQ(joined.decode(s.frames[0], &out), S_OK);
    ASSERT_EQ(joined.decode(join({s.frames[1], s.frames[2]}), &out), S_OK);
    EXPECT_EQ(out, join({pcm[1], pcm[2]})) << mode;
  }
}

TEST(AacPaths, AFailingFrameKeepsWhatCameBeforeIt) {
  Stream s = loadStream("stereo44", false);
  // An element id the decoder refuses (a coupling channel element with nothing after it).
  const Bytes bad = {0x80, 0x00, 0x00};
  {
    Path frame(0, inputFormat(2, 88200, s.config));
    Path reference(0, inputFormat(2, 88200, s.config));
    Bytes out, expected;
    ASSERT_EQ(frame.decode(s.frames[0], &out), S_OK);
    ASSERT_EQ(reference.decode(s.frames[0], &expected), S_OK);
    ASSERT_EQ(reference.decode(s.frames[1], &expected), S_OK);
    EXPECT_EQ(frame.decode(join({s.frames[1], bad, s.frames[2]}), &out), S_OK);
    EXPECT_EQ(out, expected);
  }
  {
    Path buffer(2, inputFormat(2, 88200, s.config));
    Bytes out;
    ASSERT_EQ(buffer.decode(s.frames[0], &out), S_OK);
    EXPECT_EQ(buffer.decode(join({s.frames[1], bad}), &out), S_OK);
    EXPECT_EQ(out.size(), 8192u) << "the silent first frame and the second";
    EXPECT_EQ(buffer.decode(bad, &out), E_FAIL);  // nothing decoded: the sample fails
  }
}

// Never past the output buffer: the frame that would not fit and those after it are dropped.
TEST(AacPaths, OutputStopsBeforeAFrameThatWouldNotFit) {
  Stream s = loadStream("stereo44", false);
  for (int mode : {0, 2}) {
    Path path(mode, inputFormat(2, 88200, s.config));
    Bytes out;
    ASSERT_EQ(path.decode(s.frames[0], &out), S_OK);
    std::vector<Bytes> many(s.frames.begin() + 1, s.frames.begin() + 8);
    // Room for three and a half frames: three come out, and the buffer's end stays untouched.
    std::vector<uint8_t> buffer(4096 * 3 + 2048 + 16, 0xAB);
    uint32_t length = 4096 * 3 + 2048;
    Bytes in = join(many);
    ASSERT_EQ(path.impl.Decode(in.data(), static_cast<uint32_t>(in.size()), buffer.data(), &length, nullptr), S_OK);
    EXPECT_EQ(length, 4096u * 3) << mode;
    for (size_t i = 4096 * 3 + 2048; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB);
  }
}

TEST(AacPaths, DecodeWithoutADecoderOrBuffers) {
  Stream s = loadStream("stereo44", false);
  Bytes format = inputFormat(2, 88200, s.config);
  CAACDecoderImpl impl;
  BYTE out[16];
  uint32_t length = sizeof out;
  impl.SetMode(0);
  EXPECT_EQ(impl.Initialize(), E_POINTER);  // no input format yet
  EXPECT_EQ(impl.Decode(s.frames[0].data(), 10, out, &length, nullptr), E_HANDLE);
  EXPECT_EQ(impl.Decode(s.frames[0].data(), 10, nullptr, &length, nullptr), E_INVALIDARG);
  EXPECT_EQ(impl.Decode(s.frames[0].data(), 10, out, nullptr, nullptr), E_INVALIDARG);
  impl.SetMode(2);
  EXPECT_EQ(impl.Decode(s.frames[0].data(), 10, out, &length, nullptr), E_POINTER);
  uint32_t size = 0;
  EXPECT_EQ(impl.GetOutputFormat(0, nullptr, nullptr), E_POINTER);
  ASSERT_EQ(impl.SetInputFormat(format.data(), static_cast<uint32_t>(format.size())), S_OK);
  ASSERT_EQ(impl.GetOutputFormat(0, nullptr, &size), S_OK);
  EXPECT_EQ(size, 18u);
  size = 17;
  EXPECT_EQ(impl.GetOutputFormat(0, out, &size), E_OUTOFMEMORY);
  // Main profile reads, but the buffer path starts only AAC LC and SBR.
  Bytes main = inputFormat(2, 88200, {0x0A, 0x10});
  ASSERT_EQ(impl.SetInputFormat(main.data(), static_cast<uint32_t>(main.size())), S_OK);
  EXPECT_EQ(impl.Initialize(), E_POINTER);
}

// ---- Whole streams through the installed library ----

namespace {

struct Playback {
  const char* name;
  int mode;        // 0: frame path; 2: buffer path
  bool adts;       // frames keep their ADTS headers, and the configuration is the header's
  size_t perSample;  // access units in one sample
  const char* reference;  // faad's decode of the MP4 file or of the ADTS file
};

void PrintTo(const Playback& p, std::ostream* os) { *os << p.name << " mode " << p.mode; }

class AacPlayback : public ::testing::TestWithParam<Playback> {};

}  // namespace

TEST_P(AacPlayback, RendersWhatFaadDecodes) {
  const Playback& c = GetParam();
  std::string root = hs_test::makeRoot();
  Stream s = loadStream(c.name, c.adts);
  Wave expected = readWave(fixture(c.reference));
  ASSERT_FALSE(expected.pcm.empty());
  // faad leaves out the first frame, which its decoder gives no sound for; the filter plays that
  // frame as silence, so the sound keeps its length and its times (a frame decodes to twice its
  // samples when the decoder doubles the rate for SBR).
  expected.pcm.insert(expected.pcm.begin(), size_t{1024} * expected.rate / s.rate * expected.channels, 0);

  HMODULE module = LoadLibraryW(u"\\VARN\\lib\\gmvx_aacdecf.dll");
  ASSERT_NE(module, nullptr);
  auto create = reinterpret_cast<PFN_CreateMvxFilter>(GetProcAddress(module, MVX_CREATE_FILTER_EXPORT));
  ASSERT_NE(create, nullptr);
  IMvxFilter* made = nullptr;
  ASSERT_EQ(create(&made), S_OK);
  auto* decoder = static_cast<IMvxDecoderFilter*>(made);
  MvxFilterCanvas canvas{{0, 0, 0}, 0, 0, 240, 320, 0};
  decoder->Init(c.mode, &canvas);
  Reports reports;
  decoder->SetCallback(&Reports::callback, &reports);
  IBaseFilter* base = nullptr;
  ASSERT_EQ(decoder->QueryInterfaceX(IID_IBaseFilter, reinterpret_cast<void**>(&base)), S_OK);

  std::vector<Bytes> samples = units(s.frames, c.perSample);
  const REFERENCE_TIME unitTime = static_cast<REFERENCE_TIME>(c.perSample) * 1024 * 10000000 / s.rate;
  UnitSource* source = counted(new UnitSource(audioType(inputFormat(s.channels, s.rate * s.channels,
                                                                    c.adts ? s.adtsConfig : s.config)),
                                              samples, unitTime));
  UnitGraph graph;
  ASSERT_EQ(graph.Build(source, base, u"AAC", decoder->GetInputPin(), decoder->GetOutputPin()), S_OK);
  EXPECT_EQ(graph.RunToEnd(10000), EC_COMPLETE);

  // One report per delivered block, each adding its block's time.
  EXPECT_EQ(reports.blocks, static_cast<int>(samples.size()));
  EXPECT_EQ(reports.position, static_cast<int>(samples.size() * (unitTime / 10000)));

  Wave played = readWave(root + "/" HS_AUDIO_RENDERER_FILE);
  EXPECT_EQ(played.rate, expected.rate);
  EXPECT_EQ(played.channels, expected.channels);
  ASSERT_EQ(played.pcm.size(), expected.pcm.size());
  for (size_t i = 0; i < played.pcm.size(); ++i) ASSERT_EQ(played.pcm[i], expected.pcm[i]) << "sample " << i;

  graph.Release();
  source->Release();
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, AacPlayback,
    ::testing::Values(Playback{"mono22", 2, false, 1, "mono22.m4a.wav"},
                      Playback{"stereo44", 2, false, 1, "stereo44.m4a.wav"},
                      Playback{"mono22", 0, false, 2, "mono22.m4a.wav"},
                      Playback{"stereo44", 0, false, 1, "stereo44.m4a.wav"},
                      Playback{"mono22", 0, true, 1, "mono22.aac.wav"},
                      Playback{"stereo44", 0, true, 3, "stereo44.aac.wav"}),
    [](const ::testing::TestParamInfo<Playback>& i) {
      return std::string(i.param.name) + (i.param.mode == 0 ? "_FramePath" : "_BufferPath") +
             (i.param.adts ? "_Adts" : "") + "_" + std::to_string(i.param.perSample) + "PerSample";
    });
