// The video window, canvas and volume, and the keyed information, property
// and command operations with the stream formats they report.
//
// Keys are exact, case-sensitive names, matched in table order. Text values
// go into the caller's buffer only as far as its value length (the buffer's
// size in bytes) allows, terminator included; integer values are written
// only through a value pointer that is there.
#include <cstring>

#include "dshow_player.h"
#include "player_lock.h"

namespace {

constexpr LONG kClearedStyles = 0x00C40000;    // caption, sizing frame
constexpr LONG kSetStyles = 0x44000000;        // child, clip siblings
constexpr LONG kClearedExStyles = 0x00020301;  // modal frame, window edge, client edge, static edge

// Packs four characters with the first in the lowest byte, the order in which a BITMAPINFOHEADER's
// biCompression holds a FOURCC, so the table below compares directly against the cached format's
// compression field.
constexpr DWORD fourCC(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<uint8_t>(a)) | static_cast<DWORD>(static_cast<uint8_t>(b)) << 8 |
         static_cast<DWORD>(static_cast<uint8_t>(c)) << 16 | static_cast<DWORD>(static_cast<uint8_t>(d)) << 24;
}

// Maps a compression code to a codec name by a linear scan; lower- and upper-case spellings of
// each code give the same name, and any code not in the table gives "Unknown".
const char* videoCodecName(DWORD compression) {
  static constexpr struct {
    DWORD code;
    const char* name;
  } kNames[] = {{fourCC('h', '2', '6', '4'), "H264"}, {fourCC('H', '2', '6', '4'), "H264"},
                {fourCC('s', '2', '6', '4'), "H264"}, {fourCC('S', '2', '6', '4'), "H264"},
                {fourCC('m', 'p', '4', 'v'), "MPEG4"}, {fourCC('M', 'P', '4', 'V'), "MPEG4"}};
  for (const auto& n : kNames)
    if (n.code == compression) return n.name;
  return "Unknown";
}

bool is(const MvxProperty* property, const char* key) { return std::strcmp(property->m_pszName, key) == 0; }

// A text into the caller's buffer, cut to its value length.
int32_t writeText(MvxProperty* property, const char* text) {
  // A missing buffer or a length of zero or less leaves no room even for the terminator, so
  // nothing is written.
  if (!property->m_pValue || property->m_nValueLength <= 0) return GMVX_OUT_OF_MEMORY;
  // One byte is kept for the terminator. Example: a value length of 4 and the text "H264" give
  // room 3, so "H26" is copied, out[3] becomes 0, and the length written back is 3.
  size_t room = static_cast<size_t>(property->m_nValueLength) - 1;
  size_t n = std::strlen(text);
  if (n > room) n = room;
  char* out = static_cast<char*>(property->m_pValue);
  std::memcpy(out, text, n);
  out[n] = 0;
  // On return the value length holds the characters written, terminator excluded, not the buffer's
  // size.
  property->m_nValueLength = static_cast<int32_t>(n);
  return GMVX_OK;
}

int32_t writeInt(MvxProperty* property, int32_t value) {
  if (!property->m_pValue) return GMVX_INVALID_ARGUMENT;
  *static_cast<int32_t*>(property->m_pValue) = value;
  // Integer records carry a value length of 0; SetProperty and Command test for that same 0 before
  // they read an integer.
  property->m_nValueLength = 0;
  return GMVX_OK;
}

bool readInt(const MvxProperty* property, int32_t* value) {
  if (!property->m_pValue) return false;
  *value = *static_cast<const int32_t*>(property->m_pValue);
  return true;
}

// A record without a name cannot be matched against any key, so it is refused like a null record.
bool badRecord(const MvxProperty* property) { return !property || !property->m_pszName; }

// Each pin of a filter, with a reference for the call.
template <class Visit>
void forEachPin(IBaseFilter* filter, Visit visit) {
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins)) || !pins) return;
  IPin* pin = nullptr;
  ULONG got = 0;
  // Stops at the first call that is not S_OK or that yields no pin. Each pin is released right
  // after its visit, so a visitor that keeps a pin must take its own reference.
  while (pins->Next(1, &pin, &got) == S_OK && got == 1 && pin) {
    visit(pin);
    pin->Release();
    pin = nullptr;
  }
  pins->Release();
}

}  // namespace

// ---- Video window and canvas ----

HRESULT CDShowPlayer::InitVideoWindows() {
  PlayerLock lock(&m_lock);
  if (!m_pVideoWindow) return E_FAIL;
  // Owner and message drain both come from the player's window fields, so the video window is
  // drawn inside the owner and its input goes to the drain.
  m_pVideoWindow->put_Owner(reinterpret_cast<OAHWND>(m_hOwnerWindow));
  m_pVideoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(m_hMessageDrain));
  LONG style = 0;
  m_pVideoWindow->get_WindowStyle(&style);
  // The style bits are cleared first and then set, so bits outside both masks keep their current
  // values.
  m_pVideoWindow->put_WindowStyle((style & ~kClearedStyles) | kSetStyles);
  LONG exStyle = 0;
  m_pVideoWindow->get_WindowStyleEx(&exStyle);
  m_pVideoWindow->put_WindowStyleEx(exStyle & ~kClearedExStyles);
  m_pVideoWindow->SetWindowPosition(m_canvas.m_nPosX, m_canvas.m_nPosY, m_canvas.m_nWidth, m_canvas.m_nHeight);
  m_pVideoWindow->SetWindowForeground(0);
  // A copy of the current canvas carries the same rotation, so ChangeCanvas sends no rotation to
  // the builder and only puts the window position again. The player lock is a critical section,
  // which the same thread can enter again inside ChangeCanvas.
  MvxCanvas canvas = m_canvas;
  ChangeCanvas(&canvas);
  return S_OK;
}

int32_t CDShowPlayer::ChangeCanvas(MvxCanvas* canvas) {
  if (m_bShuttingDown || !canvas) return GMVX_FAIL;
  // A field of -1 keeps the current value, which the caller's record receives.
  int32_t* fields[] = {&canvas->m_nPosX, &canvas->m_nPosY, &canvas->m_nWidth, &canvas->m_nHeight,
                       &canvas->m_nRotation};
  const int32_t current[] = {m_canvas.m_nPosX, m_canvas.m_nPosY, m_canvas.m_nWidth, m_canvas.m_nHeight,
                             m_canvas.m_nRotation};
  // Example: {-1, -1, 320, 240, -1} keeps the current x, y and rotation and takes only the new
  // size; the resolved values are also written back into the caller's record.
  for (size_t i = 0; i < 5; ++i)
    if (*fields[i] == -1) *fields[i] = current[i];
  // Without a video window the canvas is only stored, and InitVideoWindows applies it once the
  // window exists.
  if (!m_pVideoWindow) {
    m_canvas = *canvas;
    return GMVX_OK;
  }
  PlayerLock lock(&m_lock);
  // The builder is told only when the rotation actually changes. The comparison is made before
  // m_canvas is overwritten below.
  if (canvas->m_nRotation != m_canvas.m_nRotation && m_pGraphBuilder)
    m_pGraphBuilder->SetRotation(canvas->m_nRotation);
  if (m_pVideoWindow)
    m_pVideoWindow->SetWindowPosition(canvas->m_nPosX, canvas->m_nPosY, canvas->m_nWidth, canvas->m_nHeight);
  m_canvas = *canvas;
  return GMVX_OK;
}

int32_t CDShowPlayer::UpdateCanvas(int32_t x, int32_t y, int32_t width, int32_t height, int32_t rotation) {
  // Any negative value keeps the current one, not just -1; it is replaced here before ChangeCanvas
  // sees it.
  MvxCanvas canvas{1, x < 0 ? m_canvas.m_nPosX : x, y < 0 ? m_canvas.m_nPosY : y,
                   width < 0 ? m_canvas.m_nWidth : width, height < 0 ? m_canvas.m_nHeight : height,
                   rotation < 0 ? m_canvas.m_nRotation : rotation};
  return ChangeCanvas(&canvas);
}

void CDShowPlayer::RefreshCanvas() {
  PlayerLock lock(&m_lock);
  MvxCanvas canvas = m_canvas;
  ChangeCanvas(&canvas);
}

// ---- Volume ----

void CDShowPlayer::SetVolume(uint32_t volume) {
  if (m_bShuttingDown || !m_pBasicAudio) return;
  PlayerLock lock(&m_lock);
  // Maps 0..100 to an attenuation in hundredths of a decibel. Example: 50 gives 50*100-10000 =
  // -5000, 0 gives full silence at -10000, and any value of 100 or more gives 0.
  LONG attenuation = volume == 0 ? -10000 : volume >= 100 ? 0 : static_cast<LONG>(volume) * 100 - 10000;
  if (m_pBasicAudio) m_pBasicAudio->put_Volume(attenuation);
}

uint32_t CDShowPlayer::GetVolume() {
  if (m_bShuttingDown || !m_pBasicAudio) return 0;
  PlayerLock lock(&m_lock);
  LONG attenuation = 0;
  // A failed read or an attenuation below -10000 reports 0.
  if (!m_pBasicAudio || FAILED(m_pBasicAudio->get_Volume(&attenuation)) || attenuation < -10000) return 0;
  if (attenuation > 0) attenuation = 0;
  // Inverse of SetVolume, truncating: -5000 gives 50, while -5050 gives 4950/100 = 49.
  return static_cast<uint32_t>((attenuation + 10000) / 100);
}

// ---- Stream formats ----

void CDShowPlayer::CacheStreamFormats() {
  // Both cached pointers are cleared first, so a graph without a source, or a source without
  // connected pins, leaves no format reported.
  m_pVideoFormat = nullptr;
  m_pAudioFormat = nullptr;
  if (!m_pGraph) return;
  // The source: the first filter with output pins and no input pins.
  IBaseFilter* source = nullptr;
  IEnumFilters* filters = nullptr;
  if (FAILED(m_pGraph->EnumFilters(&filters)) || !filters) return;
  IBaseFilter* filter = nullptr;
  ULONG got = 0;
  while (!source && filters->Next(1, &filter, &got) == S_OK && got == 1 && filter) {
    bool inputs = false, outputs = false;
    forEachPin(filter, [&](IPin* pin) {
      PIN_DIRECTION dir = PINDIR_INPUT;
      if (FAILED(pin->QueryDirection(&dir))) return;
      (dir == PINDIR_INPUT ? inputs : outputs) = true;
    });
    // The source keeps the reference Next returned and is released at the end; every other filter
    // is released at once. Loop stops at the first match.
    if (outputs && !inputs)
      source = filter;
    else
      filter->Release();
    filter = nullptr;
  }
  filters->Release();
  if (!source) return;
  forEachPin(source, [&](IPin* pin) {
    AM_MEDIA_TYPE type{};
    // Only connected pins give S_OK; every other pin is skipped.
    if (pin->ConnectionMediaType(&type) != S_OK) return;
    if (IsEqualGUID(type.majortype, MEDIATYPE_Video) && IsEqualGUID(type.formattype, FORMAT_VideoInfo) &&
        type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER)) {
      std::memcpy(&m_videoFormat, type.pbFormat, sizeof m_videoFormat);
      m_pVideoFormat = &m_videoFormat;
    } else if (IsEqualGUID(type.majortype, MEDIATYPE_Audio)) {
      // An audio connection always yields a format record, zeroed when the block is missing or
      // shorter than a WAVEFORMATEX.
      m_audioFormat = WAVEFORMATEX{};
      if (type.pbFormat && type.cbFormat >= sizeof(WAVEFORMATEX))
        std::memcpy(&m_audioFormat, type.pbFormat, sizeof m_audioFormat);
      m_pAudioFormat = &m_audioFormat;
    }
    // FreeMediaType releases the format block; the copies above are taken before it.
    FreeMediaType(&type);
  });
  source->Release();
}

// ---- Keys ----

int32_t CDShowPlayer::GetContentsInfo(MvxProperty* property) {
  // Checked here too, not only by the source: a source library of another
  // maker may not.
  if (badRecord(property)) return GMVX_INVALID_ARGUMENT;
  if (m_pGraphBuilder) return m_pGraphBuilder->MvxGetContentsInfo(property);
  // Both keys answer success without writing any value.
  if (is(property, "URL") || is(property, "AUDIO_BITRATE")) return GMVX_OK;
  if (is(property, "DURATION")) return writeInt(property, static_cast<int32_t>(m_uDuration.load()));
  // Any cached audio format reports "AAC"; the format itself is not inspected.
  if (is(property, "AUDIO_CODEC_NAME")) return m_pAudioFormat ? writeText(property, "AAC") : GMVX_FAIL;
  if (is(property, "VIDEO_CODEC_NAME"))
    return m_pVideoFormat ? writeText(property, videoCodecName(m_pVideoFormat->bmiHeader.biCompression)) : GMVX_FAIL;
  // The video numbers are 0 where the graph cannot give them.
  LONG value = 0;
  if (is(property, "VIDEO_BITRATE")) {
    if (!m_pBasicVideo || FAILED(m_pBasicVideo->get_BitRate(&value))) value = 0;
    return writeInt(property, value);
  }
  if (is(property, "VIDEO_FRAMERATE")) {
    REFTIME perFrame = 0;
    if (!m_pBasicVideo || FAILED(m_pBasicVideo->get_AvgTimePerFrame(&perFrame)) || !(perFrame > 0)) perFrame = 0;
    // A little slack so that 0.04 s, not exact in binary, gives 25.
    return writeInt(property, perFrame > 0 ? static_cast<int32_t>(1.0 / perFrame + 1e-9) : 0);
  }
  if (is(property, "VIDEO_WIDTH")) {
    if (!m_pBasicVideo || FAILED(m_pBasicVideo->get_VideoWidth(&value))) value = 0;
    return writeInt(property, value);
  }
  if (is(property, "VIDEO_HEIGHT")) {
    if (!m_pBasicVideo || FAILED(m_pBasicVideo->get_VideoHeight(&value))) value = 0;
    return writeInt(property, value);
  }
  return GMVX_NOT_SUPPORTED_PROPERTY;
}

int32_t CDShowPlayer::GetProperty(MvxProperty* property) {
  if (badRecord(property)) return GMVX_INVALID_ARGUMENT;
  if (is(property, "VIDEO_WINDOW")) {
    // The handle replaces the record's value pointer itself instead of being written through it.
    property->m_pValue = reinterpret_cast<void*>(m_hOwnerWindow);
    property->m_nValueLength = 4;
    return GMVX_OK;
  }
  if (is(property, "IS_SEEKABLE")) return writeInt(property, IsSeekable());
  if (is(property, "POS_X")) return writeInt(property, m_canvas.m_nPosX);
  if (is(property, "POS_Y")) return writeInt(property, m_canvas.m_nPosY);
  if (is(property, "WIDTH")) return writeInt(property, m_canvas.m_nWidth);
  if (is(property, "HEIGHT")) return writeInt(property, m_canvas.m_nHeight);
  if (is(property, "IS_MUST_INIT_VIDEO")) {
    if (!property->m_pValue) return GMVX_INVALID_ARGUMENT;
    *static_cast<int32_t*>(property->m_pValue) = m_pGraphBuilder && m_pGraphBuilder->IsMustInitVideo() ? 1 : 0;
    return GMVX_OK;
  }
  // The interface pointers go into a pointer-sized value.
  if (is(property, "DIRECT_DRAW") || is(property, "PRIMARY_SURFACE")) {
    if (!property->m_pValue) return GMVX_INVALID_ARGUMENT;
    IUnknown* held = nullptr;
    if (m_pGraphBuilder)
      held = is(property, "DIRECT_DRAW") ? m_pGraphBuilder->GetDirectDraw() : m_pGraphBuilder->GetPrimarySurface();
    *static_cast<IUnknown**>(property->m_pValue) = held;
    property->m_nValueLength = 0;
    return GMVX_OK;
  }
  return GMVX_NOT_SUPPORTED_PROPERTY;
}

int32_t CDShowPlayer::SetProperty(MvxProperty* property) {
  if (badRecord(property)) return GMVX_INVALID_ARGUMENT;
  if (is(property, "VIDEO_WINDOW")) {
    if (!property->m_pValue) return GMVX_INVALID_ARGUMENT;
    HWND window = *static_cast<HWND*>(property->m_pValue);
    // The current drain is the test: setting the same window again changes nothing.
    if (window == m_hMessageDrain) return GMVX_OK;
    // One window serves as both owner and message drain.
    m_hOwnerWindow = m_hMessageDrain = window;
    if (m_pVideoWindow) {
      PlayerLock lock(&m_lock);
      if (m_pVideoWindow) {
        m_pVideoWindow->put_Owner(reinterpret_cast<OAHWND>(window));
        m_pVideoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(window));
      }
    }
    return GMVX_OK;
  }
  static const char* const kCanvasKeys[] = {"POS_X", "POS_Y", "WIDTH", "HEIGHT"};
  for (int i = 0; i < 4; ++i) {
    if (!is(property, kCanvasKeys[i])) continue;
    int32_t value = 0;
    // A nonzero length means the value is not in the integer form writeInt produces, so the call
    // fails before anything is read.
    if (property->m_nValueLength != 0) return GMVX_FAIL;
    if (!readInt(property, &value)) return GMVX_INVALID_ARGUMENT;
    // All other fields stay -1, so only the named field changes.
    int32_t fields[4] = {-1, -1, -1, -1};
    fields[i] = value;
    UpdateCanvas(fields[0], fields[1], fields[2], fields[3], -1);
    return GMVX_OK;
  }
  if (is(property, "SET_DISPLAY_MODE")) {
    int32_t value = 0;
    if (!readInt(property, &value)) return GMVX_INVALID_ARGUMENT;
    // Without a graph builder the value is dropped, yet the call still reports success.
    if (m_pGraphBuilder) m_pGraphBuilder->SetDisplayMode(static_cast<DWORD>(value));
    return GMVX_OK;
  }
  if (is(property, "SET_DIRECTDRAW")) {
    // The value pointer itself is the DirectDraw interface; nothing is read through it.
    if (m_pGraphBuilder) m_pGraphBuilder->SetDirectDraw(static_cast<IUnknown*>(property->m_pValue));
    return GMVX_OK;
  }
  return GMVX_NOT_SUPPORTED_PROPERTY;
}

int32_t CDShowPlayer::Command(MvxProperty* property) {
  if (badRecord(property)) return GMVX_INVALID_ARGUMENT;
  if (is(property, "GMVX_INIT_VIDEO"))
    return m_pGraphBuilder && FAILED(m_pGraphBuilder->RenderGraph()) ? GMVX_FAIL : GMVX_OK;
  if (is(property, "ROTATION")) {
    int32_t degrees = 0;
    if (property->m_nValueLength != 0) return GMVX_FAIL;
    if (!readInt(property, &degrees)) return GMVX_INVALID_ARGUMENT;
    // Goes through UpdateCanvas, so negative degrees keep the current rotation, and the builder
    // hears only a changed one.
    UpdateCanvas(-1, -1, -1, -1, degrees);
    return GMVX_OK;
  }
  return GMVX_NOT_SUPPORTED_PROPERTY;  // "PLAY_SPEED" among them
}
