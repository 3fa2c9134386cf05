// The "datepicker" tag in the script test host, its calendar shown on a window stack of the test as the host shows
// it: the start types and the date the picker opens with, year and month assignments that stand on their own, the
// refused texts and values, the weekday and the lunar date (against the table of Lunar New Year dates), and the
// handlers with their arguments for changes and for the end buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "date_time.h"
#include "dialog_script_host.h"
#include "t_calendar.h"

namespace {

const char kPage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
    "<datepicker name=\"pick\" startDateType=\"USERINPUT\" selectedYear=\"2010\" selectedMonth=\"3\""
    " selectedDay=\"15\" onDateChanged=\"changed\" onButtonSelected=\"answered\"/>"
    "<datepicker name=\"plain\"/>"
    "<datepicker name=\"later\" startDateType=\"TOMORROW\" selectedYear=\"2001\"/></window>";

const char kScript[] =
    "var heard = [];"
    "function changed(o) { heard.push(o.name + ' ' + o.selectedYear + '-' + o.selectedMonth + '-' + o.selectedDay); }"
    "function answered(o, answer) { heard.push(o.name + ' ' + answer); }";

std::string ymd(const TDateTime& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%d-%d-%d", d.getYear(), d.getMonth(), d.getDay());
  return text;
}

class DatePickerScript : public widget_test::DialogScriptHost {
 protected:
  void SetUp() override {
    openWithEffect = true;  // the calendar opens only with its effect
    DialogScriptHost::SetUp();
    ASSERT_EQ(start(kScript, kPage), 0);
  }
  TCalendar* calendar(const char* name) { return dynamic_cast<TCalendar*>(componentOf(name)); }
  std::string date(const char* name) {
    std::string n(name);
    return eval(n + ".selectedYear + '-' + " + n + ".selectedMonth + '-' + " + n + ".selectedDay");
  }
  std::string heard() { return eval("var h = heard.join('|'); heard = []; h"); }
};

TEST_F(DatePickerScript, StartTypesDecideTheDateThePickerOpensWith) {
  TDateTime now = TDateTime::now();
  EXPECT_EQ(date("plain"), ymd(now)) << "no attributes: today";
  EXPECT_EQ(date("later"), ymd(TDateTime(now.getValue() + 86400))) << "the start type after the year";
  EXPECT_EQ(date("pick"), "2010-3-15") << "USERINPUT keeps the attributes' date";
  check({{"pick.startDateType + ' ' + plain.startDateType + ' ' + later.startDateType", "USERINPUT TODAY TOMORROW"},
         {"pick.getWeekDay()", "MON"},
         {"pick.selectedDay = 14; pick.getWeekDay()", "SUN"}});
  // Assigning TODAY twice resets the date once; the empty text stores TODAY and changes nothing.
  check({{"pick.startDateType = 'TODAY'; pick.selectedYear = 2010; pick.selectedMonth = 3; pick.selectedDay = 15;"
          "pick.startDateType = 'TODAY'; pick.selectedDay",
          "15"},
         {"pick.startDateType = 'USERINPUT'; pick.startDateType = ''; pick.startDateType + ' ' + pick.selectedDay",
          "TODAY 15"},
         {"pick.startDateType = 'YESTERDAY'; pick.startDateType", "YESTERDAY"}});
  EXPECT_EQ(date("pick"), ymd(TDateTime(now.getValue() - 86400)));
  // A text longer than the record holds is refused and leaves the start type as it was.
  EXPECT_EQ(failure("pick.startDateType = new Array(133).join('X')"), "4 invalid parameter");
  EXPECT_EQ(failure("pick.startDateType = new Array(132).join('X'); pick.startDateType.length"), "131");
}

TEST_F(DatePickerScript, YearAndMonthValuesStandOnTheirOwn) {
  check({{"pick.selectedMonth = 1; pick.selectedMonth = 2; pick.selectedMonth", "2"},
         {"pick.selectedMonth = 12; pick.selectedMonth = 1; pick.selectedMonth", "1"},
         {"pick.selectedYear = 1999; pick.selectedYear = 2011; pick.selectedYear", "2011"},
         // Years and months outside their ranges change nothing, and leave nothing for the next value.
         {"pick.selectedYear = 1800; pick.selectedYear", "2011"},
         {"pick.selectedYear = 5; pick.selectedYear = 2012; pick.selectedYear", "2012"},
         {"pick.selectedMonth = 13; pick.selectedMonth", "1"},
         {"pick.selectedDay = 31; pick.selectedDay = 32; pick.selectedMonth + '-' + pick.selectedDay", "2-1"}});
  EXPECT_EQ(failure("pick.selectedDay = 'x'"), "4 invalid parameter");
  EXPECT_EQ(failure("pick.selectedYear = 2.5"), "4 invalid parameter");
  EXPECT_EQ(failure("pick.onDateChanged = 5"), "4 ");
  EXPECT_EQ(failure("pick.getWeekDay(1)"), "4 Not Exist Argument");
  EXPECT_EQ(failure("pick.refresh()"), "true");
}

TEST_F(DatePickerScript, HandlersHearChangesAndTheEndButtons) {
  heard();
  check({{"pick.selectedDay = 16", "16"}});
  EXPECT_EQ(heard(), "pick 2010-3-16") << "only the day changed: once";
  check({{"pick.selectedYear = 2011", "2011"}});
  EXPECT_EQ(heard(), "pick 2011-3-16");
  TCalendar* c = calendar("pick");
  ASSERT_NE(c, nullptr);
  // Digits left pending before the calendar is shown are dropped when it shows.
  c->enterMonthDigit(1);
  ASSERT_EQ(c->pendingMonthDigits(), 1);
  check({{"pick.show()", "true"}});
  ASSERT_EQ(stack()->getTopWindow(), c);
  EXPECT_EQ(c->pendingMonthDigits(), 0);
  EXPECT_EQ(shown(), 1);
  TComponent* buttons = c->findComponentByTag(TCalendar::TAG_BODY);
  ASSERT_NE(buttons, nullptr);
  EXPECT_TRUE(buttons->isFocused() || buttons->findFocusable(true) != nullptr) << "the end buttons' row has focus";
  // Across a month end: the month and the day changed, each heard.
  check({{"pick.selectedMonth = 3; pick.selectedDay = 31", "31"}});
  heard();
  tap(c, JEP_KEY_RIGHT);
  EXPECT_EQ(heard(), "pick 2011-4-1|pick 2011-4-1");
  tap(c, JEP_KEY_SELECT);
  EXPECT_EQ(heard(), "pick OK");
  EXPECT_EQ(stack()->getTopWindow(), base_.get()) << "the end pops the calendar";
  check({{"pick.show()", "true"}});
  tap(c, JEP_KEY_CLEAR);
  EXPECT_EQ(heard(), "pick CANCEL");
  // Shown again after its end it keeps its date; close takes it off the stack.
  check({{"pick.show(); pick.close()", "true"}});
  EXPECT_EQ(stack()->getTopWindow(), base_.get());
  EXPECT_EQ(date("pick"), "2011-4-1");
}

// Every Lunar New Year of the table is lunar 01-01 and the day before it the last month's end.
TEST_F(DatePickerScript, LunarDatesAgreeWithTheLunarNewYearTable) {
  std::ifstream table(LUNAR_TABLE);
  ASSERT_TRUE(table.good());
  TCalendar* c = calendar("plain");
  ASSERT_NE(c, nullptr);
  std::string line;
  int rows = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    int lunarYear = 0, y = 0, m = 0, d = 0;
    if (std::sscanf(line.c_str(), "%d,%d-%d-%d", &lunarYear, &y, &m, &d) != 4) continue;
    ASSERT_TRUE(c->setDate(y, m, d)) << line;
    EXPECT_EQ(eval("plain.getLunarDate()"), "0101") << line;
    c->setDate(y, m, d + 4);
    EXPECT_EQ(eval("plain.getLunarDate()"), "0105") << line;
    if (y > 1900 || m > 1 || d > 1) {
      c->setDate(y, m, d - 1);
      std::string before = eval("plain.getLunarDate()");
      EXPECT_EQ(before.substr(0, 2), "12") << line;
      EXPECT_TRUE(before.substr(2) == "29" || before.substr(2) == "30") << line << " " << before;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 200);
}

}  // namespace
