// Documents written by the project's generator, checked with every check: the
// clean ones give no error, each fault knob gives exactly its findings.
#include <gtest/gtest.h>

#include "checker_fixture.h"
#include "varnogen/generator.h"

using namespace varno;
using namespace varno::checker;
using namespace varno::checker::test;
using Lines = std::vector<std::string>;

namespace {

class Generated : public CheckerTest {
 protected:
  // Writes the document to `path` and runs every check on it.
  void Check(const varnogen::Options& options) {
    varnogen::GenerateDocument(options, path);
    checker.RunChecks(path, CheckSet::All(), fb);
    ASSERT_EQ(checker.Outcome(), RunOutcome::Completed);
  }
  static varnogen::Options Items(int items) {
    varnogen::Options o;
    o.items = items;
    return o;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : Errors()) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(Generated, CleanDocumentsGiveNoError) {
  std::vector<std::pair<const char*, varnogen::Options>> cases;
  cases.push_back({"1.0.1.1", Items(500)});
  auto o = Items(300);
  o.version = "1.0.1.0";
  cases.push_back({"1.0.1.0", o});
  o = Items(300);
  o.encoding = varnogen::Encoding::Windows1250;
  o.lineEnd = varnogen::LineEnd::Lf;
  cases.push_back({"Windows-1250, LF", o});
  o = Items(300);
  o.shuffleRows = true;
  o.emptyStyle = varnogen::EmptyStyle::StartEnd;
  o.missingTKod = true;
  o.commaDecimals = true;
  o.closingPeriod = true;
  o.seed = 5;
  cases.push_back({"shuffled, <X></X>, no TKod, comma decimals", o});
  for (const auto& [name, options] : cases) {
    Check(options);
    EXPECT_EQ(checker.ErrorCount(), 0) << name << testing::PrintToString(Errors());
    const Lines events = Events();
    EXPECT_EQ(events.size(), 3u + 16u + 4u) << name;  // the layout of a clean run
  }
}

TEST_F(Generated, FaultKnobsGiveTheirFindings) {
  auto o = Items(300);
  o.overlongStrings = true;
  Check(o);
  const int everyNinetySeventh = 3;  // items 97, 194 and 291: a text and a financial identifier each
  EXPECT_EQ(Count("Hiba - Megengedettnél hosszabb mező"), 4 + 2 * everyNinetySeventh);
  EXPECT_EQ(checker.ErrorCount(), 4 + 2 * everyNinetySeventh);

  o = Items(300);
  o.wrongControl = varnogen::Table::Naplok;
  Check(o);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Hiba - A következő ellenőrző szám nem valós: <Naplok> (", 0), 0u);

  o = Items(300);
  o.specialChars = true;
  Check(o);
  EXPECT_TRUE(checker.AmpFound());
  EXPECT_TRUE(checker.LtFound());
  EXPECT_GT(Count("Hiba - Hibásan megadott speciális karakter (& -> &amp;)"), 0);  // the "&#39;" apostrophes
  EXPECT_EQ(Count("Hiba - Hibásan megadott speciális karakter (& -> &amp;)"), checker.ErrorCount());

  o = Items(300);
  o.parameters = false;  // the rule table wants every optional section, at least empty
  Check(o);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("Nem megfelelő címke, a helyes címke: <Parameterek>"), std::string::npos);
}

TEST_F(Generated, SamplesOfTheOneStructureTheCheckerKnows) {
  for (const char* sample : {"minta_1010.xml", "minta_1011.xml", "minta_1011_win1250.xml"}) {
    checker.RunChecks(std::string(VARNO_SOURCE_DIR) + "/samples/" + sample, CheckSet::All(), fb);
    EXPECT_EQ(checker.ErrorCount(), 0) << sample;
  }
}

}  // namespace
