#pragma once
// The command line as data: every visible command and option of `varno`, read
// from the parser itself, so that the manual page and the shell completion
// built from it list what the program takes.
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command.h"
#include "cli/json_output.h"

namespace varno::cli {

// The hidden argument that prints the description (used by the build).
inline constexpr const char* kDescribeArgument = "--describe-command-line";

// `app` after every command of `commands` has been declared on it: the program's
// name, description, footer and own options, then each visible command with its
// usage line, summary, footer, options and positional arguments. An option
// holds its names, its value's name (empty for a flag), its description, its
// group and whether it is required.
Json DescribeCommandLine(const CLI::App& app, const std::vector<Command>& commands);

}  // namespace varno::cli
