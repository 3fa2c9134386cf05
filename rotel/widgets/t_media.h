// The media view: stands for an audio or video clip on a screen. It holds the clip's source, its size, the repeat
// and mute flags and the playback state, hands every request to the port's media functions, and turns the port's
// answers to media events into state changes and component events. It paints only through the port.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "t_class.h"
#include "t_component.h"
#include "t_string.h"

class TMedia : public TComponent {
 public:
  // Playback states.
  enum { STATE_IDLE = 0, STATE_OPENED = 1, STATE_PLAYING = 2, STATE_STOPPED = 3, STATE_PAUSED = 4, STATE_ENDED = 5 };

  TMedia();
  TMedia(const TString& source, const TDimension& size);
  ~TMedia() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  TString getSource() const;
  void setSource(const TString& source);
  TDimension getSize() const;
  void setSize(const TDimension& size);
  bool isRepeat() const;
  void setRepeat(bool on);
  bool isMute() const;
  int getState() const;

  // Each request asks the port only from the states that allow it and answers false otherwise.
  bool open();
  bool play();
  bool stop();
  bool pause();
  bool resume();
  // 0 without asking the port to seek when the clip is not seekable.
  int seek(int position);
  int getVolume();
  bool setVolume(int volume);
  // The port's answer becomes the muted flag.
  bool setMute(bool mute);
  bool isSeekable();

  // Only media events are handled: the port's answer sets the state and raises the matching component event.
  bool handleKeyEvent(TEvent* event) override;
  bool paint(CJepGraphics* g) override;

 private:
  struct Data;
  Data* m_mrecord;
};
