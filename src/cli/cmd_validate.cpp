// varno validate DOKUMENTUM [--schema XSD]: XML Schema validation of a document, with
// the verdict the checker window shows. Without --schema the schema is chosen by
// the document's version; a 2.0.0.0 main document is followed by its data files.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "checker/schema_choice.h"
#include "checker/schema_validation.h"
#include "checker/validator_page.h"
#include "cli/command.h"
#include "common/codepage.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/program_path.h"
#include "common/terminal_ui.h"

namespace varno::cli {
namespace {

constexpr const char* kUsage = "validate DOKUMENTUM [--schema XSD]";

// The verdict quotes the document: on a terminal its control characters are shown escaped.
void Print(const std::string& cp1250) {
  const std::string text = ForStream(stdout, Cp1250ToUtf8(cp1250));
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

int ExitCode(const checker::SchemaVerdict& verdict) {
  if (verdict.input != checker::ValidationInput::Usable) return kExitFailed;
  return verdict.valid ? kExitOk : kExitWarnings;
}

int RunValidate(const std::string& file, const std::string& schema) {
  TerminalUserInterface ui(false, InterruptFlag());
  Feedback feedback(ui);
  std::vector<checker::FileVerdict> verdicts;
  if (!schema.empty())
    verdicts.push_back({file, schema, checker::ValidateWithSchema(file, schema, feedback)});
  else
    verdicts = checker::ValidateByVersion(file, ProgramFolder(), feedback);

  // One file: its verdict alone. Several: each under its path and schema.
  int code = kExitOk;
  for (size_t i = 0; i < verdicts.size(); ++i) {
    const checker::FileVerdict& v = verdicts[i];
    if (verdicts.size() > 1) {
      if (i > 0) Print("");
      Print(ShownPath(v.path) + " (" + ShownPath(ExtractFileName(v.schemaPath)) + "):");
    }
    Print(v.verdict.Text(checker::SchemaSuccessMessage()));
    code = std::max(code, ExitCode(v.verdict));
  }
  std::fflush(stdout);
  return code;
}

std::function<int()> DefineValidate(CLI::App& app) {
  struct Args {
    std::string file, schema;
  };
  auto a = std::make_shared<Args>();
  app.add_option("DOKUMENTUM", a->file, "Az XML dokumentum")->required();
  app.add_option("--schema", a->schema,
                 "Az XML séma (alapértelmezés: a program mellett álló séma, a dokumentum verziója szerint)")
      ->option_text("XSD");
  app.footer(
      "Sémák a program mellett, a dokumentum Verzio eleme szerint: 1000_Sema.xsd (1.0.0.0), 1010_Sema.xsd\n"
      "(1.0.1.0, 1.0.1.1, és minden fájl, amelynek a verziója nem ismert), 2000_Sema.xsd (a 2.0.0.0\n"
      "fődokumentum, utána minden felsorolt adatfájlja a 2000_Adat_Sema.xsd sémával); egy magában megadott\n"
      "adatfájl a 2000_Adat_Sema.xsd sémát kapja. A --schema megadásával csak a DOKUMENTUM ellenőrződik, az XSD\n"
      "sémával.\n"
      "Kilépési kód: 0 megfelel, 1 nem felel meg, 2 nem ellenőrizhető (az összes fájl közül a legrosszabb).");
  return [a] { return RunValidate(a->file, a->schema); };
}

}  // namespace

VARNO_COMMAND("validate", kUsage, "Összeveti a dokumentumot egy XML sémával", DefineValidate);

}  // namespace varno::cli
