// varno check FILE [-o FINDINGS] [--checks LIST]: the line-by-line checker.
#include <cstdio>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/findings.h"
#include "cli/command.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"

namespace varno::cli {
namespace {

constexpr const char* kUsage = "check FILE [-o FINDINGS] [--checks structure,tags,notnull,format,maxlength,pk,fk,control]";

void PrintEvents(const checker::EventLines& events) {
  for (const auto& line : events) {
    const std::string text = Cp1250ToUtf8(line);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

int RunCheck(const std::vector<std::string>& args) {
  std::string file, output, list;
  bool haveOutput = false, haveList = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "-o" || a == "--output") && i + 1 < args.size()) {
      output = args[++i];
      haveOutput = true;
    } else if (a == "--checks" && i + 1 < args.size()) {
      list = args[++i];
      haveList = true;
    } else if (a.rfind("--checks=", 0) == 0) {
      list = a.substr(9);
      haveList = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return UsageError(kUsage, "unknown option '" + a + "'");
    } else if (file.empty()) {
      file = a;
    } else {
      return UsageError(kUsage, "one file at a time");
    }
  }
  if (file.empty()) return UsageError(kUsage);
  checker::CheckSet checks = checker::CheckSet::All();
  if (haveList) {
    std::string bad;
    if (!checker::ParseCheckList(list, checks, bad)) {
      std::fprintf(stderr, "varno check: unknown check '%s' (known: structure, tags, notnull, format, maxlength, pk, fk, control)\n",
                   bad.c_str());
      return kExitFailed;
    }
  }

  TerminalUserInterface ui(false, InterruptFlag());
  Feedback feedback(ui);
  const std::string& path = file;
  if (!FileExists(path)) {
    feedback.ShowError(checker::FileNotFoundText());
    return kExitFailed;
  }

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
      checker::WriteFindingsFile(output, checker.Events(), feedback);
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

}  // namespace

VARNO_COMMAND("check", kUsage, RunCheck);

}  // namespace varno::cli
