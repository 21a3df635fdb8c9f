// varno load FILE [--json] [--dump-tables DIR]: the header check of `varno info`,
// then the viewer's load step: the tables of the document are loaded, their
// record counts shown and checked against the control numbers.
//
// Exit code: 0 loaded without warnings, 1 loaded with count warnings, 2 failed.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/header_check.h"
#include "cli/header_json.h"
#include "cli/json_output.h"
#include "cli/table_csv.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/fileutil.h"
#include "common/feedback.h"
#include "common/terminal_ui.h"
#include "common/safe_file.h"
#include "varnoxml/load_step.h"

namespace varno::cli {
namespace {

constexpr const char* kUsage = "load DOKUMENTUM [--json] [--dump-tables MAPPA]";

// Creates `dir` and its parents as needed; false with errno set when it fails.
bool MakeDirs(const std::string& dir) {
  std::string path;
  size_t pos = 0;
  while (pos <= dir.size()) {
    const size_t slash = dir.find('/', pos);
    const size_t end = slash == std::string::npos ? dir.size() : slash;
    path = dir.substr(0, end);
    if (!path.empty() && ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// Writes every table of the loaded document as DIR/<table>.csv. False (after an
// error message) when a file cannot be written.
bool DumpTables(const LoadedDocument& document, const std::string& dir, Feedback& feedback) {
  if (!MakeDirs(dir)) {
    feedback.ShowError(W("A mappa nem hozható létre: ") + ShownPath(dir) + " (" + FileErrorReason(errno) + ")");
    return false;
  }
  return RunGuarded(feedback, [&] {
    const std::vector<FileIdentity> inputs = DocumentFiles(document);
    for (const MemTable* t : document.Ledger->Tables())
      WriteTableCsv(*t, WriteTarget(dir + "/" + t->Name() + ".csv", true, inputs), feedback);
  });
}

int RunLoad(const std::string& file, bool json, const std::string& dumpDir) {

  CollectingTerminalUserInterface ui(false, true, InterruptFlag());
  Feedback feedback(ui);
  const std::string& path = file;

  // The header check, as `varno info` does it.
  const HeaderCheckResult check = GuardedHeaderCheck(path, feedback);
  const size_t headerMessages = ui.messages.size();

  // The load step. A control number that is not a whole number ends it through
  // the general error handling (the wait window is closed, the text shown).
  bool loadRan = false;
  LoadTablesResult load;
  if (check.Ok()) {
    loadRan = true;
    RunGuarded(feedback, [&] { load = LoadTables(path, check.Header, feedback); });
  }
  bool dumped = true;
  if (load.Ok && !dumpDir.empty()) dumped = DumpTables(*load.Document, dumpDir, feedback);

  const int code = !load.Ok || !dumped ? kExitFailed : load.Warnings.empty() ? kExitOk : kExitWarnings;

  if (json) {
    Json out = Json::object();
    out["ok"] = check.Ok();
    AddMessages(out, {ui.messages.begin(), ui.messages.begin() + static_cast<long>(headerMessages)});
    AddHeaderRecords(out, check.Header);
    if (!loadRan) {
      out["load"] = nullptr;
    } else {
      Json step = Json::object();
      step["ok"] = load.Ok;
      step["error_location"] = Cp1250Text(load.ErrorLocation);
      AddMessages(step, {ui.messages.begin() + static_cast<long>(headerMessages), ui.messages.end()});
      Json counts = Json::object();
      for (const auto& t : load.Tables)
        if (t.Visible) counts[t.TableName] = t.Count;
      step["counts"] = std::move(counts);
      Json warnings = Json::array();
      for (const auto& w : load.Warnings) warnings.push_back(Cp1250Text(w));
      step["warnings"] = std::move(warnings);
      out["load"] = std::move(step);
    }
    std::printf("%s\n", Dump(out).c_str());
  } else if (load.Ok) {
    std::printf("Fájl: %s\n", ForStream(stdout, file, false).c_str());
    std::printf("Séma verzió: %s\n", ForStream(stdout, Cp1250ToUtf8(load.SchemaVersion), false).c_str());
    for (const auto& t : load.Tables) {
      if (!t.Visible) continue;
      std::printf("  %s %s (%s)\n", PlainCaption(InfoOf(t.Id)).c_str(), Cp1250ToUtf8(t.CountText).c_str(),
                  t.TableName.c_str());
    }
  }
  return code;
}

std::function<int()> DefineLoad(CLI::App& app) {
  struct Args {
    std::string file, dumpDir;
    bool json = false;
  };
  auto a = std::make_shared<Args>();
  app.add_option("DOKUMENTUM", a->file, "A Varno XML dokumentum")->required();
  app.add_flag("--json", a->json, "Az eredményt egy JSON objektumként írja ki");
  app.add_option("--dump-tables", a->dumpDir, "Minden betöltött táblát kiír MAPPA/<tábla>.csv néven")
      ->option_text("MAPPA")
      ->check(NonEmpty("a folder"));
  return [a] { return RunLoad(a->file, a->json, a->dumpDir); };
}

}  // namespace

VARNO_COMMAND("load", kUsage, "Betölti a dokumentum tábláit, és a rekordszámokat összeveti az ellenőrző számokkal",
              DefineLoad);

}  // namespace varno::cli
