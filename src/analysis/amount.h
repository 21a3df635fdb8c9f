#pragma once
// Amounts of the analyses: a whole number of ten-thousandths of the currency unit,
// so that sums over a million items keep every one of the four decimals the
// ledger tables hold. Shown with two decimals; written to JSON with up to four.
#include <cstdint>
#include <string>

namespace varno::analysis {

using Amount = int64_t;
constexpr Amount kAmountScale = 10000;  // ten-thousandths per unit

// The amount of an amount cell (a double holding at most four decimals). Values
// that are not finite or beyond the range of Amount give false. Exact for amounts
// up to about 2 * 10^11 units; beyond that the cell itself no longer holds every
// ten-thousandth.
bool AmountFromValue(double value, Amount& out);

// sum += value; throws varno::Error ("Az összegek túl nagyok ...") when the sum
// leaves the range of Amount.
void AddAmount(Amount& sum, Amount value);

// a - b, with the same check.
Amount SubAmount(Amount a, Amount b);

inline Amount AbsAmount(Amount a) { return a < 0 ? -a : a; }

// The shortest decimal text with up to four decimals and "." as the point:
// "1234.5", "-0.0001", "0". A JSON number.
std::string AmountText(Amount a);

// The amount as shown: rounded to two decimals (halves away from zero), digit
// groups parted by blanks, "," as the decimal point: "-1 234 567,89".
std::string AmountDisplay(Amount a);

// The amount as a spreadsheet cell value.
inline double AmountValue(Amount a) { return static_cast<double>(a) / kAmountScale; }

// Whole units of an amount, for the limits the settings give in units.
constexpr Amount Units(int64_t units) { return units * kAmountScale; }

// A sum of many amounts, in ten-thousandths: 128 bits, so that no ledger's sums
// come near its end and adding needs no check.
using AmountSum = __int128;

// AmountText and AmountValue of a sum.
std::string AmountSumText(AmountSum a);
inline double AmountSumValue(AmountSum a) { return static_cast<double>(a) / kAmountScale; }

// |a| of an item's amount as a sum (also for the smallest Amount).
inline AmountSum AbsSum(Amount a) { return a < 0 ? -static_cast<AmountSum>(a) : static_cast<AmountSum>(a); }

}  // namespace varno::analysis
