// A source filter library for the graph builder's tests: a CSource with a
// video and an audio pin of generated samples, the source level of the
// filter contract, and exports to configure it, read what it was asked and
// make it call its callback.
#include <cstring>
#include <mutex>

#include "mvx_filter.h"
#include "mvx_player.h"
#include "streams.h"
#include "test_filters.h"

namespace {

constexpr CLSID kClsid = {0x6D2A10F1, 0x3B5C, 0x4E0A, {0x9C, 0x11, 0x2F, 0x7E, 0x10, 0x42, 0x5A, 0x01}};
constexpr int kSide = 16;
constexpr int kRate = 8000;
// 8000 / 25 = 320 frames per sample, which at 16-bit mono is 640 bytes, the same 40 ms as one
// video frame.
constexpr int kAudioFrames = kRate / 25;  // 40 ms
// In REFERENCE_TIME's 100 ns units this is 400000, so sample n starts at n × 400000.
constexpr REFERENCE_TIME kSampleTime = 40 * MILLISECONDS;

// Copied in by MvxTestSourceSetup and read at each call, so a setup between opens changes what an
// existing source answers from then on.
MvxTestSourceConfig g_config;
MvxTestSourceRecord g_record;
std::mutex g_currentLock;
// The most recently constructed source, the one MvxTestSourceFire calls; the lock keeps a test
// thread's fire from racing a construction or destruction.
class TestSource* g_current = nullptr;

class TestStream : public CSourceStream {
 public:
  TestStream(CSource* filter, bool video)
      : CSourceStream("test stream", &m_hr, filter, video ? u"Video Out" : u"Audio Out"), m_video(video) {}

  HRESULT GetMediaType(CMediaType* t) override {
    t->InitMediaType();
    if (m_video) {
      t->SetType(&MEDIATYPE_Video);
      t->SetSubtype(&MEDIASUBTYPE_RGB565);
      t->SetFormatType(&FORMAT_VideoInfo);
      // 88 bytes of VIDEOINFOHEADER followed by the three DWORD colour masks that BI_BITFIELDS
      // requires.
      BYTE* f = t->AllocFormatBuffer(88 + 12);
      if (!f) return E_OUTOFMEMORY;
      VIDEOINFOHEADER v{};
      v.AvgTimePerFrame = kSampleTime;
      v.bmiHeader.biSize = 40;
      v.bmiHeader.biWidth = kSide;
      // A negative height marks the bitmap as top-down.
      v.bmiHeader.biHeight = -kSide;
      v.bmiHeader.biPlanes = 1;
      v.bmiHeader.biBitCount = 16;
      v.bmiHeader.biCompression = BI_BITFIELDS;
      v.bmiHeader.biSizeImage = kSide * kSide * 2;
      const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
      std::memcpy(f, &v, 88);
      std::memcpy(f + 88, masks, sizeof masks);
      t->SetSampleSize(kSide * kSide * 2);
    } else {
      t->SetType(&MEDIATYPE_Audio);
      t->SetSubtype(&MEDIASUBTYPE_PCM);
      t->SetFormatType(&FORMAT_WaveFormatEx);
      // Mono, 8000 Hz, 16 bits: block align 2 and 16000 bytes per second.
      WAVEFORMATEX w{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
      t->SetFormat(reinterpret_cast<BYTE*>(&w), sizeof w);
      t->SetSampleSize(kAudioFrames * 2);
    }
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* r) override {
    r->cBuffers = 2;
    r->cbBuffer = m_video ? kSide * kSide * 2 : kAudioFrames * 2;
    ALLOCATOR_PROPERTIES got;
    return a->SetProperties(r, &got);
  }
  // Runs each time the streaming thread starts, so every run of the graph delivers from sample 0
  // again.
  HRESULT OnThreadCreate() override {
    m_next = 0;
    return S_OK;
  }
  HRESULT FillBuffer(IMediaSample* s) override {
    // S_FALSE makes CSourceStream end the stream; with the default 25 samples, indexes 0 to 24 are
    // sent and the 26th call stops.
    if (m_next >= g_config.samples) return S_FALSE;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    if (m_video) {
      auto* px = reinterpret_cast<uint16_t*>(p);
      for (int i = 0; i < kSide * kSide; ++i) px[i] = g_config.colour;
      s->SetActualDataLength(kSide * kSide * 2);
    } else {
      auto* pcm = reinterpret_cast<int16_t*>(p);
      // A sawtooth of period 20 frames running from -10000 up to 9000 in steps of 1000.
      for (int i = 0; i < kAudioFrames; ++i) pcm[i] = static_cast<int16_t>((i % 20) * 1000 - 10000);
      s->SetActualDataLength(kAudioFrames * 2);
    }
    // Sample 24 spans 9600000 to 10000000, that is 960 ms to 1000 ms, the last position the
    // default stream reaches.
    REFERENCE_TIME start = m_next * kSampleTime, end = start + kSampleTime;
    s->SetTime(&start, &end);
    s->SetSyncPoint(TRUE);
    ++m_next;
    return S_OK;
  }

 private:
  HRESULT m_hr = S_OK;
  bool m_video;
  int m_next = 0;
};

class TestSource : public MvxTestFilter<CMvxSourceFilterBase, CSource> {
 public:
  TestSource() : MvxTestFilter(kClsid) {
    ++g_record.alive;
    ++g_record.created;
    std::lock_guard<std::mutex> g(g_currentLock);
    g_current = this;
  }
  ~TestSource() override {
    --g_record.alive;
    std::lock_guard<std::mutex> g(g_currentLock);
    if (g_current == this) g_current = nullptr;
  }

  void Init(int32_t mode, const MvxFilterCanvas* canvas) override {
    g_record.mode = mode;
    if (canvas) g_record.canvasRight = canvas->m_nRight;
  }
  void Term() override { ++g_record.terms; }
  LPCWSTR GetName() override { return u"Test Source"; }

  HRESULT OpenResource(LPCWSTR url, int32_t flag) override {
    if (!url) return E_POINTER;
    if (flag == 0) {
      ++g_record.reopens;
      return g_config.reopenResult;
    }
    // The count and the first 16 timestamps are taken before the result is known, so failed opens
    // are counted too.
    int32_t n = g_record.opens++;
    if (n < 16) g_record.openTicks[n] = GetTickCount();
    if (FAILED(g_config.openResult)) return g_config.openResult;
    // Pins are made only once per object; a later open reuses them, so a change to `pins` after
    // the first successful open does not reach this source.
    if (GetPinCount() == 0) {
      if (g_config.pins & 1) new TestStream(this, true);
      if (g_config.pins & 2) new TestStream(this, false);
    }
    return S_OK;
  }
  HRESULT IPlay() override {
    ++g_record.plays;
    return S_OK;
  }
  HRESULT IResume() override {
    ++g_record.resumes;
    return S_OK;
  }
  HRESULT IResumeSeek() override {
    ++g_record.resumeSeeks;
    return S_OK;
  }
  int32_t IGetContentsInfo(MvxProperty* property) override {
    if (!property || !property->m_pszName) return GMVX_INVALID_ARGUMENT;
    // Only the DURATION key is answered, written as a 32-bit integer into the caller's buffer.
    if (std::strcmp(property->m_pszName, "DURATION") != 0 || !property->m_pValue) return GMVX_NOT_SUPPORTED_PROPERTY;
    *static_cast<int32_t*>(property->m_pValue) = static_cast<int32_t>(g_config.durationMs);
    return GMVX_OK;
  }
  int GetPinCount() override { return CSource::GetPinCount(); }
  CBasePin* GetPin(int index) override { return CSource::GetPin(index); }
  int32_t GetComponentID(int32_t kind) override {
    // Any kind other than video or audio maps to bit 0, which the mask test always rejects, giving
    // eMVX_CID_UNKNOWN.
    int32_t bit = kind == eMVX_STREAM_VIDEO ? 1 : kind == eMVX_STREAM_AUDIO ? 2 : 0;
    if (!(g_config.pins & bit)) return eMVX_CID_UNKNOWN;
    return kind == eMVX_STREAM_VIDEO ? g_config.videoComponent : g_config.audioComponent;
  }
  int64_t GetDuration() override { return g_config.durationMs; }
  int64_t GetSeekPosition() override { return g_config.seekPositionMs; }
  // Records the request even when the configured result is a failure.
  HRESULT SetPosition(int64_t ms) override {
    g_record.lastPositionMs = ms;
    return g_config.setPositionResult;
  }
  void SetRotation(int32_t degrees) override { g_record.rotation = degrees; }

  // Lets MvxTestSourceFire reach the protected report.
  int fire(int event, intptr_t p1, intptr_t p2) { return report(event, p1, p2); }
};

}  // namespace

MVX_TEST_EXPORT HRESULT CreateMvxFilter(IMvxFilter** filter) { return MvxTestCreate<TestSource>(filter); }
MVX_TEST_EXPORT void MvxTestSourceSetup(const MvxTestSourceConfig* config) { g_config = *config; }
MVX_TEST_EXPORT MvxTestSourceRecord* MvxTestSourceRecordOf() { return &g_record; }
MVX_TEST_EXPORT int MvxTestSourceFire(int event, intptr_t param1, intptr_t param2) {
  std::lock_guard<std::mutex> g(g_currentLock);
  // The lock is held across the callback so the source cannot be destroyed mid-call; -2 without a
  // live source, as report gives without a callback.
  return g_current ? g_current->fire(event, param1, param2) : -2;
}
