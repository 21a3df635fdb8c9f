/*
 * Walks the parser's declared options and subcommands and copies them into a JSON tree. The
 * program and each subcommand go through the same DescribeArguments, so both have the same shape.
 * Only the usage line comes from the command table, matched by name.
 */
#include "cli/cli_description.h"

#include <algorithm>

namespace varno::cli {
namespace {

// A visible option of `app`: one with a group (the parser hides those without).
bool Shown(const CLI::Option* option) { return !option->get_group().empty(); }

// The name of an option's value as --help shows it; empty for a flag.
std::string ValueName(const CLI::Option* option) {
  // An explicit option text wins over the type name; a type size of 0 means the option takes no
  // value.
  if (!option->get_option_text().empty()) return option->get_option_text();
  return option->get_type_size() == 0 ? std::string() : option->get_type_name();
}

Json DescribeOption(const CLI::Option* option) {
  Json names = Json::array();
  for (const std::string& s : option->get_snames()) names.push_back(Text("-" + s));
  for (const std::string& l : option->get_lnames()) names.push_back(Text("--" + l));
  Json o;
  o["names"] = std::move(names);
  o["value"] = Text(ValueName(option));
  o["description"] = Text(option->get_description());
  o["group"] = Text(option->get_group());
  o["required"] = option->get_required();
  return o;
}

Json DescribePositional(const CLI::Option* option) {
  Json p;
  // `true` asks for the positional name instead of the dashed ones.
  p["name"] = Text(option->get_name(true));
  p["description"] = Text(option->get_description());
  p["required"] = option->get_required();
  return p;
}

// The options and positional arguments of one command (or of the program).
void DescribeArguments(const CLI::App& app, Json& into) {
  // Created as arrays so that a command without arguments still gets empty lists.
  Json options = Json::array(), positionals = Json::array();
  for (const CLI::Option* option : app.get_options()) {
    if (!Shown(option)) continue;
    // An option with any dashed name is listed under "options" only, even if it can also be given
    // by position.
    if (option->nonpositional())
      options.push_back(DescribeOption(option));
    else
      positionals.push_back(DescribePositional(option));
  }
  into["options"] = std::move(options);
  into["positionals"] = std::move(positionals);
}

}  // namespace

Json DescribeCommandLine(const CLI::App& app, const std::vector<Command>& commands) {
  Json d;
  d["name"] = Text(app.get_name());
  d["description"] = Text(app.get_description());
  d["footer"] = Text(app.get_footer());
  DescribeArguments(app, d);
  Json list = Json::array();
  // With a filter, get_subcommands goes through all declared subcommands; without one it would
  // return just those parsed from the command line.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); })) {
    Json c;
    c["name"] = Text(sub->get_name());
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const Command& k) { return sub->get_name() == k.name; });
    // A subcommand not found in `commands` falls back to its bare name as usage.
    c["usage"] = Text(command == commands.end() ? sub->get_name() : command->usage);
    c["summary"] = Text(sub->get_description());
    c["footer"] = Text(sub->get_footer());
    DescribeArguments(*sub, c);
    list.push_back(std::move(c));
  }
  d["commands"] = std::move(list);
  return d;
}

}  // namespace varno::cli
