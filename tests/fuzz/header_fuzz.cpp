// The header reader and the header check of the viewer's first page.
#include "common/feedback.h"
#include "fuzz_input.h"
#include "varnoxml/verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace varno;
  const std::string path = fuzz::WriteInput(data, size);
  fuzz::QuietUserInterface ui;
  Feedback feedback(ui);
  fuzz::Step([&] { VerifyXMLHeader(path, feedback); });
  return 0;
}
