// The system renderers. Both present each sample at its stream time by the
// graph's clock: audio (16-bit PCM) is scaled by the volume and appended to a
// WAV file in the handset root; video (RGB565 with bit-field masks) is drawn
// into the renderer's window on the screen and logged with its CRC-32.
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <algorithm>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <string>
#include <vector>

#include <SDL.h>

#include "dshow_internal.h"
#include "handset.h"
#include "windows.h"

namespace hs {
namespace dshow {
namespace {

// Returns the path of a file under the handset root, or an empty string when HsRoot gives none;
// every caller treats an empty path as "keep no file".
std::string rootFile(const char* relative) {
  const char* root = HsRoot();
  return root ? std::string(root) + "/" + relative : std::string();
}

// Makes the renderer directory under the root before a file in it is opened; a failing mkdir, as
// when the directory already exists, is ignored and the following fopen decides.
void makeRendererDir() {
  std::string dir = rootFile(HS_RENDERER_DIR);
  if (!dir.empty()) mkdir(dir.c_str(), 0755);
}

// Table-driven CRC-32 over n bytes, logged by the video renderer beside each frame; with n 0 the
// two inversions cancel and the result is 0.
uint32_t crc32(const BYTE* data, size_t n) {
  static uint32_t table[256];
  static std::once_flag once;
  // call_once builds the 256-entry table a single time even when two renderers log from different
  // threads at once.
  std::call_once(once, [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  });
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

class Renderer;

// The single input pin of a renderer: it hands type checks, samples, end of stream, flushing and
// connection to the Renderer that owns it, and shares that filter's lock.
class RendererPin : public CBaseInputPin {
 public:
  RendererPin(Renderer* filter, CCritSec* lock, HRESULT* hr);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT CompleteConnect(IPin* pin) override;
  HRESULT BreakConnect() override;

 private:
  Renderer* m_renderer;
};

// What both renderers share: one input pin, presenting at stream time.
class Renderer : public CBaseFilter {
 public:
  // If the pin's allocation fails, m_pin stays null, GetPinCount reports 0 and create turns the
  // filter down.
  Renderer(ObjectName name, REFCLSID clsid) : CBaseFilter(name, nullptr, &m_filterLock, clsid) {
    HRESULT hr = S_OK;
    m_pin = new (std::nothrow) RendererPin(this, &m_filterLock, &hr);
  }
  ~Renderer() override { delete m_pin; }
  int GetPinCount() override { return m_pin ? 1 : 0; }
  CBasePin* GetPin(int n) override { return n == 0 ? m_pin : nullptr; }
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

  // Clearing the pending end of stream first keeps a stream that ended while paused from being
  // reported after a later run; the wake after the base Stop sends any waiting Receive back to see
  // Stopped and return.
  HRESULT Stop() override {
    {
      std::lock_guard<std::mutex> g(m_waitLock);
      m_eosPending = false;
    }
    HRESULT hr = CBaseFilter::Stop();
    m_wake.notify_all();
    // A sample being presented finishes before the stream's resources go.
    std::lock_guard<std::mutex> busy(m_presentLock);
    OnStopped();
    return hr;
  }
  // starting is read before the base Pause changes the state, so OnStarting runs only on the step
  // from stopped to paused, not when a running graph pauses.
  HRESULT Pause() override {
    bool starting = IsStopped();
    HRESULT hr = CBaseFilter::Pause();
    if (SUCCEEDED(hr) && starting) OnStarting();
    m_wake.notify_all();
    return hr;
  }
  // Once the base Run has set the state to running, an end of stream that came while paused is
  // reported, outside m_waitLock; the wake starts waiting samples on their clock wait.
  HRESULT Run(REFERENCE_TIME start) override {
    HRESULT hr = CBaseFilter::Run(start);
    bool eos = false;
    {
      std::lock_guard<std::mutex> g(m_waitLock);
      eos = m_eosPending;
      m_eosPending = false;
    }
    m_wake.notify_all();
    if (eos) NotifyEvent(EC_COMPLETE, S_OK, 0);
    return hr;
  }

  // On the streaming thread: waits for the graph to run and the sample's
  // time to come, then presents it. Stop and flushing end the wait.
  HRESULT Receive(IMediaSample* sample) {
    // The subclass rejects a bad sample before any wait, so nothing invalid is held while
    // blocking.
    HRESULT hr = CheckSample(sample);
    if (FAILED(hr)) return hr;
    REFERENCE_TIME start = 0, end = 0;
    // A sample without a time is presented as soon as the graph runs, and is passed on with a
    // start of 0.
    bool timed = SUCCEEDED(sample->GetTime(&start, &end));
    std::unique_lock<std::mutex> g(m_waitLock);
    for (;;) {
      if (m_pin->IsFlushing()) return S_FALSE;
      if (m_State == State_Stopped) return VFW_E_WRONG_STATE;
      if (m_State == State_Running) {
        REFERENCE_TIME now = 0;
        // A failing StreamTime also presents at once rather than waiting on a clock that cannot be
        // read.
        if (!timed || FAILED(StreamTime(&now)) || now >= start) break;
        // Milliseconds to go, rounded up: 125000 units ahead with MILLISECONDS at 10000 gives 13.
        // Waits are capped at 20 ms running and 50 ms paused, so a change that brings no notify is
        // still seen soon.
        LONGLONG ms = (start - now + MILLISECONDS - 1) / MILLISECONDS;
        m_wake.wait_for(g, std::chrono::milliseconds(ms < 20 ? ms : 20));
      } else {
        m_wake.wait_for(g, std::chrono::milliseconds(50));
      }
    }
    // m_waitLock is released before presenting so state changes and flushing are not held up by a
    // slow Present; m_presentLock instead makes Stop wait for the sample in hand.
    g.unlock();
    std::lock_guard<std::mutex> busy(m_presentLock);
    // Stop may have run between the unlock and taking m_presentLock; its OnStopped has then
    // released the stream's resources, so nothing is presented.
    if (m_State == State_Stopped) return VFW_E_WRONG_STATE;
    return Present(sample, timed ? start : 0);
  }

  // The state is read under m_waitLock, as Run reads the pending flag: while flushing or stopped
  // the end of stream is dropped, while paused it waits for Run, and while running EC_COMPLETE
  // goes out at once.
  HRESULT EndOfStream() {
    {
      std::lock_guard<std::mutex> g(m_waitLock);
      if (m_pin->IsFlushing() || m_State == State_Stopped) return S_OK;
      if (m_State != State_Running) {
        m_eosPending = true;  // reported when the graph runs
        return S_OK;
      }
    }
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
  }

  // Beginning a flush discards a pending end of stream; both edges wake Receive, which on the
  // first edge sees IsFlushing and returns S_FALSE.
  void Flushing(bool on) {
    {
      std::lock_guard<std::mutex> g(m_waitLock);
      if (on) m_eosPending = false;
    }
    m_wake.notify_all();
  }

  // CheckType guards connection, CheckSample checks each sample before the wait and Present shows
  // it under m_presentLock; the three hooks below default to doing nothing.
  virtual HRESULT CheckType(const CMediaType* type) = 0;
  virtual HRESULT CheckSample(IMediaSample* sample) = 0;
  virtual HRESULT Present(IMediaSample* sample, REFERENCE_TIME start) = 0;
  virtual void Connected(const CMediaType&) {}
  virtual void OnStarting() {}
  virtual void OnStopped() {}

 protected:
  CCritSec m_filterLock;
  RendererPin* m_pin = nullptr;
  // m_waitLock with m_wake guards the wait in Receive and m_eosPending; m_presentLock is held by
  // Present and by Stop around OnStopped, and no one waits on the clock while holding it.
  std::mutex m_waitLock;
  std::condition_variable m_wake;
  std::mutex m_presentLock;
  // True when end of stream arrived while paused; Run reports it, Stop and a beginning flush drop
  // it.
  bool m_eosPending = false;
};

RendererPin::RendererPin(Renderer* filter, CCritSec* lock, HRESULT* hr)
    : CBaseInputPin("renderer input", filter, lock, hr, u"In"), m_renderer(filter) {}
HRESULT RendererPin::CheckMediaType(const CMediaType* type) { return m_renderer->CheckType(type); }
// The base Receive checks state, flushing and the sample's type; any result but S_OK, S_FALSE
// included, ends the sample there.
HRESULT RendererPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return m_renderer->Receive(sample);
}
HRESULT RendererPin::EndOfStream() { return m_renderer->EndOfStream(); }
// The base flush state is set before the renderer wakes its waiters, so a woken Receive already
// sees IsFlushing.
HRESULT RendererPin::BeginFlush() {
  CBaseInputPin::BeginFlush();
  m_renderer->Flushing(true);
  return S_OK;
}
HRESULT RendererPin::EndFlush() {
  CBaseInputPin::EndFlush();
  m_renderer->Flushing(false);
  return S_OK;
}
// m_mt holds the type this connection settled on, which CheckType accepted, so Connected can read
// its format block at the checked size; it runs before the base CompleteConnect.
HRESULT RendererPin::CompleteConnect(IPin* pin) {
  m_renderer->Connected(m_mt);
  return CBaseInputPin::CompleteConnect(pin);
}
HRESULT RendererPin::BreakConnect() { return CBaseInputPin::BreakConnect(); }

// ---- Audio ----

class AudioRenderer : public Renderer, public IBasicAudio {
 public:
  AudioRenderer() : Renderer("Audio Renderer", CLSID_AudioRender) {}
  // OnStopped is called here directly: by the time ~Renderer runs, a virtual call would no longer
  // reach this class, and the file and device would stay open.
  ~AudioRenderer() override { OnStopped(); }
  DECLARE_IUNKNOWN_OF(CBaseFilter)
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** o) override {
    if (o && IsEqualGUID(iid, IID_IBasicAudio)) return GetInterface(static_cast<IBasicAudio*>(this), o);
    return CBaseFilter::NonDelegatingQueryInterface(iid, o);
  }

  // Volume is in hundredths of a decibel, 0 being full and -10000 silence, as the scale in Present
  // works out.
  HRESULT put_Volume(LONG v) override {
    if (v < -10000 || v > 0) return E_INVALIDARG;
    m_volume = v;
    return S_OK;
  }
  HRESULT get_Volume(LONG* v) override {
    if (!v) return E_POINTER;
    *v = m_volume;
    return S_OK;
  }
  HRESULT put_Balance(LONG b) override {
    if (b < -10000 || b > 10000) return E_INVALIDARG;
    m_balance = b;
    return S_OK;
  }
  HRESULT get_Balance(LONG* b) override {
    if (!b) return E_POINTER;
    *b = m_balance;
    return S_OK;
  }

  // 16-bit PCM, 1 to 8 channels, a block of 2 bytes per channel.
  HRESULT CheckType(const CMediaType* t) override {
    // The format block must hold at least a WAVEFORMATEX; it is copied out with memcpy, which does
    // not depend on pbFormat's alignment.
    if (!IsEqualGUID(t->majortype, MEDIATYPE_Audio) || !IsEqualGUID(t->subtype, MEDIASUBTYPE_PCM) ||
        !IsEqualGUID(t->formattype, FORMAT_WaveFormatEx) || t->cbFormat < sizeof(WAVEFORMATEX) || !t->pbFormat)
      return VFW_E_TYPE_NOT_ACCEPTED;
    WAVEFORMATEX f;
    std::memcpy(&f, t->pbFormat, sizeof f);
    // Stereo, for example, must state a block of 4 bytes.
    if (f.wFormatTag != WAVE_FORMAT_PCM || f.wBitsPerSample != 16 || f.nChannels < 1 || f.nChannels > 8 ||
        f.nBlockAlign != f.nChannels * 2 || f.nSamplesPerSec < 1 || f.nSamplesPerSec > 384000)
      return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
  }
  // CheckType has already required cbFormat to cover a WAVEFORMATEX, so this copy stays within the
  // block.
  void Connected(const CMediaType& t) override { std::memcpy(&m_format, t.pbFormat, sizeof m_format); }

  // Only the pointer and the length within the buffer are checked here; trimming to whole frames
  // is left to Present.
  HRESULT CheckSample(IMediaSample* s) override {
    BYTE* data = nullptr;
    if (FAILED(s->GetPointer(&data)) || !data) return E_POINTER;
    LONG n = s->GetActualDataLength();
    return n >= 0 && n <= s->GetSize() ? S_OK : E_INVALIDARG;
  }

  HRESULT Present(IMediaSample* s, REFERENCE_TIME) override {
    BYTE* data = nullptr;
    s->GetPointer(&data);
    LONG n = s->GetActualDataLength();
    // With stereo's block of 4 bytes, 1027 bytes become 1024, that is 512 values; a sample shorter
    // than one frame is dropped with S_OK.
    n -= n % m_format.nBlockAlign;  // whole frames only
    if (n <= 0) return S_OK;
    // The copy lets the volume be applied without writing into the sample's buffer, and reads it
    // as int16 whatever the buffer's alignment.
    std::vector<int16_t> pcm(static_cast<size_t>(n) / 2);
    std::memcpy(pcm.data(), data, static_cast<size_t>(n));
    LONG v = m_volume;
    if (v != 0) {
      // factor is 10 to the power v/2000, so -2000 gives 0.1 (-20 dB) and -6000 gives 0.001; as
      // factor is below 1, lround stays within int16.
      double factor = v <= -10000 ? 0.0 : std::pow(10.0, v / 2000.0);
      for (auto& x : pcm) x = static_cast<int16_t>(std::lround(x * factor));
    }
    if (m_device) {
      // At 48000 Hz stereo the limit is 960000 values; once the queue reaches it, the whole sample
      // is left out. feed drains the queue on SDL's thread under this lock.
      std::lock_guard<std::mutex> g(m_hostLock);
      // At most ten seconds wait for the host: a stalled device drops the rest.
      if (m_hostQueue.size() < static_cast<size_t>(m_format.nSamplesPerSec) * m_format.nChannels * 10)
        m_hostQueue.insert(m_hostQueue.end(), pcm.begin(), pcm.end());
    }
    // The file opens with the first presented sample, after Connected has set the format; with no
    // handset root nothing is written, yet the sample still counts as presented.
    if (!m_file) openFile();
    if (!m_file) return S_OK;
    // A WAV file counts its bytes in 32 bits: past that, nothing more is kept.
    if (pcm.size() * 2 > 0xFFFFFFFFu - 36 - m_dataBytes) return S_OK;
    std::fwrite(pcm.data(), 2, pcm.size(), m_file);
    m_dataBytes += static_cast<uint32_t>(pcm.size() * 2);
    // The sizes are rewritten after each write, so the header matches the data even when the
    // process ends without Stop.
    writeSizes();
    return S_OK;
  }

  // The host's sound as well, when the handset's profile asks for it
  // ("audio.host" 1) and the host has a sound device. Opened on the thread
  // that starts the graph; SDL's own thread pulls what was played.
  void OnStarting() override {
    // value takes up to 7 characters; a missing key, anything but exactly "1", or a device already
    // open leaves the host silent.
    char value[8] = "";
    if (m_device || HsProfileGet("audio.host", value, sizeof value) < 0 || std::strcmp(value, "1") != 0) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(m_format.nSamplesPerSec);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(m_format.nChannels);
    want.samples = 1024;
    // The capture-less lambda converts to SDL's plain callback; userdata carries this, so the
    // device must be closed before the renderer goes, which OnStopped does.
    want.callback = [](void* self, Uint8* out, int bytes) { static_cast<AudioRenderer*>(self)->feed(out, bytes); };
    want.userdata = this;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!m_device) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    // The device opens paused; unpausing it starts the callbacks into feed.
    SDL_PauseAudioDevice(m_device, 0);
  }

  // The file is closed first; once the device is closed no callback runs, so feed no longer
  // touches the queue and the clear drops what was never played. The subsystem quit matches the
  // init that opened the device.
  void OnStopped() override {
    closeFile();
    if (m_device) {
      SDL_CloseAudioDevice(m_device);  // waits for a running callback
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    m_device = 0;
    std::lock_guard<std::mutex> g(m_hostLock);
    m_hostQueue.clear();
  }

 private:
  // bytes/2 int16 values are wanted: with 4096 bytes and 1500 queued, 1500 are copied and the
  // other 548 values' 1096 bytes are zeroed, so the device plays silence when the graph falls
  // behind.
  void feed(Uint8* out, int bytes) {
    std::lock_guard<std::mutex> g(m_hostLock);
    size_t want = static_cast<size_t>(bytes) / 2, have = std::min(want, m_hostQueue.size());
    std::copy(m_hostQueue.begin(), m_hostQueue.begin() + static_cast<long>(have), reinterpret_cast<int16_t*>(out));
    m_hostQueue.erase(m_hostQueue.begin(), m_hostQueue.begin() + static_cast<long>(have));
    std::memset(out + have * 2, 0, (want - have) * 2);
  }

  // The header of a PCM WAV file of this format.
  std::vector<BYTE> header() const {
    // The RIFF tag, the 16-byte fmt chunk from offset 12 and the data tag at 36; the size fields
    // at 4 and 40 stay 0 here for writeSizes to fill.
    std::vector<BYTE> h(44, 0);
    auto put32 = [&](int at, uint32_t v) { std::memcpy(&h[at], &v, 4); };
    auto put16 = [&](int at, uint16_t v) { std::memcpy(&h[at], &v, 2); };
    std::memcpy(&h[0], "RIFF", 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, WAVE_FORMAT_PCM);
    put16(22, m_format.nChannels);
    put32(24, m_format.nSamplesPerSec);
    // Byte rate: 44100 Hz with a block of 4 gives 176400.
    put32(28, m_format.nSamplesPerSec * m_format.nBlockAlign);
    put16(32, m_format.nBlockAlign);
    put16(34, 16);
    std::memcpy(&h[36], "data", 4);
    return h;
  }

  // Appends to the file when it holds this format; starts it anew otherwise.
  void openFile() {
    std::string path = rootFile(HS_AUDIO_RENDERER_FILE);
    if (path.empty()) return;
    makeRendererDir();
    std::vector<BYTE> want = header();
    m_file = std::fopen(path.c_str(), "r+b");
    if (m_file) {
      BYTE have[44];
      uint32_t riff = 0, data = 0;
      // Bytes 8 to 35, the WAVE tag and fmt chunk, must match this format and the data tag must
      // sit at 36; the RIFF size is not compared, as it follows from the data size.
      bool same = std::fread(have, 1, 44, m_file) == 44 && std::memcmp(have + 8, want.data() + 8, 28) == 0 &&
                  std::memcmp(have + 36, "data", 4) == 0;
      if (same) {
        std::memcpy(&riff, have + 4, 4);
        std::memcpy(&data, have + 40, 4);
        std::fseek(m_file, 0, SEEK_END);
        long size = std::ftell(m_file);
        // The file is kept only if its length past the header equals the data size it records,
        // 1044 bytes for 1000; anything else is started anew by w+b, which truncates it.
        same = size >= 44 && static_cast<uint32_t>(size - 44) == data;
      }
      if (same) {
        // Counting goes on from the stored size, so the 32-bit limit in Present covers the whole
        // file.
        m_dataBytes = data;
        return;
      }
      std::fclose(m_file);
    }
    m_file = std::fopen(path.c_str(), "w+b");
    if (!m_file) return;
    std::fwrite(want.data(), 1, want.size(), m_file);
    m_dataBytes = 0;
    // A fresh file gets sizes 36 and 0 now, making it a valid empty WAV even if no data follows.
    writeSizes();
  }

  // The RIFF size counts the bytes after its first 8. Seeking back to the end makes the next
  // fwrite append, and the flush puts header and data on disk with each sample.
  void writeSizes() {
    uint32_t riff = 36 + m_dataBytes;
    std::fseek(m_file, 4, SEEK_SET);
    std::fwrite(&riff, 4, 1, m_file);
    std::fseek(m_file, 40, SEEK_SET);
    std::fwrite(&m_dataBytes, 4, 1, m_file);
    std::fseek(m_file, 0, SEEK_END);
    std::fflush(m_file);
  }

  void closeFile() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
  }

  // Atomic because put_Volume may run on another thread while Present reads it on the streaming
  // thread.
  std::atomic<LONG> m_volume{0};
  LONG m_balance = 0;
  WAVEFORMATEX m_format{};
  FILE* m_file = nullptr;
  uint32_t m_dataBytes = 0;
  SDL_AudioDeviceID m_device = 0;
  std::mutex m_hostLock;
  // Interleaved int16 values waiting for the host device: Present adds to it and feed takes from
  // it, both under m_hostLock.
  std::deque<int16_t> m_hostQueue;
};

// ---- Video ----

// The header and the three masks that follow it (100 bytes as stored).
struct VideoFormat {
  VIDEOINFOHEADER vih;
  DWORD masks[3];
};
// The size CheckType requires of cbFormat before the masks are read.
constexpr ULONG kVideoFormatBytes = sizeof(VIDEOINFOHEADER) + 3 * sizeof(DWORD);

// memcpy reads header and masks without depending on the block's alignment; callers have checked
// that it holds kVideoFormatBytes.
VideoFormat readVideoFormat(const BYTE* block) {
  VideoFormat f;
  std::memcpy(&f.vih, block, sizeof f.vih);
  std::memcpy(f.masks, block + sizeof f.vih, sizeof f.masks);
  return f;
}

LRESULT videoWindowProc(HWND, UINT, WPARAM, LPARAM);

class VideoRenderer : public Renderer, public IBasicVideo, public IVideoWindow, public IDirectDrawVideo {
 public:
  VideoRenderer() : Renderer("Video Renderer", CLSID_VideoRenderer) {}
  ~VideoRenderer() override {
    destroyWindow();
    if (m_log) std::fclose(m_log);
  }
  DECLARE_IUNKNOWN_OF(CBaseFilter)
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** o) override {
    if (o && IsEqualGUID(iid, IID_IBasicVideo)) return GetInterface(static_cast<IBasicVideo*>(this), o);
    if (o && IsEqualGUID(iid, IID_IVideoWindow)) return GetInterface(static_cast<IVideoWindow*>(this), o);
    if (o && IsEqualGUID(iid, IID_IDirectDrawVideo)) return GetInterface(static_cast<IDirectDrawVideo*>(this), o);
    return CBaseFilter::NonDelegatingQueryInterface(iid, o);
  }

  // RGB565 with its three masks after the 88-byte header, sizes in reason.
  HRESULT CheckType(const CMediaType* t) override {
    if (!IsEqualGUID(t->majortype, MEDIATYPE_Video) || !IsEqualGUID(t->subtype, MEDIASUBTYPE_RGB565) ||
        !IsEqualGUID(t->formattype, FORMAT_VideoInfo) || t->cbFormat < kVideoFormatBytes || !t->pbFormat)
      return VFW_E_TYPE_NOT_ACCEPTED;
    VideoFormat f = readVideoFormat(t->pbFormat);
    const BITMAPINFOHEADER& b = f.vih.bmiHeader;
    // Width runs from 1 to 4096; height is nonzero and within 4096 either way, a negative one
    // marking a top-down image in the DIB convention.
    if (b.biCompression != BI_BITFIELDS || b.biBitCount != 16 || f.masks[0] != 0xF800 || f.masks[1] != 0x07E0 ||
        f.masks[2] != 0x001F || b.biWidth < 1 || b.biWidth > 4096 || b.biHeight == 0 || b.biHeight < -4096 ||
        b.biHeight > 4096)
      return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
  }

  // m_height is kept positive for sizes and stride, while the sign stays in m_format and reaches
  // the DIB in draw. A window size still 0 takes the video's, for example 176 by 144.
  void Connected(const CMediaType& t) override {
    m_format = readVideoFormat(t.pbFormat);
    m_width = m_format.vih.bmiHeader.biWidth;
    m_height = m_format.vih.bmiHeader.biHeight < 0 ? -m_format.vih.bmiHeader.biHeight : m_format.vih.bmiHeader.biHeight;
    if (m_w == 0) m_w = m_width, m_h = m_height;
  }

  // Rows are padded to 4 bytes: width 3 is 6 bytes, stride 8; width 176 is 352, already a
  // multiple.
  LONG stride() const { return (m_width * 2 + 3) / 4 * 4; }

  HRESULT CheckSample(IMediaSample* s) override {
    BYTE* data = nullptr;
    if (FAILED(s->GetPointer(&data)) || !data) return E_POINTER;
    LONG n = s->GetActualDataLength();
    if (n > s->GetSize()) return E_INVALIDARG;
    // A sample must hold a whole padded frame, the product being taken in 64 bits; extra bytes are
    // allowed and ignored.
    return static_cast<long long>(n) >= static_cast<long long>(stride()) * m_height ? S_OK : E_INVALIDARG;
  }

  // The window and log open on the step from stopped to paused, on the thread that pauses the
  // graph, which then owns the window.
  void OnStarting() override {
    if (!m_hwnd) createWindow();
    if (!m_log) {
      std::string path = rootFile(HS_VIDEO_RENDERER_LOG);
      if (!path.empty()) {
        makeRendererDir();
        m_log = std::fopen(path.c_str(), "a");
      }
    }
  }

  HRESULT Present(IMediaSample* s, REFERENCE_TIME start) override {
    BYTE* data = nullptr;
    s->GetPointer(&data);
    size_t bytes = static_cast<size_t>(stride()) * m_height;
    {
      // The frame is copied under m_frameLock, so a WM_PAINT on the window's thread draws a whole
      // frame and can repaint after the sample is gone.
      std::lock_guard<std::mutex> g(m_frameLock);
      m_frame.assign(data, data + bytes);
    }
    draw();
    if (m_log) {
      // One line per frame: a count from 1 that runs across stops, the start time in 100 ns units
      // and the CRC-32 of the frame's bytes; the flush keeps the log current.
      std::fprintf(m_log, "%lu %lld %08x\n", static_cast<unsigned long>(++m_frames), static_cast<long long>(start),
                   crc32(data, bytes));
      std::fflush(m_log);
    }
    return S_OK;
  }

  // Called from Present, SetWindowPosition and WM_PAINT; m_frameLock is held throughout, so the
  // frame cannot change mid-draw. Nothing happens before a first frame or without a live window.
  void draw() {
    std::lock_guard<std::mutex> g(m_frameLock);
    if (!m_hwnd || !IsWindow(m_hwnd) || m_frame.empty()) return;
    BITMAPINFO bi{};
    bi.bmiHeader = m_format.vih.bmiHeader;
    // The stored header's biSize is set anew; with BI_BITFIELDS the three masks sit where the
    // colour table would be.
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(bi.bmiColors, m_format.masks, sizeof m_format.masks);
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    // The DIB section pads its rows to 4 bytes like the sample, so m_frame's stride times height
    // bytes fill it exactly.
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && bits) {
      std::memcpy(bits, m_frame.data(), m_frame.size());
      HGDIOBJ old = SelectObject(mem, bmp);
      HDC dc = GetDC(m_hwnd);
      if (dc) {
        RECT r;
        GetClientRect(m_hwnd, &r);
        // The whole frame is stretched to the client area, so a 176 by 144 video fills a 352 by
        // 288 window at twice its size.
        StretchBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, mem, 0, 0, m_width, m_height, SRCCOPY);
        ReleaseDC(m_hwnd, dc);
      }
      SelectObject(mem, old);
    }
    if (bmp) DeleteObject(bmp);
    DeleteDC(mem);
  }

  // Read by videoWindowProc on the window's thread, which is why m_drain is atomic.
  HWND Drain() const { return m_drain; }

  // The person closed the window: it hides, and the graph hears of it.
  void Closed() {
    // The window is only hidden, so m_hwnd stays valid and put_Visible can show it again.
    ShowWindow(m_hwnd, SW_HIDE);
    NotifyEvent(EC_USERABORT, 0, 0);
  }

  // IBasicVideo
  HRESULT get_AvgTimePerFrame(REFTIME* t) override {
    if (!t) return E_POINTER;
    if (!m_pin->IsConnected()) return VFW_E_NOT_CONNECTED;
    *t = m_format.vih.AvgTimePerFrame / static_cast<double>(UNITS);
    return S_OK;
  }
  HRESULT get_BitRate(LONG* r) override {
    if (!r) return E_POINTER;
    if (!m_pin->IsConnected()) return VFW_E_NOT_CONNECTED;
    *r = static_cast<LONG>(m_format.vih.dwBitRate);
    return S_OK;
  }
  HRESULT get_VideoWidth(LONG* w) override {
    if (!w) return E_POINTER;
    if (!m_pin->IsConnected()) return VFW_E_NOT_CONNECTED;
    *w = m_width;
    return S_OK;
  }
  HRESULT get_VideoHeight(LONG* h) override {
    if (!h) return E_POINTER;
    if (!m_pin->IsConnected()) return VFW_E_NOT_CONNECTED;
    *h = m_height;
    return S_OK;
  }
  HRESULT GetVideoSize(LONG* w, LONG* h) override {
    // When the width fails, h is left untouched.
    HRESULT hr = get_VideoWidth(w);
    return FAILED(hr) ? hr : get_VideoHeight(h);
  }

  // IVideoWindow. The window is a child of its owner; a new owner gets a new window.
  HRESULT put_Owner(OAHWND owner) override {
    // A null owner makes the next window top-level; a non-null one must be a live window.
    // Recreating an existing window applies the new parent and WS_CHILD, and a window not yet made
    // picks them up in OnStarting.
    HWND o = reinterpret_cast<HWND>(owner);
    if (o && !IsWindow(o)) return E_INVALIDARG;
    m_owner = o;
    if (m_hwnd) {
      destroyWindow();
      createWindow();
    }
    return S_OK;
  }
  HRESULT get_Owner(OAHWND* o) override {
    if (!o) return E_POINTER;
    *o = reinterpret_cast<OAHWND>(m_owner);
    return S_OK;
  }
  HRESULT put_MessageDrain(OAHWND d) override {
    // Nothing is checked; a null drain stops the forwarding, and input goes to DefWindowProcW.
    m_drain = reinterpret_cast<HWND>(d);
    return S_OK;
  }
  HRESULT get_MessageDrain(OAHWND* d) override {
    if (!d) return E_POINTER;
    *d = reinterpret_cast<OAHWND>(m_drain.load());
    return S_OK;
  }
  HRESULT put_WindowStyle(LONG s) override {
    // Kept for windows created later and applied at once to one that exists.
    m_style = static_cast<DWORD>(s);
    if (m_hwnd) SetWindowLongW(m_hwnd, GWL_STYLE, s);
    return S_OK;
  }
  HRESULT get_WindowStyle(LONG* s) override {
    if (!s) return E_POINTER;
    *s = static_cast<LONG>(m_style);
    return S_OK;
  }
  HRESULT put_WindowStyleEx(LONG s) override {
    m_exStyle = static_cast<DWORD>(s);
    if (m_hwnd) SetWindowLongW(m_hwnd, GWL_EXSTYLE, s);
    return S_OK;
  }
  HRESULT get_WindowStyleEx(LONG* s) override {
    if (!s) return E_POINTER;
    *s = static_cast<LONG>(m_exStyle);
    return S_OK;
  }
  HRESULT put_Visible(LONG v) override {
    // Any value but OAFALSE counts as visible.
    m_visible = v != OAFALSE;
    if (m_hwnd) ShowWindow(m_hwnd, m_visible ? SW_SHOW : SW_HIDE);
    return S_OK;
  }
  HRESULT get_Visible(LONG* v) override {
    if (!v) return E_POINTER;
    *v = m_visible ? OATRUE : OAFALSE;
    return S_OK;
  }
  HRESULT SetWindowPosition(LONG x, LONG y, LONG w, LONG h) override {
    // Only negative sizes are refused; the position is kept for a later window, and draw repaints
    // the last frame at the new size.
    if (w < 0 || h < 0) return E_INVALIDARG;
    m_x = x, m_y = y, m_w = w, m_h = h;
    if (m_hwnd) MoveWindow(m_hwnd, x, y, w, h, TRUE);
    draw();
    return S_OK;
  }
  HRESULT GetWindowPosition(LONG* x, LONG* y, LONG* w, LONG* h) override {
    if (!x || !y || !w || !h) return E_POINTER;
    *x = m_x, *y = m_y, *w = m_w, *h = m_h;
    return S_OK;
  }
  HRESULT SetWindowForeground(LONG) override {
    // Only a window without an owner, a top-level one, is brought forward.
    if (m_hwnd && !m_owner) SetForegroundWindow(m_hwnd);
    return S_OK;
  }

  // IDirectDrawVideo: the switches and the overlay stretch are kept; the
  // handset draws the same way whatever they say.
  HRESULT GetSwitches(DWORD* s) override {
    if (!s) return E_POINTER;
    *s = m_switches;
    return S_OK;
  }
  HRESULT SetSwitches(DWORD s) override {
    m_switches = s;
    return S_OK;
  }
  HRESULT CanUseOverlayStretch(LONG* can) override {
    if (!can) return E_POINTER;
    *can = OATRUE;
    return S_OK;
  }
  HRESULT UseOverlayStretch(LONG use) override {
    m_overlayStretch = use != OAFALSE;
    return S_OK;
  }

 private:
  void createWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = videoWindowProc;
    wc.lpszClassName = HS_VIDEO_RENDERER_CLASS;
    RegisterClassW(&wc);  // once per process; later calls find it there
    // WS_VISIBLE and WS_CHILD are added here from m_visible and m_owner rather than stored, so
    // m_style keeps the value the application set.
    DWORD style = m_style | (m_visible ? WS_VISIBLE : 0);
    if (m_owner) style |= WS_CHILD;
    m_hwnd = CreateWindowExW(m_exStyle, HS_VIDEO_RENDERER_CLASS, u"Video", style, m_x, m_y, m_w, m_h,
                             m_owner, nullptr, nullptr, nullptr);
    // The user data lets videoWindowProc find the renderer; when creation fails, m_hwnd stays null
    // and draw does nothing.
    if (m_hwnd) SetWindowLongPtrW(m_hwnd, GWL_USERDATA, reinterpret_cast<intptr_t>(this));
  }

  void destroyWindow() {
    if (m_hwnd && IsWindow(m_hwnd)) {
      // The user data is cleared before DestroyWindow, so messages sent during destruction reach
      // DefWindowProcW, not the renderer.
      SetWindowLongPtrW(m_hwnd, GWL_USERDATA, 0);
      DestroyWindow(m_hwnd);
    }
    m_hwnd = nullptr;
  }

  VideoFormat m_format{};
  LONG m_width = 0, m_height = 0;
  HWND m_hwnd = nullptr, m_owner = nullptr;
  std::atomic<HWND> m_drain{nullptr};  // read by the window's thread
  DWORD m_style = 0x04000000;  // clips its siblings
  DWORD m_exStyle = 0;
  bool m_visible = true;
  // The window rectangle as last set; m_w and m_h still 0 at connection take the video's size.
  LONG m_x = 0, m_y = 0, m_w = 0, m_h = 0;
  DWORD m_switches = AMDDS_DEFAULT;
  bool m_overlayStretch = false;
  std::mutex m_frameLock;
  // The last presented frame, kept for repainting and guarded by m_frameLock.
  std::vector<BYTE> m_frame;
  FILE* m_log = nullptr;
  // Never reset, as the log stays open until destruction, so the count runs across stops.
  unsigned long m_frames = 0;
};

LRESULT videoWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Null before createWindow sets the user data and after destroyWindow clears it; every message
  // then goes to DefWindowProcW.
  auto* r = reinterpret_cast<VideoRenderer*>(GetWindowLongPtrW(h, GWL_USERDATA));
  // WM_CLOSE is taken here so DefWindowProcW does not destroy the window under the renderer.
  if (r && m == WM_CLOSE) {
    r->Closed();
    return 0;
  }
  // Keys and touches go to the message drain the owner named.
  bool input = (m >= WM_KEYDOWN && m <= WM_CHAR) || (m >= WM_MOUSEMOVE && m <= WM_LBUTTONUP);
  // Key messages from key-down to char and mouse messages from move to left button up are posted,
  // not sent, so the window's thread does not block on the drain.
  if (r && input && r->Drain()) {
    PostMessageW(r->Drain(), m, w, l);
    return 0;
  }
  // BeginPaint and EndPaint validate the update region so WM_PAINT stops repeating; draw then
  // paints the whole client area through its own DC.
  if (r && m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    r->draw();
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

template <class R>
HRESULT create(IBaseFilter** out) {
  if (!out) return E_POINTER;
  auto* r = new (std::nothrow) R;
  // A failed new and a renderer whose pin failed to allocate are both reported as out of memory.
  if (!r || r->GetPinCount() != 1) {
    delete r;
    return E_OUTOFMEMORY;
  }
  // The single reference taken here belongs to the caller, reached through the IBaseFilter base
  // both renderers share.
  r->NonDelegatingAddRef();
  *out = static_cast<IBaseFilter*>(r);
  return S_OK;
}

}  // namespace

HRESULT CreateAudioRenderer(IBaseFilter** filter) { return create<AudioRenderer>(filter); }
HRESULT CreateVideoRenderer(IBaseFilter** filter) { return create<VideoRenderer>(filter); }

}  // namespace dshow
}  // namespace hs
