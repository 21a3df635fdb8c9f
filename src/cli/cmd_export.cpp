// varno export DOKUMENTUM... -o KIMENET | --output-dir MAPPA [--format ...]: the
// viewer's whole pipeline without windows - header check, table load with the
// count check, join, and the export of the flat item table (a workbook, the
// ledger's SQLite database or the CSV with its description), optionally opened
// in the desktop's program; for several documents one after another or side by
// side (cli/batch.h).
//
// Exit code: 0 exported, 1 exported with count warnings, 2 failed (also when the
// output exists and --force is not given), 130 stopped; the worst of several.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/batch.h"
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
#include "export/export_formats.h"
#include "export/mem_to_xls.h"
#include "varnoxml/load_step.h"

namespace varno::cli {
namespace {

constexpr const char* kUsage =
    "export DOKUMENTUM... -o KIMENET|--output-dir MAPPA [--format xlsx|xls|sqlite|csv] [--open] [--force] [-j N] "
    "[--summary OSSZESITO.csv]";

DocumentRun ExportDocument(const std::string& path, const std::string& out, WorkbookKind kind, bool open, bool force,
                           CollectingTerminalUserInterface& ui, Feedback& feedback) {
  DocumentRun run;
  // Asked before any work, as the export page asks before it exports; without
  // --force the answer is No, and a file that appears there meanwhile is kept too.
  const WriteTarget target(out, force, IdentitiesOf({path}));
  for (const std::string& file : ExportFiles(kind, out))
    if (!OutputAllowed("export", WriteTarget(file, force, target.inputs), true, ui, feedback)) return run;

  SpreadsheetSession excel;
  LoadTablesResult load;
  bool exported = false, written = false;
  const HeaderCheckResult check = GuardedHeaderCheck(path, feedback);
  if (check.Ok() && RunGuarded(feedback, [&] { load = LoadTables(path, check.Header, feedback); }) && load.Ok &&
      RunGuarded(feedback, [&] { load.Document->Items = JoinLedgerItems(*load.Document, feedback); }) &&
      RunGuarded(feedback, [&] {
        run.count = load.Document->Items->RecordCount();
        exported = ExportLedgerItems(*load.Document, target, kind, open, excel, feedback);
        written = true;
      })) {
    if (written) run.output = out;
    if (exported) {
      feedback.ShowInfo(W("Az exportálás befejeződött."));
      run.code = load.Warnings.empty() ? kExitOk : kExitWarnings;
    } else {
      feedback.ShowError(W("Hiba az exportálás közben!"));
    }
  }
  return run;
}

std::function<int()> DefineExport(CLI::App& app) {
  struct Args {
    BatchArgs batch;
    std::string format;
    bool open = false;
  };
  auto a = std::make_shared<Args>();
  AddBatchArguments(app, a->batch, "KIMENET",
                    "A kimenet egy dokumentumhoz: .xls Excel 97-2003 munkafüzet, .sqlite SQLite adatbázis, .csv CSV "
                    "fájl (mellette a .csv.json leírásával), minden más Excel 2007 munkafüzet");
  std::vector<std::string> names;
  for (const ExportFormat& f : ExportFormats()) names.push_back(f.Name);
  app.add_option("--format", a->format,
                 "A kimenet formátuma a kiterjesztésétől függetlenül (a --output-dir kimeneteié alapértelmezés szerint "
                 "xlsx)")
      ->option_text("xlsx|xls|sqlite|csv")
      ->check(CLI::IsMember(names));
  app.add_flag("--open", a->open, "Megnyitja a kimenetet az asztali környezet hozzá rendelt programjával")
      ->excludes("--output-dir");
  app.footer(
      "Kilépési kód: 0 exportálva, 1 exportálva, de a rekordszámok eltérnek az ellenőrző számoktól, 2 nem sikerült, "
      "130 megszakítva (Ctrl+C); több dokumentumnál a legrosszabb.");
  return [a] {
    const WorkbookKind chosen = a->format.empty() ? kDefaultExportKind : KindOfName(a->format);
    const BatchCommand command{"export", kUsage, FormatOf(chosen).Extension, true, "Tételek", "figyelmeztetés"};
    const bool byName = a->format.empty(), open = a->open, force = a->batch.force;
    return RunDocuments(
        command, a->batch,
        [=](const std::string& path, const std::string& out, CollectingTerminalUserInterface& ui, Feedback& feedback) {
          return ExportDocument(path, out, byName ? KindOfFileName(out) : chosen, open, force, ui, feedback);
        },
        CoreCount());
  };
}

}  // namespace

VARNO_COMMAND("export", kUsage,
              "Betölti és egyesíti a dokumentumot, és exportálja a főkönyvi tételeit: Excel munkafüzet, SQLite "
              "adatbázis vagy CSV",
              DefineExport);

}  // namespace varno::cli
