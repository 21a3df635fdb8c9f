#include "analysis/amount.h"

#include <cmath>

#include "common/codepage.h"
#include "common/errors.h"

namespace varno::analysis {

bool AmountFromValue(double value, Amount& out) {
  if (!std::isfinite(value)) return false;
  const double scaled = value * static_cast<double>(kAmountScale);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0)) return false;
  out = static_cast<Amount>(std::llround(scaled));
  return true;
}

void AddAmount(Amount& sum, Amount value) {
  if (__builtin_add_overflow(sum, value, &sum))
    throw Error(W("Az összegek túl nagyok az elemzéshez (egy részösszeg kilép a számábrázolás tartományából)."));
}

Amount SubAmount(Amount a, Amount b) {
  Amount r;
  if (__builtin_sub_overflow(a, b, &r))
    throw Error(W("Az összegek túl nagyok az elemzéshez (egy részösszeg kilép a számábrázolás tartományából)."));
  return r;
}

std::string AmountText(Amount a) {
  const bool negative = a < 0;
  // The magnitude as unsigned, so that the smallest Amount has one too.
  const uint64_t m = negative ? uint64_t(0) - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  std::string text = negative ? "-" : "";
  text += std::to_string(m / kAmountScale);
  uint64_t frac = m % kAmountScale;
  if (frac != 0) {
    char digits[5] = {'0', '0', '0', '0', '\0'};
    for (int i = 3; i >= 0; --i, frac /= 10) digits[i] = static_cast<char>('0' + frac % 10);
    int len = 4;
    while (digits[len - 1] == '0') --len;
    text += '.';
    text.append(digits, static_cast<size_t>(len));
  }
  return text;
}

std::string AmountSumText(AmountSum a) {
  const bool negative = a < 0;
  unsigned __int128 m = negative ? -static_cast<unsigned __int128>(a) : static_cast<unsigned __int128>(a);
  const unsigned frac = static_cast<unsigned>(m % kAmountScale);
  m /= kAmountScale;
  std::string units;
  do {
    units.insert(units.begin(), static_cast<char>('0' + static_cast<unsigned>(m % 10)));
    m /= 10;
  } while (m != 0);
  // The decimals as AmountText writes them.
  std::string text = AmountText(static_cast<Amount>(frac));
  text.replace(0, 1, units);
  return negative ? "-" + text : text;
}

std::string AmountDisplay(Amount a) {
  const bool negative = a < 0;
  const uint64_t m = negative ? uint64_t(0) - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  const uint64_t cents = (m + 50) / 100;
  const std::string units = std::to_string(cents / 100);
  std::string text;
  for (size_t i = 0; i < units.size(); ++i) {
    if (i > 0 && (units.size() - i) % 3 == 0) text += ' ';
    text += units[i];
  }
  const unsigned c = static_cast<unsigned>(cents % 100);
  text += ',';
  text += static_cast<char>('0' + c / 10);
  text += static_cast<char>('0' + c % 10);
  return negative && cents != 0 ? "-" + text : text;
}

}  // namespace varno::analysis
