// Schema validation of a document against the 1.0.1.0 schema the checker ships.
#include "checker/schema_validation.h"
#include "common/feedback.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace varno;
  const std::string path = fuzz::WriteInput(data, size);
  fuzz::QuietUserInterface ui;
  Feedback feedback(ui);
  // Never throws for bad input: every outcome is a verdict.
  checker::ValidateWithSchema(path, VARNO_FUZZ_SCHEMA, feedback);
  return 0;
}
