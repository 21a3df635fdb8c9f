// varno evaluate MUNKAFUZET.xlsx [--json]: reads back a workpaper of `varno sample`
// in which the auditor filled in the audited values, and evaluates the sample:
// the most likely misstatement, the upper limits of the over- and the
// understatement, and whether they stay below the materiality.
//
// Exit code: 0 acceptable, 1 not acceptable, 2 not evaluated (a file that cannot
// be read, a workpaper changed where it must not be, a missing or non-numeric
// audited value), 130 stopped by SIGINT or SIGTERM.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "analysis/sample_evaluation.h"
#include "analysis/workpaper.h"
#include "cli/command.h"
#include "cli/header_json.h"
#include "cli/json_output.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/feedback.h"
#include "common/terminal_ui.h"

namespace varno::cli {
namespace {

using namespace varno::analysis;

constexpr const char* kUsage = "evaluate MUNKAFUZET.xlsx [--json]";

Json Money(double forints) { return RawNumber(CurrencyText(EvaluationAmount(forints))); }

std::string Forint(double forints) { return CurrencyDisplay(EvaluationAmount(forints)) + " Ft"; }

void PrintResult(const SampleEvaluation& e) {
  auto u = [](const std::string& cp1250) { return Cp1250ToUtf8(cp1250); };
  std::printf("Módszer: %s, %lld mintaelem, %lld hibás tétel (%lld túlértékelt, %lld alulértékelt)\n",
              KeyOf(e.method), static_cast<long long>(e.n), static_cast<long long>(e.misstatedItems),
              static_cast<long long>(e.overstatedItems), static_cast<long long>(e.understatedItems));
  std::printf("Legvalószínűbb hiba: %s\n", Forint(e.mostLikely).c_str());
  std::printf("Túlértékelés felső határa: %s (hiba nélkül %s, kulcstételek %s)\n", Forint(e.upperLimit).c_str(),
              Forint(e.basicPrecision).c_str(), Forint(e.keyOverstatement).c_str());
  std::printf("Alulértékelés felső határa: %s (kulcstételek %s)\n", Forint(e.upperLimitUnderstatement).c_str(),
              Forint(e.keyUnderstatement).c_str());
  std::printf("Lényegesség: %s\n", Forint(e.materiality).c_str());
  std::printf("%s\n", u(EvaluationSummary(e)).c_str());
}

int RunEvaluate(const std::string& path, bool json) {
  CollectingTerminalUserInterface ui(false, true, InterruptFlag());
  Feedback feedback(ui);
  std::optional<SampleEvaluation> result;
  RunGuarded(feedback, [&] {
    result = EvaluateSample(ReadWorkpaper(path, feedback));
  });
  const int code = !result ? kExitFailed : result->acceptable ? kExitOk : kExitWarnings;
  if (json) {
    Json j = Json::object();
    j["ok"] = result.has_value();
    AddMessages(j, ui.messages);
    if (result) {
      const SampleEvaluation& e = *result;
      j["method"] = KeyOf(e.method);
      j["n"] = e.n;
      j["misstated_items"] = e.misstatedItems;
      j["most_likely"] = Money(e.mostLikely);
      j["upper_limit"] = Money(e.upperLimit);
      j["upper_limit_understatement"] = Money(e.upperLimitUnderstatement);
      j["materiality"] = Money(e.materiality);
      j["conclusion"] = Cp1250Text(ConclusionText(e.acceptable));
    }
    std::printf("%s\n", Dump(j).c_str());
  } else if (result) {
    PrintResult(*result);
  }
  return code;
}

std::function<int()> DefineEvaluate(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  app.add_option("MUNKAFUZET", *path, "A `varno sample` munkafüzete a kitöltött könyvvizsgálói értékekkel")->required();
  app.add_flag("--json", *json, "Az eredményt egy JSON objektumként írja ki");
  app.footer(
      "Kilépési kód: 0 elfogadható, 1 nem elfogadható, 2 nem értékelhető, 130 megszakítva (Ctrl+C vagy SIGTERM).");
  return [path, json] { return RunEvaluate(*path, *json); };
}

}  // namespace

VARNO_COMMAND("evaluate", kUsage,
              "Kiértékeli a könyvvizsgálati mintát a kitöltött munkafüzetéből",
              DefineEvaluate);

}  // namespace varno::cli
