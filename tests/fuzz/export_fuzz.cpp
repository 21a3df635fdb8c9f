// Load, join and export of both workbook forms, as the viewer's pages do them.
#include "common/feedback.h"
#include "export/export_formats.h"
#include "export/mem_to_xls.h"
#include "fuzz_input.h"
#include "varnoxml/load_step.h"
#include "varnoxml/verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace varno;
  const std::string path = fuzz::WriteInput(data, size);
  fuzz::QuietUserInterface ui;
  Feedback feedback(ui);
  HeaderCheckResult check;
  LoadTablesResult load;
  // Each step uses what the one before filled in: check.Header goes into LoadTables, and the join
  // reads load.Document. Input refused at one step ends the run with 0.
  if (!fuzz::Step([&] { check = VerifyXMLHeader(path, feedback); }) || !check.Ok()) return 0;
  if (!fuzz::Step([&] { load = LoadTables(path, check.Header, feedback); }) || !load.Ok) return 0;
  if (!fuzz::Step([&] { load.Document->Items = JoinLedgerItems(*load.Document, feedback); })) return 0;
  SpreadsheetSession excel;
  for (const ExportFormat& format : ExportFormats()) {
    // The result of Step is not looked at, so a format that refuses the document with an Error
    // does not keep the next ones from being tried.
    fuzz::Step([&] {
      ExportLedgerItems(*load.Document, fuzz::OutputPath(std::string("ki") + format.Extension), format.Kind, false,
                        excel, feedback);
    });
  }
  return 0;
}
