// The "timepicker" tag in the script test host, its picker shown on a window stack of the test as the host shows
// it: the time the markup's assignment order leaves, "USERINPUT" over the saved values, "NOW" in local time, the
// refused values, and "onButtonSelected" with its arguments from the OK and Cancel buttons.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "dialog_script_host.h"
#include "handset_testkit.h"
#include "js_ui_component.h"
#include "script_host.h"
#include "t_event.h"
#include "t_time_picker.h"

namespace {

const char kPage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
    "<timepicker name=\"plain\" onButtonSelected=\"answered\"/>"
    "<timepicker name=\"late\" selectedHour=\"13\" selectedMinute=\"5\"/>"
    "<timepicker name=\"pm\" selectedHour=\"13\" selectedMinute=\"5\" selectedAmPm=\"PM\"/>"
    "<timepicker name=\"user\" startTimeType=\"USERINPUT\" selectedMinute=\"45\"/>"
    "<timepicker name=\"closing\" onButtonSelected=\"closeOnAnswer\"/></window>";

const char kScript[] =
    "var heard = [];"
    "function answered(o, answer) { heard.push(o.name + ' ' + answer + ' ' + o.selectedHour + ':' +"
    " o.selectedMinute + ' ' + o.selectedAmPm); }"
    "function closeOnAnswer(o, answer) { heard.push(o.name + ' ' + answer); o.close(); }";

class TimePickerScript : public widget_test::DialogScriptHost {
 protected:
  void SetUp() override {
    DialogScriptHost::SetUp();
    ASSERT_EQ(start(kScript, kPage), 0);
  }
  TTimePicker* picker(const char* name) { return dynamic_cast<TTimePicker*>(componentOf(name)); }
  TWindow* top() { return stack()->getTopWindow(); }
  static void press(TComponent* c, JepKeyValue key) { tap(c, key); }
  static std::string time(const char* name) {
    return std::string(name) + ".selectedHour + ':' + " + name + ".selectedMinute + ' ' + " + name + ".selectedAmPm";
  }
  std::string heard() { return eval("heard.join('|')"); }
};

}  // namespace

TEST_F(TimePickerScript, MarkupOrderDecidesTheOpeningTime) {
  check({
      // "NOW" first, then the defaults: 1:00 AM.
      {time("plain"), "1:0 AM"},
      {"plain.startTimeType", "NOW"},
      // 13:05 moved back by the default "AM" assigned last.
      {time("late"), "1:5 AM"},
      {time("pm"), "1:5 PM"},
      // "USERINPUT" during construction applies the saved values of the moment (all 0); the attributes follow.
      {time("user"), "1:45 AM"},
  });
  TTimePicker* late = picker("late");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->getHour(), 1);
  EXPECT_EQ(late->getAmPm(), 0);
  EXPECT_EQ(picker("pm")->getAmPm(), 1);
  EXPECT_EQ(picker("pm")->getHour(), 1);
}

TEST_F(TimePickerScript, UserInputAppliesTheSavedValues) {
  check({
      {"plain.selectedHour = 21; plain.selectedMinute = 30; plain.startTimeType = 'USERINPUT'; " + time("plain"),
       "9:30 PM"},
      // The saved half of the day goes first, the saved 9 after it: AM.
      {"plain.selectedHour = 9; plain.selectedAmPm = 'PM'; " + time("plain"), "9:30 PM"},
      {"plain.startTimeType = 'USERINPUT'; " + time("plain"), "9:30 AM"},
      // Values the picker ignores are still saved.
      {"plain.selectedHour = 24; plain.selectedMinute = 75; " + time("plain"), "9:30 AM"},
  });
  EXPECT_EQ(failure("plain.selectedAmPm = 'XM'"), "4 invalid parameter");
  EXPECT_EQ(failure("plain.startTimeType = 'LATER'"), "4 invalid parameter");
  EXPECT_EQ(failure("plain.selectedHour = 'x'"), "4 invalid parameter");
  EXPECT_EQ(failure("plain.selectedMinute = 1.5"), "4 invalid parameter");
  EXPECT_EQ(failure("plain.onButtonSelected = 5"), "4 timepicker callback should be function");
  EXPECT_EQ(failure("plain.show(1)"), "4 Not Exist Argument");
  EXPECT_EQ(failure("plain.close(true)"), "4 Not Exist Argument");
  check({{time("plain"), "9:30 AM"}});
}

TEST_F(TimePickerScript, NowIsTheLocalTime) {
  // The fresh handset's profile is in Asia/Seoul: UTC+9, no daylight saving. Read around the assignment, so a
  // minute turning over in between still matches one of the two.
  auto seoul = [] {
    std::time_t t = std::time(nullptr) + 9 * 3600;
    std::tm parts{};
    gmtime_r(&t, &parts);
    return parts.tm_hour * 60 + parts.tm_min;
  };
  int first = seoul();
  check({{"plain.startTimeType = 'NOW'; true", "true"}});
  int last = seoul();
  TTimePicker* p = picker("plain");
  int shown = (p->getHour() % 12 + (p->getAmPm() ? 12 : 0)) * 60 + p->getMinute();
  EXPECT_TRUE(shown == first || shown == last) << shown << " against " << first << "-" << last;
  EXPECT_EQ(p->getAmPm(), shown >= 12 * 60 ? 1 : 0);
}

TEST_F(TimePickerScript, ButtonsReachOnButtonSelected) {
  TTimePicker* plain = picker("plain");
  check({{"plain.show()", "true"}});
  ASSERT_EQ(top(), plain);
  EXPECT_EQ(shown(), 1);
  // UP on the AM/PM field: 1:00 PM; SELECT on the focused OK button answers with the time.
  press(plain, JEP_KEY_UP);
  plain->getOkButton()->requestFocus(0);
  press(plain, JEP_KEY_SELECT);
  EXPECT_EQ(heard(), "plain OK 1:0 PM");
  EXPECT_EQ(top(), base_.get());
  // Shown again it keeps the time; Cancel answers CANCEL.
  check({{"plain.show()", "true"}});
  plain->getCancelButton()->requestFocus(0);
  press(plain, JEP_KEY_SELECT);
  EXPECT_EQ(heard(), "plain OK 1:0 PM|plain CANCEL 1:0 PM");
  // A handler that closes the picker itself leaves the page below it on the stack.
  TTimePicker* closing = picker("closing");
  check({{"closing.show()", "true"}});
  closing->getOkButton()->requestFocus(0);
  press(closing, JEP_KEY_SELECT);
  EXPECT_EQ(heard(), "plain OK 1:0 PM|plain CANCEL 1:0 PM|closing OK");
  EXPECT_EQ(top(), base_.get());
  // close takes a shown picker off the stack without an answer.
  check({{"late.show(); late.close()", "true"}});
  EXPECT_EQ(top(), base_.get());
  EXPECT_EQ(heard(), "plain OK 1:0 PM|plain CANCEL 1:0 PM|closing OK");
}
