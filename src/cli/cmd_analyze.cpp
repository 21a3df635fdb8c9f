// varno analyze DOKUMENTUM... -o JELENTES.xlsx | --output-dir MAPPA | --json
// [--prior DOKUMENTUM] [settings]: loads the document as `varno load` does, runs
// the audit analyses (trial balance, the summaries and strata, the digit tests,
// the journal-entry tests; with --prior the comparison with last year's
// document, its roll-forward and the accounts new this year, with --account the
// account ledger of one account) and writes the report workbook, prints the
// figures as JSON, or both; for several documents one after another or side by
// side (cli/batch.h).
//
// Exit code: 0 done, 1 done with count warnings of a load, 2 not done, 130
// stopped by SIGINT or SIGTERM (the report that was there is kept); the worst of
// several.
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
#include "cli/batch.h"
#include "cli/command.h"
#include "cli/header_check.h"
#include "cli/header_json.h"
#include "cli/json_output.h"
#include "cli/output_check.h"
#include "cli/setting_options.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"
#include "export/export_formats.h"
#include "varnoxml/document.h"
#include "varnoxml/load_step.h"

namespace varno::cli {
namespace {

using namespace varno::analysis;

constexpr const char* kUsage =
    "analyze DOKUMENTUM... -o JELENTES.xlsx|--output-dir MAPPA|--json [--prior DOKUMENTUM] [--force] [-j N] "
    "[--summary OSSZESITO.csv] [beállítások]";

struct Options {
  BatchArgs batch;
  std::string prior, account;
  bool json = false;
  // The settings as given; Apply reads them into `settings`.
  std::string openingPrefix, openingJournals;
  bool perPeriod = false;
  std::unique_ptr<SettingOptions> tableSettings;  // the settings of the settings table
  AnalysisSettings settings;
};

// Reads the settings given into o.settings; returns an exit code when one is wrong.
std::optional<int> Apply(Options& o) {
  const std::string& out = o.batch.output;
  if (!out.empty() && KindOfFileName(out) != WorkbookKind::Xlsx)
    return UsageError(kUsage, "--output: a jelentés .xlsx munkafüzet");
  o.settings.trialBalance.perPeriod = o.perPeriod;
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
  return o.tableSettings->Apply(o.settings, kUsage);
}

// The figures as the terminal shows them; `out` is the report written (none: empty).
std::string SummaryText(const AnalysisReport& r, const PriorYearComparison* prior, const AccountLedger* ledger,
                        const std::string& out) {
  std::string text;
  // Names come from the document: on a terminal their control characters are shown escaped.
  auto u = [](const std::string& cp1250) { return ForStream(stdout, Cp1250ToUtf8(cp1250), false); };
  const TrialBalance& tb = r.trialBalance;
  const DebitCredit cum = tb.totals.Cumulated();
  AppendFormat(text, "Főkönyvi kivonat: %zu számla, tartozik %s, követel %s (%s)\n", tb.rows.size(),
              CurrencyDisplay(cum.debit).c_str(), CurrencyDisplay(cum.credit).c_str(),
              tb.Balanced() ? "egyezik" : "NEM egyezik");
  AppendFormat(text, "  egyoldalú tételek: %zu, számlatükörben nem szereplő számlára: %zu, nullára nem záródó bizonylatok: %zu\n",
              tb.oneSidedItems.size(), tb.unknownAccountItems.size(), tb.unbalancedDocuments.size());
  auto benford = [&](const char* label, const BenfordTest& t) {
    if (t.mad)
      AppendFormat(text, "%s: %lld tétel, MAD %.5f, %s\n", label, static_cast<long long>(t.n), *t.mad,
                  u(ConformityText(*t.conformity)).c_str());
    else
      AppendFormat(text, "%s: nincs legalább 10 abszolút összegű tétel\n", label);
  };
  benford("Benford, első számjegy", r.benford.firstDigit);
  benford("Benford, első két számjegy", r.benford.firstTwoDigits);
  benford("Benford, második számjegy", r.benford.secondDigit);
  if (r.benford.repeatedValues.averageFrequency)
    AppendFormat(text, "Ismétlődő összegek: átlagos gyakoriság %.3f\n", *r.benford.repeatedValues.averageFrequency);
  for (JournalTestId id : kJournalTestIds) {
    const ItemList& list = JournalTestItems(r.tests, id);
    if (!list.ran)
      AppendFormat(text, "%s: %s\n", u(JournalTestCaption(id)).c_str(), u(JournalTestNotRunText(r.tests, id)).c_str());
    else
      AppendFormat(text, "%s: %lld tétel, %s\n", u(JournalTestCaption(id)).c_str(), static_cast<long long>(list.count),
                  CurrencyDisplay(list.total).c_str());
  }
  if (prior != nullptr) {
    AppendFormat(text, "Előző évi összehasonlítás: %zu számla\n", prior->rows.size());
    AppendFormat(text, "%s\n", u(RollForwardText(RollForwardOf(*prior))).c_str());
  }
  if (ledger != nullptr)
    AppendFormat(text, "Számlakarton %s: %zu tétel, egyenleg %s\n", u(ledger->account).c_str(), ledger->lines.size(),
                CurrencyDisplay(ledger->Balance()).c_str());
  if (!out.empty()) AppendFormat(text, "A jelentés elkészült: %s\n", ForStream(stdout, out, false).c_str());
  return text;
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
  // The match is exact, byte for byte, so a typed number has to be converted to Windows-1250
  // first. The pointer returned leads into tb.rows and holds only as long as those rows stay in
  // place.
  for (const auto& r : tb.rows)
    if (r.account == account) return &r;
  return nullptr;
}

DocumentRun AnalyzeDocument(const Options& o, const std::string& path, const std::string& out,
                            CollectingTerminalUserInterface& ui, Feedback& feedback) {
  DocumentRun run;
  // Without --force a file that appears at the report while the analyses run is kept too.
  WriteTarget target(out, o.batch.force, IdentitiesOf({path, o.prior}));
  std::optional<AnalysisReport> report;
  std::optional<PriorYearComparison> prior;
  std::optional<AccountLedger> ledger;

  // A cancel (Cancelled) leaves this function: the program reports it and ends
  // with its own exit code, without the JSON object or the summary.
  auto finish = [&]() {
    const bool ok = run.code != kExitFailed;
    if (o.json) {
      Json json = Json::object();
      json["ok"] = ok;
      AddMessages(json, ui.messages);
      if (ok && report) {
        json["report"] = out.empty() ? Json(nullptr) : Text(out);
        AddAnalysisJson(json, *report, o.settings);
        if (prior) AddPriorYearJson(json, *prior);
        if (ledger) AddAccountLedgerJson(json, *ledger);
      }
      run.json = std::move(json);
    } else if (ok && report) {
      run.text = SummaryText(*report, prior ? &*prior : nullptr, ledger ? &*ledger : nullptr, out);
    }
    return run;
  };

  // Asked before any work, as the export asks; without --force the answer is No.
  if (!out.empty() && !OutputAllowed("analyze", target, true, ui, feedback)) return finish();

  bool warnings = false;
  PriorBalance priorYear;  // first, when asked for
  if (!o.prior.empty() && !LoadPriorBalance(o, feedback, warnings, priorYear)) return finish();
  const std::optional<TrialBalance>& priorBalance = priorYear.balance;

  const std::optional<LoadedDocument> d = LoadCheckedDocument(path, feedback, warnings);
  if (!d) return finish();
  run.count = d->Ledger->tblFkTet->RecordCount();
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
    if (out.empty()) return;  // only the figures were asked for
    ReportContent content{view, o.settings, *report, header, ledger ? &*ledger : nullptr, prior ? &*prior : nullptr};
    WriteAnalysisWorkbook(target, content, feedback);
    run.output = out;
  });
  if (done && report) run.code = warnings ? kExitWarnings : kExitOk;
  if (!done) report.reset();
  return finish();
}

std::function<int()> DefineAnalyze(CLI::App& app) {
  auto o = std::make_shared<Options>();
  AddBatchArguments(app, o->batch, "JELENTES.xlsx", "Egy dokumentum jelentésmunkafüzete (.xlsx)");
  app.add_option("--prior", o->prior,
                 "Ugyanannak a cégnek (adószám) az előző évi dokumentuma: a két főkönyvi kivonat összehasonlításával")
      ->option_text("DOKUMENTUM")
      ->check(NonEmpty("a file name"));
  app.add_option("--account", o->account,
                 "Ennek a számlának a számlakartonjával (a számlaszám, ahogy a főkönyvi kivonat mutatja)")
      ->option_text("SZAMLASZAM")
      ->check(NonEmpty("an account number"));
  app.add_flag("--json", o->json,
               "Az eredményeket JSON objektumként írja ki (több dokumentumnál egy tömbben); -o és --output-dir "
               "nélkül jelentés nem készül");

  const char* const tb = "Főkönyvi kivonat";
  CLI::Option* prefix = app.add_option("--opening-prefix", o->openingPrefix,
                                       "Nyitó naplók: amelyek neve SZOVEG-gel kezdődik, kis- és nagybetűtől "
                                       "függetlenül (alapértelmezés \"" +
                                           Cp1250ToUtf8(DefaultOpeningPrefix()) + "\")")
                            ->option_text("SZOVEG")
                            ->check(NonEmpty("a text"))
                            ->group(tb);
  app.add_option("--opening-journals", o->openingJournals, "Nyitó naplók: pontosan ezek a naplókódok")
      ->option_text("KOD,KOD...")
      ->check(NonEmpty("journal codes"))
      ->excludes(prefix)
      ->group(tb);
  app.add_flag("--per-period", o->perPeriod, "Időszakonként egy forgalmi oszloppár")->group(tb);

  // The settings of the tests and strata, in their groups.
  o->tableSettings = std::make_unique<SettingOptions>(app, SettingCommand::Analyze);
  app.footer(
      "Kilépési kód: 0 kész, 1 kész, de a rekordszámok eltérnek az ellenőrző számoktól, 2 nem készült el, 130 "
      "megszakítva (Ctrl+C vagy SIGTERM; a meglévő jelentés megmarad); több dokumentumnál a legrosszabb.");
  return [o] {
    if (const auto code = Apply(*o)) return *code;
    const BatchCommand command{"analyze", kUsage, ".xlsx", !o->json, "Tételek", "figyelmeztetés"};
    return RunDocuments(
        command, o->batch,
        [o](const std::string& path, const std::string& out, CollectingTerminalUserInterface& ui,
            Feedback& feedback) { return AnalyzeDocument(*o, path, out, ui, feedback); },
        CoreCount());
  };
}

}  // namespace

VARNO_COMMAND("analyze", kUsage,
              "Lefuttatja a dokumentum könyvvizsgálati elemzéseit, és megírja a jelentésmunkafüzetet (.xlsx)",
              DefineAnalyze);

}  // namespace varno::cli
