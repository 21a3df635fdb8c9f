/*
 * Builds JSON values from program text and writes whole documents as indented text. Text and
 * Cp1250Text give UTF-8 strings, RawNumber carries a finished number inside a binary value, and
 * Dump hands the tree to the recursive Write, which copies those binaries out unquoted.
 */
#include "common/json_output.h"

#include <cstdint>
#include <vector>

#include "common/codepage.h"

namespace varno {

Json Text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out += s[i++];
      continue;
    }
    char32_t cp;
    const size_t len = DecodeUtf8(s, i, cp);
    if (len != 0) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so a valid character right after a bad byte is still found.
      ++i;
    }
  }
  return out;
}

Json Cp1250Text(std::string_view text) { return Text(Cp1250ToUtf8(text)); }

// Raw numbers travel as binary values: nothing else in our documents is binary.
Json RawNumber(std::string_view text) { return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end())); }

namespace {

void Write(std::string& out, const Json& j, size_t depth) {
  auto newLine = [&](size_t level) {
    out += '\n';
    out.append(level * 2, ' ');
  };
  // Must come before the general case: the library's own dump would write a binary as an object
  // listing its bytes.
  if (j.is_binary()) {
    const auto& bytes = j.get_binary();
    out.append(bytes.begin(), bytes.end());
  } else if (j.is_object() && !j.empty()) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : j.items()) {
      if (!first) out += ',';
      first = false;
      newLine(depth + 1);
      // Dumping the key as a JSON string quotes and escapes it.
      out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
      out += ": ";
      Write(out, value, depth + 1);
    }
    newLine(depth);
    out += '}';
  } else if (j.is_array() && !j.empty()) {
    out += '[';
    bool first = true;
    for (const auto& value : j) {
      if (!first) out += ',';
      first = false;
      newLine(depth + 1);
      Write(out, value, depth + 1);
    }
    newLine(depth);
    out += ']';
  } else {
    // Scalars and empty containers, "{}" and "[]", stay on one line.
    out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

}  // namespace

std::string Dump(const Json& json) {
  std::string out;
  Write(out, json, 0);
  return out;
}

}  // namespace varno
