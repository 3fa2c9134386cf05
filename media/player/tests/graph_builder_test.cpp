// The graph builder over test filter libraries installed in a fresh handset
// root under the component table's names, driven through the player object
// as the client drives it and, for what only the builder shows, directly;
// and the player's video window, canvas, volume and keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dshow_player.h"
#include "handset.h"
#include "handset_testkit.h"
#include "mvx_graph_builder.h"
#include "screen_image.h"
#include "test_filters.h"

// The tests' looks inside.
class PlayerInspector {
 public:
  // Reads player members that the public interface does not expose.
  static CMvxGraphBuilder* builder(CDShowPlayer* p) { return p->m_pGraphBuilder; }
  static IGraphBuilder* graph(CDShowPlayer* p) { return p->m_pGraph; }
  static void cancelGrace(CDShowPlayer* p) { SetEvent(p->m_hReconnectCancelEvent); }
  // The tests take a value of 1 as the reconnect worker being back in its wait.
  static bool workerIdle(CDShowPlayer* p) { return p->m_uWorkerWaiting == 1; }
};

class BuilderInspector {
 public:
  static int32_t rotation(CMvxGraphBuilder* b) { return b->m_nRotation; }
  static int32_t played(CMvxGraphBuilder* b) { return b->m_bPlayed; }
  static MvxComponentSlot& slot(CMvxGraphBuilder* b, int kind) {
    // Kind 0 is the source slot, 2 the video decoder and any other kind the audio decoder; the
    // tests pass 3 for it.
    return kind == 0 ? b->m_source : kind == 2 ? b->m_videoDecoder : b->m_audioDecoder;
  }
};

namespace {

// A slot counts as clear only when kind, module, filter and added flag are all zero.
bool isClear(const MvxComponentSlot& s) { return !s.m_nKind && !s.m_hModule && !s.m_pFilter && !s.m_bAdded; }

// One test library, installed in the root under a component's file name,
// with the test's own handle on it.
struct Installed {
  // The test's own handle, kept until TearDown, so the library's records stay valid after the
  // builder frees its load.
  HMODULE module = nullptr;
  template <class F>
  F fn(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
  }
};

class Builder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a fresh root on the "LGE" model, which the first test shows is display
    // mode 2.
    root = hs_test::makeRoot();
    model("LGE");
  }
  void TearDown() override {
    // The player goes before the libraries are freed, so the filter objects are destroyed while
    // their code is still loaded.
    delete player;
    player = nullptr;
    for (auto& i : installed)
      if (i.module) FreeLibrary(i.module);
  }

  void model(const char* oem) {
    ASSERT_EQ(HsProfileSet("model", oem), 0);
    ASSERT_EQ(HsProfileSet("platform.name", ""), 0);
  }
  // Installs a test library as "\VARN\lib\<name>", in place of the real one
  // of this root, and keeps a handle on it.
  Installed install(const char* hostFile, const std::string& name) {
    EXPECT_TRUE(hs_test::install(hostFile, "\\VARN\\lib\\" + name));
    std::u16string path = u"\\VARN\\lib\\";
    // Widens the name char by char, which holds only for ASCII names.
    for (char c : name) path += static_cast<char16_t>(c);
    Installed i{LoadLibraryW(path.c_str())};
    EXPECT_NE(i.module, nullptr) << name << " error " << GetLastError();
    installed.push_back(i);
    return i;
  }
  // The test source as `name`, set up with `config`, and both decoders.
  void installAll(const MvxTestSourceConfig& config = {}, const char* sourceName = "gmvx_plmsrcf.dll") {
    // The source is installed first, so installed[0] is its library; later tests reconfigure it
    // through that entry.
    Installed s = install(MVX_TEST_SOURCE_LIB, sourceName);
    // Configured before any player exists, so the first open already sees this config.
    s.fn<MvxTestSourceSetup_t>("MvxTestSourceSetup")(&config);
    source = s.fn<MvxTestSourceRecord_t>("MvxTestSourceRecordOf")();
    fire = s.fn<MvxTestSourceFire_t>("MvxTestSourceFire");
    video = install(MVX_TEST_VIDEO_DECODER_LIB, "gmvx_h264decf.dll")
                .fn<MvxTestDecoderRecord_t>("MvxTestDecoderRecordOf")();
    audio = install(MVX_TEST_AUDIO_DECODER_LIB, "gmvx_aacdecf.dll")
                .fn<MvxTestDecoderRecord_t>("MvxTestDecoderRecordOf")();
  }

  void makePlayer(HWND owner = nullptr) {
    player = new CDShowPlayer(owner);
    player->RegistryCallback(&Builder::callback, this);
  }
  // May run on player threads, hence the lock; the second parameter is the only one kept.
  static int32_t callback(void* context, int32_t event, int32_t param1, int32_t) {
    auto* self = static_cast<Builder*>(context);
    std::lock_guard<std::mutex> g(self->lock);
    self->seen.emplace_back(event, param1);
    return 0;
  }
  // Returns a copy taken under the lock, so callers can iterate while events keep arriving.
  std::vector<std::pair<int32_t, int32_t>> events() {
    std::lock_guard<std::mutex> g(lock);
    return seen;
  }
  bool sawEvent(int32_t event, int32_t param1) {
    for (auto& e : events())
      if (e == std::make_pair(event, param1)) return true;
    return false;
  }
  bool hasFilter(const char16_t* name) {
    IBaseFilter* f = nullptr;
    // FindFilterByName hands back a reference, released here.
    if (FAILED(PlayerInspector::graph(player)->FindFilterByName(name, &f)) || !f) return false;
    f->Release();
    return true;
  }
  CMvxGraphBuilder* builder() { return PlayerInspector::builder(player); }

  std::string root;
  std::vector<Installed> installed;
  MvxTestSourceRecord* source = nullptr;
  MvxTestDecoderRecord* video = nullptr;
  MvxTestDecoderRecord* audio = nullptr;
  MvxTestSourceFire_t fire = nullptr;
  CDShowPlayer* player = nullptr;
  std::mutex lock;
  std::vector<std::pair<int32_t, int32_t>> seen;
};

// ---- URL rules and display modes ----

TEST_F(Builder, TheModelTextChoosesTheModeAndTheModeTheUrlRules) {
  const struct {
    const char* model;
    int32_t mode;
  } modes[] = {{"LGE", 2}, {"XLGEX-100", 2}, {"SCH-M490", 0}, {"SCH-M495", 0}, {"SCH-M4901", 65535},
               {"sch-m490", 65535}, {"", 65535}};
  // "XLGEX-100" still gives 2, so the "LGE" test matches inside the text, while the mode-0 names
  // match only exactly and with case: "SCH-M4901" and "sch-m490" fall to 65535.
  for (const auto& m : modes) EXPECT_EQ(MvxDisplayModeOf(m.model), m.mode) << m.model;

  const struct {
    const char* model;
    const char16_t* url;
    int32_t id;
  } cases[] = {
      {"LGE", u"rtsp://h/a.plm", 2},          {"LGE", u"x-mem://0", 0},          {"LGE", u"\\my storage\\a.plm", 0},
      {"LGE", u"\\my storage\\a.mp4", -1},    {"LGE", u"RTSP://h/a", -1},        {"SCH-M490", u"\\my storage\\a.plm", -1},
      {"SCH-M490", u"x-mem://0", 0},          {"SCH-M490", u"rtsp://h/a", 2},    {"KU990", u"a.plm", -1},
  };
  for (const auto& c : cases) {
    model(c.model);
    // Made after each model change, so every probe reads that case's model.
    CMvxGraphBuilder probe;
    EXPECT_EQ(probe.GetSourceComponentID(c.url), c.id) << c.model;
    EXPECT_EQ(IsMvxGBContens(c.url), c.id != -1) << c.model;
  }
  EXPECT_FALSE(IsMvxGBContens(nullptr));
}

// ---- Loading and releasing components ----

TEST_F(Builder, ComponentsLoadByTableNameAndFailuresLeaveTheSlotClear) {
  installAll();
  // A library without CreateMvxFilter under the MPEG-4 decoder's name, to reach the E_POINTER
  // path.
  install(MVX_TEST_NO_EXPORT_LIB, "gmvx_mpeg4decf.dll");
  MvxFilterCanvas canvas{{0, 0, 0}, 0, 0, 240, 400, 270};
  // The canvas rotation of 270 reaches the builder at construction.
  CMvxGraphBuilder b(nullptr, nullptr, &canvas);
  EXPECT_EQ(BuilderInspector::rotation(&b), 270);

  MvxComponentSlot slot{};
  // Each failure leaves the slot clear: a missing file gives E_HANDLE, a missing export E_POINTER,
  // and ids 12 and -1 lie outside the table (E_INVALIDARG).
  EXPECT_EQ(b.LoadMvxFilter(eMVX_CID_SRC_MP3, &slot), E_HANDLE);  // not installed
  EXPECT_TRUE(isClear(slot));
  EXPECT_EQ(b.LoadMvxFilter(eMVX_CID_DEC_MPEG4, &slot), E_POINTER);  // no CreateMvxFilter
  EXPECT_TRUE(isClear(slot));
  EXPECT_EQ(b.LoadMvxFilter(12, &slot), E_INVALIDARG);
  EXPECT_EQ(b.LoadMvxFilter(-1, &slot), E_INVALIDARG);
  EXPECT_EQ(b.LoadMvxFilter(0, nullptr), E_POINTER);
  // Releasing a slot that is already clear leaves it clear.
  b.ReleaseMvxFilter(&slot, true);
  EXPECT_TRUE(isClear(slot));

  ASSERT_EQ(b.LoadMvxFilter(eMVX_CID_SRC_PLM, &slot), S_OK);
  EXPECT_NE(slot.m_hModule, nullptr);
  ASSERT_NE(slot.m_pFilter, nullptr);
  EXPECT_EQ(source->alive, 1);
  // Loading passes the mode (2 for "LGE") and the canvas, whose right edge 240 the source records.
  EXPECT_EQ(source->mode, 2);
  EXPECT_EQ(source->canvasRight, 240);
  IBaseFilter *a = nullptr, *c = nullptr;
  ASSERT_EQ(slot.m_pFilter->QueryInterfaceX(IID_IBaseFilter, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(slot.m_pFilter->QueryInterfaceX(IID_IBaseFilter, reinterpret_cast<void**>(&c)), S_OK);
  // QueryInterfaceX hands back the same IBaseFilter pointer on every call.
  EXPECT_EQ(a, c);
  b.ReleaseMvxFilter(&slot, true);
  EXPECT_TRUE(isClear(slot));
  EXPECT_EQ(source->alive, 0);
  // Release calls Term once, then destroys the object.
  EXPECT_EQ(source->terms, 1);
}

// ---- Building through the player ----

// Source → decoders → system renderers on a mode-2 handset: frames reach the
// frame log, audio the WAV file, and the 40 ms samples the position; closing
// destroys every filter object.
TEST_F(Builder, APlmFileOnAModeTwoHandsetPlaysThroughTheTestFilters) {
  installAll();
  makePlayer();
  ASSERT_EQ(player->AsyncOpenFile("\\My Storage\\Clip.PLM"), GMVX_OK);
  ASSERT_NE(builder(), nullptr);
  // 60000 is the source config's default duration.
  EXPECT_EQ(player->GetDuration(), 60000u);
  EXPECT_EQ(source->opens, 1);
  // The player's rotation of 90, reported by ChangeCanvas in a later test, reaches the source at
  // open.
  EXPECT_EQ(source->rotation, 90);
  EXPECT_TRUE(hasFilter(u"Test Source"));

  ASSERT_EQ(player->Play(), GMVX_OK);
  for (const char16_t* name : {u"Test Video Decoder", u"Test Audio Decoder", u"Video Renderer", u"Audio Renderer"})
    EXPECT_TRUE(hasFilter(name)) << static_cast<char>(name[5]);
  EXPECT_EQ(video->rotation, 90);
  EXPECT_EQ(video->durationMs, 60000);
  EXPECT_EQ(player->HasAudio(), 1);
  EXPECT_EQ(player->HasVideo(), 1);
  // 25 samples is the config default; the audio decoder counts each one it transforms.
  ASSERT_TRUE(hs_test::waitFor([&] { return audio->samples == 25; }));
  // 25 samples × 40 ms = 1000 ms, the position the audio sample events carry.
  EXPECT_TRUE(hs_test::waitFor([&] { return player->GetCurrentPosition() == 1000; }));
  EXPECT_TRUE(hs_test::waitFor([&] {
    std::string log = hs_test::readFile(root + "/" HS_VIDEO_RENDERER_LOG);
    // The 25th frame's start time, 24 × 400000 = 9600000 in 100 ns units.
    return log.find("\n25 9600000 ") != std::string::npos;
  })) << hs_test::readFile(root + "/" HS_VIDEO_RENDERER_LOG);
  // A 44-byte WAV header plus more than half of the 25 × 640 bytes of PCM.
  EXPECT_GT(hs_test::readFile(root + "/" HS_AUDIO_RENDERER_FILE).size(), 44u + 25 * 640 / 2);

  // The information keys come from the source.
  int32_t duration = 0;
  MvxProperty key{0, "DURATION", &duration, 0};
  EXPECT_EQ(player->GetContentsInfo(&key), GMVX_OK);
  EXPECT_EQ(duration, 60000);

  // Rendering happens once; the source hears every play.
  EXPECT_EQ(builder()->MvxPlay(), S_OK);
  // The second play still reaches the source, but the counts below show no decoder was made again.
  EXPECT_EQ(source->plays, 2);
  MvxProperty init{0, "GMVX_INIT_VIDEO", nullptr, 0};
  EXPECT_EQ(player->Command(&init), GMVX_OK);
  EXPECT_EQ(video->created, 1);
  EXPECT_EQ(audio->created, 1);

  player->CloseMediaFile();
  // Closing deletes the builder and, with it, every filter object from the three libraries.
  EXPECT_EQ(builder(), nullptr);
  EXPECT_EQ(source->alive, 0);
  EXPECT_EQ(source->terms, 1);
  EXPECT_EQ(video->alive, 0);
  EXPECT_EQ(audio->alive, 0);
}

// Mode 0: ".plm" is DirectShow's; "x-mem://" gives the video pin to the
// graph's own rendering and the audio pin to the decoder component.
TEST_F(Builder, OnAModeZeroHandsetTheVideoPinIsTheGraphsOwn) {
  model("SCH-M490");
  installAll();
  makePlayer();
  // Mode 0 refuses a ".plm" file before any source is loaded.
  EXPECT_EQ(player->AsyncOpenFile("\\My Storage\\clip.plm"), GMVX_FAIL);
  EXPECT_EQ(source->created, 0);

  ASSERT_EQ(player->AsyncOpenFile("x-mem://clip"), GMVX_OK);
  EXPECT_EQ(source->mode, 0);
  ASSERT_EQ(player->Play(), GMVX_OK);
  // In mode 0 the video pin goes to the graph's own renderer, so no video decoder is loaded.
  EXPECT_EQ(video->created, 0);
  EXPECT_EQ(audio->created, 1);
  EXPECT_EQ(audio->mode, 0);
  EXPECT_TRUE(hasFilter(u"Video Renderer"));
  EXPECT_TRUE(hasFilter(u"Test Audio Decoder"));
  EXPECT_TRUE(hs_test::waitFor([&] { return audio->samples == 25; }));
}

// The build stops at the first failure and leaves nothing half made: a
// missing library, a decoder that joins nothing (it leaves the graph and
// is destroyed before its library goes), a component id past the table, a
// source without pins (the next play tries again).
TEST_F(Builder, FailedBuildsLeaveNoFilterBehind) {
  installAll();
  makePlayer();
  ASSERT_EQ(player->AsyncOpenFile("\\My Storage\\a.plm"), GMVX_OK);
  // The video decoder as the audio component: it refuses the audio pin.
  MvxTestDecoderRecord* refusing =
      install(MVX_TEST_VIDEO_DECODER_LIB, "gmvx_amrdecf.dll").fn<MvxTestDecoderRecord_t>("MvxTestDecoderRecordOf")();
  MvxTestSourceConfig wrongAudio;
  wrongAudio.audioComponent = eMVX_CID_DEC_AMRNB;
  // GetComponentID reads the config at each call, so the already open source now names the AMR
  // decoder for audio.
  installed[0].fn<MvxTestSourceSetup_t>("MvxTestSourceSetup")(&wrongAudio);
  EXPECT_EQ(player->Play(), GMVX_FAIL);
  EXPECT_TRUE(isClear(BuilderInspector::slot(builder(), 3)));
  EXPECT_EQ(refusing->created, 1);
  EXPECT_EQ(refusing->alive, 0) << "out of the graph and destroyed";
  EXPECT_TRUE(hasFilter(u"Test Video Decoder"));
  // A second filter of the same name would show up under a numbered name; its absence shows the
  // refusing decoder was removed from the graph.
  EXPECT_FALSE(hasFilter(u"Test Video Decoder 1")) << "the refusing one left the graph";
  EXPECT_EQ(video->alive, 1) << "the connected video decoder stays";
  EXPECT_FALSE(hasFilter(u"Audio Renderer"));
  // The next play keeps the connected video pin and builds the audio one.
  wrongAudio.audioComponent = eMVX_CID_DEC_AAC;
  installed[0].fn<MvxTestSourceSetup_t>("MvxTestSourceSetup")(&wrongAudio);
  EXPECT_EQ(player->Play(), GMVX_OK);
  EXPECT_EQ(video->created, 1);
  EXPECT_EQ(audio->created, 1);
  EXPECT_TRUE(hasFilter(u"Audio Renderer"));
  player->Stop();

  const struct {
    int32_t audioComponent;
    HRESULT build;
  } cases[] = {{eMVX_CID_DEC_EVRC, E_HANDLE}, {eMVX_CID_DEC_MPEG4, E_POINTER}, {99, E_INVALIDARG}};
  install(MVX_TEST_NO_EXPORT_LIB, "gmvx_mpeg4decf.dll");
  for (const auto& c : cases) {
    MvxTestSourceConfig config;
    config.pins = 2;
    config.audioComponent = c.audioComponent;
    installed[0].fn<MvxTestSourceSetup_t>("MvxTestSourceSetup")(&config);
    ASSERT_EQ(player->AsyncOpenFile("\\My Storage\\b.plm"), GMVX_OK);
    EXPECT_EQ(builder()->MvxPlay(), c.build) << c.audioComponent;
    EXPECT_TRUE(isClear(BuilderInspector::slot(builder(), 3)));
  }

  MvxTestSourceConfig none;
  none.pins = 0;
  installed[0].fn<MvxTestSourceSetup_t>("MvxTestSourceSetup")(&none);
  ASSERT_EQ(player->AsyncOpenFile("\\My Storage\\c.plm"), GMVX_OK);
  int plays = source->plays;
  // A source without pins fails the build and leaves the played flag at 0, so the next play builds
  // again; the source's IPlay is counted both times.
  EXPECT_EQ(builder()->MvxPlay(), E_FAIL);
  EXPECT_EQ(BuilderInspector::played(builder()), 0);
  EXPECT_EQ(builder()->MvxPlay(), E_FAIL);
  EXPECT_EQ(source->plays, plays + 2);
  player->CloseMediaFile();
  EXPECT_EQ(source->alive, 0);
  EXPECT_EQ(video->alive, 0);
}

// ---- Position and seeking ----

// Records where the graph was moved.
class SeekingProbe : public IMediaSeeking {
 public:
  // Stays -1 until SetPositions is called.
  LONGLONG current = -1;
  DWORD flags = 0;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Fixed counts: the probe lives on the stack and is never freed through Release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetCapabilities(DWORD*) override { return E_NOTIMPL; }
  HRESULT CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
  HRESULT IsFormatSupported(const GUID*) override { return E_NOTIMPL; }
  HRESULT QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT GetTimeFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT IsUsingTimeFormat(const GUID*) override { return E_NOTIMPL; }
  HRESULT SetTimeFormat(const GUID*) override { return E_NOTIMPL; }
  HRESULT GetDuration(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT GetStopPosition(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
  HRESULT SetPositions(LONGLONG* c, DWORD f, LONGLONG* stop, DWORD stopFlags) override {
    current = *c;
    flags = f;
    // The builder must move only the current position, never the stop.
    EXPECT_EQ(stop, nullptr);
    EXPECT_EQ(stopFlags, static_cast<DWORD>(AM_SEEKING_NoPositioning));
    return S_OK;
  }
  HRESULT GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT SetRate(double) override { return E_NOTIMPL; }
  HRESULT GetRate(double*) override { return E_NOTIMPL; }
  HRESULT GetPreroll(LONGLONG*) override { return E_NOTIMPL; }
};

TEST_F(Builder, SeeksReachTheSourceAndAResumeMovesTheGraphInSixtyFourBits) {
  MvxTestSourceConfig config;
  config.setPositionResult = E_ABORT;
  config.seekPositionMs = 600000;
  installAll(config);
  makePlayer();
  ASSERT_EQ(player->AsyncOpenFile("\\My Storage\\a.plm"), GMVX_OK);
  CMvxGraphBuilder* b = builder();
  // The source's E_ABORT does not change the answer: MvxSetPosition gives 1 and the position reads
  // back as 5000.
  EXPECT_EQ(b->MvxSetPosition(5000), 1);
  EXPECT_EQ(b->MvxGetPosition(), 5000u);
  EXPECT_EQ(source->lastPositionMs, 5000);

  SeekingProbe seeking;
  EXPECT_EQ(b->MvxResume(&seeking, 1), S_OK);
  // 600000 ms × 10000 = 6000000000 in 100 ns units, more than 32 bits hold.
  EXPECT_EQ(seeking.current, 6000000000LL);
  EXPECT_EQ(seeking.flags, static_cast<DWORD>(AM_SEEKING_AbsolutePositioning));
  // A flag of 1 moves the graph and calls IResumeSeek; 0 calls IResume, so each is counted once.
  EXPECT_EQ(b->MvxResume(&seeking, 0), S_OK);
  EXPECT_EQ(source->resumeSeeks, 1);
  EXPECT_EQ(source->resumes, 1);

  // Only an audio sample with both times counts.
  EXPECT_EQ(CMvxGraphBuilder::OnAudioSampleEvent(b, eMVX_FEVENT_AUDIO_SAMPLE, 0, 0), -1);
  EXPECT_EQ(CMvxGraphBuilder::OnAudioSampleEvent(nullptr, eMVX_FEVENT_AUDIO_SAMPLE, 1, 0), -1);
  EXPECT_EQ(CMvxGraphBuilder::OnSourceEvent(b, 8, 0, 0), -1);
}

// ---- Streaming: the test source as the "rtsp://" component ----

TEST_F(Builder, AStreamingSourcesEventsReachThePlayer) {
  installAll({}, "gmvx_rtspsrcf.dll");
  makePlayer();
  ASSERT_EQ(player->AsyncOpenFile("rtsp://127.0.0.1/clip"), GMVX_OK);
  ASSERT_TRUE(hs_test::waitFor([&] { return sawEvent(GMVX_EVENT_OPEN_OK, 0); }));
  EXPECT_EQ(fire(eMVX_FEVENT_BUFFERING, 30, 0), 0);
  EXPECT_EQ(fire(eMVX_FEVENT_BUFFERING, 0, 0), 0);
  EXPECT_EQ(fire(eMVX_FEVENT_SOURCE_NOTIFY, 0, 0), 0);
  EXPECT_EQ(fire(8, 0, 0), -1);
  // A buffering of 0 returns 0 but reaches the player as no event, and the rejected event 8 adds
  // none.
  EXPECT_EQ(events(), (std::vector<std::pair<int32_t, int32_t>>{
                          {GMVX_EVENT_OPEN_OK, 0}, {GMVX_EVENT_BUFFERING, 30}, {GMVX_EVENT_SOURCE_NOTIFY, 0}}));

  // A reconnect in the last two seconds of the 60-second stream is refused.
  ASSERT_EQ(player->SetPosition(58500), GMVX_OK);
  EXPECT_EQ(fire(eMVX_FEVENT_RECONNECT, 0, 0), -1);
  ASSERT_EQ(player->SetPosition(20000), GMVX_OK);

  ASSERT_EQ(player->Play(), GMVX_OK);
  ASSERT_TRUE(hs_test::waitFor([&] { return audio->samples == 25; }));
  // 20000 + 25 × 40 ms = 21000.
  EXPECT_EQ(player->GetCurrentPosition(), 21000u);
  EXPECT_EQ(fire(eMVX_FEVENT_BUFFERING_END, 21000, 0), 0);
  // Waits up to 3000 ms for a play-time event of 22000.
  ASSERT_TRUE(hs_test::waitFor([&] { return sawEvent(GMVX_EVENT_PLAY_TIME, 22000); }, 3000));

  // A stall stops the playing time and holds seeks until the reconnect.
  EXPECT_EQ(fire(eMVX_FEVENT_STALLED, 0, 0), 0);
  size_t before = events().size();
  // 1300 ms with no new event at all shows the playing time has stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_EQ(events().size(), before);
  EXPECT_EQ(player->SetPosition(1000), GMVX_FAIL);

  // Accepted 2500 ms before the end; after the grace the source reopens
  // and plays again from a second earlier.
  EXPECT_EQ(fire(eMVX_FEVENT_RECONNECT, 0, 0), 0);
  // Up to 8000 ms, enough for the grace before the reopen.
  ASSERT_TRUE(hs_test::waitFor([&] { return source->reopens == 1; }, 8000));
  ASSERT_TRUE(hs_test::waitFor([&] { return player->GetState() == GMVX_STATE_PLAY; }));
  // 20000 is the 21000 ms position less one second.
  EXPECT_EQ(source->lastPositionMs, 20000);
  EXPECT_FALSE(sawEvent(GMVX_EVENT_ERROR, GMVX_ERR_RECONNECT_FAIL));
}

TEST_F(Builder, ASeekInTheGraceCancelsAReconnectAndTwoFailedReopensEndInAnError) {
  MvxTestSourceConfig config;
  config.reopenResult = E_FAIL;
  installAll(config, "gmvx_rtspsrcf.dll");
  makePlayer();
  ASSERT_EQ(player->AsyncOpenFile("rtsp://127.0.0.1/clip"), GMVX_OK);
  ASSERT_TRUE(hs_test::waitFor([&] { return sawEvent(GMVX_EVENT_OPEN_OK, 0); }));
  ASSERT_EQ(player->SetPosition(57500), GMVX_OK);
  EXPECT_EQ(fire(eMVX_FEVENT_RECONNECT, 0, 0), 0) << "2500 ms before the end";
  // The worker leaving its wait means the reconnect is in its grace.
  ASSERT_TRUE(hs_test::waitFor([&] { return !PlayerInspector::workerIdle(player); }));
  ASSERT_EQ(player->SetPosition(3000), GMVX_OK);
  // Back in its loop well before the 5000 ms grace is over.
  EXPECT_TRUE(hs_test::waitFor([&] { return PlayerInspector::workerIdle(player); }, 2000));
  EXPECT_EQ(source->reopens, 0);

  for (int i = 0; i < 2; ++i) {
    player->OnReconnectEvent(0);
    PlayerInspector::cancelGrace(player);  // the retry the failure asks for
  }
  EXPECT_EQ(source->reopens, 2);
  EXPECT_FALSE(sawEvent(GMVX_EVENT_ERROR, GMVX_ERR_RECONNECT_FAIL));
  // After two failed reopens the third attempt reports the error and does not reopen.
  player->OnReconnectEvent(0);
  EXPECT_TRUE(sawEvent(GMVX_EVENT_ERROR, GMVX_ERR_RECONNECT_FAIL));
  EXPECT_EQ(source->reopens, 2);
}

// ---- Video window, canvas and volume ----

TEST_F(Builder, TheVideoShowsAtTheCanvasAndTheVolumeScales) {
  MvxTestSourceConfig config;
  config.colour = 0x07E0;  // green
  installAll(config);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Owner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"Owner", u"", WS_VISIBLE, 0, 0, 480, 800, nullptr, nullptr, nullptr, nullptr);
  makePlayer(owner);

  // Set before the open, applied when the video window is made.
  MvxCanvas canvas{0, 10, 20, -1, -1, -1};
  ASSERT_EQ(player->ChangeCanvas(&canvas), GMVX_OK);
  EXPECT_EQ(canvas.m_nWidth, 240);
  EXPECT_EQ(canvas.m_nHeight, 400);
  EXPECT_EQ(canvas.m_nRotation, 90);
  // Places the video at x 40, y 60, 64 wide and 32 high.
  MvxCanvas place{0, 40, 60, 64, 32, -1};
  ASSERT_EQ(player->ChangeCanvas(&place), GMVX_OK);

  ASSERT_EQ(player->AsyncOpenFile("\\My Storage\\a.plm"), GMVX_OK);
  ASSERT_EQ(player->Play(), GMVX_OK);
  ASSERT_TRUE(hs_test::waitFor([&] { return video->samples == 25; }));
  // A short wait after the last frame for the window to be painted before the screenshot.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::string shot = root + "/shot.png";
  ASSERT_EQ(hs_test::ctl("screenshot '" + shot + "'"), 0);
  hs_test::RgbImage png;
  ASSERT_TRUE(hs_test::readPng(shot, png));
  // The owner's black screen with the green 16 x 16 frame stretched over the canvas.
  hs_test::RgbImage expected = png;
  expected.rgb.assign(expected.rgb.size(), 0);
  const uint8_t green[3] = {0, 255, 0};
  for (int y = 60; y < 60 + 32; ++y)
    for (int x = 40; x < 40 + 64; ++x) std::memcpy(&expected.rgb[(y * png.width + x) * 3], green, 3);
  hs_test::writePng(root + "/expected.png", expected);
  EXPECT_TRUE(png.rgb == expected.rgb) << "compare shot.png with expected.png in " << root;

  // A rotation change reaches the builder; the canvas keys move one field.
  MvxCanvas turn{0, -1, -1, -1, -1, 270};
  ASSERT_EQ(player->ChangeCanvas(&turn), GMVX_OK);
  EXPECT_EQ(BuilderInspector::rotation(builder()), 270);
  int32_t x = 30;
  MvxProperty posX{0, "POS_X", &x, 4};
  // POS_X is refused with a value length of 4 and accepted with 0.
  EXPECT_EQ(player->SetProperty(&posX), GMVX_FAIL);
  posX.m_nValueLength = 0;
  EXPECT_EQ(player->SetProperty(&posX), GMVX_OK);
  int32_t read = 0;
  MvxProperty get{0, "POS_X", &read, 0};
  EXPECT_EQ(player->GetProperty(&get), GMVX_OK);
  EXPECT_EQ(read, 30);
  int32_t degrees = 90;
  MvxProperty rotation{0, "ROTATION", &degrees, 0};
  EXPECT_EQ(player->Command(&rotation), GMVX_OK);
  EXPECT_EQ(BuilderInspector::rotation(builder()), 90);

  IBasicAudio* basic = nullptr;
  ASSERT_EQ(PlayerInspector::graph(player)->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&basic)), S_OK);
  const struct {
    uint32_t volume;
    LONG attenuation;
    uint32_t back;
  } volumes[] = {{50, -5000, 50}, {0, -10000, 0}, {150, 0, 100}, {1, -9900, 1}};
  for (const auto& v : volumes) {
    player->SetVolume(v.volume);
    // 1 lies outside IBasicAudio's volume range of -10000 to 0, so a missed write shows.
    LONG attenuation = 1;
    ASSERT_EQ(basic->get_Volume(&attenuation), S_OK);
    EXPECT_EQ(attenuation, v.attenuation) << v.volume;
    EXPECT_EQ(player->GetVolume(), v.back) << v.volume;
  }
  basic->Release();
  delete player;
  player = nullptr;
  DestroyWindow(owner);
}

// ---- Keys over a file DirectShow renders itself ----

TEST_F(Builder, KeysAnswerFromTheStreamFormatsAndNeverOverrunABuffer) {
  std::string host = root + "/clip.mp4";
  // A one-second 32 × 32, 25 fps H.264 baseline video with 8 kHz AAC audio; an ".mp4" is no
  // builder content, so DirectShow renders it itself.
  ASSERT_EQ(hs_test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=32x32:rate=25:duration=1 -f lavfi -i "
                         "sine=frequency=440:sample_rate=8000:duration=1 -pix_fmt yuv420p -c:v libx264 "
                         "-profile:v baseline -bf 0 -c:a aac '" + host + "'"), 0);
  ASSERT_TRUE(hs_test::install(host, "\\My Storage\\clip.mp4"));
  makePlayer();
  char text[16];
  MvxProperty none{0, "VIDEO_CODEC_NAME", text, sizeof text};
  // With nothing open every key fails.
  EXPECT_EQ(player->GetContentsInfo(&none), GMVX_FAIL) << "nothing open";
  ASSERT_EQ(player->AsyncOpenFile("\\My Storage\\clip.mp4"), GMVX_OK);
  ASSERT_EQ(player->Play(), GMVX_OK);

  MvxProperty codec{0, "VIDEO_CODEC_NAME", text, sizeof text};
  EXPECT_EQ(player->GetContentsInfo(&codec), GMVX_OK);
  EXPECT_STREQ(text, "Unknown");
  // 7 is the length of "Unknown" without its terminator.
  EXPECT_EQ(codec.m_nValueLength, 7);
  char small[6] = {'x', 'x', 'x', 'x', '#', '#'};
  MvxProperty shortBuffer{0, "VIDEO_CODEC_NAME", small, 4};
  // A buffer of 4 takes 3 characters and the terminator, and nothing past it is written, so
  // small[4] keeps its '#'.
  EXPECT_EQ(player->GetContentsInfo(&shortBuffer), GMVX_OK);
  EXPECT_STREQ(small, "Unk");
  EXPECT_EQ(shortBuffer.m_nValueLength, 3);
  EXPECT_EQ(small[4], '#');
  MvxProperty noBuffer{0, "AUDIO_CODEC_NAME", nullptr, 8};
  // A null buffer with a non-zero length gives GMVX_OUT_OF_MEMORY.
  EXPECT_EQ(player->GetContentsInfo(&noBuffer), GMVX_OUT_OF_MEMORY);
  MvxProperty aac{0, "AUDIO_CODEC_NAME", text, sizeof text};
  EXPECT_EQ(player->GetContentsInfo(&aac), GMVX_OK);
  EXPECT_STREQ(text, "AAC");
  EXPECT_EQ(aac.m_nValueLength, 3);

  const struct {
    const char* key;
    int32_t value, slack;
  } numbers[] = {{"VIDEO_FRAMERATE", 25, 0}, {"VIDEO_WIDTH", 32, 0}, {"VIDEO_HEIGHT", 32, 0}, {"DURATION", 1000, 50}};
  for (const auto& n : numbers) {
    int32_t value = -1;
    MvxProperty p{0, n.key, &value, 0};
    EXPECT_EQ(player->GetContentsInfo(&p), GMVX_OK) << n.key;
    EXPECT_NEAR(value, n.value, n.slack) << n.key;
    MvxProperty nowhere{0, n.key, nullptr, 0};
    // A numeric key with no value buffer gives GMVX_INVALID_ARGUMENT.
    EXPECT_EQ(player->GetContentsInfo(&nowhere), GMVX_INVALID_ARGUMENT) << n.key;
  }

  int32_t v = 0;
  MvxProperty speed{0, "PLAY_SPEED", nullptr, 0};
  EXPECT_EQ(player->Command(&speed), GMVX_NOT_SUPPORTED_PROPERTY);
  MvxProperty unnamed{0, nullptr, &v, 0};
  // Each of the four entry points refuses a null property and a property without a name.
  for (auto op : {&CDShowPlayer::GetContentsInfo, &CDShowPlayer::GetProperty, &CDShowPlayer::SetProperty,
                  &CDShowPlayer::Command}) {
    EXPECT_EQ((player->*op)(&unnamed), GMVX_INVALID_ARGUMENT);
    EXPECT_EQ((player->*op)(nullptr), GMVX_INVALID_ARGUMENT);
  }
  MvxProperty lower{0, "pos_x", &v, 0};
  // Keys match with case, so "pos_x" is unknown.
  EXPECT_EQ(player->GetProperty(&lower), GMVX_NOT_SUPPORTED_PROPERTY);
  MvxProperty seekable{0, "IS_SEEKABLE", &v, 0};
  EXPECT_EQ(player->GetProperty(&seekable), GMVX_OK);
  EXPECT_EQ(v, 1);
  MvxProperty mustInit{0, "IS_MUST_INIT_VIDEO", &v, 5};
  EXPECT_EQ(player->GetProperty(&mustInit), GMVX_OK);
  EXPECT_EQ(v, 0);
  // The value length of 5 is left as it was.
  EXPECT_EQ(mustInit.m_nValueLength, 5);
}

}  // namespace
