// Sampling benchmark: loads a document the way `varno load` does, joins its flat
// item table, then times the sampling steps on their own: the population, the
// planning and the selection together (the target), and the workpaper of a sample
// of --points points.
//
//   varno-sample-bench DOCUMENT WORKPAPER.xlsx [--points N]
//
// Output, one "key=value" a line: items, load_s, join_s, population_s, plan_s,
// select_s, plan_select_s (the three together), plan_select_cpu_s, planned_n,
// points, selected, workpaper_s, workpaper_cpu_s, peak_extra_kb (peak resident
// size during the sampling steps above the size after the join).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "measure.h"

#include "analysis/report_workbook.h"
#include "analysis/sampling.h"
#include "analysis/workpaper.h"
#include "common/feedback.h"
#include "common/terminal_ui.h"
#include "export/mem_to_xls.h"
#include "varnoxml/load_step.h"
#include "varnoxml/verify.h"

using namespace varno;
using namespace varno::bench;
using namespace varno::analysis;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: varno-sample-bench DOCUMENT WORKPAPER.xlsx [--points N]\n");
    return 2;
  }
  const std::string path = argv[1], workpaper = argv[2];
  int64_t points = 500;
  if (argc >= 5 && std::string(argv[3]) == "--points") points = std::atoll(argv[4]);

  TerminalUserInterface ui;
  Feedback feedback(ui);
  auto t = std::chrono::steady_clock::now();
  const HeaderCheckResult check = VerifyXMLHeader(path, feedback);
  if (!check.Ok()) return 2;
  LoadTablesResult load = LoadTables(path, check.Header, feedback);
  if (!load.Ok) return 2;
  LoadedDocument& document = *load.Document;
  std::printf("items=%d\nload_s=%.3f\n", document.Ledger->tblFkTet->RecordCount(), Seconds(t));
  t = std::chrono::steady_clock::now();
  document.Items = JoinLedgerItems(document, feedback);
  // The key orders, as the viewer's pages leave them: part of the loaded state.
  document.Ledger->tblFkTet->RowAt(0);
  document.Items->RowAt(0);
  std::printf("join_s=%.3f\n", Seconds(t));
  const long joined = StatusKb("VmRSS");
  ResetPeak();

  // The target: population, planning and selection after the load.
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const LedgerView view(*document.Ledger, OpeningJournals{});
  const Population population = BuildPopulation(view, PopulationFilters{}, feedback);
  const double populationS = Seconds(t0);
  SamplingParameters parameters;
  parameters.materialityFraction = 0.01;
  parameters.expected = 0.0025;
  parameters.seed = 20240531;
  SamplingRefusal refusal;
  auto t1 = std::chrono::steady_clock::now();
  const std::optional<SamplePlan> plan = PlanSample(population, parameters, refusal);
  const double planS = Seconds(t1);
  if (!plan) return 2;
  t1 = std::chrono::steady_clock::now();
  const std::optional<Sample> sample = SelectSample(population, *plan, parameters, refusal, feedback);
  const double selectS = Seconds(t1);
  if (!sample) return 2;
  std::printf("population_s=%.3f\nplan_s=%.3f\nselect_s=%.3f\nplan_select_s=%.3f\nplan_select_cpu_s=%.3f\n",
              populationS, planS, selectS, Seconds(t0), CpuSeconds() - cpu0);
  std::printf("planned_n=%lld\n", static_cast<long long>(plan->n));

  // The workpaper of a sample of `points` points.
  parameters.sampleSize = points;
  const std::optional<SamplePlan> fixed = PlanSample(population, parameters, refusal);
  if (!fixed) return 2;
  const std::optional<Sample> small = SelectSample(population, *fixed, parameters, refusal, feedback);
  std::printf("points=%lld\nselected=%zu\n", static_cast<long long>(points), small->items.size());
  const double cpu2 = CpuSeconds();
  const auto t2 = std::chrono::steady_clock::now();
  WriteWorkpaper(workpaper,
                 WorkpaperContent{*document.Items, population, PopulationFilters{}, *fixed, *small,
                                  ReportHeaderOf(document), "2024-05-31 10:00:00"},
                 feedback);
  std::printf("workpaper_s=%.3f\nworkpaper_cpu_s=%.3f\n", Seconds(t2), CpuSeconds() - cpu2);

  std::printf("peak_extra_kb=%ld\n", StatusKb("VmHWM") - joined);
  return 0;
}
