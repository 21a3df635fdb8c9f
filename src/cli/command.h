#pragma once
// Sub-commands of `varno`. Each command lives in its own cmd_<name>.cpp and
// registers itself with a static VARNO_COMMAND object.
#include <atomic>
#include <string>
#include <vector>

namespace varno::cli {

// Exit codes shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitWarnings = 1;  // done, with findings or warnings (each command says which)
constexpr int kExitFailed = 2;    // could not be done
constexpr int kExitCancelled = 130;  // stopped by SIGINT or SIGTERM (nothing left behind)

// Set by the program's SIGINT and SIGTERM handlers; the commands hand it to their
// terminal interface, so that the running step stops (Cancelled) at its next check.
const std::atomic<bool>* InterruptFlag();

struct Command {
  const char* name;
  const char* usage;    // one line, e.g. "info FILE [--json]"
  int (*run)(const std::vector<std::string>& args);  // args after the command name (UTF-8)
};

// A mistake in a command's arguments: "varno NAME: PROBLEM" when there is a
// problem to name, then "usage: varno USAGE", on stderr. NAME is the first word
// of `usage` ("export FILE -o OUT ..."). Returns kExitFailed.
int UsageError(const char* usage, const std::string& problem = {});

// Adds a command to the table; used through VARNO_COMMAND.
bool RegisterCommand(const Command& command);
const std::vector<Command>& Commands();

}  // namespace varno::cli

#define VARNO_COMMAND_CAT2(a, b) a##b
#define VARNO_COMMAND_CAT(a, b) VARNO_COMMAND_CAT2(a, b)
#define VARNO_COMMAND(name, usage, fn) \
  static const bool VARNO_COMMAND_CAT(varno_command_registered_, __LINE__) = \
      ::varno::cli::RegisterCommand({name, usage, fn})
