// Pass-through decoder libraries for the graph builder's tests: built once
// for video (the video level, recording rotation and duration) and once for
// audio (reporting every sample through its callback as event 2).
#include <cstring>

#include "mvx_filter.h"
#include "streams.h"
#include "test_filters.h"

namespace {

constexpr CLSID kClsid = {0x6D2A10F2, 0x3B5C, 0x4E0A, {0x9C, 0x11, 0x2F, 0x7E, 0x10, 0x42, 0x5A, 0x02}};

// One record for the whole library, shared by every decoder object it makes; the test reads it
// through MvxTestDecoderRecordOf and keeps its own handle on the library, so the counts stay
// readable after the builder destroys the object.
MvxTestDecoderRecord g_record;

#ifdef MVX_TEST_AUDIO
using Level = IMvxDecoderFilter;
const GUID& kMajor = MEDIATYPE_Audio;
#else
using Level = IMvxVideoDecoderFilter;
const GUID& kMajor = MEDIATYPE_Video;
#endif

class TestDecoder : public MvxTestFilter<Level, CTransformFilter> {
 public:
  // `created` counts every construction and `alive` drops again in the destructor, so a test
  // compares the two to see that the builder destroyed each decoder it made.
  TestDecoder() : MvxTestFilter(kClsid) {
    ++g_record.alive;
    ++g_record.created;
  }
  ~TestDecoder() override { --g_record.alive; }

  void Init(int32_t mode, const MvxFilterCanvas*) override { g_record.mode = mode; }
#ifdef MVX_TEST_AUDIO
  LPCWSTR GetName() override { return u"Test Audio Decoder"; }
#else
  LPCWSTR GetName() override { return u"Test Video Decoder"; }
  void SetRotation(int32_t degrees) override { g_record.rotation = degrees; }
  void SetDuration(int32_t ms) override { g_record.durationMs = ms; }
#endif
  IPin* GetInputPin() override { return CTransformFilter::GetPin(0); }
  IPin* GetOutputPin() override { return CTransformFilter::GetPin(1); }

  // Only the major type is checked, so the video build refuses an audio pin and the audio build a
  // video pin, whatever the subtype.
  HRESULT CheckInputType(const CMediaType* in) override {
    return IsEqualGUID(in->majortype, kMajor) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    return *in == *out ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // Offers exactly one output type, the input's current one; position 0 gives it, any later
  // position ends the list, and CheckTransform then accepts it because both sides are equal.
  HRESULT GetMediaType(int position, CMediaType* t) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    *t = m_pInput->CurrentMediaType();
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* r) override {
    ULONG size = m_pInput->CurrentMediaType().lSampleSize;
    r->cBuffers = 1;
    // A sample size of 0 falls back to 65536 bytes; the source's audio pin declares 320 frames × 2
    // bytes = 640, so its output buffer is 640 bytes.
    r->cbBuffer = size ? static_cast<LONG>(size) : 65536;
    ALLOCATOR_PROPERTIES got;
    return a->SetProperties(r, &got);
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE *from = nullptr, *to = nullptr;
    in->GetPointer(&from);
    out->GetPointer(&to);
    LONG n = in->GetActualDataLength();
    // Fails the sample rather than copy more bytes than the output buffer holds.
    if (n > out->GetSize()) return E_FAIL;
    std::memcpy(to, from, static_cast<size_t>(n));
    out->SetActualDataLength(n);
    // Sent in both builds: the output sample's address goes as param1, and report answers -2 when
    // no callback was set.
    report(eMVX_FEVENT_AUDIO_SAMPLE, reinterpret_cast<intptr_t>(out), 0);
    ++g_record.samples;  // after the report: a test seeing the count sees the position
    return S_OK;
  }
};

}  // namespace

MVX_TEST_EXPORT HRESULT CreateMvxFilter(IMvxFilter** filter) { return MvxTestCreate<TestDecoder>(filter); }
MVX_TEST_EXPORT MvxTestDecoderRecord* MvxTestDecoderRecordOf() { return &g_record; }
