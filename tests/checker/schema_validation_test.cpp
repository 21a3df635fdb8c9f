/*
 * Checks the validator page's HTML and where it is written, then the verdicts of schema
 * validation, then the run that joins the two when the page loads. Each test builds its inputs in
 * a fresh temporary folder, calls the checker and compares a verdict's fields or a page's bytes.
 * Two encodings meet throughout: paths on disk are UTF-8, while messages, verdict texts and page
 * contents are Windows-1250, so expected values go through W() and actual ones often come back
 * through Cp1250ToUtf8() before they are compared or printed. Validation needs a Feedback bound to
 * a user interface, which also carries cancellation.
 */
#include "checker/schema_validation.h"

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checker/validator_page.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "testsupport/temp_dir.h"

using namespace varno;
using namespace varno::checker;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using varno::test::TempDir;

namespace {

// A validation with nobody watching.
SchemaVerdict Validate(const std::string& document, const std::string& schema) {
  // A new recorder for each call keeps event counts and cancel settings from leaking between
  // validations. Tests that count passes or cancel build their own instead, because they need to
  // keep hold of it.
  RecordingUserInterface ui;
  Feedback fb(ui);
  return ValidateWithSchema(document, schema, fb);
}

// A file that cannot be opened gives an empty string rather than an error, so a caller that relies
// on the contents has to check for emptiness first.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Adatok must hold exactly one Nev and then at least one Kod, in that order, and each Kod must be
// an xs:int. A bare <Adatok/> is therefore well formed but not valid. Many tests below depend on
// these rules, so loosening them could turn expected failures into valid documents.
const char* kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Adatok">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="Nev" type="xs:string"/>
        <xs:element name="Kod" type="xs:int" maxOccurs="unbounded"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// Splits at the line feed only, so the carriage return of a page line stays at its end and the
// expected strings must include it. A final line feed adds no empty last element, which matters to
// the exact line counts asserted below.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace

// ---- the page ----

TEST(ValidatorPage, ByteForByteWithBackslashApostropheAndAmpersand) {
  // The expected page is a stored file compared as raw bytes, so a change in line ends, encoding
  // or spacing fails here too. Checking that it is not empty keeps a missing data file from
  // looking like a wrong page.
  const std::string expected = ReadBytes(fs::path(VARNO_TEST_DATA_DIR) / "checker" / "validator_page.html");
  ASSERT_FALSE(expected.empty());
  const std::string doc = ToUrl(W("D:\\Könyvelés\\Kiss & Fia\\O'Neil.xml"));
  const std::string schema = ToUrl(W("..\\sémák\\A&B.xsd"));
  EXPECT_EQ(doc, W("D:/Könyvelés/Kiss & Fia/O'Neil.xml"));
  EXPECT_EQ(PageText(doc, schema, SchemaSuccessMessage()), expected);

  // The same page is now made through the file-writing route. PageText was given Windows-1250 text
  // and WritePage gets UTF-8 paths, yet both must give identical bytes; the message is passed in
  // the same form to both.
  TempDir dir;
  const std::string page = dir / kValidatorPageName;
  // The page is given the paths as the file system's bytes and shows them in Windows-1250.
  WritePage(page, Cp1250ToUtf8(doc), Cp1250ToUtf8(schema), SchemaSuccessMessage());
  EXPECT_EQ(ReadBytes(dir / kValidatorPageName), expected);
  // A second run rewrites the same page.
  WritePage(page, "a.xml", "b.xsd", SchemaSuccessMessage());
  const std::string again = ReadBytes(dir / kValidatorPageName);
  // The second page is shorter than the first, so besides finding the new call the test looks for
  // a leftover of the old one: "Neil" would survive if the file were overwritten without being cut
  // or replaced.
  EXPECT_NE(again.find("XML_Document_Validator('a.xml', 'b.xsd', '', '"), std::string::npos);
  EXPECT_EQ(again.find("Neil"), std::string::npos);
  // Written beside itself and renamed: nothing else is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ValidatorPage, PlainWindowsPathInCallLineAndLink) {
  const std::string text = PageText(ToUrl("C:\\adat\\minta.xml"), "1010_Sema.xsd", SchemaSuccessMessage());
  const auto lines = SplitLines(text);
  // The line count is asserted before any indexing, since a shorter page would make lines[59] read
  // past the end. Indexes start at zero, so lines[44] is the 45th line of the page.
  ASSERT_EQ(lines.size(), 65u);
  EXPECT_EQ(lines[44], W("  <BODY onLoad=\"XML_Document_Validator('C:/adat/minta.xml', '1010_Sema.xsd', '', "
                         "'A dokumentum megfelel a sémának.')\">\r"));
  EXPECT_EQ(lines[53], "        <TD><B>1010_Sema.xsd</B></TD>\r");
  EXPECT_EQ(lines[59],
            "        <TD><A href=\"C:/adat/minta.xml\" target=\"_blank\"><B>C:/adat/minta.xml</B></A></TD>\r");
}

TEST(ValidatorPage, QuoteAndLessThanCannotLeaveTheirPlace) {
  // File names may hold characters that would end the attribute or open a tag.
  const auto lines = SplitLines(PageText("a\"b<c.xml", "s\"<.xsd", SchemaSuccessMessage()));
  // What gets escaped depends on the place. Inside an attribute both characters are replaced, so
  // a"b<c.xml becomes a&quot;b&lt;c.xml in the onLoad call and in href. In element text a quote
  // ends nothing and stays as it is, and just the less-than sign becomes &lt;.
  ASSERT_EQ(lines.size(), 65u);
  EXPECT_NE(lines[44].find("('a&quot;b&lt;c.xml', 's&quot;&lt;.xsd', ''"), std::string::npos);
  EXPECT_EQ(lines[53], "        <TD><B>s\"&lt;.xsd</B></TD>\r");
  EXPECT_EQ(lines[59], "        <TD><A href=\"a&quot;b&lt;c.xml\" target=\"_blank\"><B>a\"b&lt;c.xml</B></A></TD>\r");
}

TEST(ValidatorPage, UnwritablePlaceNamesTheFile) {
  const std::string page = "/nonexistent-folder-for-varno/" + std::string(kValidatorPageName);
  // A try block is used instead of EXPECT_THROW because the message matters as well: it must hold
  // the full path of the page and the Hungarian reason that the folder does not exist. what() is
  // in Windows-1250 and is converted before the search.
  try {
    WritePage(page, "a.xml", "b.xsd", SchemaSuccessMessage());
    FAIL() << "no error";
  } catch (const FileError& e) {
    const std::string text = Cp1250ToUtf8(e.what());
    EXPECT_NE(text.find(page), std::string::npos) << text;
    EXPECT_NE(text.find("(a mappa nem létezik)"), std::string::npos) << text;
  }
}

// The page goes beside the program where the user may write there; else (a
// program in a system folder) into a folder of the user's own, made for the user
// alone: $XDG_RUNTIME_DIR/varno, else $XDG_CACHE_HOME/varno.
TEST(ValidatorPage, FolderOfThePage) {
  TempDir dir;
  // Restores an environment variable when the test ends, including when a failed ASSERT returns
  // early. The value is copied because the pointer from getenv may stop being valid after setenv,
  // and the flag tells a variable that was unset from one set to an empty string, so the former is
  // removed again rather than left empty.
  struct Saved {
    const char* name;
    std::string value;
    bool set;
    explicit Saved(const char* n) : name(n), set(std::getenv(n) != nullptr) {
      if (set) value = std::getenv(n);
    }
    ~Saved() { set ? ::setenv(name, value.c_str(), 1) : ::unsetenv(name); }
  } runtime("XDG_RUNTIME_DIR"), cache("XDG_CACHE_HOME");
  const std::string program = dir / "bin/";
  fs::create_directories(program);
  fs::create_directories(dir / "run");
  ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  EXPECT_EQ(ValidatorPageFolder(program), program);
  // This folder is deliberately not created. A missing folder cannot be written to by root either,
  // so the test gives the same result under any user, and the last check of the test confirms that
  // asking for a page folder did not create it.
  const std::string system = dir / "nincs/";  // a folder the user cannot write to (root writes everywhere)
  EXPECT_EQ(ValidatorPageFolder(system), dir / "run/varno/");
  struct stat st;
  // The varno folder was not made by the test, so finding it shows that ValidatorPageFolder
  // creates what it returns. The mask drops the file type bits from st_mode and leaves the
  // permissions: 0700 means access for the owner alone.
  ASSERT_EQ(::stat((dir / "run/varno").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::unsetenv("XDG_RUNTIME_DIR");
  // With the first variable gone the second one decides. Unlike "run", the "cache" folder does not
  // exist yet, so both it and varno inside it have to be created before the page can be written
  // there.
  EXPECT_EQ(ValidatorPageFolder(system), dir / "cache/varno/");
  // The page can be written there, and the program's folder is left alone.
  WritePage(ValidatorPageFolder(system) + kValidatorPageName, "/a/b.xml", "/c/d.xsd", SchemaSuccessMessage());
  EXPECT_TRUE(fs::exists(dir / ("cache/varno/" + std::string(kValidatorPageName))));
  EXPECT_FALSE(fs::exists(system));
}

// ---- validation ----

TEST(SchemaValidation, ValidDocument) {
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  dir.Write("d.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Adatok>\n  <Nev>Kovács &amp; Társa</Nev>\n"
             "  <Kod>1</Kod>\n  <Kod>2</Kod>\n</Adatok>\n");
  // For a valid document Text() returns the success message it was given. Passing an empty one, as
  // the failure output does, leaves just what the verdict itself has to say.
  const SchemaVerdict v = Validate(dir / "d.xml", dir / "s.xsd");
  EXPECT_TRUE(v.valid) << Cp1250ToUtf8(v.Text(""));
  EXPECT_EQ(v.input, ValidationInput::Usable);
  EXPECT_EQ(Cp1250ToUtf8(v.Text(SchemaSuccessMessage())), "A dokumentum megfelel a sémának.");
}

TEST(SchemaValidation, InvalidValueGivesTheSevenLabelledLines) {
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  // Windows-1250 document: the source line comes back in the program's code page.
  const std::string doc = W(
      "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<Adatok>\n  <Nev>Árvíztűrő</Nev>\n"
      "  <Kod>1</Kod>\n  <Kod>x2</Kod>\n</Adatok>\n");
  dir.Write("hibás.xml", doc);
  const std::string docPath = dir / "hibás.xml";
  const SchemaVerdict v = Validate(docPath, dir / "s.xsd");
  ASSERT_FALSE(v.valid);
  EXPECT_EQ(v.input, ValidationInput::Usable);
  EXPECT_NE(v.errorCode, 0);
  EXPECT_EQ(v.line, 5);
  EXPECT_EQ(v.linePos, 3);  // the start tag of the element
  // The position in the file counts from one. The two blanks sit at offsets lineStart and
  // lineStart + 1 and the "<" at lineStart + 2, which is lineStart + 3 when counted from one, just
  // as linePos is 3 within the line. The offset is searched in the Windows-1250 text that was
  // written to disk, so the accented letters before it count one byte each.
  const int64_t lineStart = static_cast<int64_t>(doc.find("  <Kod>x2"));
  EXPECT_EQ(v.filePos, lineStart + 3);
  EXPECT_EQ(v.srcText, "  <Kod>x2</Kod>");
  EXPECT_EQ(Cp1250ToUtf8(v.url), docPath);  // shown in Windows-1250
  EXPECT_EQ(Cp1250ToUtf8(v.reason), "A(z) 5. sorban a(z) <Kod> elem értéke ('x2') nem érvényes xs:int típusú érték.");

  const auto lines = SplitLines(Cp1250ToUtf8(v.Text(SchemaSuccessMessage())));
  ASSERT_EQ(lines.size(), 7u);
  const char* labels[] = {"Hibaszám: ", "fájlpozíció: ", "sor: ", "karakter: ", "leírás: ", "forrás szöveg: ", "URL: "};
  // rfind with position 0 can match at the very start only, so this is a prefix test. The labels
  // are compared in order, because the position of a line in the text is part of what is expected.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lines[i].rfind(labels[i], 0), 0u) << lines[i];
  EXPECT_EQ(lines[2], "sor: 5");
  EXPECT_EQ(lines[5], "forrás szöveg:   <Kod>x2</Kod>");
  EXPECT_EQ(lines[6], "URL: " + docPath);
}

// The validator's common errors in Hungarian, each naming its element, its value
// and its line; an error of another kind keeps the library's own words.
TEST(SchemaValidation, CommonErrorsAreDescribedInHungarian) {
  TempDir dir;
  dir.Write("t.xsd", R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Adatok">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="Nev"><xs:simpleType><xs:restriction base="xs:string">
          <xs:maxLength value="5"/></xs:restriction></xs:simpleType></xs:element>
        <xs:element name="Osszeg"><xs:simpleType><xs:restriction base="xs:string">
          <xs:pattern value="[0-9]+"/></xs:restriction></xs:simpleType></xs:element>
        <xs:element name="Kod" type="xs:int"/>
        <xs:element name="Tipus"><xs:simpleType><xs:restriction base="xs:string">
          <xs:enumeration value="T"/><xs:enumeration value="K"/></xs:restriction></xs:simpleType></xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)");
  const std::string good = "<Adatok>\n<Nev>Ág</Nev>\n<Osszeg>12</Osszeg>\n<Kod>3</Kod>\n<Tipus>T</Tipus>\n</Adatok>\n";
  const struct {
    const char* name;
    std::string from, to;
    int64_t line;
    std::string reason;  // UTF-8
  } cases[] = {
      {"pattern", "<Osszeg>12<", "<Osszeg>982x5.00<", 3,
       "A(z) 3. sorban a(z) <Osszeg> elem értéke ('982x5.00') nem felel meg az előírt mintának: [0-9]+"},
      {"length", "<Nev>Ág<", "<Nev>Árvíztűrő<", 2,
       "A(z) 2. sorban a(z) <Nev> elem értéke ('Árvíztűrő') 9 karakter hosszú; legfeljebb 5 karakter lehet."},
      {"type", "<Kod>3<", "<Kod>3a<", 4, "A(z) 4. sorban a(z) <Kod> elem értéke ('3a') nem érvényes xs:int típusú érték."},
      {"set of values", "<Tipus>T<", "<Tipus>X<", 5,
       "A(z) 5. sorban a(z) <Tipus> elem értéke ('X') nem a megengedett értékek egyike: 'T', 'K'."},
      {"unexpected element", "<Kod>3</Kod>\n", "<Kod>3</Kod>\n<Kod>4</Kod>\n", 5,
       "A(z) 5. sorban a(z) <Kod> elem nem várt helyen áll; itt ez az elem következne: <Tipus>."},
      {"element left out", "<Osszeg>12</Osszeg>\n", "", 3,
       "A(z) 3. sorban a(z) <Kod> elem nem várt helyen áll; itt ez az elem következne: <Osszeg>."},
      {"missing child", "<Tipus>T</Tipus>\n", "", 5,
       "A(z) 5. sorban a(z) <Adatok> elemből hiányzik egy kötelező elem: <Tipus>."},
      {"text among elements", "<Kod>3</Kod>\n", "<Kod>3</Kod>x\n", 5,  // told at the next element
       "A(z) 5. sorban a(z) <Adatok> elem nem tartalmazhat szöveget, csak elemeket."},
      {"tags that do not match", "<Kod>3</Kod>", "<Kod>3</KOD>", 4,
       "A dokumentum nem jól formázott XML: a(z) <Kod> nyitócímkéjét (4. sor) a(z) 4. sorban </KOD> zárja; a két "
       "névnek egyeznie kell."},
      {"unknown entity", "<Nev>Ág<", "<Nev>&x;<", 2,
       "A dokumentum nem jól formázott XML: a(z) 2. sorban a(z) &x; hivatkozás nem meghatározott egyedre mutat."},
      {"cut short", "<Tipus>T</Tipus>\n</Adatok>\n", "<Tipus>T</Tipus>\n", 6,
       "A dokumentum nem jól formázott XML: a(z) <Adatok> elem (1. sor) nincs lezárva a dokumentum végéig."},
      {"something after the root", "</Adatok>\n", "</Adatok>\n<Adatok/>\n", 7,
       "A dokumentum nem jól formázott XML: a(z) 7. sorban a gyökérelem lezárása után további tartalom áll."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string doc = good;
    const size_t at = doc.find(c.from);
    // Without this check a search text that no longer occurs in the base document would leave npos
    // as the position, and replace() would throw instead of pointing at the faulty case.
    ASSERT_NE(at, std::string::npos);
    doc.replace(at, c.from.size(), c.to);
    dir.Write("d.xml", doc);
    const SchemaVerdict v = Validate(dir / "d.xml", dir / "t.xsd");
    ASSERT_FALSE(v.valid);
    EXPECT_EQ(v.line, c.line);
    EXPECT_EQ(Cp1250ToUtf8(v.reason), c.reason);
    // The labels stay as they are around the description.
    const auto lines = SplitLines(Cp1250ToUtf8(v.Text(SchemaSuccessMessage())));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "sor: " + std::to_string(c.line));
    EXPECT_EQ(lines[4], "leírás: " + c.reason);
  }
}

TEST(SchemaValidation, ProgressOnLongDocuments) {
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  std::string doc = "<Adatok><Nev>a</Nev>\n";
  // Makes the document about 159,000 bytes long, so that it cannot be handled in one short step
  // and several event passes occur along the way.
  for (int i = 0; i < 10000; ++i) doc += "<Kod>" + std::to_string(i) + "</Kod>\n";
  doc += "</Adatok>\n";
  dir.Write("d.xml", doc);
  // The same document with an entity of its own goes the other way through libxml2.
  dir.Write("e.xml", "<!DOCTYPE Adatok [<!ENTITY x \"1\">]>\n" + doc);
  for (const char* name : {"d.xml", "e.xml"}) {
    SCOPED_TRACE(name);
    RecordingUserInterface ui;
    Feedback fb(ui, 0ms);
    EXPECT_TRUE(ValidateWithSchema(dir / name, dir / "s.xsd", fb).valid);
    // The count is kept in a local variable because the same recorder serves the runs that follow.
    // At least two passes are required; with none, the loop below would test no cancellation at
    // all.
    const int passes = ui.eventPasses;
    EXPECT_GE(passes, 2);
    // A cancel at any of those passes stops the parser and reaches the caller;
    // the next validation runs as usual.
    for (int n = 0; n < passes; ++n) {
      SCOPED_TRACE(n);
      // Cancels at a different pass in each round, from the first to the last one seen in the full
      // run. The check counter belongs to the shared recorder, so it has to go back to zero before
      // each run or the cancel would come at the wrong pass.
      ui.cancelAfterChecks = n;
      ui.cancelChecks = 0;
      EXPECT_THROW(ValidateWithSchema(dir / name, dir / "s.xsd", fb), Cancelled);
    }
    // With -1 no cancel is requested, so a valid result here shows that the parser stopped midway
    // left nothing behind that disturbs the next validation.
    ui.cancelAfterChecks = -1;
    EXPECT_TRUE(ValidateWithSchema(dir / name, dir / "s.xsd", fb).valid);
  }
}

TEST(SchemaValidation, FirstErrorOnly) {
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  // Missing Nev (line 2), then a bad Kod (line 3): the parser stops at the first.
  dir.Write("d.xml", "<?xml version=\"1.0\"?>\n<Adatok>\n<Kod>x</Kod>\n</Adatok>\n");
  const SchemaVerdict v = Validate(dir / "d.xml", dir / "s.xsd");
  ASSERT_FALSE(v.valid);
  EXPECT_EQ(v.line, 3);
  EXPECT_NE(v.reason.find("Nev"), std::string::npos) << v.reason;
  EXPECT_EQ(v.reason.find("'x'"), std::string::npos) << v.reason;
}

TEST(SchemaValidation, ByteTheEncodingCannotConvertFarIntoTheDocument) {
  // The parser meets the byte while it refills its input, long after the start:
  // an error there must not stop the parser under its own feet.
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  std::string doc = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<Adatok><Nev>a</Nev>\n";
  for (int i = 0; i < 10000; ++i) doc += "<Kod>" + std::to_string(i) + "</Kod>\n";
  // Byte 0x88 has no character in Windows-1250, so the conversion to UTF-8 fails there. It stands
  // inside an XML comment, where the schema has nothing to object to, and the error code can come
  // from the conversion alone. The blank after \x88 also ends the escape, which would otherwise
  // take in any hexadecimal digits that followed.
  doc += "<!-- \x88 -->\n</Adatok>\n";
  dir.Write("d.xml", doc);
  const SchemaVerdict v = Validate(dir / "d.xml", dir / "s.xsd");
  EXPECT_FALSE(v.valid);
  EXPECT_EQ(v.input, ValidationInput::Usable);
  EXPECT_EQ(v.errorCode, XML_I18N_CONV_FAILED) << Cp1250ToUtf8(v.Text(""));
}

TEST(SchemaValidation, MalformedDocumentReportsLineAndColumn) {
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  dir.Write("d.xml", "<?xml version=\"1.0\"?>\n<Adatok>\n  <Nev>a</Nevv>\n</Adatok>\n");
  const SchemaVerdict v = Validate(dir / "d.xml", dir / "s.xsd");
  ASSERT_FALSE(v.valid);
  EXPECT_EQ(v.input, ValidationInput::Usable);
  EXPECT_EQ(v.line, 3);
  EXPECT_GT(v.linePos, 0);
  // The first two lines take 31 bytes with their line feeds: 22 for the XML declaration and 9 for
  // <Adatok>. The exact column is left to the parser, but file position and column must agree on
  // the same spot.
  EXPECT_EQ(v.filePos, 31 + v.linePos);
  EXPECT_EQ(v.srcText, "  <Nev>a</Nevv>") << Cp1250ToUtf8(v.Text(""));
}

TEST(SchemaValidation, UnusableInputs) {
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  dir.Write("broken.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:elem");
  dir.Write("d.xml", "<Adatok/>");
  // Opening a pipe for reading blocks until somebody writes to it, and nobody does here. If the
  // validator tried to open one, the test would hang rather than fail.
  ASSERT_EQ(mkfifo((dir / "cso.xml").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "cso.xsd").c_str(), 0600), 0);
  const std::string device =
      W("A megadott útvonal nem közönséges fájlt jelöl (hanem eszközt vagy csővezetéket), ezért nem olvasható be: ");
  // In each case one of the two inputs is unusable, and the verdict must say which. An empty
  // reason means that the wording comes from the library; the loop then asks just for some text,
  // while a filled one is compared exactly.
  struct Case {
    std::string doc, schema;
    ValidationInput input;
    std::string reason;  // when it is ours
  } cases[] = {
      {dir / "d.xml", dir / "missing.xsd", ValidationInput::SchemaUnusable, ""},
      {dir / "d.xml", dir / "broken.xsd", ValidationInput::SchemaUnusable, ""},
      {dir / "missing.xml", dir / "s.xsd", ValidationInput::DocumentUnusable,
       W("A fájl nem nyitható meg: ") + (dir / "missing.xml") + W(" (a fájl nem létezik)")},
      {dir / "d.xml", "http://127.0.0.1:9/s.xsd", ValidationInput::SchemaUnusable, ""},
      // Refused before anything is read: neither waits for a writer or reads for ever.
      {dir / "cso.xml", dir / "s.xsd", ValidationInput::DocumentUnusable, device + (dir / "cso.xml")},
      {"/dev/zero", dir / "s.xsd", ValidationInput::DocumentUnusable, device + "/dev/zero"},
      {dir.path() + "/", dir / "s.xsd", ValidationInput::DocumentUnusable,
       W("A megadott útvonal egy mappát jelöl, nem fájlt: ") + dir.path() + "/"},
      {dir / "d.xml", dir / "cso.xsd", ValidationInput::SchemaUnusable, device + (dir / "cso.xsd")},
  };
  for (const Case& c : cases) {
    const SchemaVerdict v = Validate(c.doc, c.schema);
    EXPECT_FALSE(v.valid) << c.doc << " " << c.schema;
    EXPECT_EQ(v.input, c.input) << c.doc << " " << c.schema;
    EXPECT_FALSE(v.reason.empty());
    if (!c.reason.empty()) {
      EXPECT_EQ(v.reason, c.reason);
    }
    EXPECT_FALSE(v.url.empty());
  }
}

TEST(SchemaValidation, ExternalEntitiesAndDtdsAreNeverRead) {
  TempDir dir;
  // If the validator read either outside file, the document would become valid:
  // the secret file holds a good <Kod> value, the outside DTD declares the entity.
  dir.Write("secret.txt", "4242");
  dir.Write("outside.dtd", "<!ENTITY kod \"4242\">");
  dir.Write("s.xsd", kSchema);
  const std::string secretUrl = "file://" + (dir / "secret.txt");
  // Four ways for a document to reach an outside file: an entity with a full file URL, one with a
  // relative name, an external DTD, and a parameter entity that pulls the DTD in. Beyond being
  // refused, the verdict must not show 4242, because its texts quote the source and the values and
  // could carry the file's contents to the reader.
  const std::string docs[] = {
      "<?xml version=\"1.0\"?>\n<!DOCTYPE Adatok [<!ENTITY kod SYSTEM \"" + secretUrl +
          "\">]>\n<Adatok><Nev>a</Nev><Kod>&kod;</Kod></Adatok>\n",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE Adatok [<!ENTITY kod SYSTEM \"secret.txt\">]>\n"
      "<Adatok><Nev>a</Nev><Kod>&kod;</Kod></Adatok>\n",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE Adatok SYSTEM \"outside.dtd\">\n"
      "<Adatok><Nev>a</Nev><Kod>&kod;</Kod></Adatok>\n",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE Adatok [<!ENTITY % p SYSTEM \"outside.dtd\"> %p;]>\n"
      "<Adatok><Nev>a</Nev><Kod>&kod;</Kod></Adatok>\n",
  };
  for (const std::string& doc : docs) {
    dir.Write("d.xml", doc);
    const SchemaVerdict v = Validate(dir / "d.xml", dir / "s.xsd");
    EXPECT_FALSE(v.valid) << doc;
    EXPECT_EQ(v.Text("").find("4242"), std::string::npos) << Cp1250ToUtf8(v.Text(""));
  }
  // The same for a schema: its only allowed value would come from the outside DTD.
  dir.Write("x.xsd",
             "<?xml version=\"1.0\"?>\n<!DOCTYPE xs:schema [<!ENTITY % p SYSTEM \"outside.dtd\"> %p;]>\n"
             "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"Kod\"><xs:simpleType>"
             "<xs:restriction base=\"xs:string\"><xs:enumeration value=\"&kod;\"/></xs:restriction>"
             "</xs:simpleType></xs:element></xs:schema>\n");
  dir.Write("k.xml", "<Kod>4242</Kod>");
  EXPECT_FALSE(Validate(dir / "k.xml", dir / "x.xsd").valid);
}

TEST(SchemaValidation, InternalEntityOfTheDocumentIsFine) {
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  dir.Write("d.xml",
             "<?xml version=\"1.0\"?>\n<!DOCTYPE Adatok [<!ENTITY ceg \"Minta Kft.\">]>\n"
             "<Adatok><Nev>&ceg;</Nev><Kod>1</Kod></Adatok>\n");
  const SchemaVerdict v = Validate(dir / "d.xml", dir / "s.xsd");
  EXPECT_TRUE(v.valid) << Cp1250ToUtf8(v.Text(""));
  // The entity's text is what the validator sees.
  dir.Write("e.xml",
             "<?xml version=\"1.0\"?>\n<!DOCTYPE Adatok [<!ENTITY kod \"x1\">]>\n"
             "<Adatok><Nev>a</Nev>\n<Kod>&kod;</Kod></Adatok>\n");
  const SchemaVerdict e = Validate(dir / "e.xml", dir / "s.xsd");
  EXPECT_FALSE(e.valid);
  EXPECT_EQ(e.line, 4);
  // The reason quotes the expanded value 'x1', not the reference &kod; that stands in the file,
  // while the line is still that of the Kod element in the document.
  EXPECT_NE(e.reason.find("'x1'"), std::string::npos) << e.reason;
}

// What the document's own entities may cost is bounded by the size of the file:
// a small file that would expand to gigabytes is refused early, at the place of
// the reference, and so is an oversized DTD.
TEST(SchemaValidation, EntityExpansionIsBounded) {
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  // Fully expanded, this case would give 20,000 times 100,000 characters, or 2 GB, from a file of
  // roughly 160 KB: 100,000 for the entity and 60,000 for the references. Ten times the file size
  // is about 1.6 MB, which sixteen references already make, so the refusal has to come near the
  // start of the text.
  const std::string big(100000, 'y');
  std::string refs;
  for (int i = 0; i < 20000; ++i) refs += "&e;";
  // Nested entities, each ten of the one before: 20 blanks become 2 MB.
  std::string nested = "<!ENTITY e0 \"                    \">";
  // Each round declares e1 to e5 as ten references to the previous entity, so e5 stands for 20 *
  // 10^5 = 2,000,000 blanks while the file stays below a thousand bytes. Blanks are used because
  // white space is allowed between the elements of Adatok; the schema has no complaint and the
  // expansion itself must be what is refused.
  for (int i = 1; i <= 5; ++i) {
    nested += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) nested += "&e" + std::to_string(i - 1) + ";";
    nested += "\">";
  }
  std::string declarations;
  // The values alone add up to 2,000 * 5,000 = 10,000,000 bytes, and the markup around them takes
  // the DTD just over the limit. None of these entities is referenced, so the size of the
  // declarations is being tested, not their expansion.
  for (int i = 0; i < 2000; ++i)
    declarations += "<!ENTITY d" + std::to_string(i) + " \"" + std::string(5000, 'd') + "\">";
  struct Case {
    const char* name;
    std::string doc;
    int code;
    std::string reason;
  } cases[] = {
      {"one large entity used many times",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE Adatok [<!ENTITY e \"" + big + "\">]>\n<Adatok>\n<Nev>" + refs +
           "</Nev><Kod>1</Kod></Adatok>\n",
       XML_ERR_ENTITY_LOOP,
       W("A dokumentum entitásai a fájl méretének több mint 10-szeresére bővülnének; a dokumentum nem ellenőrizhető.")},
      // The library's own check may stop this one first, with its own words.
      {"nested entities between the elements",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE Adatok [" + nested +
           "]>\n<Adatok>\n<Nev>a</Nev>&e5;\n<Kod>1</Kod></Adatok>\n",
       XML_ERR_ENTITY_LOOP, ""},
      {"a DTD over 10 MB",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE Adatok [" + declarations + "]>\n<Adatok><Nev>a</Nev><Kod>1</Kod></Adatok>\n",
       XML_ERR_NO_MEMORY, W("A dokumentum DTD-je túl nagy (több mint 10000000 bájt).")},
  };
  for (const Case& c : cases) {
    dir.Write("d.xml", c.doc);
    const SchemaVerdict v = Validate(dir / "d.xml", dir / "s.xsd");
    EXPECT_FALSE(v.valid) << c.name;
    // Going over a limit is a judgement on a document that could be opened and read, so the input
    // still counts as usable, unlike a missing file or a pipe.
    EXPECT_EQ(v.input, ValidationInput::Usable) << c.name;
    EXPECT_EQ(v.errorCode, c.code) << c.name << ": " << Cp1250ToUtf8(v.Text(""));
    if (!c.reason.empty()) {
      EXPECT_EQ(v.reason, c.reason) << c.name;
    }
    EXPECT_GT(v.line, 0) << c.name;
  }
}

TEST(SchemaValidation, SchemaIncludesAreRead) {
  TempDir dir;
  // The include names its file without a folder, so it has to be found beside main.xsd. Both
  // documents are needed: the good one would fail if the included type were missing, and the bad
  // one shows that the type's xs:int rule is really applied.
  dir.Write("types.xsd",
             "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
             "<xs:simpleType name=\"KodT\"><xs:restriction base=\"xs:int\"/></xs:simpleType></xs:schema>");
  dir.Write("main.xsd",
             "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:include schemaLocation=\"types.xsd\"/>"
             "<xs:element name=\"Kod\" type=\"KodT\"/></xs:schema>");
  dir.Write("good.xml", "<Kod>7</Kod>");
  dir.Write("bad.xml", "<Kod>q</Kod>");
  EXPECT_TRUE(Validate(dir / "good.xml", dir / "main.xsd").valid);
  EXPECT_FALSE(Validate(dir / "bad.xml", dir / "main.xsd").valid);
}

// ---- what the page does on load ----

TEST(ValidatorPageRun, RelativeUrlsAreTakenFromThePageFolder) {
  // The page folder is expected to end in a slash, as it is put directly before a relative name.
  // An absolute path is kept, a file URL loses its scheme and an optional localhost and has %20
  // decoded to a blank, and an http address passes through unchanged.
  EXPECT_EQ(ResolvePageUrl("1010_Sema.xsd", "/opt/varno/"), "/opt/varno/1010_Sema.xsd");
  EXPECT_EQ(ResolvePageUrl("sub/a.xml", "/opt/varno/"), "/opt/varno/sub/a.xml");
  EXPECT_EQ(ResolvePageUrl("/home/u/a.xml", "/opt/varno/"), "/home/u/a.xml");
  EXPECT_EQ(ResolvePageUrl("file:///home/u/a%20b.xml", "/opt/varno/"), "/home/u/a b.xml");
  EXPECT_EQ(ResolvePageUrl("file://localhost/home/u/a.xml", "/opt/varno/"), "/home/u/a.xml");
  EXPECT_EQ(ResolvePageUrl("http://example.com/a.xsd", "/opt/varno/"), "http://example.com/a.xsd");

  TempDir dir;
  dir.Write("1010_Sema.xsd", kSchema);
  dir.Write("d.xml", "<Adatok><Nev>a</Nev><Kod>1</Kod></Adatok>");
  SchemaVerdict v;
  RecordingUserInterface ui;
  Feedback fb(ui);
  // No prompt is supplied because both names are given and nothing has to be asked. The return
  // value tells that the run reached a verdict; whether the document is valid is told separately
  // in v.
  ASSERT_TRUE(RunValidatorPage("d.xml", "1010_Sema.xsd", dir.path() + "/", nullptr, v, fb));
  EXPECT_TRUE(v.valid) << Cp1250ToUtf8(v.Text(""));
}

TEST(ValidatorPageRun, EmptyDocumentAsksForTheNames) {
  TempDir dir;
  dir.Write("minta.xsd", kSchema);
  dir.Write("minta.xml", "<Adatok><Nev>a</Nev><Kod>1</Kod></Adatok>");
  std::vector<std::pair<std::string, std::string>> asked;
  std::vector<std::string> answers = {"minta", "minta.xsd"};
  auto prompt = [&](const std::string& label, const std::string& proposed, std::string& answer) {
    // The question is recorded before the answers are looked at, so a question that gets cancelled
    // is counted too. Running out of answers plays the user pressing cancel. The lambda holds its
    // lists by reference, so refilling answers is enough to script another run.
    asked.emplace_back(Cp1250ToUtf8(label), proposed);
    if (answers.empty()) return false;
    answer = answers.front();
    answers.erase(answers.begin());
    return true;
  };
  SchemaVerdict v;
  RecordingUserInterface ui;
  Feedback fb(ui);
  // With an empty document name the schema argument is neither used nor offered. The first answer,
  // "minta", has no extension and still leads to minta.xml, and the second question proposes
  // minta.xsd, formed from that answer. Both questions carry the same label.
  ASSERT_TRUE(RunValidatorPage("", "ignored.xsd", dir.path() + "/", prompt, v, fb));
  EXPECT_TRUE(v.valid) << Cp1250ToUtf8(v.Text(""));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], (std::pair<std::string, std::string>{"Dokumentum neve", ""}));
  EXPECT_EQ(asked[1], (std::pair<std::string, std::string>{"Dokumentum neve", "minta.xsd"}));

  // Cancelling a question ends the run without a verdict.
  answers = {"minta"};
  asked.clear();
  // The second question is now cancelled. The marker put in the reason beforehand shows that the
  // caller's verdict is left as it was, so after a false return it holds no result of this run.
  SchemaVerdict untouched;
  untouched.reason = "x";
  EXPECT_FALSE(RunValidatorPage("", "", dir.path() + "/", prompt, untouched, fb));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(untouched.reason, "x");
}
