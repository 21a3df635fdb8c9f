// Documents written by the generator, loaded through the load step: the record
// counts equal the rows the generator wrote, the count check warns exactly where
// a control number differs, and the tables hold what the edge-case knobs put in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "load_fixture.h"
#include "varnogen/generator.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"
#include "varnoxml/load_step.h"

using namespace varno;
using varnogen::Table;

namespace {

// The data page's rows (order of the count check) with their generator tables.
struct PageRow {
  // Compared with the TableName the loader returns, and shown in failure output to tell which row
  // was wrong.
  const char* tableName;
  Table table;
  // Held in UTF-8 like the other literals here; the loader's warnings pass through Cp1250ToUtf8
  // before they are compared.
  const char* warningUtf8;
};
const PageRow kRows[] = {
    {"tblFkNaplo", Table::Naplok, "Az XML-ben szereplő Főkönyvi naplók számossága nem egyezik meg a beolvasotakkal."},
    {"tblFkBiz", Table::FkBizonylatok,
     "Az XML-ben szereplő Főkönyvi bizonylatok számossága nem egyezik meg a beolvasotakkal."},
    {"tblFkTet", Table::FkTetelek, "Az XML-ben szereplő Főkönyvi tételek számossága nem egyezik meg a beolvasotakkal."},
    {"tblSzamlaszam", Table::Szamlaszamok, "Az XML-ben szereplő Számlaszámok számossága nem egyezik meg a beolvasotakkal."},
    {"tblPartner", Table::Partnerek, "Az XML-ben szereplő Partnerek számossága nem egyezik meg a beolvasotakkal."},
    {"tblIdoszak", Table::Idoszakok, "Az XML-ben szereplő Időszakok számossága nem egyezik meg a beolvasotakkal."},
    {"tblRogzito", Table::Rogzitok, "Az XML-ben szereplő Rögzítők számossága nem egyezik meg a beolvasotakkal."},
    {"tblAfaKulcs", Table::AfaKulcsok, "Az XML-ben szereplő ÁFA kulcsok számossága nem egyezik meg a beolvasotakkal."},
};

struct Case {
  const char* name;
  varnogen::Options options;
};

// Sets the common base of 400 items and 3 files first and runs knobs last, so a case can override
// any of it. The parameter is a plain function pointer, so a lambda passed here cannot capture
// anything; nullptr keeps the base as it is.
varnogen::Options Opt(const std::string& version, void (*knobs)(varnogen::Options&) = nullptr) {
  varnogen::Options o;
  o.version = version;
  o.items = 400;
  o.files = 3;
  if (knobs) knobs(o);
  return o;
}

}  // namespace

// Takes the expected values from the generator's own summary rather than from fixed numbers, so a
// new case needs only its options and not a list of counts or warnings.
TEST(GeneratedLoad, CountsAndWarningsFollowWhatWasWritten) {
  const std::vector<Case> cases = {
      {"1.0.0.0", Opt("1.0.0.0")},
      {"1.0.1.0 cp1250 lf", Opt("1.0.1.0",
                                [](varnogen::Options& o) {
                                  o.encoding = varnogen::Encoding::Windows1250;
                                  o.lineEnd = varnogen::LineEnd::Lf;
                                })},
      {"1.0.1.1 shuffled, pairs, missing TKod",
       Opt("1.0.1.1",
           [](varnogen::Options& o) {
             o.shuffleRows = true;
             o.emptyStyle = varnogen::EmptyStyle::StartEnd;
             o.missingTKod = true;
           })},
      {"1.0.1.1 overlong, special, long and comma decimals",
       Opt("1.0.1.1",
           [](varnogen::Options& o) {
             o.overlongStrings = true;
             o.specialChars = true;
             o.longDecimals = true;
             o.commaDecimals = true;
             o.parameters = false;
           })},
      {"1.0.1.1 wrong item count", Opt("1.0.1.1", [](varnogen::Options& o) { o.wrongControl = Table::FkTetelek; })},
      {"2.0.0.0", Opt("2.0.0.0", [](varnogen::Options& o) { o.closingPeriod = true; })},
      {"2.0.0.0 cp1250, shuffled, missing TKod",
       Opt("2.0.0.0",
           [](varnogen::Options& o) {
             o.encoding = varnogen::Encoding::Windows1250;
             o.shuffleRows = true;
             o.missingTKod = true;
           })},
      {"2.0.0.0 missing second file", Opt("2.0.0.0", [](varnogen::Options& o) { o.missingFile = 2; })},
      {"2.0.0.0 wrong VAT count", Opt("2.0.0.0", [](varnogen::Options& o) { o.wrongControl = Table::AfaKulcsok; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew in each pass, so a data file written by one case cannot stand in for one that a
    // later case leaves out.
    loadtest::TempDir dir;
    const auto summary = varnogen::GenerateDocument(c.options, dir / "doc.xml");
    RecordingUserInterface ui;
    Feedback fb(ui);
    const HeaderReadResult header = ReadXMLHeader(summary.paths.at(0), fb);
    // A failed ASSERT leaves the whole test function, so the cases after this one do not run; the
    // EXPECT checks below let the loop go on.
    ASSERT_TRUE(header.Ok);
    const LoadTablesResult r = LoadTables(summary.paths.at(0), header.Header, fb);
    ASSERT_TRUE(r.Ok) << ::testing::PrintToString(ui.TextsUtf8());

    const std::string& v = c.options.version;
    std::vector<std::string> wantWarnings;
    for (size_t i = 0; i < 8; ++i) {
      const bool visible = i < 6 || (i == 6 && v != "1.0.0.0") || (i == 7 && v == "2.0.0.0");
      EXPECT_EQ(r.Tables.at(i).Visible, visible) << kRows[i].tableName;
      if (!visible) continue;
      EXPECT_EQ(r.Tables[i].TableName, kRows[i].tableName);
      EXPECT_EQ(r.Tables[i].Count, varnogen::At(summary.writtenRows, kRows[i].table)) << kRows[i].tableName;
      // A warning is due exactly when the rows written differ from the number declared, whichever
      // option caused it. The texts are collected in row order, and the vector comparison below
      // checks that order too.
      if (varnogen::At(summary.writtenRows, kRows[i].table) != varnogen::At(summary.declared, kRows[i].table))
        wantWarnings.push_back(kRows[i].warningUtf8);
    }
    std::vector<std::string> gotWarnings;
    for (const auto& w : r.Warnings) gotWarnings.push_back(Cp1250ToUtf8(w));
    EXPECT_EQ(gotWarnings, wantWarnings);
    // A data file left out is named before the count warnings.
    std::vector<std::string> messages = ui.TextsUtf8();
    EXPECT_EQ(r.MissingDataFiles.size(), c.options.missingFile > 0 ? 1u : 0u);
    // The name of the missing file comes first in the messages, so it is checked and removed here;
    // what is left must match the count warnings one for one. The emptiness test keeps messages[0]
    // within bounds.
    if (c.options.missingFile > 0 && !messages.empty()) {
      // rfind with start position 0 can match only at the beginning, so this is a test for the
      // prefix.
      EXPECT_EQ(messages[0].rfind("A dokumentum ", 0), 0u) << messages[0];
      messages.erase(messages.begin());
    }
    EXPECT_EQ(messages, wantWarnings);

    // Key order whatever the document's order; TKOD never empty; texts within
    // their sizes.
    const LedgerDataModule& m = *r.Document->Ledger;
    EXPECT_EQ(m.Family(), FamilyOfVersion(v));
    MemTable& tet = *m.tblFkTet;
    const int biz = tet.FieldByName("BIZID"), tetid = tet.FieldByName("TETID");
    // Compares each position with the one before it. RowAt turns a position in key order into the
    // row number GetInteger needs. Pairs compare by BIZID first, then TETID, so (7, 3), (7, 4),
    // (8, 1) passes; equal keys pass as well.
    for (int p = 1; p < tet.RecordCount(); ++p) {
      const int a = tet.RowAt(p - 1), b = tet.RowAt(p);
      const auto ka = std::make_pair(tet.GetInteger(a, biz), tet.GetInteger(a, tetid));
      const auto kb = std::make_pair(tet.GetInteger(b, biz), tet.GetInteger(b, tetid));
      ASSERT_LE(ka, kb) << "position " << p;
    }
    // A table pointer can be null, and a table can lack the TKOD column, which FieldIndex reports
    // as a negative number; both are skipped, since FieldByName is meant for a field known to
    // exist.
    for (MemTable* t : {m.tblSzamlaszam, m.tblPartner, m.tblRogzito}) {
      if (!t || t->FieldIndex("TKOD") < 0) continue;
      const int tkod = t->FieldByName("TKOD");
      for (int row = 0; row < t->RecordCount(); ++row) ASSERT_FALSE(t->GetString(row, tkod).empty()) << t->Name();
    }
    // The limit is checked in bytes for the string fields of each table, which matters most for
    // the case with overlongStrings.
    for (MemTable* t : m.Tables()) {
      for (int f = 0; f < t->FieldCount(); ++f) {
        if (t->Field(f).type != FieldType::String) continue;
        for (int row = 0; row < t->RecordCount(); ++row) {
          ASSERT_LE(static_cast<int>(t->GetString(row, f).size()), t->Field(f).size) << t->Name();
        }
      }
    }
  }
}

// Generates the document twice with options that differ only in the encoding and compares full
// dumps of the tables. This relies on the generator writing the same rows for the same options.
TEST(GeneratedLoad, TextsArriveAsWindows1250InBothEncodings) {
  std::vector<std::string> names;
  for (auto enc : {varnogen::Encoding::Utf8, varnogen::Encoding::Windows1250}) {
    loadtest::TempDir dir;
    varnogen::Options o = Opt("1.0.1.1");
    o.encoding = enc;
    o.specialChars = true;
    const auto summary = varnogen::GenerateDocument(o, dir / "doc.xml");
    RecordingUserInterface ui;
    Feedback fb(ui);
    const HeaderReadResult header = ReadXMLHeader(summary.paths.at(0), fb);
    ASSERT_TRUE(header.Ok);
    const LoadTablesResult r = LoadTables(summary.paths.at(0), header.Header, fb);
    ASSERT_TRUE(r.Ok);
    std::string all;
    for (MemTable* t : r.Document->Ledger->Tables())
      for (const auto& line : loadtest::Dump(*t)) all += line + "\n";
    // Index 0 holds the dump from the UTF-8 document, index 1 the one from the Windows-1250
    // document.
    names.push_back(all);
  }
  // The same document in either encoding loads into the same tables.
  EXPECT_EQ(names[0], names[1]);
  // Two empty dumps would also be equal; finding a text with an accented letter shows that rows
  // were loaded and that the letter survived.
  EXPECT_NE(names[0].find("január"), std::string::npos);
}
