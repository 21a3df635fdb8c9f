// varno: the command-line front end over the core.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/cli_description.h"
#include "cli/command.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/terminal_ui.h"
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

int UsageError(const char* usage, const std::string& problem) {
  if (!problem.empty()) {
    const std::string_view text(usage);
    const std::string name(text.substr(0, text.find(' ')));
    std::fprintf(stderr, "varno %s: %s\n", name.c_str(), ForStream(stderr, problem).c_str());
  }
  std::fprintf(stderr, "használat: varno %s\n", usage);
  return kExitFailed;
}

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The option or argument a mistake is about: the text before the first ": ".
std::string NameBefore(const std::string& text, std::string_view mark = ": ") {
  const size_t at = text.find(mark);
  return at == std::string::npos ? std::string() : text.substr(0, at);
}

// A usage mistake in Hungarian: the parser's English text, reworded, with the
// names in it kept.
std::string HungarianUsageProblem(const CLI::ParseError& e) {
  const std::string what = e.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    // The parser lists the extra arguments last one first.
    const size_t at = what.find(": ");
    std::vector<std::string> extras;
    for (size_t from = at == std::string::npos ? what.size() : at + 2; from < what.size();) {
      const size_t end = std::min(what.find(' ', from), what.size());
      extras.insert(extras.begin(), what.substr(from, end - from));
      from = end + 1;
    }
    std::string text = extras.size() > 1 ? "nem várt argumentumok:" : "nem várt argumentum:";
    for (const std::string& a : extras) text += " " + a;
    return text;
  }
  if (dynamic_cast<const CLI::RequiredError*>(&e)) {
    if (StartsWith(what, "A subcommand")) return "hiányzik a parancs";
    if (EndsWith(what, " is required")) return "hiányzik: " + what.substr(0, what.size() - 12);
    return "hiányzik egy kötelező argumentum";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    if (StartsWith(what, "Expected ")) {
      const size_t to = what.find(" to "), got = what.rfind(", got ");
      if (to != std::string::npos && got != std::string::npos && got > to)
        return what.substr(to + 4, got - to - 4) + ": nem megfelelő számú érték";
    }
    const std::string name = NameBefore(what);
    if (what.find("At Most") != std::string::npos) return name + ": túl sok érték";
    return (name.empty() ? std::string("az opció") : name) + ": hiányzik az értéke";
  }
  if (dynamic_cast<const CLI::ValidationError*>(&e)) {
    // Our checks refuse an empty value ("--output=").
    const std::string name = NameBefore(what);
    if (what.find(": needs ") != std::string::npos) return name + ": hiányzik az értéke";
    return (name.empty() ? what : name) + ": hibás érték";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&e)) {
    const std::string prefix = "Could not convert: ";
    if (StartsWith(what, prefix)) {
      const std::string rest = what.substr(prefix.size());
      return NameBefore(rest, " = ") + ": nem értelmezhető érték";
    }
    const size_t forAt = what.rfind(" for ");
    if (forAt != std::string::npos) return what.substr(forAt + 5) + ": nem megengedett érték";
    return "nem értelmezhető érték";
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
    const size_t at = what.find(" excludes ");
    if (at != std::string::npos) return what.substr(0, at) + " és " + what.substr(at + 10) + " együtt nem adható meg";
  }
  if (dynamic_cast<const CLI::RequiresError*>(&e)) {
    const size_t at = what.find(" requires ");
    if (at != std::string::npos) return what.substr(0, at) + " csak ezzel együtt adható meg: " + what.substr(at + 10);
  }
  return "hibás parancssor";
}

// The help texts in Hungarian: the labels of the parser's own words, a
// command's usage line as the command writes it, and a positional argument and
// a flag shown by their names alone (the usage line tells what goes with what).
class HungarianFormatter : public CLI::Formatter {
 public:
  explicit HungarianFormatter(std::string usage = {}) : usage_(std::move(usage)) {
    label("Usage", "Használat");
    label("OPTIONS", "OPCIÓK");
    label("SUBCOMMAND", "PARANCS");
    label("SUBCOMMANDS", "PARANCSOK");
    label("Positionals", "Argumentumok");
    label("REQUIRED", "KÖTELEZŐ");
    label("TEXT", "SZÖVEG");
  }
  std::string make_usage(const CLI::App* app, std::string name) const override {
    if (usage_.empty()) return CLI::Formatter::make_usage(app, std::move(name));
    return get_label("Usage") + ": varno " + usage_ + "\n";
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_positional() || option->get_type_size() == 0) return std::string();
    return CLI::Formatter::make_option_opts(option);
  }

 private:
  std::string usage_;
};

constexpr const char* kOptionsGroup = "Opciók";
constexpr const char* kHelpText = "Kiírja ezt a súgót, és kilép";

// Runs the command that the arguments name; 2 for a mistake in them.
int Run(int argc, char** argv) {
  auto commands = Table();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  CLI::App app("A Varno XML dokumentumok parancssori programja: ellenőrzés, betöltés, exportálás és elemzések.",
               "varno");
  app.formatter(std::make_shared<HungarianFormatter>());
  app.option_defaults()->group(kOptionsGroup);
  app.set_help_flag("-h,--help", kHelpText)->group(kOptionsGroup);
  app.set_version_flag("--version", "varno " + ProgramVersion(), "Kiírja a program verzióját, és kilép")
      ->group(kOptionsGroup);
  app.require_subcommand(1);
  std::vector<std::pair<CLI::App*, std::function<int()>>> runs;
  for (const auto& c : commands) {
    CLI::App* sub = app.add_subcommand(c.name, c.summary);
    sub->group("Parancsok");
    sub->formatter(std::make_shared<HungarianFormatter>(c.usage));
    sub->set_help_flag("-h,--help", kHelpText)->group(kOptionsGroup);
    runs.emplace_back(sub, c.define(*sub));
  }
  app.footer("Egy parancs argumentumait a `varno PARANCS --help` mutatja.");
  // The build reads the command line from here for the manual page and the
  // shell completion.
  if (argc == 2 && std::strcmp(argv[1], kDescribeArgument) == 0) {
    std::fputs(Dump(DescribeCommandLine(app, commands)).c_str(), stdout);
    return kExitOk;
  }
  if (argc == 2 && std::strcmp(argv[1], "help") == 0) {
    std::fputs(app.help().c_str(), stdout);
    return kExitOk;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // The command the mistake is in, when one was named: the first word that
    // is not an option.
    for (int i = 1; i < argc; ++i) {
      if (argv[i][0] == '-') continue;
      for (const auto& c : commands)
        if (std::strcmp(argv[i], c.name) == 0) return UsageError(c.usage, HungarianUsageProblem(e));
      std::fprintf(stderr, "varno: ismeretlen parancs: '%s'\n\n%s", ForStream(stderr, argv[i], false).c_str(),
                   app.help().c_str());
      return kExitFailed;
    }
    std::fprintf(stderr, "varno: %s\n\n%s", HungarianUsageProblem(e).c_str(), app.help().c_str());
    return kExitFailed;
  }
  for (const auto& [sub, run] : runs) {
    if (!sub->parsed()) continue;
    InstallInterruptHandlers();
    try {
      return run();
    } catch (const Cancelled&) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", "A művelet megszakítva.");
      return kExitCancelled;
    } catch (const std::exception& e) {
      // Errors the steps leave to the general error handling: report the text.
      std::fprintf(stderr, "Hiba: %s\n", ForStream(stderr, Cp1250ToUtf8(ExceptionText(e))).c_str());
    }
    return kExitFailed;
  }
  return kExitFailed;
}

}  // namespace

}  // namespace varno::cli

int main(int argc, char** argv) { return varno::cli::Run(argc, argv); }
