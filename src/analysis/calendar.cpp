/*
 * Converts between day serials and calendar dates, and tells workdays from weekends and Hungarian
 * public holidays. The conversions shift by kSerialEpoch to reach the day count from 1970 that
 * DaysFromCivil and CivilFromDays use, and the month functions and the holiday check build on
 * them. ClassifyDay brings the parts together: fixed dates first, then the days that move with
 * Easter, then the weekday.
 */
#include "analysis/calendar.h"

#include <cmath>

#include "common/codepage.h"
#include "common/textutil.h"

namespace varno::analysis {
namespace {

// Day 0 of the serial, 1899-12-30, counted from 1970-01-01.
constexpr int32_t kSerialEpoch = -25569;

}  // namespace

// Floor, not a plain cast, so that serials below zero also go down: -0.25 belongs to day -1, not
// to day 0.
int32_t DayOf(double serial) { return static_cast<int32_t>(std::floor(serial)); }

int32_t SecondOfDay(double serial) {
  const int64_t seconds = std::llround(serial * 86400.0);
  int64_t s = seconds % 86400;
  // The remainder of a negative serial is negative; adding a day brings it back into 0..86399.
  if (s < 0) s += 86400;
  return static_cast<int32_t>(s);
}

int32_t DayFromCivil(int year, int month, int day) {
  // Subtracting the negative epoch adds 25569, so 1970-01-01 becomes serial 25569.
  return static_cast<int32_t>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                              kSerialEpoch);
}

void CivilFromDay(int32_t serialDay, int& year, int& month, int& dayOfMonth) {
  CivilFromDays(static_cast<int64_t>(serialDay) + kSerialEpoch, year, month, dayOfMonth);
}

int32_t MonthEnd(int32_t day) {
  int y, m, d;
  CivilFromDay(day, y, m, d);
  // Takes the day before the first of the next month, which needs no table of month lengths and
  // covers leap years: 1 March 2024 less one is 29 February.
  return m == 12 ? DayFromCivil(y + 1, 1, 1) - 1 : DayFromCivil(y, m + 1, 1) - 1;
}

int32_t MonthKey(int32_t day) {
  int y, m, d;
  CivilFromDay(day, y, m, d);
  // Consecutive across a year's end: December 2023 is 24287 and January 2024 is 24288.
  return y * 12 + m - 1;
}

namespace {

bool ParseIsoDay(std::string_view text, int32_t& day) {
  text = TrimBlanks(text);
  // The length test has to come first, because the positions after it are read without a further
  // check.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  if (text.size() > 10 && text[10] != ' ' && text[10] != 'T') return false;
  int parts[3] = {0, 0, 0};
  const size_t from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k)
    for (size_t i = from[k]; i < from[k] + len[k]; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      parts[k] = parts[k] * 10 + (text[i] - '0');
    }
  double serial = 0;
  if (!TryEncodeDate(parts[0], parts[1], parts[2], serial)) return false;
  day = DayOf(serial);
  return true;
}

}  // namespace

BusinessYear BusinessYearOf(std::string_view firstDay, std::string_view lastDay) {
  BusinessYear y;
  int32_t first = 0, last = 0;
  if (ParseIsoDay(firstDay, first) && ParseIsoDay(lastDay, last) && first <= last) {
    y.first = first;
    y.last = last;
  }
  return y;
}

int Weekday(int32_t day) {
  // Day 0 (1899-12-30) was a Saturday.
  const int w = static_cast<int>((static_cast<int64_t>(day) + 5) % 7);
  // In C++ the remainder keeps the sign of the dividend: day -6 gives -1, which becomes 6, a
  // Sunday.
  return w < 0 ? w + 7 : w;
}

int32_t EasterSunday(int year) {
  // The anonymous Gregorian algorithm.
  const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  const int f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  // For 2024, h = 4, l = 5 and m = 0 give 123: 123 / 31 = 3 is the month and 123 % 31 + 1 = 31 the
  // day, so 31 March.
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  return DayFromCivil(year, month, day);
}

DayKind ClassifyDay(int32_t day) {
  int y, m, d;
  CivilFromDay(day, y, m, d);
  // Month and day form one number, so 1023 is 23 October. The holidays return before the weekday
  // is looked at, or one on a Sunday would be reported as a plain Sunday.
  switch (m * 100 + d) {
    case 101: return DayKind::NewYear;
    case 315: return DayKind::March15;
    case 501: return DayKind::LabourDay;
    case 820: return DayKind::August20;
    case 1023: return DayKind::October23;
    case 1101: return DayKind::AllSaints;
    case 1225: return DayKind::Christmas;
    case 1226: return DayKind::ChristmasSecond;
    default: break;
  }
  // Easter falls between 22 March and 25 April, so Good Friday is 20 March at the earliest and
  // Whit Monday 14 June at the latest; other months skip the calculation.
  if (m >= 3 && m <= 6) {
    const int32_t easter = EasterSunday(y);
    if (day == easter - 2) return DayKind::GoodFriday;
    if (day == easter + 1) return DayKind::EasterMonday;
    if (day == easter + 50) return DayKind::WhitMonday;
  }
  const int w = Weekday(day);
  if (w == 5) return DayKind::Saturday;
  if (w == 6) return DayKind::Sunday;
  return DayKind::Workday;
}

std::string DayKindText(DayKind kind) {
  switch (kind) {
    case DayKind::Workday: return W("munkanap");
    case DayKind::Saturday: return W("szombat");
    case DayKind::Sunday: return W("vasárnap");
    case DayKind::NewYear: return W("Újév");
    case DayKind::March15: return W("Nemzeti ünnep (március 15.)");
    case DayKind::GoodFriday: return W("Nagypéntek");
    case DayKind::EasterMonday: return W("Húsvéthétfő");
    case DayKind::LabourDay: return W("A munka ünnepe (május 1.)");
    case DayKind::WhitMonday: return W("Pünkösdhétfő");
    case DayKind::August20: return W("Államalapítás ünnepe (augusztus 20.)");
    case DayKind::October23: return W("Nemzeti ünnep (október 23.)");
    case DayKind::AllSaints: return W("Mindenszentek (november 1.)");
    case DayKind::Christmas: return W("Karácsony (december 25.)");
    case DayKind::ChristmasSecond: return W("Karácsony (december 26.)");
  }
  return {};
}

}  // namespace varno::analysis
