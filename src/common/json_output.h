#pragma once
// JSON documents (the command-line tool's --json output, the description beside
// a CSV export): built as nlohmann ordered_json (members stay in the order they
// are added) and written by Dump.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace varno {

using Json = nlohmann::ordered_json;

// A UTF-8 text as a JSON string; bytes that are not well-formed UTF-8 become
// U+FFFD, one for each bad byte, so the output always parses.
Json Text(std::string_view utf8);
// A Windows-1250 text as a JSON string.
Json Cp1250Text(std::string_view text);
// A number already written as JSON text (an exact decimal such as an amount),
// written by Dump as it is.
Json RawNumber(std::string_view text);

// The document with two spaces of indentation per level, ": " after keys.
std::string Dump(const Json& json);

}  // namespace varno
