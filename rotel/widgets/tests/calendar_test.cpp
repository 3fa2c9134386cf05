// The calendar without a handset: its steps against python's date arithmetic in two zones, the edge cases of its
// limits, month ends and leap days, the order of its change events, digit entry, its keys and touches; and its
// skin's grid, day hit test and drawing from glyph sheets, including a skin with sizes of 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "jep_graphics.h"
#include "mrxs_ui_calendar.h"
#include "object_ref.h"
#include "sized_image.h"
#include "t_calendar.h"
#include "t_event.h"
#include "t_label.h"
#include "type_id.h"

namespace {

using Events = std::vector<std::pair<int, int>>;

// Records only event codes of 160 and up with their parameters, then passes every event on to
// TCalendar so the calendar's own handling still runs. In the cases here a change of year shows as
// 163, of month as 162 and of day as 161, raised in that order; 167 ends the calendar, with 0 or
// 1.
class NotingCalendar : public TCalendar {
 public:
  NotingCalendar() = default;
  NotingCalendar(int y, int m, int d) : TCalendar(y, m, d) {}
  Events events;
  bool fireComponentEvent(TEvent* e) override {
    int code = e->getComponentEventType();
    if (code >= 160) events.emplace_back(code, static_cast<int>(e->getComponentEventParam()));
    return TCalendar::fireComponentEvent(e);
  }
  // Hands back the events so far and empties the list in one step.
  Events take() { return std::exchange(events, {}); }
};

// setenv alone does not move the C library to the new zone until tzset reads TZ again; the
// toolkit's local offset is then reset so TDateTime works it out for the new zone.
void useZone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
  TDateTime::resetLocalOffset();
}

// Packs a date as one number, 2009-03-15 as 20090315, the form the tables use.
int ymd(const TDateTime& d) { return d.getYear() * 10000 + d.getMonth() * 100 + d.getDay(); }

TObjectRef<NotingCalendar> at(int code) {
  // Splits the packed date: 20090315 / 10000 = 2009, 20090315 / 100 % 100 = 3, 20090315 % 100 =
  // 15; take() then drops whatever the construction raised, so each case sees only its own events.
  TObjectRef<NotingCalendar> c(new NotingCalendar(code / 10000, code / 100 % 100, code % 100));
  c->take();
  return c;
}

TEvent key(int kind, int value) {
  TEvent e;
  e.setKeyEvent(static_cast<TEvent::KeyEventType>(kind), static_cast<JepKeyValue>(value), 0);
  return e;
}
bool press(TComponent* c, int value) {
  TEvent e = key(TEvent::KEY_PRESSED, value);
  return c->handleKeyEvent(&e);
}
// Delivers one touch of the given kind at (x, y) and answers whether the component took it.
bool touch(TComponent* c, int kind, int x, int y) {
  TEvent e;
  e.setTouchEvent(kind, CJepPoint(x, y));
  return c->handleTouchEvent(&e);
}

const Events kNone;
const Events kRefused = {{TCalendar::EV_STEP_REFUSED, 0}};

// ---- steps against python ----------------------------------------------------------------------------------------

struct StepRow {
  // Each column holds the packed date after that step from date, or 0 where the step is to be
  // refused.
  int date, dayOn, dayBack, weekOn, weekBack, monthOn, monthBack, yearOn, yearBack;
};
const StepRow kSteps[] = {
#include "calendar_steps.inc"
};

class Zoned : public ::testing::TestWithParam<const char*> {
 protected:
  // The zone is set before each test of the suite and Seoul put back after it, the zone every
  // other test here runs in.
  void SetUp() override { useZone(GetParam()); }
  void TearDown() override { useZone("Asia/Seoul"); }
};

// Every step from every row runs on a fresh calendar in each zone; a 0 in the table means the step
// must be refused and the date kept. The offset counts seconds west of UTC: Seoul, 9 hours east,
// gives -9 x 3600 = -32400; New York's standard time, 5 hours west, gives 18000.
TEST_P(Zoned, StepsAgreeWithPythonDateArithmetic) {
  using Step = int (TCalendar::*)();
  const std::pair<Step, int StepRow::*> steps[] = {
      {&TCalendar::nextDay, &StepRow::dayOn},       {&TCalendar::previousDay, &StepRow::dayBack},
      {&TCalendar::nextWeek, &StepRow::weekOn},     {&TCalendar::previousWeek, &StepRow::weekBack},
      {&TCalendar::nextMonth, &StepRow::monthOn},   {&TCalendar::previousMonth, &StepRow::monthBack},
      {&TCalendar::nextYear, &StepRow::yearOn},     {&TCalendar::previousYear, &StepRow::yearBack}};
  // The zone's standard offset is the toolkit's local time.
  EXPECT_EQ(TDateTime::localOffset(), std::string(GetParam()) == "Asia/Seoul" ? -32400 : 18000);
  for (const StepRow& row : kSteps) {
    for (const auto& step : steps) {
      auto c = at(row.date);
      ASSERT_EQ(ymd(c->getSelectedDate()), row.date);
      // Pointers to members pair each step with its column, so one loop covers all eight steps.
      int expected = row.*(step.second);
      int answer = (c.get()->*(step.first))();
      EXPECT_EQ(answer, expected ? TCalendar::STEP_CHANGED : TCalendar::STEP_REFUSED) << row.date;
      // A refused step must leave the date as it was.
      EXPECT_EQ(ymd(c->getSelectedDate()), expected ? expected : row.date) << row.date;
      // A step that lands lands on a local midnight or keeps the time of day it had.
      EXPECT_EQ(c->getSelectedDate().getHour(), 0) << row.date;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, Zoned, ::testing::Values("Asia/Seoul", "America/New_York"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // gtest parameter names may hold only letters, digits and underscores,
                           // so Asia/Seoul becomes Asia_Seoul.
                           std::string name = info.param;
                           for (char& ch : name)
                             if (ch == '/') ch = '_';
                           return name;
                         });

// ---- edge cases --------------------------------------------------------------------------------------------------

class Calendar : public ::testing::Test {
 protected:
  void SetUp() override {
    useZone("Asia/Seoul");
    initTypeIDs();  // the skin's published values
  }
  // Type ids are set up before each test and torn down after it, so every test starts with them
  // afresh.
  void TearDown() override { finalizeTypeIDs(); }
};

// The range in these cases runs 1900-01-01 to 2099-12-31: DOWN from 2099-12-28 would reach 2100,
// so it is refused though the day is in range, while UP from 1900-01-08 lands exactly on
// 1900-01-01. RIGHT from 2009-12-31 changes year, month and day, so all three events come, year
// first.
TEST_F(Calendar, KeyStepsAtTheEndsOfTheRangeAreRefusedWithAnEvent) {
  struct Case {
    int date, key, after;
    Events events;
  } cases[] = {
      {20991231, JEP_KEY_RIGHT, 20991231, kRefused},
      {20991231, JEP_KEY_DOWN, 20991231, kRefused},
      {20991228, JEP_KEY_DOWN, 20991228, kRefused},
      {19000101, JEP_KEY_LEFT, 19000101, kRefused},
      {19000106, JEP_KEY_UP, 19000106, kRefused},
      {19000108, JEP_KEY_UP, 19000101, {{161, 0}}},
      {20991230, JEP_KEY_RIGHT, 20991231, {{161, 0}}},
      {20091231, JEP_KEY_RIGHT, 20100101, {{163, 0}, {162, 0}, {161, 0}}},
      {20100101, JEP_KEY_DOWN, 20100108, {{161, 0}}},
      {20100201, JEP_KEY_LEFT, 20100131, {{162, 0}, {161, 0}}},
  };
  for (const Case& k : cases) {
    auto c = at(k.date);
    EXPECT_TRUE(press(c.get(), k.key)) << k.date;
    EXPECT_EQ(ymd(c->getSelectedDate()), k.after) << k.date;
    EXPECT_EQ(c->take(), k.events) << k.date;
  }
}

// The day is kept where the target month has it and cut to the month's last day where not:
// 2008-02-29 one year on is 2009-02-28; 2009-01-31 one month on is 2009-02-28, but 2008-01-31
// gives 2008-02-29. Steps that would leave 1900-2099 answer 0, keep the date and raise nothing.
TEST_F(Calendar, YearAndMonthStepsAroundLeapDaysAndMonthEnds) {
  using Step = int (TCalendar::*)();
  struct Case {
    int date;
    Step step;
    int answer, after;
  } cases[] = {
      {20080229, &TCalendar::nextYear, 2, 20090228},     {20090301, &TCalendar::previousYear, 2, 20080301},
      {20080115, &TCalendar::previousYear, 2, 20070115}, {20080229, &TCalendar::previousYear, 2, 20070228},
      {20071231, &TCalendar::nextYear, 2, 20081231},     {20090331, &TCalendar::previousMonth, 2, 20090228},
      {20090131, &TCalendar::nextMonth, 2, 20090228},    {20080131, &TCalendar::nextMonth, 2, 20080229},
      {20080331, &TCalendar::previousMonth, 2, 20080229}, {20091231, &TCalendar::nextMonth, 2, 20100131},
      {20991215, &TCalendar::nextMonth, 0, 20991215},    {19000115, &TCalendar::previousMonth, 0, 19000115},
      {20990615, &TCalendar::nextYear, 0, 20990615},     {19000615, &TCalendar::previousYear, 0, 19000615},
  };
  for (const Case& k : cases) {
    auto c = at(k.date);
    EXPECT_EQ((c.get()->*(k.step))(), k.answer) << k.date;
    EXPECT_EQ(ymd(c->getSelectedDate()), k.after) << k.date;
    if (k.answer == 0) EXPECT_EQ(c->take(), kNone) << k.date;
  }
}

TEST_F(Calendar, SettersRunOnPastTheMonthAndRefuseYearsOutsideTheRange) {
  auto c = at(20090228);
  // February 2009 has 28 days, so day 31 runs on 3 days into March, to 2009-03-03.
  EXPECT_TRUE(c->setDate(2009, 2, 31));
  EXPECT_EQ(ymd(c->getSelectedDate()), 20090303);
  // The events follow the date the calendar lands on.
  EXPECT_EQ(c->take(), (Events{{162, 0}, {161, 0}}));
  EXPECT_EQ(c->getSelectedDate().getHour(), 0);
  // Years 1899 and 2100 lie outside the range: refused, the date kept and no event raised.
  EXPECT_FALSE(c->setDate(1899, 12, 31));
  EXPECT_FALSE(c->setDate(2100, 1, 1));
  EXPECT_EQ(ymd(c->getSelectedDate()), 20090303);
  EXPECT_EQ(c->take(), kNone);
  EXPECT_TRUE(c->setDay(10));
  EXPECT_EQ(ymd(c->getSelectedDate()), 20090310);
  EXPECT_EQ(c->take(), (Events{{161, 0}}));
  // The same date again raises nothing.
  EXPECT_TRUE(c->setDate(2009, 3, 10));
  EXPECT_EQ(c->take(), kNone);

  // Only start types 0, 1 and 2 are taken; they select today, the day before and the day after,
  // checked against now shifted by 86400 seconds, each at hour 0.
  EXPECT_FALSE(c->setStartDate(3));
  EXPECT_FALSE(c->setStartDate(-1));
  EXPECT_EQ(ymd(c->getSelectedDate()), 20090310);
  TDateTime now = TDateTime::now();
  const int64_t day = 86400;
  for (int type = 0; type <= 2; ++type) {
    ASSERT_TRUE(c->setStartDate(type));
    int64_t shift = type == 1 ? -day : type == 2 ? day : 0;
    EXPECT_EQ(ymd(c->getSelectedDate()), ymd(TDateTime(now.getValue() + shift))) << type;
    EXPECT_EQ(c->getSelectedDate().getHour(), 0);
  }
  // A calendar built without a date starts on today.
  TObjectRef<TCalendar> today(new TCalendar());
  EXPECT_EQ(ymd(today->getSelectedDate()), ymd(now));
  EXPECT_TRUE(today->isKindOf(TDialog::staticClass()));
  EXPECT_STREQ(today->getClass()->name, "TCalendar");
}

// Each row feeds entries to a fresh calendar and checks the date after each one and what stays
// pending. A lone 0 changes nothing and 3 gives March; 2 on 2009-01-31 lands on 2009-03-03. Year
// digits change the year only on the fourth digit, 2010, and 2157 leaves the date alone. Whole
// values are taken too, but 13 and -5 change nothing.
TEST_F(Calendar, DigitEntry) {
  struct Case {
    int date;
    bool year;
    std::vector<int> digits;
    std::vector<int> after;  // the date after each digit
    int pending;
  } cases[] = {
      {20090515, false, {1, 2}, {20090115, 20091215}, 0},
      {20090515, false, {1, 1, 2}, {20090115, 20091115, 20091215}, 0},
      {20090515, false, {0, 3}, {20090515, 20090315}, 3},
      {20090131, false, {2}, {20090303}, 2},
      {20090515, true, {2, 0, 1, 0}, {20090515, 20090515, 20090515, 20100515}, 0},
      {20090515, true, {2, 1, 5}, {20090515, 20090515, 20090515}, 2150},
      {20090515, true, {2, 1, 5, 7}, {20090515, 20090515, 20090515, 20090515}, 0},
      // Whole values, as the script binding passes them.
      {20090515, true, {2010}, {20100515}, 0},
      {20090515, false, {12}, {20091215}, 0},
      {20090515, false, {13}, {20090515}, 0},
      {20090515, true, {-5}, {20090515}, 0},
  };
  for (const Case& k : cases) {
    auto c = at(k.date);
    for (size_t i = 0; i < k.digits.size(); ++i) {
      // Every entry answers 2 in these cases, whether or not the date changed.
      EXPECT_EQ(k.year ? c->enterYearDigit(k.digits[i]) : c->enterMonthDigit(k.digits[i]), 2);
      EXPECT_EQ(ymd(c->getSelectedDate()), k.after[i]) << k.date << " digit " << i;
    }
    EXPECT_EQ(k.year ? c->pendingYearDigits() : c->pendingMonthDigits(), k.pending) << k.date;
  }
  // After RIGHT from 2009-05-10 the entry continues from the date the step started from.
  for (bool year : {true, false}) {
    // RIGHT moves to 2009-05-11, but the pending month and year stay those of 2009-05-10: 5 and
    // 2009.
    auto c = at(20090510);
    ASSERT_TRUE(press(c.get(), JEP_KEY_RIGHT));
    EXPECT_EQ(c->pendingMonthDigits(), 5);
    EXPECT_EQ(c->pendingYearDigits(), 2009);
    if (year) {
      c->enterYearDigit(1);
      EXPECT_EQ(ymd(c->getSelectedDate()), 20100511);
    } else {
      c->enterMonthDigit(3);
      EXPECT_EQ(ymd(c->getSelectedDate()), 20090311);
    }
    c->resetDigitEntry();
    EXPECT_EQ(c->pendingMonthDigits() + c->pendingYearDigits(), 0);
  }
}

// SELECT raises 167 with 0 and CLEAR 167 with 1; released and repeated keys are not taken and
// change nothing.
TEST_F(Calendar, SelectAndClearEndItAndOtherKeysAndReleasesPassBy) {
  auto c = at(20100101);
  EXPECT_TRUE(press(c.get(), JEP_KEY_SELECT));
  EXPECT_TRUE(press(c.get(), JEP_KEY_CLEAR));
  EXPECT_EQ(c->take(), (Events{{167, 0}, {167, 1}}));
  for (int kind : {TEvent::KEY_RELEASED, TEvent::KEY_REPEATED}) {
    TEvent e = key(kind, JEP_KEY_RIGHT);
    EXPECT_FALSE(c->handleKeyEvent(&e));
  }
  EXPECT_EQ(ymd(c->getSelectedDate()), 20100101);
  EXPECT_EQ(c->take(), kNone);
}

// ---- touches over a laid-out calendar ----------------------------------------------------------------------------

// The content pane at (0, 0); the header row 40 high with the four arrows 20 wide; the body row below it with the
// 30-pixel grid and the end buttons at its bottom.
TObjectRef<NotingCalendar> placed(int date) {
  auto c = at(date);
  TObjectRef<MrxsUiCalendar> skin(new MrxsUiCalendar());
  c->setComponentUi(skin.get(), true);
  c->setBounds(0, 0, 240, 300);
  c->getContentPane()->setBounds(0, 0, 240, 300);
  c->findComponentByTag(TCalendar::TAG_HEADER)->setBounds(0, 0, 240, 40);
  c->findComponentByTag(TCalendar::TAG_BODY)->setBounds(0, 40, 240, 260);
  // The arrows land at x 0, 30, 60 and 90 of the header, so x 35 hits the year-forward arrow and x
  // 65 and 95 the month arrows; the loop relies on the four arrow tags being consecutive from
  // TAG_YEAR_BACK.
  for (int tag = TCalendar::TAG_YEAR_BACK; tag <= TCalendar::TAG_MONTH_FORWARD; ++tag)
    c->getButton(tag)->setBounds((tag - TCalendar::TAG_YEAR_BACK) * 30, 10, 20, 20);
  // OK and Cancel sit at y 220 of the body row, which is y 260 on the calendar, the y the touches
  // below use.
  c->getButton(TCalendar::TAG_OK)->setBounds(20, 220, 80, 30);
  c->getButton(TCalendar::TAG_CANCEL)->setBounds(140, 220, 80, 30);
  return c;
}

TEST_F(Calendar, TouchesOnTheGridSelectDaysOfTheShownMonthOnly) {
  // March 2009 starts on a Sunday: day 15 is row 2, column 0.
  auto c = placed(20090301);
  // Body y 65 is in row 2 (60-90) and x 5 in column 0 of the 30-pixel grid; with March 1 in row 0,
  // column 0, that is day 15.
  EXPECT_TRUE(touch(c.get(), TEvent::TOUCH_DOWN, 5, 40 + 65));
  EXPECT_EQ(ymd(c->getSelectedDate()), 20090315);
  EXPECT_EQ(c->take(), (Events{{161, 0}}));
  // Past the last day, beside the grid's seventh column, and below its sixth row: nothing selected.
  for (CJepPoint p : {CJepPoint(5, 40 + 155), CJepPoint(215, 40 + 5), CJepPoint(229, 40 + 65),
                      CJepPoint(5, 40 + 185)}) {
    // Body y 155 is row 5, column 0, day 36, past the 31st; x 215 and 229 fall in column 7, past
    // the seven columns ending at 210; body y 185 is row 6.
    touch(c.get(), TEvent::TOUCH_DOWN, p.x, p.y);
    touch(c.get(), TEvent::TOUCH_UP, p.x, p.y);
    EXPECT_EQ(ymd(c->getSelectedDate()), 20090315) << p.x << "," << p.y;
  }
  EXPECT_EQ(c->take(), kNone);
}

TEST_F(Calendar, ArrowsStepOnPressAndWhileHeldAndEndButtonsOnRelease) {
  auto c = placed(20090315);
  TButton* yearOn = c->getButton(TCalendar::TAG_YEAR_FORWARD);
  // The press steps at once: 2009 becomes 2010.
  EXPECT_TRUE(touch(c.get(), TEvent::TOUCH_DOWN, 35, 15));
  EXPECT_TRUE(yearOn->isPressed());
  EXPECT_EQ(ymd(c->getSelectedDate()), 20100315);
  EXPECT_TRUE(touch(c.get(), 3, 35, 15));
  EXPECT_EQ(ymd(c->getSelectedDate()), 20110315);
  // A move over the held button keeps it pressed and steps nothing.
  EXPECT_FALSE(touch(c.get(), TEvent::TOUCH_MOVED, 36, 16));
  EXPECT_TRUE(yearOn->isPressed());
  touch(c.get(), TEvent::TOUCH_UP, 36, 16);
  EXPECT_FALSE(yearOn->isPressed());
  // Two year steps raise 163 twice and no month or day event.
  EXPECT_EQ(c->take(), (Events{{163, 0}, {163, 0}}));
  // Month back, then forward.
  touch(c.get(), TEvent::TOUCH_DOWN, 65, 15);
  touch(c.get(), TEvent::TOUCH_UP, 65, 15);
  // Month back to February, then forward to March, leaves the date where it was, with one 162 for
  // each step.
  touch(c.get(), TEvent::TOUCH_DOWN, 95, 15);
  touch(c.get(), TEvent::TOUCH_UP, 95, 15);
  EXPECT_EQ(ymd(c->getSelectedDate()), 20110315);
  EXPECT_EQ(c->take(), (Events{{162, 0}, {162, 0}}));
  // Sliding off OK before the release raises nothing; a release on the pressed Cancel ends it with 1, on OK with 0.
  touch(c.get(), TEvent::TOUCH_DOWN, 30, 40 + 230);
  // The move lands away from OK, so the release back on OK ends nothing.
  touch(c.get(), TEvent::TOUCH_MOVED, 120, 40 + 100);
  touch(c.get(), TEvent::TOUCH_UP, 30, 40 + 230);
  EXPECT_EQ(c->take(), kNone);
  touch(c.get(), TEvent::TOUCH_DOWN, 150, 40 + 230);
  EXPECT_TRUE(touch(c.get(), TEvent::TOUCH_UP, 150, 40 + 230));
  touch(c.get(), TEvent::TOUCH_DOWN, 30, 40 + 230);
  EXPECT_TRUE(touch(c.get(), TEvent::TOUCH_UP, 30, 40 + 230));
  // Cancel ends it with 1 first, then OK with 0.
  EXPECT_EQ(c->take(), (Events{{167, 1}, {167, 0}}));
}

// ---- the skin ----------------------------------------------------------------------------------------------------

class GlyphGraphics : public CJepGraphics {
 public:
  struct Drawn {
    TImage* sheet;
    int x, y, sx, sy;
  };
  // Only translate moves the origin; it starts at (0, 0) and is never reset, so noted places are
  // screen places only while each translate is undone by its paint.
  void translate(const CJepPoint& o) override {
    origin.x += o.x;
    origin.y += o.y;
  }
  void drawImageRegion(const CJepPoint& at, TImage* image, const TRectangle& s, int, bool) override {
    drawn.push_back({image, origin.x + at.x, origin.y + at.y, s.getX(), s.getY()});
  }
  void drawImage(const CJepPoint& at, TImage* image, IBackgroundAnimationTarget*, int) override {
    // Whole images are noted with -1 for the source corner, so they can be told apart from sheet
    // regions.
    drawn.push_back({image, origin.x + at.x, origin.y + at.y, -1, -1});
  }
  void drawComponentBackground(TBackground*, const TRectangle&, IBackgroundAnimationTarget*) override {}
  std::vector<Drawn> drawn;
  CJepPoint origin;
};

struct Sheets {
  // Day sheets of 8 x 4 cells of 10 x 10; digit sheets of 10 x 1 cells of 8 x 12.
  TObjectRef<TImage> day{new SizedImage(80, 40)}, other{new SizedImage(80, 40)}, selected{new SizedImage(80, 40)},
      sunday{new SizedImage(80, 40)}, otherSunday{new SizedImage(80, 40)}, digits{new SizedImage(80, 12)},
      marker{new SizedImage(30, 30)}, arrow{new SizedImage(6, 12)}, held{new SizedImage(6, 12)};
  TObjectRef<MrxsUiCalendar> skin{new MrxsUiCalendar()};
  // other and otherSunday are built but never assigned, so the skin has no sheets for days outside
  // the shown month.
  Sheets() {
    // The other-month sheets are not published; the skin reads them from its record only.
    skin->assignProperty(MrxsUiCalendar::kDayGlyphs, day.get());
    skin->assignProperty(MrxsUiCalendar::kSelectedGlyphs, selected.get());
    skin->assignProperty(MrxsUiCalendar::kSundayGlyphs, sunday.get());
    skin->assignProperty(MrxsUiCalendar::kYearDigits, digits.get());
    skin->assignProperty(MrxsUiCalendar::kMonthDigits, digits.get());
    skin->assignProperty(MrxsUiCalendar::kSelectionMarker, marker.get());
    skin->assignProperty(MrxsUiCalendar::kBackArrow, arrow.get());
    skin->assignProperty(MrxsUiCalendar::kBackArrowHeld, held.get());
    CJepPoint glyph(10, 10), digit(8, 12);
    skin->assignProperty(MrxsUiCalendar::kDayGlyphSize, &glyph);
    skin->assignProperty(MrxsUiCalendar::kYearDigitSize, &digit);
    skin->assignProperty(MrxsUiCalendar::kMonthDigitSize, &digit);
  }
};

TEST_F(Calendar, SkinDrawsTheYearMonthAndGridFromItsSheets) {
  Sheets s;
  auto c = placed(20090315);
  c->setComponentUi(s.skin.get(), true);
  GlyphGraphics g;
  EXPECT_FALSE(s.skin->paint(c.get(), &g));
  std::vector<GlyphGraphics::Drawn> digits, days;
  // Draws from the digit sheet go to digits; everything else, the marker included, goes to days.
  for (const auto& d : g.drawn) (d.sheet == s.digits.get() ? digits : days).push_back(d);
  // 2009 and 03 from cells 2, 0, 0, 9 and 0, 3 of the digit sheets.
  ASSERT_EQ(digits.size(), 6u);
  const int cells[] = {2, 0, 0, 9, 0, 3};
  // Each digit is drawn from its cell of the digit sheet, 8 wide, so sx is the digit times 8.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(digits[i].sx, cells[i] * 8) << i;
  // March 2009 starts on a Sunday: its 31 days (April's need the other-month sheets, which this skin lacks); day
  // 15 (selected, Sunday column) has its marker first.
  ASSERT_EQ(days.size(), 32u);
  EXPECT_EQ(days[0].sheet, s.sunday.get());
  // Day sheets hold day d at ((d % 8) x 10, (d / 8) x 10): day 1 at (10, 0), day 15 at (70, 10).
  EXPECT_EQ(days[0].sx, 10);  // day 1 in cell 1 of a sheet 8 cells wide
  EXPECT_EQ(days[0].y, 40 + 10);
  EXPECT_EQ(days[1].sheet, s.day.get());
  // Days 1-14 take draws 0-13; the marker is draw 14 and day 15 draw 15.
  EXPECT_EQ(days[14].sheet, s.marker.get());
  EXPECT_EQ(days[15].sheet, s.selected.get());
  EXPECT_EQ(days[15].sx, 70);  // 15 = row 1, column 7
  EXPECT_EQ(days[15].sy, 10);
  // Day 15 is row 2, column 0: x 0 + (30 - 10) / 2 = 10, y 40 + 2 x 30 + 10.
  EXPECT_EQ(days[15].x, 10);
  EXPECT_EQ(days[15].y, 40 + 60 + 10);
  // An arrow held down shows the held picture on the next paint, the normal one after its release.
  TButton* back = c->getButton(TCalendar::TAG_YEAR_BACK);
  EXPECT_EQ(back->getImage(true), s.arrow.get());
  back->setPressed(true, false);
  s.skin->paint(c.get(), &g);
  EXPECT_EQ(back->getImage(true), s.held.get());
  back->setPressed(false, false);
  s.skin->paint(c.get(), &g);
  EXPECT_EQ(back->getImage(true), s.arrow.get());
  // The skin answers the day under a point of the body row.
  EXPECT_EQ(s.skin->containsPoint(c.get(), CJepPoint(5, 65)), 15);
  EXPECT_EQ(s.skin->containsPoint(c.get(), CJepPoint(215, 5)), -1);
  EXPECT_EQ(s.skin->containsPoint(c.get(), CJepPoint(-5, 5)), -1);
}

// A cell size of 0 leaves no grid: nothing is drawn, no point finds a day, and layout still
// succeeds with arrows 0 wide.
TEST_F(Calendar, SkinWithSizesOfZeroAndNoArrowDrawsNothingAndAnswersNoDay) {
  TObjectRef<MrxsUiCalendar> skin(new MrxsUiCalendar());
  CJepPoint zero(0, 0);
  skin->assignProperty(MrxsUiCalendar::kCellSize, &zero);
  TObjectRef<TImage> sheet(new SizedImage(80, 40));
  skin->assignProperty(MrxsUiCalendar::kDayGlyphs, sheet.get());
  skin->assignProperty(MrxsUiCalendar::kYearDigits, sheet.get());
  auto c = placed(20090315);
  c->setComponentUi(skin.get(), true);
  GlyphGraphics g;
  skin->paint(c.get(), &g);
  EXPECT_TRUE(g.drawn.empty());
  EXPECT_EQ(skin->containsPoint(c.get(), CJepPoint(5, 5)), -1);
  EXPECT_TRUE(skin->layout(c.get()));
  EXPECT_EQ(c->getButton(TCalendar::TAG_YEAR_BACK)->getBounds().getWidth(), 0);
  // The laid-out end buttons stay inside the body row, however narrow.
  CJepPoint cell(30, 30);
  skin->assignProperty(MrxsUiCalendar::kCellSize, &cell);
  // Two 100-wide buttons and a gap of 20 cannot fit in a 120-wide calendar; the checks only ask
  // that OK starts at least 10 in and Cancel ends at least 10 before the body row's right edge.
  int width = 100, height = 30, gap = 20;
  skin->assignProperty(MrxsUiCalendar::kButtonWidth, &width);
  skin->assignProperty(MrxsUiCalendar::kButtonHeight, &height);
  skin->assignProperty(MrxsUiCalendar::kButtonGap, &gap);
  c->setBounds(0, 0, 120, 300);
  EXPECT_TRUE(skin->layout(c.get()));
  TRectangle ok = c->getButton(TCalendar::TAG_OK)->getBounds();
  TRectangle cancel = c->getButton(TCalendar::TAG_CANCEL)->getBounds();
  int w = c->findComponentByTag(TCalendar::TAG_BODY)->getBounds().getWidth();
  EXPECT_GE(ok.getX(), gap / 2);
  EXPECT_LE(cancel.getX() + cancel.getWidth(), w - gap / 2);
}

}  // namespace
