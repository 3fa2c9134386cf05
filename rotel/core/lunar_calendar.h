// The Korean lunisolar calendar, 1881 to 2099: month codes per lunar year and the year lengths they give.
#pragma once

namespace lunar_calendar {
constexpr int kFirstYear = 1881;
constexpr int kYearCount = 219;  // 1881 to 2099
constexpr int kSlots = 13;

// Code of a month slot: 0 no month (the 13th slot of a year without a leap month), 1 a month of 29 days, 2 of 30
// days, 3 a leap month of 29 days, 4 a leap month of 30 days. A leap month follows the month it repeats.
int monthCode(int yearIndex, int slot);
// Days of a month slot (0, 29 or 30) and of a lunar year.
int monthLength(int yearIndex, int slot);
int yearLength(int yearIndex);
inline bool isLeapSlot(int yearIndex, int slot) { return monthCode(yearIndex, slot) >= 3; }
}  // namespace lunar_calendar
