// varno validate FILE [--schema XSD]: XML Schema validation of a document, with
// the verdict the checker window shows.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
constexpr const char* kDefaultSchema = "1010_Sema.xsd";

int RunValidate(const std::string& file, const std::string& schema) {
  // The schema shipped next to the programs unless another is named.
  const std::string schemaPath = schema.empty() ? ProgramFolder() + kDefaultSchema : schema;

  TerminalUserInterface ui(false, InterruptFlag());
  Feedback feedback(ui);
  const checker::SchemaVerdict verdict = checker::ValidateWithSchema(file, schemaPath, feedback);
  const std::string text = Cp1250ToUtf8(verdict.Text(checker::SchemaSuccessMessage()));
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (verdict.input != checker::ValidationInput::Usable) return kExitFailed;
  return verdict.valid ? kExitOk : kExitWarnings;
}

std::function<int()> DefineValidate(CLI::App& app) {
  struct Args {
    std::string file, schema;
  };
  auto a = std::make_shared<Args>();
  app.add_option("DOKUMENTUM", a->file, "Az XML dokumentum")->required();
  app.add_option("--schema", a->schema, "Az XML séma (alapértelmezés: a program mellett álló 1010_Sema.xsd)")
      ->option_text("XSD");
  app.footer("Kilépési kód: 0 megfelel, 1 nem felel meg, 2 nem ellenőrizhető.");
  return [a] { return RunValidate(a->file, a->schema); };
}

}  // namespace

VARNO_COMMAND("validate", kUsage, "Összeveti a dokumentumot egy XML sémával", DefineValidate);

}  // namespace varno::cli
