// The calendar: a modal dialog for choosing a date between 1900-01-01 and 2099-12-31. A header row holds the
// year and month arrow buttons, a body row the month grid (drawn by the skin) and the OK and Cancel buttons.
// LEFT and RIGHT step by a day, UP and DOWN by a week, the arrows by a year or a month, a touch on a day selects
// it; SELECT and OK end it confirmed, CLEAR and Cancel cancelled. Each change of the selected date raises one
// event for each of its year, month and day that changed (163, 162, 161, in that order).
#pragma once
#include "date_time.h"
#include "object_ref.h"
#include "t_frame.h"

class TButton;
class TCalendar;

// The calendar's buttons: the header row (tag 1) with year back (3), year forward (4), month back (5) and month
// forward (6), the body row (tag 2) with OK (7) and Cancel (8); and the button the current touch pressed.
class TCalendarButtons {
 public:
  explicit TCalendarButtons(TCalendar* calendar);
  TObjectRef<TComponent> pressed;
};

class TCalendar : public TDialog {
 public:
  enum { TAG_HEADER = 1, TAG_BODY = 2, TAG_YEAR_BACK = 3, TAG_YEAR_FORWARD = 4, TAG_MONTH_BACK = 5,
         TAG_MONTH_FORWARD = 6, TAG_OK = 7, TAG_CANCEL = 8 };
  enum { EV_DAY_CHANGED = 161, EV_MONTH_CHANGED = 162, EV_YEAR_CHANGED = 163, EV_STEP_REFUSED = 165,
         EV_ENDED = 167 };
  // Answers of the steps.
  enum { STEP_REFUSED = 0, STEP_CHANGED = 2 };
  static constexpr int kFirstYear = 1900;
  static constexpr int kLastYear = 2099;

  // Today, at the current time of day.
  TCalendar();
  // Then setDate with the three values.
  TCalendar(int year, int month, int day);
  ~TCalendar() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  virtual int nextYear();
  virtual int previousYear();
  virtual int previousDay();
  virtual int nextDay();
  virtual int previousWeek();
  virtual int nextWeek();
  virtual int nextMonth();
  virtual int previousMonth();
  // One digit of a month or a year typed digit by digit; both answer 2.
  virtual int enterMonthDigit(int digit);
  virtual int enterYearDigit(int digit);
  virtual bool setDay(int day);

  const TDateTime& getSelectedDate() const { return m_selected; }
  // False, nothing changed, outside the years 1900-2099. The day is not clamped: one past the month's end runs on
  // into the next month.
  bool setDate(int year, int month, int day);
  // 0 today, 1 yesterday, 2 tomorrow; any other type is refused.
  bool setStartDate(int type);
  void resetDigitEntry();
  int pendingMonthDigits() const { return m_monthDigits; }
  int pendingYearDigits() const { return m_yearDigits; }
  // The button with the tag 3-8, or null.
  TButton* getButton(int tag);

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  // Pushes the calendar with its opening effect; without the effect flag nothing happens.
  void open(TWindowStack* stack, bool withEffect) override;
  // Shown: the digit entry cleared and the buttons let go. Hidden: the digit entry cleared and the screen below
  // repainted.
  bool onPushed(TWindowStack* stack) override;
  bool onRemoved() override;

 private:
  void init();
  // The selected date moved: the change events against the previous date, which then follows it.
  void announceChange();
  // Moves the selected date by a number of seconds when the result stays inside 1900-2099.
  int stepBySeconds(int64_t seconds);
  int stepMonth(int delta);
  // The date rebuilt from fields at 00:00:00 local time, the year checked; the change announced.
  bool moveTo(int year, int month, int day);
  void releaseButtons();
  void repaintRows();
  // Pops the calendar after raising the end event.
  bool end(int how);
  TComponent* row(int tag);

  int m_monthDigits = 0;
  int m_yearDigits = 0;
  TDateTime m_selected;
  TDateTime m_previous;
  TCalendarButtons* m_buttons = nullptr;
};
