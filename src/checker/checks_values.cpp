// The value checks: mandatory values, formats and text lengths.
#include <array>
#include <cstring>

#include "checker/document_checks.h"
#include "checker/short_search.h"
#include "common/codepage.h"
#include "common/textutil.h"

namespace varno::checker {
namespace {


// Copy(text, start, count) with a 1-based start, clipped to the text.
std::string_view Copy(std::string_view text, int start, int count) {
  // A start below 1 is moved to 1 without shortening count. A start past the end gives an empty
  // view, and substr cuts a count that runs too far, so Copy("2010-12-31", 9, 5) gives "31".
  if (start < 1) start = 1;
  if (count <= 0 || static_cast<size_t>(start) > text.size()) return {};
  return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Accepts years 1 to 9999 only. The stricter lower limit of 1900 belongs to CheckDateParts, which
// reports it with a message of its own.
bool IsCalendarDate(int32_t y, int32_t m, int32_t d) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before kDays is indexed with m - 1.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  // February gains a day in leap years: 2012-02-29 passes as 28 + 1, while 2010-02-29 fails.
  return d <= kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
}

// The entities a value may hold where it has an ampersand.
constexpr const char* kEntities[] = {"&amp;", "&apos;", "&lt;", "&gt;", "&quot;", "&reg;"};

// The characters the format check looks for in a value, one bit each.
enum : unsigned { kAmp = 1, kLess = 2, kGreater = 4, kQuote = 8, kApos = 16, kRegistered = 32 };
// Built at compile time and indexed by the unsigned byte value. Characters without a special
// meaning map to 0, so the bits of a whole value can be ORed together.
constexpr auto kSpecial = [] {
  std::array<unsigned char, 256> table{};
  table['&'] = kAmp;
  table['<'] = kLess;
  table['>'] = kGreater;
  table['"'] = kQuote;
  table['\''] = kApos;
  table[0xAE] = kRegistered;  // the registered sign in Windows-1250
  return table;
}();

}  // namespace

// Trims the text and turns each known entity into a single byte, so the size of the result can
// serve as a character count in CheckMaxLength.
std::string Unescape(std::string_view text) {
  std::string s(TrimBlanks(text));
  if (s.find('&') == std::string::npos) return s;
  s = ReplaceAll(s, "&lt;", "<");
  s = ReplaceAll(s, "&amp;", "&");
  s = ReplaceAll(s, "&apos;", "'");
  s = ReplaceAll(s, "&quot;", "\"");
  s = ReplaceAll(s, "&gt;", ">");
  s = ReplaceAll(s, "&#39;", "'");
  s = ReplaceAll(s, "&reg;", "\xAE");
  return s;
}

// Reports mandatory leaf elements without a value, whether written as an opening and closing pair
// or as an empty element. The same function therefore serves both callbacks of the walk.
void DocumentChecks::CheckNotNull() {
  AddInfo(W("Kitöltöttség ellenőrzése"), true);
  auto check = [this](int i, std::string_view line, int n) {
    const TXMLCimkeRecord& row = rules_[i];
    if (!row.Mandatory || !row.IsLeaf) return;
    // The line with every space removed (tabs stay) holds "></" or "<Name/>".
    const size_t size = line.size();
    // Steps over spaces in place, which gives the effect of removing them without copying each
    // line.
    auto skipSpaces = [&](size_t j) {
      while (j < size && line[j] == ' ') ++j;
      return j;
    };
    bool incomplete = false;
    // Looks for ">", "<" and "/" with nothing but spaces between them. In "<Nev>  </Nev>" the
    // first ">" is followed by "</", so the value counts as missing; in "<Nev>x</Nev>" the "x"
    // stops the match.
    for (size_t k = FindCharPadded(line, '>'); k != kNotFound && !incomplete; k = FindCharPadded(line, '>', k + 1)) {
      size_t j = skipSpaces(k + 1);
      if (j < size && line[j] == '<') {
        j = skipSpaces(j + 1);
        incomplete = j < size && line[j] == '/';
      }
    }
    // "<Name/>" needs a "/" that is followed by ">".
    for (size_t k = FindCharPadded(line, '/'); k != kNotFound && !incomplete; k = FindCharPadded(line, '/', k + 1)) {
      const size_t j = skipSpaces(k + 1);
      if (j < size && line[j] == '>') {
        // Searches the whole line, so one call settles the question and the loop can end. The
        // cheap test for "/" before ">" keeps most lines from getting here.
        incomplete = ContainsWithoutSpaces(line, row.EmptyForm);
        break;
      }
    }
    if (incomplete) AddError(n, line, W("Hiányos kitöltés: <") + row.TagName + ">");
  };
  walk_.Walk(check, check);
}

// Expects the caller to have verified that the dashes are at positions 5 and 8. The parts are
// judged separately, so one value can give several errors: 2010-13-45 is reported for its month,
// for its day and as a date that does not exist.
void DocumentChecks::CheckDateParts(std::string_view v, int n, std::string_view line, const std::string& name) {
  const int dash1 = NthCharPos('-', v, 1, NotFound::Checker);
  const int dash2 = NthCharPos('-', v, 2, NotFound::Checker);
  int32_t y = 0, m = 0, d = 0;
  const bool yOk = TryStrToInt(Copy(v, 1, 4), y);
  // For 2010-12-31 dash1 is 5 and dash2 is 8, so the month is read from position 6 and the day
  // from position 9.
  const bool mOk = TryStrToInt(Copy(v, dash1 + 1, 2), m);
  const bool dOk = TryStrToInt(Copy(v, dash2 + 1, 2), d);
  auto fail = [&](const char* text) { AddError(n, line, W("Hibás ") + name + W(text)); };
  if (!yOk)
    fail(" (az évszám nem csak számokat tartalmaz)");
  else if (y < 1900)
    fail(" (az évszám nem lehet 1900-nál kisebb)");
  if (!mOk)
    fail(" (a hónap nem csak számokat tartalmaz)");
  else if (m < 1 || m > 12)
    fail(" (a hónap nem lehet 01-nél kisebb és 12-nél nagyobb)");
  if (!dOk)
    fail(" (a nap nem csak számokat tartalmaz)");
  else if (d < 1 || d > 31)
    fail(" (a nap nem lehet 01-nél kisebb és 31-nél nagyobb)");
  // Catches what the separate ranges let through, such as 2010-02-30. A year like 1850 gets only
  // the message about 1900, because the calendar test accepts it.
  if (!yOk || !mOk || !dOk || !IsCalendarDate(y, m, d)) fail(" (nem létező dátum)");
}

// Relies on the layout test in CheckValueKind. In 2010-12-31T23:59:59 the marks are at 11, 14 and
// 17, so the hour, minute and second start at 12, 15 and 18.
void DocumentChecks::CheckTimeParts(std::string_view v, int n, std::string_view line, const std::string& name) {
  const int t = NthCharPos('T', v, 1, NotFound::Checker);
  // The hour follows a "T" when there is one, otherwise the first space.
  const int hourMark = t > 0 ? t : NthCharPos(' ', v, 1, NotFound::Checker);
  const int colon1 = NthCharPos(':', v, 1, NotFound::Checker);
  const int colon2 = NthCharPos(':', v, 2, NotFound::Checker);
  int32_t h = 0, mi = 0, s = 0;
  auto fail = [&](const char* text) { AddError(n, line, W("Hibás ") + name + W(text)); };
  if (!TryStrToInt(Copy(v, hourMark + 1, 2), h))
    fail(" (az óra nem csak számokat tartalmaz)");
  else if (h < 0 || h > 23)
    fail(" (az óra nem lehet 00-nál kisebb és 23-nál nagyobb)");
  if (!TryStrToInt(Copy(v, colon1 + 1, 2), mi))
    fail(" (a perc nem csak számokat tartalmaz)");
  else if (mi < 0 || mi > 59)
    fail(" (a perc nem lehet 00-nál kisebb és 59-nél nagyobb)");
  if (!TryStrToInt(Copy(v, colon2 + 1, 2), s))
    fail(" (a másodperc nem csak számokat tartalmaz)");
  else if (s < 0 || s > 59)
    fail(" (a másodperc nem lehet 00-nál kisebb és 59-nél nagyobb)");
}

// The texts the format check compares values with or reports, converted once a
// check rather than once a line.
struct DocumentChecks::FormatTexts {
  // The first two names are inserted into the messages of CheckDateParts and CheckTimeParts; the
  // two units are compared with decoded values.
  std::string dateName = W("dátum");
  std::string timeName = W("időpont");
  std::string unitMnb = W("MNB alapegység");
  std::string unitMillio = W("millió");
  std::string special = W("Hibásan megadott speciális karakter ");
};

void DocumentChecks::CheckFormat() {
  AddInfo(W("Formátum ellenőrzése"), true);
  const FormatTexts texts;
  auto onOpen = [&](int i, std::string_view line, int n) {
    const std::string_view v = ValueOfLinePadded(line);
    // Empty values are left to CheckNotNull. CheckFieldValue also depends on this return, since it
    // reads the first and last character of the value.
    if (v.empty()) return;
    const TXMLCimkeRecord& row = rules_[i];
    CheckSpecialCharacters(v, n, line, texts);
    // Type first, then the field.
    if (!CheckValueKind(row.Kind, v, n, line, texts)) CheckFieldValue(row.TagName, v, n, line, texts);
  };
  auto onEmpty = [](int, std::string_view, int) {};
  walk_.Walk(onOpen, onEmpty);
}

// Works on the value as written, before any unescaping, and reports at most one error a line.
void DocumentChecks::CheckSpecialCharacters(std::string_view v, int n, std::string_view line, const FormatTexts& texts) {
  // Which of the special characters the value holds, in one pass.
  unsigned has = 0;
  for (const char c : v) has |= kSpecial[static_cast<unsigned char>(c)];

  // Tally of the characters the test documents should hold; never reports.
  // (Every entity holds an "&", so a value without one holds none.)
  if (!ltFound_ && ((has & kLess) || ((has & kAmp) && Contains(v, "&lt;")))) ltFound_ = true;
  if (!ampFound_ && (has & kAmp)) ampFound_ = true;
  if (!ampFound_ && ((has & kApos) || ((has & kAmp) && Contains(v, "&apos;")))) ampFound_ = true;

  // Escapes: the first that applies. Only the first "&" is examined.
  bool badAmp = false;
  if (has & kAmp) {
    // The kAmp bit guarantees that FindChar finds a position here. For "A&B" the rest is "&B",
    // which starts with no entity, so the ampersand is reported; "A&amp;B" passes.
    const std::string_view at = v.substr(FindChar(v, '&'));
    badAmp = true;
    for (const char* entity : kEntities)
      if (at.substr(0, std::strlen(entity)) == entity) badAmp = false;
  }
  if (badAmp)
    AddError(n, line, texts.special + "(& -> &amp;)");
  else if (has & kLess)
    AddError(n, line, texts.special + "(< -> &lt;)");
  else if (has & kGreater)
    AddError(n, line, texts.special + "(< -> &gt;)");
  else if (has & kQuote)
    AddError(n, line, texts.special + "(< -> &quot;)");
  else if (has & kRegistered)
    AddError(n, line, texts.special + "(< -> &reg;)");
}

// Returns whether the kind was handled here, not whether the value is valid: a malformed number is
// reported and still returns true.
bool DocumentChecks::CheckValueKind(ValueKind kind, std::string_view v, int n, std::string_view line,
                             const FormatTexts& texts) {
  switch (kind) {
    case ValueKind::Int: {
      int32_t x;
      if (!TryStrToInt(v, x)) AddError(n, line, W("Hibás szám formátum (integer)"));
      return true;
    }
    case ValueKind::Cur: {
      // Reuses the member buffer to avoid an allocation for each amount. CheckMaxLength overwrites
      // the same buffer, so no view of it may be kept between lines.
      std::string& text = scratch_;
      text.assign(v);
      // A point and a comma are both taken as the decimal mark: "12.50" is parsed as "12,50".
      for (char& c : text)
        if (c == '.') c = ',';
      double x;
      if (!TryStrToFloat(text, x)) AddError(n, line, W("Hibás összeg formátum (numeric)"));
      return true;
    }
    case ValueKind::Date:
      // The fixed length and dash positions must hold before CheckDateParts cuts the value by
      // position.
      if (v.size() == 10 && NthCharPos('-', v, 1, NotFound::Checker) == 5 &&
          NthCharPos('-', v, 2, NotFound::Checker) == 8)
        CheckDateParts(v, n, line, texts.dateName);
      else
        AddError(n, line, W("Hibás dátum formátum (date format: 2010-12-31)"));
      return true;
    case ValueKind::DateTime:
      // The 19 characters are a 10 character date, one separator (a space or "T") at position 11,
      // and an 8 character time.
      if (v.size() == 19 && NthCharPos('-', v, 1, NotFound::Checker) == 5 &&
          NthCharPos('-', v, 2, NotFound::Checker) == 8 &&
          (NthCharPos(' ', v, 1, NotFound::Checker) == 11 || NthCharPos('T', v, 1, NotFound::Checker) == 11) &&
          NthCharPos(':', v, 1, NotFound::Checker) == 14 && NthCharPos(':', v, 2, NotFound::Checker) == 17) {
        // Both parts are checked even if the first fails, and both use the name of the time field
        // in their messages.
        CheckDateParts(v, n, line, texts.timeName);
        CheckTimeParts(v, n, line, texts.timeName);
      } else {
        AddError(n, line, W("Hibás időpont formátum (datetime format: 2010-12-31 23:59:59)"));
      }
      return true;
    default:
      return false;
  }
}

void DocumentChecks::CheckFieldValue(const std::string& tagName, std::string_view v, int n, std::string_view line,
                              const FormatTexts& texts) {
  if (tagName == "Adoszam") {
    // Tests the layout only: 13 characters with dashes at 9 and 11, as in 12345678-1-23.
    if (!(v.size() == 13 && NthCharPos('-', v, 1, NotFound::Checker) == 9 &&
          NthCharPos('-', v, 2, NotFound::Checker) == 11))
      AddError(n, line, W("Hibás adószám formátum (format: 12345678-1-23)"));
  } else if (tagName == "Penznem") {
    if (v != "HUF" && v != "EUR" && v != "CHF" && v != "USD" && v != "GBP" && v != "JPY")
      AddError(n, line, W("Hibás pénznem (a következők lehetnek: HUF, EUR, CHF, USD, GBP, JPY)"));
  } else if (tagName == "PenzEgyseg") {
    const std::string unit = Decoded(v);
    if (unit != texts.unitMnb && unit != "ezer" && unit != texts.unitMillio)
      AddError(n, line, W("Hibás pénzegység (a következők lehetnek: MNB alapegység, ezer, millió)"));
  } else if (tagName == "Ajto") {
    // The casts keep bytes from 0x80 up, such as accented letters, from comparing as negative
    // where char is signed.
    if (static_cast<unsigned char>(v.front()) <= 32 || static_cast<unsigned char>(v.back()) <= 32)
      AddError(n, line,
               W("Hibásan megadott adat a cím szegmensben (az ajtó címke csak szám vagy üres tartalmú lehet)"));
  }
}

void DocumentChecks::CheckMaxLength() {
  AddInfo(W("Szöveges mezők hosszúságának ellenőrzése"), true);
  auto onOpen = [&](int i, std::string_view line, int n) {
    const TXMLCimkeRecord& row = rules_[i];
    if (row.Kind != ValueKind::Str) return;
    const std::string_view v = ValueOfLinePadded(line);
    if (v.empty()) return;
    std::string_view text = v;
    // An accented letter takes several bytes in UTF-8 but one in Windows-1250, so the text is
    // converted before its bytes are counted as characters. Pure ASCII has the same length in both
    // and skips the conversion.
    if (Utf8()) {
      bool ascii = true;
      for (const char c : v) ascii &= static_cast<unsigned char>(c) < 0x80;
      if (!ascii) {
        DocumentTextToCp1250(v, scratch_);  // empty when not well-formed
        // From here text points into scratch_, which must stay unchanged until the length is
        // taken.
        text = scratch_;
      }
    }
    // Entities count as one character each; without any, only the trim counts.
    const size_t length = FindChar(text, '&') == kNotFound ? TrimBlanks(text).size() : Unescape(text).size();
    // The limit is inclusive: a text of exactly MaxLength characters passes.
    if (length > static_cast<size_t>(row.MaxLength))
      AddError(n, line,
               W("Megengedettnél hosszabb mező (max. hossz: ") + std::to_string(row.MaxLength) + W(" karakter)"));
  };
  auto onEmpty = [](int, std::string_view, int) {};
  walk_.Walk(onOpen, onEmpty);
}

}  // namespace varno::checker
