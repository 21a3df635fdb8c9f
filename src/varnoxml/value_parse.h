#pragma once
// Conversions of the table reader that run once per value of a million-row
// document, so they work on views and allocate nothing.
#include <cstdint>
#include <string>
#include <string_view>

namespace varno {

// The rules by which the reader reads a date with an optional time: year, month
// and day in this order with the date separator, hours, minutes and seconds with
// the time separator ("yyyy.mm.dd hh:nn:ss").
struct DateFormatSettings {
  char DateSeparator = '.';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "yyyy.mm.dd";
  std::string ShortTimeFormat = "hh:nn:ss";
};

// An amount as written in a document, as a whole number of ten-thousandths: the
// decimal value rounded at the fourth decimal, halves to the even neighbour (the
// rounding works on the decimal digits as written, so 0.00005 gives 0 and 0.00015
// gives 2). Every "." counts as ","; the syntax is then that of TryStrToFloat:
// optional blanks before and after, an optional sign, digits with at most one
// decimal comma, an optional exponent (E or e, optional sign, digits), no
// thousands separators. False for any other text and for an amount whose
// ten-thousandths do not fit a signed 64-bit integer (beyond +-922 337 203 685 477).
bool TryParseAmount4(std::string_view text, int64_t& tenThousandths);

// A document date or date-time ("2010-12-31", "2010-12-31T10:20:30",
// "2010-12-31 10:20:30") as a day serial: every "T" becomes a blank and every
// "-" a "." (IsoDateTimeToDisplay), then the text is read as a date with an
// optional time by `settings`. False when it is not a valid date-time.
bool TryParseDocumentDateTime(std::string_view text, const DateFormatSettings& settings, double& serial);

}  // namespace varno
