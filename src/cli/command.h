#pragma once
// Sub-commands of `varno`. Each command lives in its own cmd_<name>.cpp and
// registers itself with a static VARNO_COMMAND object.
#include <atomic>
#include <functional>
#include <string>

#include <CLI/CLI.hpp>

namespace varno::cli {

// Exit codes shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitWarnings = 1;  // done, with findings or warnings (each command says which)
constexpr int kExitFailed = 2;    // could not be done
constexpr int kExitCancelled = 130;  // stopped by SIGINT or SIGTERM (nothing left behind)

// Set by the program's SIGINT and SIGTERM handlers; the commands hand it to their
// terminal interface, so that the running step stops (Cancelled) at its next check.
const std::atomic<bool>* InterruptFlag();

// Declares a command's arguments on its sub-command `app` and returns what runs
// once they have been parsed (the values it reads are bound by the declarations).
using DefineCommand = std::function<int()> (*)(CLI::App& app);

struct Command {
  const char* name;
  const char* usage;    // one line, e.g. "info FILE [--json]"
  const char* summary;  // what the command does, shown by --help
  DefineCommand define;
};

// A mistake in a command's arguments: "varno NAME: PROBLEM" when there is a
// problem to name, then "használat: varno USAGE", on stderr. NAME is the first word
// of `usage` ("export FILE -o OUT ..."). Returns kExitFailed.
int UsageError(const char* usage, const std::string& problem = {});

// Refuses an empty value: "needs WHAT".
inline CLI::Validator NonEmpty(const std::string& what) {
  return CLI::Validator([what](std::string& value) { return value.empty() ? "needs " + what : std::string(); }, "");
}

// Adds a command to the table; used through VARNO_COMMAND.
bool RegisterCommand(const Command& command);

}  // namespace varno::cli

#define VARNO_COMMAND_CAT2(a, b) a##b
#define VARNO_COMMAND_CAT(a, b) VARNO_COMMAND_CAT2(a, b)
#define VARNO_COMMAND(name, usage, summary, define) \
  static const bool VARNO_COMMAND_CAT(varno_command_registered_, __LINE__) = \
      ::varno::cli::RegisterCommand({name, usage, summary, define})
