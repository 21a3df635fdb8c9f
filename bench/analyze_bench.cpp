// Analyses benchmark: loads a document the way `varno load` does, then times the
// analyses alone (trial balance, Benford, the ten journal-entry tests) and reports
// the memory they add to the loaded tables; then, for information, the account
// ledger of the busiest account and the report workbook.
//
//   varno-analyze-bench DOCUMENT [--report FILE.xlsx]
//
// Output, one "key=value" a line: items, rss_start_kb (before the load),
// rss_loaded_kb (after it), tables_kb (the difference), analyses_s, analyses_cpu_s,
// analyses_peak_kb (peak resident size during the analyses), analyses_extra_kb
// (that peak minus rss_loaded_kb), retained_kb (resident size after them minus
// rss_loaded_kb), ledger_s, report_s.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "measure.h"

#include "analysis/account_ledger.h"
#include "analysis/analyses.h"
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
  ResetPeak();
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const AnalysisReport result = RunAnalyses(document, settings, feedback);
  const double seconds = Seconds(t0);
  const double cpu = CpuSeconds() - cpu0;
  const long peak = StatusKb("VmHWM");
  const long after = StatusKb("VmRSS");
  std::printf("analyses_s=%.3f\nanalyses_cpu_s=%.3f\n", seconds, cpu);
  std::printf("analyses_peak_kb=%ld\nanalyses_extra_kb=%ld\nretained_kb=%ld\n", peak, peak - loaded,
              after - loaded);

  // Each analysis on its own, for the record.
  const LedgerView view(tables, settings.opening);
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
    WriteAnalysisWorkbook(report, ReportContent{view, settings, result, ReportHeaderOf(document), &ledger, nullptr},
                          feedback);
    std::printf("report_s=%.3f\nreport_cpu_s=%.3f\n", Seconds(t2), CpuSeconds() - c2);
  }
  return 0;
}
