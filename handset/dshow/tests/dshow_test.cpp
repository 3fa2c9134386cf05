// Media streaming on the handset: small filters on the base classes (a tone
// source, colour bars, a pass-through transform) run in graphs through the
// system renderers, read back from the WAV file, the frame log and the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "handset_testkit.h"
#include "mmsystem.h"
#include "screen_image.h"
#include "streams.h"
#include "windows.h"

namespace {

// Class IDs the test filters report, differing only in the last byte; DllGetClassObject does not
// serve them, so these filters are only made with new.
constexpr CLSID kToneClsid = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr CLSID kBarsClsid = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr CLSID kPassClsid = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 3}};
// 160 frames at 8000 Hz make 20 ms a sample, and 10 samples make 0.2 s of tone, the length the
// renderers report checks as "0.200 s".
constexpr int kRate = 8000, kFrames = 160, kSamples = 10;  // 20 ms a sample
// A 64 by 32 RGB565 picture is 64 × 32 × 2 = 4096 bytes; five frames are pushed.
constexpr int kBarsW = 64, kBarsH = 32, kBarsFrames = 5;

// Sample i of a sine of amplitude 8000 stepping 0.05 radians a sample; the tests recompute it to
// check the renderer's WAV, e.g. tone(0) is 0.
int16_t tone(long i) { return static_cast<int16_t>(std::lround(8000 * std::sin(i * 0.05))); }

// A pin that pushes numbered samples; tone or colour bars by its type.
class Stream : public CSourceStream, public CSourceSeeking {
 public:
  // Both bases report into m_hr, and the seeking base locks with m_shared, the same lock
  // FillBuffer and ChangeStart take. Duration and stop are count sample times, e.g. ten audio
  // samples are 10 × 20 ms = 200 ms.
  Stream(CSource* f, bool video, int count, int buffers)
      : CSourceStream("stream", &m_hr, f, video ? u"Video Out" : u"Audio Out"),
        CSourceSeeking("seek", static_cast<IPin*>(this), &m_hr, &m_shared),
        m_video(video), m_count(count), m_buffers(buffers) {
    m_rtDuration = m_rtStop = static_cast<REFERENCE_TIME>(count) * kSampleTime();
  }
  DECLARE_IUNKNOWN_OF(CSourceStream)
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** o) override {
    if (IsEqualGUID(iid, IID_IMediaSeeking)) return CSourceSeeking::NonDelegatingQueryInterface(iid, o);
    return CSourceStream::NonDelegatingQueryInterface(iid, o);
  }
  // One video frame is 40 ms and one audio sample 20 ms (160 frames at 8000 Hz).
  REFERENCE_TIME kSampleTime() const { return m_video ? 40 * MILLISECONDS : 20 * MILLISECONDS; }

  // Offers exactly one type: top-down RGB565 bars with bitfield masks, or mono 16-bit PCM at
  // kRate.
  HRESULT GetMediaType(CMediaType* t) override {
    t->InitMediaType();
    if (m_video) {
      t->SetType(&MEDIATYPE_Video);
      t->SetSubtype(&MEDIASUBTYPE_RGB565);
      t->SetFormatType(&FORMAT_VideoInfo);
      // 100 bytes: the 88-byte VIDEOINFOHEADER followed by three 4-byte colour masks.
      BYTE* f = t->AllocFormatBuffer(100);
      VIDEOINFOHEADER v{};
      v.AvgTimePerFrame = kSampleTime();
      v.bmiHeader.biSize = 40;
      v.bmiHeader.biWidth = kBarsW;
      // A negative height makes the picture top-down, so row 0 is the top row the screenshot check
      // expects at the window's top edge.
      v.bmiHeader.biHeight = -kBarsH;
      v.bmiHeader.biPlanes = 1;
      v.bmiHeader.biBitCount = 16;
      v.bmiHeader.biCompression = BI_BITFIELDS;
      v.bmiHeader.biSizeImage = kBarsW * kBarsH * 2;
      // RGB565: five bits of red at the top, six of green, five of blue.
      DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
      std::memcpy(f, &v, 88);
      std::memcpy(f + 88, masks, 12);
      t->SetSampleSize(kBarsW * kBarsH * 2);
    } else {
      t->SetType(&MEDIATYPE_Audio);
      t->SetSubtype(&MEDIASUBTYPE_PCM);
      t->SetFormatType(&FORMAT_WaveFormatEx);
      // Mono, 8000 frames a second, 16000 bytes a second, 2-byte blocks, 16 bits, no extra format
      // bytes.
      WAVEFORMATEX w{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
      t->SetFormat(reinterpret_cast<BYTE*>(&w), sizeof w);
      // 160 frames × 2 bytes = 320 bytes a sample.
      t->SetSampleSize(kFrames * 2);
    }
    return S_OK;
  }
  // Asks for m_buffers buffers, each holding exactly one sample; with one buffer the source cannot
  // fill the next sample until the renderer gives the last one back, which the one-buffer test
  // relies on.
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* r) override {
    r->cBuffers = m_buffers;
    r->cbBuffer = m_video ? kBarsW * kBarsH * 2 : kFrames * 2;
    ALLOCATOR_PROPERTIES got;
    return a->SetProperties(r, &got);
  }
  // Each new streaming thread starts at the seek position: m_rtStart / sample time, e.g. a start
  // of 800 ms on the audio pin gives sample 40. Stream time restarts at 0.
  HRESULT OnThreadCreate() override {
    CAutoLock l(&m_shared);
    m_next = static_cast<int>(m_rtStart / kSampleTime());
    m_streamTime = 0;
    return S_OK;
  }
  // The first sample after each start is marked as a discontinuity, and the new segment carries
  // the seek start, stop and rate downstream.
  HRESULT OnThreadStartPlay() override {
    m_discontinuity = true;
    return DeliverNewSegment(m_rtStart, m_rtStop, m_dRateSeeking);
  }
  // Holds m_shared so a concurrent ChangeStart cannot move m_next mid-sample. E_FAIL at m_failAt
  // ends the stream with an error; S_FALSE past the last sample ends it normally.
  HRESULT FillBuffer(IMediaSample* s) override {
    CAutoLock l(&m_shared);
    if (m_failAt >= 0 && m_next == m_failAt) return E_FAIL;
    if (m_next >= m_count) return S_FALSE;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    if (m_video) {
      // Four vertical bars of 16 pixels each: x * 4 / 64 maps columns 0–15 to red, 16–31 to green,
      // 32–47 to blue and 48–63 to white.
      static const uint16_t bars[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
      auto* px = reinterpret_cast<uint16_t*>(p);
      for (int y = 0; y < kBarsH; ++y)
        for (int x = 0; x < kBarsW; ++x) px[y * kBarsW + x] = bars[x * 4 / kBarsW];
      // The first pixel holds the sample index, so consecutive frames differ; the screenshot check
      // skips that corner for this reason.
      px[0] = static_cast<uint16_t>(m_next);  // each frame its own CRC
      s->SetActualDataLength(kBarsW * kBarsH * 2);
    } else {
      auto* pcm = reinterpret_cast<int16_t*>(p);
      // Sample n holds tone indices n × 160 to n × 160 + 159, so a stream started at any sample
      // continues the same sine, which the seek and drop tests recompute.
      for (int i = 0; i < kFrames; ++i) pcm[i] = tone(static_cast<long>(m_next) * kFrames + i);
      s->SetActualDataLength(kFrames * 2);
    }
    // Times come from m_streamTime, not from m_next, so after a seek the content starts at the
    // seek point while the stamps start again at 0.
    REFERENCE_TIME start = m_streamTime, end = m_streamTime + kSampleTime();
    s->SetTime(&start, &end);
    s->SetDiscontinuity(m_discontinuity);
    s->SetSyncPoint(TRUE);
    m_discontinuity = false;
    m_streamTime = end;
    ++m_next;
    // Read by the test thread while streaming runs, hence atomic.
    ++m_delivered;
    return S_OK;
  }
  // A seek restarts the stream: flush, stop, run again from the new start.
  HRESULT ChangeStart() override {
    {
      CAutoLock l(&m_shared);
      m_streamTime = 0;
      m_next = static_cast<int>(m_rtStart / kSampleTime());
    }
    // Stopped, the new position waits for the next run; running, the downstream is flushed and the
    // thread restarted, so OnThreadCreate and OnThreadStartPlay send a new segment and a
    // discontinuity from the new start.
    if (!ThreadExists()) return S_OK;
    DeliverBeginFlush();
    Stop();
    DeliverEndFlush();
    return Run();
  }
  // Stop and rate changes are accepted and ignored; FillBuffer ends at m_count, not at m_rtStop.
  HRESULT ChangeStop() override { return S_OK; }
  HRESULT ChangeRate() override { return S_OK; }

  HRESULT m_hr = S_OK;
  // Guards m_next, m_streamTime and the seeking base's positions.
  CCritSec m_shared;
  bool m_video;
  int m_count, m_buffers;
  // m_failAt of -1 means no sample fails.
  int m_next = 0, m_failAt = -1;
  std::atomic<int> m_delivered{0};
  REFERENCE_TIME m_streamTime = 0;
  // Set when play starts and cleared by the first sample filled.
  bool m_discontinuity = false;
};

class Source : public CSource {
 public:
  // Two buffers unless a test asks for fewer.
  Source(bool video, int count, int buffers = 2) : CSource("source", nullptr, video ? kBarsClsid : kToneClsid) {
    // CSourceStream's constructor adds the pin to this filter, which owns it; the pointer is kept
    // only to reach the test hooks.
    stream = new Stream(this, video, count, buffers);
  }
  Stream* stream;
};

// Passes samples through; counts the discontinuities it saw.
class PassThrough : public CTransformFilter {
 public:
  PassThrough() : CTransformFilter("pass", nullptr, kPassClsid) {}
  // Only audio is accepted, so rendering the colour bars never routes through this filter.
  HRESULT CheckInputType(const CMediaType* in) override {
    return IsEqualGUID(in->majortype, MEDIATYPE_Audio) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The output type must equal the input type exactly.
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    return *in == *out ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // Offers exactly one output type, the one the input pin connected with.
  HRESULT GetMediaType(int pos, CMediaType* t) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    *t = m_pInput->CurrentMediaType();
    return S_OK;
  }
  // One 320-byte buffer, exactly one audio sample of these tests.
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* r) override {
    r->cBuffers = 1;
    r->cbBuffer = kFrames * 2;
    ALLOCATOR_PROPERTIES got;
    return a->SetProperties(r, &got);
  }
  // Copies the input, then, with dropEven, returns S_FALSE for the 1st, 3rd, 5th... call; the
  // transform base then delivers nothing for that sample and marks the next delivered one as a
  // discontinuity.
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE *a, *b;
    in->GetPointer(&a);
    out->GetPointer(&b);
    std::memcpy(b, a, in->GetActualDataLength());
    if (dropEven && (received++ % 2 == 0)) return S_FALSE;
    // The flag as the base class left it: copied from the input, or set after a skipped sample.
    bool discontinuity = out->IsDiscontinuity() == S_OK;  // as the base class set it
    if (discontinuity) ++discontinuities;
    // s stays -1 if the sample carries no time.
    REFERENCE_TIME s = -1, e = 0;
    out->GetTime(&s, &e);
    {
      std::lock_guard<std::mutex> g(lock);
      seen.emplace_back(s, discontinuity);
    }
    return out->SetActualDataLength(in->GetActualDataLength());
  }
  // Read by the test thread while samples stream, hence atomic.
  std::atomic<int> discontinuities{0};
  bool dropEven = false;
  // Touched only on the streaming thread.
  int received = 0;
  std::mutex lock;
  // Guarded by lock; the tests read it under the same mutex.
  std::vector<std::pair<REFERENCE_TIME, bool>> seen;  // stream time, discontinuity
};

// Base-class objects made with new start with no references; this gives the test one, which its
// Release at the end gives back.
template <class T>
T* counted(T* object) {
  object->NonDelegatingAddRef();
  return object;
}

// The nth pin of a base-class filter, without a reference added; valid only while the filter
// lives.
IPin* pin(IBaseFilter* f, int n) { return static_cast<CBaseFilter*>(f)->GetPin(n); }

class Media : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host directory where the renderers write their WAV and frame log.
    root = hs_test::makeRoot();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, 23, IID_IGraphBuilder, reinterpret_cast<void**>(&graph)),
              S_OK);
    // Every test uses the graph through these two interfaces.
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
  }
  void TearDown() override {
    // Stopped first so streaming threads end before the graph and its filters are released.
    if (control) control->Stop();
    if (events) events->Release();
    if (control) control->Release();
    if (graph) graph->Release();
  }
  // The next event within `ms`, or 0.
  LONG nextEvent(int ms = 5000, intptr_t* param = nullptr) {
    LONG code = 0;
    intptr_t p1 = 0, p2 = 0;
    if (events->GetEvent(&code, &p1, &p2, ms) != S_OK) return 0;
    events->FreeEventParams(code, p1, p2);
    if (param) *param = p1;
    return code;
  }
  // Skips the 44-byte WAV header and checks that the data length stored at bytes 40–43 equals the
  // rest of the file; a file shorter than the header gives no samples.
  std::vector<int16_t> wavSamples() {
    std::string data = hs_test::readFile(root + "/" HS_AUDIO_RENDERER_FILE);
    std::vector<int16_t> pcm;
    if (data.size() < 44) return pcm;
    uint32_t n;
    std::memcpy(&n, &data[40], 4);
    EXPECT_EQ(n, data.size() - 44);
    pcm.resize((data.size() - 44) / 2);
    std::memcpy(pcm.data(), &data[44], pcm.size() * 2);
    return pcm;
  }
  std::string root;
  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;
  IMediaEvent* events = nullptr;
};

TEST_F(Media, ToneThroughATransformPlaysToTheEndIntoTheWavScaledByTheVolume) {
  Source* src = counted(new Source(false, kSamples));
  PassThrough* pass = counted(new PassThrough);
  ASSERT_EQ(graph->AddFilter(src, u"Tone"), S_OK);
  ASSERT_EQ(graph->AddFilter(pass, u"Pass"), S_OK);
  // Intelligent connect goes through the pass-through; Render adds the audio renderer.
  IBaseFilter* audio = nullptr;
  // A renderer made alone, only to check that it has one pin; Render below adds its own.
  ASSERT_EQ(CoCreateInstance(CLSID_AudioRender, nullptr, 1, IID_IBaseFilter, reinterpret_cast<void**>(&audio)), S_OK);
  EXPECT_EQ(static_cast<CBaseFilter*>(audio)->GetPinCount(), 1);
  audio->Release();
  // Connected by hand first, so Render on the transform's output only has to add the renderer.
  ASSERT_EQ(graph->Connect(pin(src, 0), pin(pass, 0)), S_OK);
  ASSERT_EQ(graph->Render(pin(pass, 1)), S_OK);
  IBaseFilter* found = nullptr;
  ASSERT_EQ(graph->FindFilterByName(u"Audio Renderer", &found), S_OK);
  found->Release();
  IBasicAudio* basic = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&basic)), S_OK);
  // -10001 lies below the -10000 floor of the volume range and is refused.
  EXPECT_EQ(basic->put_Volume(-10001), E_INVALIDARG);
  // -600 hundredths of a decibel scale the amplitude by 10^(-600/2000), about 0.501, the factor
  // checked below.
  ASSERT_EQ(basic->put_Volume(-600), S_OK);
  basic->Release();

  // The event handle wakes a wait over several handles, at its own index.
  HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OAEVENT h = 0;
  ASSERT_EQ(events->GetEventHandle(&h), S_OK);
  HANDLE both[2] = {other, reinterpret_cast<HANDLE>(h)};
  ASSERT_EQ(control->Run(), S_OK);
  // The graph's handle is second in the array, so its signal returns WAIT_OBJECT_0 + 1.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0 + 1);
  CloseHandle(other);
  EXPECT_EQ(nextEvent(), EC_COMPLETE);
  // No second event follows the completion within 50 ms.
  EXPECT_EQ(nextEvent(50), 0);
  EXPECT_EQ(control->Stop(), S_OK);

  std::vector<int16_t> pcm = wavSamples();
  // 160 frames × 10 samples = 1600 PCM values.
  ASSERT_EQ(pcm.size(), static_cast<size_t>(kFrames * kSamples));
  double factor = std::pow(10.0, -600 / 2000.0);
  for (size_t i = 0; i < pcm.size(); ++i)
    ASSERT_EQ(pcm[i], static_cast<int16_t>(std::lround(tone(static_cast<long>(i)) * factor))) << i;
  // Only the first sample after play starts is a discontinuity.
  EXPECT_EQ(pass->discontinuities, 1);
  std::string where;
  ASSERT_EQ(hs_test::ctl("renderers", &where), 0);
  // The report names the WAV path and 0.200 s, ten samples of 20 ms; the video renderer got
  // nothing and reports none.
  EXPECT_NE(where.find("audio " + root + "/" HS_AUDIO_RENDERER_FILE " 0.200 s"), std::string::npos) << where;
  EXPECT_NE(where.find("video " + root + "/" HS_VIDEO_RENDERER_LOG " none"), std::string::npos) << where;

  // Removing a filter breaks its connections at both ends.
  IPin* peer = nullptr;
  ASSERT_EQ(graph->RemoveFilter(pass), S_OK);
  EXPECT_EQ(pin(src, 0)->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  // A second removal finds nothing.
  EXPECT_EQ(graph->RemoveFilter(pass), VFW_E_NOT_FOUND);
  pass->Release();
  src->Release();
}

TEST(MediaAllocator, BlocksForABufferAndDecommitWakesTheWaiter) {
  CMemAllocator* a = counted(new CMemAllocator("a", nullptr, nullptr));
  // One buffer of 100 bytes, so one held sample empties the allocator.
  ALLOCATOR_PROPERTIES want{1, 100, 0, 0}, got{};
  ASSERT_EQ(a->SetProperties(&want, &got), S_OK);
  IMediaSample* held = nullptr;
  // Buffers are refused until Commit.
  EXPECT_EQ(a->GetBuffer(&held, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
  ASSERT_EQ(a->Commit(), S_OK);
  ASSERT_EQ(a->GetBuffer(&held, nullptr, nullptr, 0), S_OK);
  // 101 exceeds the 100-byte buffer.
  EXPECT_EQ(held->SetActualDataLength(101), E_INVALIDARG);
  EXPECT_EQ(held->SetActualDataLength(100), S_OK);
  std::atomic<HRESULT> second{S_OK};
  std::atomic<bool> returned{false};
  // With the one buffer held, this GetBuffer blocks; the 50 ms sleep checks it has not returned.
  std::thread waiter([&] {
    IMediaSample* s = nullptr;
    second = a->GetBuffer(&s, nullptr, nullptr, 0);
    returned = true;
    if (s) s->Release();
  });
  Sleep(50);
  EXPECT_FALSE(returned);
  // Decommit wakes the blocked caller with VFW_E_NOT_COMMITTED instead of a buffer.
  a->Decommit();
  waiter.join();
  EXPECT_EQ(second, VFW_E_NOT_COMMITTED);
  held->Release();  // the last sample back frees the buffers; then the allocator may go
  EXPECT_EQ(a->Outstanding(), 0);
  // Gives back the reference counted() added.
  a->NonDelegatingRelease();
}

TEST_F(Media, RenderersRefuseFormatsTheyCannotReadSafely) {
  IBaseFilter* video = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_VideoRenderer, nullptr, 1, IID_IBaseFilter, reinterpret_cast<void**>(&video)),
            S_OK);
  IPin* in = pin(video, 0);
  CMediaType t;
  t.SetType(&MEDIATYPE_Video);
  t.SetSubtype(&MEDIASUBTYPE_RGB565);
  t.SetFormatType(&FORMAT_VideoInfo);
  // 100 bytes: the 88-byte header plus 12 bytes of masks.
  BYTE* f = t.AllocFormatBuffer(100);
  VIDEOINFOHEADER v{};
  v.bmiHeader.biWidth = 8;
  // Positive height: a bottom-up 8 by 8 picture, which the renderer accepts.
  v.bmiHeader.biHeight = 8;
  v.bmiHeader.biBitCount = 16;
  v.bmiHeader.biCompression = BI_BITFIELDS;
  DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(f, &v, 88);
  std::memcpy(f + 88, masks, 12);
  EXPECT_EQ(in->QueryAccept(&t), S_OK);
  struct Case {
    const char* what;
    ULONG length;
    LONG width;
  } cases[] = {{"no masks", 88, 8}, {"cut header", 40, 8}, {"no width", 100, 0}, {"huge width", 100, 1 << 20}};
  for (const Case& c : cases) {
    // Each case starts from a copy of the accepted type.
    CMediaType bad(t);
    reinterpret_cast<VIDEOINFOHEADER*>(bad.pbFormat)->bmiHeader.biWidth = c.width;
    bad.cbFormat = c.length;
    EXPECT_EQ(in->QueryAccept(&bad), S_FALSE) << c.what;
    bad.cbFormat = 100;
  }
  AM_MEDIA_TYPE lying = t;
  lying.pbFormat = nullptr;  // says 100 bytes, has none
  // A non-zero length with a null format pointer is answered with E_POINTER, not S_FALSE.
  EXPECT_EQ(in->QueryAccept(&lying), E_POINTER);
  video->Release();
}

// With "audio.host" set, the host's sound plays it too (here SDL's file driver).
TEST_F(Media, TheHostsSoundPlaysWhatTheWavGets) {
  std::string raw = root + "/host.raw";
  // SDL's disk driver writes what the host device plays into host.raw.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  ASSERT_EQ(hs_test::ctl("profile set audio.host 1"), 0);
  Source* src = counted(new Source(false, kSamples));
  graph->AddFilter(src, u"Tone");
  ASSERT_EQ(graph->Render(pin(src, 0)), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_EQ(nextEvent(), EC_COMPLETE);
  // The device plays silence around it, at its own pace.
  EXPECT_TRUE(hs_test::waitFor([&] { return hs_test::readFile(raw).size() >= 4 * 2048 + kFrames * kSamples * 2; }));
  control->Stop();
  src->Release();
  // Silence comes before it and wherever the device ran ahead of the stream.
  std::string played = hs_test::readFile(raw);
  // The Stop above has ended playback, so the device file no longer grows.
  std::vector<int16_t> host(played.size() / 2), pcm = wavSamples(), heard, sent;
  std::memcpy(host.data(), played.data(), host.size() * 2);
  ASSERT_EQ(pcm.size(), static_cast<size_t>(kFrames * kSamples));
  // Zeros are removed from both sides, so silence before the tone and gaps where the device ran
  // ahead do not count; the remaining samples must match in order.
  std::copy_if(host.begin(), host.end(), std::back_inserter(heard), [](int16_t x) { return x != 0; });
  std::copy_if(pcm.begin(), pcm.end(), std::back_inserter(sent), [](int16_t x) { return x != 0; });
  EXPECT_EQ(heard, sent);
}

TEST_F(Media, ATransformsSFalseDeliversNothingAndTheNextSampleSaysSo) {
  Source* src = counted(new Source(false, kSamples));
  PassThrough* pass = counted(new PassThrough);
  // Samples 0, 2, 4, 6 and 8 are dropped; 1, 3, 5, 7 and 9 reach the renderer.
  pass->dropEven = true;
  graph->AddFilter(src, u"Tone");
  graph->AddFilter(pass, u"Pass");
  ASSERT_EQ(graph->Connect(pin(src, 0), pin(pass, 0)), S_OK);
  ASSERT_EQ(graph->Render(pin(pass, 1)), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_EQ(nextEvent(), EC_COMPLETE);
  control->Stop();
  std::vector<int16_t> pcm = wavSamples();
  // Five of ten samples arrive: 800 values.
  ASSERT_EQ(pcm.size(), static_cast<size_t>(kFrames * kSamples / 2));
  for (size_t i = 0; i < pcm.size(); ++i) {
    // Value i belongs to the (i / 160)th delivered sample, source sample twice that plus one; e.g.
    // i = 200 is in delivered sample 1, source sample 3, so tone(3 × 160 + 40) = tone(520).
    long sample = static_cast<long>(i / kFrames) * 2 + 1;  // the odd ones came through
    ASSERT_EQ(pcm[i], tone(sample * kFrames + static_cast<long>(i % kFrames))) << i;
  }
  std::lock_guard<std::mutex> g(pass->lock);
  ASSERT_EQ(pass->seen.size(), static_cast<size_t>(kSamples / 2));
  // Each delivered sample follows a dropped one, the first too, since sample 0 was dropped.
  for (auto& sample : pass->seen) EXPECT_TRUE(sample.second);  // each came after a dropped one
  pass->Release();
  src->Release();
}

TEST_F(Media, ASeekRestartsTheStreamWithADiscontinuityFromStreamTimeZero) {
  // 50 samples make 1 s.
  Source* src = counted(new Source(false, 50));
  PassThrough* pass = counted(new PassThrough);
  graph->AddFilter(src, u"Tone");
  graph->AddFilter(pass, u"Pass");
  ASSERT_EQ(graph->Connect(pin(src, 0), pin(pass, 0)), S_OK);
  ASSERT_EQ(graph->Render(pin(pass, 1)), S_OK);
  IMediaSeeking* seeking = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
  LONGLONG duration = 0;
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 50 * 20 * MILLISECONDS);
  ASSERT_EQ(control->Run(), S_OK);
  // Lets a few samples play before the seek.
  Sleep(60);
  // Samples 40 to 49 are left after the seek.
  LONGLONG to = 40 * 20 * MILLISECONDS;  // 10 samples before the end
  ASSERT_EQ(seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  EXPECT_EQ(nextEvent(), EC_COMPLETE);
  // One discontinuity from the start, at least one more from the seek.
  EXPECT_GE(pass->discontinuities, 2);
  {
    // After the last discontinuity: the ten samples from the seek point, from 0.
    std::lock_guard<std::mutex> g(pass->lock);
    // Walks back past non-discontinuity entries, so last - 1 is the index of the last
    // discontinuity; e.g. 14 entries with the last discontinuity at 4 stop with last = 5, leaving
    // 14 - 4 = 10 entries.
    size_t last = pass->seen.size();
    while (last > 0 && !pass->seen[last - 1].second) --last;
    ASSERT_GT(last, 1u);
    ASSERT_EQ(pass->seen.size() - (last - 1), 10u);
    for (size_t i = last - 1; i < pass->seen.size(); ++i)
      EXPECT_EQ(pass->seen[i].first, static_cast<REFERENCE_TIME>(i - (last - 1)) * 20 * MILLISECONDS);
  }
  LONGLONG now = 0;
  seeking->GetCurrentPosition(&now);
  // The position is measured from the stream's start, not from stream time, so it is past the seek
  // point.
  EXPECT_GE(now, to);
  seeking->Release();
  control->Stop();
  pass->Release();
  src->Release();
}

TEST_F(Media, ColourBarsShowInTheVideoWindowAndEveryFrameIsLoggedOnce) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Owner";
  RegisterClassW(&wc);
  // An owner covering the 480 by 800 screen, so the video window's place in it is its place on
  // screen.
  HWND owner = CreateWindowExW(0, u"Owner", u"", WS_VISIBLE, 0, 0, 480, 800, nullptr, nullptr, nullptr, nullptr);
  Source* src = counted(new Source(true, kBarsFrames));
  graph->AddFilter(src, u"Bars");
  ASSERT_EQ(graph->Render(pin(src, 0)), S_OK);
  IVideoWindow* window = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
  ASSERT_EQ(window->put_Owner(reinterpret_cast<OAHWND>(owner)), S_OK);
  // At (40, 100), twice the picture's size: 128 by 64.
  ASSERT_EQ(window->SetWindowPosition(40, 100, kBarsW * 2, kBarsH * 2), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_EQ(nextEvent(), EC_COMPLETE);

  IBasicVideo* basic = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&basic)), S_OK);
  LONG w = 0, h = 0;
  REFTIME frameTime = 0;
  EXPECT_EQ(basic->GetVideoSize(&w, &h), S_OK);
  EXPECT_EQ(basic->get_AvgTimePerFrame(&frameTime), S_OK);
  // Width and height packed into one number so one check compares both.
  EXPECT_EQ(w * 1000 + h, kBarsW * 1000 + kBarsH);
  // REFTIME is in seconds: 40 ms is 0.04.
  EXPECT_DOUBLE_EQ(frameTime, 0.04);
  basic->Release();
  IBaseFilter* renderer = nullptr;
  ASSERT_EQ(graph->FindFilterByName(u"Video Renderer", &renderer), S_OK);
  IDirectDrawVideo* dd = nullptr;
  ASSERT_EQ(renderer->QueryInterface(IID_IDirectDrawVideo, reinterpret_cast<void**>(&dd)), S_OK);
  DWORD switches = 0;
  EXPECT_EQ(dd->SetSwitches(AMDDS_RGBOVR), S_OK);
  EXPECT_EQ(dd->GetSwitches(&switches), S_OK);
  EXPECT_EQ(switches, static_cast<DWORD>(AMDDS_RGBOVR));
  dd->Release();
  renderer->Release();

  // The log: frames 1.. in time order, each once, each its own CRC.
  std::istringstream log(hs_test::readFile(root + "/" HS_VIDEO_RENDERER_LOG));
  unsigned long frame;
  long long time;
  std::string crc, lastCrc;
  int n = 0;
  // Each log line holds the frame number, its time and its CRC.
  while (log >> frame >> time >> crc) {
    ++n;
    EXPECT_EQ(frame, static_cast<unsigned long>(n));
    EXPECT_EQ(time, (n - 1) * 40 * MILLISECONDS);
    // Consecutive CRCs differ because each frame's first pixel holds its index.
    EXPECT_NE(crc, lastCrc);
    lastCrc = crc;
  }
  EXPECT_EQ(n, kBarsFrames);

  // The screen shows the bars, doubled, at the window's place in its owner.
  std::string shot = root + "/shot.png";
  ASSERT_EQ(hs_test::ctl("screenshot '" + shot + "'"), 0);
  hs_test::RgbImage png;
  ASSERT_TRUE(hs_test::readPng(shot, png));
  hs_test::RgbImage expected = png;
  // The four RGB565 bar colours at full strength in 8-bit RGB.
  const uint8_t bars[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // The expected image is the screenshot with the window's rectangle repainted, so only that
  // rectangle is compared. x * 2 / 64 maps doubled columns 0–127 to bars 0–3, and the 2 by 2
  // corner showing the varying first pixel is skipped.
  for (int y = 0; y < kBarsH * 2; ++y)
    for (int x = 0; x < kBarsW * 2; ++x)
      if (x > 1 || y > 1) std::memcpy(&expected.rgb[((100 + y) * png.width + 40 + x) * 3], bars[x * 2 / kBarsW], 3);
  EXPECT_EQ(png.rgb, expected.rgb);
  // Written for inspection when the comparison fails.
  hs_test::writePng(root + "/expected.png", expected);
  int painted = 0;
  // Pixels in the window with full blue: the blue and white bars, 64 columns × 64 rows = 4096,
  // must exceed 2048.
  for (int y = 100; y < 100 + kBarsH * 2; ++y)
    for (int x = 40; x < 40 + kBarsW * 2; ++x) painted += png.rgb[(y * png.width + x) * 3 + 2] == 255;
  EXPECT_GT(painted, kBarsW * kBarsH);

  // Closing the window is the person's abort.
  // A child window: found in the handset's window list, as a person would.
  std::string list;
  ASSERT_EQ(hs_test::ctl("windows", &list), 0);
  size_t at = list.find(" VideoRenderer ");
  ASSERT_NE(at, std::string::npos) << list;
  // The handle is the hexadecimal text at the start of the window's line, at most 10 characters.
  HWND video = reinterpret_cast<HWND>(std::stoul(list.substr(list.rfind('\n', at) + 1, 10), nullptr, 16));
  EXPECT_EQ(GetParent(video), owner);
  // Keys on the video go to the message drain.
  ASSERT_EQ(window->put_MessageDrain(reinterpret_cast<OAHWND>(owner)), S_OK);
  // Dispatching the key on the video window must post it to the drain, the owner, where the next
  // check finds it.
  PostMessageW(video, WM_KEYDOWN, 'A', 0);
  MSG m;
  while (PeekMessageW(&m, video, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_TRUE(PeekMessageW(&m, owner, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  // Closing the video window is reported as EC_USERABORT.
  PostMessageW(video, WM_CLOSE, 0, 0);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(nextEvent(), EC_USERABORT);
  window->Release();
  control->Stop();
  graph->RemoveFilter(src);
  src->Release();
  DestroyWindow(owner);
}

TEST_F(Media, AOneBufferSourceBlocksUntilReleasedAndStopDuringTheBlockReturns) {
  // 1000 samples, so the stream never ends during the test, and one buffer.
  Source* src = counted(new Source(false, 1000, 1));
  graph->AddFilter(src, u"Tone");
  ASSERT_EQ(graph->Render(pin(src, 0)), S_OK);
  // Paused: the renderer holds the one buffer, the source waits for it.
  ASSERT_EQ(control->Pause(), S_OK);
  Sleep(100);
  // Paused, the renderer holds the first sample and the source blocks waiting for the only buffer.
  EXPECT_EQ(src->stream->m_delivered, 1);
  // Stop has to end the streaming thread while it is blocked for a buffer.
  EXPECT_EQ(control->Stop(), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  // m_delivered is never reset, so after the restart it only grows past 2 if samples flow again.
  EXPECT_TRUE(hs_test::waitFor([&] { return src->stream->m_delivered > 2; }));
  EXPECT_EQ(control->Stop(), S_OK);
  src->Release();
}

TEST_F(Media, AFailingStreamEndsWithAnErrorAbort) {
  Source* src = counted(new Source(false, 10));
  // Samples 0 to 2 are delivered; the fourth FillBuffer fails.
  src->stream->m_failAt = 3;
  graph->AddFilter(src, u"Tone");
  ASSERT_EQ(graph->Render(pin(src, 0)), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  intptr_t hr = 0;
  EXPECT_EQ(nextEvent(5000, &hr), EC_ERRORABORT);
  // The event's first parameter carries the failing HRESULT.
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(control->Stop(), S_OK);
  src->Release();
}

TEST_F(Media, RenderFileGoesThroughTheHandsetsHandler) {
  // With no handler set and no such file installed, RenderFile refuses.
  EXPECT_EQ(graph->RenderFile(u"\\My Storage\\a.mp3", nullptr), VFW_E_UNSUPPORTED_STREAM);
  // The handler builds the graph itself: a two-sample tone source rendered to the audio renderer.
  HsSetRenderFileHandler([](IGraphBuilder* g, LPCWSTR) -> HRESULT {
    Source* src = counted(new Source(false, 2));
    HRESULT hr = g->AddFilter(src, u"File");
    if (SUCCEEDED(hr)) hr = g->Render(pin(src, 0));
    src->Release();
    return hr;
  });
  EXPECT_EQ(graph->RenderFile(u"\\My Storage\\a.mp3", nullptr), S_OK);
  // Unset before running; the graph it built stays.
  HsSetRenderFileHandler(nullptr);
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_EQ(nextEvent(), EC_COMPLETE);
}

// Build, run, tear down, many times: the sanitizers see anything left.
TEST_F(Media, RepeatedGraphsLeaveNothingBehind) {
  // 200 rounds under the sanitizers.
  for (int i = 0; i < 200; ++i) {
    IGraphBuilder* g = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, 1, IID_IGraphBuilder, reinterpret_cast<void**>(&g)), S_OK);
    Source* src = counted(new Source(false, 1000, 1));
    g->AddFilter(src, u"Tone");
    // The graph holds the filter now, so pin(src, 0) stays valid.
    src->Release();
    ASSERT_EQ(g->Render(pin(src, 0)), S_OK);
    IMediaControl* c = nullptr;
    g->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&c));
    ASSERT_EQ(c->Run(), S_OK);
    // Odd rounds stop first; even rounds release the graph while it runs, so the release itself
    // has to end the streaming.
    if (i % 2) c->Stop();  // half are released while running
    c->Release();
    g->Release();
  }
}

TEST(MultimediaTimer, PeriodicTicksArriveAndNoneAfterKill) {
  static std::atomic<int> ticks{0};
  static std::atomic<bool> killed{false}, late{false};
  // A 10 ms periodic callback that takes 5 ms; late records any callback entered after the kill
  // returned.
  MMRESULT id = timeSetEvent(10, 1, [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (killed) late = true;
    Sleep(5);
    ++ticks;
  }, 0, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(hs_test::waitFor([] { return ticks >= 5; }));
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(TIMERR_NOERROR));
  killed = true;
  int seen = ticks;
  EXPECT_GE(seen, 5);
  Sleep(50);
  // No tick arrives in 50 ms after the kill; with callbacks sleeping 5 ms, this also needs
  // timeKillEvent not to return while one is still running.
  EXPECT_EQ(ticks, seen);
  EXPECT_FALSE(late);
  // The id is gone after the first kill.
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
  // A zero delay is refused with id 0.
  EXPECT_EQ(timeSetEvent(0, 1, [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}, 0, TIME_PERIODIC), 0u);
}

// ---- The handset's own file playback ----

struct MediaFile {
  const char* name;
  const char* make;  // ffmpeg arguments after the input
  // The default input is one second of a 440 Hz sine at 22050 Hz; a case may replace it.
  const char* input = "-f lavfi -i 'sine=frequency=440:sample_rate=22050:duration=1'";
};

class FilePlayback : public Media, public ::testing::WithParamInterface<MediaFile> {};

// Lets gtest print a parameter by its file name.
void PrintTo(const MediaFile& f, std::ostream* os) { *os << f.name; }

// The path of a file under "\My Storage" as the handset names it.
std::u16string storagePath(const std::string& name) {
  std::u16string path = u"\\My Storage\\";
  // Widens each byte, so only ASCII names convert correctly.
  for (char c : name) path += static_cast<char16_t>(c);
  return path;
}

// AMR-NB speech in the storage format of RFC 4867 ("#!AMR\n", then frames of
// a mode byte and the speech bits), written by hand: Debian's ffmpeg decodes
// AMR but has no encoder for it. Fixed pseudo-random speech bits in the
// 12.2 kbit/s mode (31 bytes), every tenth frame in the 4.75 kbit/s mode (12
// bytes): 50 frames of 20 ms.
void writeAmrSpeech(const std::string& file) {
  std::string amr = "#!AMR\n";
  // A fixed seed and a linear congruential step make the same bytes on each run; each byte is the
  // top 8 bits of the state.
  uint32_t seed = 37;
  for (int frame = 0; frame < 50; ++frame) {
    // Frames 9, 19, 29... use mode 0 with 12 bytes of speech bits, the rest mode 7 with 31: 45 ×
    // 32 + 5 × 13 + 6 = 1511 bytes in all.
    int mode = frame % 10 == 9 ? 0 : 7;
    // The mode goes into bits 3 to 6.
    amr += static_cast<char>(mode << 3 | 0x04);  // frame type and the quality bit
    for (int i = 0; i < (mode == 7 ? 31 : 12); ++i) {
      seed = seed * 1103515245u + 12345u;
      amr += static_cast<char>(seed >> 24);
    }
  }
  std::ofstream(file, std::ios::binary) << amr;
}

// Makes `name` in the root with ffmpeg's `args` ("ROOT" stands for the root,
// where the AMR speech lies ready); the host path, or "" when ffmpeg fails.
std::string makeFile(const std::string& root, const std::string& name, std::string args) {
  // Written on each call, so an input naming ROOT/speech.amr always finds it.
  writeAmrSpeech(root + "/speech.amr");
  // Every "ROOT" is replaced, not just the first.
  for (size_t at; (at = args.find("ROOT")) != std::string::npos;) args.replace(at, 4, root);
  std::string host = root + "/" + name;
  // -y overwrites a file from an earlier case.
  return hs_test::run("ffmpeg -v error -y " + args + " '" + host + "'") == 0 ? host : "";
}

// A file made by ffmpeg renders through RenderFile: its duration is ffprobe's
// and the audio renderer's WAV holds ffmpeg's own 16-bit decoding of it, so
// the encoder's priming and padding the container records are left out.
TEST_P(FilePlayback, RendersWithFfprobesDurationAndFfmpegsSamples) {
  const MediaFile& f = GetParam();
  std::string host = makeFile(root, f.name, std::string(f.input) + " " + f.make);
  ASSERT_FALSE(host.empty());
  std::string expected, probe;
  // ffmpeg's own decoding as 16-bit little-endian PCM on stdout, the reference for the WAV.
  ASSERT_EQ(hs_test::run("ffmpeg -v error -i '" + host + "' -f s16le -", &expected), 0);
  hs_test::run("ffprobe -v error -select_streams a:0 -show_entries stream=duration -of csv=p=0 '" + host + "'",
               &probe);
  ASSERT_TRUE(hs_test::install(host, std::string("\\My Storage\\") + f.name));

  std::u16string path = storagePath(f.name);
  ASSERT_EQ(graph->RenderFile(path.c_str(), nullptr), S_OK);
  IMediaSeeking* seeking = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
  LONGLONG duration = 0;
  EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
  // ffprobe prints seconds; the graph's duration is in 100 ns units, so seconds × 1e7, within 10
  // units.
  EXPECT_NEAR(static_cast<double>(duration), std::stod(probe) * 1e7, 10.0) << probe;
  seeking->Release();

  ASSERT_EQ(control->Run(), S_OK);
  // Up to 10 s for the file to play through.
  EXPECT_EQ(nextEvent(10000), EC_COMPLETE);
  EXPECT_EQ(control->Stop(), S_OK);
  std::vector<int16_t> pcm = wavSamples();
  std::vector<int16_t> want(expected.size() / 2);
  std::memcpy(want.data(), expected.data(), want.size() * 2);
  ASSERT_EQ(pcm.size(), want.size());
  EXPECT_TRUE(pcm == want);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FilePlayback,
    ::testing::Values(MediaFile{"tone.wav", "-c:a pcm_s16le"},
                      MediaFile{"plain.mp3", "-c:a libmp3lame -write_xing 0"},
                      // The LAME header records the encoder's delay and the last frame's padding.
                      MediaFile{"tone.mp3", "-c:a libmp3lame"},
                      // The edit list skips the AAC encoder's priming.
                      MediaFile{"tone.m4a", "-c:a aac"},
                      MediaFile{"tone.aac", "-c:a aac -f adts"},
                      MediaFile{"speech.3gp", "-c:a copy", "-i 'ROOT/speech.amr'"},
                      MediaFile{"clip.3gp", "-c:v h263 -c:a copy",
                                "-f lavfi -i testsrc=size=176x144:rate=10:duration=1 -i 'ROOT/speech.amr'"}),
    [](const ::testing::TestParamInfo<MediaFile>& i) {
      // Dots become underscores, e.g. tone.mp3 runs as tone_mp3.
      std::string n = i.param.name;
      std::replace(n.begin(), n.end(), '.', '_');
      return n;
    });

// The class registered for the extension is asked first, with the file; a
// class that cannot be made or is no file source leaves the handset's own
// source to play the file, and nothing of the attempt in the graph.
TEST_F(Media, RenderFileTriesTheSourceRegisteredForTheExtensionFirst) {
  // 0.2 s of tone at 8000 Hz.
  std::string host = root + "/tone.wav";
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i sine=sample_rate=8000:duration=0.2 -c:a pcm_s16le '" +
                         host + "'"), 0);
  ASSERT_TRUE(hs_test::install(host, "\\My Storage\\tone.wav"));
  struct Case {
    const char16_t* value;
    const char* what;
  };
  const Case cases[] = {
      {u"{5A1E0C01-7B1D-4C6E-9A30-11526D0E7A01}", "the handset's own source, by its class"},
      {u"{2CB115C3-C92A-489e-95FB-02B1358D4C30}", "a class nobody serves"},
      {u"{E30629D1-27E5-11CE-875D-00608CB78066}", "a class with no IFileSourceFilter"},
      {u"{5A1E0C01-7B1D-4C6E-9A30-11526D0E7A0}", "a malformed class id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HKEY key = nullptr;
    // The registry value naming the source filter for ".wav" is set before each graph is made.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"\\Media Type\\Extensions\\.wav", 0, nullptr, 0, 0, nullptr,
                              &key, nullptr), ERROR_SUCCESS);
    std::u16string v = c.value;
    ASSERT_EQ(RegSetValueExW(key, u"Source Filter", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                             static_cast<DWORD>((v.size() + 1) * 2)), ERROR_SUCCESS);
    RegCloseKey(key);
    IGraphBuilder* g = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, 1, IID_IGraphBuilder, reinterpret_cast<void**>(&g)), S_OK);
    // RenderFile succeeds in each case; the checks below show the handset's own source playing the
    // file.
    ASSERT_EQ(g->RenderFile(u"\\My Storage\\tone.wav", nullptr), S_OK);
    IBaseFilter* source = nullptr;
    ASSERT_EQ(g->FindFilterByName(u"\\My Storage\\tone.wav", &source), S_OK);
    IFileSourceFilter* file = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file)), S_OK);
    LPWSTR name = nullptr;
    AM_MEDIA_TYPE mt{};
    ASSERT_EQ(file->GetCurFile(&name, &mt), S_OK);
    EXPECT_EQ(std::u16string(name), u"\\My Storage\\tone.wav");
    EXPECT_TRUE(IsEqualGUID(mt.majortype, MEDIATYPE_Audio));
    // A source loads one file; a second Load is refused.
    EXPECT_EQ(file->Load(u"\\My Storage\\tone.wav", nullptr), E_UNEXPECTED) << "one file a source";
    CoTaskMemFree(name);
    FreeMediaType(&mt);
    file->Release();
    CLSID clsid{};
    EXPECT_EQ(source->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, CLSID_HsFileSource));
    source->Release();
    // The source and the audio renderer: PCM needs no decoder.
    IEnumFilters* filters = nullptr;
    ASSERT_EQ(g->EnumFilters(&filters), S_OK);
    // Room for four filters, so any filter beyond the expected two would be counted.
    IBaseFilter* fs[4] = {};
    ULONG got = 0;
    filters->Next(4, fs, &got);
    EXPECT_EQ(got, 2u);
    for (ULONG i = 0; i < got; ++i) fs[i]->Release();
    filters->Release();
    g->Release();
  }
  // Made by CoCreateInstance and loaded by hand, the source plays as well.
  IBaseFilter* source = nullptr;
  // Made outside a graph through the server's factory.
  ASSERT_EQ(CoCreateInstance(CLSID_HsFileSource, nullptr, 1, IID_IBaseFilter, reinterpret_cast<void**>(&source)),
            S_OK);
  IFileSourceFilter* file = nullptr;
  ASSERT_EQ(source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file)), S_OK);
  // A file that does not exist is refused as an unsupported stream.
  EXPECT_EQ(file->Load(u"\\My Storage\\missing.wav", nullptr), VFW_E_UNSUPPORTED_STREAM);
  file->Release();
  source->Release();
}

TEST_F(Media, RenderFileRefusesWhatIsNoMediaFile) {
  std::string host = root + "/junk.mp4";
  std::ofstream(host) << "no media in here, only words";
  ASSERT_TRUE(hs_test::install(host, "\\My Storage\\junk.mp4"));
  EXPECT_EQ(graph->RenderFile(u"\\My Storage\\junk.mp4", nullptr), VFW_E_UNSUPPORTED_STREAM);
  IEnumFilters* filters = nullptr;
  ASSERT_EQ(graph->EnumFilters(&filters), S_OK);
  IBaseFilter* f = nullptr;
  // A refused RenderFile leaves no filter behind.
  EXPECT_EQ(filters->Next(1, &f, nullptr), S_FALSE) << "nothing left in the graph";
  filters->Release();
}

// The CRC-32 of each picture of a raw RGB565 stream, as the frame log writes them.
std::vector<std::string> frameCrcs(const std::string& rgb, size_t frame) {
  std::vector<std::string> crcs;
  // Cuts the stream into frame-size pieces; a partial tail is ignored.
  for (size_t at = 0; at + frame <= rgb.size(); at += frame) {
    char hex[9];
    // zlib's CRC-32 as eight lowercase hex digits, the form the frame log writes.
    std::snprintf(hex, sizeof hex, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(rgb.data() + at), static_cast<uInt>(frame)));
    crcs.push_back(hex);
  }
  return crcs;
}

// The CRCs of the frame log, in order.
std::vector<std::string> loggedCrcs(const std::string& root) {
  std::vector<std::string> crcs;
  std::istringstream log(hs_test::readFile(root + "/" HS_VIDEO_RENDERER_LOG));
  // The third field of each log line is the CRC.
  for (std::string n, t, crc; log >> n >> t >> crc;) crcs.push_back(crc);
  return crcs;
}

// Seeking through the graph restarts the file's pins at the new position:
// the WAV holds the rest of the tone from exactly there; AAC, whose units
// start before the target, is trimmed to the same sample.
TEST_F(Media, SeekingAFileRestartsItsPinsAtThePosition) {
  struct Case {
    const char* name;
    const char* codec;
    // The WAV case compares everything after the seek; AAC skips its first 2048 samples.
    size_t compared;  // samples after the seek that are compared (AAC needs a unit to settle)
  };
  const Case cases[] = {{"seek.wav", "pcm_s16le", 0}, {"seek.m4a", "aac", 2048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string host = root + "/" + c.name;
    ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=22050:duration=1' -c:a " +
                           std::string(c.codec) + " '" + host + "'"), 0);
    std::string expected;
    ASSERT_EQ(hs_test::run("ffmpeg -v error -i '" + host + "' -f s16le -", &expected), 0);
    ASSERT_TRUE(hs_test::install(host, std::string("\\My Storage\\") + c.name));
    // Removes the previous case's WAV so the renderer's file holds only this run.
    std::remove((root + "/" HS_AUDIO_RENDERER_FILE).c_str());
    IGraphBuilder* g = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, 1, IID_IGraphBuilder, reinterpret_cast<void**>(&g)), S_OK);
    ASSERT_EQ(g->RenderFile(storagePath(c.name).c_str(), nullptr), S_OK);
    IMediaSeeking* seeking = nullptr;
    IMediaControl* ctl = nullptr;
    IMediaEvent* ev = nullptr;
    g->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    g->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&ctl));
    g->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&ev));
    LONGLONG at = 5000000;  // 0.5 s: sample 11025
    // The stop position is left unchanged.
    ASSERT_EQ(seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    ASSERT_EQ(ctl->Run(), S_OK);
    LONG code = 0;
    intptr_t p1 = 0, p2 = 0;
    ASSERT_EQ(ev->GetEvent(&code, &p1, &p2, 10000), S_OK);
    ev->FreeEventParams(code, p1, p2);
    EXPECT_EQ(code, EC_COMPLETE);
    ctl->Stop();
    std::vector<int16_t> pcm = wavSamples();
    // Everything after sample 11025 of ffmpeg's own decoding.
    std::vector<int16_t> want(expected.size() / 2 - 11025);
    std::memcpy(want.data(), expected.data() + 11025 * 2, want.size() * 2);
    // The length must match exactly, for AAC as well.
    ASSERT_EQ(pcm.size(), want.size());
    EXPECT_TRUE(std::equal(pcm.begin() + static_cast<long>(c.compared), pcm.end(),
                           want.begin() + static_cast<long>(c.compared)));
    ev->Release();
    ctl->Release();
    seeking->Release();
    g->Release();
  }
  // Video from its key frame on is decoded, but only the pictures from the
  // position on are shown, stamped from 0.
  std::string host = root + "/seek.mp4";
  // Ten frames at 10 fps, baseline profile, no B-frames.
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=96x64:rate=10:duration=1 -pix_fmt yuv420p "
                         "-c:v libx264 -profile:v baseline -bf 0 '" + host + "'"), 0);
  std::string rgb;
  ASSERT_EQ(hs_test::run("ffmpeg -v error -i '" + host + "' -f rawvideo -pix_fmt rgb565le -", &rgb), 0);
  ASSERT_TRUE(hs_test::install(host, "\\My Storage\\seek.mp4"));
  ASSERT_EQ(graph->RenderFile(u"\\My Storage\\seek.mp4", nullptr), S_OK);
  IMediaSeeking* seeking = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
  LONGLONG at = 5000000;
  ASSERT_EQ(seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  seeking->Release();
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_EQ(nextEvent(10000), EC_COMPLETE);
  EXPECT_EQ(control->Stop(), S_OK);
  std::vector<std::string> want = frameCrcs(rgb, 96 * 64 * 2);
  ASSERT_EQ(want.size(), 10u);
  // Frames 0 to 4 lie before 0.5 s, so only frames 5 to 9 are expected in the log.
  want.erase(want.begin(), want.begin() + 5);
  EXPECT_EQ(loggedCrcs(root), want);
  std::istringstream log(hs_test::readFile(root + "/" HS_VIDEO_RENDERER_LOG));
  std::string n, time, crc;
  ASSERT_TRUE(static_cast<bool>(log >> n >> time >> crc));
  // The first picture shown after the seek is stamped 0.
  EXPECT_EQ(time, "0");
}

struct VideoFile {
  const char* name;
  // Four characters, packed below with the first in the lowest byte.
  const char* code;  // the video pin's compression code
  int width, height;
  const char* make;  // ffmpeg's codec arguments
};

class VideoPlayback : public Media, public ::testing::WithParamInterface<VideoFile> {};

void PrintTo(const VideoFile& f, std::ostream* os) { *os << f.name; }

// Video with AAC audio: the video pin carries the sample-entry code and the
// stream's frame time, and the frame log holds the CRCs of ffmpeg's own RGB565
// pictures of the file at its own size, in order.
TEST_P(VideoPlayback, RendersFfmpegsPicturesWithTheFilesDuration) {
  const VideoFile& f = GetParam();
  std::string host = root + "/" + f.name;
  std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=" + size + ":rate=10:duration=1 -f lavfi "
                         "-i sine=sample_rate=22050:duration=1 -pix_fmt yuv420p " + f.make + " -c:a aac '" + host +
                         "'"), 0);
  std::string rgb, probe;
  ASSERT_EQ(hs_test::run("ffmpeg -v error -i '" + host + "' -f rawvideo -pix_fmt rgb565le -", &rgb), 0);
  hs_test::run("ffprobe -v error -show_entries stream=duration -of csv=p=0 '" + host + "'", &probe);
  std::u16string path = u"\\My Storage\\";
  // The same widening as storagePath.
  for (const char* c = f.name; *c; ++c) path += static_cast<char16_t>(*c);
  ASSERT_TRUE(hs_test::install(host, std::string("\\My Storage\\") + f.name));
  ASSERT_EQ(graph->RenderFile(path.c_str(), nullptr), S_OK);

  double longest = 0;
  std::istringstream lines(probe);
  // ffprobe prints one duration per stream; the longest is the file's duration.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) longest = std::max(longest, std::stod(line));
  IMediaSeeking* seeking = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
  LONGLONG duration = 0;
  EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_NEAR(static_cast<double>(duration), longest * 1e7, 10.0) << probe;
  seeking->Release();

  IBaseFilter* source = nullptr;
  ASSERT_EQ(graph->FindFilterByName(path.c_str(), &source), S_OK);
  IPin* video = nullptr;
  ASSERT_EQ(source->FindPin(u"Video Out", &video), S_OK);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(video->ConnectionMediaType(&mt), S_OK);
  // At least a full 88-byte VIDEOINFOHEADER.
  ASSERT_GE(mt.cbFormat, 88u);
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, mt.pbFormat, sizeof vih);
  // The four characters packed with the first in the lowest byte, e.g. "avc1" gives 'a' | 'v' << 8
  // | 'c' << 16 | '1' << 24.
  EXPECT_EQ(vih.bmiHeader.biCompression, static_cast<DWORD>(f.code[0] | f.code[1] << 8 | f.code[2] << 16 | f.code[3] << 24));
  // 1,000,000 × 100 ns = 0.1 s, one frame at 10 fps.
  EXPECT_EQ(vih.AvgTimePerFrame, 1000000);
  FreeMediaType(&mt);
  video->Release();
  source->Release();

  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_EQ(nextEvent(10000), EC_COMPLETE);
  EXPECT_EQ(control->Stop(), S_OK);
  std::vector<std::string> want = frameCrcs(rgb, static_cast<size_t>(f.width) * f.height * 2);
  EXPECT_EQ(want.size(), 10u);
  EXPECT_EQ(loggedCrcs(root), want);
  // Stamped in presentation order: the frame time apart, from 0.
  std::istringstream log(hs_test::readFile(root + "/" HS_VIDEO_RENDERER_LOG));
  std::vector<long long> times;
  long long n, time;
  std::string crc;
  while (log >> n >> time >> crc) times.push_back(time);
  // Frame i is stamped i × 0.1 s.
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], static_cast<long long>(i) * 1000000) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Files, VideoPlayback,
    ::testing::Values(VideoFile{"h264.mp4", "avc1", 96, 64, "-c:v libx264 -profile:v baseline -bf 0"},
                      VideoFile{"mpeg4.mp4", "mp4v", 96, 64, "-c:v mpeg4 -bf 0"},
                      // Pictures coded out of their order: shown in theirs, the last ones too.
                      VideoFile{"h264b.mp4", "avc1", 96, 64, "-c:v libx264 -profile:v high -bf 2"},
                      VideoFile{"h263.3gp", "s263", 176, 144, "-c:v h263"}),
    [](const ::testing::TestParamInfo<VideoFile>& i) {
      std::string n = i.param.name;
      // The part before the first dot names the case, e.g. h264b.
      return n.substr(0, n.find('.'));
    });

// A pin offering an elementary video stream as the system's source offers
// video in display mode 0: "s264" (H.264 in start-code form) or "mp4v", no
// configuration in the format, the parameter sets in the first sample.
class ElementarySource : public CSource {
 public:
  // Reports the tone's class ID.
  ElementarySource(const char* code, std::vector<std::string> units, int width, int height)
      : CSource("elementary source", nullptr, kToneClsid) {
    // The pin adds itself to this filter, which owns it.
    new Pin(this, code, std::move(units), width, height);
  }
  class Pin : public CSourceStream {
   public:
    Pin(ElementarySource* f, const char* code, std::vector<std::string> units, int w, int h)
        : CSourceStream("elementary", &m_hr, f, u"Video Out"),
          m_code(static_cast<DWORD>(code[0] | code[1] << 8 | code[2] << 16 | code[3] << 24)),
          m_units(std::move(units)),
          m_w(w),
          m_h(h) {}
    HRESULT GetMediaType(CMediaType* t) override {
      const DWORD code = m_code;
      // The four-character code in the first field of the fourcc-based subtype GUID.
      GUID sub{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
      t->InitMediaType();
      t->SetType(&MEDIATYPE_Video);
      t->SetSubtype(&sub);
      t->SetFormatType(&FORMAT_VideoInfo);
      VIDEOINFOHEADER v{};
      v.AvgTimePerFrame = 1000000;
      v.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      v.bmiHeader.biWidth = m_w;
      v.bmiHeader.biHeight = m_h;
      v.bmiHeader.biPlanes = 1;
      v.bmiHeader.biCompression = code;
      // 1 << 16 = 65536, the buffer size below.
      v.bmiHeader.biSizeImage = 1 << 16;
      // Only the header: no codec configuration follows it.
      t->SetFormat(reinterpret_cast<BYTE*>(&v), sizeof v);
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* r) override {
      r->cBuffers = 2;
      // Two 64 KiB buffers; a larger unit makes FillBuffer fail with E_FAIL.
      r->cbBuffer = 1 << 16;
      ALLOCATOR_PROPERTIES got;
      return a->SetProperties(r, &got);
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      if (m_next >= m_units.size()) return S_FALSE;
      const std::string& u = m_units[m_next];
      BYTE* p = nullptr;
      s->GetPointer(&p);
      if (u.size() > static_cast<size_t>(s->GetSize())) return E_FAIL;
      std::memcpy(p, u.data(), u.size());
      s->SetActualDataLength(static_cast<long>(u.size()));
      // Unit n covers n × 0.1 s to (n + 1) × 0.1 s.
      REFERENCE_TIME start = static_cast<REFERENCE_TIME>(m_next) * 1000000, end = start + 1000000;
      s->SetTime(&start, &end);
      // Only the first unit, the one carrying the parameter sets, is a sync point.
      s->SetSyncPoint(m_next == 0);
      ++m_next;
      return S_OK;
    }
    HRESULT m_hr = S_OK;
    DWORD m_code;
    std::vector<std::string> m_units;
    size_t m_next = 0;
    int m_w, m_h;
  };
};

struct ElementaryStream {
  const char* code;
  const char* make;    // ffmpeg's codec and format arguments
  const char* marker;  // each coded picture starts with it; what precedes the first goes with it
  size_t markerSize;
};

class ElementaryPlayback : public Media, public ::testing::WithParamInterface<ElementaryStream> {};

void PrintTo(const ElementaryStream& e, std::ostream* os) { *os << e.code; }

// The pin renders through Render to the screen: the frame log holds the CRCs
// of ffmpeg's own pictures, and the video window in its owner shows the last
// of them, pixel for pixel, as a person would see it.
TEST_P(ElementaryPlayback, RenderShowsTheStreamThroughTheHandsetsDecoder) {
  const ElementaryStream& e = GetParam();
  // The window shows the picture at its own 96 by 64 size at (40, 100).
  constexpr int kW = 96, kH = 64, kX = 40, kY = 100;
  std::string host = root + "/clip.es";
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=96x64:rate=10:duration=1 -pix_fmt yuv420p " +
                         std::string(e.make) + " '" + host + "'"), 0);
  std::string rgb;
  ASSERT_EQ(hs_test::run("ffmpeg -v error -i '" + host + "' -f rawvideo -pix_fmt rgb565le -", &rgb), 0);
  std::string stream = hs_test::readFile(host);
  const std::string marker(e.marker, e.markerSize);
  std::vector<std::string> units;
  size_t from = 0;
  // Bytes before the first marker go with the first unit, and each unit runs up to the next
  // marker; e.g. markers at 30 and 900 give units [0, 900) and [900, end).
  for (size_t at = stream.find(marker); at != std::string::npos;) {
    size_t next = stream.find(marker, at + marker.size());
    units.push_back(stream.substr(from, next == std::string::npos ? std::string::npos : next - from));
    from = at = next;
  }
  // One second at 10 fps: ten pictures.
  ASSERT_EQ(units.size(), 10u);

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Owner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"Owner", u"", WS_VISIBLE, 0, 0, 480, 800, nullptr, nullptr, nullptr, nullptr);
  ElementarySource* src = counted(new ElementarySource(e.code, units, kW, kH));
  ASSERT_EQ(graph->AddFilter(src, u"Elementary"), S_OK);
  ASSERT_EQ(graph->Render(pin(src, 0)), S_OK);
  IVideoWindow* window = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
  ASSERT_EQ(window->put_Owner(reinterpret_cast<OAHWND>(owner)), S_OK);
  ASSERT_EQ(window->SetWindowPosition(kX, kY, kW, kH), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_EQ(nextEvent(10000), EC_COMPLETE);
  std::vector<std::string> want = frameCrcs(rgb, kW * kH * 2);
  EXPECT_EQ(loggedCrcs(root), want);

  std::string shot = root + "/shot.png";
  ASSERT_EQ(hs_test::ctl("screenshot '" + shot + "'"), 0);
  hs_test::RgbImage png;
  ASSERT_TRUE(hs_test::readPng(shot, png));
  hs_test::RgbImage expected = png;
  // The offset of the last picture, the one the window shows after completion.
  const size_t last = rgb.size() - kW * kH * 2;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint16_t p;
      std::memcpy(&p, &rgb[last + (y * kW + x) * 2], 2);
      // Each channel is widened by repeating its top bits, so 5-bit 31 and 6-bit 63 both become
      // 255 and 0 stays 0.
      int r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
      uint8_t* o = &expected.rgb[((kY + y) * png.width + kX + x) * 3];
      o[0] = static_cast<uint8_t>(r << 3 | r >> 2);
      o[1] = static_cast<uint8_t>(g << 2 | g >> 4);
      o[2] = static_cast<uint8_t>(b << 3 | b >> 2);
    }
  // Written for inspection when the comparison fails.
  hs_test::writePng(root + "/expected.png", expected);
  EXPECT_TRUE(png.rgb == expected.rgb) << "see " << shot << " and expected.png";
  window->Release();
  EXPECT_EQ(control->Stop(), S_OK);
  graph->RemoveFilter(src);
  src->Release();
  DestroyWindow(owner);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ElementaryPlayback,
    ::testing::Values(
        // Access units start at each access unit delimiter.
        ElementaryStream{"s264", "-c:v libx264 -profile:v baseline -bf 0 -x264-params aud=1 -f h264",
                         "\0\0\0\1\x09", 5},
        // Pictures start at each VOP start code; the VOL header comes with the first.
        ElementaryStream{"mp4v", "-c:v mpeg4 -bf 0 -f m4v", "\0\0\1\xB6", 4}),
    [](const ::testing::TestParamInfo<ElementaryStream>& i) { return std::string(i.param.code); });

struct DamagedFile {
  const char* name;
  const char* make;  // ffmpeg arguments, the output file last
  bool truncate;     // cut in half, else bytes overwritten from the middle on
};

class DamagedPlayback : public Media, public ::testing::WithParamInterface<DamagedFile> {};

void PrintTo(const DamagedFile& f, std::ostream* os) { *os << f.name; }

// A damaged file is refused by RenderFile or plays to an end (complete, or
// aborted with an error) without harm.
TEST_P(DamagedPlayback, RefusedOrPlaysToAnEnd) {
  const DamagedFile& f = GetParam();
  // Here make is the whole argument list, inputs included; no default input is added.
  std::string host = makeFile(root, f.name, f.make);
  ASSERT_FALSE(host.empty());
  std::string data = hs_test::readFile(host);
  // Large enough that damage from the middle leaves the start intact.
  ASSERT_GT(data.size(), 4000u);
  if (f.truncate) {
    data.resize(data.size() / 2);
  } else {
    // Every third byte from the middle on, over at most 2400 bytes, becomes 0xFF: up to 800 bytes.
    for (size_t i = data.size() / 2; i < data.size() && i < data.size() / 2 + 2400; i += 3)
      data[i] = static_cast<char>(0xFF);
  }
  // The damaged bytes replace the file before it is installed.
  std::ofstream(host, std::ios::binary | std::ios::trunc) << data;
  ASSERT_TRUE(hs_test::install(host, std::string("\\My Storage\\") + f.name));
  HRESULT hr = graph->RenderFile(storagePath(f.name).c_str(), nullptr);
  // A refusal is one of the two allowed outcomes.
  if (FAILED(hr)) return;
  ASSERT_EQ(control->Run(), S_OK);
  LONG code = nextEvent(10000);
  // Playing through or ending with an error both pass; anything else, or no event within 10 s,
  // fails.
  EXPECT_TRUE(code == EC_COMPLETE || code == EC_ERRORABORT) << code;
  EXPECT_EQ(control->Stop(), S_OK);
}

// One second of 96 by 64 test video and one second of sine, shared by the first two cases.
#define VIDEO_AND_TONE "-f lavfi -i testsrc=size=96x64:rate=10:duration=1 -f lavfi -i sine=sample_rate=22050:duration=1 "
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPlayback,
    ::testing::Values(
        DamagedFile{"damaged.mp4", VIDEO_AND_TONE "-pix_fmt yuv420p -c:v libx264 -profile:v baseline -c:a aac", false},
        DamagedFile{"cut.mp4", VIDEO_AND_TONE "-pix_fmt yuv420p -c:v mpeg4 -c:a aac", true},
        DamagedFile{"damaged.mp3", "-f lavfi -i sine=sample_rate=22050:duration=1 -c:a libmp3lame", false},
        DamagedFile{"damaged.aac", "-f lavfi -i sine=sample_rate=22050:duration=1 -c:a aac -f adts", false},
        DamagedFile{"damaged.3gp", "-f lavfi -i testsrc=size=176x144:rate=10:duration=1 -i 'ROOT/speech.amr' "
                    "-c:v h263 -c:a copy", false}),
    [](const ::testing::TestParamInfo<DamagedFile>& i) {
      std::string n = i.param.name;
      std::replace(n.begin(), n.end(), '.', '_');
      return n;
    });
#undef VIDEO_AND_TONE

}  // namespace
