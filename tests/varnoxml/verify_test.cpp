/*
 * Checks the composing of a company address from its parts, and the verdict and messages of the
 * header check on sound and damaged documents. The header cases are rows of a table: each takes a
 * sound document of a given version, edits it, writes it to a temporary directory and runs
 * VerifyXMLHeader on it, with a recording user interface catching what is said. Expected texts are
 * UTF-8 while addresses come back in code page 1250, so these are converted before comparing.
 */
#include "varnoxml/verify.h"

#include <gtest/gtest.h>

#include <chrono>

#include "common/codepage.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_document.h"

using namespace varno;
using namespace std::chrono_literals;
using varno::testdoc::Doc;
using varno::testdoc::HeaderDocument;
using varno::test::TempDir;

// Line1 holds country, postcode and town, Line2 the street parts, and Full joins the two. A comma
// closes Line1 only when there is a town, and is not doubled: "Szeged" and "Szeged," both give
// "Szeged,". Empty parts leave no stray spaces.
TEST(CompanyAddress, Composition) {
  struct Case {
    const char* name;
    std::vector<const char*> parts;  // Orszag, Irszam, Telepules, KozterNev, KozterJell, Hazszam, Epulet, Lepcsohaz, Emelet, Ajto
    const char* line1;
    const char* line2;
    const char* full;
  } cases[] = {
      {"full address", {"Magyarország", "6720", "Szeged", "Fő", "utca", "3", "", "", "", ""},
       "Magyarország 6720 Szeged,", "Fő utca 3", "Magyarország 6720 Szeged, Fő utca 3"},
      {"only street data", {"", "", "", "Fő", "utca", "3", "", "", "", ""}, "", "Fő utca 3", "Fő utca 3"},
      {"town already ends with a comma", {"", "6720", "Szeged,", "", "", "", "", "", "", ""}, "6720 Szeged,", "",
       "6720 Szeged,"},
      {"no town: no comma", {"Magyarország", "6720", "", "Fő", "tér", "1", "", "", "", ""}, "Magyarország 6720",
       "Fő tér 1", "Magyarország 6720 Fő tér 1"},
      {"town only", {"", "", "Szeged", "", "", "", "", "", "", ""}, "Szeged,", "", "Szeged,"},
      {"every street part", {"", "", "", "Petőfi Sándor", "utca", "12", "B", "II", "3", "14"}, "",
       "Petőfi Sándor utca 12 B II 3 14", "Petőfi Sándor utca 12 B II 3 14"},
      {"nothing", {"", "", "", "", "", "", "", "", "", ""}, "", "", ""},
  };
  for (const auto& c : cases) {
    TCegAdatokRecord r;
    // Paired with parts by index, so this order must stay that of the parts list, and a case must
    // give all ten, empty ones included.
    std::string* fields[] = {&r.Orszag,  &r.Irszam,  &r.Telepules, &r.KozterNev, &r.KozterJell,
                             &r.Hazszam, &r.Epulet,  &r.Lepcsohaz, &r.Emelet,    &r.Ajto};
    for (size_t i = 0; i < 10; ++i) *fields[i] = W(c.parts[i]);
    const CompanyAddress a = ComposeCompanyAddress(r);
    EXPECT_EQ(Cp1250ToUtf8(a.Line1), c.line1) << c.name;
    EXPECT_EQ(Cp1250ToUtf8(a.Line2), c.line2) << c.name;
    EXPECT_EQ(Cp1250ToUtf8(a.Full), c.full) << c.name;
  }
}

struct Check {
  const char* name;
  const char* version;
  // Applied to the sound document before it is written; an empty lambda leaves it sound.
  std::function<void(Doc&)> edit;
  HeaderCheck status;
  // The whole list in order, so an empty one demands silence.
  std::vector<std::string> messages;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Check;
// failures then show the case name instead of raw bytes.
void PrintTo(const Check& p, std::ostream* os) { *os << p.name; }

class HeaderCheckCase : public ::testing::TestWithParam<Check> {};

TEST_P(HeaderCheckCase, MessagesInOrder) {
  const auto& p = GetParam();
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  TempDir dir;
  Doc d = HeaderDocument(p.version);
  p.edit(d);
  const HeaderCheckResult r = VerifyXMLHeader(dir.Write("doc.xml", d.Bytes()), fb);
  EXPECT_EQ(r.Status, p.status);
  EXPECT_EQ(ui.TextsUtf8(), p.messages);
  for (const auto& m : ui.messages) EXPECT_EQ(m.kind, MessageKind::Error);
  // The sample address is expected only on success; after a failed check the composed address must
  // still be empty.
  if (r.Ok()) {
    EXPECT_EQ(Cp1250ToUtf8(r.Cim1), "Magyarország 6720 Szeged,");
    EXPECT_EQ(Cp1250ToUtf8(r.Cim2), "Fő utca 3");
    EXPECT_EQ(Cp1250ToUtf8(r.Header.CegAdatokRec.Cim), "Magyarország 6720 Szeged, Fő utca 3");
  } else {
    EXPECT_EQ(r.Header.CegAdatokRec.Cim, "");
  }
}

const char kNoXMLAdatok[] = "A megadott fájl nem tartalmazza az XMLAdatok TAG-et.";
const char kNoCeg[] =
    "Az XML fájl nem tartalmazza a <Cegadatok> szegmenst, vagy nem az üzenetben találhatóként van írva.";
const char kNoEll[] =
    "Az XML fájl nem tartalmazza az <Ellenorzes> szegmenst, vagy nem az üzenetben találhatóként van írva.";

void NoControlNumbers(Doc& d) {
  d.EraseBlock("<Ellenorzes>", "</Ellenorzes>");
}

// In ReaderMessageFirst the reader's complaint about the tag precedes the verdict, while an empty
// file brings the verdict alone. The names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderCheckCase,
    ::testing::Values(
        Check{"Passes1000", "1.0.0.0", [](Doc&) {}, HeaderCheck::Ok, {}},
        Check{"Passes2000", "2.0.0.0", [](Doc&) {}, HeaderCheck::Ok, {}},
        Check{"ReaderMessageFirst", "1.0.1.1", [](Doc& d) { d.Erase(d.Find("<Adoszam>")); }, HeaderCheck::HeaderMissing,
              {"Nem található a következő TAG: <Adoszam>", kNoXMLAdatok}},
        Check{"EmptyFile", "1.0.1.1", [](Doc& d) { d.lines.clear(); }, HeaderCheck::HeaderMissing, {kNoXMLAdatok}},
        Check{"NoCegadatok", "1.0.1.1", [](Doc& d) { d.Set("<Cegadatok>", "<Cegadatok/>"); },
              HeaderCheck::NoCegadatok, {kNoCeg}},
        Check{"NoEllenorzes1011", "1.0.1.1", NoControlNumbers, HeaderCheck::NoEllenorzes, {kNoEll}},
        Check{"NoEllenorzes1000", "1.0.0.0", NoControlNumbers, HeaderCheck::NoEllenorzes, {kNoEll}},
        Check{"NoTartalom2000IsAccepted", "2.0.0.0",
              [](Doc& d) { d.EraseBlock("<Tartalom>", "</Tartalom>"); },
              HeaderCheck::Ok, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file has its own status and a single message, distinct from those of an empty file.
TEST(HeaderCheck, MissingFile) {
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  const HeaderCheckResult r = VerifyXMLHeader("/nincs/ilyen.xml", fb);
  EXPECT_EQ(r.Status, HeaderCheck::FileMissing);
  EXPECT_EQ(ui.TextsUtf8(), std::vector<std::string>{"A fájl nem található a megadott elérési útvonalon!"});
}
