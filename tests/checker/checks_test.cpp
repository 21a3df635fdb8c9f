// The checks one by one, on the clean test document with single lines changed.
#include <gtest/gtest.h>

#include "checker_fixture.h"
#include "common/errors.h"

using namespace varno;
using namespace varno::checker;
using namespace varno::checker::test;
using Lines = std::vector<std::string>;

namespace {

// "Hiba - <message> (<n>. sor): <line>" for a line of the document.
std::string ErrorAt(const Doc& doc, int index, const std::string& message) {
  // The index counts from 0 and the printed line number from 1. The text is taken from the
  // document as it stands at the call, so a test has to change the line before building its
  // expectation.
  return "Hiba - " + message + " (" + std::to_string(index + 1) + ". sor): " + doc.lines[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- declaration

class Declaration : public CheckerTest {};

TEST_F(Declaration, MessagesInOrderOfTheRules) {
  // Shared by the messages for a declaration that is absent or not on the first line. The later
  // messages, about its position, version and encoding, do not have this ending.
  const std::string tail = "\r\nEzért a fájl ellenőrzése nem lehetséges!";
  // The three bytes of a UTF-8 byte order mark. The declaration is expected at the very start of
  // the line, so the mark counts as something standing before it.
  const std::string bom = "\xEF\xBB\xBF";
  // In the case with the mark, the quoted line shows the three bytes as separate characters of
  // code page 1250 and the declaration in lower case. Single quotes round the version or encoding
  // are not accepted.
  const std::pair<std::string, std::string> cases[] = {
      {"<Adatok>\r\n", "A fájl nem tartalmazza az xml definiciót (<?xml) az értelmező számára." + tail},
      {"", "A fájl nem tartalmazza az xml definiciót (<?xml) az értelmező számára." + tail},
      {"\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
       "A fájl nem az első sorban tartalmazza az xml definiciót (<?xml) az értelmező számára." + tail},
      {bom + "<?XML Version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
       "Az xml definició (<?xml) nem a sor elején kezdődik.\r\n\r\nHibás sor:\r\n" + Cp1250ToUtf8(bom) +
           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\nFeltételezhető hibák:\r\n- a definició valóban nem "
           "a sor elején található,\r\n- a fájl UTF-8 kódolással készült, majd ettől eltérő kódolással "
           "szerkesztve, majd mentve lett."},
      {"<?xml encoding=\"UTF-8\"?>", "Nem lett definiálva az XML verziószáma az értelmező számára (version=\"1.0\")."},
      {"<?xml version='1.0' encoding=\"UTF-8\"?>",
       "Az 1.0-ásnál nagyobb verziójú XML nem olvasható be (version=\"1.0\")."},
      {"<?xml version=\"1.1\" encoding=\"UTF-8\"?>",
       "Az 1.0-ásnál nagyobb verziójú XML nem olvasható be (version=\"1.0\")."},
      {"<?xml version=\"1.0\"?>",
       "Nem lett definiálva az XML karakterkészletének kódolása az értelmező számára (pl.: encoding=\"UTF-8\")."},
      {"<?xml version=\"1.0\" encoding='UTF-8'?>",
       "Hiányosan lett definiálva az XML karakterkészletének kódolása az értelmező számára (pl.: "
       "encoding=\"UTF-8\")."},
      {"<?xml version=\"1.0\" encoding=\"\"?>",
       "Hiányosan lett definiálva az XML karakterkészletének kódolása az értelmező számára (pl.: "
       "encoding=\"UTF-8\")."},
  };
  for (const auto& [bytes, message] : cases) {
    ui.Clear();
    Load(bytes);
    // A bad declaration stops the checker with a message box and leaves the event list empty,
    // unlike the later checks, which add their findings to the list.
    EXPECT_FALSE(checker.CheckDeclaration(fb)) << bytes;
    ASSERT_EQ(ui.messages.size(), 1u) << bytes;
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(Cp1250ToUtf8(ui.messages[0].caption), "Hiba");
    // Message texts are held in code page 1250 while the expectations are written in UTF-8, so
    // they are converted before the comparison.
    EXPECT_EQ(Cp1250ToUtf8(ui.messages[0].text), message) << bytes;
    EXPECT_TRUE(checker.Events().empty());
  }
}

TEST_F(Declaration, AcceptedDeclarationsAndTheirEncoding) {
  // The encoding is stored in capitals but is not otherwise normalised: "UTF8" stays "UTF8" and is
  // later not treated as UTF-8. Text after the declaration on the same line does not matter at
  // this point.
  const std::pair<const char*, const char*> cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "UTF-8"},
      {"<?XML VERSION=\"1.0\" ENCODING=\"utf-8\"?>", "UTF-8"},
      {"<?xml version=\"1.0\" encoding=\"windows-1250\" standalone=\"yes\"?>", "WINDOWS-1250"},
      {"<?xml version=\"1.0\" encoding=\"UTF8\"?><Adatok>", "UTF8"},
  };
  for (const auto& [line, encoding] : cases) {
    Load(std::string(line) + "\r\n", "");
    EXPECT_TRUE(checker.CheckDeclaration(fb)) << line;
    EXPECT_EQ(checker.Encoding(), encoding);
  }
  EXPECT_TRUE(ui.messages.empty());
}

// ---------------------------------------------------------------- structure

class Structure : public CheckerTest {};

TEST_F(Structure, EmptyLinesAndLinesWithMoreThanOneTag) {
  const std::string oneTag = "Az Adatexport XML-ben a cimkéket (TAG-eket) tagoltan, soronként kell megadni.";
  const std::string empty = "Hiba - Az Adatexport XML nem tartalmazhat üres sorokat.";
  struct Case {
    std::string line;
    Lines errors;  // for the line at number 2
  };
  // Two opening tags or two closing tags are reported when the line holds nothing else. A line
  // with both kinds passes, even two whole elements or an opening tag before a complete element.
  // The end mark of a comment exempts a line, with or without its beginning.
  const Case cases[] = {
      {"<Nev>a</Nev><Kod>1</Kod>", {}},
      {"<Naplo><Kod>1</Kod>", {}},
      {"  <Nev>a</Nev>", {}},
      {"<Naplo><Kod>", {"Hiba - " + oneTag + " (2. sor): <Naplo><Kod>"}},
      {"</Kod></Naplo>", {"Hiba - " + oneTag + " (2. sor): </Kod></Naplo>"}},
      {"", {empty + " (2. sor)"}},
      {"    ", {empty + " (2. sor)"}},
      {"\t", {}},  // tabs are not removed: not empty
      {"<!-- <a><b> -->", {}},
      {"<a><b> -->", {}},
  };
  for (const auto& c : cases) {
    // The line under test is placed second, since the first line falls under a stricter rule of
    // its own, shown after the loop.
    Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + c.line + "\r\n<Vege>\r\n");
    checker.CheckStructure();
    // Each check opens its part of the list with an empty entry and a title, so a check that finds
    // nothing still leaves two entries.
    Lines expected = {"", "Info - Egyedi XML struktúra ellenőrzése"};
    expected.insert(expected.end(), c.errors.begin(), c.errors.end());
    EXPECT_EQ(Events(), expected) << c.line;
    EXPECT_EQ(checker.ErrorCount(), static_cast<int>(c.errors.size()));
  }
  // The first line may hold only one "<".
  Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Adatok>\r\n");
  checker.CheckStructure();
  // The same two tags would be let through on a later line if one of them were closed. On the
  // first line a second "<" is enough.
  EXPECT_EQ(Errors(), Lines{"Hiba - " + oneTag + " (1. sor): <?xml version=\"1.0\" encoding=\"UTF-8\"?><Adatok>"});
}

// ---------------------------------------------------------------- tags

class Tags : public CheckerTest {
 protected:
  // Tests change this copy in place, and RunTags loads whatever it holds at that moment.
  Doc doc = CleanDocument();
  bool RunTags() {
    Load(doc.Bytes());
    return checker.CheckTags();
  }
  // The complete event list of a failed run: the title, one error, then the notes that the check
  // was broken off. Comparing the full list also proves that nothing was reported after the first
  // deviation.
  Lines TagError(int index, const std::string& expected) {
    return {"", "Info - Címkék ellenőrzése", ErrorAt(doc, index, "Nem megfelelő címke, a helyes címke: <" + expected + ">"),
            "", "Info - Címke hiba miatt az ellenőrzés meg lett szakítva.",
            "Info - Javítsa a címkével kapcsolatos hibát, majd ellenőrizze újra a fájlt!"};
  }
};

// The unchanged document leaves the title and nothing else, so the deviations in the tests below
// come from the lines those tests change.
TEST_F(Tags, CleanDocumentPasses) {
  EXPECT_TRUE(RunTags());
  EXPECT_EQ(Events(), (Lines{"", "Info - Címkék ellenőrzése"}));
}

TEST_F(Tags, MissingOptionalContainerIsATagError) {
  const int cim = doc.Index("<Cim>");
  // The count includes the closing line, hence the 1 added to the difference of the two indexes.
  doc.Erase(cim, doc.Index("</Cim>") - cim + 1);
  EXPECT_FALSE(RunTags());
  // An optional container may be empty but not absent. Its opening tag is still expected when the
  // next line is read, so the error is reported at the line that moved up into its place.
  EXPECT_EQ(Events(), TagError(doc.Index("<KapcsolatTarto>Kovács Éva</KapcsolatTarto>"), "Cim"));
}

TEST_F(Tags, OptionalContainersWrittenEmptySkipTheirChildren) {
  // Three spellings of an empty address and two of an empty parameter block, tried in all six
  // combinations, because each one must make the checker step over the rows of the children.
  for (const char* cim : {"<Cim/>", "<Cim />", "<Cim></Cim>"}) {
    for (const char* parameters : {"<Parameterek/>", "<Parameterek></Parameterek>"}) {
      // The previous round replaced both containers, so each combination starts from a clean copy.
      doc = CleanDocument();
      int at = doc.Index("<Cim>");
      doc.Erase(at, doc.Index("</Cim>") - at + 1);
      doc.Insert(at, cim);
      at = doc.Index("<Parameterek>");
      doc.Erase(at, doc.Index("</Parameterek>") - at + 1);
      doc.Insert(at, parameters);
      checker.ResetEvents();
      EXPECT_TRUE(RunTags()) << cim << parameters;
      EXPECT_EQ(checker.ErrorCount(), 0) << cim << parameters;
    }
  }
}

TEST_F(Tags, DeviationsStopAtTheFirst) {
  struct Case {
    const char* name;
    // Changes the document and returns the index after the change, when erased or inserted lines
    // have already shifted the rest.
    std::function<int(Doc&)> change;  // returns the index of the line reported
    const char* expected;
  };
  // In each case the expected name is the tag due at the point where document and layout part, not
  // the tag that was found there.
  const Case cases[] = {
      {"optional container over two lines without children",
       [](Doc& d) {
         const int at = d.Index("<SzamlaSzamok>");
         d.Erase(at, d.Index("</SzamlaSzamok>") - at + 1);
         return at;  // </Parameterek> where <SzamlaSzamok> is expected
       },
       "SzamlaSzamok"},
      {"optional leaf left out",
       [](Doc& d) {
         // After the erase the same index holds the line that followed, and that is the line
         // reported.
         const int at = d.Index("<Epulet/>");
         d.Erase(at);
         return at;
       },
       "Epulet"},
      {"letter case", [](Doc& d) { d.Set("<Naplo>", "<naplo>"); return d.Index("<naplo>"); }, "Naplo"},
      {"comment after the root",
       [](Doc& d) {
         // Index 1 is the root, so the comment lands directly behind it. Before the root such a
         // line is harmless, as the test on the root line shows.
         d.Insert(2, "<!-- megjegyzes -->");
         return 2;
       },
       "XMLAdatok"},
      {"one line holding a whole record",
       [](Doc& d) {
         const int at = d.Index("<Naplo>");
         // The record takes four lines: opening tag, code, name and closing tag. Put on one line,
         // its beginning matches the record's row, and the next line is then compared with the
         // code's row.
         d.Erase(at, 4);
         d.Insert(at, "<Naplo><Kod>1</Kod><Nev>Vegyes</Nev></Naplo>");
         return at + 1;  // the record row matched; its Kod is missing
       },
       "Kod"},
      {"mandatory section written empty needs its first record",
       [](Doc& d) {
         // Unlike the optional containers, a table that must have records does not let its
         // children be skipped. The self-closed line itself matches, and the line after it is
         // reported.
         const int at = d.Index("<Szamlaszamok>");
         d.Erase(at, d.Index("</Szamlaszamok>") - at + 1);
         d.Insert(at, "<Szamlaszamok/>");
         return at + 1;
       },
       "Szamlaszam"},
      {"attribute on a tag", [](Doc& d) { d.Set("<Nev>Vegyes</Nev>", "<Nev x=\"1\">Vegyes</Nev>"); return d.Index("<Nev x=\"1\">Vegyes</Nev>"); }, "Nev"},
      {"a closing optional container written as an empty element",
       [](Doc& d) {
         d.Set("</Parameterek>", "</Parameterek/>");
         return d.Index("</Parameterek/>");  // no row closes it: the next row is expected
       },
       "Ellenorzes"},
  };
  for (const auto& c : cases) {
    doc = CleanDocument();
    // Has to run before the expectation is built, because TagError reads the changed line from the
    // document.
    const int at = c.change(doc);
    checker.ResetEvents();
    EXPECT_FALSE(RunTags()) << c.name;
    EXPECT_EQ(Events(), TagError(at, c.expected)) << c.name;
  }
}

TEST_F(Tags, EmptyLineAfterTheRootHasNoText) {
  // Index 3 is the fourth line. With no text to quote, the message ends after the line number,
  // without the colon and the line that ErrorAt would add, so it is spelled out here.
  doc.Insert(3, "");
  EXPECT_FALSE(RunTags());
  EXPECT_EQ(Errors(), Lines{"Hiba - Nem megfelelő címke, a helyes címke: <Verzio> (4. sor)"});
}

TEST_F(Tags, RootLineNotFound) {
  // The root line is compared as text, not as XML. Swapped namespace attributes or single quotes
  // mean the same to a parser, and still the line is not recognised.
  for (const char* root :
       {"<Adatok xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">",
        "<Adatok xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema'>",
        "<Adatok>"}) {
    doc = CleanDocument();
    doc.lines[1] = root;
    checker.ResetEvents();
    // A missing root does not count as a tag failure: the check returns true and leaves one error.
    // The search ran to the end of the document, so the error carries the number of the last line.
    EXPECT_TRUE(RunTags()) << root;
    EXPECT_EQ(Events(), (Lines{"", "Info - Címkék ellenőrzése",
                               "Hiba - Hiányzó cimke: " + std::string(kRoot) + ". (" +
                                   std::to_string(doc.lines.size()) + ". sor)"}));
  }
  // Surrounding blanks and lines before it do not matter.
  doc = CleanDocument();
  doc.lines[1] = "\t " + doc.lines[1] + " ";
  // Inserted at index 1, which moves the root to the third line.
  doc.Insert(1, "<!-- elotte -->");
  checker.ResetEvents();
  EXPECT_TRUE(RunTags());
  EXPECT_EQ(checker.ErrorCount(), 0);
}

TEST_F(Tags, NothingIsLookedAtAfterTheLastTableOrWhenTheLinesRunOut) {
  // The layout is finished after the last table, so neither loose text nor an unknown tag behind
  // it is compared with anything.
  doc.lines.push_back("szemét");
  doc.lines.push_back("<Barmi>");
  EXPECT_TRUE(RunTags());
  EXPECT_EQ(checker.ErrorCount(), 0);
  doc = CleanDocument();
  // Cuts the document after the control section. Running out of lines ends the check without an
  // error, so a true result does not mean that the tables were present.
  doc.lines.resize(static_cast<size_t>(doc.Index("</Ellenorzes>") + 1));
  checker.ResetEvents();
  EXPECT_TRUE(RunTags());
  EXPECT_EQ(checker.ErrorCount(), 0);
}

// ---------------------------------------------------------------- mandatory values

class NotNull : public CheckerTest {};

TEST_F(NotNull, EmptyMandatoryLeaves) {
  // Just spaces are removed before the test for emptiness. A tab therefore counts as content, and
  // even "< / Nev>" is recognised as a closing tag.
  const std::pair<const char*, bool> cases[] = {
      {"<Nev></Nev>", true},  {"<Nev> </Nev>", true},  {"<Nev/>", true},
      {"<Nev />", true},      {"<Nev>\t</Nev>", false}, {"<Nev>x</Nev>", false},
      {"<Nev> < / Nev>", true},  // spaces are removed before looking for "></"
  };
  for (const auto& [line, reported] : cases) {
    Doc doc = CleanDocument();
    const int at = doc.Index("<Nev>Vegyes</Nev>");
    doc.Set(at, line);
    Load(doc.Bytes());
    checker.CheckNotNull();
    EXPECT_EQ(Events()[1], "Info - Kitöltöttség ellenőrzése");
    // The clean document has its mandatory values filled in, so the one changed line accounts for
    // the whole error list.
    EXPECT_EQ(Errors(), reported ? Lines{ErrorAt(doc, at, "Hiányos kitöltés: <Nev>")} : Lines{}) << line;
  }
  // Optional leaves and a mandatory key written empty.
  Doc doc = CleanDocument();
  // An optional value may be written empty, so of the two changes made here the code alone is
  // reported.
  doc.Set("<TKod>P1</TKod>", "<TKod></TKod>");
  const int kod = doc.Index("<Kod>1</Kod>");
  doc.Set(kod, "<Kod/>");
  Load(doc.Bytes());
  checker.CheckNotNull();
  EXPECT_EQ(Errors(), Lines{ErrorAt(doc, kod, "Hiányos kitöltés: <Kod>")});
}

// ---------------------------------------------------------------- formats

class Format : public CheckerTest {};

TEST_F(Format, ValuesByTypeAndField) {
  const std::string amp = "Hibásan megadott speciális karakter (& -> &amp;)";
  struct Case {
    const char* old;     // line of the clean document
    std::string value;   // new value
    Lines messages;      // for that line, in order
  };
  // Cuts the tag name out of a line: in "<Kod>1</Kod>" the first ">" is at index 4, so three
  // characters from index 1 give "Kod".
  const auto tag = [](const char* line) { return std::string(line).substr(1, std::string(line).find('>') - 1); };
  // A wrong shape or separator is reported alone, without a look at the parts. Once the shape is
  // right, each part is judged by itself, so "2010-00-32" gives three messages: month, day and a
  // date that does not exist. Numbers may be hexadecimal, as "$1F", and 2147483648 is one more
  // than a 32-bit integer holds.
  const Case cases[] = {
      {"<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "2010-12-31T23:59:59", {}},
      {"<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "2010-12-31 23:59:59", {}},
      {"<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "2010-12-31 24:00:00",
       {"Hibás időpont (az óra nem lehet 00-nál kisebb és 23-nál nagyobb)"}},
      {"<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "2010-12-31T23:6a:61",
       {"Hibás időpont (a perc nem csak számokat tartalmaz)",
        "Hibás időpont (a másodperc nem lehet 00-nál kisebb és 59-nél nagyobb)"}},
      {"<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "2010-02-30X23:59:59",
       {"Hibás időpont formátum (datetime format: 2010-12-31 23:59:59)"}},
      {"<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "2010-02-30 23:59:59",
       {"Hibás időpont (nem létező dátum)"}},
      {"<Datum>2017-01-10</Datum>", "2010-1-31", {"Hibás dátum formátum (date format: 2010-12-31)"}},
      {"<Datum>2017-01-10</Datum>", "1899-12-31", {"Hibás dátum (az évszám nem lehet 1900-nál kisebb)"}},
      {"<Datum>2017-01-10</Datum>", "abcd-12-31",
       {"Hibás dátum (az évszám nem csak számokat tartalmaz)", "Hibás dátum (nem létező dátum)"}},
      {"<Datum>2017-01-10</Datum>", "2010-13-05",
       {"Hibás dátum (a hónap nem lehet 01-nél kisebb és 12-nél nagyobb)", "Hibás dátum (nem létező dátum)"}},
      {"<Datum>2017-01-10</Datum>", "2010-00-32",
       {"Hibás dátum (a hónap nem lehet 01-nél kisebb és 12-nél nagyobb)",
        "Hibás dátum (a nap nem lehet 01-nél kisebb és 31-nél nagyobb)", "Hibás dátum (nem létező dátum)"}},
      {"<Datum>2017-01-10</Datum>", "2010-1x-0y",
       {"Hibás dátum (a hónap nem csak számokat tartalmaz)", "Hibás dátum (a nap nem csak számokat tartalmaz)",
        "Hibás dátum (nem létező dátum)"}},
      {"<Datum>2017-01-10</Datum>", "2011-02-29", {"Hibás dátum (nem létező dátum)"}},
      {"<Datum>2017-01-10</Datum>", "2012-02-29", {}},
      {"<Osszeg>1000.50</Osszeg>", "1234,50", {}},
      {"<Osszeg>1000.50</Osszeg>", "-1E3", {}},
      {"<Osszeg>1000.50</Osszeg>", "1 234,50", {"Hibás összeg formátum (numeric)"}},
      {"<Osszeg>1000.50</Osszeg>", "1.234,50", {"Hibás összeg formátum (numeric)"}},
      {"<Kod>1</Kod>", "$1F", {}},
      {"<Kod>1</Kod>", "12a", {"Hibás szám formátum (integer)"}},
      {"<Kod>1</Kod>", " ", {"Hibás szám formátum (integer)"}},
      {"<Kod>1</Kod>", "2147483648", {"Hibás szám formátum (integer)"}},
      {"<Nev>Vegyes</Nev>", "Kovács &amp; Társa", {}},
      {"<Nev>Vegyes</Nev>", "A &amp; B & C", {}},  // only the first "&" is examined
      {"<Nev>Vegyes</Nev>", "Kovács & Társa", {amp}},
      {"<Nev>Vegyes</Nev>", "a &#39; b", {amp}},
      {"<Nev>Vegyes</Nev>", "5 > 3", {"Hibásan megadott speciális karakter (< -> &gt;)"}},
      {"<Nev>Vegyes</Nev>", "a<b", {"Hibásan megadott speciális karakter (< -> &lt;)"}},
      {"<Nev>Vegyes</Nev>", "a\"b", {"Hibásan megadott speciális karakter (< -> &quot;)"}},
      {"<Nev>Vegyes</Nev>", "Védjegy®", {"Hibásan megadott speciális karakter (< -> &reg;)"}},
      {"<Nev>Vegyes</Nev>", "& < >", {amp}},  // one escape message per value
      {"<Nev>Vegyes</Nev>", "ŐŰőűÁÉÍÓÖÚÜáéíóöúü", {}},
      {"<Kod>1</Kod>", "1&x", {amp, "Hibás szám formátum (integer)"}},
      {"<Penznem>HUF</Penznem>", "EUR", {}},
      {"<Penznem>HUF</Penznem>", "huf", {"Hibás pénznem (a következők lehetnek: HUF, EUR, CHF, USD, GBP, JPY)"}},
      {"<PenzEgyseg>MNB alapegység</PenzEgyseg>", "millió", {}},
      {"<PenzEgyseg>MNB alapegység</PenzEgyseg>", "Millió",
       {"Hibás pénzegység (a következők lehetnek: MNB alapegység, ezer, millió)"}},
      {"<Adoszam>12345678-2-41</Adoszam>", "abcdefgh-x-yz", {}},  // the digits are not examined
      {"<Adoszam>12345678-2-41</Adoszam>", "12345678-12-3", {"Hibás adószám formátum (format: 12345678-1-23)"}},
      {"<Ajto></Ajto>", "B", {}},
      {"<Ajto></Ajto>", " 12", {"Hibásan megadott adat a cím szegmensben (az ajtó címke csak szám vagy üres tartalmú lehet)"}},
  };
  for (const auto& c : cases) {
    Doc doc = CleanDocument();
    const int at = doc.Index(c.old);
    const std::string name = tag(c.old);
    // The changed line is rebuilt with an opening and a closing tag, so the value is the one thing
    // that differs from the clean document.
    doc.Set(at, "<" + name + ">" + c.value + "</" + name + ">");
    Load(doc.Bytes());
    checker.CheckFormat();
    Lines expected;
    // The messages for a value carry the same line number and text and must come in the order
    // given in the table.
    for (const auto& m : c.messages) expected.push_back(ErrorAt(doc, at, m));
    EXPECT_EQ(Errors(), expected) << c.old << " -> " << c.value;
    EXPECT_EQ(Events()[1], "Info - Formátum ellenőrzése");
  }
}

TEST_F(Format, EmptyValuesAreNotExaminedAndTheSpecialCharactersAreTallied) {
  Doc doc = CleanDocument();
  // An empty value belongs to the check of mandatory values. Here it is passed over, although it
  // is neither a number nor a date.
  doc.Set("<Kod>1</Kod>", "<Kod></Kod>");
  doc.Set("<Datum>2017-01-10</Datum>", "<Datum/>");
  Load(doc.Bytes());
  checker.CheckFormat();
  EXPECT_EQ(checker.ErrorCount(), 0);
  // The clean document contains neither character, so a flag found set later comes from the
  // changed name.
  EXPECT_FALSE(checker.AmpFound());
  EXPECT_FALSE(checker.LtFound());

  // Any "&" counts as an ampersand, the one of "&lt;" too.
  const std::tuple<const char*, bool, bool> tally[] = {
      {"a &amp; b", true, false}, {"O'Neil", true, false}, {"a &apos; b", true, false},
      {"a &lt; b", true, true},   {"a<b", false, true},     {"&amp;&lt;", true, true},
  };
  for (const auto& [value, amp, lt] : tally) {
    doc = CleanDocument();
    doc.Set("<Nev>Vegyes</Nev>", std::string("<Nev>") + value + "</Nev>");
    Load(doc.Bytes());
    checker.CheckFormat();
    EXPECT_EQ(checker.AmpFound(), amp) << value;
    EXPECT_EQ(checker.LtFound(), lt) << value;
  }
}

TEST_F(Format, CurrencyUnitOfAWindows1250Document) {
  Doc doc = CleanDocument();
  // The unit "MNB alapegység" has an accented letter, which is one byte here and two in UTF-8. It
  // is recognised if the value is read in the encoding the document was loaded with.
  Load(doc.Cp1250Bytes(), "WINDOWS-1250");
  checker.CheckFormat();
  EXPECT_EQ(checker.ErrorCount(), 0);
  // A UTF-8 value in a document that is not "UTF-8" is taken byte for byte.
  Load(doc.Bytes(), "UTF8");
  checker.CheckFormat();
  // The two bytes of the accented letter are read as two characters, so the unit no longer matches
  // the permitted list. The other accented values raise nothing, which leaves one error.
  EXPECT_EQ(checker.ErrorCount(), 1);
}

// ---------------------------------------------------------------- text lengths

class MaxLength : public CheckerTest {};

TEST_F(MaxLength, CharactersCountedAfterDecodingAndUnescaping) {
  // Exactly the limit for a journal name, so one more character is the shortest text that must be
  // reported.
  const std::string a20(20, 'a');
  const std::string accents50 = [] {
    std::string s;
    // The letter takes two bytes in UTF-8, so the result is 100 bytes but 50 characters, the limit
    // for an account name. Counting bytes would report it.
    for (int i = 0; i < 50; ++i) s += "á";
    return s;
  }();
  const std::string tooLong = "Megengedettnél hosszabb mező (max. hossz: 20 karakter)";
  struct Case {
    const char* old;
    std::string value;
    std::string encoding;
    std::string message;
  };
  // The length is that of the value after one unescaping: "&amp;lt;" becomes "&lt;" and counts as
  // four, so five of them and a letter make 21. Text that is not valid UTF-8 decodes to nothing
  // and cannot be too long.
  const Case cases[] = {
      {"<Nev>Vegyes</Nev>", a20, "UTF-8", ""},
      {"<Nev>Vegyes</Nev>", a20 + "b", "UTF-8", tooLong},
      {"<Nev>Vegyes</Nev>", "  " + a20 + "\t ", "UTF-8", ""},  // surrounding blanks do not count
      {"<Nev>Vegyes</Nev>", "aaaaaaaa&amp;aaaaaaaa", "UTF-8", ""},  // 21 characters, counted 17
      {"<Nev>Vegyes</Nev>", "&amp;lt;&amp;lt;&amp;lt;&amp;lt;&amp;lt;a", "UTF-8", tooLong},  // 5 x 4 + 1
      {"<Nev>Vegyes</Nev>", "ááááááááááááááááááá", "UTF-8", ""},  // 19 characters, 38 bytes
      {"<Nev>Vegyes</Nev>", "ááááááááááá", "WINDOWS-1250", tooLong},  // 22 bytes, read as bytes
      {"<Nev>Vegyes</Nev>", "ŐŐŐŐŐŐŐŐŐŐŐŐŐŐŐŐŐŐŐŐŐ", "UTF-8", tooLong},
      {"<Nev>Vegyes</Nev>", std::string(30, '\xE1'), "UTF-8", ""},  // not UTF-8: decodes to nothing
      {"<Nev>Vevők</Nev>", accents50, "UTF-8", ""},
      {"<Nev>Vevők</Nev>", accents50 + "x", "UTF-8",
       "Megengedettnél hosszabb mező (max. hossz: 50 karakter)"},
      {"<Szt/>", "xy", "UTF-8", "Megengedettnél hosszabb mező (max. hossz: 1 karakter)"},
      {"<Kod>1</Kod>", "123456789012345678901234567890", "UTF-8", ""},  // only "str" rows
  };
  for (const auto& c : cases) {
    Doc doc = CleanDocument();
    const int at = doc.Index(c.old);
    const std::string line = c.old;
    // Stops at the first "/" or ">", so the name is also found in a self-closed line: "<Szt/>"
    // gives "Szt".
    const std::string name = line.substr(1, line.find_first_of("/>") - 1);
    doc.Set(at, "<" + name + ">" + c.value + "</" + name + ">");
    Load(doc.Bytes(), c.encoding);
    checker.CheckMaxLength();
    EXPECT_EQ(Events()[1], "Info - Szöveges mezők hosszúságának ellenőrzése");
    const Lines errors = Errors();
    // Fatal on a mismatch, because errors[0] is read below when a message is expected.
    ASSERT_EQ(errors.size(), c.message.empty() ? 0u : 1u) << c.value;
    if (!c.message.empty()) {
      const std::string head = "Hiba - " + c.message + " (" + std::to_string(at + 1) + ". sor)";
      // The comparison ends after the line number. The quoted text that follows depends on the
      // encoding under which the line was loaded and is not what the test is about.
      EXPECT_EQ(errors[0].substr(0, head.size()), head) << c.value;
    }
  }
}

TEST(Unescape, EntitiesInOrder) {
  // An entity produced by a replacement is not replaced again: "&amp;lt;" ends as "&lt;". Names
  // must be in lower case, surrounding blanks are trimmed, and the registered sign becomes the
  // single byte AE of code page 1250.
  const std::pair<const char*, const char*> cases[] = {
      {"  a &lt; b \t", "a < b"},
      {"&amp;lt;", "&lt;"},
      {"&apos;&quot;&gt;&#39;&reg;", "'\">'\xAE"},
      {"&AMP;", "&AMP;"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Unescape(in), out) << in;
}

// ---------------------------------------------------------------- keys

class Keys : public CheckerTest {
 protected:
  Doc doc = CleanDocument();
  // Takes the check as a pointer to a member, so one helper serves the three key checks. The
  // document is loaded anew on each call, and changes made since the last run take effect.
  void Run(void (Checker::*check)()) {
    Load(doc.Bytes());
    (checker.*check)();
  }
  // A second journal record after the first.
  void AddJournal(const std::string& kod) {
    const int at = doc.Index("</Naplo>") + 1;
    // All inserts go to the same index, and each pushes the earlier ones down, so the lines are
    // added from last to first. For the same reason a second call puts its record before the one
    // added by the first call.
    for (const char* line : {"</Naplo>", "<Nev>Masik</Nev>"}) doc.Insert(at, line);
    doc.Insert(at, "<Kod>" + kod + "</Kod>");
    doc.Insert(at, "<Naplo>");
  }
};

TEST_F(Keys, RepeatedAndMissingPrimaryKeys) {
  AddJournal("1");
  AddJournal("$1");  // the same key written in hexadecimal
  Run(&Checker::CheckPK);
  // Because the record with "$1" was added last, it stands nearer the top and is reported first.
  // Both clash with the original code 1, since keys are compared as numbers.
  EXPECT_EQ(Events(), (Lines{"", "Info - Egyedi kulcsok (PK) ellenőrzése",
                             ErrorAt(doc, doc.Index("<Kod>$1</Kod>"), "Már létező egyedi azonosító (Naplo)"),
                             ErrorAt(doc, doc.Index("<Kod>1</Kod>", 2), "Már létező egyedi azonosító (Naplo)")}));
  // Partner 1, Rogzito 1 and Idoszak 1 do not clash with journal 1.
  doc = CleanDocument();
  const int empty = doc.Index("<TetID>2</TetID>");
  doc.Set(empty, "<TetID></TetID>");
  // Makes the third item repeat the first one's key. The second item has no key at all and is
  // reported as incomplete, not as a repeat.
  doc.Set("<TetID>3</TetID>", "<TetID>1</TetID>");
  doc.Set("<Kod>911</Kod>", "<Kod/>");  // an empty element is left to the mandatory check
  checker.ResetEvents();
  Run(&Checker::CheckPK);
  EXPECT_EQ(Errors(), (Lines{ErrorAt(doc, empty, "Hiányos egyedi kulcs"),
                             ErrorAt(doc, doc.Index("<TetID>1</TetID>", 2), "Már létező egyedi azonosító (Tet)")}));
}

TEST_F(Keys, ForeignKeys) {
  const int debit = doc.Index("<Tartozik>311</Tartozik>", 2);
  doc.Set(debit, "<Tartozik>999</Tartozik>");
  // The first occurrence is the key of the document itself. The second is an item's reference to
  // it, and that is the one emptied.
  const int biz = doc.Index("<BizID>2</BizID>", 2);
  doc.Set(biz, "<BizID></BizID>");
  // Turns the first self-closed reference into an empty pair of tags, which removes it from the
  // search below. The second match there is then the third item, and the later replacement hits
  // the second item.
  doc.Set("<SztTetID/>", "<SztTetID></SztTetID>");
  const int storno = doc.Index("<SztTetID/>", 2);
  doc.Set(storno, "<SztTetID>7</SztTetID>");
  doc.Set("<SztTetID/>", "<SztTetID>1</SztTetID>");  // an existing item
  const int naplo = doc.Index("<Naplo>1</Naplo>", 2);
  doc.Set(naplo, "<Naplo/>");
  doc.Set("<Idoszak>1</Idoszak>", "<Idoszak></Idoszak>");
  Run(&Checker::CheckFK);
  // The errors come in the order of the lines, not grouped by the table referred to. The empty
  // reversal reference and the one to an existing item are not among them.
  EXPECT_EQ(Events(), (Lines{"", "Info - Idegen kulcsok (FK) ellenőrzése",
                             ErrorAt(doc, naplo, "Hiányos kitöltés, miközben létezik Napló azonosító"),
                             ErrorAt(doc, debit, "Nem létező egyedi azonosító (Tet)"),
                             ErrorAt(doc, biz, "Hiányos idegen kulcs"),
                             ErrorAt(doc, storno, "Nem létező egyedi azonosító (Tet)")}));
}

TEST_F(Keys, ReferencesToATableWithoutRecords) {
  // No journals: every document naming one is reported, without reading the
  // value; an empty journal reference is not.
  const int at = doc.Index("<Naplok>");
  doc.Erase(at, doc.Index("</Naplok>") - at + 1);
  doc.Insert(at, "<Naplok/>");
  doc.Set("<Naplo>1</Naplo>", "<Naplo>abc</Naplo>");
  // The first reference was changed on the line above, so this replacement finds the one in the
  // second document.
  doc.Set("<Naplo>1</Naplo>", "<Naplo/>");
  Run(&Checker::CheckFK);
  // With no journals there is nothing to look up, so "abc" is reported as unknown without being
  // converted. Where keys do exist, a value that is not a number stops the check with an
  // exception.
  EXPECT_EQ(Errors(), Lines{ErrorAt(doc, doc.Index("<Naplo>abc</Naplo>"), "Nem létező egyedi azonosító (Biz)")});
}

TEST_F(Keys, EmptyPeriodReferenceWhilePeriodsExist) {
  const int at = doc.Index("<Idoszak>1</Idoszak>");
  doc.Set(at, "<Idoszak/>");
  Run(&Checker::CheckFK);
  // An empty period reference is an error because the document has a period that could have been
  // named. A journal reference follows the same rule in the test of foreign keys above.
  EXPECT_EQ(Errors(), Lines{ErrorAt(doc, at, "Hiányos kitöltés, miközben létezik Időszak azonosító")});
}

TEST_F(Keys, CollectedKeysOfEachTable) {
  Load(doc.Bytes());
  const std::pair<const char*, std::vector<int32_t>> tables[] = {
      {"Naplok", {1}},       {"Idoszakok", {1}}, {"Szamlaszamok", {311, 911}}, {"Partnerek", {1}},
      {"Rogzitok", {1}},     {"FkBizonylatok", {1, 2}}, {"FkTetelek", {1, 2, 3}},
  };
  for (const auto& [table, keys] : tables) {
    const TPrimaryKeys collected = checker.CollectKeys(table);
    // The sizes are compared as well, so an extra key from a neighbouring table would be noticed.
    EXPECT_EQ(collected.Size(), keys.size()) << table;
    for (const int32_t k : keys) EXPECT_TRUE(collected.Contains(k)) << table << " " << k;
  }
  // A section opened on a line of its own without records goes on into the next
  // table and ends with that table's records.
  const int at = doc.Index("<Naplo>");
  // Removes the four lines of the one journal record but leaves the opening and closing lines of
  // the table.
  doc.Erase(at, 4);
  Load(doc.Bytes());
  const TPrimaryKeys collected = checker.CollectKeys("Naplok");
  EXPECT_EQ(collected.Size(), 1u);  // the period's key
  // A table name that does not occur gives an empty set and no error.
  EXPECT_EQ(checker.CollectKeys("Nincsilyen").Size(), 0u);
}

TEST_F(Keys, ControlNumbers) {
  Run(&Checker::CheckControlNumbers);
  EXPECT_EQ(Events(), (Lines{"", "Info - A megadott ellenőrző számok ellenőrzése"}));

  // The table holds three items, so the stated 10 has to be reported together with the real count.
  doc.Set("<FkTetelek>3</FkTetelek>", "<FkTetelek>10</FkTetelek>");
  checker.ResetEvents();
  Run(&Checker::CheckControlNumbers);
  EXPECT_EQ(Errors(), Lines{"Hiba - A következő ellenőrző szám nem valós: <FkTetelek> (" +
                            std::to_string(doc.Number("<FkTetelek>10</FkTetelek>")) +
                            ". sor):  ellenőrző szám: 10, valós rekordszám: 3"});
}

TEST_F(Keys, NegativeControlNumberIsReportedOnEveryFollowingControlLine) {
  const int naplok = doc.Index("<Naplok>1</Naplok>");
  doc.Set(naplok, "<Naplok>-1</Naplok>");
  Run(&Checker::CheckControlNumbers);
  Lines expected;
  // A negative count stays in force for the lines after it: from the journal line to the item
  // line, both included, each control line gets the message, although the later numbers are right.
  for (int i = naplok; i <= doc.Index("<FkTetelek>3</FkTetelek>"); ++i)
    expected.push_back(ErrorAt(doc, i, "Az ellenőrző számok nem lehetnek 0-nál kisebbek."));
  // The usual comparison still follows, once, and reports -1 against the one journal present.
  expected.push_back("Hiba - A következő ellenőrző szám nem valós: <Naplok> (" + std::to_string(naplok + 1) +
                     ". sor):  ellenőrző szám: -1, valós rekordszám: 1");
  EXPECT_EQ(Errors(), expected);
}

TEST_F(Keys, MissingItemControlNumberMeansNothingIsCounted) {
  // Without a number of items the tables are not counted, and each real count is taken as 0. The
  // five tables with a stated number are then reported, while partners and items, having none,
  // agree with 0.
  doc.Set("<FkTetelek>3</FkTetelek>", "<FkTetelek></FkTetelek>");
  doc.Erase(doc.Index("<Partnerek>1</Partnerek>"));  // a control line left out
  Run(&Checker::CheckControlNumbers);
  const auto line = [&](const char* text) { return std::to_string(doc.Number(text)); };
  EXPECT_EQ(Errors(), (Lines{
                          "Hiba - A következő ellenőrző szám nem valós: <Naplok> (" + line("<Naplok>1</Naplok>") +
                              ". sor):  ellenőrző szám: 1, valós rekordszám: 0",
                          "Hiba - A következő ellenőrző szám nem valós: <Idoszakok> (" +
                              line("<Idoszakok>1</Idoszakok>") + ". sor):  ellenőrző szám: 1, valós rekordszám: 0",
                          "Hiba - A következő ellenőrző szám nem valós: <Szamlaszamok> (" +
                              line("<Szamlaszamok>2</Szamlaszamok>") +
                              ". sor):  ellenőrző szám: 2, valós rekordszám: 0",
                          "Hiba - A következő ellenőrző szám nem valós: <Rogzitok> (" +
                              line("<Rogzitok>1</Rogzitok>") + ". sor):  ellenőrző szám: 1, valós rekordszám: 0",
                          "Hiba - A következő ellenőrző szám nem valós: <FkBizonylatok> (" +
                              line("<FkBizonylatok>2</FkBizonylatok>") +
                              ". sor):  ellenőrző szám: 2, valós rekordszám: 0",
                      }));
  // With the item count present, the table without a control line is reported
  // as control number 0 from line 0.
  doc.Set("<FkTetelek></FkTetelek>", "<FkTetelek>3</FkTetelek>");
  checker.ResetEvents();
  Run(&Checker::CheckControlNumbers);
  // The tables are counted again, so the six stated numbers are right. Partners have one record
  // and no control line, which leaves 0 against 1 and no line number to give.
  EXPECT_EQ(Errors(), Lines{"Hiba - A következő ellenőrző szám nem valós: <Partnerek> (0. sor):  ellenőrző szám: 0, "
                            "valós rekordszám: 1"});
}

TEST_F(Keys, DocumentEndingRightAfterARecord) {
  // The look-ahead after the last closing line finds no line.
  doc.lines.resize(static_cast<size_t>(doc.Index("</Tet>", 3) + 1));
  // The three checks run one after another without a reset, so the single count at the end covers
  // them together.
  Run(&Checker::CheckPK);
  Run(&Checker::CheckFK);
  Run(&Checker::CheckControlNumbers);
  EXPECT_EQ(checker.ErrorCount(), 0);
}

TEST_F(Keys, ValuesThatMustBeIntegersStopTheCheck) {
  // Each value is one that the named check has to convert: a table's own key, a key collected for
  // lookup, a reference and a stated count.
  const std::pair<const char*, void (Checker::*)()> cases[] = {
      {"<TetID>2</TetID>", &Checker::CheckPK},
      {"<Kod>911</Kod>", &Checker::CheckFK},  // a collected key
      {"<Kovetel>911</Kovetel>", &Checker::CheckFK},
      {"<Rogzitok>1</Rogzitok>", &Checker::CheckControlNumbers},
  };
  for (const auto& [old, check] : cases) {
    doc = CleanDocument();
    const int at = doc.Index(old);
    const std::string name = std::string(old).substr(1, std::string(old).find('>') - 1);
    doc.Set(at, "<" + name + ">12x</" + name + ">");
    checker.ResetEvents();
    try {
      Run(check);
      // Reached if the check returns normally. A value that was silently skipped thus fails the
      // test and does not pass unnoticed.
      ADD_FAILURE() << old << ": no error";
    } catch (const ConvertError& e) {
      const std::string text = Cp1250ToUtf8(e.what());
      // The exception must lead the user to the spot: it carries the line number, counted from 1,
      // and the offending value in quotes.
      EXPECT_NE(text.find(std::to_string(at + 1) + ". sor"), std::string::npos) << text;
      EXPECT_NE(text.find("'12x'"), std::string::npos) << text;
    }
    // The empty entry and the title were written before the conversion failed. The exception adds
    // no entry of its own to the list.
    EXPECT_EQ(Events().size(), 2u) << old;  // the title stays
  }
}

}  // namespace
