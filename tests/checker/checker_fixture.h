#pragma once
// A fixture that runs the checker on documents with a fixed clock.
#include <gtest/gtest.h>
#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checker/checker.h"
#include "common/codepage.h"
#include "common/feedback.h"
#include "common/textutil.h"
#include "common/version.h"
#include "testsupport/recording_ui.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_document.h"

namespace varno::checker::test {

using testdoc::kRoot;
using varno::test::TempDir;

using testdoc::CleanDocument;
using testdoc::Doc;

// The run's fixed texts.
inline const char* const kNow = "2024-05-06 07:08:09";
inline const char* const kVersion = "1.2.3.4";

// A checker with a recording interface and a fixed clock; runs on documents
// written to a temporary file.
class CheckerTest : public ::testing::Test {
 protected:
  RecordingUserInterface ui;
  Feedback fb{ui, std::chrono::milliseconds(0)};
  Checker checker;
  TempDir dir;
  std::string path;

  CheckerTest() {
    checker.SetClock([] { return std::string(kNow); });
    checker.SetVersionText(kVersion);
    path = dir / "doc.xml";  // each test has a folder of its own
  }

  void Write(const std::string& bytes) { dir.Write("doc.xml", bytes); }
  // Writes the bytes and runs the given checks; returns RunChecks' result.
  bool Run(const std::string& bytes, const CheckSet& checks = CheckSet::All()) {
    Write(bytes);
    return checker.RunChecks(path, checks, fb);
  }
  // Loads the bytes for driving one check directly.
  void Load(const std::string& bytes, const std::string& encoding = "UTF-8") {
    checker.Lines().Assign(bytes);
    checker.ResetEvents();
    checker.SetEncoding(encoding);
  }
  // The event list in UTF-8.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& e : checker.Events()) out.push_back(Cp1250ToUtf8(e));
    return out;
  }
  // Only the error lines, UTF-8.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& e : Events())
      if (e.rfind("Hiba - ", 0) == 0) out.push_back(e);
    return out;
  }
};

inline CheckSet Only(std::initializer_list<Check> checks) {
  CheckSet set;
  for (const Check c : checks) set.Set(c, true);
  return set;
}

}  // namespace varno::checker::test
