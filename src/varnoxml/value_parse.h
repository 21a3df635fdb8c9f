#pragma once
// Conversions of the table reader that run once per value of a million-row
// document, so they work on views and allocate nothing. (Amounts are read by
// TryParseAmount4 of common/currency.h, which the tables share.)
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

// A document date or date-time ("2010-12-31", "2010-12-31T10:20:30",
// "2010-12-31 10:20:30") as a day serial: every "T" becomes a blank and every
// "-" a "." (IsoDateTimeToDisplay), then the text is read as a date with an
// optional time by `settings`. False when it is not a valid date-time.
bool TryParseDocumentDateTime(std::string_view text, const DateFormatSettings& settings, double& serial);

}  // namespace varno
