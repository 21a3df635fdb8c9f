// Analyses benchmark: loads a document the way `varno load` does, then times the
// analyses alone (trial balance, the summaries and strata, the digit tests, every
// journal-entry test, and the roll-forward; the document's own trial balance stands
// in for last year's, so that the tests that need one run too) and reports the
// memory they add to the loaded tables; then, for information, each analysis on
// its own, the account ledger of the busiest account and the report workbook.
//
//   varno-analyze-bench DOCUMENT [--report FILE.xlsx]
//
// Output, one "key=value" a line: items, rss_start_kb (before the load),
// rss_loaded_kb (after it), tables_kb (the difference), analyses_s, analyses_cpu_s,
// analyses_peak_kb (peak resident size during the analyses), analyses_extra_kb
// (that peak minus the resident size just before them), retained_kb (resident
// size after them minus the same), phase_*, ledger_s, report_s.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "measure.h"

#include "analysis/account_ledger.h"
#include "analysis/analyses.h"
#include "analysis/prior_year.h"
#include "analysis/report_workbook.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"
#include "varnoxml/load_step.h"
#include "varnoxml/verify.h"

using namespace varno;
using namespace varno::bench;
using namespace varno::analysis;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: varno-analyze-bench DOCUMENT [--report FILE.xlsx]\n");
    return 2;
  }
  const std::string path = argv[1];
  std::string report;
  if (argc >= 4 && std::string(argv[2]) == "--report") report = argv[3];

  // Messages on stderr; the wait window's progress line only on a terminal.
  TerminalUserInterface ui;
  Feedback feedback(ui);
  const long start = StatusKb("VmRSS");
  const HeaderCheckResult check = VerifyXMLHeader(path, feedback);
  if (!check.Ok()) return 2;
  LoadTablesResult load = LoadTables(path, check.Header, feedback);
  if (!load.Ok) return 2;
  const LoadedDocument& document = *load.Document;
  const LedgerDataModule& tables = *document.Ledger;
  // The key orders of the items and documents, as the join or the record browser
  // leaves them: part of the loaded tables, not of the analyses.
  tables.tblFkTet->RowAt(0);
  tables.tblFkBiz->RowAt(0);
  const long loaded = StatusKb("VmRSS");
  std::printf("items=%d\n", tables.tblFkTet->RecordCount());
  std::printf("rss_start_kb=%ld\nrss_loaded_kb=%ld\ntables_kb=%ld\n", start, loaded, loaded - start);

  const AnalysisSettings settings;
  const LedgerView view(tables, settings.opening);
  // Last year's trial balance, as `varno analyze --prior` computes it before this
  // year's document is loaded.
  const TrialBalance prior = ComputeTrialBalance(view, settings.trialBalance, feedback);
  const long ready = StatusKb("VmRSS");
  ResetPeak();
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const AnalysisReport result = RunAnalyses(view, settings, InputsOf(document.Header, &prior), feedback);
  PriorYearComparison comparison;
  std::string refusal;
  ComparePriorYear(result.trialBalance, "", prior, "", comparison, refusal);
  const RollForward rollForward = RollForwardOf(comparison);
  const double seconds = Seconds(t0);
  const double cpu = CpuSeconds() - cpu0;
  const long peak = StatusKb("VmHWM");
  const long after = StatusKb("VmRSS");
  std::printf("analyses_s=%.3f\nanalyses_cpu_s=%.3f\n", seconds, cpu);
  std::printf("analyses_peak_kb=%ld\nanalyses_extra_kb=%ld\nretained_kb=%ld\n", peak, peak - ready,
              after - ready);
  std::printf("roll_forward_differences=%zu\n", rollForward.differences.size());

  // Each analysis on its own, for the record.
  auto phase = [](const char* name, auto&& body) {
    const auto t = std::chrono::steady_clock::now();
    const double c = CpuSeconds();
    body();
    std::printf("phase_%s_s=%.3f cpu=%.3f\n", name, Seconds(t), CpuSeconds() - c);
  };
  phase("trial_balance", [&] { ComputeTrialBalance(view, settings.trialBalance, feedback); });
  phase("benford", [&] { ComputeBenford(view, feedback); });
  const JournalTestSettings& ts = settings.tests;
  phase("weekend_holiday", [&] { FindWeekendHolidayItems(view, ts, feedback); });
  phase("after_hours", [&] { FindAfterHoursItems(view, ts, feedback); });
  phase("late_recorded", [&] { FindLateRecordedItems(view, ts, feedback); });
  phase("round_amounts", [&] { FindRoundAmounts(view, ts, feedback); });
  phase("duplicates", [&] { FindDuplicates(view, feedback); });
  phase("number_gaps", [&] { FindNumberGaps(view, ts, feedback); });
  phase("reversals", [&] { FindReversals(view, feedback); });
  phase("rare_pairs", [&] { FindRarePairs(view, ts, feedback); });
  phase("largest", [&] { FindLargest(view, ts, feedback); });
  phase("by_recorder", [&] { CountByRecorder(view, result.tests, feedback); });
  const JournalTestInputs inputs = InputsOf(document.Header, &prior);
  phase("seldom_used_accounts", [&] { FindSeldomAccountItems(view, ts, feedback); });
  phase("new_accounts", [&] { FindNewAccountItems(view, inputs, feedback); });
  phase("outside_year", [&] { FindOutsideYearItems(view, inputs, feedback); });
  phase("below_threshold", [&] { FindBelowThresholdItems(view, ts, feedback); });
  phase("repeated_values", [&] { FindRepeatedValues(view, feedback); });
  phase("summaries_strata", [&] {
    SummaryBuilder summaries(view);
    StrataCounter strata(settings.strata);
    ForEachItem(view, feedback, [&](const ItemContext& c) {
      summaries.Visit(c);
      strata.Visit(c);
    });
    summaries.Finish();
    strata.Finish();
  });

  // The account ledger of the account with the most items.
  const TrialBalanceRow* busiest = nullptr;
  for (const auto& r : result.trialBalance.rows)
    if (busiest == nullptr || r.items > busiest->items) busiest = &r;
  const auto t1 = std::chrono::steady_clock::now();
  const double c1 = CpuSeconds();
  const AccountLedger ledger = BuildAccountLedger(view, busiest->kod, feedback);
  std::printf("ledger_s=%.3f\nledger_cpu_s=%.3f\nledger_lines=%zu\n", Seconds(t1), CpuSeconds() - c1,
              ledger.lines.size());

  if (!report.empty()) {
    const auto t2 = std::chrono::steady_clock::now();
    const double c2 = CpuSeconds();
    WriteAnalysisWorkbook(report,
                          ReportContent{view, settings, result, ReportHeaderOf(document), &ledger, &comparison},
                          feedback);
    std::printf("report_s=%.3f\nreport_cpu_s=%.3f\n", Seconds(t2), CpuSeconds() - c2);
  }
  return 0;
}
