// The load of a document: the header check, then the tables, from the document
// itself or from its data files.
#include "common/feedback.h"
#include "fuzz_input.h"
#include "varnoxml/load_step.h"
#include "varnoxml/verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace varno;
  const std::string path = fuzz::WriteInput(data, size);
  fuzz::QuietUserInterface ui;
  Feedback feedback(ui);
  HeaderCheckResult check;
  if (fuzz::Step([&] { check = VerifyXMLHeader(path, feedback); }) && check.Ok())
    fuzz::Step([&] { LoadTables(path, check.Header, feedback); });
  return 0;
}
