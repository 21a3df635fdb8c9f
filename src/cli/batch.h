#pragma once
// The commands that take several documents (check, export, analyze): the
// documents and folders named, one run per document (several at once), each
// output named after its document, and the summary of the runs.
//
// With one document named (a file, not a folder) and -o, the command runs as it
// always did: its messages and progress line on the terminal, its output at -o.
// With more documents, or a folder, the outputs go into --output-dir; each run's
// lines on stderr begin with its document's path, and a line per finished
// document follows when stderr is a terminal. A failed document never stops the
// others; the exit code is the worst of the runs. Ctrl+C (SIGINT, SIGTERM) stops
// every run at its next check: nothing half-written stays, and the summary is
// not written.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command.h"
#include "cli/json_output.h"
#include "common/feedback.h"
#include "common/terminal_ui.h"

namespace varno::cli {

// What the run of one document gives.
struct DocumentRun {
  int code = kExitFailed;
  std::optional<int64_t> count;  // errors found (check) or items (export, analyze)
  std::string output;            // the file written; empty when none
  std::string text;              // what it prints on stdout (UTF-8)
  std::optional<Json> json;      // with --json: the document's object
};

// The work of a command on one document: `output` is where it writes (empty:
// it writes no file); it reports through `feedback`, whose interface is `ui`.
// A cancel (Cancelled) and the errors it leaves to the general error handling
// are thrown.
using DocumentJob = std::function<DocumentRun(const std::string& document, const std::string& output,
                                              CollectingTerminalUserInterface& ui, Feedback& feedback)>;

// The arguments of a command over several documents.
struct BatchArgs {
  std::vector<std::string> inputs;  // documents and folders
  std::string output;               // -o, for one document
  std::string outputDir;            // --output-dir
  std::string summary;              // --summary
  int jobs = 0;                     // -j; 0: one per core
  bool force = false;
};

// Declares the documents (DOKUMENTUM...), -o,--output (its value named
// `outputValue`), --output-dir, -j, --summary and --force on `app`.
void AddBatchArguments(CLI::App& app, BatchArgs& args, const char* outputValue, const char* outputDescription);

// What the runner needs to know of the command.
struct BatchCommand {
  const char* name;   // "export"
  const char* usage;  // its usage line
  std::string extension;  // of an output named after its document: ".xlsx"
  // Whether a document's run needs an output (-o or --output-dir).
  bool outputNeeded = true;
  const char* countHeading;     // the summary's count column: "Tételek"
  const char* warningsResult;   // the result of exit code 1: "figyelmeztetés"
};

// The clock of the summary's seconds.
using Clock = std::function<std::chrono::steady_clock::time_point()>;

// Runs `job` on each document of `args`, `defaultJobs` at once unless -j says
// otherwise, and writes the summary when asked. Returns the exit code (usage
// mistakes: kExitFailed after the usage line); throws Cancelled when the runs
// were stopped.
int RunDocuments(const BatchCommand& command, const BatchArgs& args, const DocumentJob& job, unsigned defaultJobs,
                 const Clock& clock = std::chrono::steady_clock::now);

// The number of cores: the default of -j.
unsigned CoreCount();

// printf into a string.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace varno::cli
