/*
 * Writes a synthetic bookkeeping document as XML from a set of options and a seed. The Generator
 * constructor builds the master data and one compact DocPlan per document; Run then streams the
 * sections through XmlOut. Items are not stored: MakeItem recomputes them from random generators
 * keyed by item number, so a reversal or a VAT line can look up another item's values at no cost
 * in memory. The row counts gathered while building become the control figures in the header.
 * GenerateDocument checks the options before anything else, because the later code relies on their
 * ranges.
 */
#include "varnogen/generator.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "varnogen/chart.h"
#include "varnogen/pools.h"

namespace varnogen {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kRootLine =
    R"(<Adatok xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)";

// ---------------------------------------------------------------------------------
// Random numbers: splitmix64. Values that must be reproducible out of order (an item
// regenerated for its reversal, a VAT line that needs its net line) come from a
// generator keyed by the seed, a purpose and the row's identifier.

std::uint64_t Mix(std::uint64_t x) {
  // The shift and multiply steps alone would map 0 to 0; the constant added first keeps a zero
  // seed or key from giving a zero result. The arithmetic relies on unsigned wrap-around.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Holds nothing but its state, so one can be made per item and thrown away. An extra draw shifts
// the values that the same generator gives afterwards, so adding one in the middle of a method
// changes the documents that existing seeds produce.
struct Rng {
  std::uint64_t state;
  std::uint64_t Next() {
    // Mix adds the same constant again, so the output runs one step ahead of the usual splitmix64
    // sequence for the same state. Swapping in a library version would change the generated
    // documents.
    state += 0x9E3779B97F4A7C15ull;
    return Mix(state);
  }
  // Uniform in [0, n).
  std::int64_t Below(std::int64_t n) { return n <= 1 ? 0 : static_cast<std::int64_t>(Next() % std::uint64_t(n)); }
  // Below(100) gives 0 to 99, so 25 hits for 0 to 24, 0 never hits and 100 always does.
  bool Percent(int p) { return Below(100) < p; }
  template <typename T, std::size_t N>
  const T& Pick(const T (&list)[N]) {
    // Each position is equally likely, so a value repeated in the list gets more weight. A list of
    // one entry does not advance the state, because Below draws nothing for n up to 1.
    return list[Below(N)];
  }
};

// Keeps the random streams apart: the same seed and key under another purpose start from a
// different state. The numeric values enter the key, so a new purpose belongs at the end;
// inserting one would change the documents of existing seeds.
enum Purpose : std::uint64_t {
  kPlan = 1, kCompany, kPartner, kRecorder, kItem, kAmount, kShuffleDocs, kShuffleItems, kDecimals, kDates,
  kLargest,
};

// Key, purpose and seed are mixed in one after the other, so that neighbouring keys such as items
// 7 and 8 start from unrelated states. The result depends on these three inputs alone, not on what
// was drawn before.
Rng Keyed(std::uint64_t seed, Purpose purpose, std::uint64_t key) {
  return Rng{Mix(seed ^ Mix(std::uint64_t(purpose) * 0x100000001B3ull ^ Mix(key)))};
}

// ---------------------------------------------------------------------------------
// Text helpers (UTF-8).

std::size_t CharCount(std::string_view s) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "ő" with its two bytes
  // counts once. The text is taken to be valid UTF-8.
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Keeps the first `n` characters.
void CutChars(std::string& s, std::size_t n) {
  // The cut comes at the lead byte of the character after the n-th, so a multi-byte character is
  // never split. A text of n characters or fewer runs through the loop unchanged.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == n) {
        s.resize(i);
        return;
      }
      ++chars;
    }
  }
}

// Repeats `filler` after the text until it has at least `n` characters, then cuts it to `n`.
void PadTo(std::string& s, std::size_t n, std::string_view filler) {
  while (CharCount(s) < n) s += filler;
  // The loop above may overshoot by part of a filler. A text that was already too long is
  // shortened here as well. The filler must not be empty, or the loop would not end.
  CutChars(s, n);
}

void AppendInt(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// The zeros go in front of whatever to_chars wrote, so the value must not be negative: -5 at width
// 4 would give 00-5. A longer number is not cut: 12345 at width 4 stays as it is.
void AppendPadded(std::string& out, std::int64_t v, int width) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  for (int i = int(r.ptr - buf); i < width; ++i) out += '0';
  out.append(buf, r.ptr);
}

// ---------------------------------------------------------------------------------
// Calendar: day numbers counted from 1 January of the business year.

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The result counts days from 1 January 1970. January and February are moved to the end of the
  // previous year, which puts the leap day last in the shifted year. For 1 January 2024, y becomes
  // 2023, era 5, yoe 23, doy 306 and doe 8706, and the result is 19723.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and February month 11; adding -3 wraps in unsigned arithmetic and still
  // gives the right index. The fraction yields the days before the month: for April (1) it is 155
  // / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same shifted year. 19723 becomes 739191, which is era 5
// and day 8706 of it, then yoe 23 and doy 306; mp is 10, so the month is January, the day 1 and
// the year 23 + 2000 + 1 = 2024.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// ---------------------------------------------------------------------------------
// Output: one buffered file. Values are composed in UTF-8; a Windows-1250 file is
// converted when the buffer is written out (always at a line end, so no character is
// split).

char Utf8ToCp1250Char(char32_t cp) {
  // Knows ASCII and the letters listed here; any other character becomes a question mark. A text
  // that gains a new symbol, such as a euro sign, needs a case here to survive in a Windows-1250
  // file.
  if (cp < 0x80) return static_cast<char>(cp);
  switch (cp) {
    case 0x150: return '\xD5';  // Ő
    case 0x151: return '\xF5';  // ő
    case 0x170: return '\xDB';  // Ű
    case 0x171: return '\xFB';  // ű
    // Letters that Windows-1250 has at the Latin-1 positions.
    case 0xC1: case 0xC9: case 0xCD: case 0xD3: case 0xD6: case 0xDA: case 0xDC:
    case 0xE1: case 0xE9: case 0xED: case 0xF3: case 0xF6: case 0xFA: case 0xFC:
    case 0xC4: case 0xE4: case 0xDF: case 0xA7: case 0xB0:
      return static_cast<char>(cp);
    default: return '?';
  }
}

// Decodes sequences of one to three bytes: "ő" is C5 91, which gives 0x151 and so the byte F5. A
// stray byte, a truncated sequence and each byte of a four-byte sequence become question marks.
// The output is cleared first, so it must not be the string that the input views.
void ConvertToCp1250(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < in.size()) {
      out += Utf8ToCp1250Char(((c & 0x1Fu) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3Fu));
      i += 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < in.size()) {
      out += Utf8ToCp1250Char(((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(in[i + 1]) & 0x3Fu) << 6) |
                              (static_cast<unsigned char>(in[i + 2]) & 0x3Fu));
      i += 3;
    } else {
      out += '?';
      ++i;
    }
  }
}

// Composes lines in memory and writes them in blocks of about a megabyte. Levels start at 1 for
// the root, and nothing checks that Open and Close match. Finish has to be the last call: an
// object destroyed without it deletes its file.
class XmlOut {
 public:
  XmlOut(const std::string& path, const Options& o)
      : path_(path),
        cp1250_(o.encoding == Encoding::Windows1250),
        eol_(o.lineEnd == LineEnd::CrLf ? "\r\n"sv : "\n"sv),
        selfClosing_(o.emptyStyle == EmptyStyle::SelfClosing),
        alternateApos_(o.specialChars) {
    // Binary mode, so that the chosen line end reaches the file unchanged; text mode would turn a
    // line feed into two characters on Windows.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    // The extra room takes the line that crosses the threshold, so the buffer normally need not
    // grow.
    buf_.reserve(kFlushAt + 4096);
  }
  // Two copies would share one file handle and both close it.
  XmlOut(const XmlOut&) = delete;
  XmlOut& operator=(const XmlOut&) = delete;
  ~XmlOut() {
    if (file_) {  // not finished: an error is on its way; leave no partial file
      std::fclose(file_);
      std::remove(path_.c_str());
    }
  }

  void Declaration() {
    // The declared encoding hangs on the same flag that makes Flush convert the bytes, so the two
    // agree.
    buf_ += cp1250_ ? R"(<?xml version="1.0" encoding="windows-1250"?>)"sv : R"(<?xml version="1.0" encoding="UTF-8"?>)"sv;
    Eol();
    buf_ += kRootLine;
    Eol();
  }
  void EndRoot() {
    buf_ += "</Adatok>"sv;
    Eol();
  }

  void Open(int level, std::string_view name) {
    Indent(level);
    buf_ += '<';
    buf_ += name;
    buf_ += '>';
    Eol();
  }
  void Close(int level, std::string_view name) {
    Indent(level);
    buf_ += "</"sv;
    buf_ += name;
    buf_ += '>';
    Eol();
  }
  void Empty(int level, std::string_view name) {
    Indent(level);
    buf_ += '<';
    buf_ += name;
    if (selfClosing_) {
      buf_ += "/>"sv;
    } else {
      buf_ += "></"sv;
      buf_ += name;
      buf_ += '>';
    }
    Eol();
  }
  // A text value, escaped here; empty gives the empty element.
  void Text(int level, std::string_view name, std::string_view value) {
    if (value.empty()) return Empty(level, name);
    StartLeaf(level, name);
    Escape(value);
    EndLeaf(name);
  }
  void Int(int level, std::string_view name, std::int64_t value) {
    StartLeaf(level, name);
    AppendInt(buf_, value);
    EndLeaf(name);
  }
  // An optional reference: 0 means none.
  void OptInt(int level, std::string_view name, std::int64_t value) {
    if (value == 0) return Empty(level, name);
    Int(level, name, value);
  }
  // An amount held in millionths, written with `decimals` (0, 1, 2 or 6) digits after the separator.
  void Amount(int level, std::string_view name, std::int64_t micro, int decimals, char separator) {
    StartLeaf(level, name);
    // The sign is written by hand, because the whole part of -500000 millionths is 0 and would
    // lose it; with one decimal this gives -0.5.
    if (micro < 0) {
      buf_ += '-';
      micro = -micro;
    }
    AppendInt(buf_, micro / 1000000);
    if (decimals > 0) {
      buf_ += separator;
      std::int64_t frac = micro % 1000000;
      // Surplus digits are cut off, not rounded. 1050000 with two decimals has a fraction of
      // 50000, which four divisions bring to 5, and the padding below turns that into 05, so the
      // result is 1.05.
      for (int i = decimals; i < 6; ++i) frac /= 10;
      AppendPadded(buf_, frac, decimals);
    }
    EndLeaf(name);
  }
  // An amount held in ten-thousandths, written with four digits after the separator.
  void TenThousandths(int level, std::string_view name, std::int64_t value, char separator) {
    StartLeaf(level, name);
    // The magnitude as unsigned, so that the smallest value has one too.
    const std::uint64_t m = value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
    if (value < 0) buf_ += '-';
    // After the division the value fits a signed number again. The smallest 64-bit value comes out
    // as -922337203685477.5808, the largest as 922337203685477.5807.
    AppendInt(buf_, static_cast<std::int64_t>(m / 10000));
    buf_ += separator;
    AppendPadded(buf_, static_cast<std::int64_t>(m % 10000), 4);
    EndLeaf(name);
  }
  // A date: day number from 1 January of `year`.
  void Date(int level, std::string_view name, std::int64_t yearStart, std::int64_t day) {
    StartLeaf(level, name);
    // The sum is a day count from 1970, so a day past 31 December simply gives a date in the next
    // year, as payment deadlines can.
    AppendDate(yearStart + day);
    EndLeaf(name);
  }
  // The seconds must stay below 86400, since full days are not carried into the date. The latest
  // time WriteItem can pass is 18:00:41.
  void DateTime(int level, std::string_view name, std::int64_t yearStart, std::int64_t day, int seconds, char sep) {
    StartLeaf(level, name);
    AppendDate(yearStart + day);
    buf_ += sep;
    AppendPadded(buf_, seconds / 3600, 2);
    buf_ += ':';
    AppendPadded(buf_, seconds / 60 % 60, 2);
    buf_ += ':';
    AppendPadded(buf_, seconds % 60, 2);
    EndLeaf(name);
  }

  // Returns the size of the file in bytes. The error flag and the result of closing are both
  // checked, because a full disk may show up only when the C library writes out its own buffer. If
  // Flush throws, the destructor still closes and removes the file.
  std::int64_t Finish() {
    Flush();
    const bool bad = std::ferror(file_) != 0;
    const bool closeFailed = std::fclose(file_) != 0;
    // Cleared before the throw below, so that the destructor does not close the file a second
    // time; the removal therefore has to happen here.
    file_ = nullptr;
    if (bad || closeFailed) {
      std::remove(path_.c_str());
      throw std::runtime_error("cannot write " + path_);
    }
    return written_;
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;

  // Two spaces per level below the root, so level 3 gives four. A level of 0 would turn into a
  // huge length.
  void Indent(int level) { buf_.append(static_cast<std::size_t>(2 * (level - 1)), ' '); }
  void StartLeaf(int level, std::string_view name) {
    Indent(level);
    buf_ += '<';
    buf_ += name;
    buf_ += '>';
  }
  void EndLeaf(std::string_view name) {
    buf_ += "</"sv;
    buf_ += name;
    buf_ += '>';
    Eol();
  }
  void Eol() {
    buf_ += eol_;
    if (buf_.size() >= kFlushAt) Flush();
  }
  // Takes a day count from 1970. The year limits in ValidateOptions keep the year at four digits.
  void AppendDate(std::int64_t days) {
    int y, m, d;
    CivilFromDays(days, y, m, d);
    AppendPadded(buf_, y, 4);
    buf_ += '-';
    AppendPadded(buf_, m, 2);
    buf_ += '-';
    AppendPadded(buf_, d, 2);
  }
  void Escape(std::string_view v) {
    // Marks the first byte not copied yet, so plain stretches go over in one append. For R&D the
    // stop at index 1 appends R and the entity and sets start to 2; the append after the loop adds
    // the D.
    std::size_t start = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string_view entity;
      switch (v[i]) {
        case '&': entity = "&amp;"sv; break;
        case '<': entity = "&lt;"sv; break;
        case '>': entity = "&gt;"sv; break;
        case '"': entity = "&quot;"sv; break;
        case '\'':
          if (!alternateApos_) continue;
          // An apostrophe needs no escaping in element text. With special characters switched on,
          // the named and the numeric form take turns, counted through the whole file.
          entity = (aposCount_++ % 2 == 0) ? "&apos;"sv : "&#39;"sv;
          break;
        default: continue;
      }
      buf_.append(v.data() + start, i - start);
      buf_ += entity;
      start = i + 1;
    }
    buf_.append(v.data() + start, v.size() - start);
  }
  void Flush() {
    std::string_view out = buf_;
    if (cp1250_) {
      ConvertToCp1250(buf_, conv_);
      out = conv_;
    }
    // A short write throws, and the destructor then removes the partial file.
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), file_) != out.size())
      throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
    // Counted after the conversion: an accented letter takes two bytes in the buffer but one in
    // Windows-1250.
    written_ += static_cast<std::int64_t>(out.size());
    buf_.clear();
  }

  std::string path_;
  // Null once Finish has closed the file; that is how the destructor tells a finished file from an
  // abandoned one.
  std::FILE* file_ = nullptr;
  bool cp1250_;
  std::string_view eol_;
  bool selfClosing_;
  bool alternateApos_;
  std::uint64_t aposCount_ = 0;
  std::string buf_;
  // A member so that its memory can be used again at the next flush.
  std::string conv_;
  std::int64_t written_ = 0;
};

// ---------------------------------------------------------------------------------
// The document's data.

struct Account {
  std::string tkod;   // account number
  std::string name;
  std::int32_t number;  // the account number as an integer (the 1.0.0.0 key)
  chart::Role role;
  std::string foreignCode, foreignName;
  std::int32_t foreignNumber;  // 0: none
};

// Items refer to a partner by its position in partners_ plus 1, which leaves 0 for none.
struct Partner {
  std::string tkod, name;
};

struct Recorder {
  std::string tkod, name;
};

struct Journal {
  int kod;
  std::string_view name;
};
// Order of the document types below.
constexpr Journal kJournals[] = {
    {1, "Vegyes"}, {2, "Bank"}, {3, "Pénztár"}, {4, "Vevő számlák"}, {5, "Szállítói számlák"},
    {6, "Bérek"}, {7, "Értékcsökkenés"}, {8, "Nyitó tételek"}, {9, "Zárlati tételek"}, {10, "Devizás tételek"},
};

// The values index kDocTypes and the counters in BuildPlan, which also casts a drawn table index
// back to this type. The order here and in kDocTypes must therefore stay the same.
enum DocType : std::uint8_t {
  kDocNyito, kDocVevoSzamla, kDocSzallitoSzamla, kDocBank, kDocPenztar, kDocBer, kDocEcs, kDocVegyes, kDocDevizas, kDocZarlati
};

struct DocTypeInfo {
  int journal;
  std::string_view prefix;  // document number prefix
  int weight;               // share among the generated documents
};
// The opening and closing types have weight 0, so the draw in BuildPlan passes over them; it
// assigns them to the first and the last document instead. The weights add up to 100, but
// BuildPlan sums them itself.
constexpr DocTypeInfo kDocTypes[] = {
    {8, "NY", 0},  {4, "VSZ", 28}, {5, "BSZ", 28}, {2, "BK", 18}, {3, "PT", 8},
    {6, "BER", 4}, {7, "ECS", 3},  {1, "VEGY", 6}, {10, "DSZ", 5}, {9, "ZAR", 0},
};

struct VatRate {
  int kod;                    // 2.0.0.0 AfaKulcs/Kod
  std::string_view text;      // 1.0.x Tet/AfaKulcs and the 2.0.0.0 rate name
  int tenths;                 // the rate in tenths of a percent
  std::string_view description;
};
constexpr VatRate kVatRates[] = {
    {1, "27%", 270, "Általános adókulcs"},
    {2, "18%", 180, "Kedvezményes adókulcs"},
    {3, "5%", 50, "Kedvezményes adókulcs"},
    {4, "0%", 0, "Nulla kulcs"},
    {5, "AM", 0, "Alanyi adómentes"},
    {6, "TAM", 0, "Tárgyi adómentes"},
    {7, "27,5%", 275, "Kerekítési próba (felfelé)"},
    {8, "26,5%", 265, "Kerekítési próba (lefelé)"},
};
// These are positions in kVatRates, not Kod values: kVatExempt is 4, the entry whose Kod is 5.
constexpr int kVat27 = 0, kVat18 = 1, kVat5 = 2, kVatExempt = 4;

// The repetition sets the odds: seven in ten for EUR, two for USD, one for CHF. kCurrencyRate is
// read with the same index, so both lists need the same length and order.
constexpr std::string_view kCurrencies[] = {"EUR", "EUR", "EUR", "EUR", "EUR", "EUR", "EUR", "USD", "USD", "CHF"};
// HUF per unit, in hundredths.
constexpr int kCurrencyRate[] = {39000, 39000, 39000, 39000, 39000, 39000, 39000, 36000, 36000, 40500};

// What is kept per document; its items are worked out from this when they are written. The field
// types are small because a large run holds a great many of these.
struct DocPlan {
  // The document's items are firstTet to firstTet + count - 1, and the next document goes on
  // without a gap. Run relies on that to count the items of a data file.
  std::int32_t firstTet;
  std::int32_t seq;       // running number within its type
  std::int32_t partner;   // 0: none
  std::int32_t revTarget; // document whose first item the last item reverses; -1: none
  std::uint16_t day;      // from 1 January
  std::uint16_t recorder; // 1-based
  std::uint8_t count;
  DocType type;
  std::uint8_t period;
  std::uint8_t vat;       // index in kVatRates
  std::uint8_t currency;  // index in kCurrencies
};

// A work record filled anew for each row. devAmount and currency mean something only when foreign
// is set, vatBase only when vat is 0 or more; otherwise they may hold values of an earlier item.
struct Item {
  std::string text;
  std::string puAzo;
  std::int32_t tetId = 0;
  int debit = 0, credit = 0;  // account indexes
  std::int64_t amount = 0;    // millionths
  std::int64_t largest = 0;   // Options::largestAmounts: the Osszeg written, in ten-thousandths
  bool foreign = false;
  std::int64_t devAmount = 0;
  int currency = 0;
  int vat = -1;               // index in kVatRates; -1: no VAT data
  std::int64_t vatBase = 0;
  std::int32_t partner = 0;
  int teljDay = -1, fizDay = -1;
  std::int32_t sztTetId = 0;
};

class Generator {
 public:
  // The fields derived from the options come before the Build calls that read them. BuildPlan is
  // last, because it draws partner and recorder numbers within the sizes of those lists.
  Generator(const Options& o, const std::string& mainPath) : o_(o), mainPath_(mainPath) {
    v1000_ = o.version == "1.0.0.0";
    v2000_ = o.version == "2.0.0.0";
    yearStart_ = DaysFromCivil(o.year, 1, 1);
    daysInYear_ = IsLeap(o.year) ? 366 : 365;
    // Six digits with long decimals, otherwise two with a decimal comma and none with a point.
    // HufMicro adds a fraction for long decimals alone, so the two digits are zeros.
    hufDecimals_ = o.longDecimals ? 6 : (o.commaDecimals ? 2 : 0);
    sep_ = o.commaDecimals ? ',' : '.';
    BuildCompany();
    BuildAccounts();
    BuildPartners();
    BuildRecorders();
    BuildPlan();
  }

  Summary Run();

 private:
  // -- building the data --
  void BuildCompany();
  void BuildAccounts();
  void BuildPartners();
  void BuildRecorders();
  void BuildPlan();
  std::int64_t HufMicro(std::int64_t key, std::int64_t huf) const;
  std::int64_t NetHuf(std::int32_t tetId) const;
  // Picks one of the accounts with the given role. Each role that MakeItem uses needs at least one
  // account, because Below returns 0 for an empty list and that index would not exist.
  int AccountOf(chart::Role role, Rng& r) const {
    const auto& list = byRole_[role];
    return list[r.Below(static_cast<std::int64_t>(list.size()))];
  }
  void MakeItem(const DocPlan& doc, int k, Item& it);
  void MakeReversal(const DocPlan& doc, Item& it);
  void DocNumber(const DocPlan& doc, std::string& out) const;

  // -- writing --
  int Counted(Table t) const { return static_cast<int>(At(rows_, t)); }
  void WriteHeader(XmlOut& w, const TableCounts& declared);
  void WriteEllenorzes(XmlOut& w, const TableCounts& declared);
  void WriteJournals(XmlOut& w);
  void WritePeriods(XmlOut& w);
  void WriteAccounts(XmlOut& w);
  void WritePartners(XmlOut& w);
  void WriteRecorders(XmlOut& w);
  void WriteVatRates(XmlOut& w);
  void WriteDocuments(XmlOut& w, std::size_t from, std::size_t to);
  void WriteItems(XmlOut& w, std::size_t from, std::size_t to);
  void WriteItem(XmlOut& w, const DocPlan& doc, const Item& it);
  std::vector<std::size_t> Order(std::size_t from, std::size_t to, Purpose purpose) const;

  // Held by reference, so the options must outlive the generator.
  const Options& o_;
  std::string mainPath_;
  bool v1000_ = false, v2000_ = false;
  std::int64_t yearStart_ = 0;
  int daysInYear_ = 365;
  int hufDecimals_ = 0;
  char sep_ = '.';

  // company
  std::string companyName_, taxNumber_, town_, postcode_, street_, streetKind_, houseNumber_;
  std::string building_, staircase_, floor_, door_, contact_, phone_, programVersion_;
  std::int64_t createdDay_ = 0;
  int createdSecond_ = 0;

  std::vector<Account> accounts_;
  // Positions in accounts_ by role, valid for the sorted order.
  std::vector<int> byRole_[chart::kRoleCount];
  std::vector<Partner> partners_;
  std::vector<Recorder> recorders_;
  std::vector<DocPlan> docs_;
  // True row counts, filled in by the Build methods; Run copies them as the basis of the declared
  // figures.
  TableCounts rows_{};
  // Two records, because MakeReversal regenerates the reversed item in target_ while it fills
  // item_.
  Item item_, target_;
  // Shared by several Write methods to compose a value; the content lasts until the next use.
  std::string scratch_;
};

// ---------------------------------------------------------------------------------

void Generator::BuildCompany() {
  Rng r = Keyed(o_.seed, kCompany, 0);
  companyName_ = std::string(r.Pick(pools::kBrandWords)) + " " + std::string(r.Pick(pools::kActivities)) + " " +
                 std::string(r.Pick(pools::kLegalForms));
  taxNumber_.clear();
  // Always eight digits, 10000000 to 99999998; the parts after it are 1 to 5 and 02 to 44.
  AppendPadded(taxNumber_, 10000000 + r.Below(89999999), 8);
  taxNumber_ += '-';
  AppendInt(taxNumber_, 1 + r.Below(5));
  taxNumber_ += '-';
  AppendPadded(taxNumber_, 2 + r.Below(43), 2);
  const auto& town = r.Pick(pools::kTowns);
  town_ = town.name;
  postcode_ = town.postcode;
  street_ = r.Pick(pools::kStreets);
  streetKind_ = r.Pick(pools::kStreetKinds);
  houseNumber_.clear();
  AppendInt(houseNumber_, 1 + r.Below(150));
  if (r.Percent(20)) houseNumber_ += "/B";
  // Address parts that are not drawn stay empty and come out as empty elements.
  if (r.Percent(40)) building_ = "C";
  if (r.Percent(50)) staircase_ = r.Percent(50) ? "A" : "B";
  // Gives a numbered floor in 60% of cases, "fszt" in half of the rest, so 20%, and no floor in
  // the remaining 20%.
  if (r.Percent(60)) {
    floor_.clear();
    AppendInt(floor_, 1 + r.Below(8));
  } else if (r.Percent(50)) {
    floor_ = "fszt";
  }
  if (r.Percent(60)) {
    door_.clear();
    AppendInt(door_, 1 + r.Below(40));
  }
  contact_ = std::string(r.Pick(pools::kSurnames)) + " " + std::string(r.Pick(pools::kFirstNames));
  phone_ = "+36 1 ";
  AppendInt(phone_, 200 + r.Below(800));
  phone_ += ' ';
  AppendPadded(phone_, r.Below(10000), 4);
  // Day daysInYear_ is 1 January of the next year, so the range runs from 15 January to the middle
  // of March.
  createdDay_ = daysInYear_ + 14 + r.Below(60);  // some weeks after the year end
  createdSecond_ = 8 * 3600 + static_cast<int>(r.Below(10 * 3600));
  programVersion_ = "1.";
  AppendInt(programVersion_, r.Below(10));
}

void Generator::BuildAccounts() {
  // Accounts with a role always; then the others; then sub-accounts, up to the size.
  const std::int64_t target = std::clamp<std::int64_t>(o_.items / 3, 0, 480);
  // 300 items ask for 100 accounts, 1440 or more for 480. Accounts with a role are taken even
  // beyond that target, since MakeItem could not find its accounts without them.
  std::vector<const chart::BaseAccount*> chosen;
  for (const auto& b : chart::kBaseAccounts)
    if (b.role != chart::kNone) chosen.push_back(&b);
  for (const auto& b : chart::kBaseAccounts)
    if (b.role == chart::kNone && static_cast<std::int64_t>(chosen.size()) < target) chosen.push_back(&b);

  auto add = [&](const chart::BaseAccount& b, std::string code, std::string name) {
    Account a;
    a.tkod = std::move(code);
    a.name = std::move(name);
    // The size the programs store an account name in: 40 characters in 1.0.0.0, 50 after.
    CutChars(a.name, v1000_ ? 40 : 50);
    // The code must start with digits, or stol throws, and its value has to fit 32 bits. It is set
    // here once, so a later change of tkod leaves it alone.
    a.number = static_cast<std::int32_t>(std::stol(a.tkod));
    // A sub-account inherits the role of its base, so AccountOf can pick either.
    a.role = b.role;
    if (!b.foreignName.empty()) {
      // Always six digits: 311 gives 100311 and the foreign code G100311.
      a.foreignNumber = 100000 + a.number % 100000;
      a.foreignCode = "G" + std::to_string(a.foreignNumber);
      a.foreignName = b.foreignName;
    } else {
      a.foreignNumber = 0;
    }
    accounts_.push_back(std::move(a));
  };
  for (const auto* b : chosen) add(*b, std::string(b->code), std::string(b->name));

  std::vector<const chart::BaseAccount*> expandable;
  for (const auto* b : chosen)
    if (b->expandable) expandable.push_back(b);
  // Works in rounds: each expandable account gets its 01 before one gets 02, until the target is
  // reached. It stops at 99, the last number that fits the two digits added to the code; 311 with
  // sub 1 becomes 31101.
  for (int sub = 1; static_cast<std::int64_t>(accounts_.size()) < target && sub <= 99; ++sub) {
    for (const auto* b : expandable) {
      if (static_cast<std::int64_t>(accounts_.size()) >= target) break;
      std::string code(b->code);
      AppendPadded(code, sub, 2);
      std::string name(b->name);
      name += " - ";
      const bool bank = b->role == chart::kBank;
      const std::size_t listSize = bank ? std::size(pools::kBanks) : std::size(pools::kPlaces);
      // sub counts from 1, so it takes entry sub - 1 of the list; once the names run out, a
      // numbered unit follows.
      if (static_cast<std::size_t>(sub) <= listSize) {
        name += bank ? pools::kBanks[sub - 1] : pools::kPlaces[sub - 1];
      } else {
        name += "egység ";
        AppendInt(name, sub);
      }
      add(*b, std::move(code), std::move(name));
    }
  }
  // Sorted as text, so that a sub-account follows its base: 311, 31101, 312. The positions are
  // final from here on. byRole_ and the account numbers written to the file rest on them, so the
  // sort has to come first.
  std::sort(accounts_.begin(), accounts_.end(), [](const Account& a, const Account& b) { return a.tkod < b.tkod; });
  for (std::size_t i = 0; i < accounts_.size(); ++i) byRole_[accounts_[i].role].push_back(static_cast<int>(i));

  if (o_.specialChars && accounts_.size() > 5) accounts_[5].name = "Vevők <kétes> & \"peres\" követelései";
  if (o_.overlongStrings) {
    PadTo(accounts_[0].name, 60, " - hosszú megnevezés");
    if (accounts_.size() > 2 && !v1000_) PadTo(accounts_[2].tkod, 12, "-X");
  }
  At(rows_, Table::Szamlaszamok) = static_cast<std::int64_t>(accounts_.size());
}

void Generator::BuildPartners() {
  // One partner per 50 items, so 1000 items give 20. The lower bound of 4 also guarantees the
  // entries that the special and overlong names below need.
  const std::int64_t count = std::clamp<std::int64_t>(o_.items / 50, 4, 20000);
  partners_.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    // Each partner has its own generator, so the number of draws one name takes does not affect
    // the next.
    Rng r = Keyed(o_.seed, kPartner, static_cast<std::uint64_t>(i));
    Partner p;
    // The prefixes alternate while the number runs through: V000001, SZ000002, V000003. Documents
    // draw their partner without looking at the prefix.
    p.tkod = i % 2 == 0 ? "V" : "SZ";
    AppendPadded(p.tkod, i + 1, 6);
    const int pattern = static_cast<int>(r.Below(10));
    if (pattern < 6) {
      p.name = std::string(r.Pick(pools::kBrandWords)) + " " + std::string(r.Pick(pools::kActivities)) + " " +
               std::string(r.Pick(pools::kLegalForms));
    } else if (pattern < 8) {
      p.name = std::string(r.Pick(pools::kSurnames)) + (pattern == 6 ? " és Társa " : " & Fia ") +
               std::string(r.Pick(pools::kLegalForms));
    } else {
      p.name = std::string(r.Pick(pools::kSurnames)) + " " + std::string(r.Pick(pools::kFirstNames)) + " e.v.";
    }
    if (o_.specialChars) {
      if (i % 5 == 1) p.name = "O'Reilly & Társa \"Export\" Kft.";
      if (i % 5 == 3) p.name = "Kis 'Kertész' <Nagy> Bt.";
    }
    partners_.push_back(std::move(p));
  }
  if (o_.overlongStrings) PadTo(partners_[0].name, 300, " - nagyon hosszú cégnév folytatása");
  At(rows_, Table::Partnerek) = count;
}

void Generator::BuildRecorders() {
  // Three recorders and one more per 1000 items, up to 12: 5000 items give 8.
  const std::int64_t count = std::min<std::int64_t>(12, 3 + o_.items / 1000);
  for (std::int64_t i = 0; i < count; ++i) {
    Rng r = Keyed(o_.seed, kRecorder, static_cast<std::uint64_t>(i));
    const auto s = r.Below(std::size(pools::kSurnames));
    const auto& first = r.Pick(pools::kFirstNames);
    Recorder rec;
    rec.name = std::string(pools::kSurnames[s]) + " " + std::string(first);
    // The index that chose the surname also picks the login stem, so the two pools must run
    // parallel. The cut to 8 counts bytes, not characters. The number added next keeps the logins
    // of two people with the same surname apart.
    rec.tkod = std::string(pools::kLoginStems[s]).substr(0, 8);
    AppendInt(rec.tkod, i + 1);
    recorders_.push_back(std::move(rec));
  }
  At(rows_, Table::Rogzitok) = v1000_ ? 0 : count;
}

void Generator::BuildPlan() {
  Rng r = Keyed(o_.seed, kPlan, 0);
  int weightSum = 0;
  for (const auto& t : kDocTypes) weightSum += t.weight;

  std::int64_t remaining = o_.items;
  std::int32_t nextTet = 1;
  // Documents have one to seven items, four on average, hence a quarter of the items plus a
  // little.
  docs_.reserve(static_cast<std::size_t>(o_.items / 4 + 2));
  while (remaining > 0) {
    DocPlan d{};
    // The last document takes what is left, so the items add up exactly: for 10 items, draws of 4,
    // 3 and 5 give documents of 4, 3 and 3.
    d.count = static_cast<std::uint8_t>(std::min<std::int64_t>(1 + r.Below(7), remaining));
    d.firstTet = nextTet;
    nextTet += d.count;
    remaining -= d.count;
    if (docs_.empty()) {
      d.type = kDocNyito;
    } else {
      // Walks through the weights until the remainder fits. A draw of 30 passes the opening type
      // (0), loses 28 for customer invoices and stops with 2 at supplier invoices.
      std::int64_t w = r.Below(weightSum);
      int t = 0;
      while (w >= kDocTypes[t].weight) w -= kDocTypes[t++].weight;
      d.type = static_cast<DocType>(t);
    }
    // These values are drawn whatever the type needs; a partner that does not belong is removed
    // further down.
    d.recorder = static_cast<std::uint16_t>(1 + r.Below(static_cast<std::int64_t>(recorders_.size())));
    const auto vatRoll = r.Below(100);
    // 80% of the documents get 27%, 15% get 5% and 5% get 18%.
    d.vat = static_cast<std::uint8_t>(vatRoll < 80 ? kVat27 : vatRoll < 95 ? kVat5 : kVat18);
    d.currency = static_cast<std::uint8_t>(r.Below(std::size(kCurrencies)));
    d.partner = static_cast<std::int32_t>(1 + r.Below(static_cast<std::int64_t>(partners_.size())));
    d.revTarget = -1;
    docs_.push_back(d);
  }
  const std::size_t n = docs_.size();
  // Replaces the drawn type, so a closing document exists only from three documents up, and as the
  // last one.
  if (n >= 3) docs_.back().type = kDocZarlati;

  // Reversals: some general documents, and always one near the middle.
  const std::size_t forced = n >= 4 ? n / 2 : n;
  bool forcedDone = false;
  for (std::size_t i = 2; i < n; ++i) {
    DocPlan& d = docs_[i];
    // A reversal takes the place of the last item, so the document needs a second one. Its first
    // item is then never a reversal itself, and other documents may reverse it.
    if (d.count < 2 || d.type == kDocZarlati) continue;
    // The chance is rolled for general documents alone. From the middle on, the first suitable
    // document of whatever type gets a reversal, unless a general one there got it by chance; with
    // fewer than four documents none is forced.
    const bool want = (d.type == kDocVegyes && r.Percent(25)) || (!forcedDone && i >= forced);
    if (!want) continue;
    if (i >= forced) forcedDone = true;
    const auto span = static_cast<std::int64_t>(std::min<std::size_t>(i - 1, 40));
    // Reaches back at most 40 documents and never to the opening one: document 50 can point at 10
    // to 49, document 2 just at 1.
    d.revTarget = static_cast<std::int32_t>(i - 1 - static_cast<std::size_t>(r.Below(span)));
  }

  std::int32_t seq[std::size(kDocTypes)] = {};
  for (std::size_t i = 0; i < n; ++i) {
    DocPlan& d = docs_[i];
    if (d.type == kDocNyito) {
      d.day = 0;
    } else if (d.type == kDocZarlati) {
      d.day = static_cast<std::uint16_t>(daysInYear_ - 1);
    } else {
      // Spreads the documents evenly and in order over the year: of 11 documents in 365 days,
      // index 5 falls on 5 * 364 / 10 = day 182.
      d.day = static_cast<std::uint16_t>(n <= 1 ? 0 : i * static_cast<std::size_t>(daysInYear_ - 1) / (n - 1));
    }
    d.seq = ++seq[d.type];
    int y, m, dd;
    CivilFromDays(yearStart_ + d.day, y, m, dd);
    // Period 13 applies to closing documents when the option asks for it; their date stays 31
    // December.
    d.period = static_cast<std::uint8_t>(d.type == kDocZarlati && o_.closingPeriod ? 13 : m);
    // Only the invoice types keep a partner at document level. Bank payments draw one for each
    // item in MakeItem.
    if (d.type != kDocVevoSzamla && d.type != kDocSzallitoSzamla && d.type != kDocDevizas) d.partner = 0;
  }

  At(rows_, Table::Naplok) = std::size(kJournals);
  At(rows_, Table::Idoszakok) = o_.closingPeriod ? 13 : 12;
  At(rows_, Table::AfaKulcsok) = v2000_ ? static_cast<std::int64_t>(std::size(kVatRates)) : 0;
  At(rows_, Table::FkBizonylatok) = static_cast<std::int64_t>(n);
  At(rows_, Table::FkTetelek) = o_.items;
}

std::int64_t Generator::HufMicro(std::int64_t key, std::int64_t huf) const {
  std::int64_t micro = huf * 1000000;
  if (o_.longDecimals) micro += (huf < 0 ? -1 : 1) * Keyed(o_.seed, kDecimals, static_cast<std::uint64_t>(key)).Below(1000000);
  return micro;
}

std::int64_t Generator::NetHuf(std::int32_t tetId) const {
  // The amount has a generator of its own, so that a VAT line can ask for the net of the line
  // before without building that item. Results lie between 500 and 20049900 forints.
  Rng r = Keyed(o_.seed, kAmount, static_cast<std::uint64_t>(tetId));
  static constexpr int kScale[] = {1, 1, 1, 1, 10, 10, 100};
  return (500 + r.Below(200000)) * r.Pick(kScale);
}

void Generator::DocNumber(const DocPlan& doc, std::string& out) const {
  // The seventh supplier invoice of 2024 becomes BSZ-2024/000007.
  out.clear();
  out += kDocTypes[doc.type].prefix;
  out += '-';
  AppendInt(out, o_.year);
  out += '/';
  AppendPadded(out, doc.seq, 6);
}

// The k-th item of a document: what it posts, and its optional data.
void Generator::MakeItem(const DocPlan& doc, int k, Item& it) {
  using namespace chart;
  // The result depends on the plan, k and the options alone. Items may be made in any order and
  // more than once, which shuffling and reversals rely on, so nothing may be carried over from one
  // call to the next.
  const std::int32_t tetId = doc.firstTet + k;
  Rng r = Keyed(o_.seed, kItem, static_cast<std::uint64_t>(tetId));
  it.tetId = tetId;
  it.text.clear();
  it.puAzo.clear();
  it.foreign = false;
  it.vat = -1;
  it.partner = 0;
  it.teljDay = it.fizDay = -1;
  it.sztTetId = 0;
  std::int64_t huf = NetHuf(tetId);

  auto invoiceDates = [&] {  // one performance date and deadline per invoice
    Rng d = Keyed(o_.seed, kDates, static_cast<std::uint64_t>(doc.firstTet));
    // Keyed by the document's first item, so its lines agree. The performance date lies up to five
    // days before the document's, but not before 1 January.
    it.teljDay = std::max(0, int(doc.day) - int(d.Below(6)));
    static constexpr int kTerms[] = {8, 8, 15, 30, 30};
    it.fizDay = doc.day + d.Pick(kTerms);
  };
  const bool vatLine = k % 2 == 1;
  const bool lastUnpaired = k % 2 == 0 && k == doc.count - 1;

  switch (doc.type) {
    case kDocNyito: {
      static constexpr Role kAssets[] = {kBank, kPenztar, kAru, kVevo, kEszkoz};
      static constexpr Role kClaims[] = {kSzallito, kTorzsToke, kEredmTart};
      // Even lines bring in an asset against the opening account, odd lines a liability or equity
      // item the other way round.
      if (k % 2 == 0) {
        it.debit = AccountOf(r.Pick(kAssets), r);
        it.credit = AccountOf(kNyito, r);
      } else {
        it.debit = AccountOf(kNyito, r);
        it.credit = AccountOf(r.Pick(kClaims), r);
      }
      it.text = "Nyitó állomány";
      huf *= 10;
      break;
    }
    case kDocVevoSzamla:
    case kDocSzallitoSzamla: {
      const bool sale = doc.type == kDocVevoSzamla;
      it.partner = doc.partner;
      DocNumber(doc, it.puAzo);
      invoiceDates();
      const Role side = sale ? kVevo : kSzallito;
      if (vatLine) {
        const VatRate& rate = kVatRates[doc.vat];
        const std::int64_t net = NetHuf(tetId - 1);
        // The rate is in tenths of a percent, so the divisor is 1000, and adding 500 rounds half
        // up: 1239 at 27% is 334.53 and becomes 335.
        huf = (net * rate.tenths + 500) / 1000;
        it.vat = doc.vat;
        // Uses the key of the net line, not this one, to get the same long decimals.
        it.vatBase = HufMicro(tetId - 1, net);
        it.text = sale ? "Fizetendő ÁFA " : "Előzetesen felszámított ÁFA ";
        it.text += rate.text;
        // A sale debits the customer and credits payable VAT; a purchase debits deductible VAT and
        // credits the supplier.
        it.debit = sale ? AccountOf(side, r) : AccountOf(kElozAfa, r);
        it.credit = sale ? AccountOf(kFizAfa, r) : AccountOf(side, r);
      } else {
        it.text = sale ? r.Pick(pools::kSalesTexts) : r.Pick(pools::kPurchaseTexts);
        it.debit = sale ? AccountOf(side, r) : AccountOf(r.Percent(50) ? kAnyag : kSzolg, r);
        it.credit = sale ? AccountOf(kArbevetel, r) : AccountOf(side, r);
        // A net line that is followed by its VAT line carries no VAT data of its own; the line
        // after it does.
        if (lastUnpaired) {  // a line without VAT
          it.vat = kVatExempt;
          it.vatBase = HufMicro(tetId, huf);
        }
      }
      break;
    }
    case kDocBank: {
      // Of ten values, four are customer payments, four supplier payments, one a bank charge and
      // one interest.
      const auto kind = r.Below(10);
      if (kind < 4) {
        it.text = "Vevő kiegyenlítés";
        it.debit = AccountOf(kBank, r);
        it.credit = AccountOf(kVevo, r);
      } else if (kind < 8) {
        it.text = "Szállító kiegyenlítés";
        it.debit = AccountOf(kSzallito, r);
        it.credit = AccountOf(kBank, r);
      } else if (kind == 8) {
        it.text = "Bankköltség";
        it.debit = AccountOf(kBankKtg, r);
        it.credit = AccountOf(kBank, r);
        // Brings the charge down to 100 to 9099 forints; the interest below ends up between 10 and
        // 5009.
        huf = 100 + huf % 9000;
      } else {
        it.text = "Kamatjóváírás";
        it.debit = AccountOf(kBank, r);
        it.credit = AccountOf(kKamatBev, r);
        huf = 10 + huf % 5000;
      }
      // Payments name a partner and an invoice number of the matching type. The number is drawn
      // from 1 up to a third of the document count and not looked up among the documents.
      if (kind < 8) {
        it.partner = static_cast<std::int32_t>(1 + r.Below(static_cast<std::int64_t>(partners_.size())));
        it.puAzo = kind < 4 ? "VSZ-" : "BSZ-";
        AppendInt(it.puAzo, o_.year);
        it.puAzo += '/';
        AppendPadded(it.puAzo, 1 + r.Below(std::max<std::int64_t>(1, static_cast<std::int64_t>(docs_.size()) / 3)), 6);
      }
      break;
    }
    case kDocPenztar: {
      const auto kind = r.Below(3);
      if (kind == 0) {
        it.text = "Készpénzfelvétel";
        it.debit = AccountOf(kPenztar, r);
        it.credit = AccountOf(kBank, r);
      } else {
        it.text = kind == 1 ? "Készpénzes vásárlás" : "Postaköltség";
        it.debit = AccountOf(kAnyag, r);
        it.credit = AccountOf(kPenztar, r);
        huf = 200 + huf % 50000;
      }
      break;
    }
    case kDocBer: {
      static constexpr std::string_view kTexts[] = {"Bruttó bér", "SZJA levonás", "TB járulék levonás",
                                                    "Szociális hozzájárulási adó", "Bérkifizetés"};
      static constexpr Role kDebit[] = {kBer, kBerElsz, kBerElsz, kSzocho, kBerElsz};
      static constexpr Role kCredit[] = {kBerElsz, kSzja, kJarulek, kKtgvetes, kBank};
      // A sixth line starts the payroll steps over. The same index reads the text and both account
      // lists, so the three must stay in step.
      const int line = k % 5;
      it.text = kTexts[line];
      it.debit = AccountOf(kDebit[line], r);
      it.credit = AccountOf(kCredit[line], r);
      it.text += ' ';
      it.text += pools::kMonths[std::min(11, doc.period - 1)];
      break;
    }
    case kDocEcs:
      it.text = "Terv szerinti értékcsökkenés";
      it.debit = AccountOf(kEcs, r);
      it.credit = AccountOf(kEcsHalm, r);
      break;
    case kDocVegyes: {
      const auto kind = r.Below(4);
      static constexpr std::string_view kTexts[] = {"ÁFA átvezetés", "Előzetes ÁFA átvezetés",
                                                    "Eladott áruk beszerzési értéke", "Költségek elhatárolása"};
      static constexpr Role kDebit[] = {kFizAfa, kAfaElsz, kEladott, kElhat};
      static constexpr Role kCredit[] = {kAfaElsz, kElozAfa, kAru, kSzolg};
      it.text = kTexts[kind];
      it.debit = AccountOf(kDebit[kind], r);
      it.credit = AccountOf(kCredit[kind], r);
      break;
    }
    case kDocDevizas: {
      it.partner = doc.partner;
      DocNumber(doc, it.puAzo);
      invoiceDates();
      it.text = r.Pick(pools::kImportTexts);
      it.debit = AccountOf(kSzolg, r);
      it.credit = AccountOf(kSzallitoKulf, r);
      it.foreign = true;
      it.currency = doc.currency;
      // Between 10.00 and 20009.99 units of the currency. One cent is 10000 millionths, the unit
      // of devAmount.
      const std::int64_t cents = 1000 + r.Below(2000000);
      it.devAmount = cents * 10000;
      if (o_.longDecimals) it.devAmount += r.Below(10000);
      // The rate is in hundredths of a forint, so cents times rate is divided by 10000, with 5000
      // added to round: 1000 cents at 39000 give 3900 forints. Extra digits from long decimals do
      // not enter here.
      huf = (cents * kCurrencyRate[doc.currency] + 5000) / 10000;
      if (huf == 0) huf = 1;
      break;
    }
    case kDocZarlati: {
      static constexpr std::string_view kTexts[] = {"Társasági adó előírása", "Céltartalék képzés",
                                                    "Adózott eredmény átvezetése"};
      static constexpr Role kDebit[] = {kTarsAdo, kCeltartKepz, kEredmeny};
      static constexpr Role kCredit[] = {kTarsAdoKot, kCeltart, kMerlegEr};
      const int line = k % 3;
      it.text = kTexts[line];
      it.debit = AccountOf(kDebit[line], r);
      it.credit = AccountOf(kCredit[line], r);
      break;
    }
  }
  it.amount = HufMicro(tetId, huf);
  if (o_.largestAmounts) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // A generator of its own, so that the option leaves the item's other values as they are.
    Rng l = Keyed(o_.seed, kLargest, static_cast<std::uint64_t>(tetId));
    const std::int64_t below = l.Below(100000000);  // up to 10 000 units
    // Items 50, 150 and so on get the exact minimum, items 100, 200 and so on the exact maximum.
    // The rest lie close to one of the two, a quarter of them at the negative end.
    if (tetId % 50 == 0)
      it.largest = tetId % 100 == 0 ? kMax : kMin;
    else
      it.largest = l.Percent(25) ? kMin + below : kMax - below;
  }

  if (o_.specialChars && tetId % 13 == 5) it.text = "Javítás: a<b & c>d \"idézet\" 'x'";
  // Runs after the special text, and both can apply: item 291 gets the special text first and has
  // it padded to 60 characters here.
  if (o_.overlongStrings && tetId % 97 == 0) {
    PadTo(it.text, 60, " - kiegészítő megjegyzés a tételhez");
    it.puAzo = "HOSSZU-";
    AppendInt(it.puAzo, o_.year);
    PadTo(it.puAzo, 25, "-0123456789");
  }
}

// The last item of `doc`: it reverses the first item of an earlier document.
void Generator::MakeReversal(const DocPlan& doc, Item& it) {
  const DocPlan& target = docs_[static_cast<std::size_t>(doc.revTarget)];
  // Builds the reversed item again from its plan instead of looking it up.
  MakeItem(target, 0, target_);
  const std::int32_t tetId = doc.firstTet + doc.count - 1;
  // The copy keeps accounts, partner, dates and invoice number. With the sides unchanged and the
  // amount negated, the two postings cancel out.
  it = target_;
  it.tetId = tetId;
  it.text = "Sztornó: ";
  it.text += target_.text;
  // The prefix adds nine characters, which could take the text past 50.
  CutChars(it.text, 50);
  it.amount = -target_.amount;
  // The smallest 64-bit value has no positive counterpart and negating it would overflow. It
  // becomes the largest instead, and the pair then adds up to -0.0001 rather than zero.
  it.largest = target_.largest == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max()
                                                                           : -target_.largest;
  it.vatBase = -target_.vatBase;
  if (it.foreign) it.devAmount = -target_.devAmount;
  // A value other than 0 makes WriteItem mark the row as a reversal and name the reversed item.
  it.sztTetId = target_.tetId;
}

// ---------------------------------------------------------------------------------
// Writing.

void Generator::WriteHeader(XmlOut& w, const TableCounts& declared) {
  // Gets the declared counts separately, since they may differ on purpose from the rows that are
  // written.
  w.Open(2, "XMLAdatok");
  w.Text(3, "Verzio", o_.version);
  w.Open(3, "LetrehozoProgram");
  w.Text(4, "Nev", "varno-gen");
  w.Text(4, "Verzio", programVersion_);
  w.Close(3, "LetrehozoProgram");
  w.DateTime(3, "Letrehozva", yearStart_, createdDay_, createdSecond_, ' ');
  if (v2000_) {
    w.Int(3, "FajlokSzama", o_.files);
    w.Open(3, "Tartalom");
    for (int t = 0; t < kTableCount; ++t) w.Int(4, TableName(static_cast<Table>(t), o_.version), declared[t]);
    w.Close(3, "Tartalom");
  }
  w.Close(2, "XMLAdatok");

  w.Open(2, "Cegadatok");
  w.Text(3, "Nev", companyName_);
  w.Text(3, "Adoszam", taxNumber_);
  w.Date(3, "KezdoDatum", yearStart_, 0);
  w.Date(3, "VegsoDatum", yearStart_, daysInYear_ - 1);
  w.Text(3, "Penznem", "HUF");
  w.Text(3, "PenzEgyseg", "MNB alapegység");
  w.Open(3, "Cim");
  w.Text(4, "Orszag", "Magyarország");
  w.Text(4, "Telepules", town_);
  w.Text(4, "Irszam", postcode_);
  w.Text(4, "KozterNev", street_);
  w.Text(4, "KozterJell", streetKind_);
  w.Text(4, "Hazszam", houseNumber_);
  w.Text(4, "Epulet", building_);
  w.Text(4, "Lepcsohaz", staircase_);
  w.Text(4, "Emelet", floor_);
  w.Text(4, "Ajto", door_);
  w.Close(3, "Cim");
  w.Text(3, "KapcsolatTarto", contact_);
  w.Text(3, "Telefonszam", phone_);
  w.Close(2, "Cegadatok");

  if (o_.parameters) {
    const std::string_view group = v2000_ ? "SpecialisSzamlaszamok" : "SzamlaSzamok";
    // Joins the account codes of the given roles with commas; a role without a matching account
    // adds nothing, and an empty list gives an empty element.
    auto numbers = [&](std::initializer_list<chart::Role> roles) {
      std::string s;
      for (auto role : roles)
        for (int i : byRole_[role]) {
          // Sub-accounts are two digits longer than their base. A code lengthened for the overlong
          // option is skipped as well.
          if (accounts_[static_cast<std::size_t>(i)].tkod.size() > 4) continue;  // base accounts only
          if (!s.empty()) s += ',';
          s += accounts_[static_cast<std::size_t>(i)].tkod;
        }
      return s;
    };
    w.Open(2, "Parameterek");
    w.Open(3, group);
    w.Text(4, "Vevo", numbers({chart::kVevo, chart::kVevoKulf}));
    w.Text(4, "Szallito", numbers({chart::kSzallito, chart::kSzallitoKulf}));
    w.Text(4, "Penztar", numbers({chart::kPenztar}));
    w.Text(4, "Bank", numbers({chart::kBank}));
    w.Text(4, "Deviza", numbers({chart::kDevizaBank}));
    w.Text(4, "BeAFA", numbers({chart::kElozAfa}));
    w.Text(4, "ViAFA", numbers({chart::kFizAfa}));
    w.Text(4, "KoAFA", numbers({chart::kAfaElsz}));
    w.Close(3, group);
    w.Close(2, "Parameterek");
  }
}

void Generator::WriteEllenorzes(XmlOut& w, const TableCounts& declared) {
  w.Open(2, "Ellenorzes");
  w.Int(3, "Naplok", At(declared, Table::Naplok));
  w.Int(3, "Idoszakok", At(declared, Table::Idoszakok));
  w.Int(3, "Szamlaszamok", At(declared, Table::Szamlaszamok));
  w.Int(3, "Partnerek", At(declared, Table::Partnerek));
  if (!v1000_) w.Int(3, "Rogzitok", At(declared, Table::Rogzitok));
  w.Int(3, "FkBizonylatok", At(declared, Table::FkBizonylatok));
  w.Int(3, "FkTetelek", At(declared, Table::FkTetelek));
  w.Close(2, "Ellenorzes");
}

void Generator::WriteJournals(XmlOut& w) {
  const std::string section = TableName(Table::Naplok, o_.version);
  w.Open(2, section);
  for (const auto& j : kJournals) {
    w.Open(3, "Naplo");
    w.Int(4, "Kod", j.kod);
    w.Text(4, "Nev", o_.overlongStrings && j.kod == 1 ? "Vegyes könyvelési tételek"sv : j.name);
    w.Close(3, "Naplo");
  }
  w.Close(2, section);
}

void Generator::WritePeriods(XmlOut& w) {
  w.Open(2, "Idoszakok");
  const int count = Counted(Table::Idoszakok);
  for (int p = 1; p <= count; ++p) {
    w.Open(3, "Idoszak");
    w.Int(4, "Kod", p);
    scratch_.clear();
    AppendInt(scratch_, o_.year);
    scratch_ += ". ";
    scratch_ += p <= 12 ? pools::kMonths[p - 1] : "zárlat"sv;
    w.Text(4, "Nev", scratch_);
    w.Close(3, "Idoszak");
  }
  w.Close(2, "Idoszakok");
}

void Generator::WriteAccounts(XmlOut& w) {
  w.Open(2, "Szamlaszamok");
  for (std::size_t i = 0; i < accounts_.size(); ++i) {
    const Account& a = accounts_[i];
    w.Open(3, "Szamlaszam");
    if (v1000_) {
      w.Int(4, "Kod", a.number);
      w.Text(4, "Nev", a.name);
      w.OptInt(4, "IdegenKod", a.foreignNumber);
      w.Text(4, "IdegenNev", a.foreignName);
    } else {
      w.Int(4, "Kod", static_cast<std::int64_t>(i) + 1);
      // The option empties the code of the second, fourth and each further even row; partners and
      // recorders follow the same pattern.
      w.Text(4, "TKod", o_.missingTKod && i % 2 == 1 ? ""sv : std::string_view(a.tkod));
      w.Text(4, "Nev", a.name);
      w.Text(4, "ITKod", a.foreignCode);
      w.Text(4, "INev", a.foreignName);
    }
    w.Close(3, "Szamlaszam");
  }
  w.Close(2, "Szamlaszamok");
}

void Generator::WritePartners(XmlOut& w) {
  w.Open(2, "Partnerek");
  for (std::size_t i = 0; i < partners_.size(); ++i) {
    w.Open(3, "Partner");
    w.Int(4, "Kod", static_cast<std::int64_t>(i) + 1);
    if (!v1000_) w.Text(4, "TKod", o_.missingTKod && i % 2 == 1 ? ""sv : std::string_view(partners_[i].tkod));
    w.Text(4, "Nev", partners_[i].name);
    w.Close(3, "Partner");
  }
  w.Close(2, "Partnerek");
}

void Generator::WriteRecorders(XmlOut& w) {
  w.Open(2, "Rogzitok");
  for (std::size_t i = 0; i < recorders_.size(); ++i) {
    w.Open(3, "Rogzito");
    w.Int(4, "Kod", static_cast<std::int64_t>(i) + 1);
    w.Text(4, "TKod", o_.missingTKod && i % 2 == 1 ? ""sv : std::string_view(recorders_[i].tkod));
    w.Text(4, "Nev", recorders_[i].name);
    w.Close(3, "Rogzito");
  }
  w.Close(2, "Rogzitok");
}

void Generator::WriteVatRates(XmlOut& w) {
  w.Open(2, "AfaKulcsok");
  for (const auto& v : kVatRates) {
    w.Open(3, "AfaKulcs");
    w.Int(4, "Kod", v.kod);
    w.Text(4, "Nev", v.text);
    // Tenths of a percent become millionths: 275 gives 27500000, written as 27.5 or 27,5. Whole
    // rates go without a decimal.
    w.Amount(4, "Mertek", std::int64_t(v.tenths) * 100000, v.tenths % 10 != 0 ? 1 : 0, sep_);
    w.Text(4, "Leiras", v.description);
    w.Close(3, "AfaKulcs");
  }
  w.Close(2, "AfaKulcsok");
}

// Positions from..to-1 of the documents, in key order or shuffled.
std::vector<std::size_t> Generator::Order(std::size_t from, std::size_t to, Purpose purpose) const {
  std::vector<std::size_t> order(to - from);
  std::iota(order.begin(), order.end(), from);
  if (o_.shuffleRows) {
    // Keyed by the start of the range as well, so each part of a split document is shuffled on its
    // own; the purpose gives documents and items separate orders.
    Rng r = Keyed(o_.seed, purpose, from);
    for (std::size_t i = order.size(); i > 1; --i)
      std::swap(order[i - 1], order[static_cast<std::size_t>(r.Below(static_cast<std::int64_t>(i)))]);
  }
  return order;
}

void Generator::WriteDocuments(XmlOut& w, std::size_t from, std::size_t to) {
  w.Open(2, "FkBizonylatok");
  for (std::size_t i : Order(from, to, kShuffleDocs)) {
    const DocPlan& d = docs_[i];
    w.Open(3, "Biz");
    // The number follows the position in docs_, not the order of writing, so the items still find
    // their document when rows are shuffled.
    w.Int(4, "BizID", static_cast<std::int64_t>(i) + 1);
    if (v2000_) {
      scratch_ = "B";
      AppendPadded(scratch_, static_cast<std::int64_t>(i) + 1, 9);
      w.Text(4, "BizAzo", scratch_);
    }
    w.Int(4, "Naplo", kDocTypes[d.type].journal);
    DocNumber(d, scratch_);
    w.Text(4, "BizSzam", scratch_);
    w.Date(4, "Datum", yearStart_, d.day);
    w.Int(4, "Idoszak", d.period);
    w.Close(3, "Biz");
  }
  w.Close(2, "FkBizonylatok");
}

void Generator::WriteItems(XmlOut& w, std::size_t from, std::size_t to) {
  w.Open(2, "FkTetelek");
  for (std::size_t i : Order(from, to, kShuffleItems)) {
    const DocPlan& d = docs_[i];
    for (int j = 0; j < d.count; ++j) {
      const int k = o_.shuffleRows ? d.count - 1 - j : j;  // shuffled: each document's items backwards
      // Tests the item's own index k, because the last item comes first when the rows are
      // shuffled.
      if (d.revTarget >= 0 && k == d.count - 1) {
        MakeReversal(d, item_);
      } else {
        MakeItem(d, k, item_);
      }
      WriteItem(w, d, item_);
    }
  }
  w.Close(2, "FkTetelek");
}

void Generator::WriteItem(XmlOut& w, const DocPlan& doc, const Item& it) {
  // Worked out from the address, so doc must be an element of docs_ itself; a copy would give a
  // meaningless number.
  const std::int64_t bizId = &doc - docs_.data() + 1;
  w.Open(3, "Tet");
  w.Int(4, "BizID", bizId);
  w.Int(4, "TetID", it.tetId);
  if (v2000_) {
    scratch_ = "T";
    AppendPadded(scratch_, it.tetId, 10);
    w.Text(4, "TetAzo", scratch_);
  }
  w.Text(4, "Szoveg", it.text);
  const Account& debit = accounts_[static_cast<std::size_t>(it.debit)];
  const Account& credit = accounts_[static_cast<std::size_t>(it.credit)];
  w.Int(4, "Tartozik", v1000_ ? debit.number : it.debit + 1);
  w.Int(4, "Kovetel", v1000_ ? credit.number : it.credit + 1);
  if (o_.largestAmounts)
    w.TenThousandths(4, "Osszeg", it.largest, sep_);
  else
    w.Amount(4, "Osszeg", it.amount, hufDecimals_, sep_);
  if (it.foreign) {
    w.Amount(4, "DevOsszeg", it.devAmount, o_.longDecimals ? 6 : 2, sep_);
    w.Text(4, "DevNem", kCurrencies[it.currency]);
  } else {
    w.Empty(4, "DevOsszeg");
    w.Empty(4, "DevNem");
  }
  if (it.vat >= 0) {
    w.Amount(4, "AfaAlap", it.vatBase, hufDecimals_, sep_);
    if (v2000_) {
      w.Int(4, "AfaKulcs", kVatRates[it.vat].kod);
    } else {
      w.Text(4, "AfaKulcs", kVatRates[it.vat].text);
    }
  } else {
    w.Empty(4, "AfaAlap");
    w.Empty(4, "AfaKulcs");
  }
  w.OptInt(4, "Partner", it.partner);
  w.Text(4, "PuAzo", it.puAzo);
  if (it.teljDay >= 0) {
    w.Date(4, "TeljDatum", yearStart_, it.teljDay);
  } else {
    w.Empty(4, "TeljDatum");
  }
  if (it.fizDay >= 0) {
    w.Date(4, "FizHatarido", yearStart_, it.fizDay);
  } else {
    w.Empty(4, "FizHatarido");
  }
  if (it.sztTetId != 0) {
    w.Text(4, "Szt", "S");
    w.Int(4, "SztTetID", it.sztTetId);
  } else {
    w.Empty(4, "Szt");
    w.Empty(4, "SztTetID");
  }
  if (v1000_) {
    w.Text(4, "Rogzito", recorders_[doc.recorder - 1u].name);  // at most 20 characters
  } else {
    w.Int(4, "Rogzito", doc.recorder);
  }
  // The items of a document were recorded together, some seconds apart.
  Rng r = Keyed(o_.seed, kDates, ~static_cast<std::uint64_t>(doc.firstTet));
  // The inverted key keeps this generator apart from the invoice dates, which use the same purpose
  // with the plain number. Day and base time are the same for the whole document, and each item
  // adds 7 seconds: the third is recorded 14 seconds after the first.
  const std::int64_t day = doc.day + r.Below(5);
  const int second = 8 * 3600 + static_cast<int>(r.Below(10 * 3600)) + 7 * (it.tetId - doc.firstTet);
  w.DateTime(4, "Rogzitve", yearStart_, day, second, 'T');
  w.Close(3, "Tet");
}

Summary Generator::Run() {
  Summary s;
  s.rows = rows_;
  s.declared = rows_;
  if (o_.wrongControl) At(s.declared, *o_.wrongControl) += 1;

  if (!v2000_) {
    XmlOut w(mainPath_, o_);
    w.Declaration();
    WriteHeader(w, s.declared);
    WriteEllenorzes(w, s.declared);
    WriteJournals(w);
    WritePeriods(w);
    WriteAccounts(w);
    WritePartners(w);
    if (!v1000_) WriteRecorders(w);
    WriteDocuments(w, 0, docs_.size());
    WriteItems(w, 0, docs_.size());
    w.EndRoot();
    s.bytes = w.Finish();
    s.paths.push_back(mainPath_);
    s.writtenRows = rows_;
    return s;
  }

  // 2.0.0.0: the documents (with their items) in contiguous parts, one per data file;
  // the small tables in the first file, partners and recorders in the last one.
  const std::filesystem::path main(mainPath_);
  const std::string stem = main.stem().string();
  const int files = o_.files;
  std::vector<std::size_t> cut(static_cast<std::size_t>(files) + 1);
  // Ten documents in three files are cut at 0, 3, 6 and 10. With fewer documents than files some
  // parts are empty: two documents in three files give 0, 0, 1 and 2.
  for (int f = 0; f <= files; ++f) cut[static_cast<std::size_t>(f)] = docs_.size() * static_cast<std::size_t>(f) / static_cast<std::size_t>(files);
  for (int f = 0; f < files; ++f) {
    DataFileSummary df;
    // For a main file book.xml the first data file is book_adat1.xml in the same folder.
    df.name = stem + "_adat" + std::to_string(f + 1) + ".xml";
    df.path = (main.parent_path() / df.name).string();
    // missingFile counts from 1, so 0 matches no file. A file left out still appears in the main
    // file's list.
    df.written = f + 1 != o_.missingFile;
    if (f == 0) {
      for (Table t : {Table::Idoszakok, Table::Szamlaszamok, Table::AfaKulcsok, Table::Naplok}) At(df.rows, t) = At(rows_, t);
    }
    // Not an else branch: a single data file is both first and last and carries both groups of
    // tables.
    if (f == files - 1) {
      for (Table t : {Table::Partnerek, Table::Rogzitok}) At(df.rows, t) = At(rows_, t);
    }
    const std::size_t from = cut[static_cast<std::size_t>(f)], to = cut[static_cast<std::size_t>(f) + 1];
    At(df.rows, Table::FkBizonylatok) = static_cast<std::int64_t>(to - from);
    // Item numbers have no gaps, so the end of the last document minus the start of the first is
    // the count. An empty part has no last document and must not be indexed.
    At(df.rows, Table::FkTetelek) = from == to ? 0 : docs_[to - 1].firstTet + docs_[to - 1].count - docs_[from].firstTet;
    s.dataFiles.push_back(std::move(df));
  }

  {
    XmlOut w(mainPath_, o_);
    w.Declaration();
    WriteHeader(w, s.declared);
    w.Open(2, "Fajlok");
    for (int f = 0; f < files; ++f) {
      const DataFileSummary& df = s.dataFiles[static_cast<std::size_t>(f)];
      w.Open(3, "Fajl");
      w.Int(4, "Kod", f + 1);
      w.Text(4, "Nev", df.name);
      w.Open(4, "Tartalom");
      for (int t = 0; t < kTableCount; ++t) w.Int(5, TableName(static_cast<Table>(t), o_.version), df.rows[t]);
      w.Close(4, "Tartalom");
      w.Close(3, "Fajl");
    }
    w.Close(2, "Fajlok");
    w.EndRoot();
    s.bytes += w.Finish();
    s.paths.push_back(mainPath_);
  }

  for (int f = 0; f < files; ++f) {
    const DataFileSummary& df = s.dataFiles[static_cast<std::size_t>(f)];
    // A skipped file adds neither path, bytes nor written rows to the summary but stays in
    // dataFiles.
    if (!df.written) continue;
    XmlOut w(df.path, o_);
    w.Declaration();
    // The counts listed in the main file also decide which tables are written, so the list and the
    // content agree.
    if (At(df.rows, Table::Idoszakok) > 0) WritePeriods(w);
    if (At(df.rows, Table::Szamlaszamok) > 0) WriteAccounts(w);
    if (At(df.rows, Table::Partnerek) > 0) WritePartners(w);
    if (At(df.rows, Table::Rogzitok) > 0) WriteRecorders(w);
    if (At(df.rows, Table::AfaKulcsok) > 0) WriteVatRates(w);
    if (At(df.rows, Table::Naplok) > 0) WriteJournals(w);
    const std::size_t from = cut[static_cast<std::size_t>(f)], to = cut[static_cast<std::size_t>(f) + 1];
    if (to > from) {
      WriteDocuments(w, from, to);
      WriteItems(w, from, to);
    }
    w.EndRoot();
    s.bytes += w.Finish();
    s.paths.push_back(df.path);
    // Equals the full row counts unless a data file was left out.
    for (int t = 0; t < kTableCount; ++t) s.writtenRows[static_cast<std::size_t>(t)] += df.rows[static_cast<std::size_t>(t)];
  }
  return s;
}

}  // namespace

std::string TableName(Table table, const std::string& version) {
  switch (table) {
    case Table::Idoszakok: return "Idoszakok";
    case Table::Szamlaszamok: return "Szamlaszamok";
    case Table::Partnerek: return "Partnerek";
    case Table::Rogzitok: return "Rogzitok";
    case Table::AfaKulcsok: return "AfaKulcsok";
    case Table::Naplok: return version == "2.0.0.0" ? "FkNaplok" : "Naplok";
    case Table::FkBizonylatok: return "FkBizonylatok";
    case Table::FkTetelek: return "FkTetelek";
  }
  return {};
}

std::optional<Table> TableFromName(const std::string& name) {
  // The table's second name has to be tested separately, because the loop below compares with
  // Naplok.
  if (name == "FkNaplok") return Table::Naplok;
  for (int t = 0; t < kTableCount; ++t)
    if (TableName(static_cast<Table>(t), "") == name) return static_cast<Table>(t);
  return std::nullopt;
}

std::string ValidateOptions(const Options& o) {
  // Returns a message for the first problem found, or an empty string when there is none.
  const bool v1000 = o.version == "1.0.0.0";
  const bool v2000 = o.version == "2.0.0.0";
  if (!v1000 && !v2000 && o.version != "1.0.1.0" && o.version != "1.0.1.1")
    return "unknown schema version \"" + o.version + "\" (1.0.0.0, 1.0.1.0, 1.0.1.1 or 2.0.0.0)";
  // The upper limit keeps item numbers within 32 bits, the type that the plan and the items store
  // them in.
  if (o.items < 1 || o.items > 2000000000) return "the number of items must be between 1 and 2000000000";
  if (o.year < 1900 || o.year > 9000) return "the year must be between 1900 and 9000";
  if (v2000 && (o.files < 1 || o.files > 1000)) return "the number of data files must be between 1 and 1000";
  if (o.missingFile != 0 && (!v2000 || o.missingFile < 1 || o.missingFile > o.files))
    return "the missing data file must be one of the listed data files of a 2.0.0.0 document";
  if (o.wrongControl) {
    if (*o.wrongControl == Table::AfaKulcsok && !v2000) return "only 2.0.0.0 documents have VAT rates";
    if (*o.wrongControl == Table::Rogzitok && v1000) return "1.0.0.0 documents have no recorders";
  }
  return {};
}

Summary GenerateDocument(const Options& options, const std::string& mainPath) {
  // Throws before an output file is created, so wrong options leave an existing document
  // untouched.
  if (std::string error = ValidateOptions(options); !error.empty()) throw std::invalid_argument(error);
  Generator g(options, mainPath);
  return g.Run();
}

}  // namespace varnogen
