#pragma once
// What every fuzz target shares: the input written out as a document (and, for
// the data files of a 2.0.0.0 document, as files beside it) in one private
// folder, and a user interface that answers nothing and shows nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/dialogs.h"
#include "common/errors.h"

namespace varno::fuzz {

// The input is the main document, then for each kDataFileMark in it one more
// file: the first named "adat1.xml", the second "adat2.xml", ... (at most
// kMaxDataFiles; the rest stays in the last one). Files of an earlier input that
// this one does not have are removed. Returns the main document's path
// (Windows-1250; the folder is plain ASCII).
inline constexpr const char* kDataFileMark = "\n==ADATFAJL==\n";
inline constexpr int kMaxDataFiles = 3;
std::string WriteInput(const uint8_t* data, size_t size);

// A path in the private folder for files the target writes itself.
std::string OutputPath(const std::string& name);

// Says No to every question, cancels nothing and counts the messages.
class QuietUserInterface : public UserInterface {
 public:
  bool Message(MessageKind kind, const std::string& text, const std::string& caption) override;
  int messages = 0;
};

}  // namespace varno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace varno::fuzz {

// Runs one step of a front end. A varno::Error is how the core reports bad input
// (the front ends show it); any other exception escapes and fails the run.
template <typename Body>
bool Step(Body&& body) {
  try {
    body();
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace varno::fuzz
