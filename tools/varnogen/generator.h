#pragma once
// Varno XML document generator: writes synthetic general-ledger documents of every
// schema version ("1.0.0.0", "1.0.1.0", "1.0.1.1", "2.0.0.0") and any size, for
// tests, samples and benchmarks. Standalone: plain C++20, no other project library.
//
// The document follows the one-element-per-line layout that both programs read:
// XML declaration, the root line
//   <Adatok xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
// then every element of every header section and row in its fixed order, optional
// ones included (empty when they have no value), indented with blanks, no comments
// and no empty lines. Every optional table section is present with at least one row.
//
// With the default options (no knob set) the document is clean: primary keys are
// unique, every reference names an existing row (SztTetID an earlier item), the
// control numbers equal the row counts, texts keep their length limits, and only the
// entities &amp; &lt; &gt; &quot; appear (apostrophes are written as they are).
//
// The data is realistic Hungarian ledger data, derived from the seed alone (the same
// options give the same bytes): a chart of accounts (about items/3 accounts, 30 to 480),
// ten journals, twelve monthly periods (thirteen with a closing period), partners
// (items/50, 4 to 20000), recorders (3 to 12), about items/4 documents of 1 to 7
// items each (sales and purchase invoices with VAT lines, bank and cash statements,
// payroll, depreciation, foreign-currency invoices, reversals), dates within the
// business year.
//
// Knobs for edge cases (all off by default; each is one member of Options):
//   encoding         Windows-1250 writes every byte in that code page and names it
//                    "windows-1250" in the declaration (data files alike).
//   lineEnd          CR LF (default) or LF.
//   shuffleRows      documents and items written out of key order.
//   emptyStyle       empty optional values as <X/> (default) or as <X></X>.
//   missingTKod      every second account, partner and recorder row has an empty TKod
//                    (1.0.1.x and 2.0.0.0; the reader then fills it from Kod).
//   overlongStrings  texts longer than their limits: journal 1 name of 25 characters,
//                    account 1 name of 60, account 3 TKod of 12, partner 1 name of 300,
//                    and every 97th item a Szoveg of 60 and a PuAzo of 25 characters.
//   specialChars     texts holding & < > " and apostrophes, written as &amp; &lt; &gt;
//                    &quot; and, for apostrophes, alternately &apos; and &#39; (the
//                    checker rejects &#39;).
//   longDecimals     amounts with six decimals (more than the four that are stored).
//   commaDecimals    amounts written with "," as the decimal separator.
//   largestAmounts   every item's Osszeg within 10 000 units of the largest amount the
//                    ledger tables hold, 922337203685477.5807, or of the smallest,
//                    -922337203685477.5808 (about one item in four, and the
//                    reversals of the others); items 100, 200, ... exactly at the largest,
//                    items 50, 150, ... at the smallest (unless they are reversals).
//                    Written with four decimals. A reversal of an item at the
//                    smallest amount, whose negation no table holds, gets the largest.
//   wrongControl     the control number of this table is one more than its row count
//                    (1.0.x Ellenorzes; 2.0.0.0 the Tartalom of the main document).
//   parameters       false leaves the Parameterek section out.
//   missingFile      2.0.0.0: the data file with this 1-based number is listed in
//                    Fajlok, with its counts, but not written.
//   closingPeriod    a thirteenth (closing) period, used by the year-end documents.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnogen {

// The table sections, in the order of the 2.0.0.0 counts.
enum class Table { Idoszakok, Szamlaszamok, Partnerek, Rogzitok, AfaKulcsok, Naplok, FkBizonylatok, FkTetelek };
inline constexpr int kTableCount = 8;
using TableCounts = std::array<std::int64_t, kTableCount>;

inline std::int64_t& At(TableCounts& counts, Table t) { return counts[static_cast<int>(t)]; }
inline std::int64_t At(const TableCounts& counts, Table t) { return counts[static_cast<int>(t)]; }

// Section name of a table in a document of the given schema version ("Naplok" is
// "FkNaplok" in 2.0.0.0).
std::string TableName(Table table, const std::string& version);
// The table named `name` (either journal name accepted); nullopt when unknown.
std::optional<Table> TableFromName(const std::string& name);

enum class Encoding { Utf8, Windows1250 };
enum class LineEnd { CrLf, Lf };
enum class EmptyStyle { SelfClosing, StartEnd };

struct Options {
  std::string version = "1.0.1.1";
  std::int64_t items = 1000;     // ledger items (Tet rows), at least 1
  Encoding encoding = Encoding::Utf8;
  LineEnd lineEnd = LineEnd::CrLf;
  int files = 2;                 // 2.0.0.0: number of data files, at least 1
  std::uint64_t seed = 1;
  int year = 2023;               // business year (1 January to 31 December)

  bool shuffleRows = false;
  EmptyStyle emptyStyle = EmptyStyle::SelfClosing;
  bool missingTKod = false;
  bool overlongStrings = false;
  bool specialChars = false;
  bool longDecimals = false;
  bool commaDecimals = false;
  bool largestAmounts = false;
  std::optional<Table> wrongControl;
  bool parameters = true;
  int missingFile = 0;           // 0: every data file is written
  bool closingPeriod = false;
};

struct DataFileSummary {
  std::string name;     // as listed in Fajlok (relative to the main document's folder)
  std::string path;     // full path
  bool written = true;  // false for the file left out by Options::missingFile
  TableCounts rows{};   // rows of this file (as listed in its Fajl entry)
};

struct Summary {
  std::vector<std::string> paths;  // files written: the main document first
  TableCounts rows{};              // rows generated per table (all data files together)
  TableCounts writtenRows{};       // rows that are actually on disk
  TableCounts declared{};          // control numbers written in the document
  std::vector<DataFileSummary> dataFiles;  // 2.0.0.0 only, in Fajlok order
  std::int64_t bytes = 0;          // bytes written, all files together
};

// Checks the options; returns an error text, empty when they are usable.
std::string ValidateOptions(const Options& options);

// Writes the document to `mainPath` (and, for 2.0.0.0, its data files beside it, named
// <stem>_adat1.xml, <stem>_adat2.xml, ...). Throws std::invalid_argument for unusable
// options and std::runtime_error when a file cannot be written.
Summary GenerateDocument(const Options& options, const std::string& mainPath);

}  // namespace varnogen
