// The source filter library as the graph builder loads it: "\VARN\lib\gmvx_plmsrcf.dll" from a
// fresh handset root, its filter made through CreateMvxFilter and opened on ".plm" copies of
// ffmpeg-made files. Its pins, media types and format blocks are checked byte by byte, and
// recording sinks connected through the handset's filter graph must receive exactly the samples,
// times and flags that plm_files.py predicted from ffprobe's reading of each file, from the open
// and again after a seek.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "mvx_filter.h"
#include "mvx_player.h"
#include "streams.h"
#include "windows.h"

namespace {

constexpr GUID kVideoSubtype = {0xE436EB8E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr CLSID kSinkClsid = {0x5, 0x6, 0x7, {0, 0, 0, 0, 0, 0, 0, 9}};

struct Delivery {
  LONGLONG start, end;
  bool sync, discontinuity;
  long length;
  uint32_t crc;
  bool operator==(const Delivery& o) const {
    return start == o.start && end == o.end && sync == o.sync && discontinuity == o.discontinuity &&
           length == o.length && crc == o.crc;
  }
};
std::ostream& operator<<(std::ostream& os, const Delivery& d) {
  return os << "{" << d.start << ".." << d.end << " sync " << d.sync << " disc " << d.discontinuity << " len "
            << d.length << " crc " << d.crc << "}";
}

class Sink;

class SinkPin : public CBaseInputPin {
 public:
  SinkPin(Sink* filter, CCritSec* lock, HRESULT* hr);
  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT BeginFlush() override;
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override {
    ALLOCATOR_PROPERTIES p{};
    if (allocator && SUCCEEDED(allocator->GetProperties(&p))) {
      buffers = p.cBuffers;
      bufferSize = p.cbBuffer;
    }
    return CBaseInputPin::NotifyAllocator(allocator, readOnly);
  }
  // Lets `n` more samples through and holds the next one until it is let through or flushed;
  // -1 (the default) lets every sample through.
  void letThrough(int n) {
    std::lock_guard<std::mutex> g(gateLock);
    gate = n;
    gateMoved.notify_all();
  }
  bool holding() {
    std::lock_guard<std::mutex> g(gateLock);
    return held;
  }
  Sink* m_sink;
  long buffers = 0, bufferSize = 0;
  std::mutex gateLock;
  std::condition_variable gateMoved;
  int gate = -1;
  bool held = false;
};

// Records what reaches its one input pin.
class Sink : public CBaseFilter {
 public:
  Sink() : CBaseFilter("sink", nullptr, &m_lock, kSinkClsid) {
    HRESULT hr = S_OK;
    m_pin = new SinkPin(this, &m_lock, &hr);
  }
  ~Sink() override { delete m_pin; }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? m_pin : nullptr; }

  std::vector<Delivery> deliveries() {
    std::lock_guard<std::mutex> g(mutex);
    return seen;
  }
  int ends() {
    std::lock_guard<std::mutex> g(mutex);
    return eos;
  }

  CCritSec m_lock;
  SinkPin* m_pin;
  std::mutex mutex;
  std::vector<Delivery> seen;
  int eos = 0, flushes = 0;
  std::vector<double> rates;
};

SinkPin::SinkPin(Sink* filter, CCritSec* lock, HRESULT* hr) : CBaseInputPin("sink in", filter, lock, hr, u"In"), m_sink(filter) {}

HRESULT SinkPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  {
    std::unique_lock<std::mutex> g(gateLock);
    held = gate == 0;
    gateMoved.wait(g, [&] { return gate != 0 || IsFlushing(); });
    held = false;
    if (IsFlushing()) return S_FALSE;
    if (gate > 0) --gate;
  }
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  Delivery d{};
  sample->GetTime(&d.start, &d.end);
  d.sync = sample->IsSyncPoint() == S_OK;
  d.discontinuity = sample->IsDiscontinuity() == S_OK;
  d.length = sample->GetActualDataLength();
  d.crc = static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(d.length)));
  std::lock_guard<std::mutex> g(m_sink->mutex);
  m_sink->seen.push_back(d);
  return S_OK;
}

HRESULT SinkPin::EndOfStream() {
  std::lock_guard<std::mutex> g(m_sink->mutex);
  ++m_sink->eos;
  return S_OK;
}

HRESULT SinkPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  {
    std::lock_guard<std::mutex> g(m_sink->mutex);
    m_sink->rates.push_back(rate);
  }
  return CBaseInputPin::NewSegment(start, stop, rate);
}

HRESULT SinkPin::BeginFlush() {
  {
    std::lock_guard<std::mutex> g(m_sink->mutex);
    ++m_sink->flushes;
  }
  HRESULT hr = CBaseInputPin::BeginFlush();
  std::lock_guard<std::mutex> g(gateLock);
  gateMoved.notify_all();
  return hr;
}

// What plm_files.py predicted for one file.
struct Track {
  bool present = false;
  int stream = 0, scale = 0, durationMs = 0, a = 0, b = 0;  // a, b: rate, channels or width, height
  std::string config;                                       // hex, "" when none
};
struct Expectation {
  Track audio, video;
  int duration = 0, seek = 0;
  // By phase ("0", "1", "m0") and kind: start, end (ms), sync, length, crc.
  struct Run {
    std::string phase, kind;
    long start, end;
    int sync;
    long length;
    uint32_t crc;
  };
  std::vector<Run> runs;
};

Expectation readExpectation(const std::string& path) {
  Expectation e;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "audio" || word == "video") {
      Track& t = word == "audio" ? e.audio : e.video;
      t.present = true;
      s >> t.stream >> t.scale >> t.durationMs >> t.a >> t.b >> t.config;
      if (t.config == "-") t.config.clear();
    } else if (word == "duration") {
      s >> e.duration;
    } else if (word == "seek") {
      s >> e.seek;
    } else if (word == "deliver") {
      Expectation::Run r;
      s >> r.phase >> r.kind >> r.start >> r.end >> r.sync >> r.length >> r.crc;
      e.runs.push_back(r);
    }
  }
  return e;
}

// The deliveries a sink must see for a phase: stream times count from 0, the first is a
// discontinuity.
std::vector<Delivery> predicted(const Expectation& e, const std::string& kind, const std::vector<std::string>& phases) {
  std::vector<Delivery> out;
  LONGLONG at = 0;
  for (const std::string& phase : phases)
    for (const Expectation::Run& r : e.runs) {
      if (r.kind != kind || r.phase != phase) continue;
      LONGLONG duration = (static_cast<LONGLONG>(r.end) - r.start) * 10000;
      out.push_back({at, at + duration, r.sync != 0, out.empty(), r.length, r.crc});
      at += duration;
    }
  return out;
}

std::string hexOf(const BYTE* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

template <class T>
T at(const BYTE* block, size_t offset) {
  T v;
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}

template <class T>
T* counted(T* object) {
  object->NonDelegatingAddRef();
  return object;
}

const MvxFilterCanvas kCanvas = {{0, 0, 0}, 0, 0, 480, 800, 90};

class PlmSource : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  void TearDown() override {
    if (control) control->Stop();
    if (control) control->Release();
    if (graph) graph->Release();
    for (Sink* s : sinks) s->Release();
    // Once counted, the filter goes with its last reference; never counted, through Destroy.
    if (held) held->Release();
    else if (filter) filter->Destroy();
  }
  // Installs the file and makes the library's filter, opened in `mode`.
  void open(const std::string& name, int32_t mode, const MvxFilterCanvas* canvas = &kCanvas) {
    expectation = readExpectation(std::string(PLM_FILES_DIR) + "/" + name + ".expect");
    ASSERT_TRUE(hs_test::install(std::string(PLM_FILES_DIR) + "/" + name, "\\My Storage\\" + name));
    HMODULE library = LoadLibraryW(u"\\VARN\\lib\\gmvx_plmsrcf.dll");
    ASSERT_NE(library, nullptr);
    auto create = reinterpret_cast<PFN_CreateMvxFilter>(GetProcAddress(library, MVX_CREATE_FILTER_EXPORT));
    ASSERT_NE(create, nullptr);
    IMvxFilter* made = nullptr;
    ASSERT_EQ(create(&made), S_OK);
    filter = static_cast<IMvxSourceFilter*>(made);
    // The test's own reference, as the graph would hold one.
    ASSERT_EQ(filter->QueryInterfaceX(IID_IBaseFilter, reinterpret_cast<void**>(&held)), S_OK);
    held->AddRef();
    filter->Init(mode, canvas);
    std::u16string url = u"\\My Storage\\" + std::u16string(name.begin(), name.end());
    ASSERT_EQ(filter->OpenResource(url.c_str(), 1), S_OK);
  }
  // Index of the pin of a kind: the audio pin comes first.
  int pinIndex(bool video) { return video && expectation.audio.present ? 1 : 0; }
  AM_MEDIA_TYPE typeOf(int pin) {
    IEnumMediaTypes* types = nullptr;
    AM_MEDIA_TYPE* t = nullptr;
    AM_MEDIA_TYPE copy{};
    EXPECT_EQ(filter->GetPin(pin)->EnumMediaTypes(&types), S_OK);
    ULONG got = 0;
    if (types->Next(1, &t, &got) == S_OK && got == 1) {
      copy = *t;
      copy.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(t->cbFormat));
      std::memcpy(copy.pbFormat, t->pbFormat, t->cbFormat);
      DeleteMediaType(t);
    }
    EXPECT_EQ(types->Next(1, &t, &got), S_FALSE);  // one type only
    types->Release();
    return copy;
  }
  // Connects a recording sink to every pin and runs the graph.
  // `gate` is the first pin's gate from the start (see `SinkPin::letThrough`): set once the graph runs, the
  // source may have delivered the whole file already.
  void run(int gate = -1) {
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, 1, IID_IGraphBuilder, reinterpret_cast<void**>(&graph)),
              S_OK);
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    IBaseFilter* base = nullptr;
    ASSERT_EQ(filter->QueryInterfaceX(IID_IBaseFilter, reinterpret_cast<void**>(&base)), S_OK);
    ASSERT_EQ(graph->AddFilter(base, filter->GetName()), S_OK);
    for (int i = 0; i < filter->GetPinCount(); ++i) {
      Sink* sink = counted(new Sink);
      sinks.push_back(sink);
      if (i == 0) sink->m_pin->letThrough(gate);
      ASSERT_EQ(graph->AddFilter(sink, i == 0 ? u"sink 0" : u"sink 1"), S_OK);
      ASSERT_EQ(graph->ConnectDirect(filter->GetPin(i), sink->m_pin, nullptr), S_OK);
    }
    ASSERT_EQ(control->Run(), S_OK);
  }
  bool allEnded(int count) {
    return hs_test::waitFor([&] {
      for (Sink* s : sinks)
        if (s->ends() < count) return false;
      return true;
    }, 30000);
  }
  // The received deliveries from the n-th end of stream's run on.
  static std::vector<Delivery> since(Sink* s, size_t from) {
    std::vector<Delivery> all = s->deliveries();
    return std::vector<Delivery>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
  }

  std::string root;
  Expectation expectation;
  IMvxSourceFilter* filter = nullptr;
  IBaseFilter* held = nullptr;
  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;
  std::vector<Sink*> sinks;
};

// Pins, names, media types and format blocks of a display-mode-2 handset with the player's canvas
// at rotation 90; every sample from the open and after a seek, with stream times from 0.
TEST_P(PlmSource, PinsTypesAndEverySampleFromOpenAndAfterASeek) {
  std::string name = GetParam();
  open(name, 2);
  const Expectation& e = expectation;
  int pins = (e.audio.present ? 1 : 0) + (e.video.present ? 1 : 0);
  ASSERT_EQ(filter->GetPinCount(), pins);
  EXPECT_EQ(filter->GetPin(pins), nullptr);
  EXPECT_EQ(filter->GetDuration(), e.duration);
  bool amr = name == "h263_amr.plm";
  bool h263 = amr, mpeg4 = name == "mpeg4_aac.plm";
  EXPECT_EQ(filter->GetComponentID(eMVX_STREAM_AUDIO), !e.audio.present ? -1 : amr ? eMVX_CID_DEC_AMRNB : eMVX_CID_DEC_AAC);
  EXPECT_EQ(filter->GetComponentID(eMVX_STREAM_VIDEO), !e.video.present ? -1
                                                       : h263               ? eMVX_CID_DEC_H263
                                                       : mpeg4              ? eMVX_CID_DEC_MPEG4
                                                                            : eMVX_CID_DEC_H264);
  if (e.audio.present) {
    IPin* pin = filter->GetPin(pinIndex(false));
    PIN_INFO info{};
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    if (info.pFilter) info.pFilter->Release();
    EXPECT_EQ(std::u16string(info.achName), u"Audio Out");
    AM_MEDIA_TYPE t = typeOf(pinIndex(false));
    EXPECT_TRUE(IsEqualGUID(t.majortype, MEDIATYPE_Audio));
    EXPECT_TRUE(IsEqualGUID(t.subtype, GUID_NULL));
    EXPECT_TRUE(IsEqualGUID(t.formattype, FORMAT_WaveFormatEx));
    EXPECT_TRUE(t.bFixedSizeSamples);
    EXPECT_FALSE(t.bTemporalCompression);
    EXPECT_EQ(t.lSampleSize, 65535u);
    EXPECT_EQ(t.cbFormat, 18 + e.audio.config.size() / 2);
    const BYTE* f = t.pbFormat;
    EXPECT_EQ(at<uint16_t>(f, 0), 0x00FF);
    EXPECT_EQ(at<uint16_t>(f, 16), 18);  // whatever the configuration's length
    EXPECT_EQ(at<uint16_t>(f, 14), 16);
    if (!amr) {
      // AAC: the rate field is the rate times the channels. The AAC library reports mono as
      // two channels (it decodes mono to stereo, as the AAC decoder filter will).
      int channels = std::max(e.audio.b, 2);
      EXPECT_EQ(at<uint16_t>(f, 2), channels);
      EXPECT_EQ(at<uint32_t>(f, 4), uint32_t(e.audio.a * channels));
      EXPECT_EQ(at<uint16_t>(f, 12), channels * 2);
      EXPECT_EQ(at<uint32_t>(f, 8), uint32_t(e.audio.a * channels * channels * 2));
      EXPECT_EQ(hexOf(f + 18, t.cbFormat - 18), e.audio.config);
    }
    FreeMediaType(&t);
  }
  if (e.video.present) {
    IPin* pin = filter->GetPin(pinIndex(true));
    PIN_INFO info{};
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    if (info.pFilter) info.pFilter->Release();
    EXPECT_EQ(std::u16string(info.achName), u"Video Out");
    AM_MEDIA_TYPE t = typeOf(pinIndex(true));
    EXPECT_TRUE(IsEqualGUID(t.majortype, MEDIATYPE_Video));
    EXPECT_TRUE(IsEqualGUID(t.subtype, kVideoSubtype));
    EXPECT_TRUE(IsEqualGUID(t.formattype, FORMAT_VideoInfo));
    uint32_t picture = uint32_t(e.video.a * e.video.b);
    EXPECT_EQ(t.lSampleSize, picture);
    ASSERT_EQ(t.cbFormat, 88 + e.video.config.size() / 2);
    const BYTE* f = t.pbFormat;
    // The canvas at rotation 90 outside mode 0.
    for (size_t rect : {0, 16}) {
      EXPECT_EQ(at<int32_t>(f, rect + 0), 0);
      EXPECT_EQ(at<int32_t>(f, rect + 4), 0);
      EXPECT_EQ(at<int32_t>(f, rect + 8), 480);
      EXPECT_EQ(at<int32_t>(f, rect + 12), 800);
    }
    EXPECT_EQ(at<int32_t>(f, 52), 480);
    EXPECT_EQ(at<int32_t>(f, 56), 800);
    EXPECT_EQ(at<uint32_t>(f, 48), 40u);
    EXPECT_EQ(at<uint16_t>(f, 60), 1);
    EXPECT_EQ(at<uint16_t>(f, 62), 8);
    EXPECT_EQ(at<uint32_t>(f, 68), picture);
    EXPECT_NE(at<uint32_t>(f, 32), 0u);
    std::string code(reinterpret_cast<const char*>(f + 64), 4);
    EXPECT_EQ(code, h263 ? std::string(4, '\0') : mpeg4 ? "mp4v" : "h264");
    // 10000000 / the frame rate, as the demuxer counts it.
    int64_t perFrame = e.video.durationMs / static_cast<int64_t>(predicted(e, "video", {"0"}).size());
    int64_t rate = perFrame ? 1000 / perFrame : 0;
    EXPECT_EQ(at<int64_t>(f, 40), 10000000 / (rate ? rate : 1));
    EXPECT_EQ(hexOf(f + 88, t.cbFormat - 88), e.video.config);
    FreeMediaType(&t);
  }

  run();
  ASSERT_TRUE(allEnded(1));
  for (bool video : {false, true}) {
    if (!(video ? e.video : e.audio).present) continue;
    Sink* sink = sinks[pinIndex(video)];
    EXPECT_EQ(sink->deliveries(), predicted(e, video ? "video" : "audio", {"0"})) << (video ? "video" : "audio");
    EXPECT_EQ(sink->m_pin->buffers, 1);
    EXPECT_EQ(sink->m_pin->bufferSize, video ? e.video.a * e.video.b : 65535);
  }

  // The seek as the builder makes it: the source's position, then each pin's seeking interface,
  // which restarts the pin's loop.
  std::vector<size_t> before;
  for (Sink* s : sinks) before.push_back(s->deliveries().size());
  ASSERT_EQ(filter->SetPosition(e.seek), S_OK);
  EXPECT_EQ(filter->GetSeekPosition(), e.seek);
  for (int i = 0; i < filter->GetPinCount(); ++i) {
    IMediaSeeking* seeking = nullptr;
    ASSERT_EQ(filter->GetPin(i)->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    LONGLONG duration = 0, position = LONGLONG{e.seek} * 10000;
    seeking->GetDuration(&duration);
    bool video = i == pinIndex(true) && e.video.present;
    EXPECT_EQ(duration, LONGLONG{(video ? e.video : e.audio).durationMs} * 10000);
    ASSERT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
    seeking->Release();
  }
  ASSERT_TRUE(allEnded(2));
  for (bool video : {false, true}) {
    if (!(video ? e.video : e.audio).present) continue;
    Sink* sink = sinks[pinIndex(video)];
    EXPECT_EQ(since(sink, before[pinIndex(video)]), predicted(e, video ? "video" : "audio", {"1"}))
        << (video ? "video" : "audio") << " after the seek";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PlmSource,
                         ::testing::Values("h264_aac.plm", "mpeg4_aac.plm", "h263_amr.plm", "audio_only.plm",
                                           "video_only.plm", "two_audio.plm", "low_rate.plm", "dpnd.plm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

// A seek while the graph is paused, as the player makes it: the source is positioned, then the pin
// is flushed and restarted. A sample the pin reads at the new position before the flush (its
// thread was between two deliveries) is lost in the flush; the restarted pin reads it again, so
// the stream after the seek is the one from the position's key frame.
TEST_F(PlmSource, APausedSeekRestartsAtThePositionEvenWhenThePinReadOnBeforeTheFlush) {
  open("video_only.plm", 2);
  const Expectation& e = expectation;
  run(0);
  SinkPin* pin = sinks[0]->m_pin;
  ASSERT_TRUE(hs_test::waitFor([&] { return pin->holding(); }, 30000));
  ASSERT_EQ(control->Pause(), S_OK);
  ASSERT_EQ(filter->SetPosition(e.seek), S_OK);
  // The held sample goes through; the pin's next read, at the new position, is held.
  const size_t before = sinks[0]->deliveries().size() + 1;
  pin->letThrough(1);
  ASSERT_TRUE(hs_test::waitFor([&] { return pin->holding() && sinks[0]->deliveries().size() == before; }, 30000));
  IMediaSeeking* seeking = nullptr;
  ASSERT_EQ(filter->GetPin(0)->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
  LONGLONG position = LONGLONG{e.seek} * 10000;
  ASSERT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  seeking->Release();
  pin->letThrough(-1);
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_TRUE(allEnded(1));
  EXPECT_EQ(since(sinks[0], before), predicted(e, "video", {"1"}));
}

// A reopen of the media (the player's reconnect) replaces the demuxer, which the filter frees,
// and keeps the pins; the stream plays from the start again.
TEST_F(PlmSource, AReopenReplacesTheDemuxerAndKeepsThePins) {
  open("h264_aac.plm", 2);
  for (int reopen = 0; reopen < 3; ++reopen)
    ASSERT_EQ(filter->OpenResource(u"\\My Storage\\h264_aac.plm", 0), S_OK);
  EXPECT_EQ(filter->OpenResource(u"\\My Storage\\missing.plm", 0), E_FAIL);
  ASSERT_EQ(filter->GetPinCount(), 2);
  run();
  ASSERT_TRUE(allEnded(1));
  EXPECT_EQ(sinks[1]->deliveries(), predicted(expectation, "video", {"0"}));
  EXPECT_EQ(sinks[0]->deliveries(), predicted(expectation, "audio", {"0"}));
}

// Mode 0: "s264", no subtype, a bare 88-byte format, and the configuration once in front of the
// first video sample.
TEST_F(PlmSource, ModeZeroPrefixesTheConfigurationOnce) {
  open("h264_aac.plm", 0);
  AM_MEDIA_TYPE t = typeOf(1);
  EXPECT_TRUE(IsEqualGUID(t.subtype, GUID_NULL));
  ASSERT_EQ(t.cbFormat, 88u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.pbFormat + 64), 4), "s264");
  // Mode 0 leaves the picture's own rectangle.
  EXPECT_EQ(at<int32_t>(t.pbFormat, 8), expectation.video.a);
  EXPECT_EQ(at<int32_t>(t.pbFormat, 12), expectation.video.b);
  FreeMediaType(&t);
  run();
  ASSERT_TRUE(allEnded(1));
  std::vector<Delivery> want = predicted(expectation, "video", {"0"});
  std::vector<Delivery> first = predicted(expectation, "video", {"m0"});
  ASSERT_EQ(first.size(), 1u);
  want[0].length = first[0].length;
  want[0].crc = first[0].crc;
  EXPECT_EQ(sinks[1]->deliveries(), want);
}

// Rotation 0 keeps the picture's rectangle; contents information by name; the seeking
// interface's rate.
TEST_F(PlmSource, RotationContentsInformationAndRate) {
  MvxFilterCanvas canvas = kCanvas;
  canvas.m_nRotation = 0;
  open("mpeg4_aac.plm", 2, &canvas);
  AM_MEDIA_TYPE t = typeOf(1);
  EXPECT_EQ(at<int32_t>(t.pbFormat, 8), 176);
  EXPECT_EQ(at<int32_t>(t.pbFormat, 12), 144);
  EXPECT_EQ(at<int32_t>(t.pbFormat, 52), 176);
  EXPECT_EQ(t.lSampleSize, 25344u);
  FreeMediaType(&t);

  char value[16] = "untouched";
  MvxProperty p{0, "VIDEO_CODEC_NAME", value, sizeof value};
  EXPECT_EQ(filter->IGetContentsInfo(&p), GMVX_OK);
  EXPECT_STREQ(value, "MPEG4");
  EXPECT_EQ(p.m_nValueLength, 5);
  p = {0, "AUDIO_CODEC_NAME", value, sizeof value};
  EXPECT_EQ(filter->IGetContentsInfo(&p), GMVX_OK);
  EXPECT_STREQ(value, "AAC");
  char small[4] = "abc";
  p = {0, "VIDEO_CODEC_NAME", small, 4};  // "MPEG4" and its zero do not fit
  EXPECT_EQ(filter->IGetContentsInfo(&p), GMVX_INVALID_ARGUMENT);
  EXPECT_STREQ(small, "abc");
  p = {0, "DURATION", small, 4};
  EXPECT_EQ(filter->IGetContentsInfo(&p), GMVX_OK);
  EXPECT_STREQ(small, "abc");
  p = {0, "duration", small, 4};
  EXPECT_EQ(filter->IGetContentsInfo(&p), GMVX_NOT_SUPPORTED_PROPERTY);
  p = {0, nullptr, small, 4};
  EXPECT_EQ(filter->IGetContentsInfo(&p), GMVX_INVALID_ARGUMENT);

  run();
  ASSERT_TRUE(allEnded(1));
  EXPECT_EQ(sinks[1]->m_pin->bufferSize, 25344);
  IMediaSeeking* seeking = nullptr;
  ASSERT_EQ(filter->GetPin(1)->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
  EXPECT_EQ(seeking->SetRate(1.0), E_INVALIDARG);
  EXPECT_EQ(seeking->SetRate(2.0), S_OK);
  double rate = 0;
  seeking->GetRate(&rate);
  EXPECT_EQ(rate, 2.0);
  seeking->Release();
  // The loop restarted (a new segment at rate 2) and, at the end of its track, ended again.
  EXPECT_TRUE(hs_test::waitFor([&] { return sinks[1]->ends() == 2; }));
  std::lock_guard<std::mutex> g(sinks[1]->mutex);
  EXPECT_EQ(sinks[1]->rates.back(), 2.0);
  EXPECT_GE(sinks[1]->flushes, 1);
}

// A missing file fails the open and leaves no pins; the filter answers as before an open.
TEST_F(PlmSource, MissingFileFailsTheOpen) {
  expectation = Expectation();
  HMODULE library = LoadLibraryW(u"\\VARN\\lib\\gmvx_plmsrcf.dll");
  ASSERT_NE(library, nullptr);
  auto create = reinterpret_cast<PFN_CreateMvxFilter>(GetProcAddress(library, MVX_CREATE_FILTER_EXPORT));
  IMvxFilter* made = nullptr;
  ASSERT_EQ(create(&made), S_OK);
  filter = static_cast<IMvxSourceFilter*>(made);
  EXPECT_EQ(std::u16string(filter->GetName()), u"Ostrel PLM Source Filter");
  void* out = nullptr;
  EXPECT_EQ(filter->QueryInterfaceX(IID_IMediaSeeking, &out), E_FAIL);
  EXPECT_EQ(filter->OpenResource(nullptr, 1), E_POINTER);
  EXPECT_EQ(filter->OpenResource(u"\\My Storage\\none.plm", 1), E_FAIL);
  EXPECT_EQ(filter->GetPinCount(), 0);
  EXPECT_EQ(filter->GetComponentID(eMVX_STREAM_AUDIO), -1);
  EXPECT_EQ(filter->SetPosition(0), E_FAIL);
  EXPECT_EQ(filter->GetDuration(), 0);
  EXPECT_EQ(filter->IPlay(), S_OK);
  EXPECT_EQ(filter->IControl(), 0);
}

}  // namespace
