// varno export FILE -o OUT [--open] [--force]: the viewer's whole pipeline without
// windows - header check, table load with the count check, join, and the export of
// the flat item table to OUT (".xls" gives the Excel 97-2003 form, anything else
// Excel 2007), optionally opened in the desktop's spreadsheet program.
//
// Exit code: 0 exported, 1 exported with count warnings, 2 failed (also when OUT
// exists and --force is not given).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/header_check.h"
#include "cli/output_check.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"
#include "export/excel_automation.h"
#include "export/export_formats.h"
#include "export/mem_to_xls.h"
#include "varnoxml/load_step.h"

namespace varno::cli {
namespace {

constexpr const char* kUsage = "export FILE -o OUT [--open] [--force]";

int RunExport(const std::string& file, const std::string& out, bool open, bool force) {

  TerminalUserInterface ui(force, InterruptFlag());
  Feedback feedback(ui);
  const std::string& path = file;
  const WorkbookKind kind = KindOfFileName(out);
  // Without --force a file that appears at OUT while the export runs is kept too.
  WriteTarget target(out, force, IdentitiesOf({path}));
  if (!OutputAllowed("export", target, true, feedback)) return kExitFailed;

  SpreadsheetSession excel;
  int code = kExitFailed;
  LoadTablesResult load;
  bool exported = false;
  const HeaderCheckResult check = GuardedHeaderCheck(path, feedback);
  if (check.Ok() && RunGuarded(feedback, [&] { load = LoadTables(path, check.Header, feedback); }) && load.Ok &&
      RunGuarded(feedback, [&] { load.Document->Items = JoinLedgerItems(*load.Document, feedback); }) &&
      RunGuarded(feedback,
                 [&] { exported = ExportLedgerItems(*load.Document, target, kind, open, excel, feedback); })) {
    if (exported) {
      feedback.ShowInfo(W("Az exportálás befejeződött."));
      code = load.Warnings.empty() ? kExitOk : kExitWarnings;
    } else {
      feedback.ShowError(W("Hiba az exportálás közben!"));
    }
  }
  return code;
}

std::function<int()> DefineExport(CLI::App& app) {
  struct Args {
    std::string file, out;
    bool open = false, force = false;
  };
  auto a = std::make_shared<Args>();
  app.add_option("FILE", a->file, "The Varno XML document")->required();
  app.add_option("-o,--output", a->out, "The workbook: .xls gives Excel 97-2003, anything else Excel 2007")
      ->option_text("OUT")
      ->required()
      ->check(NonEmpty("a file name"));
  app.add_flag("--open", a->open, "Opens the workbook in the desktop's spreadsheet program");
  app.add_flag("--force", a->force, "Replaces an existing OUT");
  app.footer("Exit code: 0 exported, 1 exported with count warnings, 2 failed.");
  return [a] { return RunExport(a->file, a->out, a->open, a->force); };
}

}  // namespace

VARNO_COMMAND("export", kUsage, "Loads and joins a document and exports its items to a workbook", DefineExport);

}  // namespace varno::cli
