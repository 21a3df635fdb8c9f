#pragma once
// Calendar days of the analyses: whole day numbers on the day serial of the ledger
// tables (days since 1899-12-30), the weekday, and the Hungarian public holidays.
#include <cstdint>
#include <string>
#include <string_view>

namespace varno::analysis {

// The day of a date or date-time serial (the time of day dropped).
int32_t DayOf(double serial);
// Seconds since midnight of a date-time serial, rounded to the second.
int32_t SecondOfDay(double serial);

int32_t DayFromCivil(int year, int month, int day);
void CivilFromDay(int32_t day, int& year, int& month, int& dayOfMonth);
// The last day of the month of `day`.
int32_t MonthEnd(int32_t day);
// year * 12 + month - 1: months in order.
int32_t MonthKey(int32_t day);

// 0 Monday ... 5 Saturday, 6 Sunday.
int Weekday(int32_t day);

// Easter Sunday of a year of the Gregorian calendar.
int32_t EasterSunday(int year);

// What makes a day a day off: a Saturday, a Sunday or one of the public holidays
// (the fixed days, Good Friday, Easter Monday and Whit Monday of its year). A
// holiday on a weekend counts as the holiday.
enum class DayKind : uint8_t {
  Workday,
  Saturday,
  Sunday,
  NewYear,        // 1 January
  March15,        // 15 March
  GoodFriday,
  EasterMonday,
  LabourDay,      // 1 May
  WhitMonday,
  August20,       // 20 August
  October23,      // 23 October
  AllSaints,      // 1 November
  Christmas,      // 25 December
  ChristmasSecond // 26 December
};

DayKind ClassifyDay(int32_t day);

// The business year as days, both ends inside; kNoDay when not known.
struct BusinessYear {
  int32_t first = INT32_MIN, last = INT32_MIN;
  bool Known() const { return first != INT32_MIN && last != INT32_MIN; }
};
// The business year of the company data's first and last day ("yyyy-mm-dd", a
// time after them is ignored); unknown when either is not a date or the year
// ends before it starts.
BusinessYear BusinessYearOf(std::string_view firstDay, std::string_view lastDay);
// The Hungarian name of a day kind (Windows-1250): "szombat", "Nagypéntek", ...
std::string DayKindText(DayKind kind);

}  // namespace varno::analysis
