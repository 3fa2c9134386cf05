// The time picker: a dialog choosing a time of day on a 12-hour dial of five fields (AM/PM, hour tens, hour
// units, minute tens, minute units), stepped by keys, by the arrows above and below the focused field and by short
// drags on it, and ended by its OK ("확인", event 160) and Cancel ("취소", event 161) buttons. It keeps the time
// as a 24-hour hour, a minute and an AM/PM flag; its skin draws it and answers which part a point is on.
#pragma once
#include <cstdint>

#include "t_frame.h"
#include "t_label.h"
#include "t_timer.h"

class TTimePicker : public TDialog {
 public:
  // Component events.
  enum { EV_OK = 160, EV_CANCEL = 161 };
  // Parts the skin's hit test answers.
  enum { PART_NONE = 0, PART_UP = 1, PART_DOWN = 2, PART_FOCUSED = 3, PART_FIELD0 = 4, PART_OK = 9,
         PART_CANCEL = 10 };

  TTimePicker();
  ~TTimePicker() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  TButton* getOkButton() { return m_ok.get(); }
  TButton* getCancelButton() { return m_cancel.get(); }
  int getFocusedField() const { return m_field; }
  int getAmPm() const { return m_amPm; }
  // The dial hour: 13-23 read as 1-11; 0 stays 0 (the skin shows it as 12).
  int getHour() const { return m_hour >= 13 ? m_hour - 12 : m_hour; }
  int getMinute() const { return m_minute; }
  bool isUpMarked() const { return m_upMark; }
  bool isDownMarked() const { return m_downMark; }

  // 0 or 1; the hour moves into that half of the day. Other values are ignored.
  void setAmPm(int amPm);
  // 0-23, the half of the day following; other values are ignored.
  void setHour(int hour);
  // 0-59; other values are ignored.
  void setMinute(int minute);
  // The local time's hour and minute.
  void setCurrentTime();
  void increaseField();
  void decreaseField();

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  void open(TWindowStack* stack, bool withEffect) override;
  // The step timer's callback: applies the last drag's step.
  void onTimer(void* parameter) override;

  // The clock of the drag samples; null for the system's. Tests set their own.
  static void setClock(int64_t (*clock)());

 protected:
  // The one-shot timer that applies a drag step; null when it cannot be made.
  virtual TTimer* makeStepTimer();

 private:
  void normalise();
  // Raises the button's event and leaves the window stack.
  bool finish(int code);
  void releaseButtons();
  // For a button part: true, with that button and the other one.
  bool buttonsOf(int part, TButton** here, TButton** other);

  bool m_upMark = false;
  bool m_downMark = false;
  int m_amPm = 0;
  int m_hour = 12;
  int m_minute = 0;
  bool m_dragging = false;
  int m_dragStep = 0;
  int64_t m_sampleTime = 0;
  CJepPoint m_samplePoint;
  TObjectRef<TTimer> m_stepTimer;
  int m_field = 0;
  TObjectRef<TButton> m_ok;
  TObjectRef<TButton> m_cancel;
};
