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
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/report_workbook.h"
#include "analysis/sampling.h"
#include "analysis/strata.h"
#include "analysis/workpaper.h"
#include "cli/command.h"
#include "cli/header_check.h"
#include "cli/header_json.h"
#include "cli/json_output.h"
#include "cli/output_check.h"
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
using S = SamplingSetting;

constexpr const char* kUsage = "sample DOKUMENTUM -o MUNKAFUZET.xlsx|--json [--force] [beállítások]";

struct Options {
  std::string file, out;
  bool json = false, force = false;
  std::string values[kSamplingSettingCount];  // as given, by setting
  SamplingParameters parameters;
  PopulationFilters filters;
};

int BadValue(S s, const std::string& what) { return UsageError(kUsage, OptionOf(s) + ": hibás érték (" + what + ")"); }

// A decimal fraction ("0.95" or "0,95").
bool ParseFraction(std::string text, double& v) {
  for (char& c : text)
    if (c == ',') c = '.';
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

template <typename T>
bool ParseWhole(const std::string& text, T& v) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// "A,B*" -> {"A", "B*"}; false for an empty entry.
bool SplitList(const std::string& text, std::vector<std::string>& parts) {
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string part(TrimBlanks(std::string_view(text).substr(from, comma - from)));
    if (part.empty()) return false;
    parts.push_back(part);
    from = comma + 1;
  }
  return true;
}

bool ParseCodes(const std::string& text, std::vector<int32_t>& codes) {
  std::vector<std::string> parts;
  if (!SplitList(text, parts)) return false;
  for (const std::string& p : parts) {
    int32_t c = 0;
    if (!ParseWhole(p, c)) return false;
    codes.push_back(c);
  }
  return true;
}

bool ParseBookValue(const std::string& text, std::optional<Amount>& v) {
  int64_t a = 0;
  if (!TryParseAmount4(text, a) || a < 0) return false;
  v = a;
  return true;
}

// Reads the options given into o.parameters and o.filters; an exit code when one
// is wrong.
std::optional<int> Apply(Options& o) {
  if (o.out.empty() && !o.json) return UsageError(kUsage, "hiányzik: --output");
  if (!o.out.empty() && KindOfFileName(o.out) != WorkbookKind::Xlsx)
    return UsageError(kUsage, "--output: a munkafüzet .xlsx munkafüzet");
  SamplingParameters& p = o.parameters;
  std::vector<Amount> limits = DefaultBandLimits();  // of --band
  for (int i = 0; i < kSamplingSettingCount; ++i) {
    const S s = static_cast<S>(i);
    const std::string& v = o.values[i];
    if (v.empty()) continue;
    int64_t a = 0;
    double f = 0;
    switch (s) {
      case S::Materiality:
        if (!TryParseAmount4(v, a)) return BadValue(s, "összeg");
        p.materiality = a;
        break;
      case S::MaterialityFraction:
        if (!ParseFraction(v, f)) return BadValue(s, "szám");
        p.materialityFraction = f;
        break;
      case S::Confidence:
        if (!ParseFraction(v, f)) return BadValue(s, "szám");
        p.confidence = f;
        break;
      case S::Expected:
        if (!ParseFraction(v, f)) return BadValue(s, "szám");
        p.expected = f;
        break;
      case S::Likelihood: {
        const auto l = LikelihoodFromKey(v);
        if (!l) return BadValue(s, "poisson, binomial vagy hypergeometric");
        p.likelihood = *l;
        break;
      }
      case S::SampleSize:
        if (!ParseWhole(v, a)) return BadValue(s, "egész szám");
        p.sampleSize = a;
        break;
      case S::Method: {
        const auto m = MethodFromKey(v);
        if (!m) return BadValue(s, "mus, records, cell vagy random");
        p.method = *m;
        break;
      }
      case S::Start:
        if (!TryParseAmount4(v, a)) return BadValue(s, "szám");
        p.start = a;
        break;
      case S::Seed: {
        uint64_t seed = 0;
        if (!ParseWhole(v, seed)) return BadValue(s, "nemnegatív egész szám");
        p.seed = seed;
        break;
      }
      case S::Accounts:
        if (!SplitList(Utf8ToCp1250(v), o.filters.accounts)) return BadValue(s, "számlaszámok vesszővel elválasztva");
        break;
      case S::Journals:
        if (!ParseCodes(v, o.filters.journals)) return BadValue(s, "naplókódok vesszővel elválasztva");
        break;
      case S::Periods:
        if (!ParseCodes(v, o.filters.periods)) return BadValue(s, "időszakkódok vesszővel elválasztva");
        break;
      case S::MinValue:
        if (!ParseBookValue(v, o.filters.minValue)) return BadValue(s, "nemnegatív összeg");
        break;
      case S::MaxValue:
        if (!ParseBookValue(v, o.filters.maxValue)) return BadValue(s, "nemnegatív összeg");
        break;
      case S::Band: break;  // below: its number is one of the bands of --bands
      case S::Bands: {
        std::string why;
        if (!ParseBandLimits(Utf8ToCp1250(v), limits, why)) return BadValue(s, Cp1250ToUtf8(why));
        break;
      }
    }
  }
  if (const std::string& band = o.values[static_cast<int>(S::Band)]; !band.empty()) {
    const std::vector<BookValueBand> bands = BandsOf(limits);
    size_t k = 0;
    if (!ParseWhole(band, k) || k < 1 || k > bands.size())
      return BadValue(S::Band, "1 és " + std::to_string(bands.size()) + " közötti sávszám");
    o.filters.band = bands[k - 1];
  } else if (!o.values[static_cast<int>(S::Bands)].empty()) {
    return UsageError(kUsage, OptionOf(S::Bands) + ": csak a " + OptionOf(S::Band) + " mellett adható meg");
  }
  if (!p.materiality && !p.materialityFraction)
    return UsageError(kUsage, "hiányzik: --materiality vagy --materiality-fraction");
  if (o.filters.minValue && o.filters.maxValue && *o.filters.minValue > *o.filters.maxValue)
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
      if (code != kExitFailed) json.update(SampleJson(*population, o.filters, *plan, *sample));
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
  if (!o.parameters.start && !o.parameters.seed) o.parameters.seed = DrawSeed();

  const bool done = RunGuarded(feedback, [&] {
    d->Items = JoinLedgerItems(*d, feedback);
    const LedgerView view(*d->Ledger, OpeningJournals{});
    population = BuildPopulation(view, o.filters, feedback);
    SamplingRefusal refusal;
    plan = PlanSample(*population, o.parameters, refusal);
    if (plan) sample = SelectSample(*population, *plan, o.parameters, refusal, feedback);
    if (!plan || !sample) {
      feedback.ShowError(refusal.setting ? refusal.text + " (" + OptionOf(*refusal.setting) + ")" : refusal.text);
      return;
    }
    if (!o.out.empty())  // without it only the JSON was asked for
      WriteWorkpaper(target,
                     WorkpaperContent{*d->Items, *population, o.filters, *plan, *sample, ReportHeaderOf(*d), NowText()},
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
  CLI::Option* byOption[kSamplingSettingCount] = {};
  for (int i = 0; i < kSamplingSettingCount; ++i) {
    const SamplingSettingInfo& info = InfoOf(static_cast<S>(i));
    const std::string def = DefaultText(info.id);
    std::string help = info.help;
    if (!def.empty()) help += " (alapértelmezés " + def + ")";
    const char* group = info.id >= S::Accounts ? "Sokaság" : "Minta";
    byOption[i] = app.add_option(OptionOf(info.id), o->values[i], help)
                      ->option_text(info.valueName)
                      ->check(NonEmpty("a value"))
                      ->group(group);
  }
  byOption[static_cast<int>(S::Materiality)]->excludes(byOption[static_cast<int>(S::MaterialityFraction)]);
  byOption[static_cast<int>(S::Start)]->excludes(byOption[static_cast<int>(S::Seed)]);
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
