#include "varnoxml/value_parse.h"

#include "common/textutil.h"

namespace varno {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
