#pragma once
// Amounts of the analyses: a whole number of ten-thousandths of the currency unit
// in 128 bits (CurrencySum), so that every amount the ledger tables hold arrives
// exactly and no sum over any number of items can leave the range. Shown with
// two decimals (CurrencyDisplay); written to JSON exactly, with up to four
// (CurrencyText).
#include <cstdint>

#include "common/currency.h"

namespace varno::analysis {

using Amount = CurrencySum;
constexpr Amount kAmountScale = kCurrencyScale;  // ten-thousandths per unit

// sum += value; throws varno::Error ("Az összegek túl nagyok ...") when the sum
// leaves the range of Amount, which sums of the items of a document cannot do.
void AddAmount(Amount& sum, Amount value);

// a - b, with the same check.
Amount SubAmount(Amount a, Amount b);

inline Amount AbsAmount(Amount a) { return a < 0 ? -a : a; }

// The amount as a spreadsheet cell value (rounded as CurrencyToDouble rounds).
inline double AmountValue(Amount a) { return static_cast<double>(a) / static_cast<double>(kAmountScale); }

// Whole units of an amount, for the limits the settings give in units.
constexpr Amount Units(int64_t units) { return Amount(units) * kAmountScale; }

}  // namespace varno::analysis
