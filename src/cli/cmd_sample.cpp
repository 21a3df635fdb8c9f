// varno sample DOKUMENTUM -o MUNKAFUZET.xlsx | --json [options]: loads the
// document as `varno load` does, builds the sampling population of its ledger
// items, plans the sample size (or takes --n), selects the sample and writes the
// workpaper that `varno evaluate` reads back once the auditor filled it in
// (with --json and no -o it only prints the sample).
//
// Exit code: 0 done, 1 done with count warnings of the load, 2 not done (a
// failed load, a parameter that cannot be used, a workpaper that cannot be
// written; an existing WORKPAPER is kept unless --force is given), 130 stopped by
// SIGINT or SIGTERM.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/report_workbook.h"
#include "analysis/sampling.h"
#include "analysis/workpaper.h"
#include "cli/command.h"
#include "cli/header_check.h"
#include "cli/header_json.h"
#include "cli/json_output.h"
#include "cli/output_check.h"
#include "cli/setting_options.h"
#include "common/codepage.h"
#include "common/currency.h"
#include "common/error_handling.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"
#include "common/textutil.h"
#include "export/export_formats.h"
#include "export/mem_to_xls.h"
#include "varnoxml/load_step.h"

namespace varno::cli {
namespace {

using namespace varno::analysis;
using S = AnalysisSettingId;

constexpr const char* kUsage = "sample DOKUMENTUM -o MUNKAFUZET.xlsx|--json [--force] [beállítások]";

struct Options {
  std::string file, out;
  bool json = false, force = false;
  std::unique_ptr<SettingOptions> settingOptions;  // the sampling settings of the settings table
  AnalysisSettings settings;                       // the options read: settings.sampling, the bands in settings.strata
};

// Reads the options given into o.settings; an exit code when one is wrong.
std::optional<int> Apply(Options& o) {
  if (o.out.empty() && !o.json) return UsageError(kUsage, "hiányzik: --output");
  if (!o.out.empty() && KindOfFileName(o.out) != WorkbookKind::Xlsx)
    return UsageError(kUsage, "--output: a munkafüzet .xlsx munkafüzet");
  if (const auto code = o.settingOptions->Apply(o.settings, kUsage)) return code;
  // The bands only matter for a band of them.
  if (o.settingOptions->Given(S::Bands) && !o.settingOptions->Given(S::Band))
    return UsageError(kUsage,
                      std::string(OptionOf(S::Bands)) + ": csak a " + OptionOf(S::Band) + " mellett adható meg");
  const SamplingParameters& p = o.settings.sampling.parameters;
  const PopulationFilters& f = o.settings.sampling.filters;
  if (!p.materiality && !p.materialityFraction)
    return UsageError(kUsage, "hiányzik: --materiality vagy --materiality-fraction");
  if (f.minValue && f.maxValue && *f.minValue > *f.maxValue)
    return UsageError(kUsage, "--min-value: nagyobb a --max-value értékénél");
  return std::nullopt;
}

// A seed no one chose: drawn from the system's entropy, below 2^53 so that any
// JSON reader keeps it exactly.
uint64_t DrawSeed() {
  std::random_device device;
  const uint64_t high = device(), low = device();
  return ((high << 32) | low) & ((uint64_t{1} << 53) - 1);
}

Json Money(UnitSum v) { return RawNumber(CurrencyText(static_cast<CurrencySum>(v))); }

Json MoneyOrNull(const std::optional<Amount>& v) { return v ? RawNumber(CurrencyText(*v)) : Json(nullptr); }

// The filters as given; an empty list or null lets every item through.
Json FiltersJson(const PopulationFilters& f) {
  Json j = Json::object();
  Json accounts = Json::array();
  for (const std::string& a : f.accounts) accounts.push_back(Cp1250Text(a));
  j["accounts"] = std::move(accounts);
  j["journals"] = f.journals;
  j["periods"] = f.periods;
  j["min_value"] = MoneyOrNull(f.minValue);
  j["max_value"] = MoneyOrNull(f.maxValue);
  Json band = nullptr;
  if (f.band) {
    band = Json::object();
    band["from"] = MoneyOrNull(f.band->from);
    band["to"] = MoneyOrNull(f.band->to);
  }
  j["band"] = std::move(band);
  return j;
}

Json SampleJson(const Population& pop, const PopulationFilters& filters, const SamplePlan& plan, const Sample& s) {
  Json j = Json::object();
  Json population = Json::object();
  population["items"] = pop.Items();
  population["book_value"] = Money(pop.bookValue);
  population["left_out_zero"] = pop.leftOutZero;
  population["filters"] = FiltersJson(filters);
  j["population"] = std::move(population);
  Json planning = Json::object();
  planning["materiality"] = Money(plan.materiality);
  planning["materiality_fraction"] = plan.materialityFraction;
  planning["confidence"] = plan.confidence;
  planning["expected"] = plan.expected;
  planning["likelihood"] = KeyOf(plan.likelihood);
  planning["n"] = plan.n;
  j["planning"] = std::move(planning);
  Json selection = Json::object();
  selection["method"] = KeyOf(s.method);
  selection["interval"] = Money(s.IntervalShown());
  selection["start"] = s.start ? Money(*s.start) : Json(nullptr);
  selection["seed"] = s.seed ? Json(*s.seed) : Json(nullptr);
  selection["points"] = s.points;
  Json items = Json::array();
  for (const SelectedItem& item : s.items) {
    Json i = Json::object();
    i["row"] = item.row;
    i["book_value"] = Money(pop.bookValues[static_cast<size_t>(item.row)]);
    i["hits"] = item.hits;
    i["key_item"] = item.key;
    items.push_back(std::move(i));
  }
  selection["items"] = std::move(items);
  selection["selected_items"] = s.items.size();
  selection["key_items"] = s.keyItems;
  j["selection"] = std::move(selection);
  return j;
}

std::string Display(UnitSum v) { return CurrencyDisplay(static_cast<CurrencySum>(v)); }

void PrintSummary(const Population& pop, const SamplePlan& plan, const Sample& s, const std::string& out) {
  auto u = [](const std::string& cp1250) { return Cp1250ToUtf8(cp1250); };
  const bool money = SelectsMonetaryUnits(s.method);
  const std::string unit = money ? " Ft" : " tétel";
  std::printf("Sokaság: %lld tétel, könyv szerinti érték %s Ft (kihagyva %lld nulla vagy hiányzó összegű tétel)\n",
              static_cast<long long>(pop.Items()), Display(pop.bookValue).c_str(),
              static_cast<long long>(pop.leftOutZero));
  std::printf("Mintaelemszám: %lld (%s; %s, lényegesség %s Ft, megbízhatósági szint %s, várható hibaarány %s)\n",
              static_cast<long long>(plan.n), plan.planned ? "tervezett" : "megadott", KeyOf(plan.likelihood),
              Display(plan.materiality).c_str(), u(FractionDisplay(plan.confidence)).c_str(),
              u(FractionDisplay(plan.expected)).c_str());
  std::printf("Kiválasztás: %s, intervallum %s%s", KeyOf(s.method), Display(s.IntervalShown()).c_str(), unit.c_str());
  if (s.start) std::printf(", kezdőpont %s%s", Display(*s.start).c_str(), unit.c_str());
  if (s.seed) std::printf(", véletlenszám-mag %llu", static_cast<unsigned long long>(*s.seed));
  std::printf("\nKiválasztott tételek: %zu, ebből kulcstétel %lld\n", s.items.size(),
              static_cast<long long>(s.keyItems));
  if (s.keyItems > 0) {
    std::printf("Kulcstételek (sorszám a sokaságban, könyv szerinti érték):\n");
    for (const SelectedItem& item : s.items)
      if (item.key)
        std::printf("  %d  %s Ft\n", item.row + 1, Display(pop.bookValues[static_cast<size_t>(item.row)]).c_str());
  }
  if (!out.empty()) std::printf("A munkafüzet elkészült: %s\n", ForStream(stdout, out, false).c_str());
}

int RunSample(Options& o) {
  if (const auto code = Apply(o)) return *code;
  SamplingParameters& parameters = o.settings.sampling.parameters;
  const PopulationFilters& filters = o.settings.sampling.filters;
  CollectingTerminalUserInterface ui(o.force, true, InterruptFlag());
  Feedback feedback(ui);
  int code = kExitFailed;
  std::optional<Population> population;
  std::optional<SamplePlan> plan;
  std::optional<Sample> sample;
  auto finish = [&] {
    if (o.json) {
      Json json = Json::object();
      json["ok"] = code != kExitFailed;
      AddMessages(json, ui.messages);
      if (code != kExitFailed) json.update(SampleJson(*population, filters, *plan, *sample));
      std::printf("%s\n", Dump(json).c_str());
    } else if (code != kExitFailed) {
      PrintSummary(*population, *plan, *sample, o.out);
    }
    return code;
  };

  // Asked before any work; without --force the answer is No, and a file that
  // appears at WORKPAPER while the sample is drawn is kept too.
  WriteTarget target(o.out, o.force, IdentitiesOf({o.file}));
  if (!o.out.empty() && !OutputAllowed("sample", target, true, ui, feedback)) return finish();
  bool warnings = false;
  std::optional<LoadedDocument> d = LoadCheckedDocument(o.file, feedback, warnings);
  if (!d) return finish();
  for (const FileIdentity& file : DocumentFiles(*d)) target.inputs.push_back(file);
  if (!parameters.start && !parameters.seed) parameters.seed = DrawSeed();

  const bool done = RunGuarded(feedback, [&] {
    d->Items = JoinLedgerItems(*d, feedback);
    const LedgerView view(*d->Ledger, OpeningJournals{});
    population = BuildPopulation(view, filters, feedback);
    SamplingRefusal refusal;
    plan = PlanSample(*population, parameters, refusal);
    if (plan) sample = SelectSample(*population, *plan, parameters, refusal, feedback);
    if (!plan || !sample) {
      feedback.ShowError(refusal.setting ? refusal.text + " (" + OptionOf(*refusal.setting) + ")" : refusal.text);
      return;
    }
    if (!o.out.empty())  // without it only the JSON was asked for
      WriteWorkpaper(target,
                     WorkpaperContent{*d->Items, *population, filters, *plan, *sample, ReportHeaderOf(*d), NowText()},
                     feedback);
    code = warnings ? kExitWarnings : kExitOk;
  });
  if (!done) code = kExitFailed;
  return finish();
}

std::function<int()> DefineSample(CLI::App& app) {
  auto o = std::make_shared<Options>();
  app.add_option("DOKUMENTUM", o->file, "A Varno XML dokumentum")->required();
  app.add_option("-o,--output", o->out, "A mintavétel munkafüzete (.xlsx)")
      ->option_text("MUNKAFUZET.xlsx")
      ->check(NonEmpty("a file name"));
  app.add_flag("--json", o->json,
               "A sokaságot, a tervezést és a mintát egy JSON objektumként írja ki; -o nélkül munkafüzet nem készül");
  app.add_flag("--force", o->force, "Felülírja a már létező munkafüzetet");
  o->settingOptions = std::make_unique<SettingOptions>(app, SettingCommand::Sample);
  o->settingOptions->Option(S::Materiality)->excludes(o->settingOptions->Option(S::MaterialityFraction));
  o->settingOptions->Option(S::Start)->excludes(o->settingOptions->Option(S::Seed));
  app.footer(
      "A --materiality és a --materiality-fraction közül az egyik kell. A --start és a --seed nélkül a program "
      "véletlenszám-magot sorsol, és kiírja. Kilépési kód: 0 kész, 1 kész, de a rekordszámok eltérnek az ellenőrző "
      "számoktól, 2 nem készült el, 130 megszakítva (Ctrl+C vagy SIGTERM; a meglévő munkafüzet megmarad).");
  return [o] { return RunSample(*o); };
}

}  // namespace

VARNO_COMMAND("sample", kUsage,
              "Megtervezi és kiválasztja a főkönyvi tételek könyvvizsgálati mintáját, és megírja a munkafüzetét (.xlsx)",
              DefineSample);

}  // namespace varno::cli
