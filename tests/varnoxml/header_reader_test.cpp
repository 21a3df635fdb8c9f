/*
 * Builds small ledger documents in memory, changes single lines or blocks, writes them to a
 * temporary folder and runs ReadXMLHeader on them. One parameterized suite checks each section of
 * a good header across versions, encodings and line ends; another checks documents that must stop
 * the reader, with their messages and error location. The single tests cover encoding names, odd
 * values, where the scan ends, data file paths, exceptions and cancelling. Messages and wait texts
 * are recorded by the RecordingUserInterface behind each Feedback, so it has to be cleared between
 * reads whose messages are compared.
 */
#include "varnoxml/header_reader.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <chrono>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_document.h"

using namespace varno;
using namespace std::chrono_literals;
using varno::testdoc::DataFile;
using varno::testdoc::Doc;
using varno::testdoc::Encoding;
using varno::testdoc::HeaderDocument;
using varno::test::TempDir;

namespace {

// Header values and messages arrive in Windows-1250 while the literals here are UTF-8; plain ASCII
// values are the same in both and are compared without it.
std::string U(const std::string& cp1250) { return Cp1250ToUtf8(cp1250); }

// Counts the directory entries of /proc/self/fd, which include ".", ".." and the descriptor
// opendir itself uses. The number is therefore only good for comparing two calls: equal results
// mean no descriptor was left open in between.
int OpenFileCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Reads the document and returns the result; the messages stay in `ui`.
HeaderReadResult Read(const TempDir& dir, const Doc& doc, RecordingUserInterface& ui, Feedback& fb,
                      const std::string& eol = "\r\n") {
  // Drops the messages of an earlier read, so a test that reads several documents sees only those
  // of the last one.
  ui.Clear();
  return ReadXMLHeader(dir.Write("doc.xml", doc.Bytes(eol)), fb);
}

// Beginning of the reader's message for an absent element; Missing() adds the name and the closing
// bracket, giving for example "<Verzio>" at the end.
const char kMissingTag[] = "Nem található a következő TAG: <";

// The header reader's document with an entity in a value and every part of the
// address filled in.
Doc MainPathDocument(const std::string& version, bool utf8) {
  Doc d = HeaderDocument(version, utf8 ? "UTF-8" : "windows-1250");
  // The entity must come back decoded, as "Főkönyv Pro & Társa".
  d.Set("<Nev>Főkönyv Pro</Nev>", "<Nev>Főkönyv Pro &amp; Társa</Nev>");
  d.Set("<Emelet></Emelet>", "<Emelet>2</Emelet>");
  d.Set("<Ajto></Ajto>", "<Ajto>5</Ajto>");
  return d;
}

}  // namespace

struct MainPath {
  const char* version;
  bool utf8;
  const char* eol;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of MainPath. It
// prints version and encoding in place of the raw bytes of the struct.
void PrintTo(const MainPath& p, std::ostream* os) { *os << p.version << (p.utf8 ? " UTF-8" : " Windows-1250"); }

class HeaderMainPath : public ::testing::TestWithParam<MainPath> {};

TEST_P(HeaderMainPath, ReadsEverySection) {
  const auto& p = GetParam();
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  const std::string v = p.version;
  const bool v2 = v == "2.0.0.0";
  const HeaderReadResult r = Read(dir, MainPathDocument(v, p.utf8), ui, fb, p.eol);
  ASSERT_TRUE(r.Ok);
  // A good header gives no message at all, and the wait window is closed again when the reader
  // returns.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(fb.WaitShown());
  const DocumentHeader& h = r.Header;
  EXPECT_EQ(h.Family, FamilyOfVersion(v));  // decided once, from the version read

  const auto& x = h.XMLAdatokRec;
  EXPECT_TRUE(x.Found);
  // The name is returned in capitals: the document declares "windows-1250".
  EXPECT_EQ(x.XMLEncoding, p.utf8 ? "UTF-8" : "WINDOWS-1250");
  EXPECT_EQ(x.Verzio, v);
  EXPECT_EQ(U(x.ProgramNev), "Főkönyv Pro & Társa");
  EXPECT_EQ(x.ProgramVerzio, "3.2.1");
  EXPECT_EQ(x.Letrehozva, "2017.10.13 08:30:00");
  // A 1.0.x document has no data files, and the field then reads "0" rather than being empty.
  EXPECT_EQ(x.FajlokSzama, v2 ? "1" : "0");

  const auto& c = h.CegAdatokRec;
  EXPECT_TRUE(c.Found);
  EXPECT_EQ(U(c.Nev), "Árvíztűrő Kft.");  // converted to Windows-1250 in both encodings
  EXPECT_EQ(c.Adoszam, "12345678-2-41");
  EXPECT_EQ(c.KezdoDatum, "2017-01-01");  // dates stay as written
  EXPECT_EQ(c.VegsoDatum, "2017-12-31");
  EXPECT_EQ(c.Penznem, "HUF");
  EXPECT_EQ(U(c.PenzEgyseg), "MNB alapegység");
  EXPECT_EQ(U(c.Orszag), "Magyarország");
  EXPECT_EQ(c.Telepules, "Szeged");
  EXPECT_EQ(c.Irszam, "6720");
  EXPECT_EQ(U(c.KozterNev), "Fő");
  EXPECT_EQ(c.KozterJell, "utca");
  EXPECT_EQ(c.Hazszam, "3");
  EXPECT_EQ(c.Epulet, "");  // self-closing
  EXPECT_EQ(c.Lepcsohaz, "");
  EXPECT_EQ(c.Emelet, "2");
  EXPECT_EQ(c.Ajto, "5");
  EXPECT_EQ(c.Cim, "");  // composed by the header check, not here
  EXPECT_EQ(U(c.KapcsolatTarto), "Kovács Éva");
  EXPECT_EQ(c.Telefonszam, "+36 62 123 456");

  const auto& pr = h.ParameterSzamlakRec;
  EXPECT_TRUE(pr.Found);
  // Joins the eight account numbers of three digits each, so one comparison covers them all: 311
  // for Vevo, 454 for Szallito, 381 for Penztar and so on to 468 for KoAFA. Two swapped fields
  // would change the text.
  EXPECT_EQ(pr.Vevo + pr.Szallito + pr.Penztar + pr.Bank + pr.Deviza + pr.BeAFA + pr.ViAFA + pr.KoAFA,
            "311454381384385466467468");

  const auto& e = h.EllenorzesRec;
  EXPECT_TRUE(e.Found);
  EXPECT_EQ(e.Naplok, "4");
  EXPECT_EQ(e.Idoszakok, "12");
  EXPECT_EQ(e.Szamlaszamok, "120");
  EXPECT_EQ(e.Partnerek, "30");
  // A count that the version does not have is "0", while one that it should have and lacks stops
  // the reader, as the RogzitokMissing1010 case shows.
  EXPECT_EQ(e.Rogzitok, v == "1.0.0.0" ? "0" : "3");
  EXPECT_EQ(e.AfaKulcsok, v2 ? "5" : "0");
  EXPECT_EQ(e.FkBizonylatok, "200");
  EXPECT_EQ(e.FkTetelek, "800");

  EXPECT_EQ(h.FajlokRec.Found, v2);
  if (v2) {
    ASSERT_EQ(h.FajlokRec.Items.size(), 1u);
    const auto& f = h.FajlokRec.Items[0];
    EXPECT_EQ(f.Kod, "1");
    EXPECT_EQ(f.Nev, "adat_1.xml");
    EXPECT_EQ(f.Path, dir / "adat_1.xml");
    // Packs the eight counts into one decimal number, one digit each. The entry holds 1 to 8 in
    // this order, so Idoszakok = 1 gives the leading digit and FkTetelek = 8 the last; a count
    // read into the wrong field shows up as a digit out of place.
    EXPECT_EQ(f.Idoszakok * 10000000 + f.Szamlaszamok * 1000000 + f.Partnerek * 100000 + f.Rogzitok * 10000 +
                  f.AfaKulcsok * 1000 + f.FkNaplok * 100 + f.FkBizonylatok * 10 + f.FkTetelek,
              12345678);
  } else {
    EXPECT_TRUE(h.FajlokRec.Items.empty());
  }

  std::vector<std::string> waits = {"XML adatok betöltése"};
  if (v2) waits.push_back("Ellenőrző számok betöltése");
  waits.insert(waits.end(), {"Cégadatok betöltése", "Paraméterek számlaszámainak betöltése"});
  waits.push_back(v2 ? "Fájlok adatainak betöltése" : "Ellenőrző számok betöltése");
  EXPECT_EQ(ui.WaitMessagesUtf8(), waits);
}

INSTANTIATE_TEST_SUITE_P(Versions, HeaderMainPath,
                         ::testing::Values(MainPath{"1.0.0.0", false, "\r\n"}, MainPath{"1.0.1.0", true, "\n"},
                                           MainPath{"1.0.1.1", false, "\n"}, MainPath{"1.0.1.1", true, "\r\n"},
                                           MainPath{"2.0.0.0", true, "\n"}, MainPath{"2.0.0.0", false, "\r\n"}));

// Documents that stop the reader: result, messages (UTF-8) and ErrorLocation.
struct Failure {
  // Also becomes the suffix of the test name, so it must be unique and made of letters and digits.
  const char* name;
  const char* version;
  std::function<void(Doc&)> edit;
  // The complete list of messages expected, in order. An empty list means the reader gives up
  // without telling the user anything.
  std::vector<std::string> messages;
  const char* errorLocation;  // nullptr: not checked
};

void PrintTo(const Failure& p, std::ostream* os) { *os << p.name; }

class HeaderFailure : public ::testing::TestWithParam<Failure> {};

// Starts from a valid document of the given version and applies the case's edit, so the edit alone
// is the cause of the failure.
TEST_P(HeaderFailure, StopsWithItsMessage) {
  const auto& p = GetParam();
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  Doc d = HeaderDocument(p.version);
  p.edit(d);
  const HeaderReadResult r = Read(dir, d, ui, fb);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(ui.TextsUtf8(), p.messages);
  if (p.errorLocation) {
    EXPECT_EQ(r.ErrorLocation, p.errorLocation);
  }
  EXPECT_FALSE(fb.WaitShown());
}

std::string Missing(const char* name) { return std::string(kMissingTag) + name + ">"; }

// ErrorLocation lists the sections open at the failure, outermost first, joined by CR LF and
// indented. With Irszam missing it is "<Cegadatok>" followed by "  <Cim>". Inside a Fajl entry the
// last element read is added as well, such as "<Kod>1</Kod>" when Nev is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderFailure,
    ::testing::Values(
        Failure{"VerzioMissing", "1.0.1.1", [](Doc& d) { d.Erase(d.Find("<Verzio>1.0.1.1")); }, {Missing("Verzio")},
                "<XMLAdatok>"},
        Failure{"ProgramNevMissing", "1.0.1.1", [](Doc& d) { d.Erase(d.Find("<Nev>Főkönyv Pro")); }, {Missing("Nev")},
                "<XMLAdatok>\r\n  <LetrehozoProgram>"},
        Failure{"LetrehozvaMissing", "1.0.0.0", [](Doc& d) { d.Erase(d.Find("<Letrehozva>")); }, {Missing("Letrehozva")},
                "<XMLAdatok>"},
        Failure{"FajlokSzamaMissing", "2.0.0.0", [](Doc& d) { d.Erase(d.Find("<FajlokSzama>")); }, {Missing("FajlokSzama")},
                "<XMLAdatok>"},
        Failure{"TartalomCountMissing", "2.0.0.0", [](Doc& d) { d.Erase(d.Find("<AfaKulcsok>5")); }, {Missing("AfaKulcsok")},
                "<Tartalom>"},
        Failure{"AdoszamMissing", "1.0.1.1", [](Doc& d) { d.Erase(d.Find("<Adoszam>")); }, {Missing("Adoszam")},
                "<Cegadatok>"},
        Failure{"OrszagMissing", "1.0.1.1", [](Doc& d) { d.Erase(d.Find("<Orszag>")); }, {Missing("Orszag")},
                "<Cegadatok>\r\n  <Cim>"},
        Failure{"TelefonszamMissing", "1.0.1.1", [](Doc& d) { d.Erase(d.Find("<Telefonszam>")); }, {Missing("Telefonszam")},
                "<Cegadatok>"},
        Failure{"VevoMissing10", "1.0.0.0", [](Doc& d) { d.Erase(d.Find("<Vevo>")); }, {Missing("Vevo")},
                "<Parameterek>\r\n  <SzamlaSzamok>"},
        Failure{"KoAFAMissing20", "2.0.0.0", [](Doc& d) { d.Erase(d.Find("<KoAFA>")); }, {Missing("KoAFA")},
                "<Parameterek>\r\n  <SpecialisSzamlaszamok>"},
        Failure{"RogzitokMissing1010", "1.0.1.0", [](Doc& d) { d.Erase(d.Find("<Rogzitok>3")); }, {Missing("Rogzitok")},
                "<Ellenorzes>"},
        Failure{"SectionStartWithElementOnTheLine", "1.0.1.1",
                [](Doc& d) {
                  // An element on the same line as the section's start tag is not read. With the
                  // real Nev line erased next, the X placed here does not count and Nev is
                  // reported missing.
                  d.Set("<Cegadatok>", "<Cegadatok><Nev>X</Nev>");
                  d.Erase(d.Find("<Nev>Árvíztűrő"));
                },
                {Missing("Nev")}, "<Cegadatok>"},
        Failure{"TruncatedInCegadatok", "1.0.1.1", [](Doc& d) { d.TruncateAt(d.Find("<Irszam>")); }, {Missing("Irszam")},
                "<Cegadatok>\r\n  <Cim>"},
        Failure{"EmptyEncoding", "1.0.1.1",
                [](Doc& d) { d.lines[0] = "<?xml version=\"1.0\" encoding=\"\"?>"; }, {}, ""},
        Failure{"NoXMLAdatok", "1.0.1.1",
                [](Doc& d) {
                  // A self-closing XMLAdatok does not open the section, so the reader fails
                  // without a message about a particular element.
                  d.Set("<XMLAdatok>", "<XMLAdatok/>");
                },
                {}, nullptr},
        Failure{"XMLAdatokOnOneLine", "1.0.1.1", [](Doc& d) { d.Set("<XMLAdatok>", "<XMLAdatok></XMLAdatok>"); }, {},
                nullptr},
        Failure{"EmptyFile", "1.0.1.1", [](Doc& d) { d.lines.clear(); }, {}, ""},
        Failure{"BinaryGarbage", "1.0.1.1",
                [](Doc& d) {
                  std::string junk;
                  // 7919 is odd, so the products run through all 256 byte values in each 256
                  // steps; the 3000 bytes thus contain zero bytes, line ends and bytes that are
                  // not valid UTF-8.
                  for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 7919) % 256);
                  d.encoding = Encoding::Utf8;  // written as it is
                  // The start tag is found even in the middle of the junk, so the reader enters
                  // the section and then stops at the first element it needs, Verzio.
                  d.lines = {junk, junk.substr(100) + "<XMLAdatok>", junk};
                },
                {Missing("Verzio")}, "<XMLAdatok>"},
        Failure{"FajlokWithoutEntries", "2.0.0.0",
                [](Doc& d) {
                  // The Fajlok section stays but has no entry in it, which stops the reader
                  // without a message, unlike a missing element within an entry.
                  d.EraseBlock("<Fajl>", "</Fajl>");
                },
                {}, "<Fajlok>\r\n  <Fajl>"},
        Failure{"FajlNevMissing", "2.0.0.0", [](Doc& d) { d.Erase(d.Find("<Nev>adat_1.xml")); }, {Missing("Nev")},
                "<Fajlok>\r\n  <Fajl>\r\n    <Kod>1</Kod>"},
        Failure{"FajlCountNotANumber", "2.0.0.0",
                [](Doc& d) { d.Set("<Partnerek>3</Partnerek>", "<Partnerek>3,5</Partnerek>"); }, {},
                "<Fajlok>\r\n  <Fajl>\r\n    <Tartalom>\r\n    <Partnerek>3,5</Partnerek>"},
        Failure{"FajlCountMissing", "2.0.0.0", [](Doc& d) { d.Erase("<FkTetelek>8</FkTetelek>"); }, {Missing("FkTetelek")},
                "<Fajlok>\r\n  <Fajl>\r\n    <Tartalom>\r\n    <FkBizonylatok>7</FkBizonylatok>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderReader, MissingFileMessage) {
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  const HeaderReadResult r = ReadXMLHeader("/nincs/ilyen/fájl.xml", fb);
  EXPECT_FALSE(r.Ok);
  // Has to be an ASSERT, because the lines below index the first message.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(U(ui.messages[0].text),
            "A fájl nem található a megadot útvonalon.\r\n\r\nFájl elérésiút:\r\n/nincs/ilyen/fájl.xml");
  EXPECT_EQ(U(ui.messages[0].caption), "Hiba");
  // Nothing was read, so the header keeps its initial state.
  EXPECT_FALSE(r.Header.XMLAdatokRec.Found);
}

TEST(HeaderReader, EncodingRules) {
  struct Case {
    const char* declaration;
    const char* encoding;
    // Where this is false the UTF-8 bytes of the document are taken over unchanged.
    bool converted;  // values decoded from UTF-8
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "UTF-8", true},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "UTF-8", true},
      {"<?xml version='1.0' encoding='UTF-8'?>", "ENCODING='UTF-8'?>", false},  // single quotes: no usable name
      {"<?xml version=\"1.0\" encoding=\"UTF-8?>", "UTF-8?>", false},           // no second quote
      {"<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?>", "1.0", false},             // "encoding" only in capitals
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", "ISO-8859-2", false},
  };
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  for (const auto& c : cases) {
    Doc d = HeaderDocument("1.0.1.1", "UTF-8");
    // Replaces the declaration alone; the body is still written as UTF-8. That is what makes
    // visible whether the reader decoded it on the strength of the declared name.
    d.lines[0] = c.declaration;
    const HeaderReadResult r = Read(dir, d, ui, fb);
    ASSERT_TRUE(r.Ok) << c.declaration;
    EXPECT_EQ(r.Header.XMLAdatokRec.XMLEncoding, c.encoding) << c.declaration;
    // A decoded name is in Windows-1250, an undecoded one still equals the UTF-8 literal byte for
    // byte.
    EXPECT_EQ(r.Header.CegAdatokRec.Nev, c.converted ? W("Árvíztűrő Kft.") : "Árvíztűrő Kft.") << c.declaration;
  }
}

TEST(HeaderReader, ValueEdgeCases) {
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  Doc d = HeaderDocument("1.0.1.1", "UTF-8");
  d.Set(d.Find("<Adoszam>"), "<Adoszam>12345678-2-41");        // end tag missing: empty, next line goes on
  d.Set(d.Find("<Penznem>"), "<Penznem>   </Penznem>");       // blanks only
  d.Set(d.Find("<Irszam>"), "<Irszam>\xF5</Irszam>");     // Windows-1250 byte in a UTF-8 document
  d.Set(d.Find("<KozterJell>"), "<KozterJell>a &lt;b&gt; &amp;#39;</KozterJell>");
  // Only the first element of a line gives a value; the Nev after it is ignored and does not
  // replace the company's name.
  d.Set(d.Find("<Telefonszam>"), "<Telefonszam>1</Telefonszam><Nev>x</Nev>");
  const HeaderReadResult r = Read(dir, d, ui, fb);
  ASSERT_TRUE(r.Ok);
  const auto& c = r.Header.CegAdatokRec;
  EXPECT_EQ(c.Adoszam, "");
  EXPECT_EQ(c.KezdoDatum, "2017-01-01");
  EXPECT_EQ(c.Penznem, "");
  // A lone F5 byte is not valid UTF-8; the value becomes empty and the reading goes on.
  EXPECT_EQ(c.Irszam, "");
  // &lt; is decoded but &gt; stays as written. &amp;#39; turns into an apostrophe because &amp; is
  // replaced first, which leaves &#39; for a later replacement.
  EXPECT_EQ(c.KozterJell, "a <b&gt; '");
  EXPECT_EQ(c.Telefonszam, "1");
  EXPECT_EQ(r.LastElementText, "<FkTetelek>800</FkTetelek>");  // the last element read
}

TEST(HeaderReader, ScanStopsAfterControlNumbers) {
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  // Ellenorzes before Parameterek: Parameterek is never read.
  Doc d = HeaderDocument("1.0.1.1");
  // The reader stops once it has the control numbers, so a section placed after them stays at its
  // initial state even though it is in the document.
  d.MoveBlock("<Ellenorzes>", "</Ellenorzes>", "<Parameterek>");
  HeaderReadResult r = Read(dir, d, ui, fb);
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.Header.EllenorzesRec.Found);
  EXPECT_FALSE(r.Header.ParameterSzamlakRec.Found);
  EXPECT_EQ(r.Header.ParameterSzamlakRec.Vevo, "");

  // A 1.0.x document without Ellenorzes is read to the end and still succeeds
  // here (the header check rejects it).
  d = HeaderDocument("1.0.1.1");
  // Moves the counts to the end and then erases the line that opens their section, so the lines
  // are still there but no Ellenorzes section is found.
  d.MoveBlock("<Ellenorzes>", "</Ellenorzes>", "</Adatok>");
  d.Erase(d.Find("<Ellenorzes>"));
  r = Read(dir, d, ui, fb);
  ASSERT_TRUE(r.Ok);
  EXPECT_FALSE(r.Header.EllenorzesRec.Found);
  EXPECT_TRUE(r.Header.ParameterSzamlakRec.Found);

  // An unknown version reads no control numbers but the scan ends all the same.
  d = HeaderDocument("1.0.1.1");
  d.Set("<Verzio>1.0.1.1</Verzio>", "<Verzio>1.0.2.0</Verzio>");
  r = Read(dir, d, ui, fb);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Header.Family, std::nullopt);
  EXPECT_TRUE(r.Header.EllenorzesRec.Found);
  EXPECT_EQ(r.Header.EllenorzesRec.Naplok, "");
}

TEST(HeaderReader, Schema2WithoutTartalom) {
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  Doc d = HeaderDocument("2.0.0.0");
  d.EraseBlock("<Tartalom>", "</Tartalom>");
  const HeaderReadResult r = Read(dir, d, ui, fb);
  ASSERT_TRUE(r.Ok);
  EXPECT_FALSE(r.Header.EllenorzesRec.Found);
  EXPECT_EQ(r.Header.EllenorzesRec.FkTetelek, "");
  EXPECT_EQ(r.Header.FajlokRec.Items.size(), 1u);
}

TEST(HeaderReader, FajlokPaths) {
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  const std::vector<int> counts(8, 0);
  // Each entry gives the file name, its eight counts and its Kod. The counts are zero since only
  // names and paths matter here.
  Doc d = HeaderDocument("2.0.0.0", "UTF-8",
                         {{"adat_1.xml", counts, "A"}, {"sub/adat_2.xml", counts, ""}, {"sub\\adat_3.xml", counts, "C"},
                          {"hiányzó.xml", counts, "D"}});
  const HeaderReadResult r = Read(dir, d, ui, fb);
  ASSERT_TRUE(r.Ok);
  const auto& items = r.Header.FajlokRec.Items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].Path, dir / "adat_1.xml");
  EXPECT_EQ(items[1].Kod, "");
  // A name with a folder part, "/" or "\\", is kept as written and gets no path.
  EXPECT_EQ(items[1].Nev, "sub/adat_2.xml");
  // An empty Path marks an entry that is not looked for on disk by this name; the document's
  // folder is joined only to plain file names.
  EXPECT_EQ(items[1].Path, "");
  EXPECT_EQ(items[2].Nev, "sub\\adat_3.xml");
  EXPECT_EQ(items[2].Path, "");
  EXPECT_EQ(items[3].Path, dir / "hiányzó.xml");  // missing files are listed all the same; the file system's bytes

  // A document opened by a bare file name: the data files are relative to it too.
  const std::string cwd = std::filesystem::current_path().string();
  // The working directory belongs to the whole process. It is set back before the ASSERT below,
  // which would otherwise leave the test with it changed.
  std::filesystem::current_path(dir.path());
  dir.Write("rel.xml", HeaderDocument("2.0.0.0").Bytes());
  const HeaderReadResult rel = ReadXMLHeader("rel.xml", fb);
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(rel.Ok);
  // With no folder in the document's own path, the result is the bare name, without a leading
  // "./".
  EXPECT_EQ(rel.Header.FajlokRec.Items[0].Path, "adat_1.xml");
}

TEST(HeaderReader, UnreadableVersionReachesTheCaller) {
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  const int files = OpenFileCount();
  // A part that is not a number, an empty part and a text with no number at all; each must leave
  // ReadXMLHeader as a ConvertError and not as a result with Ok false.
  for (const char* bad : {"1.0.x.1", "1..0", "abc"}) {
    Doc d = HeaderDocument("1.0.1.1");
    d.Set("<Verzio>1.0.1.1</Verzio>", std::string("<Verzio>") + bad + "</Verzio>");
    // Needed here because this loop calls ReadXMLHeader directly and not through Read, which
    // clears by itself.
    ui.Clear();
    EXPECT_THROW(ReadXMLHeader(dir.Write("doc.xml", d.Bytes()), fb), ConvertError) << bad;
    EXPECT_FALSE(fb.WaitShown());
    EXPECT_EQ(OpenFileCount(), files);  // the file was closed
  }
}

// A document without its control numbers is read to its end: a cancel stops the
// search there, closes the file and the wait window, and hands nothing over.
TEST(HeaderReader, CancelStopsTheSearchForTheHeader) {
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  Doc d = HeaderDocument("1.0.1.1");
  // The same arrangement as in the scan test: with no Ellenorzes section to end on, the reader has
  // to go through the whole document.
  d.MoveBlock("<Ellenorzes>", "</Ellenorzes>", "</Adatok>");
  d.Erase(d.Find("<Ellenorzes>"));
  // The filler goes in before the last line, so the document's closing line stays last. It makes
  // the scan long enough to reach a check for cancelling.
  d.lines.insert(d.lines.end() - 1, 20000, "    <Tet/>");
  const std::string path = dir.Write("doc.xml", d.Bytes());
  // Taken after the document is written, so that the comparison covers only what ReadXMLHeader
  // opens.
  const int files = OpenFileCount();
  ui.cancelAfterChecks = 0;
  EXPECT_THROW(ReadXMLHeader(path, fb), Cancelled);
  EXPECT_FALSE(fb.WaitShown());
  EXPECT_EQ(OpenFileCount(), files);
  // At least one pass over the user interface's events took place during the scan; without it a
  // cancel could not be noticed.
  EXPECT_GE(ui.eventPasses, 1);
  // Without the cancel the same document reads whole.
  ui.cancelAfterChecks = -1;
  // Shows that the exception above came from the cancel and not from the document, which is
  // unchanged.
  EXPECT_TRUE(ReadXMLHeader(path, fb).Ok);
}
