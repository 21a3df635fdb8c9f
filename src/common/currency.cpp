#include "common/currency.h"

#include <cmath>
#include <limits>

namespace varno {

namespace {

constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// n = n * 10 + d within [0, limit]; false on overflow.
bool Push(uint64_t& n, unsigned d, uint64_t limit) {
  if (n > (limit - d) / 10) return false;
  n = n * 10 + d;
  return true;
}

}  // namespace

bool TryParseAmount4(std::string_view s, int64_t& out) {
  size_t i = 0, end = s.size();
  while (i < end && s[i] == ' ') ++i;
  while (end > i && s[end - 1] == ' ') --end;
  bool negative = false;
  if (i < end && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  // Mantissa: digits with at most one decimal point ("." or ",").
  const size_t mantStart = i;
  size_t point = std::string_view::npos;
  int digits = 0;
  for (; i < end; ++i) {
    if (IsDigit(s[i])) {
      ++digits;
    } else if ((s[i] == ',' || s[i] == '.') && point == std::string_view::npos) {
      point = i;
    } else {
      break;
    }
  }
  const size_t mantEnd = i;
  if (digits == 0) return false;
  int64_t exponent = 0;
  if (i < end && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool expNegative = false;
    if (i < end && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      ++i;
    }
    int expDigits = 0;
    for (; i < end && IsDigit(s[i]); ++i, ++expDigits) {
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (expDigits == 0) return false;
    if (expNegative) exponent = -exponent;
  }
  if (i != end) return false;

  // The k-th mantissa digit (0-based, the point skipped) has the weight
  // 10^(intDigits - 1 - k + exponent); the result keeps the digits down to 10^-4.
  const int64_t intDigits =
      static_cast<int64_t>(point == std::string_view::npos ? digits : static_cast<int>(point - mantStart));
  const int64_t keep = intDigits + exponent + 4;  // leading digits that form the whole result
  const uint64_t limit = negative ? kMax + 1 : kMax;
  uint64_t n = 0;
  int64_t k = 0;
  unsigned roundDigit = 0;
  bool restNonZero = false;
  for (size_t p = mantStart; p < mantEnd; ++p) {
    if (p == point) continue;
    const unsigned d = static_cast<unsigned>(s[p] - '0');
    if (k < keep) {
      if (!Push(n, d, limit)) return false;
    } else if (k == keep) {
      roundDigit = d;
    } else if (d != 0) {
      restNonZero = true;
    }
    ++k;
  }
  // (When keep < 0 every digit lies below half a ten-thousandth: no digit reaches
  // the rounding position, roundDigit stays 0 and the result is 0.)
  for (; k < keep; ++k) {  // trailing zeros the exponent adds
    if (n == 0) break;
    if (!Push(n, 0, limit)) return false;
  }
  if (roundDigit > 5 || (roundDigit == 5 && (restNonZero || (n & 1) != 0))) {
    if (n == limit) return false;
    ++n;
  }
  if (negative) {
    out = n == kMax + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(n);
  } else {
    out = static_cast<int64_t>(n);
  }
  return true;
}

bool TryCurrencyFromDouble(double value, int64_t& out) {
  const double v = std::nearbyint(value * static_cast<double>(kCurrencyScale));  // halves to even
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return false;
  out = static_cast<int64_t>(v);
  return true;
}

namespace {

// The digits of a magnitude, in front of `end`; returns where they begin.
char* WriteDigits(char* end, unsigned __int128 m) {
  // 64-bit divisions while the value fits them, as every single value does.
  while (m > UINT64_MAX) {
    *--end = static_cast<char>('0' + static_cast<unsigned>(m % 10));
    m /= 10;
  }
  uint64_t n = static_cast<uint64_t>(m);
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

unsigned __int128 Magnitude(CurrencySum v) {
  // As unsigned, so that the smallest value has one too.
  return v < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
               : static_cast<unsigned __int128>(v);
}

}  // namespace

void AppendCurrencyText(std::string& out, CurrencySum v) {
  const unsigned __int128 m = Magnitude(v);
  char buf[48];
  char* const end = buf + sizeof buf;
  char* p = end;
  unsigned frac = static_cast<unsigned>(m % kCurrencyScale);
  if (frac != 0) {
    int len = 4;
    while (frac % 10 == 0) {
      frac /= 10;
      --len;
    }
    for (int i = 0; i < len; ++i, frac /= 10) *--p = static_cast<char>('0' + frac % 10);
    *--p = '.';
  }
  p = WriteDigits(p, m / kCurrencyScale);
  if (v < 0) *--p = '-';
  out.append(p, static_cast<size_t>(end - p));
}

std::string CurrencyText(CurrencySum v) {
  std::string text;
  AppendCurrencyText(text, v);
  return text;
}

std::string CurrencyDisplay(CurrencySum v) {
  const unsigned __int128 cents = (Magnitude(v) + 50) / 100;
  char digits[48];
  char* const end = digits + sizeof digits;
  const char* units = WriteDigits(end, cents / 100);
  const size_t n = static_cast<size_t>(end - units);
  std::string text;
  if (v < 0 && cents != 0) text += '-';
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) text += ' ';
    text += units[i];
  }
  const unsigned c = static_cast<unsigned>(cents % 100);
  text += ',';
  text += static_cast<char>('0' + c / 10);
  text += static_cast<char>('0' + c % 10);
  return text;
}

}  // namespace varno
