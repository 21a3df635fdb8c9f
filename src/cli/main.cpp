// varno: the command-line front end over the core.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/version.h"

namespace varno::cli {
namespace {

// The only thing the signal handlers do: ask the running step to stop.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int) { g_interrupted.store(true, std::memory_order_relaxed); }

// SIGINT and SIGTERM stop the running step cleanly: it removes its temporary
// files and keeps the file that was there; the program then ends with 130.
// System calls are restarted, so reading and writing go on until the next check.
void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

const std::atomic<bool>* InterruptFlag() { return &g_interrupted; }

static std::vector<Command>& Table() {
  static std::vector<Command> table;
  return table;
}

bool RegisterCommand(const Command& command) {
  Table().push_back(command);
  return true;
}

const std::vector<Command>& Commands() { return Table(); }

int UsageError(const char* usage, const std::string& problem) {
  if (!problem.empty()) {
    const std::string_view text(usage);
    const std::string name(text.substr(0, text.find(' ')));
    std::fprintf(stderr, "varno %s: %s\n", name.c_str(), problem.c_str());
  }
  std::fprintf(stderr, "usage: varno %s\n", usage);
  return kExitFailed;
}

}  // namespace varno::cli

namespace {

void Usage(FILE* to) {
  auto commands = varno::cli::Commands();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  std::fprintf(to, "usage: varno <command> [arguments]\n\ncommands:\n");
  for (const auto& c : commands) std::fprintf(to, "  varno %s\n", c.usage);
  std::fprintf(to, "  varno --version\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return varno::cli::kExitFailed;
  }
  const std::string name = argv[1];
  if (name == "--version") {
    std::printf("varno %s\n", varno::ProgramVersion().c_str());
    return 0;
  }
  if (name == "--help" || name == "-h" || name == "help") {
    Usage(stdout);
    return 0;
  }
  for (const auto& c : varno::cli::Commands()) {
    if (name != c.name) continue;
    std::vector<std::string> args(argv + 2, argv + argc);
    varno::cli::InstallInterruptHandlers();
    try {
      return c.run(args);
    } catch (const varno::Cancelled&) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", "A művelet megszakítva.");
      return varno::cli::kExitCancelled;
    } catch (const varno::Error& e) {
      // Errors the steps leave to the general error handling: report the text.
      std::fprintf(stderr, "Hiba: %s\n", varno::Cp1250ToUtf8(e.what()).c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Hiba: %s\n", e.what());
    }
    return varno::cli::kExitFailed;
  }
  std::fprintf(stderr, "varno: unknown command '%s'\n\n", name.c_str());
  Usage(stderr);
  return varno::cli::kExitFailed;
}
