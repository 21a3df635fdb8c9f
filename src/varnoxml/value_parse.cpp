#include "varnoxml/value_parse.h"

#include <limits>

#include "common/textutil.h"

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

namespace {

// Two or four digits at `p` as a number; -1 when one of them is not a digit.
int Digits(const char* p, int count) {
  int v = 0;
  for (int i = 0; i < count; ++i) {
    if (!IsDigit(p[i])) return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

// The document's own forms "yyyy-mm-dd" and "yyyy-mm-ddThh:nn:ss" (or with a
// blank for the T), read directly. `handled` is false for any other text, which
// then takes the general way; the result is the one the general way gives.
bool TryParseIsoFast(std::string_view s, bool& handled, double& serial) {
  handled = false;
  if (s.size() != 10 && s.size() != 19) return false;
  const char* p = s.data();
  if (p[4] != '-' || p[7] != '-') return false;
  const int y = Digits(p, 4), m = Digits(p + 5, 2), d = Digits(p + 8, 2);
  if (y < 0 || m < 0 || d < 0) return false;
  int hh = 0, nn = 0, ss = 0;
  if (s.size() == 19) {
    if ((p[10] != 'T' && p[10] != ' ') || p[13] != ':' || p[16] != ':') return false;
    hh = Digits(p + 11, 2), nn = Digits(p + 14, 2), ss = Digits(p + 17, 2);
    if (hh < 0 || nn < 0 || ss < 0) return false;
  }
  handled = true;
  double date, time = 0;
  if (!TryEncodeDate(y, m, d, date)) return false;
  if (s.size() == 19 && !TryEncodeTime(hh, nn, ss, 0, time)) return false;
  serial = date + time;
  return true;
}

}  // namespace

bool TryParseDocumentDateTime(std::string_view text, const DateFormatSettings& settings, double& serial) {
  if (settings.DateSeparator == '.' && settings.TimeSeparator == ':') {
    bool handled;
    const bool ok = TryParseIsoFast(text, handled, serial);
    if (handled) return ok;
  }
  // IsoDateTimeToDisplay, then the settings' separators as the display form's
  // "." and ":"; a "." or ":" that is not a separator of the settings must not
  // pass for one.
  auto map = [&](char c) {
    if (c == 'T') c = ' ';
    if (c == '-') c = '.';
    if (c == settings.DateSeparator) return '.';
    if (c == settings.TimeSeparator) return ':';
    if (c == '.' || c == ':') return '\x01';
    return c;
  };
  char buf[64];
  if (text.size() <= sizeof buf) {
    for (size_t i = 0; i < text.size(); ++i) buf[i] = map(text[i]);
    return TryParseDisplayDateTime(std::string_view(buf, text.size()), serial);
  }
  std::string s(text);
  for (char& c : s) c = map(c);
  return TryParseDisplayDateTime(s, serial);
}

}  // namespace varno
