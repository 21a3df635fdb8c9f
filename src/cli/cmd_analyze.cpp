// varno analyze FILE -o REPORT.xlsx [--prior FILE] [--json] [settings]: loads the
// document as `varno load` does, runs the audit analyses (trial balance, the
// summaries and strata, the digit tests, the journal-entry tests; with --prior the
// comparison with last year's document, its roll-forward and the accounts new this
// year, with --account the account ledger of one account) and writes the report
// workbook.
//
// Exit code: 0 done, 1 done with count warnings of a load, 2 not done, 130
// stopped by SIGINT or SIGTERM (the report that was there is kept).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "analysis/account_ledger.h"
#include "analysis/analyses.h"
#include "analysis/prior_year.h"
#include "analysis/report_workbook.h"
#include "analysis/settings_table.h"
#include "cli/analysis_json.h"
#include "cli/command.h"
#include "cli/header_check.h"
#include "cli/header_json.h"
#include "cli/json_output.h"
#include "cli/output_check.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"
#include "varnoxml/document.h"
#include "varnoxml/load_step.h"

namespace varno::cli {
namespace {

using namespace varno::analysis;

constexpr const char* kUsage = "analyze FILE -o REPORT.xlsx [--prior FILE] [--json] [--force] [options]";

bool ParseCount(const std::string& text, int64_t max, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < 0 || v > max) return false;
  value = v;
  return true;
}

bool ParseClock(std::string_view text, int32_t& seconds) {
  int h = 0, m = 0, s = 0;
  char extra = 0;
  const std::string t(text);
  const int got = std::sscanf(t.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &extra);
  if (got != 2 && got != 3) return false;
  if (h < 0 || h > 24 || m < 0 || m > 59 || s < 0 || s > 59 || (h == 24 && (m != 0 || s != 0))) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

// The usage problem of an option's value that cannot be read or fails the check.
const char* OptionProblem(TestSetting setting) {
  switch (setting) {
    case TestSetting::WorkHours: return "--work-hours: hibás érték (ÓÓ:PP-ÓÓ:PP)";
    case TestSetting::LateDays: return "--late-days: hibás érték (napok száma)";
    case TestSetting::RoundMinimum: return "--round-min: hibás érték (összeg)";
    case TestSetting::RoundMultiple: return "--round-multiple: hibás érték (pozitív egész szám)";
    case TestSetting::RarePairBelow: return "--rare-below: hibás érték (szám)";
    case TestSetting::LargestCount: return "--largest: hibás érték (szám)";
  }
  return "hibás érték";
}

struct Options {
  std::string file, out, prior, account;
  bool json = false, force = false;
  // The settings as given; Apply reads them into `settings`.
  std::string openingPrefix, openingJournals, weekendDate, workHours, lateDays, roundMin, roundMultiple, rareBelow,
      largest;
  bool perPeriod = false, seriesByPrefix = false;
  // The settings of AnalysisSettingRows(), as given (empty when not).
  std::vector<std::string> tableSettings = std::vector<std::string>(AnalysisSettingRows().size());
  AnalysisSettings settings;
};

// Reads the settings given into o.settings; returns an exit code when one is wrong.
std::optional<int> Apply(Options& o) {
  int64_t n = 0;
  if (o.out.empty()) return UsageError(kUsage, "hiányzik: --output");
  if (o.out.size() >= 4 && AsciiLower(o.out.substr(o.out.size() - 4)) == ".xls")
    return UsageError(kUsage, "--output: a jelentés .xlsx munkafüzet");
  o.settings.trialBalance.perPeriod = o.perPeriod;
  o.settings.tests.numberSeriesByPrefix = o.seriesByPrefix;
  if (!o.openingPrefix.empty()) {
    o.settings.opening.namePrefix = Utf8ToCp1250(o.openingPrefix);
    o.settings.opening.codes.clear();
  }
  if (!o.openingJournals.empty()) {
    const std::string& v = o.openingJournals;
    o.settings.opening.codes.clear();
    size_t from = 0;
    while (from <= v.size()) {
      const size_t comma = std::min(v.find(',', from), v.size());
      const std::string part = v.substr(from, comma - from);
      char* end = nullptr;
      errno = 0;
      const long code = std::strtol(part.c_str(), &end, 10);
      if (part.empty() || *end != '\0' || errno != 0 || code < INT32_MIN || code > INT32_MAX)
        return UsageError(kUsage, "--opening-journals: '" + part + "' nem naplókód");
      o.settings.opening.codes.push_back(static_cast<int32_t>(code));
      from = comma + 1;
    }
  }
  if (!o.weekendDate.empty()) {
    const std::string& v = o.weekendDate;
    if (v == "document")
      o.settings.tests.weekendDate = DateBasis::Document;
    else if (v == "recorded")
      o.settings.tests.weekendDate = DateBasis::Recorded;
    else if (v == "both")
      o.settings.tests.weekendDate = DateBasis::Both;
    else
      return UsageError(kUsage, "--weekend-date: hibás érték (document, recorded vagy both)");
  }
  if (!o.workHours.empty()) {
    const std::string_view v = o.workHours;
    const size_t dash = v.find('-');
    int32_t from = 0, to = 0;
    if (dash == std::string::npos || !ParseClock(v.substr(0, dash), from) || !ParseClock(v.substr(dash + 1), to))
      return UsageError(kUsage, OptionProblem(TestSetting::WorkHours));
    o.settings.tests.workdayStart = from;
    o.settings.tests.workdayEnd = to;
  }
  if (!o.lateDays.empty()) {
    if (!ParseCount(o.lateDays, INT32_MAX, n)) return UsageError(kUsage, OptionProblem(TestSetting::LateDays));
    o.settings.tests.lateDays = static_cast<int32_t>(n);
  }
  if (!o.roundMin.empty()) {
    if (!ParseCount(o.roundMin, 900000000000LL, n)) return UsageError(kUsage, OptionProblem(TestSetting::RoundMinimum));
    o.settings.tests.roundMinimum = Units(n);
  }
  if (!o.roundMultiple.empty()) {
    if (!ParseCount(o.roundMultiple, 900000000000LL, n))
      return UsageError(kUsage, OptionProblem(TestSetting::RoundMultiple));
    o.settings.tests.roundMultiple = n;
  }
  if (!o.rareBelow.empty()) {
    if (!ParseCount(o.rareBelow, INT32_MAX, n)) return UsageError(kUsage, OptionProblem(TestSetting::RarePairBelow));
    o.settings.tests.rarePairBelow = static_cast<int32_t>(n);
  }
  if (!o.largest.empty()) {
    if (!ParseCount(o.largest, INT32_MAX, n)) return UsageError(kUsage, OptionProblem(TestSetting::LargestCount));
    o.settings.tests.largestCount = static_cast<int32_t>(n);
  }
  for (size_t k = 0; k < AnalysisSettingRows().size(); ++k) {
    const AnalysisSettingRow& row = AnalysisSettingRows()[k];
    std::string error;
    if (!o.tableSettings[k].empty() &&
        !ApplyAnalysisSetting(row, Utf8ToCp1250(o.tableSettings[k]), o.settings, error))
      return UsageError(kUsage, std::string(row.option) + ": " + Cp1250ToUtf8(error));
  }
  // The limits are those of the window's settings too.
  if (const auto problem = CheckAnalysisSettings(o.settings)) return UsageError(kUsage, OptionProblem(problem->setting));
  return std::nullopt;
}

void PrintSummary(const AnalysisReport& r, const PriorYearComparison* prior, const AccountLedger* ledger,
                  const std::string& out) {
  // Names come from the document: on a terminal their control characters are shown escaped.
  auto u = [](const std::string& cp1250) { return ForStream(stdout, Cp1250ToUtf8(cp1250), false); };
  const TrialBalance& tb = r.trialBalance;
  const DebitCredit cum = tb.totals.Cumulated();
  std::printf("Főkönyvi kivonat: %zu számla, tartozik %s, követel %s (%s)\n", tb.rows.size(),
              CurrencyDisplay(cum.debit).c_str(), CurrencyDisplay(cum.credit).c_str(),
              tb.Balanced() ? "egyezik" : "NEM egyezik");
  std::printf("  egyoldalú tételek: %zu, számlatükörben nem szereplő számlára: %zu, nullára nem záródó bizonylatok: %zu\n",
              tb.oneSidedItems.size(), tb.unknownAccountItems.size(), tb.unbalancedDocuments.size());
  auto benford = [&](const char* label, const BenfordTest& t) {
    if (t.mad)
      std::printf("%s: %lld tétel, MAD %.5f, %s\n", label, static_cast<long long>(t.n), *t.mad,
                  u(ConformityText(*t.conformity)).c_str());
    else
      std::printf("%s: nincs legalább 10 abszolút összegű tétel\n", label);
  };
  benford("Benford, első számjegy", r.benford.firstDigit);
  benford("Benford, első két számjegy", r.benford.firstTwoDigits);
  benford("Benford, második számjegy", r.benford.secondDigit);
  if (r.benford.repeatedValues.averageFrequency)
    std::printf("Ismétlődő összegek: átlagos gyakoriság %.3f\n", *r.benford.repeatedValues.averageFrequency);
  for (JournalTestId id : kJournalTestIds) {
    const ItemList& list = JournalTestItems(r.tests, id);
    if (!list.ran)
      std::printf("%s: %s\n", u(JournalTestCaption(id)).c_str(), u(JournalTestNotRunText(r.tests, id)).c_str());
    else
      std::printf("%s: %lld tétel, %s\n", u(JournalTestCaption(id)).c_str(), static_cast<long long>(list.count),
                  CurrencyDisplay(list.total).c_str());
  }
  if (prior != nullptr) {
    std::printf("Előző évi összehasonlítás: %zu számla\n", prior->rows.size());
    std::printf("%s\n", u(RollForwardText(RollForwardOf(*prior))).c_str());
  }
  if (ledger != nullptr)
    std::printf("Számlakarton %s: %zu tétel, egyenleg %s\n", u(ledger->account).c_str(), ledger->lines.size(),
                CurrencyDisplay(ledger->Balance()).c_str());
  std::printf("A jelentés elkészült: %s\n", ForStream(stdout, out, false).c_str());
}

// Last year's trial balance with its document's tax number and path; its document
// is let go before this year's is loaded, so that only one document's tables are
// held at a time. False when it could not be made (the messages said why).
struct PriorBalance {
  std::optional<TrialBalance> balance;
  std::string taxNumber, file;
  std::vector<FileIdentity> files;  // what it was read from
};

bool LoadPriorBalance(const Options& o, Feedback& feedback, bool& warnings, PriorBalance& out) {
  std::optional<LoadedDocument> p = LoadCheckedDocument(o.prior, feedback, warnings);
  if (!p) return false;
  out.taxNumber = p->Header.CegAdatokRec.Adoszam;
  out.file = p->Path;
  out.files = DocumentFiles(*p);
  return RunGuarded(feedback, [&] {
    const LedgerView view(*p->Ledger, o.settings.opening);
    out.balance = ComputeTrialBalance(view, o.settings.trialBalance, feedback);
  });
}

// The trial balance row of an account number (Windows-1250); null when there is none.
const TrialBalanceRow* FindAccountRow(const TrialBalance& tb, const std::string& account) {
  for (const auto& r : tb.rows)
    if (r.account == account) return &r;
  return nullptr;
}

int RunAnalyze(Options& o) {
  if (const auto code = Apply(o)) return *code;

  CollectingTerminalUserInterface ui(o.force, true, InterruptFlag());
  Feedback feedback(ui);
  const std::string& path = o.file;
  // Without --force a file that appears at REPORT while the analyses run is kept too.
  WriteTarget target(o.out, o.force, IdentitiesOf({o.file, o.prior}));
  int code = kExitFailed;
  std::optional<AnalysisReport> report;
  std::optional<PriorYearComparison> prior;
  std::optional<AccountLedger> ledger;

  // A cancel (Cancelled) leaves this function: the program reports it and ends
  // with its own exit code, without the JSON object or the summary.
  auto finish = [&]() {
    if (o.json) {
      Json json = Json::object();
      json["ok"] = code != kExitFailed;
      AddMessages(json, ui.messages);
      if (code != kExitFailed && report) {
        json["report"] = Text(o.out);
        AddAnalysisJson(json, *report, o.settings);
        if (prior) AddPriorYearJson(json, *prior);
        if (ledger) AddAccountLedgerJson(json, *ledger);
      }
      std::printf("%s\n", Dump(json).c_str());
    } else if (code != kExitFailed && report) {
      PrintSummary(*report, prior ? &*prior : nullptr, ledger ? &*ledger : nullptr, o.out);
    }
    return code;
  };

  // Asked before any work, as the export asks; without --force the answer is No.
  if (!OutputAllowed("analyze", target, true, feedback)) return finish();

  bool warnings = false;
  PriorBalance priorYear;  // first, when asked for
  if (!o.prior.empty() && !LoadPriorBalance(o, feedback, warnings, priorYear)) return finish();
  const std::optional<TrialBalance>& priorBalance = priorYear.balance;

  const std::optional<LoadedDocument> d = LoadCheckedDocument(path, feedback, warnings);
  if (!d) return finish();
  ReportHeader header = ReportHeaderOf(*d);
  header.priorFileName = ShownPath(priorYear.file);
  for (const FileIdentity& file : DocumentFiles(*d)) target.inputs.push_back(file);
  target.inputs.insert(target.inputs.end(), priorYear.files.begin(), priorYear.files.end());

  const bool done = RunGuarded(feedback, [&] {
    const LedgerView view(*d->Ledger, o.settings.opening);
    report = RunAnalyses(view, o.settings, InputsOf(d->Header, priorBalance ? &*priorBalance : nullptr), feedback);
    if (priorBalance) {
      PriorYearComparison cmp;
      std::string refusal;
      if (!ComparePriorYear(report->trialBalance, header.taxNumber, *priorBalance, priorYear.taxNumber, cmp,
                            refusal)) {
        feedback.ShowError(refusal);
        report.reset();
        return;
      }
      prior = std::move(cmp);
    }
    if (!o.account.empty()) {
      const std::string wanted = Utf8ToCp1250(o.account);
      const TrialBalanceRow* row = FindAccountRow(report->trialBalance, wanted);
      if (row == nullptr) {
        feedback.ShowError(W("A főkönyvi kivonatban nincs ilyen számla: ") + wanted);
        report.reset();
        return;
      }
      ledger = BuildAccountLedger(view, row->kod, feedback);
    }
    ReportContent content{view, o.settings, *report, header, ledger ? &*ledger : nullptr, prior ? &*prior : nullptr};
    WriteAnalysisWorkbook(target, content, feedback);
  });
  if (done && report) code = warnings ? kExitWarnings : kExitOk;
  if (!done) report.reset();
  return finish();
}

std::function<int()> DefineAnalyze(CLI::App& app) {
  auto o = std::make_shared<Options>();
  app.add_option("FILE", o->file, "The Varno XML document")->required();
  app.add_option("-o,--output", o->out, "The report workbook (.xlsx)")->option_text("REPORT.xlsx")->required();
  app.add_option("--prior", o->prior,
                 "Last year's document of the same company (tax number): adds the comparison of the two trial "
                 "balances")
      ->option_text("FILE")
      ->check(NonEmpty("a file name"));
  app.add_option("--account", o->account,
                 "Adds the account ledger of this account (its number as the trial balance shows it)")
      ->option_text("NUMBER")
      ->check(NonEmpty("an account number"));
  app.add_flag("--json", o->json, "Prints the results as one JSON object");
  app.add_flag("--force", o->force, "Replaces an existing REPORT");

  const char* const tb = "Trial balance";
  CLI::Option* prefix =
      app.add_option("--opening-prefix", o->openingPrefix,
                     "Opening journals: names starting with TEXT, in any letter case (default \"Nyitó\")")
          ->option_text("TEXT")
          ->check(NonEmpty("a text"))
          ->group(tb);
  app.add_option("--opening-journals", o->openingJournals, "Opening journals: exactly these journal codes")
      ->option_text("K,K...")
      ->check(NonEmpty("journal codes"))
      ->excludes(prefix)
      ->group(tb);
  app.add_flag("--per-period", o->perPeriod, "One turnover column pair per period")->group(tb);

  const char* const je = "Journal-entry tests";
  app.add_option("--weekend-date", o->weekendDate, "document (default), recorded or both")
      ->option_text("WHICH")
      ->check(NonEmpty("document, recorded or both"))
      ->group(je);
  app.add_option("--work-hours", o->workHours, "Recording outside counts as after hours (default 06:00-20:00)")
      ->option_text("HH:MM-HH:MM")
      ->check(NonEmpty("HH:MM-HH:MM"))
      ->group(je);
  app.add_option("--late-days", o->lateDays,
                 "Recorded more than N days after the document date (default 30; after its period's end always "
                 "counts)")
      ->option_text("N")
      ->check(NonEmpty("a number of days"))
      ->group(je);
  app.add_option("--round-min", o->roundMin, "Round amounts: at least N in absolute value (default 100000)")
      ->option_text("N")
      ->check(NonEmpty("an amount"))
      ->group(je);
  app.add_option("--round-multiple", o->roundMultiple, "Round amounts: whole multiples of N (default 1000)")
      ->option_text("N")
      ->check(NonEmpty("a positive whole number"))
      ->group(je);
  app.add_flag("--series-by-prefix", o->seriesByPrefix,
               "Document numbers: one series per journal and prefix (default: per journal)")
      ->group(je);
  app.add_option("--rare-below", o->rareBelow, "Rare account pairs: seen fewer than N times (default 3)")
      ->option_text("N")
      ->check(NonEmpty("a number"))
      ->group(je);
  app.add_option("--largest", o->largest, "The N largest items (default 25)")
      ->option_text("N")
      ->check(NonEmpty("a number"))
      ->group(je);
  const char* const more = "Strata and more journal-entry tests";
  for (size_t k = 0; k < AnalysisSettingRows().size(); ++k) {
    const AnalysisSettingRow& row = AnalysisSettingRows()[k];
    app.add_option(row.option, o->tableSettings[k],
                   std::string(row.help) + " (default " + Cp1250ToUtf8(AnalysisSettingDefaultText(row)) + ")")
        ->option_text(row.valueName)
        ->check(NonEmpty("a value"))
        ->group(more);
  }
  app.footer(
      "Exit code: 0 done, 1 done with count warnings, 2 not done, 130 stopped by Ctrl+C (SIGINT) or SIGTERM (an "
      "existing REPORT is kept).");
  return [o] { return RunAnalyze(*o); };
}

}  // namespace

VARNO_COMMAND("analyze", kUsage,
              "Runs the audit analyses of a document and writes the report workbook (.xlsx)",
              DefineAnalyze);

}  // namespace varno::cli
