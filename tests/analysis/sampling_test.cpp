// Audit sampling in the core: the quantiles against published tables, the
// planned sample sizes against the standard table values, the refusals, the
// population's filters on a small ledger built here, and the selection on a
// hand-made population whose samples are worked out by hand below. The
// workpaper and the evaluation through the command line are tested in
// tests/cli/sample_test.py, against independent readers and our own numerics.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/ledger_view.h"
#include "analysis/sample_evaluation.h"
#include "analysis/sampling.h"
#include "analysis/sampling_stats.h"
#include "common/codepage.h"
#include "common/feedback.h"
#include "export/ledger_fixture.h"
#include "testsupport/recording_ui.h"
#include "varnoxml/ledger_tables.h"

namespace varno::analysis {
namespace {

using test::AddRow;
using test::Null;

// A population of items with these book values (forint), in this order.
Population PopulationOf(const std::vector<double>& forints) {
  Population p;
  for (size_t i = 0; i < forints.size(); ++i) {
    const auto b = static_cast<BookValue>(forints[i] * kAmountScale + 0.5);
    p.positions.push_back(static_cast<int32_t>(i));
    p.bookValues.push_back(b);
    p.bookValue += b;
  }
  return p;
}

// Ten items of 100 forints: 1000 monetary units, 10 items.
Population ThousandForints() { return PopulationOf(std::vector<double>(10, 100.0)); }

TEST(SamplingQuantiles, AgreeWithPublishedTables) {
  // Poisson factors of the Stringer bound at 95 % and 90 % (to two decimals).
  const double at95[] = {3.00, 4.74, 6.30, 7.75, 9.15, 10.51};
  const double at90[] = {2.30, 3.89, 5.32, 6.68, 7.99, 9.27};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(PoissonFactor(0.95, k), at95[k], 0.005) << k;
    EXPECT_NEAR(PoissonFactor(0.90, k), at90[k], 0.005) << k;
  }
  EXPECT_NEAR(PoissonUpperRate(0.95, 0, 60), 2.9957 / 60, 1e-6);
  // Attribute-sampling tables: the upper rate for 0 of 59 (binomial, 95 %) is
  // 1 - 0.05^(1/59); for 1 of 93 it is 5.0 %.
  EXPECT_NEAR(BinomialUpperRate(0.95, 0, 59), 0.049507, 1e-6);
  EXPECT_NEAR(BinomialUpperRate(0.95, 1, 93), 0.0500, 0.0005);
  EXPECT_EQ(BinomialUpperRate(0.95, 5, 5), 1);
  // Hypergeometric, by hand: 2 of 5 units misstated, 2 drawn: P(X = 0) = 3/10.
  EXPECT_NEAR(HypergeometricCdf(0, 2, 2, 5), 0.3, 1e-12);
  EXPECT_NEAR(HypergeometricCdf(1, 2, 2, 5), 0.9, 1e-12);
  EXPECT_EQ(HypergeometricCdf(2, 2, 2, 5), 1);
  // P(X = 0) > 0.05 for 56 of 1000 drawn holds up to K = 50 (a bound of 5 %),
  // for 57 up to K = 49 (below 5 %): hence the table's 57.
  EXPECT_EQ(HypergeometricUpperCount(0.95, 0, 56, 1000), 50);
  EXPECT_EQ(HypergeometricUpperCount(0.95, 0, 57, 1000), 49);
  HypergeometricWalk walk(50, 1000);
  for (int n = 1; n < 57; ++n) walk.Next(0);
  EXPECT_NEAR(walk.Next(0), HypergeometricCdf(0, 57, 50, 1000), 1e-12);
}

struct PlanCase {
  const char* name;
  Likelihood likelihood;
  SelectionMethod method;
  double fraction;      // 0: the amount below
  double amount;        // forint
  double expected;
  int64_t n;
};

class PlanTable : public ::testing::TestWithParam<PlanCase> {};

// The standard table values: materiality 5 % and 1 %, 95 %, population 1000 units.
TEST_P(PlanTable, GivesTheTableValue) {
  const PlanCase& c = GetParam();
  const Population p = c.method == SelectionMethod::Records ? PopulationOf(std::vector<double>(1000, 3.5))
                                                            : ThousandForints();
  SamplingParameters s;
  s.likelihood = c.likelihood;
  s.method = c.method;
  if (c.fraction > 0)
    s.materialityFraction = c.fraction;
  else
    s.materiality = static_cast<Amount>(c.amount * kAmountScale);
  s.expected = c.expected;
  SamplingRefusal refusal;
  const std::optional<SamplePlan> plan = PlanSample(p, s, refusal);
  ASSERT_TRUE(plan) << Cp1250ToUtf8(refusal.text);
  EXPECT_EQ(plan->n, c.n);
  EXPECT_TRUE(plan->planned);
  EXPECT_NEAR(plan->materialityFraction, c.fraction > 0 ? c.fraction : c.amount / 1000, 1e-12);
}

using L = Likelihood;
using M = SelectionMethod;
INSTANTIATE_TEST_SUITE_P(
    Sampling, PlanTable,
    ::testing::Values(PlanCase{"poisson5", L::Poisson, M::Mus, 0.05, 0, 0, 60},
                      PlanCase{"binomial5", L::Binomial, M::Mus, 0.05, 0, 0, 59},
                      PlanCase{"hypergeometric5", L::Hypergeometric, M::Mus, 0.05, 0, 0, 57},
                      PlanCase{"poisson1", L::Poisson, M::Mus, 0.01, 0, 0, 300},
                      PlanCase{"binomial1", L::Binomial, M::Mus, 0.01, 0, 0, 299},
                      PlanCase{"hypergeometric1", L::Hypergeometric, M::Mus, 0.01, 0, 0, 258},
                      PlanCase{"poissonExpected", L::Poisson, M::Mus, 0.05, 0, 0.025, 231},
                      // 50 of 1000 forints is 5 %; 1000 items for records.
                      PlanCase{"amount", L::Poisson, M::Mus, 0, 50, 0, 60},
                      PlanCase{"recordsHypergeometric", L::Hypergeometric, M::Records, 0.05, 0, 0, 57}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  void (*edit)(SamplingParameters&);
  std::optional<AnalysisSettingId> setting;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameTheParameter) {
  const RefusalCase& c = GetParam();
  SamplingParameters s;
  s.materialityFraction = 0.05;
  c.edit(s);
  SamplingRefusal refusal;
  const Population p = std::string(c.name) == "emptyPopulation" ? Population{} : ThousandForints();
  EXPECT_FALSE(PlanSample(p, s, refusal));
  EXPECT_EQ(refusal.setting, c.setting);
  ASSERT_FALSE(refusal.text.empty());
  if (c.setting) {
    EXPECT_NE(LowerCase(refusal.text).find(LowerCase(CaptionOf(*c.setting))), std::string::npos)
        << Cp1250ToUtf8(refusal.text);
  }
}

using S = AnalysisSettingId;
INSTANTIATE_TEST_SUITE_P(
    Sampling, Refusals,
    ::testing::Values(
        RefusalCase{"emptyPopulation", [](SamplingParameters&) {}, std::nullopt},
        RefusalCase{"noMateriality", [](SamplingParameters& s) { s.materialityFraction.reset(); }, S::Materiality},
        RefusalCase{"bothMaterialities", [](SamplingParameters& s) { s.materiality = Units(50); }, S::Materiality},
        RefusalCase{"zeroAmount",
                    [](SamplingParameters& s) {
                      s.materialityFraction.reset();
                      s.materiality = 0;
                    },
                    S::Materiality},
        RefusalCase{"amountAbovePopulation",
                    [](SamplingParameters& s) {
                      s.materialityFraction.reset();
                      s.materiality = Units(1000) + 1;
                    },
                    S::Materiality},
        RefusalCase{"zeroFraction", [](SamplingParameters& s) { s.materialityFraction = 0; }, S::MaterialityFraction},
        RefusalCase{"fractionAboveOne", [](SamplingParameters& s) { s.materialityFraction = 1.5; },
                    S::MaterialityFraction},
        RefusalCase{"confidenceZero", [](SamplingParameters& s) { s.confidence = 0; }, S::Confidence},
        RefusalCase{"confidenceOne", [](SamplingParameters& s) { s.confidence = 1; }, S::Confidence},
        RefusalCase{"expectedNegative", [](SamplingParameters& s) { s.expected = -0.01; }, S::Expected},
        RefusalCase{"expectedAtMateriality", [](SamplingParameters& s) { s.expected = 0.05; }, S::Expected},
        RefusalCase{"sizeZero", [](SamplingParameters& s) { s.sampleSize = 0; }, S::SampleSize},
        RefusalCase{"sizeAbovePopulation", [](SamplingParameters& s) { s.sampleSize = 1001; }, S::SampleSize},
        RefusalCase{"recordsAboveItems",
                    [](SamplingParameters& s) {
                      s.method = SelectionMethod::Records;
                      s.sampleSize = 11;
                    },
                    S::SampleSize},
        // 0.1 % needs 2996 points of a population of 1000 units.
        RefusalCase{"plannedAbovePopulation", [](SamplingParameters& s) { s.materialityFraction = 0.001; },
                    S::MaterialityFraction}),
    [](const auto& info) { return std::string(info.param.name); });

// A ledger for the filters. Accounts: 1 "311", 2 "384", 3 "3841", 4 "911"
// (code 99 is not in the table). Documents: 1 (journal 1, period 1), 2 and 3
// (journal 2, periods 2 and 3). Items in position order:
//   0  doc 1  311 / 911      1000
//   1  doc 1  384 / 911      -250.5
//   2  doc 1  3841 / 311        0      left out
//   3  doc 2  911 / 384      (none)    left out
//   4  doc 2  99 / 911          75
//   5  doc 3  -  / 3841       5000
//   6  doc 9 (none)  311/911    10
class FilterLedger : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::pair<int, const char*> accounts[] = {{1, "311"}, {2, "384"}, {3, "3841"}, {4, "911"}};
    for (const auto& [kod, number] : accounts) AddRow(d.tblSzamlaszam, {{"KOD", kod}, {"TKOD", number}, {"NEV", "x"}});
    AddRow(d.tblFkNaplo, {{"KOD", 1}, {"NEV", "Vegyes"}});
    AddRow(d.tblFkNaplo, {{"KOD", 2}, {"NEV", "Bank"}});
    AddRow(d.tblFkBiz, {{"BIZID", 3}, {"NAPLO", 2}, {"IDOSZAK", 3}});
    AddRow(d.tblFkBiz, {{"BIZID", 1}, {"NAPLO", 1}, {"IDOSZAK", 1}});
    AddRow(d.tblFkBiz, {{"BIZID", 2}, {"NAPLO", 2}, {"IDOSZAK", 2}});
    auto item = [&](int bizid, int tetid, test::Val debit, test::Val credit, test::Val amount) {
      AddRow(d.tblFkTet, {{"BIZID", bizid}, {"TETID", tetid}, {"TARTOZIK", debit}, {"KOVETEL", credit},
                          {"OSSZEG", amount}});
    };
    item(9, 7, 1, 4, 10.0);
    item(1, 1, 1, 4, 1000.0);
    item(1, 2, 2, 4, -250.5);
    item(1, 3, 3, 1, 0.0);
    item(2, 4, 4, 2, Null{});
    item(2, 5, 99, 4, 75.0);
    item(3, 6, Null{}, 3, 5000.0);
  }

  std::unique_ptr<LedgerDataModule> tables = NewLedgerDataModule(SchemaFamily::V1010);
  LedgerDataModule& d = *tables;
  RecordingUserInterface ui;
  Feedback fb{ui};
};

TEST_F(FilterLedger, PopulationByFilter) {
  struct Case {
    const char* name;
    PopulationFilters filters;
    std::vector<int32_t> positions;
    double total;
    int64_t leftOut;
  };
  const auto journals = [](std::vector<int32_t> j) {
    PopulationFilters f;
    f.journals = std::move(j);
    return f;
  };
  PopulationFilters periods;
  periods.periods = {1};
  PopulationFilters values;
  values.minValue = Units(100);
  values.maxValue = Units(1000);
  PopulationFilters both;
  both.accounts = {"911"};
  both.journals = {1};
  const Case cases[] = {
      {"none", {}, {0, 1, 4, 5, 6}, 6335.5, 2},
      {"prefix", {{"384*"}, {}, {}, {}, {}, {}}, {1, 5}, 5250.5, 2},
      {"exact", {{"384"}, {}, {}, {}, {}, {}}, {1}, 250.5, 1},
      {"notInTable", {{"99"}, {}, {}, {}, {}, {}}, {4}, 75, 0},
      {"anyAccount", {{"*"}, {}, {}, {}, {}, {}}, {0, 1, 4, 5, 6}, 6335.5, 2},
      {"journal", journals({2}), {4, 5}, 5075, 1},
      {"period", periods, {0, 1}, 1250.5, 1},
      {"values", values, {0, 1}, 1250.5, 2},
      {"accountAndJournal", both, {0, 1}, 1250.5, 0},
  };
  const LedgerView view(d, OpeningJournals{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Population p = BuildPopulation(view, c.filters, fb);
    EXPECT_EQ(p.positions, c.positions);
    EXPECT_EQ(p.bookValue, static_cast<UnitSum>(c.total * kAmountScale));
    EXPECT_EQ(p.leftOutZero, c.leftOut);
  }
}

// The book value bands of the strata as a filter: with the limits 75 and 1000
// the bands are [0, 75), [75, 1000) and [1000, above). A band holds a book value
// at its lower limit (75 in the second, 1000 in the third), not one at its upper
// limit (1000 in the second); the last band has no upper limit (5000). The items
// left out for their amount are counted whatever the band.
TEST_F(FilterLedger, PopulationByBand) {
  struct Case {
    const char* name;
    size_t band;  // among BandsOf({75, 1000})
    std::vector<std::string> accounts;
    std::optional<Amount> maxValue;
    std::vector<int32_t> positions;
    double total;
    int64_t leftOut;
  };
  const Case cases[] = {
      {"lowest", 0, {}, {}, {6}, 10, 2},
      {"fromInsideToOutside", 1, {}, {}, {1, 4}, 325.5, 2},
      {"lastOpen", 2, {}, {}, {0, 5}, 6000, 2},
      {"andAccounts", 2, {"384*"}, {}, {5}, 5000, 2},
      // The maximum holds its own value, the band's upper limit does not.
      {"andMaxValue", 2, {}, Units(1000), {0}, 1000, 2},
  };
  const std::vector<BookValueBand> bands = BandsOf({Units(75), Units(1000)});
  const LedgerView view(d, OpeningJournals{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopulationFilters f;
    f.band = bands.at(c.band);
    f.accounts = c.accounts;
    f.maxValue = c.maxValue;
    const Population p = BuildPopulation(view, f, fb);
    EXPECT_EQ(p.positions, c.positions);
    EXPECT_EQ(p.bookValue, static_cast<UnitSum>(c.total * kAmountScale));
    EXPECT_EQ(p.leftOutZero, c.leftOut);
  }
}

// The largest amounts the tables hold: their book values and their total (2^64 - 1
// ten-thousandths) exactly, and the selection's 128-bit points over them.
TEST(SamplingPopulation, TheLargestAmountsExactly) {
  std::unique_ptr<LedgerDataModule> tables = NewLedgerDataModule(SchemaFamily::V1000);
  AddRow(tables->tblFkBiz, {{"BIZID", 1}});
  AddRow(tables->tblFkTet, {{"BIZID", 1}, {"TETID", 1}, {"OSSZEG", "-922337203685477.5808"}});
  AddRow(tables->tblFkTet, {{"BIZID", 1}, {"TETID", 2}, {"OSSZEG", "922337203685477.5807"}});
  RecordingUserInterface ui;
  Feedback fb(ui);
  const LedgerView view(*tables, OpeningJournals{});
  const Population p = BuildPopulation(view, PopulationFilters{}, fb);
  EXPECT_EQ(p.bookValues, (std::vector<BookValue>{BookValue(1) << 63, (BookValue(1) << 63) - 1}));
  EXPECT_EQ(p.bookValue, UnitSum(UINT64_MAX));
  // Both lie in the last band, also the smallest amount's book value beyond every Amount.
  PopulationFilters lastBand;
  lastBand.band = BandsOf({Units(kMaxBandLimitUnits)}).back();
  EXPECT_EQ(BuildPopulation(view, lastBand, fb).positions, (std::vector<int32_t>{0, 1}));
  SamplingParameters s;
  s.materialityFraction = 0.5;
  s.sampleSize = 2;
  s.start = 0;
  SamplingRefusal refusal;
  const std::optional<SamplePlan> plan = PlanSample(p, s, refusal);
  ASSERT_TRUE(plan) << Cp1250ToUtf8(refusal.text);
  EXPECT_EQ(plan->materiality, UnitSum(BookValue(1) << 63));  // half of 2^64 - 1, rounded half up
  const std::optional<Sample> sample = SelectSample(p, *plan, s, refusal, fb);
  ASSERT_TRUE(sample);
  // J = (2^64 - 1) / 2: the first item, at least J, covers [0, 2^63) and takes
  // both points, 0 and J; the second stays out.
  ASSERT_EQ(sample->items.size(), 1u);
  EXPECT_EQ(sample->items[0].row, 0);
  EXPECT_EQ(sample->items[0].hits, 2);
  EXPECT_TRUE(sample->items[0].key);
}

struct Picked {
  int32_t row, hits;
  bool key;
  bool operator==(const Picked& o) const { return row == o.row && hits == o.hits && key == o.key; }
};

std::vector<Picked> Picks(const Sample& s) {
  std::vector<Picked> out;
  for (const SelectedItem& i : s.items) out.push_back({i.row, i.hits, i.key});
  return out;
}

std::optional<Sample> Select(const Population& p, SelectionMethod method, int64_t n, std::optional<Amount> start,
                             std::optional<uint64_t> seed, SamplingRefusal* refusal = nullptr) {
  SamplingParameters s;
  s.materialityFraction = 0.5;
  s.method = method;
  s.sampleSize = n;
  s.start = start;
  s.seed = seed;
  SamplingRefusal r;
  const std::optional<SamplePlan> plan = PlanSample(p, s, r);
  if (!plan) {
    ADD_FAILURE() << Cp1250ToUtf8(r.text);
    return std::nullopt;
  }
  RecordingUserInterface ui;
  Feedback fb(ui);
  std::optional<Sample> sample = SelectSample(p, *plan, s, refusal ? *refusal : r, fb);
  return sample;
}

// Book values 100, 2500, 50, 400, 1200, 30, 700 (4980 in all), 4 points:
// J = 1245, start 200: points 200, 1445, 2690, 3935. Item 1 covers [100, 2600)
// and takes two, item 3 [2650, 3050) one, item 4 [3050, 4250) one; item 1 is a
// key item (2500 >= 1245), item 4 (1200) is not.
TEST(SamplingSelection, FixedIntervalByHand) {
  const Population p = PopulationOf({100, 2500, 50, 400, 1200, 30, 700});
  const std::optional<Sample> s = Select(p, SelectionMethod::Mus, 4, Units(200), 99);
  ASSERT_TRUE(s);
  EXPECT_EQ(Picks(*s), (std::vector<Picked>{{1, 2, true}, {3, 1, false}, {4, 1, false}}));
  EXPECT_EQ(s->keyItems, 1);
  EXPECT_EQ(s->IntervalShown(), UnitSum(Units(1245)));
  EXPECT_EQ(*s->start, UnitSum(Units(200)));
  EXPECT_FALSE(s->seed) << "a given start is not drawn from the seed";

  // A point on an item's first unit selects it, one just before its end too:
  // 100 each, J = 200, start 99.9999 -> points 99.9999 and 299.9999.
  const Population even = PopulationOf({100, 100, 100, 100});
  EXPECT_EQ(Picks(*Select(even, SelectionMethod::Mus, 2, 999999, std::nullopt)),
            (std::vector<Picked>{{0, 1, false}, {2, 1, false}}));
  EXPECT_EQ(Picks(*Select(even, SelectionMethod::Mus, 2, 1000000, std::nullopt)),
            (std::vector<Picked>{{1, 1, false}, {3, 1, false}}));

  // A book value equal to the interval makes a key item: 300 of 600, n = 2.
  EXPECT_EQ(Picks(*Select(PopulationOf({300, 100, 200}), SelectionMethod::Mus, 2, Units(250), std::nullopt)),
            (std::vector<Picked>{{0, 1, true}, {2, 1, false}}));

  // Records: 7 items, 3 points, J = 7/3; start 0.5 -> 0.5, 2.8333, 5.1667.
  EXPECT_EQ(Picks(*Select(p, SelectionMethod::Records, 3, 5000, std::nullopt)),
            (std::vector<Picked>{{0, 1, false}, {2, 1, false}, {5, 1, false}}));
  // Every item for n = N: each is a key item.
  const std::optional<Sample> all = Select(even, SelectionMethod::Records, 4, 0, std::nullopt);
  EXPECT_EQ(all->keyItems, 4);
}

TEST(SamplingSelection, TheSameSeedGivesTheSameSample) {
  std::vector<double> values;
  for (int i = 0; i < 500; ++i) values.push_back(10 + (i * 7919) % 1000);
  const Population p = PopulationOf(values);
  for (SelectionMethod m : {SelectionMethod::Mus, SelectionMethod::Records, SelectionMethod::Cell,
                            SelectionMethod::Random}) {
    SCOPED_TRACE(KeyOf(m));
    const std::optional<Sample> a = Select(p, m, 40, std::nullopt, 123456789);
    const std::optional<Sample> b = Select(p, m, 40, std::nullopt, 123456789);
    const std::optional<Sample> c = Select(p, m, 40, std::nullopt, 987654321);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Picks(*a), Picks(*b));
    EXPECT_EQ(a->seed, std::optional<uint64_t>(123456789));
    EXPECT_NE(Picks(*a), Picks(*c));
    int64_t hits = 0;
    for (const SelectedItem& i : a->items) hits += i.hits;
    EXPECT_EQ(hits, 40) << "every point falls inside an item";
    EXPECT_EQ(a->start.has_value(), HasStart(m));
  }
}

TEST(SamplingSelection, RefusesAStartItCannotUse) {
  const Population p = PopulationOf({100, 2500, 50, 400, 1200, 30, 700});
  struct Case {
    SelectionMethod method;
    std::optional<Amount> start;
    std::optional<uint64_t> seed;
    AnalysisSettingId setting;
  };
  const Case cases[] = {
      {SelectionMethod::Mus, Units(1245), std::nullopt, S::Start},  // the interval itself
      {SelectionMethod::Mus, -1, std::nullopt, S::Start},
      {SelectionMethod::Cell, Units(10), std::nullopt, S::Start},
      {SelectionMethod::Random, Units(10), 5, S::Start},
      {SelectionMethod::Mus, std::nullopt, std::nullopt, S::Seed},
  };
  for (const Case& c : cases) {
    SamplingRefusal refusal;
    EXPECT_FALSE(Select(p, c.method, 4, c.start, c.seed, &refusal));
    EXPECT_EQ(refusal.setting, c.setting);
    EXPECT_NE(LowerCase(refusal.text).find(LowerCase(CaptionOf(c.setting))), std::string::npos)
        << Cp1250ToUtf8(refusal.text);
  }
}

// The evaluation's structure on a workpaper built here; its figures against an
// independent computation are in the command-line test.
TEST(SamplingEvaluation, KeyItemsAreAddedAndHitsCountTwice) {
  Workpaper w;
  w.method = SelectionMethod::Mus;
  w.confidence = 0.95;
  w.materiality = 5000;
  w.populationItems = 100;
  w.populationValue = 100000;
  w.points = 100;  // J = 1000
  auto item = [&](double book, double audited, int hits, bool key) {
    WorkpaperItem i;
    i.bookValue = static_cast<BookValue>(book * kAmountScale);
    i.audited = static_cast<Amount>(audited * kAmountScale);
    i.hits = hits;
    i.key = key;
    w.items.push_back(i);
  };
  item(500, 250, 1, false);  // t = 0.5
  item(800, 800, 2, false);  // t = 0, twice
  item(900, 990, 1, false);  // t = -0.1
  item(200, 150, 2, false);  // t = 0.25, twice
  item(3000, 2000, 3, true);  // key: 1000 over, not projected
  const SampleEvaluation e = EvaluateSample(w);
  const double u0 = PoissonFactor(0.95, 0), u1 = PoissonFactor(0.95, 1), u2 = PoissonFactor(0.95, 2),
               u3 = PoissonFactor(0.95, 3);
  EXPECT_NEAR(e.upperLimit, 1000 * (u0 + (u1 - u0) * 0.5 + (u2 - u1) * 0.25 + (u3 - u2) * 0.25) + 1000, 1e-6);
  EXPECT_NEAR(e.upperLimitUnderstatement, 1000 * (u0 + (u1 - u0) * 0.1), 1e-6);
  EXPECT_NEAR(e.mostLikely, 1000 * (0.5 - 0.1 + 0.5) + 1000, 1e-6);
  EXPECT_NEAR(e.basicPrecision, 1000 * u0, 1e-6);
  EXPECT_EQ(e.misstatedItems, 4);
  EXPECT_EQ(e.overstatedItems, 3);
  EXPECT_EQ(e.understatedItems, 1);
  EXPECT_FALSE(e.acceptable);  // 4951 + 1000 >= 5000
  EXPECT_EQ(ConclusionText(e.acceptable), W("nem elfogadható"));

  // When the key items hold the whole book value nothing is projected.
  w.populationValue = 3000;
  w.items.erase(w.items.begin(), w.items.begin() + 4);
  const SampleEvaluation known = EvaluateSample(w);
  EXPECT_EQ(known.upperLimit, 1000);
  EXPECT_EQ(known.upperLimitUnderstatement, 0);
  EXPECT_TRUE(known.acceptable);
}

}  // namespace
}  // namespace varno::analysis
