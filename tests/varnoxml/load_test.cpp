// Whole-document loads: table contents after a load of each schema family, the
// failure paths of the section reader and the load driver with their messages and
// ErrorLocation texts, the load step's counts and count check, and a cancelled
// load.
#include <dirent.h>

#include <gtest/gtest.h>

#include <chrono>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "load_fixture.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"
#include "varnoxml/load_driver.h"
#include "varnoxml/load_step.h"
#include "varnoxml/table_reader.h"

using namespace varno;
using namespace varno::loadtest;
using namespace std::string_literals;
using namespace std::chrono_literals;

namespace {

const char* const kCrLf = "\r\n";

// ---- Rows of the sample ledger.

Row Tet1010(const std::string& biz, const std::string& tet) {
  return {"BizID=" + biz, "TetID=" + tet, "Szoveg=Nyitó", "Tartozik=384", "Kovetel=311", "Osszeg=1234.5",
          "DevOsszeg/",   "DevNem/",      "AfaAlap/",     "AfaKulcs/",    "Partner/",    "PuAzo/",
          "TeljDatum/",   "FizHatarido/", "Szt/",         "SztTetID/",    "Rogzito=1",   "Rogzitve=2017-01-05T10:20:30"};
}

Row Tet1000(const std::string& biz, const std::string& tet) {
  return With(Tet1010(biz, tet), {"Rogzito=KOVACS"});
}

Row Tet2000(const std::string& biz, const std::string& tet) {
  Row r = Tet1010(biz, tet);
  r.insert(r.begin() + 2, "TetAzo=T-" + tet);
  return r;
}

Row Biz10(const std::string& id, const std::string& naplo, const std::string& szam, const std::string& datum) {
  return {"BizID=" + id, "Naplo=" + naplo, "BizSzam=" + szam, "Datum=" + datum, "Idoszak=1"};
}

// A 1.0.1.1 document with every table, rows out of key order, a Partnerek
// section after FkTetelek, TKod left empty in places, cut strings, rounding, and
// entities and accented letters in UTF-8.
std::vector<Section> Sections1011() {
  const std::string badUtf8 = "Hib\xE1" "s";  // a Windows-1250 letter inside UTF-8 text
  return {
      {"Naplok", "Naplo", {{"Kod=2", "Nev=Vegyes"}, {"Kod=1", "Nev=Bank és pénztár napló 2017"}}},
      {"Idoszakok", "Idoszak", {{"Kod=1", "Nev=Január"}}},
      {"Szamlaszamok",
       "Szamlaszam",
       {{"Kod=384", "TKod=", "Nev=Bank", "ITKod/", "INev/"},
        {"Kod=311", "TKod=311A", "Nev=Vevők &amp; társai", "ITKod=C1", "INev=Customers"},
        {"Kod=466", "TKod/", "Nev=Előzetes ÁFA", "ITKod/", "INev/"}}},
      {"Rogzitok", "Rogzito", {{"Kod=1", "TKod/", "Nev=Nagy Éva"}}},
      {"FkBizonylatok",
       "Biz",
       {Biz10("20", "2", "SZ-20", "2017-03-02"), With(Biz10("10", "1", "B-10", "2017-01-05"), {"Naplo/", "Idoszak="})}},
      {"FkTetelek",
       "Tet",
       {With(Tet1010("20", "2"), {"Szoveg=" + badUtf8, "Osszeg=-1E3", "Partner=7"}),
        With(Tet1010("10", "5"), {"Szoveg=Árvíztűrő tükörfúrógép és még sok minden más is, hosszan", "Osszeg=0.00015",
                                  "DevOsszeg=1,5E3", "DevNem=EUR", "AfaAlap=-12.34565", "AfaKulcs=27%",
                                  "PuAzo=" + std::string(60, 'P'), "TeljDatum=2017-01-05", "FizHatarido=",
                                  "Szt=S", "SztTetID=1", "Rogzitve=2017-01-06 08:00:00"}),
        Tet1010("10", "1")}},
      {"Partnerek", "Partner", {{"Kod=7", "TKod/", "Nev=Kovács &amp;amp; Társa &lt;Kft&gt; &#39;x&#39;"}}},
  };
}

std::vector<std::string> Controls1011(int tetelek = 3) {
  return {"Naplok=2",      "Idoszakok=1",     "Szamlaszamok=3",
          "Partnerek=1",   "Rogzitok=1",      "FkBizonylatok=2",
          "FkTetelek=" + std::to_string(tetelek)};
}

class LoadTest : public ::testing::Test {
 protected:
  RecordingUserInterface ui;
  Feedback fb{ui, 0ms};
  TempDir dir;
  DocumentHeader header;  // of the document read last

  // Reads the header and loads the tables of the document at `path` through the
  // load step; fails the test when the header cannot be read.
  LoadTablesResult Load(const std::string& path) {
    HeaderReadResult read = ReadXMLHeader(path, fb);
    EXPECT_TRUE(read.Ok) << path;
    header = std::move(read.Header);
    return LoadTables(path, header, fb);
  }
};

// The ledger tables of a successful load.
const LedgerDataModule& Ledger(const LoadTablesResult& r) {
  if (!r.Document || !r.Document->Ledger) throw std::runtime_error("no loaded document");
  return *r.Document->Ledger;
}

int OpenFileCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

std::vector<std::string> Utf8(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(Cp1250ToUtf8(t));
  return out;
}

}  // namespace

// ---- Table contents after a load, one document of each schema family.

TEST_F(LoadTest, Utf8Document1011FillsEveryTableInKeyOrder) {
  const auto path = dir.Write("a.xml", Document("1.0.1.1", "UTF-8", Controls1011(), Sections1011()).Bytes());
  const auto r = Load(path);
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(ui.messages.empty()) << ::testing::PrintToString(ui.TextsUtf8());
  const auto& m = Ledger(r);
  EXPECT_EQ(m.Family(), SchemaFamily::V1010);
  EXPECT_EQ(r.Document->Path, path);
  EXPECT_EQ(r.Document->SchemaVersion(), "1.0.1.1");
  EXPECT_EQ(r.Document->Items, nullptr);  // until the join

  // Journal name of 26 characters kept as its first 20.
  EXPECT_EQ(Dump(*m.tblFkNaplo), (std::vector<std::string>{"1|Bank és pénztár napl", "2|Vegyes"}));
  EXPECT_EQ(Dump(*m.tblIdoszak), (std::vector<std::string>{"1|Január"}));
  // TKOD filled from KOD where the document gave none; entities decoded.
  EXPECT_EQ(Dump(*m.tblSzamlaszam), (std::vector<std::string>{"311|311A|Vevők & társai|C1|Customers",
                                                              "384|384|Bank|~|~", "466|466|Előzetes ÁFA|~|~"}));
  EXPECT_EQ(Dump(*m.tblRogzito), (std::vector<std::string>{"1|1|Nagy Éva"}));
  // "&amp;amp;" decodes to "&amp;" ("&lt;" first, then "&amp;"); "&gt;" stays.
  EXPECT_EQ(Dump(*m.tblPartner), (std::vector<std::string>{"7|7|Kovács &amp; Társa <Kft&gt; 'x'"}));
  EXPECT_EQ(Dump(*m.tblFkBiz),
            (std::vector<std::string>{"10|~|B-10|2017.01.05|~", "20|2|SZ-20|2017.03.02|1"}));
  EXPECT_EQ(Dump(*m.tblFkTet),
            (std::vector<std::string>{
                "10|1|Nyitó|384|311|1234.5|~|~|~|~|~|~|~|~|~|~|1|2017.01.05 10:20:30",
                // Text cut to 50 characters, 0.00015 rounded to 0.0002, -12.34565 to
                // -12.3456 (halves to even), "1,5E3" read as 1500, an empty date null.
                "10|5|Árvíztűrő tükörfúrógép és még sok minden más is, h|384|311|0.0002|1500|EUR|-12.3456|27%|~|" +
                    std::string(50, 'P') + "|2017.01.05|~|S|1|1|2017.01.06 08:00:00",
                // A Windows-1250 letter in a UTF-8 document: the text is stored empty.
                "20|2||384|311|-1000|~|~|~|~|7|~|~|~|~|~|1|2017.01.05 10:20:30",
            }));
  // The load step's rows: seven visible tables for 1.0.1.x, no warnings.
  ASSERT_EQ(r.Tables.size(), 8u);
  EXPECT_EQ(r.Tables[2].Id, LedgerTableId::FkTet);
  EXPECT_EQ(r.Tables[2].TableName, "tblFkTet");
  EXPECT_EQ(r.Tables[2].Count, 3);
  EXPECT_EQ(r.Tables[2].CountText, "3 rekord");
  EXPECT_TRUE(r.Tables[6].Visible);
  EXPECT_FALSE(r.Tables[7].Visible);
  EXPECT_TRUE(r.Warnings.empty());
  EXPECT_FALSE(fb.WaitShown());
}

TEST_F(LoadTest, Windows1250Document1000StoresBytesAsTheyAre) {
  const std::string longName(300, 'N');
  const std::vector<Section> sections = {
      {"Szamlaszamok",
       "Szamlaszam",
       {{"Kod=311", "Nev=Vevők belföldi és külföldi partnerektől járó követelések", "IdegenKod=9311",
         "IdegenNev=Customers"},
        {"Kod=1", "Nev=Alapítás", "IdegenKod/", "IdegenNev/"}}},
      {"Partnerek", "Partner", {{"Kod=5", "Nev=" + longName}}},
      // 1.0.0.0 has no recorders: the section is passed over.
      {"Rogzitok", "Rogzito", {{"Kod=1", "TKod/", "Nev=Nagy Éva"}}},
      {"FkBizonylatok", "Biz", {Biz10("1", "1", "Ő-1", "2017-02-28")}},
      {"FkTetelek", "Tet", {With(Tet1000("1", "1"), {"Szoveg=Őszi árú", "AfaKulcs=27%", "Osszeg=12,5"})}},
  };
  const Doc doc = Document("1.0.0.0", "windows-1250",
                           {"Naplok=0", "Idoszakok=0", "Szamlaszamok=2", "Partnerek=1", "FkBizonylatok=1",
                            "FkTetelek=1"},
                           sections);
  ASSERT_EQ(doc.encoding, testdoc::Encoding::Windows1250);
  const auto r = Load(dir.Write("w.xml", doc.Bytes("\n")));
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(ui.messages.empty()) << ::testing::PrintToString(ui.TextsUtf8());
  const auto& m = Ledger(r);
  EXPECT_EQ(m.Family(), SchemaFamily::V1000);
  EXPECT_EQ(Dump(*m.tblSzamlaszam),
            (std::vector<std::string>{"1|Alapítás|~|~", "311|Vevők belföldi és külföldi partnerektől |9311|Customers"}));
  EXPECT_EQ(Dump(*m.tblPartner), (std::vector<std::string>{"5|" + std::string(255, 'N')}));
  EXPECT_EQ(Dump(*m.tblFkTet),
            (std::vector<std::string>{"1|1|Őszi árú|384|311|12.5|~|~|~|27%|~|~|~|~|~|~|KOVACS|2017.01.05 10:20:30"}));
  EXPECT_EQ(m.tblFkNaplo->RecordCount(), 0);
  // Six visible rows for 1.0.0.0; the recorder and VAT rows are hidden.
  ASSERT_EQ(r.Tables.size(), 8u);
  EXPECT_FALSE(r.Tables[6].Visible);
  EXPECT_FALSE(r.Tables[7].Visible);
  EXPECT_EQ(r.Tables[6].CountText, "");
  EXPECT_TRUE(r.Warnings.empty());
}

TEST_F(LoadTest, Document2000ReadsItsDataFilesInTheMainDocumentsEncoding) {
  // The main document is Windows-1250; its data files are read that way whatever
  // their own declaration says. The second listed file does not exist.
  const std::vector<Section> first = {
      {"Idoszakok", "Idoszak", {{"Kod=1", "Nev=Január"}}},
      {"Szamlaszamok", "Szamlaszam", {{"Kod=384", "TKod/", "Nev=Bank", "ITKod/", "INev/"}}},
      {"Partnerek", "Partner", {{"Kod=7", "TKod=P7", "Nev=Kovács"}}},
      {"Rogzitok", "Rogzito", {{"Kod=1", "TKod/", "Nev=Nagy Éva"}}},
      {"AfaKulcsok",
       "AfaKulcs",
       {{"Kod=3", "Nev=27,5 %", "Mertek=27.5", "Leiras=Felfelé"},
        {"Kod=2", "Nev=26,5 %", "Mertek=26.5", "Leiras/"},
        {"Kod=1", "Nev=5 %", "Mertek=5", "Leiras=Kedvezményes kulcs"}}},
      {"FkNaplok", "Naplo", {{"Kod=1", "Nev=Vegyes"}}},
  };
  const std::vector<Section> third = {
      {"FkBizonylatok", "Biz", {{"BizID=1", "BizAzo=A-1", "Naplo=1", "BizSzam=SZ-1", "Datum=2017-01-05", "Idoszak=1"}}},
      {"FkTetelek", "Tet", {With(Tet2000("1", "2"), {"AfaKulcs=3"}), Tet2000("1", "1")}},
  };
  const Doc dataFirst = DataFileDocument("UTF-8", first);
  const Doc dataThird = DataFileDocument("UTF-8", third);
  // Written in Windows-1250 although they declare UTF-8.
  dir.Write("d1.xml", W(dataFirst.Bytes()));
  dir.Write("d3.xml", W(dataThird.Bytes()));
  const Doc main = Header("2.0.0.0", "windows-1250",
                          {"Idoszakok=1", "Szamlaszamok=1", "Partnerek=1", "Rogzitok=1", "AfaKulcsok=3", "FkNaplok=1",
                           "FkBizonylatok=1", "FkTetelek=5"},
                          {{"d1.xml", {1, 1, 1, 1, 3, 1, 0, 0}},
                           {"d2.xml", {0, 0, 0, 0, 0, 0, 0, 3}},
                           {"d3.xml", {0, 0, 0, 0, 0, 0, 1, 2}}});
  Doc mainWithEnd = main;
  mainWithEnd.lines.push_back("</Adatok>");
  const auto r = Load(dir.Write("main.xml", mainWithEnd.Bytes()));
  ASSERT_TRUE(r.Ok);
  const auto& m = Ledger(r);
  EXPECT_EQ(m.Family(), SchemaFamily::V2000);
  // 27.5 is stored as 28, 26.5 as 26: halves to the even neighbour.
  EXPECT_EQ(Dump(*m.tblAfaKulcs),
            (std::vector<std::string>{"1|5 %|5|Kedvezményes kulcs", "2|26,5 %|26|~", "3|27,5 %|28|Felfelé"}));
  EXPECT_EQ(Dump(*m.tblIdoszak), (std::vector<std::string>{"1|Január"}));
  EXPECT_EQ(Dump(*m.tblSzamlaszam), (std::vector<std::string>{"384|384|Bank|~|~"}));
  EXPECT_EQ(Dump(*m.tblPartner), (std::vector<std::string>{"7|P7|Kovács"}));
  EXPECT_EQ(Dump(*m.tblRogzito), (std::vector<std::string>{"1|1|Nagy Éva"}));
  EXPECT_EQ(Dump(*m.tblFkBiz), (std::vector<std::string>{"1|A-1|1|SZ-1|2017.01.05|1"}));
  EXPECT_EQ(Dump(*m.tblFkTet),
            (std::vector<std::string>{"1|1|T-1|Nyitó|384|311|1234.5|~|~|~|~|~|~|~|~|~|~|1|2017.01.05 10:20:30",
                                      "1|2|T-2|Nyitó|384|311|1234.5|~|~|~|3|~|~|~|~|~|~|1|2017.01.05 10:20:30"}));
  // The missing file is named first, then its rows are missing: the count check
  // warns about the items.
  EXPECT_EQ(r.MissingDataFiles, (std::vector<std::string>{dir / "d2.xml"}));
  EXPECT_EQ(Utf8(r.Warnings),
            (std::vector<std::string>{"Az XML-ben szereplő Főkönyvi tételek számossága nem egyezik meg a beolvasotakkal."}));
  std::vector<std::string> messages = {"A dokumentum 3 adatfájlja közül 1 nem található, ezek adatai nem töltődnek "
                                       "be:\r\n\r\n" + (dir / "d2.xml")};
  for (const std::string& w : Utf8(r.Warnings)) messages.push_back(w);
  EXPECT_EQ(ui.TextsUtf8(), messages);
  EXPECT_EQ(ui.messages.at(0).kind, MessageKind::Warning);
  EXPECT_EQ(ui.messages.at(1).kind, MessageKind::Warning);
  EXPECT_TRUE(r.Tables[6].Visible);
  EXPECT_TRUE(r.Tables[7].Visible);
  EXPECT_EQ(r.Tables[7].Count, 3);
  // Progress maxima are the counts of the file being read.
  bool sawItems = false;
  for (const auto& w : ui.wait)
    if (w.event == RecordingUserInterface::WaitEvent::Update &&
        Cp1250ToUtf8(w.state.message) == "Főkönyvi tételek betöltése") {
      EXPECT_EQ(w.state.maximum, 2);
      EXPECT_TRUE(w.state.progressMode);
      sawItems = true;
    }
  EXPECT_TRUE(sawItems);
}

// ---- The load step: wait window texts, counts, the count check.

TEST_F(LoadTest, LoadStepShowsTheSectionsInTheWaitWindowAndClosesIt) {
  const auto path = dir.Write("a.xml", Document("1.0.1.1", "UTF-8", Controls1011(), Sections1011()).Bytes());
  const HeaderReadResult read = ReadXMLHeader(path, fb);
  ASSERT_TRUE(read.Ok);
  ui.Clear();
  const auto r = LoadTables(path, read.Header, fb);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(ui.WaitMessagesUtf8(),
            (std::vector<std::string>{"Az XML tartalmának a beolvasása", "Naplók betöltése", "Időszakok betöltése",
                                      "Számlaszámok betöltése", "Rögzítők betöltése", "Főkönyvi bizonylatok betöltése",
                                      "Főkönyvi tételek betöltése", "Partnerek betöltése"}));
  EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
  // Every row steps the bar: the item phase ends at 3 of 3.
  const WaitState* last = nullptr;
  for (const auto& w : ui.wait)
    if (w.event == RecordingUserInterface::WaitEvent::Update &&
        Cp1250ToUtf8(w.state.message) == "Főkönyvi tételek betöltése")
      last = &w.state;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->maximum, 3);
  EXPECT_EQ(last->position, 3);
  EXPECT_EQ(last->caption, "Feldolgozva: 100%");
}

TEST_F(LoadTest, CountCheckWarnsAboutEveryDifferenceInOrder) {
  // Every control number one too high: all seven tables of 1.0.1.1 differ.
  const auto path = dir.Write(
      "a.xml", Document("1.0.1.1", "UTF-8",
                        {"Naplok=3", "Idoszakok=2", "Szamlaszamok=4", "Partnerek=2", "Rogzitok=2", "FkBizonylatok=3",
                         "FkTetelek=1234"},
                        Sections1011())
                   .Bytes());
  const auto r = Load(path);
  ASSERT_TRUE(r.Ok);
  const std::vector<std::string> want = {
      "Az XML-ben szereplő Főkönyvi naplók számossága nem egyezik meg a beolvasotakkal.",
      "Az XML-ben szereplő Főkönyvi bizonylatok számossága nem egyezik meg a beolvasotakkal.",
      "Az XML-ben szereplő Főkönyvi tételek számossága nem egyezik meg a beolvasotakkal.",
      "Az XML-ben szereplő Számlaszámok számossága nem egyezik meg a beolvasotakkal.",
      "Az XML-ben szereplő Partnerek számossága nem egyezik meg a beolvasotakkal.",
      "Az XML-ben szereplő Időszakok számossága nem egyezik meg a beolvasotakkal.",
      "Az XML-ben szereplő Rögzítők számossága nem egyezik meg a beolvasotakkal.",
  };
  EXPECT_EQ(Utf8(r.Warnings), want);
  EXPECT_EQ(ui.TextsUtf8(), want);
  for (const auto& msg : ui.messages) {
    EXPECT_EQ(msg.kind, MessageKind::Warning);
    EXPECT_EQ(Cp1250ToUtf8(msg.caption), "Figyelmeztetés");
  }
}

TEST_F(LoadTest, CountTextsGroupThousands) {
  std::vector<Row> items;
  for (int i = 1; i <= 1000; ++i) items.push_back(Tet1010("10", std::to_string(i)));
  std::vector<Section> s = Sections1011();
  s[5].rows = items;
  const auto r = Load(dir.Write("a.xml", Document("1.0.1.1", "UTF-8", Controls1011(1000), s).Bytes()));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Tables[2].CountText, "1 000 rekord");
  EXPECT_EQ(r.Tables[0].CountText, "2 rekord");
  EXPECT_TRUE(r.Warnings.empty());
}

// ---- Failure paths of the section reader: message, ErrorLocation, nothing handed over.

namespace {

struct RowFailure {
  const char* name;
  Row row;                       // the second item row
  std::vector<std::string> messages;  // reader messages before the load step's own
  std::string lastElement;       // last line of ErrorLocation (without its indent)
};

const std::string kRequiredSzoveg =
    "A következő TAG: <Szoveg> nem tartalmaz értéket.\r\nEzzen verziójú séma (1.0.1.1) esetén az értéket meg kell adni!";

}  // namespace

TEST_F(LoadTest, RowFailuresStopTheLoadWithTheirMessageAndPlace) {
  const std::vector<RowFailure> cases = {
      {"missing element", Without(Tet1010("10", "2"), "Osszeg"),
       {"Nem található a következő TAG: <Osszeg>, <Osszeg/>"}, "<Kovetel>311</Kovetel>"},
      {"required self-closing", With(Tet1010("10", "2"), {"Szoveg/"}), {kRequiredSzoveg}, "<Szoveg/>"},
      {"required empty", With(Tet1010("10", "2"), {"Szoveg="}), {kRequiredSzoveg}, "<Szoveg></Szoveg>"},
      {"thousands blank", With(Tet1010("10", "2"), {"Osszeg=1 234,50"}), {}, "<Osszeg>1 234,50</Osszeg>"},
      {"blanks as a number", With(Tet1010("10", "2"), {"Osszeg=  "}), {}, "<Osszeg>  </Osszeg>"},
      {"two decimal marks", With(Tet1010("10", "2"), {"Osszeg=1.234,50"}), {}, "<Osszeg>1.234,50</Osszeg>"},
      {"not an integer", With(Tet1010("10", "2"), {"TetID=12a"}), {}, "<TetID>12a</TetID>"},
      {"integer overflow", With(Tet1010("10", "2"), {"Partner=2147483648"}), {}, "<Partner>2147483648</Partner>"},
      {"not a date", With(Tet1010("10", "2"), {"Rogzitve=2017-13-01"}), {}, "<Rogzitve>2017-13-01</Rogzitve>"},
      {"trailing blank in an integer", With(Tet1010("10", "2"), {"Tartozik=3 "}), {}, "<Tartozik>3 </Tartozik>"},
      // The missing Szt is found in the SztTetID line by the prefix test and reads
      // as empty; SztTetID is then missing.
      {"prefix test", Without(Tet1010("10", "2"), "Szt"), {"Nem található a következő TAG: <SztTetID>, <SztTetID/>"},
       "<Szt></Szt>"},
      // An end tag on the next line: the value is empty, the next element is
      // looked for on the line with the end tag.
      {"end tag on the next line",
       Splice(Tet1010("10", "2"), "DevNem", {"!      <DevNem>EUR", "!      </DevNem>"}),
       {"Nem található a következő TAG: <AfaAlap>, <AfaAlap/>"}, "<DevNem></DevNem>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Section> s = Sections1011();
    s[5].rows = {Tet1010("10", "1"), c.row, Tet1010("10", "3")};
    const auto path = dir.Write("f.xml", Document("1.0.1.1", "UTF-8", Controls1011(), s).Bytes());
    ui.Clear();
    const auto r = Load(path);
    EXPECT_FALSE(r.Ok);
    const std::string location = "<FkTetelek>\r\n  ...\r\n  <Tet>\r\n    " + c.lastElement;
    EXPECT_EQ(r.ErrorLocation, W(location));
    std::vector<std::string> want = c.messages;
    want.push_back("Hiba az XML beolvasása során.\r\n\r\nA hibát a következő TAG váltotta ki:\r\n" + location);
    EXPECT_EQ(ui.TextsUtf8(), want);
    for (const auto& msg : ui.messages) EXPECT_EQ(msg.kind, MessageKind::Error);
    // The tables read so far are dropped: a failed load hands nothing over.
    EXPECT_FALSE(r.Document);
    EXPECT_TRUE(r.Tables.empty());
    EXPECT_FALSE(fb.WaitShown());
  }
}

TEST_F(LoadTest, SectionsWithoutRowsAndOneLineSections) {
  // A start tag followed by the end tag: a section with no row fails without a
  // message of the reader; the step names the place.
  {
    Doc d = Document("1.0.1.1", "UTF-8", Controls1011(), Sections1011());
    const int at = d.Find("<Naplo>");
    d.Erase(at, 8);
    const auto r = Load(dir.Write("a.xml", d.Bytes()));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.ErrorLocation, "<Naplok>\r\n  ...\r\n  <Naplo>");
    EXPECT_EQ(ui.TextsUtf8(),
              (std::vector<std::string>{"Hiba az XML beolvasása során.\r\n\r\nA hibát a következő TAG váltotta ki:\r\n"
                                        "<Naplok>\r\n  ...\r\n  <Naplo>"}));
  }
  // A section written on one line is never entered: the load succeeds, the count
  // check tells the difference.
  {
    ui.Clear();
    Doc d = Document("1.0.1.1", "UTF-8", Controls1011(), Sections1011());
    const int at = d.Find("<Naplok>", d.Find("</Ellenorzes>"));
    d.Erase(at, 10);
    d.Insert(at, "  <Naplok></Naplok>");
    const auto r = Load(dir.Write("b.xml", d.Bytes()));
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(Ledger(r).tblFkNaplo->RecordCount(), 0);
    EXPECT_EQ(ui.TextsUtf8(),
              (std::vector<std::string>{"Az XML-ben szereplő Főkönyvi naplók számossága nem egyezik meg a beolvasotakkal."}));
  }
}

TEST_F(LoadTest, ValuesAreCutByTheLineRules) {
  // The optional INev of account rows written in unusual ways: the value runs
  // from the character after "<INev" + one more up to the first end tag of the
  // line; none, or one before the start, reads as empty (null).
  const std::pair<std::string, std::string> lines[] = {
      {"      <INev>abc</INev>", "abc"},
      {"      x<INev>abc</INev>", "abc"},
      {"      <b/><INev>abc</INev>", "abc"},
      {"\t<INev>  a&amp;b  </INev>", "a&b"},
      {"      <INev</INev>x</INev>", "~"},
      {"      </INev><INev>abc</INev>", "~"},
      {"      <INev>a</INev>b</INev>", "a"},
      {"      <INev>abc", "~"},
      {"      <INev/>", "~"},
      {"      <INev></INev>", "~"},
      {"      <INevX>abc</INev>", ">abc"},
      {"      <INev>abc</INev><INev/>", "~"},
  };
  std::vector<Row> rows;
  int kod = 1;
  for (const auto& [line, want] : lines)
    rows.push_back({"Kod=" + std::to_string(kod++), "TKod=T", "Nev=N", "ITKod/", "!" + line});
  std::vector<Section> s = Sections1011();
  s[2].rows = rows;
  std::vector<std::string> controls = Controls1011();
  controls[2] = "Szamlaszamok=" + std::to_string(rows.size());
  const auto r = Load(dir.Write("a.xml", Document("1.0.1.1", "UTF-8", controls, s).Bytes()));
  ASSERT_TRUE(r.Ok) << ::testing::PrintToString(ui.TextsUtf8());
  const auto dump = Dump(*Ledger(r).tblSzamlaszam);
  ASSERT_EQ(dump.size(), std::size(lines));
  for (size_t i = 0; i < dump.size(); ++i)
    EXPECT_EQ(dump[i], std::to_string(i + 1) + "|T|N|~|" + lines[i].second) << lines[i].first;
}

TEST_F(LoadTest, SectionReadTwiceAppendsToTheSameTable) {
  std::vector<Section> s = Sections1011();
  s.push_back({"Naplok", "Naplo", {{"Kod=0", "Nev=Második szakasz"}}});
  const auto r = Load(dir.Write("a.xml", Document("1.0.1.1", "UTF-8", Controls1011(), s).Bytes()));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(Dump(*Ledger(r).tblFkNaplo),
            (std::vector<std::string>{"0|Második szakasz", "1|Bank és pénztár napl", "2|Vegyes"}));
  EXPECT_EQ(Utf8(r.Warnings),
            (std::vector<std::string>{"Az XML-ben szereplő Főkönyvi naplók számossága nem egyezik meg a beolvasotakkal."}));
}

TEST_F(LoadTest, DamagedDocumentsGiveTheirResultNeverACrash) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::vector<std::string> messages;
  };
  const Doc good = Document("1.0.1.1", "UTF-8", Controls1011(), Sections1011());
  const std::string bytes = good.Bytes();
  // Cut after the Osszeg line of the first item: DevOsszeg is looked for on the
  // empty line at the end of the file.
  const std::string cutAt = "<Osszeg>-1E3</Osszeg>\r\n";
  const std::string truncated = bytes.substr(0, bytes.find(cutAt) + cutAt.size());
  // Cut inside the Osszeg line: no end tag, so the required value is empty.
  const std::string midLine = bytes.substr(0, bytes.find(cutAt) + 14);
  // Lines of the longest length the reader takes: one between the sections and
  // one with a text value ("      <Szoveg>" and "</Szoveg>" are 23 bytes).
  const size_t longest = LineReader::kMaxLineLength;
  Doc huge = good;
  huge.lines.insert(huge.lines.begin() + static_cast<long>(huge.Find("<FkTetelek>", huge.Find("</Ellenorzes>"))),
                    std::string(longest, 'x'));
  huge.Set("<Szoveg>Nyitó</Szoveg>", "<Szoveg>" + std::string(longest - 23, 'y') + "</Szoveg>");
  // Garbage bytes in texts: not UTF-8, so stored empty; NUL bytes kept.
  Doc garbage = good;
  garbage.Set("<Nev>Vegyes</Nev>", std::string("<Nev>\xff\xfe\x80</Nev>"));
  garbage.Set("<Nev>Január</Nev>", "<Nev>a\0b</Nev>"s);
  const std::string location = "<FkTetelek>\r\n  ...\r\n  <Tet>\r\n    <Osszeg>-1E3</Osszeg>";
  const std::vector<Case> cases = {
      {"truncated after a line",
       truncated,
       false,
       {"Nem található a következő TAG: <DevOsszeg>, <DevOsszeg/>",
        "Hiba az XML beolvasása során.\r\n\r\nA hibát a következő TAG váltotta ki:\r\n" + location}},
      {"truncated inside a line",
       midLine,
       false,
       {"A következő TAG: <Osszeg> nem tartalmaz értéket.\r\nEzzen verziójú séma (1.0.1.1) esetén az értéket meg kell "
        "adni!",
        "Hiba az XML beolvasása során.\r\n\r\nA hibát a következő TAG váltotta ki:\r\n<FkTetelek>\r\n  ...\r\n  "
        "<Tet>\r\n    <Osszeg></Osszeg>"}},
      {"huge lines", huge.Bytes(), true, {}},
      {"garbage bytes", garbage.Bytes("\n"), true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Clear();
    const auto r = Load(dir.Write("d.xml", c.bytes));
    EXPECT_EQ(r.Ok, c.ok);
    EXPECT_EQ(ui.TextsUtf8(), c.messages);
    EXPECT_FALSE(fb.WaitShown());
  }
  // Garbage in a number: a conversion failure; the place shows the bytes as read.
  ui.Clear();
  Doc badNumber = good;
  badNumber.Set("<Kod>2</Kod>", "<Kod>2\x01\xff</Kod>");
  const auto bad = Load(dir.Write("n.xml", badNumber.Bytes()));
  EXPECT_FALSE(bad.Ok);
  EXPECT_EQ(bad.ErrorLocation, "<Naplok>\r\n  ...\r\n  <Naplo>\r\n    <Kod>2\x01\xff</Kod>");
  EXPECT_EQ(ui.messages.size(), 1u);
  // The huge text was cut to the field's size; the garbage texts stored as
  // described.
  ui.Clear();
  const auto hugeLoad = Load(dir.Write("h.xml", huge.Bytes()));
  ASSERT_TRUE(hugeLoad.Ok);
  const MemTable& tet = *Ledger(hugeLoad).tblFkTet;
  EXPECT_EQ(tet.GetString(tet.RowAt(0), tet.FieldByName("SZOVEG")), std::string(50, 'y'));
  const auto garbageLoad = Load(dir.Write("g.xml", garbage.Bytes()));
  ASSERT_TRUE(garbageLoad.Ok);
  EXPECT_EQ(Dump(*Ledger(garbageLoad).tblFkNaplo)[1], "2|");
  EXPECT_EQ(Dump(*Ledger(garbageLoad).tblIdoszak)[0], std::string("1|a\0b", 5));
  // One byte more: the reader's error, naming the line, ends the load.
  Doc tooLong = good;
  tooLong.Set("<Szoveg>Nyitó</Szoveg>", "<Szoveg>" + std::string(longest - 22, 'y') + "</Szoveg>");
  const std::string tooLongPath = dir.Write("t.xml", tooLong.Bytes());
  const HeaderReadResult tooLongHeader = ReadXMLHeader(tooLongPath, fb);
  ASSERT_TRUE(tooLongHeader.Ok);
  try {
    LoadTables(tooLongPath, tooLongHeader.Header, fb);
    ADD_FAILURE() << "loaded";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), W("A fájl ") + std::to_string(tooLong.Find(std::string(100, 'y')) + 1) +
                                         W(". sora hosszabb 1048576 bájtnál, a fájl nem olvasható be: ") +
                                         tooLongPath);
  }
}

// ---- Failure paths of the load driver.

TEST_F(LoadTest, DriverFailuresBeforeAnyTableIsBuilt) {
  const auto goodPath = dir.Write("good.xml", Document("1.0.1.1", "UTF-8", Controls1011(), Sections1011()).Bytes());
  const auto good = Load(goodPath);
  ASSERT_TRUE(good.Ok);
  const auto before = Dump(*Ledger(good).tblFkTet);
  ASSERT_EQ(before.size(), 3u);

  // Main document missing (with the header of the good one).
  ui.Clear();
  const std::string missing = dir / "nincs.xml";
  auto r = LoadTables(missing, header, fb);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(ui.TextsUtf8(), (std::vector<std::string>{"A fájl nem található a megadot útvonalon.\r\n\r\nFájl elérésiút:\r\n" +
                                                       missing}));
  EXPECT_EQ(r.ErrorLocation, "");
  EXPECT_FALSE(r.Document);

  // Unsupported schema version: an information box, no table built.
  ui.Clear();
  Doc other = Document("1.0.1.1", "UTF-8", Controls1011(), Sections1011());
  other.Set("<Verzio>1.0.1.1</Verzio>", "<Verzio>1.0.2.0</Verzio>");
  r = Load(dir.Write("v.xml", other.Bytes()));
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(ui.TextsUtf8(),
            (std::vector<std::string>{"Az XML-ben található sémát (1.0.2.0) nem tudja beolvasni a program."}));
  EXPECT_EQ(ui.messages.at(0).kind, MessageKind::Info);
  EXPECT_FALSE(r.Document);

  // A control number that is not a whole number (an empty one too): the
  // conversion error reaches the caller, the wait window is closed.
  for (const char* bad : {"FkTetelek/", "FkTetelek=3.0", "FkTetelek=sok"}) {
    SCOPED_TRACE(bad);
    ui.Clear();
    std::vector<std::string> controls = Controls1011();
    controls.back() = bad;
    const auto path = dir.Write("c.xml", Document("1.0.1.1", "UTF-8", controls, {}).Bytes());
    const HeaderReadResult read = ReadXMLHeader(path, fb);
    ASSERT_TRUE(read.Ok);
    ui.Clear();
    EXPECT_THROW(LoadTables(path, read.Header, fb), ConvertError);
    EXPECT_FALSE(fb.WaitShown());
    EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
    EXPECT_TRUE(ui.messages.empty());
  }
  // The document loaded before is the caller's: nothing here touches it.
  EXPECT_EQ(Dump(*Ledger(good).tblFkTet), before);
}

TEST_F(LoadTest, Document2000Failures) {
  const std::vector<std::string> controls = {"Idoszakok=1", "Szamlaszamok=0", "Partnerek=0", "Rogzitok=0",
                                             "AfaKulcsok=0", "FkNaplok=1", "FkBizonylatok=0", "FkTetelek=0"};
  const std::vector<Section> naplok = {{"FkNaplok", "Naplo", {{"Kod=1", "Nev=Vegyes"}}}};
  const std::vector<Section> badNaplok = {{"FkNaplok", "Naplo", {{"Kod=2", "Nev/"}}}};
  const std::vector<int> oneNaplo = {0, 0, 0, 0, 0, 1, 0, 0};
  dir.Write("ok.xml", DataFileDocument("UTF-8", naplok).Bytes());
  dir.Write("bad.xml", DataFileDocument("UTF-8", badNaplok).Bytes());

  auto mainDoc = [&](const std::vector<DataFile>& files, bool withFajlok = true) {
    Doc d = Header("2.0.0.0", "UTF-8", controls, files);
    if (!withFajlok) d.TruncateAt(d.Find("<Fajlok>"));
    d.lines.push_back("</Adatok>");
    return d.Bytes();
  };

  // A load that reads one of its files.
  const auto first = Load(dir.Write("m0.xml", mainDoc({{"ok.xml", oneNaplo}})));
  ASSERT_TRUE(first.Ok);
  ASSERT_EQ(Ledger(first).tblFkNaplo->RecordCount(), 1);

  struct Case {
    const char* name;
    std::string main;
    std::vector<std::string> messages;
    std::string location;
  };
  const std::vector<Case> cases = {
      // No file list: false without a message. None of the files exists: false,
      // after the warning that names them all.
      {"no Fajlok", mainDoc({}, false), {}, ""},
      {"no listed file exists",
       mainDoc({{"nincs1.xml", oneNaplo}, {"nincs2.xml", oneNaplo}}),
       {"A dokumentum 2 adatfájlja közül 2 nem található, ezek adatai nem töltődnek be:\r\n\r\n" +
            (dir / "nincs1.xml") + "\r\n" + (dir / "nincs2.xml")},
       ""},
      // The first listed file fails: the load stops, the later file is not read.
      {"first file fails",
       mainDoc({{"bad.xml", oneNaplo}, {"ok.xml", oneNaplo}}),
       {"A következő TAG: <Nev> nem tartalmaz értéket.\r\nEzzen verziójú séma (2.0.0.0) esetén az értéket meg kell "
        "adni!",
        "Hiba az XML beolvasása során.\r\n\r\nA hibát a következő TAG váltotta ki:\r\n<FkNaplok>\r\n  ...\r\n  "
        "<Naplo>\r\n    <Nev/>"},
       "<FkNaplok>\r\n  ...\r\n  <Naplo>\r\n    <Nev/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Clear();
    const auto r = Load(dir.Write("m.xml", c.main));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(ui.TextsUtf8(), c.messages);
    EXPECT_EQ(r.ErrorLocation, c.location);
    EXPECT_FALSE(r.Document);
    EXPECT_FALSE(fb.WaitShown());
  }
  EXPECT_EQ(Ledger(first).tblFkNaplo->RecordCount(), 1);
}

// A data file name that leads out of the document's folder (a folder part, "..",
// an absolute path, "\\" taken as "/") is refused before any listed file is
// opened; the message names the document and the entry and nothing else. Every
// file named here exists and holds a loadable table, with tag-shaped lines that
// must never reach a message.
TEST_F(LoadTest, DataFileNamesOutsideTheDocumentsFolderAreRefusedUnread) {
  const std::vector<std::string> controls = {"Idoszakok=0", "Szamlaszamok=0", "Partnerek=0", "Rogzitok=0",
                                             "AfaKulcsok=0", "FkNaplok=1", "FkBizonylatok=0", "FkTetelek=0"};
  const std::vector<int> oneNaplo = {0, 0, 0, 0, 0, 1, 0, 0};
  const std::string secret = DataFileDocument("UTF-8", {{"FkNaplok", "Naplo", {{"Kod=1", "Nev=TITOK"}}}}).Bytes();
  dir.Write("secret.txt", secret);
  dir.Write("x.xml", secret);
  dir.Write("doc/sub/x.xml", secret);
  dir.Write("doc/ok.xml", secret);

  auto mainDoc = [&](const std::vector<DataFile>& files) {
    Doc d = Header("2.0.0.0", "UTF-8", controls, files);
    d.lines.push_back("</Adatok>");
    return dir.Write("doc/m.xml", d.Bytes());
  };
  ASSERT_TRUE(Load(mainDoc({{"ok.xml", oneNaplo}})).Ok);  // the same files, named plainly, load

  for (const std::string& nev : {"../secret.txt"s, dir / "secret.txt", "sub/x.xml"s, "..\\x.xml"s}) {
    SCOPED_TRACE(nev);
    ui.Clear();
    // A plain name listed before the bad one is not read either.
    const std::string path = mainDoc({{"ok.xml", oneNaplo}, {nev, oneNaplo}});
    const auto r = Load(path);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Document);
    EXPECT_EQ(r.ErrorLocation, "");
    EXPECT_EQ(header.FajlokRec.Items.at(1).Path, "");
    EXPECT_EQ(ui.TextsUtf8(),
              std::vector<std::string>{"Hibás adatfájlnév a dokumentumban: az adatfájl nevében nem lehet mappa, "
                                       "\"..\" vagy teljes elérési út, az adatfájlnak a dokumentum mappájában kell "
                                       "lennie.\r\n\r\nDokumentum:\r\n" +
                                       path + "\r\n\r\nAdatfájl (Kod: 2):\r\n" + nev});
    EXPECT_FALSE(fb.WaitShown());
  }
}

// ---- A cancelled load.

// Cancelled at any of its checks, the load step throws Cancelled, closes the
// wait window and its files, shows nothing and hands nothing over; the document
// the caller held before is as it was. Both kinds of document: one scanned
// itself, one read from its data files.
TEST_F(LoadTest, CancelAtAnyCheckLeavesEverythingAsItWas) {
  std::vector<Row> items;
  for (int i = 1; i <= 40; ++i) items.push_back(Tet1010("10", std::to_string(i)));
  std::vector<Section> s = Sections1011();
  s[5].rows = items;
  const std::string path10 = dir.Write("a.xml", Document("1.0.1.1", "UTF-8", Controls1011(40), s).Bytes());
  dir.Write("d1.xml", DataFileDocument("UTF-8", {{"FkNaplok", "Naplo", {{"Kod=1", "Nev=Vegyes"}}}}).Bytes());
  dir.Write("d2.xml", DataFileDocument("UTF-8", {{"Idoszakok", "Idoszak", {{"Kod=1", "Nev=Január"}}}}).Bytes());
  Doc main20 = Header("2.0.0.0", "UTF-8",
                      {"Idoszakok=1", "Szamlaszamok=0", "Partnerek=0", "Rogzitok=0", "AfaKulcsok=0", "FkNaplok=1",
                       "FkBizonylatok=0", "FkTetelek=0"},
                      {{"d1.xml", {0, 0, 0, 0, 0, 1, 0, 0}}, {"d2.xml", {1, 0, 0, 0, 0, 0, 0, 0}}});
  main20.lines.push_back("</Adatok>");
  const std::string path20 = dir.Write("m.xml", main20.Bytes());

  const auto held = Load(path10);  // what the caller holds
  ASSERT_TRUE(held.Ok);
  const auto heldItems = Dump(*Ledger(held).tblFkTet);
  const int files = OpenFileCount();

  for (const std::string& path : {path10, path20}) {
    SCOPED_TRACE(path);
    const HeaderReadResult read = ReadXMLHeader(path, fb);
    ASSERT_TRUE(read.Ok);
    // How many times a whole load asks.
    ui.Clear();
    ASSERT_TRUE(LoadTables(path, read.Header, fb).Ok);
    const int checks = ui.cancelChecks;
    ASSERT_GT(checks, 2);
    for (int n : {0, 1, checks / 2, checks - 1}) {
      SCOPED_TRACE(n);
      ui.Clear();
      ui.cancelAfterChecks = n;
      EXPECT_THROW(LoadTables(path, read.Header, fb), Cancelled);
      ui.cancelAfterChecks = -1;
      EXPECT_FALSE(fb.WaitShown());
      EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
      EXPECT_TRUE(ui.messages.empty());
      EXPECT_EQ(OpenFileCount(), files);
    }
  }
  EXPECT_EQ(Dump(*Ledger(held).tblFkTet), heldItems);
}

// ---- The reader's pieces on their own.

TEST(TableReader, SectionLoadersAreTheFourteenOfTheFormat) {
  const auto loaders = SectionLoaders();
  EXPECT_EQ(loaders.size(), 14u);
  const SectionLoader* tet = FindSectionLoader("FkTetelek", SchemaFamily::V2000);
  ASSERT_NE(tet, nullptr);
  EXPECT_EQ(tet->Elements.size(), 19u);
  EXPECT_EQ(Cp1250ToUtf8(W(InfoOf(tet->Table).WaitTextUtf8)), "Főkönyvi tételek betöltése");
  EXPECT_EQ(FindSectionLoader("Rogzitok", SchemaFamily::V1000), nullptr);
  EXPECT_EQ(FindSectionLoader("Naplok", SchemaFamily::V2000), nullptr);
  EXPECT_EQ(FindSectionLoader("FkNaplok", SchemaFamily::V2000)->Table, LedgerTableId::FkNaplo);
  EXPECT_STREQ(SectionName(*FindSectionLoader(LedgerTableId::FkNaplo, SchemaFamily::V1000)), "Naplok");
  // Every element of every list has a field of its name in capitals in its table.
  RecordingUserInterface ui;
  Feedback fb(ui);
  for (const auto& l : loaders)
    for (SchemaFamily f : {SchemaFamily::V1000, SchemaFamily::V1010, SchemaFamily::V2000}) {
      if ((l.Families & FamilyBit(f)) == 0) continue;
      const auto m = NewLedgerDataModule(f);
      MemTable* t = m->Table(l.Table);
      ASSERT_NE(t, nullptr) << SectionName(l);
      TLoadContext c(fb);
      c.Table = t;
      EXPECT_NO_THROW(SetRowElements(c, l.Elements)) << SectionName(l);
    }
}

TEST(TableReader, FillMissingTKodFromAnotherField) {
  MemTable t("t");
  t.AddField({"KOD", FieldType::Integer});
  t.AddField({"TKOD", FieldType::String, 10});
  t.AddIndex("idxKOD", {"KOD"});
  t.SetActiveIndex("idxKOD");
  const std::pair<int, const char*> rows[] = {{30, nullptr}, {-5, ""}, {10, "T10"}};
  for (const auto& [kod, tkod] : rows) {
    t.Append();
    t.FieldSetInteger(0, kod);
    if (tkod) t.FieldSetString(1, tkod);
    t.Post();
  }
  EXPECT_TRUE(FillMissingTKod(t, "KOD"));
  EXPECT_EQ(Dump(t), (std::vector<std::string>{"-5|-5", "10|T10", "30|30"}));
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_FALSE(FillMissingTKod(t, "NOPE"));
}
