// A checker run with every check ticked.
#include "checker/checker.h"
#include "common/feedback.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace varno;
  const std::string path = fuzz::WriteInput(data, size);
  fuzz::QuietUserInterface ui;
  Feedback feedback(ui);
  checker::Checker engine;
  // A constant clock and version give the engine the same values on every run, so replaying an
  // input does not depend on when or with which build it runs.
  engine.SetClock([] { return std::string("2020-01-01 00:00:00"); });
  engine.SetVersionText("0.0.0.0");
  fuzz::Step([&] { engine.RunChecks(path, checker::CheckSet::All(), feedback); });
  return 0;
}
