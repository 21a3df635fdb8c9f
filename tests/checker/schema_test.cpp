// Our XML Schemas of every version and the choice among them: every sample and
// every generated document is valid against the schema of its version and
// against no other; damaged documents are invalid at the line of the damage.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "checker/schema_choice.h"
#include "checker/schema_validation.h"
#include "checker_fixture.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "varnogen/generator.h"

using namespace varno;
using namespace varno::checker;
using namespace varno::checker::test;
using varno::testdoc::DataFile;
using varno::testdoc::Ledger;
using varno::testdoc::LedgerDocument;
using varno::testdoc::LedgerOptions;

namespace {

// Both folders end with a slash because Validate and the path checks below simply append a file
// name. The schemas come from the source tree here, so these tests judge the files being edited
// and not the copies beside the programs.
const std::string kSchemas = VARNO_SOURCE_DIR "/src/checker/";
const std::string kSamples = VARNO_SOURCE_DIR "/samples/";
// The schemas a document is tried against in the cross-check of the samples. A new schema has to
// be added here, or the samples are never shown to be invalid against it.
const char* const kAllSchemas[] = {kSchema1000, kSchema1010, kSchema2000, kSchema2000DataFile};

// The 1-based number of the first line of the file that contains `part`; 0 when none does.
int64_t LineOf(const std::string& path, const std::string& part) {
  // Lines are split at LF, so a CR stays at the end of its line; that disturbs neither the search
  // nor the count. The comparison is byte for byte, so accented text is found only in a file with
  // the same encoding as this source.
  std::ifstream in(path, std::ios::binary);
  int64_t n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.find(part) != std::string::npos) return n;
  }
  return 0;
}

// A table section (its start line alone, not a control number of the same
// name) removed, or moved before the line `before`.
void EraseSection(Doc& d, const std::string& name) {
  const int at = d.Index("<" + name + ">");
  // Both the start and the end line go: with the start at index 10 and the end at 14, 14 - 10 + 1
  // = 5 lines are erased.
  d.Erase(at, d.Index("</" + name + ">") - at + 1);
}
void MoveSection(Doc& d, const std::string& name, const std::string& before) {
  const int at = d.Index("<" + name + ">");
  // One past the closing line, so that end - at is the length of the block.
  const int end = d.Index("</" + name + ">") + 1;
  // Copied before the erase, which removes the lines from the document.
  std::vector<std::string> block(d.lines.begin() + at, d.lines.begin() + end);
  d.Erase(at, end - at);
  // Looked up only after the erase, since lines behind the block move up by its length: a target
  // at index 30 behind a block of 5 lines is now at 25. An index taken earlier would put the block
  // in the wrong place.
  const int to = d.Index(before);
  d.lines.insert(d.lines.begin() + to, block.begin(), block.end());
}

LedgerOptions Version2000() {
  LedgerOptions o;
  o.version = "2.0.0.0";
  return o;
}

// Gives each test its own user interface and temporary folder. ui has to be declared before fb,
// because members are initialised in the order of declaration and fb is built on ui.
class Schemas : public ::testing::Test {
 protected:
  RecordingUserInterface ui;
  Feedback fb{ui};
  TempDir dir;

  // The test names the schema itself and nothing is chosen from the file, which lets a document be
  // held against a schema that is not its own.
  SchemaVerdict Validate(const std::string& path, const std::string& schema) {
    return ValidateWithSchema(path, kSchemas + schema, fb);
  }
  // Every call writes the same doc.xml, so a text replaces the one before it.
  SchemaVerdict ValidateText(const std::string& bytes, const std::string& schema) {
    return Validate(dir.Write("doc.xml", bytes), schema);
  }
  // The counterpart of Validate: the schema follows from the file's own version, and a main
  // document brings a further verdict for each data file it lists.
  std::vector<FileVerdict> ByVersion(const std::string& path) { return ValidateByVersion(path, kSchemas, fb); }
  // The verdicts, each "file: first error's line and reason" unless it is valid.
  static std::string Failures(const std::vector<FileVerdict>& verdicts) {
    // Stays empty when every verdict is valid, but also when there are no verdicts at all. Callers
    // therefore check the number of verdicts as well.
    std::string out;
    for (const auto& v : verdicts)
      if (!v.verdict.valid)
        out += v.path + ": " + std::to_string(v.verdict.line) + " " + Cp1250ToUtf8(v.verdict.reason) + "\n";
    return out;
  }
};

// The one test here that looks into the build folder. It only opens the files, and it covers
// Varno_Tipusok.xsd too, which kAllSchemas leaves out because no document is validated against it
// directly.
TEST_F(Schemas, AreCopiedNextToThePrograms) {
  for (const char* name : {kSchema1000, kSchema1010, kSchema2000, kSchema2000DataFile, "Varno_Tipusok.xsd"})
    EXPECT_TRUE(std::ifstream(std::string(VARNO_BINARY_DIR "/") + name).good()) << name;
}

// Each sample against the schema of its version, chosen from the file; against
// each other schema it is invalid where the two kinds part: the version of a
// document (line 4), the first section otherwise (line 3).
TEST_F(Schemas, SamplesAreValidAgainstTheSchemaOfTheirVersionOnly) {
  const struct {
    const char* file;
    VarnoFileKind kind;
    const char* schema;
  } samples[] = {
      {"minta_1000.xml", VarnoFileKind::Document, kSchema1000},
      {"minta_1010.xml", VarnoFileKind::Document, kSchema1010},
      {"minta_1011.xml", VarnoFileKind::Document, kSchema1010},
      {"minta_1011_win1250.xml", VarnoFileKind::Document, kSchema1010},
      {"minta_2000.xml", VarnoFileKind::Document, kSchema2000},
      {"minta_2000_adat1.xml", VarnoFileKind::DataFile, kSchema2000DataFile},
      {"minta_2000_adat2.xml", VarnoFileKind::DataFile, kSchema2000DataFile},
  };
  for (const auto& s : samples) {
    SCOPED_TRACE(s.file);
    const std::string path = kSamples + s.file;
    // Checked apart from the validation below, so that a wrong choice shows up as such and not
    // merely as an invalid sample.
    const SchemaChoice choice = ChooseSchema(path, fb);
    EXPECT_EQ(choice.kind, s.kind);
    EXPECT_EQ(choice.schema, s.schema);
    const std::vector<FileVerdict> verdicts = ByVersion(path);
    EXPECT_EQ(Failures(verdicts), "");
    EXPECT_EQ(verdicts.size(), std::string(s.file) == "minta_2000.xml" ? 3u : 1u);
    for (const char* other : kAllSchemas) {
      // Compared as strings, since comparing two const char* would compare addresses and not
      // names.
      if (std::string(other) == s.schema) continue;
      SCOPED_TRACE(other);
      const SchemaVerdict v = Validate(path, other);
      EXPECT_FALSE(v.valid);
      const bool documents = s.kind == VarnoFileKind::Document && std::string(other) != kSchema2000DataFile;
      EXPECT_EQ(v.line, documents ? 4 : 3) << Cp1250ToUtf8(v.reason);
    }
  }
  // Pins the order of the verdicts: the main document first, then the data files in the order of
  // their numbers, each with the data file schema.
  const std::vector<FileVerdict> main = ByVersion(kSamples + "minta_2000.xml");
  ASSERT_EQ(main.size(), 3u);
  EXPECT_EQ(main[1].path, kSamples + "minta_2000_adat1.xml");
  EXPECT_EQ(main[2].path, kSamples + "minta_2000_adat2.xml");
  EXPECT_EQ(main[2].schemaPath, kSchemas + kSchema2000DataFile);
}

// Documents of every version written by the generator with each of its options
// (and with all that go together at once): all valid, data files included.
TEST_F(Schemas, GeneratedDocumentsOfEveryOptionAreValid) {
  using varnogen::Options;
  // Each entry changes a fresh set of options, so effects don't add up from one entry to the next.
  // The 15 entries and four versions make 60 documents. A wrong control number must stay valid
  // here: comparing it with the real record count is the work of the Checker, not of the schema.
  // The over-long option is missing because its documents are invalid; it has a test of its own
  // below.
  const std::vector<std::pair<const char*, std::function<void(Options&)>>> knobs = {
      {"defaults", [](Options&) {}},
      {"windows-1250, LF", [](Options& o) { o.encoding = varnogen::Encoding::Windows1250; o.lineEnd = varnogen::LineEnd::Lf; }},
      {"shuffled", [](Options& o) { o.shuffleRows = true; }},
      {"<X></X>", [](Options& o) { o.emptyStyle = varnogen::EmptyStyle::StartEnd; }},
      {"no TKod", [](Options& o) { o.missingTKod = true; }},
      {"special characters", [](Options& o) { o.specialChars = true; }},
      {"long decimals", [](Options& o) { o.longDecimals = true; }},
      {"comma decimals", [](Options& o) { o.commaDecimals = true; }},
      {"wrong control number", [](Options& o) { o.wrongControl = varnogen::Table::FkTetelek; }},
      {"no Parameterek", [](Options& o) { o.parameters = false; }},
      {"closing period", [](Options& o) { o.closingPeriod = true; }},
      {"one data file", [](Options& o) { o.files = 1; }},
      {"three data files", [](Options& o) { o.files = 3; }},
      {"leap year, other seed", [](Options& o) { o.year = 2024; o.seed = 9; }},
      {"all at once",
       [](Options& o) {
         // Combines what can hold in one document. The long decimals are left out beside the comma
         // decimals, and the wrong control number is moved to another table than in the single
         // entry.
         o.encoding = varnogen::Encoding::Windows1250;
         o.shuffleRows = true;
         o.emptyStyle = varnogen::EmptyStyle::StartEnd;
         o.missingTKod = o.specialChars = o.commaDecimals = o.closingPeriod = true;
         o.parameters = false;
         o.wrongControl = varnogen::Table::Partnerek;
         o.files = 3;
       }},
  };
  for (const std::string version : {"1.0.0.0", "1.0.1.0", "1.0.1.1", "2.0.0.0"}) {
    for (const auto& [name, knob] : knobs) {
      SCOPED_TRACE(version + ", " + name);
      Options o;
      o.version = version;
      o.items = 300;
      // Applied last, so an entry may override anything set before it.
      knob(o);
      const std::string path = dir / (version + ".xml");
      const varnogen::Summary written = varnogen::GenerateDocument(o, path);
      const std::vector<FileVerdict> verdicts = ByVersion(path);
      EXPECT_EQ(Failures(verdicts), "");
      // Failures cannot notice a data file that got no verdict, so the count is held against the
      // files the generator says it wrote.
      EXPECT_EQ(verdicts.size(), written.paths.size());
    }
  }
}

// Texts longer than their limits (the generator's over-long option): invalid at
// the first of them.
TEST_F(Schemas, OverlongTextsAreInvalidAtTheFirstOne) {
  for (const std::string version : {"1.0.0.0", "1.0.1.1", "2.0.0.0"}) {
    SCOPED_TRACE(version);
    varnogen::Options o;
    o.version = version;
    o.items = 200;
    o.overlongStrings = true;
    const std::string path = dir / "hosszu.xml";
    varnogen::GenerateDocument(o, path);
    const std::vector<FileVerdict> verdicts = ByVersion(path);
    if (version != "2.0.0.0") {
      ASSERT_EQ(verdicts.size(), 1u);
      EXPECT_FALSE(verdicts[0].verdict.valid);
      // The expected line is searched for in the generated file, so the test doesn't depend on how
      // many lines the generator puts before it. LineOf stops at the first match, which is the
      // error the verdict has to name even if later texts are too long as well.
      EXPECT_EQ(verdicts[0].verdict.line, LineOf(path, "Vegyes könyvelési tételek"));  // journal 1, 25 characters
      continue;
    }
    // The main document has no text the option makes long; the accounts and
    // the partners lie in the two data files.
    ASSERT_EQ(verdicts.size(), 3u);
    EXPECT_TRUE(verdicts[0].verdict.valid);
    // Line numbers start anew in each file, so each expectation is searched for in the data file
    // the verdict belongs to.
    EXPECT_EQ(verdicts[1].verdict.line, LineOf(verdicts[1].path, "hosszú megnevezés"));
    EXPECT_EQ(verdicts[2].verdict.line, LineOf(verdicts[2].path, "nagyon hosszú cégnév"));
    // Fails if either of the two is valid.
    EXPECT_FALSE(verdicts[1].verdict.valid || verdicts[2].verdict.valid);
  }
}

// One damage of a clean ledger of each version: invalid, and the first error
// is on the line that the case names (the first line holding that text after
// the damage), or valid where the format allows what was done.
TEST_F(Schemas, DamagedDocumentsAreInvalidAtTheirLine) {
  // Tells which file of the ledger is damaged, and so which schema applies.
  enum Part { Main, Data };
  struct Case {
    const char* version;
    Part part;
    const char* name;
    std::function<void(Doc&)> damage;
    // The line of the first error holds this ("=..." : is this, indentation
    // aside); null: still valid.
    const char* at;
    // Needed where the faulty line itself cannot be found by its text, because the same text
    // stands earlier in the document.
    int offset = 0;  // the error is this many lines from that line
  };
  // The table's functions hold this by reference, so it has to be declared before them and live as
  // long as they do.
  const std::string long21(21, 'x');
  // The expected text is looked up in the damaged document. With <Osszeg> erased, for example, the
  // error is expected at <DevOsszeg/>, the line that has moved into its place. Every damage must
  // leave the XML well formed, or the case would test the parser and not the schema rule it names.
  const Case cases[] = {
      // A required element left out: the next one stands where it is expected.
      {"1.0.0.0", Main, "item amount left out", [](Doc& d) { d.Erase(d.Find("<Osszeg>")); }, "<DevOsszeg/>"},
      {"1.0.1.1", Main, "company tax number left out", [](Doc& d) { d.Erase(d.Find("<Adoszam>")); }, "<KezdoDatum>"},
      {"2.0.0.0", Data, "item date of recording left out", [](Doc& d) { d.Erase(d.Find("<Rogzitve>")); }, "</Tet>"},
      {"2.0.0.0", Main, "a control number left out", [](Doc& d) { d.Erase(d.Find("<AfaKulcsok>")); }, "<FkNaplok>"},
      {"1.0.1.0", Main, "mandatory recorders left out", [](Doc& d) { EraseSection(d, "Rogzitok"); },
       "=<FkBizonylatok>"},
      {"1.0.0.0", Main, "optional journals left out", [](Doc& d) { EraseSection(d, "Naplok"); }, nullptr},
      {"2.0.0.0", Main, "a data file list without files", [](Doc& d) { d.EraseBlock("<Fajl>", "</Fajl>"); }, "</Fajlok>"},
      // A required value empty.
      {"1.0.0.0", Main, "item recorder empty", [](Doc& d) { d.Set(d.Find("<Rogzito>"), "<Rogzito/>"); }, "<Rogzito/>"},
      {"2.0.0.0", Main, "data file name empty", [](Doc& d) { d.Set(d.Find("<Nev>adat_1.xml"), "<Nev></Nev>"); },
       "<Nev></Nev>"},
      {"2.0.0.0", Main, "number of data files empty", [](Doc& d) { d.Set(d.Find("<FajlokSzama>"), "<FajlokSzama/>"); },
       nullptr},
      // A value too long.
      {"1.0.0.0", Main, "recorder text of 21", [&](Doc& d) { d.Set(d.Find("<Rogzito>"), "<Rogzito>" + long21 + "</Rogzito>"); },
       "<Rogzito>x"},
      {"1.0.0.0", Main, "account name of 41",
       [](Doc& d) { d.Set(d.Find("<Nev>Vevők"), "<Nev>" + std::string(41, 'v') + "</Nev>"); }, "<Nev>vvv"},
      {"2.0.0.0", Data, "document id of 21", [&](Doc& d) { d.Set(d.Find("<BizAzo>"), "<BizAzo>" + long21 + "</BizAzo>"); },
       "<BizAzo>x"},
      {"2.0.0.0", Data, "VAT rate name of 11", [](Doc& d) { d.Set(d.Find("<Nev>27%"), "<Nev>27 százalék</Nev>"); },
       "<Nev>27 sz"},
      {"1.0.1.1", Main, "a text across two lines",
       [](Doc& d) {
         // The value is split over two lines and its error is expected on the second one: a value
         // is complete, and can be judged, only at its end tag.
         const int at = d.Find("<Szoveg>");
         d.Set(at, "<Szoveg>Tétel");
         d.Insert(at + 1, "  egy</Szoveg>");
       },
       "egy</Szoveg>"},
      // A value of the wrong type.
      {"1.0.1.1", Main, "item recorder as a text", [](Doc& d) { d.Set(d.Find("<Rogzito>"), "<Rogzito>admin</Rogzito>"); },
       "<Rogzito>admin"},
      {"2.0.0.0", Data, "item VAT rate as a text", [](Doc& d) { d.Set(d.Find("<AfaKulcs>1"), "<AfaKulcs>27%</AfaKulcs>"); },
       "<AfaKulcs>27%"},
      {"2.0.0.0", Main, "number of data files not a number",
       [](Doc& d) { d.Set(d.Find("<FajlokSzama>"), "<FajlokSzama>egy</FajlokSzama>"); }, "<FajlokSzama>egy"},
      {"1.0.0.0", Main, "creation on a day that is not",
       [](Doc& d) { d.Set(d.Find("<Letrehozva>"), "<Letrehozva>2017-02-29 08:30:00</Letrehozva>"); }, "<Letrehozva>"},
      {"1.0.0.0", Main, "creation on a leap day",
       [](Doc& d) { d.Set(d.Find("<Letrehozva>"), "<Letrehozva>2016-02-29 08:30:00</Letrehozva>"); }, nullptr},
      {"2.0.0.0", Data, "VAT rate not an amount", [](Doc& d) { d.Set(d.Find("<Mertek>5"), "<Mertek>5%</Mertek>"); },
       "<Mertek>5%"},
      // Elements out of order.
      {"1.0.0.0", Main, "document number before the journal",
       [](Doc& d) {
         // Swaps the line with the one directly above it, so the document number comes one place
         // too early and is itself the first unexpected element.
         const int at = d.Find("<BizSzam>");
         std::swap(d.lines[static_cast<size_t>(at)], d.lines[static_cast<size_t>(at - 1)]);
       },
       "<BizSzam>"},
      {"1.0.1.1", Main, "partners after the items", [](Doc& d) { MoveSection(d, "Partnerek", "</Adatok>"); },
       "=<Partnerek>"},
      {"2.0.0.0", Main, "Fajlok before Cegadatok", [](Doc& d) { MoveSection(d, "Fajlok", "<Cegadatok>"); },
       "<Fajlok>"},
      {"2.0.0.0", Data, "sections of a data file in another order",
       [](Doc& d) { MoveSection(d, "Idoszakok", "</Adatok>"); }, nullptr},
      // What belongs to another version.
      {"2.0.0.0", Data, "a data file with a 1.0.x journal section",
       [](Doc& d) {
         // Start and end tag are renamed together to keep the document well formed; the only thing
         // wrong is then the section's name.
         d.Set("<FkNaplok>", "<Naplok>");
         d.Set("</FkNaplok>", "</Naplok>");
       },
       "<Naplok>"},
      {"2.0.0.0", Data, "a data file with a 1.0.x item row", [](Doc& d) { d.Erase(d.Find("<TetAzo>")); }, "<Szoveg>"},
      {"2.0.0.0", Data, "a data file with the header of a document",
       [](Doc& d) { d.Insert(2, "<XMLAdatok>"); d.Insert(3, "</XMLAdatok>"); }, "<XMLAdatok>"},
      {"2.0.0.0", Data, "a section twice in a data file",
       [](Doc& d) {
         // Each line goes directly before </Adatok>, which moves down with every insertion, so the
         // lines end up in the order written. The error belongs to the second <Idoszakok>, but a
         // search for that text would stop at the first section. The case therefore looks for the
         // code 13 and goes back two lines, over <Idoszak> to the section's start.
         for (const char* line : {"  <Idoszakok>", "    <Idoszak>", "      <Kod>13</Kod>", "      <Nev>Zárás</Nev>",
                                  "    </Idoszak>", "  </Idoszakok>"})
           d.Insert(d.Find("</Adatok>"), line);
       },
       "<Kod>13", -2},
      {"1.0.0.0", Main, "a 1.0.0.0 document with recorders",
       [](Doc& d) {
         // The index stays fixed while lines are inserted at it, and each new line pushes the
         // earlier ones down. That is why the section is written from its last line to its first.
         const int at = d.Find("<FkBizonylatok>");
         d.Insert(at, "  </Rogzitok>");
         d.Insert(at, "    </Rogzito>");
         d.Insert(at, "      <Nev>Nagy Anna</Nev>");
         d.Insert(at, "      <Kod>1</Kod>");
         d.Insert(at, "    <Rogzito>");
         d.Insert(at, "  <Rogzitok>");
       },
       "<Rogzitok>"},
      {"1.0.1.1", Main, "a 1.0.1.x document with the account group of 2.0.0.0",
       [](Doc& d) {
         // Both tags are renamed, as a start tag without its matching end would be an error of
         // another kind.
         d.Set("<SzamlaSzamok>", "<SpecialisSzamlaszamok>");
         d.Set("</SzamlaSzamok>", "</SpecialisSzamlaszamok>");
       },
       "<SpecialisSzamlaszamok>"},
      // An attribute, and text between the elements of a container.
      {"1.0.1.1", Main, "an element with an attribute", [](Doc& d) { d.Set("<Hazszam>3</Hazszam>", "<Hazszam hossz=\"1\">3</Hazszam>"); },
       "<Hazszam"},
      {"2.0.0.0", Data, "text inside a row", [](Doc& d) { d.Insert(d.Find("<Szoveg>"), "szabad szöveg"); },
       "<Szoveg>"},  // text is reported where it ends
  };
  // The try block is the body of the loop, so a line that a case fails to find ends that case
  // alone and the loop goes on with the next one.
  for (const Case& c : cases) try {
    SCOPED_TRACE(std::string(c.version) + ": " + c.name);
    LedgerOptions o;
    o.version = c.version;
    // Built anew for each case, because the damage changes the document in place.
    Ledger ledger = LedgerDocument(o);
    // The data document is dereferenced without a test, so a Data case has to use a version whose
    // ledger has one. All the Data cases in the table are 2.0.0.0.
    Doc& damaged = c.part == Main ? ledger.main : *ledger.data;
    c.damage(damaged);
    const std::string version = c.version;
    const char* schema = c.part == Data ? kSchema2000DataFile
                         : version == "1.0.0.0" ? kSchema1000
                         : version == "2.0.0.0" ? kSchema2000
                                                : kSchema1010;
    // Only the damaged file is written. Validate looks at one file, so a main document needs no
    // data files beside it here.
    const std::string path = dir.Write(c.part == Main ? "doc.xml" : "adat_1.xml", damaged.Bytes());
    const SchemaVerdict v = Validate(path, schema);
    if (c.at == nullptr) {
      EXPECT_TRUE(v.valid) << v.line << " " << Cp1250ToUtf8(v.reason);
      continue;
    }
    EXPECT_FALSE(v.valid);
    // With "=" the whole line must match, which passes over a control number of the same name:
    // "<Partnerek>" is also the beginning of the line that holds the number of partners, further
    // up. Without it the first line containing the text counts.
    const int at = c.at[0] == '=' ? damaged.Index(c.at + 1) : damaged.Find(c.at);
    // Index and Find count from 0 and the verdict from 1. For a match at index 9 with offset -2
    // the expected line is 9 + 1 - 2 = 8.
    EXPECT_EQ(v.line, at + 1 + c.offset) << Cp1250ToUtf8(v.reason);
  } catch (const testdoc::MissingLine& e) {
    // The trace set inside the try block is already gone here, so the message has to name the
    // version and the case itself.
    ADD_FAILURE() << c.version << ": " << c.name << ": " << e.what();
  }
}

// The value types, on the clean 1.0.1.1 document.
TEST_F(Schemas, ValueTypesAsTheFormatGivesThem) {
  // Only the verdict is compared here, not the line. Each change starts from the clean document,
  // so an invalid result comes from that change alone.
  struct Case {
    const char* name;
    std::function<void(Doc&)> change;
    bool valid;
  };
  // Many cases sit on a limit. 2147483648 is one more than a signed 32-bit integer can hold. 2000
  // is a leap year because it divides by 400, and 1900 is not one. The time 24:00:00 is refused
  // although the standard XML Schema dateTime accepts it. An optional leaf such as <Epulet/> may
  // be empty but not absent, while the whole <Parameterek> block may be missing.
  const Case cases[] = {
      {"required text empty", [](Doc& d) { d.Set("<Nev>Vegyes</Nev>", "<Nev/>"); }, false},
      {"optional text empty", [](Doc& d) { d.Set("<TKod>P1</TKod>", "<TKod></TKod>"); }, true},
      {"text over its length", [](Doc& d) { d.Set("<Nev>Vegyes</Nev>", "<Nev>" + std::string(21, 'a') + "</Nev>"); }, false},
      {"text at its length, accents count one",
       [](Doc& d) {
         // Twenty letters that take two bytes each in UTF-8 make 40 bytes. The text is still
         // valid, as the limit of 20 counts characters. The entity case below is alike: 19 letters
         // and &amp; make 20 characters.
         std::string v;
         for (int i = 0; i < 20; ++i) v += "ő";
         d.Set("<Nev>Vegyes</Nev>", "<Nev>" + v + "</Nev>");
       },
       true},
      {"entity counts one", [](Doc& d) { d.Set("<Nev>Vegyes</Nev>", "<Nev>" + std::string(19, 'a') + "&amp;</Nev>"); }, true},
      {"elements out of order",
       [](Doc& d) {
         // Puts the journal's name above the line that should come before it.
         const int at = d.Index("<Nev>Vegyes</Nev>");
         std::swap(d.lines[static_cast<size_t>(at)], d.lines[static_cast<size_t>(at - 1)]);
       },
       false},
      {"optional leaf left out", [](Doc& d) { d.Erase(d.Index("<Epulet/>")); }, false},
      {"not an integer", [](Doc& d) { d.Set("<Kod>1</Kod>", "<Kod>1a</Kod>"); }, false},
      {"integer out of range", [](Doc& d) { d.Set("<Kod>1</Kod>", "<Kod>2147483648</Kod>"); }, false},
      {"no such day", [](Doc& d) { d.Set("<Datum>2017-01-10</Datum>", "<Datum>2017-02-29</Datum>"); }, false},
      {"time with a blank", [](Doc& d) { d.Set("<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "<Letrehozva>2017-10-13 08:30:00</Letrehozva>"); }, true},
      {"time out of range", [](Doc& d) { d.Set("<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "<Letrehozva>2017-10-13 24:00:00</Letrehozva>"); }, false},
      {"time on the 31st of April", [](Doc& d) { d.Set("<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "<Letrehozva>2017-04-31T08:30:00</Letrehozva>"); }, false},
      {"time on the leap day of 2000", [](Doc& d) { d.Set("<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "<Letrehozva>2000-02-29T08:30:00</Letrehozva>"); }, true},
      {"time on the 29th of February 1900", [](Doc& d) { d.Set("<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "<Letrehozva>1900-02-29T08:30:00</Letrehozva>"); }, false},
      {"amount with a comma", [](Doc& d) { d.Set("<Osszeg>1000.50</Osszeg>", "<Osszeg>-1000,50</Osszeg>"); }, true},
      {"amount with a thousands blank", [](Doc& d) { d.Set("<Osszeg>1000.50</Osszeg>", "<Osszeg>1 000.50</Osszeg>"); }, false},
      {"currency", [](Doc& d) { d.Set("<Penznem>HUF</Penznem>", "<Penznem>huf</Penznem>"); }, false},
      {"unit", [](Doc& d) { d.Set("<PenzEgyseg>MNB alapegység</PenzEgyseg>", "<PenzEgyseg>millió</PenzEgyseg>"); }, true},
      {"tax number", [](Doc& d) { d.Set("<Adoszam>12345678-2-41</Adoszam>", "<Adoszam>12345678-12-3</Adoszam>"); }, false},
      {"door not a number", [](Doc& d) { d.Set("<Ajto></Ajto>", "<Ajto>B</Ajto>"); }, false},
      {"schema version", [](Doc& d) { d.Set("<Verzio>1.0.1.1</Verzio>", "<Verzio>2.0.0.0</Verzio>"); }, false},
      {"section without rows",
       [](Doc& d) {
         const int at = d.Index("<Naplo>");
         // The four lines are the only journal record, so <Naplok> stays behind without content.
         // That is invalid, which is a different matter from leaving a whole optional section out.
         d.Erase(at, 4);
       },
       false},
      {"parameters left out", [](Doc& d) { d.EraseBlock("<Parameterek>", "</Parameterek>"); }, true},
  };
  for (const auto& c : cases) {
    Doc doc = CleanDocument();
    c.change(doc);
    EXPECT_EQ(ValidateText(doc.Bytes(), kSchema1010).valid, c.valid) << c.name;
  }
  // The same document in the other encoding, to show that the encoding has no influence on the
  // verdict.
  EXPECT_TRUE(ValidateText(CleanDocument().Cp1250Bytes(), kSchema1010).valid);
}

// The schema a file gets, told by the file alone.
TEST_F(Schemas, ChosenByTheFilesOwnVersion) {
  using testdoc::HeaderDocument;
  Doc unknown = HeaderDocument("1.0.1.1");
  unknown.Set("<Verzio>1.0.1.1</Verzio>", "<Verzio>1.0.2.0</Verzio>");
  Doc notANumber = HeaderDocument("1.0.1.1");
  notANumber.Set("<Verzio>1.0.1.1</Verzio>", "<Verzio>egy</Verzio>");
  // An unknown kind still gets a schema name, kDefaultSchema, so the caller always has something
  // to validate against.
  const struct {
    const char* name;
    std::string bytes;
    VarnoFileKind kind;
    const char* schema;
  } cases[] = {
      {"1.0.0.0", HeaderDocument("1.0.0.0").Bytes(), VarnoFileKind::Document, kSchema1000},
      {"1.0.1.0", HeaderDocument("1.0.1.0").Bytes(), VarnoFileKind::Document, kSchema1010},
      {"2.0.0.0 main document", HeaderDocument("2.0.0.0").Bytes(), VarnoFileKind::Document, kSchema2000},
      {"2.0.0.0 data file", LedgerDocument(Version2000()).data->Bytes(), VarnoFileKind::DataFile,
       kSchema2000DataFile},
      {"a version the programs do not know", unknown.Bytes(), VarnoFileKind::Unknown, kDefaultSchema},
      {"a version that is no dotted list of numbers", notANumber.Bytes(), VarnoFileKind::Unknown, kDefaultSchema},
      {"some other XML", "<?xml version=\"1.0\"?>\n<Adatok>\n<Kod>1</Kod>\n</Adatok>\n", VarnoFileKind::Unknown,
       kDefaultSchema},
      {"an empty file", "", VarnoFileKind::Unknown, kDefaultSchema},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is written under the same file name, so the choice can only come from the
    // content.
    const SchemaChoice choice = ChooseSchema(dir.Write("doc.xml", c.bytes), fb);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.schema, c.schema);
  }
  // What is not a readable file: never waited for, never an error.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A missing file, a folder, a named pipe and an empty path. Nobody writes to the pipe, so an
  // ordinary blocking open for reading would hang the test here.
  for (const std::string& path : {dir / "nincs.xml", dir.path(), dir / "fifo", std::string()})
    EXPECT_EQ(ChooseSchema(path, fb).schema, kDefaultSchema) << path;
  // None of the choices above may have shown the user a message, not even for the unreadable
  // paths.
  EXPECT_TRUE(ui.messages.empty());
}

// A 2.0.0.0 main document, then each data file it lists, each with its own
// verdict; what cannot be validated is a verdict too.
TEST_F(Schemas, MainDocumentThenEachDataFile) {
  Ledger ledger = LedgerDocument(Version2000());
  const std::string main = dir.Write("fo.xml", ledger.main.Bytes());
  // The name has to be the one the main document lists, in the same folder, because that is where
  // the data file is looked for.
  const std::string data = dir.Write("adat_1.xml", ledger.data->Bytes());
  std::vector<FileVerdict> v = ByVersion(main);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(Failures(v), "");
  EXPECT_EQ(v[1].path, data);

  // A damaged data file is invalid on its own line; the others are not touched.
  Doc damaged = *ledger.data;
  // There is no month 13, so this one value makes the data file invalid while it stays readable.
  damaged.Set(damaged.Find("<Datum>"), "<Datum>2017-13-01</Datum>");
  dir.Write("adat_1.xml", damaged.Bytes());
  v = ByVersion(main);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(v[0].verdict.valid);
  EXPECT_FALSE(v[1].verdict.valid);
  // Separates a file that was read and found invalid from one that could not be validated at all;
  // both count as not valid.
  EXPECT_EQ(v[1].verdict.input, ValidationInput::Usable);
  EXPECT_EQ(v[1].verdict.line, damaged.Find("<Datum>") + 1);
  EXPECT_EQ(v[1].verdict.url, data);
  // The intact data file is put back because the list below names it again and expects it to be
  // valid.
  dir.Write("adat_1.xml", ledger.data->Bytes());

  // A listed file that is not there, and an entry that names no file of the
  // document's folder: not validated.
  Doc listing = testdoc::Header("2.0.0.0", "windows-1250", testdoc::DefaultControls("2.0.0.0"),
                                {DataFile("adat_1.xml", {2, 3, 2, 2, 2, 2, 3, 6}), DataFile("adat_2.xml", {0, 0, 0, 0, 0, 0, 0, 0}),
                                 DataFile("../adat_1.xml", {0, 0, 0, 0, 0, 0, 0, 0})});
  // The header leaves <Adatok> open, so the end tag is added to make the document complete without
  // any table.
  listing.lines.push_back("</Adatok>");
  v = ByVersion(dir.Write("fo.xml", listing.Bytes()));
  // The main document and one verdict for each of the three entries: a bad entry is neither
  // dropped nor does it stop the others.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(Failures({v[0], v[1]}), "");
  EXPECT_EQ(v[2].verdict.input, ValidationInput::DocumentUnusable);
  // The verdict still gives the path where the missing file was expected.
  EXPECT_EQ(v[2].path, dir / "adat_2.xml");
  EXPECT_EQ(v[3].verdict.input, ValidationInput::DocumentUnusable);
  // The reason quotes the entry as it is written in the list, so the user can find it there.
  EXPECT_NE(Cp1250ToUtf8(v[3].verdict.reason).find("../adat_1.xml"), std::string::npos);

  // A main document whose list of data files cannot be read says so.
  Doc broken = ledger.main;
  // Leaving out a required company value makes the main document invalid, and its list of data
  // files can't be read either.
  broken.Erase(broken.Find("<Adoszam>"));
  v = ByVersion(dir.Write("fo.xml", broken.Bytes()));
  // The intact ledger gives two verdicts as well, so the count alone proves nothing. Here the
  // second stands for the unreadable list, which the checks of its input state and its reason
  // confirm.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FALSE(v[0].verdict.valid);
  EXPECT_EQ(v[1].verdict.input, ValidationInput::DocumentUnusable);
  EXPECT_NE(Cp1250ToUtf8(v[1].verdict.reason).find("Fajlok"), std::string::npos);
}

}  // namespace
