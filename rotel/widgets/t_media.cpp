// The media view over the port's media functions.
#include "t_media.h"

#include "jeppl_system.h"

namespace {
// Bits of Data::flags. The repeat bit follows setRepeat directly; the muted bit changes only after
// the port reports that a mute request was carried out.
enum : uint32_t { kRepeat = 1u << 0, kMuted = 1u << 1 };
}

// Per-view record reached through m_mrecord: made by either constructor and freed by the
// destructor. Its state starts idle and only handleKeyEvent changes it, from the port's answers.
struct TMedia::Data {
  uint32_t flags = 0;
  TString source;
  TDimension size;
  int state = STATE_IDLE;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TMedia, TRootClass)

TMedia::TMedia() : m_mrecord(new Data()) { JEPPL_initializeMedia(); }

// Source and size are only stored here; open() later hands them to the port.
TMedia::TMedia(const TString& source, const TDimension& size) : m_mrecord(new Data()) {
  m_mrecord->source = source;
  m_mrecord->size = size;
  JEPPL_initializeMedia();
}

// The port's media for this view is closed before the record it reads is freed.
TMedia::~TMedia() {
  JEPPL_closeMedia(this, 0);
  delete m_mrecord;
  m_mrecord = nullptr;
}

bool TMedia::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (name == TString("getThis")) {
    if (result) *static_cast<TMedia**>(result) = this;
    return true;
  }
  return TComponent::brokerFunction(name, arg1, arg2, result);
}

TString TMedia::getSource() const { return m_mrecord->source; }
void TMedia::setSource(const TString& source) { m_mrecord->source = source; }
TDimension TMedia::getSize() const { return m_mrecord->size; }
void TMedia::setSize(const TDimension& size) { m_mrecord->size = size; }
bool TMedia::isRepeat() const { return m_mrecord->flags & kRepeat; }
void TMedia::setRepeat(bool on) { m_mrecord->flags = on ? (m_mrecord->flags | kRepeat) : (m_mrecord->flags & ~kRepeat); }
bool TMedia::isMute() const { return m_mrecord->flags & kMuted; }
int TMedia::getState() const { return m_mrecord->state; }

// A successful open does not change the state: it becomes STATE_OPENED only when a later media
// event gets answer 1 from the port.
bool TMedia::open() {
  if (m_mrecord->state != STATE_IDLE) return false;
  return JEPPL_openMedia(m_mrecord->source.c_str(), m_mrecord->size.getWidth(), m_mrecord->size.getHeight(), this);
}

// From opened, stopped or ended the clip starts anew; from paused it resumes; from idle or playing
// nothing is asked.
bool TMedia::play() {
  switch (m_mrecord->state) {
    case STATE_OPENED:
    case STATE_STOPPED:
    case STATE_ENDED: return JEPPL_playMedia(this);
    case STATE_PAUSED: return JEPPL_resumeMedia(this);
    default: return false;
  }
}

bool TMedia::stop() {
  int s = m_mrecord->state;
  return (s == STATE_PLAYING || s == STATE_PAUSED) && JEPPL_stopMedia(this);
}
bool TMedia::pause() { return m_mrecord->state == STATE_PLAYING && JEPPL_pauseMedia(this); }
bool TMedia::resume() { return m_mrecord->state == STATE_PAUSED && JEPPL_resumeMedia(this); }

int TMedia::seek(int position) { return JEPPL_isSeekableMedia(this) ? JEPPL_seekMedia(position, this) : 0; }
int TMedia::getVolume() { return JEPPL_getMediaVolume(this); }
bool TMedia::setVolume(int volume) { return JEPPL_setMediaVolume(volume, this); }
bool TMedia::isSeekable() { return JEPPL_isSeekableMedia(this); }

bool TMedia::setMute(bool mute) {
  // The flag follows the request the port carried out, so an unmute that worked reads as not muted.
  bool done = JEPPL_setMuteMedia(mute, this);
  if (done) m_mrecord->flags = mute ? (m_mrecord->flags | kMuted) : (m_mrecord->flags & ~kMuted);
  return done;
}

bool TMedia::handleKeyEvent(TEvent* event) {
  if (!event || event->getType() != TEvent::MEDIA_EVENT) return false;
  TObject::DispatchScope hold(this);
  // The port's answer picks the new state and the component event; for example, answer 2 sets
  // STATE_PLAYING and fires 33. Answer 0 returns to idle without an event, and answer -2 fires 38
  // and leaves the state as it is.
  int r = JEPPL_handleMediaEvent(event->getMediaEventType(), event->getMediaEventParam(), this);
  int& state = m_mrecord->state;
  int code = 0;
  switch (r) {
    case -3: state = STATE_IDLE; code = 37; break;
    case -2: code = 38; break;
    case -1:
      if (state == STATE_PLAYING) state = STATE_STOPPED;
      code = 39;
      break;
    case 0: state = STATE_IDLE; return true;
    case 1: state = STATE_OPENED; code = 32; break;
    case 2: state = STATE_PLAYING; code = 33; break;
    case 3: state = STATE_STOPPED; code = 34; break;
    case 4: state = STATE_PAUSED; code = 35; break;
    // With repeat on, play() runs while the state is STATE_ENDED, so it asks the port to play
    // again and the state stays ended until the port answers. Without repeat the state falls to
    // stopped. Either way event 36 follows.
    case 5:
      state = STATE_ENDED;
      if (isRepeat())
        play();
      else
        state = STATE_STOPPED;
      code = 36;
      break;
    default: return false;
  }
  fireEvent(code, 0);
  return true;
}

bool TMedia::paint(CJepGraphics* g) {
  JEPPL_paintMedia(g, this);
  // Painting always reports false, whatever the port drew.
  return false;
}
