#pragma once
// Currency values as the tables hold them: a whole number of ten-thousandths of
// the unit (four decimals), 64 bits for one value. Sums of such values are held
// in 128 bits, which no number of them can leave: 2^64 values of the largest
// size still sum exactly.
#include <cstdint>
#include <string>
#include <string_view>

namespace varno {

constexpr int64_t kCurrencyScale = 10000;  // ten-thousandths per unit

// A sum (or difference) of currency values, in ten-thousandths.
using CurrencySum = __int128;

// An amount as written in a document, as a whole number of ten-thousandths: the
// decimal value rounded at the fourth decimal, halves to the even neighbour (the
// rounding works on the decimal digits as written, so 0.00005 gives 0 and 0.00015
// gives 2). Every "." counts as ","; the syntax is then that of TryStrToFloat:
// optional blanks before and after, an optional sign, digits with at most one
// decimal comma, an optional exponent (E or e, optional sign, digits), no
// thousands separators. False for any other text and for an amount whose
// ten-thousandths do not fit a signed 64-bit integer (beyond +-922 337 203 685 477).
bool TryParseAmount4(std::string_view text, int64_t& tenThousandths);

// The shortest decimal text with up to four decimals and "." as the point:
// "1234.5", "-0.0001", "0". Exact for every value; also a JSON number.
void AppendCurrencyText(std::string& out, CurrencySum tenThousandths);
std::string CurrencyText(CurrencySum tenThousandths);

// The value as shown: rounded to two decimals (halves away from zero), digit
// groups parted by blanks, "," as the decimal point: "-1 234 567,89"; a value
// that rounds to zero is "0,00", without a sign.
std::string CurrencyDisplay(CurrencySum tenThousandths);

// A double as ten-thousandths, rounded half to even at the fourth decimal; false
// when it is not finite or lies beyond the range of 64 bits.
bool TryCurrencyFromDouble(double value, int64_t& tenThousandths);

// The value as a double, for a spreadsheet cell and for arithmetic that is not
// a sum of amounts: the nearest double to it for values below 2^53
// ten-thousandths (about 9 * 10^11 units); beyond, within a unit in the last place.
inline double CurrencyToDouble(int64_t tenThousandths) {
  return static_cast<double>(tenThousandths) / static_cast<double>(kCurrencyScale);
}

}  // namespace varno
