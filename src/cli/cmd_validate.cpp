// varno validate FILE [--schema XSD]: XML Schema validation of a document, with
// the verdict the checker window shows.
#include <cstdio>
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

constexpr const char* kUsage = "validate FILE [--schema XSD]";
constexpr const char* kDefaultSchema = "1010_Sema.xsd";

int RunValidate(const std::vector<std::string>& args) {
  std::string file, schema;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--schema" && i + 1 < args.size()) {
      schema = args[++i];
    } else if (a.rfind("--schema=", 0) == 0) {
      schema = a.substr(9);
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return UsageError(kUsage, "unknown option '" + a + "'");
    } else if (file.empty()) {
      file = a;
    } else {
      return UsageError(kUsage, "one file at a time");
    }
  }
  if (file.empty()) return UsageError(kUsage);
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

}  // namespace

VARNO_COMMAND("validate", kUsage, RunValidate);

}  // namespace varno::cli
