// Schema validation of a document against the schemas the checker ships, chosen
// by the document's version as `varno validate` chooses them (a 2.0.0.0 main
// document with its data files).
#include "checker/schema_choice.h"
#include "common/feedback.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace varno;
  const std::string path = fuzz::WriteInput(data, size);
  fuzz::QuietUserInterface ui;
  Feedback feedback(ui);
  // Never throws for bad input: every outcome is a verdict.
  checker::ValidateByVersion(path, VARNO_FUZZ_SCHEMAS, feedback);
  return 0;
}
