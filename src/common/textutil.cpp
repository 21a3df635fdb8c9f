#include "common/textutil.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/codepage.h"
#include "common/errors.h"

namespace varno {

// Replaces every 'T' and '-' without checking the format: "2024-05-06T07:08:09" becomes
// "2024.05.06 07:08:09".
std::string IsoDateTimeToDisplay(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c == 'T') c = ' ';
  }
  for (auto& c : out) {
    if (c == '-') c = '.';
  }
  return out;
}

// Positions count from 1. For ';' in "a;b;c", n = 2 gives 4; n = 3 is not found and gives 6 in the
// Viewer style, else 0. An n below 1 counts as not found, and an empty text gives 0 in both
// styles.
int NthCharPos(char sep, std::string_view text, int n, NotFound style) {
  if (text.empty()) return 0;
  int count = 0;
  if (n >= 1) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == sep && ++count == n) return static_cast<int>(i) + 1;
    }
  }
  return style == NotFound::Viewer ? static_cast<int>(text.size()) + 1 : 0;
}

// Counts separators from the end, but the position is still from the start: the last ';' of
// "a;b;c" gives 4. Not found is -1 in the Viewer style here, not the length plus one.
int NthCharPosFromEnd(char sep, std::string_view text, int n, NotFound style) {
  if (text.empty()) return 0;
  int count = 0;
  if (n >= 1) {
    // Tests before decrementing, so the unsigned index ends the loop at zero instead of wrapping
    // round.
    for (size_t i = text.size(); i-- > 0;) {
      if (text[i] == sep && ++count == n) return static_cast<int>(i) + 1;
    }
  }
  return style == NotFound::Viewer ? -1 : 0;
}

std::string GroupThousands(std::string_view text) {
  const size_t comma = text.find(',');
  std::string_view head = comma == std::string_view::npos ? text : text.substr(0, comma);
  std::string_view tail = comma == std::string_view::npos ? std::string_view{} : text.substr(comma);
  std::string out;
  // Only the part before the decimal comma is grouped, and only at 4 to 12 characters.
  // "1234567,89" has 7, so the first group takes 7 % 3 = 1 and the result is "1 234 567,89".
  if (head.size() >= 4 && head.size() <= 12) {
    const size_t first = head.size() % 3 == 0 ? 3 : head.size() % 3;
    out.append(head.substr(0, first));
    for (size_t i = first; i < head.size(); i += 3) {
      out += ' ';
      out.append(head.substr(i, 3));
    }
  } else {
    out.append(head);
  }
  out.append(tail);
  return out;
}

namespace {

int VersionComponent(std::string_view part) {
  if (part.empty()) throw ConvertError(W("'' nem érvényes egész szám"));
  return StrToInt(part);
}

}  // namespace

// Missing parts stay 0. A trailing dot is accepted ("1.2." gives 1, 2, 0, 0, 0), but an empty part
// before a dot throws, as in "1..2". Parts after the fifth are dropped, yet they must still be
// valid numbers.
void SplitVersion(std::string_view text, std::array<int, 5>& parts) {
  parts.fill(0);
  size_t slot = 0;
  size_t dot;
  while ((dot = text.find('.')) != std::string_view::npos) {
    const int v = VersionComponent(text.substr(0, dot));
    if (slot < parts.size()) parts[slot++] = v;
    text.remove_prefix(dot + 1);
  }
  if (!text.empty()) {
    const int v = VersionComponent(text);
    if (slot < parts.size()) parts[slot++] = v;
  }
}

// Returns 1 when `a` is newer, 2 when `b` is, 0 when equal. Parts compare as numbers, so "1.10" is
// newer than "1.9", and "1,2" equals "1.2.0".
int CompareVersions(std::string_view a, std::string_view b) {
  std::array<int, 5> pa{}, pb{};
  SplitVersion(ReplaceAll(a, ",", "."), pa);
  SplitVersion(ReplaceAll(b, ",", "."), pb);
  for (size_t i = 0; i < pa.size(); ++i) {
    if (pa[i] > pb[i]) return 1;
    if (pa[i] < pb[i]) return 2;
  }
  return 0;
}

bool TryStrToInt(std::string_view s, int32_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  // A sign may stand before the prefix: "$1F", "x1F" and "0x1F" all give 31, and "-$1F" gives -31.
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && s[i + 1] == 'x') {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * base + d;
    // The limit is one above the largest int32 so that -2147483648 can pass; the check after
    // negation refuses the positive value. Testing at each digit also keeps the 64-bit sum from
    // overflowing. "$FFFFFFFF" is refused, not wrapped to -1.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t v;
  if (!TryStrToInt(text, v)) throw ConvertError("'" + std::string(text) + W("' nem érvényes egész szám"));
  return v;
}

// Accepts a decimal comma only and rewrites the text for from_chars, which expects a point
// whatever the locale: " -1,5E3 " becomes "-1.5e3", that is -1500. Blanks around the number are
// skipped, those inside it are refused.
bool TryStrToFloat(std::string_view s, double& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t end = s.size();
  while (end > i && s[end - 1] == ' ') --end;
  std::string buf;
  buf.reserve(end - i);
  if (i < end && (s[i] == '+' || s[i] == '-')) {
    // A leading plus is dropped because from_chars does not accept one.
    if (s[i] == '-') buf += '-';
    ++i;
  }
  int digits = 0;
  bool comma = false;
  for (; i < end; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      buf += c;
      ++digits;
    } else if (c == ',' && !comma) {
      buf += '.';
      comma = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < end && (s[i] == 'E' || s[i] == 'e')) {
    buf += 'e';
    ++i;
    if (i < end && (s[i] == '+' || s[i] == '-')) buf += s[i++];
    int expDigits = 0;
    for (; i < end && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits) buf += s[i];
    if (expDigits == 0) return false;
  }
  if (i != end) return false;
  double v = 0;
  const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  // The whole buffer must be used up, and values outside the range of double are refused.
  if (res.ec != std::errc() || res.ptr != buf.data() + buf.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

double StrToFloat(std::string_view text) {
  double v;
  if (!TryStrToFloat(text, v)) throw ConvertError("'" + std::string(text) + W("' nem érvényes szám"));
  return v;
}

// Follows the current rounding mode, by default to the nearest even: 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

// Control characters count as blanks too. The unsigned cast keeps accented letters from looking
// negative and being trimmed. The result points into the caller's text and must not outlive it.
std::string_view TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendEscapedControl(std::string& out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[(code >> 4) & 15];
  out += kHex[code & 15];
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present; otherwise the '%' is copied as it is, so "100%" and "%zz" stay
    // unchanged. Decoded output is not read again: "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexDigitValue(text[i + 1]);
      const int lo = HexDigitValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void AppendCsvField(std::string& out, std::string_view text, char separator) {
  // The final zero ends the list, which find_first_of reads as a C string. A field with none of
  // these characters is written bare; otherwise it is quoted and its quotes are doubled, so a"b
  // becomes "a""b".
  const char special[] = {separator, '"', '\r', '\n', '\0'};
  if (text.find_first_of(special) == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  // An empty pattern would match at every position without moving on, and the loop would never
  // end.
  if (from.empty()) return std::string(text);
  size_t pos = 0, hit;
  while ((hit = text.find(from, pos)) != std::string_view::npos) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search goes on after the match in the source, so inserted text is never replaced again,
    // even when `to` contains `from`.
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last in its year.
  y -= m <= 2;
  // The shift by 399 makes the division round down for negative years: -1 falls in era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The fraction gives the days before the month, counted from March: April is month 1, and (153 +
  // 2) / 5 = 31.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // For 1970-01-01 itself, era 4 gives 584388 and doe is 135080, so the result is 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and years from March.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days, so that one at the end of a year stays in it: day 1460
  // gives 1459 / 365 = 3, where 1460 / 365 would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the calendar year they belong to.
  y = static_cast<int>(yy + (m <= 2));
}

namespace {

constexpr int64_t kEpochOffset = 25569;  // 1970-01-01 as a day count from 1899-12-30

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

bool TryEncodeDate(int year, int month, int day, double& serial) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // February gets its 29th day in leap years only: 2000-02-29 passes, 1900-02-29 does not.
  const int dim = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
  if (day > dim) return false;
  serial = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochOffset);
  return true;
}

double EncodeDate(int year, int month, int day) {
  double s;
  if (!TryEncodeDate(year, month, day, s)) throw ConvertError("Invalid argument to date encode");
  return s;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, double& fraction) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    return false;
  // The result is at least 0 and below 1, so adding it to a date never changes the day; 12:00
  // gives 0.5.
  fraction = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
  return true;
}

void DecodeDate(double serial, int& year, int& month, int& day) {
  // Rounds down, not towards zero, to agree with DecodeTime before the epoch: -0.25 is 1899-12-29
  // at 18:00.
  CivilFromDays(static_cast<int64_t>(std::floor(serial)) - kEpochOffset, year, month, day);
}

namespace {

// The time of day of a serial in milliseconds, rounded (never the next day).
int64_t MillisecondsOfDay(double serial) {
  const double frac = serial - std::floor(serial);
  const int64_t ms = std::llround(frac * 86400000.0);
  return ms >= 86400000 ? 86399999 : ms;
}

}  // namespace

void DecodeTime(double serial, int& hour, int& minute, int& second) {
  const int64_t s = MillisecondsOfDay(serial) / 1000;
  hour = static_cast<int>(s / 3600);
  minute = static_cast<int>((s / 60) % 60);
  second = static_cast<int>(s % 60);
}

void AppendIsoDateTime(std::string& out, double serial, bool withTime) {
  // Written digit by digit: the exports write millions of them.
  auto digits = [&out](int64_t value, int width) {
    char buf[20];
    int n = 0;
    const bool negative = value < 0;
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      buf[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 || n < width);
    if (negative) out += '-';
    while (n > 0) out += buf[--n];
  };
  int y, m, d;
  DecodeDate(serial, y, m, d);
  digits(y, 4);
  out += '-';
  digits(m, 2);
  out += '-';
  digits(d, 2);
  if (!withTime) return;
  const int64_t ms = MillisecondsOfDay(serial);
  const int64_t s = ms / 1000;
  out += ' ';
  digits(s / 3600, 2);
  out += ':';
  digits((s / 60) % 60, 2);
  out += ':';
  digits(s % 60, 2);
  if (ms % 1000 != 0) {
    out += '.';
    digits(ms % 1000, 3);
  }
}

std::string NowText(bool compact) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, compact ? "%Y%m%d_%H%M%S" : "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace varno

namespace varno {

namespace {

// Reads up to `maxDigits` decimal digits; false when there is none.
bool ReadNumber(std::string_view s, size_t& i, int maxDigits, int& out) {
  int v = 0, n = 0;
  // Stops after maxDigits even if more digits follow; the caller's check of the next character
  // then refuses them. The callers ask for at most 4 digits, so int cannot overflow.
  while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    ++i;
    ++n;
  }
  out = v;
  return n > 0;
}

}  // namespace

// Leading zeros and seconds may be missing: "2024.5.6. 7:08" is read as 2024-05-06 07:08:00. A
// date alone means midnight.
bool TryParseDisplayDateTime(std::string_view text, double& serial) {
  const std::string_view s = TrimBlanks(text);
  size_t i = 0;
  int y, m, d;
  if (!ReadNumber(s, i, 4, y) || i >= s.size() || s[i] != '.') return false;
  ++i;
  if (!ReadNumber(s, i, 2, m) || i >= s.size() || s[i] != '.') return false;
  ++i;
  if (!ReadNumber(s, i, 2, d)) return false;
  if (i < s.size() && s[i] == '.') ++i;  // a trailing date separator is tolerated
  double date;
  if (!TryEncodeDate(y, m, d, date)) return false;
  if (i == s.size()) {
    serial = date;
    return true;
  }
  // At least one blank must part date and time. The text was trimmed, so something other than a
  // blank follows.
  if (s[i] != ' ') return false;
  while (i < s.size() && s[i] == ' ') ++i;
  int hh, nn, ss = 0, ms = 0;
  if (!ReadNumber(s, i, 2, hh) || i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!ReadNumber(s, i, 2, nn)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!ReadNumber(s, i, 2, ss)) return false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (!ReadNumber(s, i, 3, ms)) return false;
    }
  }
  if (i != s.size()) return false;
  double t;
  if (!TryEncodeTime(hh, nn, ss, ms, t)) return false;
  serial = date + t;
  return true;
}

std::string FormatDisplayDate(double serial) {
  int y, m, d;
  DecodeDate(serial, y, m, d);
  char buf[40];
  // Zero padding gives a fixed width, so texts for the years 1 to 9999 sort in date order.
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", y, m, d);
  return buf;
}

std::string FormatDisplayDateTime(double serial) {
  int h, n, s;
  DecodeTime(serial, h, n, s);
  char buf[40];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", h, n, s);
  // Both halves come from the same serial and round the day down, so they agree: 0.5 gives
  // "1899.12.30 12:00:00".
  return FormatDisplayDate(serial) + buf;
}

}  // namespace varno
