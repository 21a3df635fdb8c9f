// The document generator: its output is read back with libxml2, an independent XML
// parser, and compared with what the generator says it wrote.
#include "varnogen/generator.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/textutil.h"

namespace fs = std::filesystem;
using namespace varnogen;

namespace {

// Binary mode keeps carriage returns as written, which the line-end and byte-for-byte checks
// depend on. A file that cannot be opened reads as an empty string; no error is raised.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at LF and drops one CR before it, so "a\r\nb\n" gives "a" and "b". The newline that ends
// the text adds no empty last entry, which lets lines.back() be the closing root tag; empty lines
// in between are kept and would fail IsElementLine.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // A last line without a newline runs to the end of the text; start then moves past the size
    // and the loop stops.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Letters alone: a digit, a blank or an attribute makes the name invalid, and so does an empty
// string. The cast is needed because isalpha is undefined for negative char values.
bool IsName(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// Blanks, then one of <X>, </X>, <X/>, <X></X> or <X>value</X> with no markup in the value.
bool IsElementLine(std::string_view line) {
  // For an empty or all-blank line find_first_not_of gives npos; the min clips that to the line's
  // size, because removing more than the view holds is undefined. The length test below then
  // rejects the line.
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  if (line.size() < 3 || line.front() != '<' || line.back() != '>') return false;
  // The first '>' tells the forms apart: if it is also the last character the line is one tag,
  // otherwise a start tag with an end tag that must repeat its name.
  const std::size_t close = line.find('>');
  std::string_view first = line.substr(1, close - 1);
  if (close == line.size() - 1) {  // a single tag
    if (first.starts_with('/')) first.remove_prefix(1);
    if (first.ends_with('/')) first.remove_suffix(1);
    return IsName(first);
  }
  const std::string end = "</" + std::string(first) + ">";
  if (!IsName(first) || !line.ends_with(end)) return false;
  // The length cannot wrap below zero: the end tag holds a single '>', its last character, so the
  // first '>' of the line lies before the end tag begins. For the 11 characters of an empty Szt
  // pair, close is 4 and the end tag takes 6, which leaves 11 - 4 - 1 - 6 = 0 for the value.
  const std::string_view value = line.substr(close + 1, line.size() - close - 1 - end.size());
  return value.find_first_of("<>") == std::string_view::npos;
}

// An optional minus, digits, the separator and exactly `decimals` digits.
bool IsAmount(std::string_view v, char separator, std::size_t decimals) {
  // With '.' and 2 decimals, "-12.50" loses its minus, the separator is found at 2, and 5 - 2 - 1
  // = 2 decimals match. ".50" is refused because a digit must come before the separator.
  if (v.starts_with('-')) v.remove_prefix(1);
  const std::size_t sep = v.find(separator);
  if (sep == 0 || sep == std::string_view::npos || v.size() - sep - 1 != decimals) return false;
  // True for an empty view as well, so the test for sep == 0 above is what requires a whole part.
  // A second separator is caught here, as it is not a digit.
  auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return digits(v.substr(0, sep)) && digits(v.substr(sep + 1));
}

// A parsed file; values come back in UTF-8 whatever the file's encoding.
class Xml {
 public:
  // xmlReadFile gives null for a file that is missing or not well-formed, so ok() doubles as the
  // well-formedness check. NONET keeps the parser off the network, and NOBLANKS drops
  // whitespace-only text nodes such as indentation.
  explicit Xml(const std::string& path)
      : doc_(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS), xmlFreeDoc) {}
  bool ok() const { return doc_ != nullptr; }

  // Returns one text per matching node, with "" for an empty element instead of skipping it.
  // Callers that pair two result lists by index, as the reversal check does, rely on that.
  std::vector<std::string> Values(const std::string& xpath) const {
    std::vector<std::string> out;
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(xmlXPathNewContext(doc_.get()),
                                                                        xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> res(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx.get()), xmlXPathFreeObject);
    // A malformed expression, a result that is not a node set and a path without matches all come
    // back as an empty vector.
    if (!res || !res->nodesetval) return out;
    for (int i = 0; i < res->nodesetval->nodeNr; ++i) {
      xmlChar* text = xmlNodeGetContent(res->nodesetval->nodeTab[i]);
      out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      // xmlNodeGetContent hands over an allocated copy, which the caller must release once it has
      // been copied into out.
      xmlFree(text);
    }
    return out;
  }
  std::size_t Count(const std::string& xpath) const { return Values(xpath).size(); }
  // Requires exactly one match. With none or several it returns a marker text holding the count,
  // so the comparison in the test fails and its message shows how many nodes were found.
  std::string Value(const std::string& xpath) const {
    auto v = Values(xpath);
    return v.size() == 1 ? v[0] : "<" + std::to_string(v.size()) + " nodes>";
  }

 private:
  // Owns the parsed tree and frees it together with the Xml object. The deleter is a plain
  // function pointer, so it has to be passed in the constructor, and an Xml cannot be copied.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
};

// Pairs a table with the element name of its rows. The name of the enclosing section is not
// stored, because TableName gives it for a particular version.
struct Section {
  Table table;
  const char* row;
};
// CountRows and the control-number checks walk this list. A table left out keeps a count of 0 in
// CountRows, and the comparison with the summary then fails as soon as that table has rows.
constexpr Section kSections[] = {
    {Table::Idoszakok, "Idoszak"}, {Table::Szamlaszamok, "Szamlaszam"}, {Table::Partnerek, "Partner"},
    {Table::Rogzitok, "Rogzito"},   {Table::AfaKulcsok, "AfaKulcs"},     {Table::Naplok, "Naplo"},
    {Table::FkBizonylatok, "Biz"},  {Table::FkTetelek, "Tet"},
};

class GeneratorTest : public ::testing::Test {
 protected:
  // Each test gets a directory named after it, emptied first, so files of an earlier run cannot
  // satisfy or upset the existence checks. Nothing removes it afterwards, so the output of a
  // failed test can be inspected.
  void SetUp() override {
    dir_ = fs::path(VARNO_BINARY_DIR) / "tests_tmp" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

Options Small(const std::string& version, std::int64_t items = 300) {
  Options o;
  o.version = version;
  o.items = items;
  o.files = 3;
  return o;
}

// Row counts of the table sections in one parsed file.
TableCounts CountRows(const Xml& x, const std::string& version) {
  TableCounts c{};
  for (const auto& s : kSections)
    c[static_cast<int>(s.table)] = static_cast<std::int64_t>(
        x.Count("/Adatok/" + TableName(s.table, version) + "/" + s.row));
  return c;
}

TEST_F(GeneratorTest, EveryVersionIsWellFormedWithMatchingControlNumbers) {
  for (const std::string version : {"1.0.0.0", "1.0.1.0", "1.0.1.1", "2.0.0.0"}) {
    for (Encoding enc : {Encoding::Utf8, Encoding::Windows1250}) {
      SCOPED_TRACE(version + (enc == Encoding::Utf8 ? " UTF-8" : " Windows-1250"));
      Options o = Small(version);
      o.encoding = enc;
      const std::string main = PathOf("doc.xml");
      const Summary s = GenerateDocument(o, main);
      // The declared control numbers equal the real row counts as long as wrongControl is not set.
      EXPECT_EQ(s.rows, s.declared);
      EXPECT_EQ(At(s.rows, Table::FkTetelek), 300);

      Xml x(main);
      ASSERT_TRUE(x.ok());
      EXPECT_EQ(x.Value("/Adatok/XMLAdatok/Verzio"), version);
      // The accented letter tests the decoding: the parser returns UTF-8 for both encodings, so
      // one literal serves for both.
      EXPECT_EQ(x.Value("/Adatok/Cegadatok/PenzEgyseg"), "MNB alapegység");

      if (version != "2.0.0.0") {
        ASSERT_EQ(s.paths.size(), 1u);
        EXPECT_EQ(CountRows(x, version), s.rows);
        for (const auto& sec : kSections) {
          const std::string name = TableName(sec.table, version);
          const bool hasControl = sec.table != Table::AfaKulcsok && (version != "1.0.0.0" || sec.table != Table::Rogzitok);
          EXPECT_EQ(x.Count("/Adatok/Ellenorzes/" + name), hasControl ? 1u : 0u) << name;
          if (hasControl) {
            EXPECT_EQ(x.Value("/Adatok/Ellenorzes/" + name), std::to_string(At(s.rows, sec.table))) << name;
          }
        }
        continue;
      }

      // 2.0.0.0: per-file counts equal the rows of each data file; totals equal their sums.
      ASSERT_EQ(s.paths.size(), 4u);
      // The four paths are the main document and three data files; the number in the document
      // counts the data files alone.
      EXPECT_EQ(x.Value("/Adatok/XMLAdatok/FajlokSzama"), "3");
      const auto names = x.Values("/Adatok/Fajlok/Fajl/Nev");
      ASSERT_EQ(names.size(), 3u);
      TableCounts sum{};
      for (std::size_t f = 0; f < names.size(); ++f) {
        // The list holds bare file names, which are looked up in the directory of the main
        // document.
        Xml data(PathOf(names[f]));
        ASSERT_TRUE(data.ok()) << names[f];
        const TableCounts rows = CountRows(data, version);
        EXPECT_EQ(rows, s.dataFiles[f].rows);
        for (const auto& sec : kSections) {
          const std::string name = TableName(sec.table, version);
          // XPath positions start at 1, so f = 0 reads Fajl[1]. The list in the document and
          // s.dataFiles must be in the same order.
          EXPECT_EQ(x.Value("/Adatok/Fajlok/Fajl[" + std::to_string(f + 1) + "]/Tartalom/" + name),
                    std::to_string(At(rows, sec.table)));
          // The sum is built from the rows found by the parser, not from the summary, so both the
          // summary and the declared totals are checked against the files themselves.
          At(sum, sec.table) += At(rows, sec.table);
        }
      }
      EXPECT_EQ(sum, s.rows);
      for (const auto& sec : kSections) {
        const std::string name = TableName(sec.table, version);
        EXPECT_EQ(x.Value("/Adatok/XMLAdatok/Tartalom/" + name), std::to_string(At(sum, sec.table)));
      }
      // Items are spread over the files, each file's part a section of its own.
      for (const auto& df : s.dataFiles) EXPECT_GT(At(df.rows, Table::FkTetelek), 0);
    }
  }
}

// Every key unique, every reference resolved, also with the rows out of order.
TEST_F(GeneratorTest, KeysAreUniqueAndReferencesResolve) {
  // One version written as a single file and one split over several.
  for (const std::string version : {"1.0.1.1", "2.0.0.0"}) {
    SCOPED_TRACE(version);
    Options o = Small(version, 2000);
    o.shuffleRows = true;
    const Summary s = GenerateDocument(o, PathOf("doc.xml"));

    // Values of all files are pooled before anything is checked, so a reference may point to a key
    // in another file, and a key repeated across two files is still noticed.
    std::map<std::string, std::vector<std::string>> values;  // xpath tail -> values, all files
    for (const auto& path : s.paths) {
      Xml x(path);
      ASSERT_TRUE(x.ok()) << path;
      // Every tail used by keys() or refs() below must be in this list. An unlisted one yields an
      // empty vector, which keys() reports but refs() passes without checking anything. The
      // wildcard accepts the journals under any section name.
      for (const char* tail : {"*/Naplo/Kod", "Idoszakok/Idoszak/Kod", "Szamlaszamok/Szamlaszam/Kod",
                               "Partnerek/Partner/Kod", "Rogzitok/Rogzito/Kod", "AfaKulcsok/AfaKulcs/Kod",
                               "FkBizonylatok/Biz/BizID", "FkBizonylatok/Biz/Naplo", "FkBizonylatok/Biz/Idoszak",
                               "FkTetelek/Tet/TetID", "FkTetelek/Tet/BizID", "FkTetelek/Tet/Tartozik",
                               "FkTetelek/Tet/Kovetel", "FkTetelek/Tet/Partner", "FkTetelek/Tet/Rogzito",
                               "FkTetelek/Tet/AfaKulcs", "FkTetelek/Tet/SztTetID"}) {
        auto v = x.Values(std::string("/Adatok/") + tail);
        auto& all = values[tail];
        all.insert(all.end(), v.begin(), v.end());
      }
    }
    // A set smaller than its vector means a repeated key: 1, 2, 2 gives 2 against 3. The emptiness
    // check keeps the uniqueness check from passing on a table that was not found.
    auto keys = [&](const char* tail) {
      const auto& v = values[tail];
      std::set<std::string> set(v.begin(), v.end());
      EXPECT_EQ(set.size(), v.size()) << "repeated key in " << tail;
      EXPECT_FALSE(set.empty()) << tail;
      return set;
    };
    // The flag lets an item leave the reference blank, as it may for the partner and the VAT rate;
    // a blank in any other reference is a failure.
    auto refs = [&](const char* tail, const std::set<std::string>& target, bool mayBeEmpty) {
      for (const auto& v : values[tail]) {
        if (v.empty() && mayBeEmpty) continue;
        EXPECT_TRUE(target.count(v)) << tail << " = '" << v << "'";
      }
    };
    const auto journals = keys("*/Naplo/Kod"), periods = keys("Idoszakok/Idoszak/Kod"),
               accounts = keys("Szamlaszamok/Szamlaszam/Kod"), partners = keys("Partnerek/Partner/Kod"),
               recorders = keys("Rogzitok/Rogzito/Kod"), docs = keys("FkBizonylatok/Biz/BizID"),
               items = keys("FkTetelek/Tet/TetID");
    refs("FkBizonylatok/Biz/Naplo", journals, false);
    refs("FkBizonylatok/Biz/Idoszak", periods, false);
    refs("FkTetelek/Tet/BizID", docs, false);
    refs("FkTetelek/Tet/Tartozik", accounts, false);
    refs("FkTetelek/Tet/Kovetel", accounts, false);
    refs("FkTetelek/Tet/Partner", partners, true);
    refs("FkTetelek/Tet/Rogzito", recorders, false);
    // keys() would report an empty rate table as a failure, so it is called for this version
    // alone.
    if (version == "2.0.0.0") refs("FkTetelek/Tet/AfaKulcs", keys("AfaKulcsok/AfaKulcs/Kod"), true);

    // Reversals name an earlier item.
    const auto& tetIds = values["FkTetelek/Tet/TetID"];
    // Entry i of both lists belongs to the same item, since both are read file by file in the same
    // order and an empty SztTetID still takes a place.
    const auto& reversed = values["FkTetelek/Tet/SztTetID"];
    int reversals = 0;
    for (std::size_t i = 0; i < reversed.size(); ++i) {
      if (reversed[i].empty()) continue;
      ++reversals;
      EXPECT_TRUE(items.count(reversed[i]));
      // Compared as numbers, because as text "10" sorts before "9".
      EXPECT_LT(std::stoi(reversed[i]), std::stoi(tetIds[i]));
    }
    // Without a single reversal the loop above would have checked nothing.
    EXPECT_GT(reversals, 0);
    // Shuffled: the items are not in key order.
    EXPECT_FALSE(std::is_sorted(tetIds.begin(), tetIds.end(),
                                [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));
  }
}

TEST_F(GeneratorTest, LineLayoutIsOneElementPerLine) {
  for (LineEnd eol : {LineEnd::CrLf, LineEnd::Lf}) {
    // Line end and empty style are varied independently, which gives four documents.
    for (EmptyStyle empty : {EmptyStyle::SelfClosing, EmptyStyle::StartEnd}) {
      Options o = Small("1.0.1.1", 100);
      o.lineEnd = eol;
      o.emptyStyle = empty;
      const std::string path = PathOf("doc.xml");
      GenerateDocument(o, path);
      const std::string bytes = ReadBytes(path);
      std::size_t lf = 0, crlf = 0;
      // Sorts each LF by the byte before it: "a\r\nb\n" adds one to crlf and one to lf. The test
      // for i > 0 keeps a leading LF from reading before the start.
      for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') (i > 0 && bytes[i - 1] == '\r' ? crlf : lf)++;
      if (eol == LineEnd::CrLf) {
        EXPECT_EQ(lf, 0u);
      } else {
        EXPECT_EQ(crlf, 0u);
      }
      // Also catches a lone CR in an LF document, which the crlf counter does not see.
      EXPECT_EQ(bytes.find('\r') != std::string::npos, eol == LineEnd::CrLf);
      // Checked on the raw bytes because Lines() gives the same result with or without the final
      // newline.
      ASSERT_EQ(bytes.back(), '\n');

      const auto lines = Lines(bytes);
      EXPECT_EQ(lines[0], R"(<?xml version="1.0" encoding="UTF-8"?>)");
      EXPECT_EQ(lines[1],
                R"(<Adatok xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)");
      EXPECT_EQ(lines.back(), "</Adatok>");
      // The first two lines and the last are compared literally above. The root's start tag has to
      // be left out here, because its attributes are not accepted by IsElementLine.
      for (std::size_t i = 2; i + 1 < lines.size(); ++i)
        ASSERT_TRUE(IsElementLine(lines[i])) << "line " << i + 1 << ": " << lines[i];
      // Szt serves as the probe: some item must leave it empty, and just one of the two spellings
      // may occur in a document.
      const bool selfClosing = bytes.find("<Szt/>") != std::string::npos;
      const bool pair = bytes.find("<Szt></Szt>") != std::string::npos;
      EXPECT_EQ(selfClosing, empty == EmptyStyle::SelfClosing);
      EXPECT_EQ(pair, empty == EmptyStyle::StartEnd);
    }
  }
}

// The Windows-1250 file is the UTF-8 file re-encoded, declaration aside; 2.0.0.0 data
// files too.
TEST_F(GeneratorTest, Windows1250IsTheSameTextReencoded) {
  Options o = Small("2.0.0.0", 200);
  o.files = 2;
  o.specialChars = true;
  const Summary utf = GenerateDocument(o, PathOf("u.xml"));
  o.encoding = Encoding::Windows1250;
  const Summary win = GenerateDocument(o, PathOf("w.xml"));
  ASSERT_EQ(utf.paths.size(), win.paths.size());
  for (std::size_t i = 0; i < utf.paths.size(); ++i) {
    const std::string u = ReadBytes(utf.paths[i]);
    const std::string w = ReadBytes(win.paths[i]);
    // The cut is made at the LF, so the declaration keeps its CR, as the expected strings show,
    // and the body starts with the LF.
    const std::size_t uBody = u.find('\n'), wBody = w.find('\n');
    EXPECT_EQ(u.substr(0, uBody), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r");
    EXPECT_EQ(w.substr(0, wBody), "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r");
    std::string expected = varno::Utf8ToCp1250(u.substr(uBody));
    // The main document lists its data files, whose names follow its own: u_adat1.xml against
    // w_adat1.xml. That difference is expected and is evened out in the first file alone.
    if (i == 0) expected = varno::ReplaceAll(expected, "u_adat", "w_adat");
    EXPECT_TRUE(w.substr(wBody) == expected) << win.paths[i];
  }
  // The comparison above would also hold for plain ASCII text, so this proves that a letter
  // encoded differently is really there. The byte F5 does not occur in valid UTF-8, so it must
  // come from the Windows-1250 file.
  const std::string data = ReadBytes(utf.paths[1]) + ReadBytes(win.paths[1]);
  EXPECT_NE(data.find("\xC5\x91"), std::string::npos);  // ő in UTF-8
  EXPECT_NE(data.find('\xF5'), std::string::npos);      // ő in Windows-1250
}

TEST_F(GeneratorTest, SameSeedGivesSameBytes) {
  Options o = Small("1.0.1.1", 500);
  o.shuffleRows = true;
  GenerateDocument(o, PathOf("a.xml"));
  GenerateDocument(o, PathOf("b.xml"));
  o.seed = 2;
  GenerateDocument(o, PathOf("c.xml"));
  EXPECT_TRUE(ReadBytes(PathOf("a.xml")) == ReadBytes(PathOf("b.xml")));
  EXPECT_FALSE(ReadBytes(PathOf("a.xml")) == ReadBytes(PathOf("c.xml")));
}

// Each knob shows in the written document, which stays well-formed XML.
TEST_F(GeneratorTest, KnobsShowInTheDocument) {
  // Both members are plain function pointers, so the lambdas cannot capture and get everything
  // through their parameters. The raw bytes are passed along for what the parser hides, such as
  // how a character was escaped.
  struct Case {
    const char* name;
    void (*set)(Options&);
    void (*check)(const Summary&, const Xml&, const std::string& bytes);
  };
  const Case cases[] = {
      {"wrong control", [](Options& o) { o.wrongControl = Table::FkTetelek; },
       [](const Summary& s, const Xml& x, const std::string&) {
         // With 300 items the document declares 301 while 300 rows are written: the knob changes
         // the number, not the data.
         EXPECT_EQ(At(s.declared, Table::FkTetelek), At(s.rows, Table::FkTetelek) + 1);
         EXPECT_EQ(x.Value("/Adatok/Ellenorzes/FkTetelek"), std::to_string(At(s.rows, Table::FkTetelek) + 1));
         EXPECT_EQ(x.Count("/Adatok/FkTetelek/Tet"), static_cast<std::size_t>(At(s.rows, Table::FkTetelek)));
       }},
      {"no parameters", [](Options& o) { o.parameters = false; },
       [](const Summary&, const Xml& x, const std::string&) { EXPECT_EQ(x.Count("/Adatok/Parameterek"), 0u); }},
      {"missing tkod", [](Options& o) { o.missingTKod = true; },
       [](const Summary&, const Xml& x, const std::string&) {
         // Half of the codes, rounded down, are blank: 3 of 7. The TKod element itself stays in
         // the row, since a missing one would not appear in v.
         for (const char* t : {"Szamlaszamok/Szamlaszam", "Partnerek/Partner", "Rogzitok/Rogzito"}) {
           const auto v = x.Values(std::string("/Adatok/") + t + "/TKod");
           EXPECT_EQ(std::count(v.begin(), v.end(), ""), static_cast<long>(v.size() / 2)) << t;
         }
       }},
      {"overlong", [](Options& o) { o.overlongStrings = true; },
       [](const Summary&, const Xml& x, const std::string&) {
         EXPECT_EQ(x.Value("/Adatok/Naplok/Naplo[1]/Nev"), "Vegyes könyvelési tételek");  // 25 characters
         // Measured in Windows-1250, where a character is one byte; in UTF-8 each accented letter
         // would count twice.
         EXPECT_EQ(varno::Utf8ToCp1250(x.Value("/Adatok/Partnerek/Partner[1]/Nev")).size(), 300u);
         EXPECT_EQ(x.Value("/Adatok/Szamlaszamok/Szamlaszam[3]/TKod").size(), 12u);
         const auto puAzo = x.Values("/Adatok/FkTetelek/Tet/PuAzo");
         EXPECT_TRUE(std::any_of(puAzo.begin(), puAzo.end(), [](const std::string& v) { return v.size() == 25; }));
       }},
      {"special characters", [](Options& o) { o.specialChars = true; },
       [](const Summary&, const Xml& x, const std::string& bytes) {
         // Searched in the raw bytes because the parser resolves these. The apostrophe must occur
         // in both of its spellings; the text check below shows that they read back as the
         // intended characters.
         for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#39;"})
           EXPECT_NE(bytes.find(e), std::string::npos) << e;
         const auto texts = x.Values("/Adatok/FkTetelek/Tet/Szoveg");
         EXPECT_NE(std::find(texts.begin(), texts.end(), "Javítás: a<b & c>d \"idézet\" 'x'"), texts.end());
       }},
      {"long decimals", [](Options& o) { o.longDecimals = true; },
       [](const Summary&, const Xml& x, const std::string&) {
         for (const auto& v : x.Values("/Adatok/FkTetelek/Tet/Osszeg"))
           EXPECT_TRUE(IsAmount(v, '.', 6)) << v;
       }},
      {"comma decimals", [](Options& o) { o.commaDecimals = true; },
       [](const Summary&, const Xml& x, const std::string&) {
         for (const auto& v : x.Values("/Adatok/FkTetelek/Tet/Osszeg"))
           EXPECT_TRUE(IsAmount(v, ',', 2)) << v;
       }},
      {"largest amounts", [](Options& o) { o.largestAmounts = true; },
       [](const Summary&, const Xml& x, const std::string&) {
         // Within 10 000 units of either limit, both limits themselves among them.
         const auto v = x.Values("/Adatok/FkTetelek/Tet/Osszeg");
         for (const auto& a : v) {
           EXPECT_TRUE(IsAmount(a, '.', 4)) << a;
           // Two prefixes are needed per sign because 10 000 below the limit the eleventh digit
           // changes: 922337203685477 - 10000 = 922337203675477.
           EXPECT_TRUE(a.starts_with("92233720367") || a.starts_with("92233720368") ||
                       a.starts_with("-92233720367") || a.starts_with("-92233720368")) << a;
           // Fixes the whole part at 15 digits, so that together with the prefix the size of the
           // amount is settled; a minus shifts the point by one.
           EXPECT_EQ(a.find('.'), a.starts_with('-') ? 16u : 15u) << a;
         }
         EXPECT_NE(std::find(v.begin(), v.end(), "922337203685477.5807"), v.end());
         EXPECT_NE(std::find(v.begin(), v.end(), "-922337203685477.5808"), v.end());
       }},
      {"closing period", [](Options& o) { o.closingPeriod = true; },
       [](const Summary&, const Xml& x, const std::string&) {
         EXPECT_EQ(x.Count("/Adatok/Idoszakok/Idoszak"), 13u);
         // XPath compares the period as a number here. At least one document has to be booked in
         // the thirteenth period, not just the period listed.
         EXPECT_GT(x.Count("/Adatok/FkBizonylatok/Biz[Idoszak=13]"), 0u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh options, so knobs do not add up, and the same file name is
    // reused from case to case.
    Options o = Small("1.0.1.1");
    c.set(o);
    const std::string path = PathOf("doc.xml");
    const Summary s = GenerateDocument(o, path);
    Xml x(path);
    ASSERT_TRUE(x.ok());
    c.check(s, x, ReadBytes(path));
  }
}

TEST_F(GeneratorTest, MissingDataFileIsListedButNotWritten) {
  Options o = Small("2.0.0.0");
  // Counted from 1, so file 2 is dataFiles[1] in the summary and Fajl[2] in the document.
  o.missingFile = 2;
  const Summary s = GenerateDocument(o, PathOf("doc.xml"));
  ASSERT_EQ(s.dataFiles.size(), 3u);
  EXPECT_FALSE(s.dataFiles[1].written);
  EXPECT_FALSE(fs::exists(s.dataFiles[1].path));
  EXPECT_TRUE(fs::exists(s.dataFiles[0].path));
  EXPECT_TRUE(fs::exists(s.dataFiles[2].path));
  Xml x(PathOf("doc.xml"));
  EXPECT_EQ(x.Value("/Adatok/Fajlok/Fajl[2]/Nev"), "doc_adat2.xml");
  // The rows of the unwritten file stay in s.rows, as the document still declares them, and are
  // absent from writtenRows. If that file had 100 of the 300 items, writtenRows would hold 200.
  EXPECT_EQ(At(s.writtenRows, Table::FkTetelek),
            At(s.rows, Table::FkTetelek) - At(s.dataFiles[1].rows, Table::FkTetelek));
}

TEST_F(GeneratorTest, UnusableOptionsAreRefused) {
  const std::vector<std::pair<const char*, void (*)(Options&)>> bad = {
      {"version", [](Options& o) { o.version = "1.0.2.0"; }},
      {"items", [](Options& o) { o.items = 0; }},
      {"files", [](Options& o) { o.version = "2.0.0.0"; o.files = 0; }},
      {"missing file of 1.0.x", [](Options& o) { o.missingFile = 1; }},
      {"missing file beyond the list", [](Options& o) { o.version = "2.0.0.0"; o.missingFile = 3; }},
      {"VAT rates in 1.0.x", [](Options& o) { o.wrongControl = Table::AfaKulcsok; }},
  };
  for (const auto& [name, set] : bad) {
    Options o = Small("1.0.1.1");
    // Set before the case is applied, so that a case can override it. With two files, missing file
    // 3 lies beyond the list; with the three from Small() it would be a usable value.
    o.files = 2;
    set(o);
    // Both ways in must agree: ValidateOptions reports a problem and GenerateDocument throws for
    // the same options.
    EXPECT_FALSE(ValidateOptions(o).empty()) << name;
    EXPECT_THROW(GenerateDocument(o, PathOf("doc.xml")), std::invalid_argument) << name;
  }
  // The directory was empty at the start, so this shows that none of the refused calls got as far
  // as creating the document.
  EXPECT_FALSE(fs::exists(PathOf("doc.xml")));
}

}  // namespace

namespace {

// The committed samples are what the generator writes today (samples/README.md has
// the commands): regenerate them after changing the generator.
TEST_F(GeneratorTest, CommittedSamplesAreCurrent) {
  struct Sample {
    const char* file;
    const char* version;
    int items;
    Encoding encoding;
  };
  const Sample samples[] = {
      {"minta_1000.xml", "1.0.0.0", 40, Encoding::Utf8},
      {"minta_1010.xml", "1.0.1.0", 40, Encoding::Utf8},
      {"minta_1011.xml", "1.0.1.1", 40, Encoding::Utf8},
      {"minta_2000.xml", "2.0.0.0", 48, Encoding::Utf8},
      {"minta_1011_win1250.xml", "1.0.1.1", 40, Encoding::Windows1250},
  };
  for (const auto& sample : samples) {
    // Starts from the defaults instead of Small(), so changing a default in Options can make the
    // samples outdated too.
    Options o;
    o.version = sample.version;
    o.items = sample.items;
    o.encoding = sample.encoding;
    const Summary s = GenerateDocument(o, PathOf(sample.file));
    for (const auto& path : s.paths) {
      const fs::path committed = fs::path(VARNO_SOURCE_DIR) / "samples" / fs::path(path).filename();
      // Compares bytes, so line ends count: a checkout that converts the CRLF of the samples makes
      // this fail.
      EXPECT_TRUE(ReadBytes(path) == ReadBytes(committed.string())) << committed;
    }
  }
}

}  // namespace
