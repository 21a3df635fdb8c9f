#pragma once
// Text, position, number, date and version helpers shared by both programs.
// Positions are 1-based; all texts are Windows-1250.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varno {

// "2017-10-13T08:30:00" -> "2017.10.13 08:30:00": every "T" to a blank, then every "-" to ".".
std::string IsoDateTimeToDisplay(std::string_view text);

// The two programs answer differently when the separator is not found often enough.
enum class NotFound {
  Viewer,   // NthCharPos: length + 1, NthCharPosFromEnd: -1
  Checker,  // both: 0
};

// Position of the n-th occurrence of `sep` counted from the start of `text`.
int NthCharPos(char sep, std::string_view text, int n, NotFound style = NotFound::Viewer);
// Position (from the start) of the n-th occurrence counted from the end.
int NthCharPosFromEnd(char sep, std::string_view text, int n, NotFound style = NotFound::Viewer);

// "1234567" -> "1 234 567"; heads of 4 to 12 characters are grouped, the part from
// the first "," on is kept as it is.
std::string GroupThousands(std::string_view text);

// "1.0.1" -> {1, 0, 1, 0, 0}. Throws ConvertError for a component that is not an
// integer. Components after the fifth are ignored.
void SplitVersion(std::string_view text, std::array<int, 5>& parts);
// 0 equal, 1 a is greater, 2 a is smaller; "," counts as ".". Throws ConvertError.
int CompareVersions(std::string_view a, std::string_view b);

inline std::string ChooseStr(bool condition, std::string_view whenTrue, std::string_view whenFalse) {
  return std::string(condition ? whenTrue : whenFalse);
}

// Integer syntax shared by the reader and the checker: optional leading blanks, an
// optional sign, then decimal digits or a hexadecimal number introduced by "$",
// "x", "X" or "0x" (lower-case x only after the 0; hex digits in either case);
// nothing after it; the value fits a signed 32-bit integer.
bool TryStrToInt(std::string_view text, int32_t& value);
// Same; throws ConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);

// Decimal number with "," as the decimal separator: optional blanks before and
// after, optional sign, digits with at most one ",", optional exponent (E or e,
// optional sign, digits). No thousands separators.
bool TryStrToFloat(std::string_view text, double& value);
// Same; throws ConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// Trims characters with codes 32 and below at both ends.
std::string_view TrimBlanks(std::string_view text);

// Replaces every occurrence of `from` by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Appends one CSV field: as it is, or in double quotes (inner quotes doubled) when it
// holds the separator, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view text, char separator);

// The value of a hexadecimal digit in either case; -1 for any other character.
int HexDigitValue(char c);
// Appends a control character as it is shown in place of itself: "\\x1b" for
// code 0x1b (two lower-case hexadecimal digits; `code` below 256).
void AppendEscapedControl(std::string& out, unsigned code);
// `text` with every "%XX" (two hexadecimal digits) turned into its byte; a "%"
// not followed by two digits stays as it is.
std::string PercentDecode(std::string_view text);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d);
void CivilFromDays(int64_t days, int& y, int& m, int& d);

// Date-time as a day count: days since 1899-12-30, the time of day as the fraction
// (the serial used by spreadsheet files for dates after 1900-03-01).
double EncodeDate(int year, int month, int day);  // throws ConvertError when invalid
bool TryEncodeDate(int year, int month, int day, double& serial);
bool TryEncodeTime(int hour, int minute, int second, int msec, double& fraction);
void DecodeDate(double serial, int& year, int& month, int& day);
void DecodeTime(double serial, int& hour, int& minute, int& second);
// A day serial as ISO 8601 text: "yyyy-mm-dd"; with `withTime` also
// " hh:nn:ss", and ".zzz" when the time has milliseconds.
void AppendIsoDateTime(std::string& out, double serial, bool withTime);
// "yyyy-mm-dd hh:nn:ss" of the current local time; `compact` gives "yyyymmdd_hhnnss".
std::string NowText(bool compact = false);

}  // namespace varno

namespace varno {
// Date with an optional time in the display form "yyyy.mm.dd[ hh:nn[:ss]]" (as
// produced by IsoDateTimeToDisplay); blanks around are ignored. False when it is
// not a valid date-time.
bool TryParseDisplayDateTime(std::string_view text, double& serial);
// "yyyy.mm.dd" / "yyyy.mm.dd hh:nn:ss" of a day serial.
std::string FormatDisplayDate(double serial);
std::string FormatDisplayDateTime(double serial);
}  // namespace varno
