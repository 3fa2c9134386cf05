// The decoder filter frame with a stand-in video implementation: the video level's Init,
// rotation and duration, the key-frame flag and discontinuities in Transform, allocator sizing
// from the upstream allocator when the implementation gives no size, and a missing
// implementation.
#include <gtest/gtest.h>

#include <vector>

#include "decoder_filter.h"
#include "handset_testkit.h"
#include "unit_source.h"

namespace {

// Copies its input; a first byte of 1 marks a key frame. Records what the frame told it.
class StandInVideo : public CVideoDecoderImpl {
 public:
  // The size given here is what GetOutputBufferSize reports; 0 makes DecideBufferSize take its
  // buffer size from the input pin's allocator instead.
  explicit StandInVideo(uint32_t outputSize) : m_outputSize(outputSize) {}
  HRESULT Initialize() override {
    ++initialized;
    return S_OK;
  }
  HRESULT UnInitialize() override { return S_OK; }
  // A decode fails when the input is longer than the buffer size passed in *outLength; through
  // DecodeSample that failure would raise EC_ERRORABORT and end the stream. A key frame is
  // reported only for a non-empty input whose first byte is 1.
  HRESULT Decode(const BYTE* in, uint32_t length, BYTE* out, uint32_t* outLength, int32_t* key) override {
    if (length > *outLength) return E_FAIL;
    std::memcpy(out, in, length);
    *outLength = length;
    if (key) *key = length > 0 && in[0] == 1;
    return S_OK;
  }
  // Only the output subtype decides; the input format block is ignored, so any input passes this
  // check.
  HRESULT CheckMediaFormat(const GUID* subtype, const BYTE*, uint32_t) override {
    return IsEqualGUID(*subtype, MEDIASUBTYPE_RGB565) ? S_OK : kDecoderNotFound;
  }
  // GetMediaType calls this twice: first with a null buffer to learn the length 100, then with the
  // allocated block, whose 100 bytes are filled with 7.
  HRESULT GetOutputFormat(int, BYTE* buffer, uint32_t* length) override {
    if (buffer) std::memset(buffer, 7, *length);
    *length = 100;
    return S_OK;
  }
  HRESULT SetInputFormat(const BYTE*, uint32_t) override { return S_OK; }
  HRESULT BuildOutputFormat() override { return S_OK; }
  uint32_t GetInputBufferSize() override { return 0; }
  uint32_t GetOutputBufferSize() override { return m_outputSize; }
  GUID GetInputFormatType() override { return FORMAT_VideoInfo; }
  GUID GetOutputMajorType() override { return MEDIATYPE_Video; }
  GUID GetOutputSubtype() override { return MEDIASUBTYPE_RGB565; }
  GUID GetOutputFormatType() override { return FORMAT_VideoInfo; }
  void SetMode(int m) override { mode = m; }
  void SetPictureSize(int w, int h) override {
    width = w;
    height = h;
  }
  void ResetKeyFrame() override { ++resets; }
  void SetRotation(int degrees) override { rotation = degrees; }

  // The fields record what the frame passed on; -1 means the call never came, and the two counters
  // count calls.
  int initialized = 0, mode = -1, width = -1, height = -1, resets = 0, rotation = -1;

 private:
  uint32_t m_outputSize;
};

// Exposes the video level's protected rotation and duration fields so the tests can read what the
// IMvxFilter calls stored.
class Filter : public CVideoDecoderFilter {
 public:
  explicit Filter(StandInVideo* impl) : CVideoDecoderFilter(kMPEG4DecoderFilterClass, impl) {}
  int32_t rotation() const { return m_nRotation; }
  int32_t duration() const { return m_nDuration; }
};

CMediaType videoType() {
  CMediaType t;
  t.InitMediaType();
  t.SetType(&MEDIATYPE_Video);
  t.SetFormatType(&FORMAT_VideoInfo);
  t.SetSampleSize(25344);
  std::vector<uint8_t> block(88, 0);
  t.SetFormat(block.data(), static_cast<ULONG>(block.size()));
  return t;
}

}  // namespace

TEST(DecoderFrame, VideoLevelPassesCanvasRotationAndMode) {
  auto* impl = new StandInVideo(100);
  Filter* f = new Filter(impl);
  f->NonDelegatingAddRef();
  IMvxVideoDecoderFilter* mvx = f;
  EXPECT_EQ(std::u16string(mvx->GetName()), u"MPEG4 Decoder Filter");
  // Read as left 10, top 20, right 250 and bottom 340, this canvas gives a picture of 250 - 10 =
  // 240 by 340 - 20 = 320.
  MvxFilterCanvas canvas{{0, 0, 0}, 10, 20, 250, 340, 90};
  mvx->Init(0, &canvas);
  EXPECT_EQ(impl->mode, 0);
  EXPECT_EQ(impl->width, 240);
  EXPECT_EQ(impl->height, 320);
  mvx->SetRotation(270);
  mvx->SetDuration(5000);
  EXPECT_EQ(impl->rotation, 270);
  EXPECT_EQ(f->rotation(), 270);
  EXPECT_EQ(f->duration(), 5000);
  // StartStreaming calls Initialize exactly once per call.
  EXPECT_EQ(f->StartStreaming(), S_OK);
  EXPECT_EQ(impl->initialized, 1);
  f->NonDelegatingRelease();
}

TEST(DecoderFrame, VideoTransformFollowsKeyFramesAndDiscontinuities) {
  auto* impl = new StandInVideo(100);
  Filter* f = new Filter(impl);
  f->NonDelegatingAddRef();
  CMemAllocator* a = new CMemAllocator("samples", nullptr, nullptr);
  a->NonDelegatingAddRef();
  // Two 64-byte buffers, one for the input and one for the output; 64 is more than the 10 bytes
  // each case decodes, so Decode never fails here.
  ALLOCATOR_PROPERTIES want{2, 64, 1, 0}, got{};
  ASSERT_EQ(a->SetProperties(&want, &got), S_OK);
  ASSERT_EQ(a->Commit(), S_OK);
  struct Case {
    uint8_t first;
    bool discontinuity;
    bool sync;
    int resets;
  } cases[] = {{1, true, true, 1}, {0, false, false, 1}, {0, true, false, 2}, {1, false, true, 2}};
  for (const Case& c : cases) {
    IMediaSample *in = nullptr, *out = nullptr;
    ASSERT_EQ(a->GetBuffer(&in, nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(a->GetBuffer(&out, nullptr, nullptr, 0), S_OK);
    BYTE* p = nullptr;
    in->GetPointer(&p);
    std::memset(p, c.first, 10);
    in->SetActualDataLength(10);
    in->SetDiscontinuity(c.discontinuity);
    // None of these inputs is marked preroll, so Transform returns S_OK rather than S_FALSE.
    EXPECT_EQ(f->Transform(in, out), S_OK);
    EXPECT_EQ(out->IsSyncPoint() == S_OK, c.sync);
    EXPECT_EQ(out->GetActualDataLength(), 10);
    EXPECT_EQ(impl->resets, c.resets);
    in->Release();
    out->Release();
  }
  a->Decommit();
  a->NonDelegatingRelease();
  f->NonDelegatingRelease();
}

TEST(DecoderFrame, BufferSizeFromUpstreamWhenTheImplementationHasNone) {
  hs_test::makeRoot();
  // With 25344 the output buffer takes the upstream size; with 0 neither side has a size, so
  // DecideBufferSize writes its assertion line and returns E_FAIL.
  for (LONG upstream : {25344, 0}) {
    Filter* f = new Filter(new StandInVideo(0));
    f->NonDelegatingAddRef();
    CMediaType type = videoType();
    auto* source = new decoder_test::UnitSource(type, {}, 400000);
    source->NonDelegatingAddRef();
    // The source's own allocator sizes: the pin asks for 65535-byte buffers; a stand-in
    // allocator on the input says what the upstream side holds.
    ASSERT_EQ(source->pin()->Connect(f->GetInputPin(), nullptr), S_OK);
    IMemAllocator* inputAllocator = nullptr;
    ASSERT_EQ(static_cast<IMemInputPin*>(static_cast<CTransformInputPin*>(f->GetPin(0)))->GetAllocator(&inputAllocator),
              S_OK);
    // Resizing the input allocator is what DecideBufferSize then reads through the input pin.
    ALLOCATOR_PROPERTIES sized{1, upstream, 1, 0}, got{};
    inputAllocator->SetProperties(&sized, &got);
    inputAllocator->Release();
    CMemAllocator* out = new CMemAllocator("out", nullptr, nullptr);
    out->NonDelegatingAddRef();
    ALLOCATOR_PROPERTIES request{};
    hs_test::DebugOutput debug;
    EXPECT_EQ(f->DecideBufferSize(out, &request), upstream ? S_OK : E_FAIL) << upstream;
    // In both cases the request keeps the upstream size, 0 included, since it is copied before the
    // size check.
    EXPECT_EQ(request.cbBuffer, upstream);
    // Neither side knowing a size is the debug assertion's case, on the handset's debug output.
    EXPECT_EQ(debug.taken().find("Unknown: DEBUGCHK failed in file Module\\MPEG4DecoderFilter at line ") == 0, upstream == 0)
        << upstream;
    out->NonDelegatingRelease();
    // Both ends are disconnected before their filters are released.
    source->pin()->Disconnect();
    f->GetPin(0)->Disconnect();
    source->NonDelegatingRelease();
    f->NonDelegatingRelease();
  }
}

// A filter built around a null implementation must answer E_POINTER everywhere without touching
// it.
TEST(DecoderFrame, WithoutAnImplementationEveryOverrideIsEPointer) {
  Filter* f = new Filter(nullptr);
  f->NonDelegatingAddRef();
  CMediaType type = videoType();
  ALLOCATOR_PROPERTIES request{};
  CMemAllocator* a = new CMemAllocator("a", nullptr, nullptr);
  a->NonDelegatingAddRef();
  EXPECT_EQ(f->CheckInputType(&type), E_POINTER);
  EXPECT_EQ(f->CheckTransform(&type, &type), E_POINTER);
  EXPECT_EQ(f->GetMediaType(0, &type), E_POINTER);
  EXPECT_EQ(f->DecideBufferSize(a, &request), E_POINTER);
  EXPECT_EQ(f->StartStreaming(), E_POINTER);
  EXPECT_EQ(f->StopStreaming(), E_POINTER);
  EXPECT_EQ(f->Transform(nullptr, nullptr), E_POINTER);
  // With a null canvas the zeroed canvas stays, the mode is stored, and Init returns before
  // reaching the missing implementation.
  f->Init(2, nullptr);
  f->SetRotation(90);  // nothing to pass it to
  a->NonDelegatingRelease();
  f->NonDelegatingRelease();
}
