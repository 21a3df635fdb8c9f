// varno check DOKUMENTUM... [-o KIMENET | --output-dir MAPPA] [--checks LIST]: the
// line-by-line checker, for several documents one after another or side by
// side (cli/batch.h).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/findings.h"
#include "cli/batch.h"
#include "cli/command.h"
#include "cli/output_check.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"

namespace varno::cli {
namespace {

// Runs the checker on a document and turns the outcome into one DocumentRun with its output path
// or text, its count and its exit code. DefineCheck registers the options and returns the action,
// which resolves the check list and hands RunDocuments a callback to CheckDocument. CheckDocument
// creates a new Checker on every call, so two documents share no checker state. The events end up
// either in a findings file or, through EventText, in the run's text.
const std::string kUsage = "check DOKUMENTUM... [-o KIMENET|--output-dir MAPPA] [--checks " +
                           checker::CheckNameList(",") + "] [--force] [-j N] [--summary OSSZESITO.csv]";

// The event list as printed: the lines quote the document, so on a terminal its
// control characters are shown escaped.
std::string EventText(const checker::EventLines& events) {
  const bool terminal = IsTerminal(stdout);
  std::string text, line;
  for (const auto& event : events) {
    // AppendCp1250AsUtf8 adds to its target, so the reused buffer is emptied first; otherwise each
    // event would repeat the ones before it.
    line.clear();
    AppendCp1250AsUtf8(line, event);
    text += terminal ? EscapeControls(line, false) : line;
    // Added after the escaping, so the line break itself stays a real one.
    text += '\n';
  }
  return text;
}

// Every early return hands back the run with the exit code DocumentRun starts with; only a check
// that ran to its end sets another.
DocumentRun CheckDocument(const std::string& path, const std::string& output, const checker::CheckSet& checks,
                          bool force, CollectingTerminalUserInterface& ui, Feedback& feedback) {
  DocumentRun run;
  if (!FileExists(path)) {
    feedback.ShowError(MissingFileText(path, checker::FileNotFoundText()));
    return run;
  }
  // Without --force an existing findings file is kept, as every command keeps its output.
  const WriteTarget findings(output, force, IdentitiesOf({path}));
  if (!output.empty() && !OutputAllowed("check", findings, true, ui, feedback)) return run;

  checker::Checker checker;
  std::string stopped;  // the cause when the run stopped
  try {
    checker.RunChecks(path, checks, feedback);
  } catch (const Error& e) {
    // Kept instead of shown at once, so that the events gathered before the stop are still written
    // or listed, and the cause follows them.
    stopped = e.what();
  }
  // A rejected declaration has shown its message; there is nothing to list.
  if (checker.Outcome() == checker::RunOutcome::DeclarationRejected) return run;

  if (!output.empty()) {
    try {
      checker::WriteFindingsFile(findings, checker.Events(), feedback);
    } catch (const Error& e) {
      feedback.ShowError(e.what());
      return run;
    }
    run.output = output;
  } else {
    run.text = EventText(checker.Events());
  }
  if (!stopped.empty()) feedback.ShowError(stopped);
  ui.Note(Cp1250ToUtf8(checker::ErrorCountText(checker.ErrorCount())));
  run.count = checker.ErrorCount();
  // With 3 errors a finished run gives kExitWarnings, with 0 kExitOk; a stopped run sets no code
  // here, even though its count is filled in.
  if (stopped.empty()) run.code = checker.ErrorCount() > 0 ? kExitWarnings : kExitOk;
  return run;
}

std::function<int()> DefineCheck(CLI::App& app) {
  struct Args {
    BatchArgs batch;
    std::string list;
    CLI::Option* list_ = nullptr;
  };
  // Shared with the returned action, because parsing fills these fields after DefineCheck has
  // returned.
  auto a = std::make_shared<Args>();
  AddBatchArguments(app, a->batch, "KIMENET",
                    "Egy dokumentum eseménylistája ebbe a fájlba (Windows-1250, CR LF) a terminál helyett");
  a->list_ = app.add_option("--checks", a->list, "A futtatandó ellenőrzések vesszővel elválasztva (alapértelmezés: mind)")
                 ->option_text(checker::CheckNameList(","));
  app.footer(
      "Kimenet nélkül az eseménylista a terminálra kerül, több dokumentumnál dokumentumonként, a dokumentum "
      "útvonalával kezdve (==> ÚTVONAL <==); a --output-dir mappájába dokumentumonként egy NÉV.txt. Kilépési kód: 0 "
      "nincs hiba, 1 van hiba, 2 nem ellenőrizhető, 130 megszakítva (Ctrl+C); több dokumentumnál a legrosszabb.");
  return [a] {
    checker::CheckSet checks = checker::CheckSet::All();
    // Without --checks the full set stays; a list with an unknown name ends the command before any
    // document is opened.
    if (a->list_->count() > 0) {
      std::string bad;
      if (!checker::ParseCheckList(a->list, checks, bad)) {
        std::fprintf(stderr, "varno check: ismeretlen ellenőrzés: '%s' (ismertek: %s)\n", bad.c_str(),
                     checker::CheckNameList(", ").c_str());
        return kExitFailed;
      }
    }
    const BatchCommand command{"check", kUsage.c_str(), ".txt", false, "Hibák", "hibás"};
    const bool force = a->batch.force;
    return RunDocuments(
        command, a->batch,
        [checks, force](const std::string& path, const std::string& output, CollectingTerminalUserInterface& ui,
                        Feedback& feedback) { return CheckDocument(path, output, checks, force, ui, feedback); },
        CoreCount());
  };
}

}  // namespace

VARNO_COMMAND("check", kUsage.c_str(), "Soronként ellenőrzi a dokumentumot", DefineCheck);

}  // namespace varno::cli
