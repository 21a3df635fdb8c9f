// varno check FILE [-o FINDINGS] [--checks LIST]: the line-by-line checker.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/findings.h"
#include "cli/command.h"
#include "cli/output_check.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"

namespace varno::cli {
namespace {

const std::string kUsage = "check FILE [-o FINDINGS] [--checks " + checker::CheckNameList(",") + "]";

void PrintEvents(const checker::EventLines& events) {
  // The lines quote the document: on a terminal its control characters are shown escaped.
  const bool terminal = IsTerminal(stdout);
  for (const auto& line : events) {
    const std::string text = terminal ? EscapeControls(Cp1250ToUtf8(line), false) : Cp1250ToUtf8(line);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

int RunCheck(const std::string& file, bool haveOutput, const std::string& output, bool haveList,
             const std::string& list) {
  checker::CheckSet checks = checker::CheckSet::All();
  if (haveList) {
    std::string bad;
    if (!checker::ParseCheckList(list, checks, bad)) {
      std::fprintf(stderr, "varno check: ismeretlen ellenőrzés: '%s' (ismertek: %s)\n", bad.c_str(),
                   checker::CheckNameList(", ").c_str());
      return kExitFailed;
    }
  }

  TerminalUserInterface ui(false, InterruptFlag());
  Feedback feedback(ui);
  const std::string& path = file;
  if (!FileExists(path)) {
    feedback.ShowError(MissingFileText(path, checker::FileNotFoundText()));
    return kExitFailed;
  }
  const WriteTarget findings(output, true, IdentitiesOf({path}));
  if (haveOutput && !OutputAllowed("check", findings, false, feedback)) return kExitFailed;

  checker::Checker checker;
  std::string stopped;  // the cause when the run stopped
  try {
    checker.RunChecks(path, checks, feedback);
  } catch (const Error& e) {
    stopped = e.what();
  }
  // A rejected declaration has shown its message; there is nothing to list.
  if (checker.Outcome() == checker::RunOutcome::DeclarationRejected) return kExitFailed;

  if (haveOutput) {
    try {
      checker::WriteFindingsFile(findings, checker.Events(), feedback);
    } catch (const Error& e) {
      feedback.ShowError(e.what());
      return kExitFailed;
    }
  } else {
    PrintEvents(checker.Events());
  }
  if (!stopped.empty()) feedback.ShowError(stopped);
  std::fprintf(stderr, "%s\n", Cp1250ToUtf8(checker::ErrorCountText(checker.ErrorCount())).c_str());
  if (!stopped.empty()) return kExitFailed;
  return checker.ErrorCount() > 0 ? kExitWarnings : kExitOk;
}

std::function<int()> DefineCheck(CLI::App& app) {
  struct Args {
    std::string file, output, list;
    CLI::Option* output_ = nullptr;
    CLI::Option* list_ = nullptr;
  };
  auto a = std::make_shared<Args>();
  app.add_option("FILE", a->file, "The Varno XML document")->required();
  a->output_ = app.add_option("-o,--output", a->output, "Writes the findings to this file instead of the terminal")
                   ->option_text("FINDINGS");
  a->list_ = app.add_option("--checks", a->list, "The checks to run, separated by commas (default: all)")
                 ->option_text(checker::CheckNameList(","));
  app.footer("Exit code: 0 no findings, 1 findings, 2 not checked.");
  return [a] { return RunCheck(a->file, a->output_->count() > 0, a->output, a->list_->count() > 0, a->list); };
}

}  // namespace

VARNO_COMMAND("check", kUsage.c_str(), "Checks a document line by line", DefineCheck);

}  // namespace varno::cli
