/*
 * Finds elements in single lines by plain text search and turns their raw values into usable text.
 * ElementValue cuts the value out as a view into the line, DecodeXMLText trims it and replaces
 * three entities, and ValueToCp1250 then converts the decoded bytes.
 */
#include "varnoxml/line_scan.h"

#include <cstring>

#include "common/codepage.h"

namespace varno {

// The other texts are built from the member name, which works because name is declared first and
// so initialized first.
TagPattern::TagPattern(std::string_view n)
    : name(n),
      open("<" + name),
      startTag("<" + name + ">"),
      endTag("</" + name + ">"),
      selfClosing("<" + name + "/>") {}

namespace {

// For "<Nev" in "<Nev>abc</Nev>", p is 0, start 5 and end 8, which gives "abc". The check of start
// covers a line that stops right after the opening text.
std::string_view CutValue(std::string_view line, std::string_view open, std::string_view endTag) {
  const size_t p = line.find(open);
  if (p == std::string_view::npos) return {};
  const size_t start = p + open.size() + 1;  // skips the ">" of the start tag
  const size_t end = line.find(endTag);
  if (end == std::string_view::npos || start > line.size() || end < start) return {};
  return line.substr(start, end - start);
}

// One pass with a read and a write position. In "a&lt;b" the "<" goes to index 1, reading goes on
// at 5 and the size ends as 3. `from` must not be empty, or reading would never advance. Replaced
// text is not looked at again, so "&amp;amp;" becomes "&amp;".
void ReplaceInPlace(std::string& s, std::string_view from, char to) {
  size_t hit = s.find(from);
  if (hit == std::string::npos) return;
  size_t out = hit;
  size_t in = hit;
  while (in < s.size()) {
    if (s.compare(in, from.size(), from) == 0) {
      s[out++] = to;
      in += from.size();
    } else {
      s[out++] = s[in++];
    }
  }
  s.resize(out);
}

}  // namespace

std::string_view ElementValue(std::string_view line, const TagPattern& tag) {
  return CutValue(line, tag.open, tag.endTag);
}

std::string_view ElementValue(std::string_view line, std::string_view name) {
  char open[128];
  char end[128];
  // The end tag is the longest text, name plus 3 characters, so names up to 125 fit the stack
  // buffers and need no allocation.
  if (name.size() + 3 > sizeof open) return ElementValue(line, TagPattern(name));
  open[0] = '<';
  std::memcpy(open + 1, name.data(), name.size());
  end[0] = '<';
  end[1] = '/';
  std::memcpy(end + 2, name.data(), name.size());
  end[name.size() + 2] = '>';
  return CutValue(line, std::string_view(open, name.size() + 1), std::string_view(end, name.size() + 3));
}

void DecodeXMLText(std::string_view value, std::string& out) {
  size_t b = 0, e = value.size();
  while (b < e && static_cast<unsigned char>(value[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(value[e - 1]) <= 32) --e;
  out.assign(value.data() + b, e - b);
  if (out.find('&') == std::string::npos) return;
  // The order matters: "&amp;#39;" ends as an apostrophe.
  ReplaceInPlace(out, "&lt;", '<');
  // Runs after the "&lt;" pass, so "&amp;lt;" ends as "&lt;" and not as "<".
  ReplaceInPlace(out, "&amp;", '&');
  ReplaceInPlace(out, "&#39;", '\'');
}

std::string DecodeXMLText(std::string_view value) {
  std::string out;
  DecodeXMLText(value, out);
  return out;
}

void ValueToCp1250(std::string& value, std::string_view encoding) {
  if (encoding != "UTF-8") return;
  bool ascii = true;
  for (char c : value)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  // ASCII bytes are the same in both encodings, so such values skip the conversion.
  if (ascii) return;
  std::string converted;
  DocumentTextToCp1250(value, converted);  // empty when not well-formed
  value.swap(converted);
}

bool ContainsNoCaseAscii(std::string_view text, std::string_view what) {
  if (what.empty()) return true;
  if (what.size() > text.size()) return false;
  // Only `text` is lowered, which is why `what` must already be lower case.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  auto matchesAt = [&](size_t i) {
    for (size_t k = 1; k < what.size(); ++k)
      if (lower(text[i + k]) != what[k]) return false;
    return true;
  };
  const char first = what[0];
  // Cannot wrap below zero, since a longer `what` has already returned.
  const size_t last = text.size() - what.size();
  if (!(first >= 'a' && first <= 'z')) {
    // A first character without case ("<"): jump from one occurrence to the next.
    for (size_t i = text.find(first); i != std::string_view::npos && i <= last; i = text.find(first, i + 1))
      if (matchesAt(i)) return true;
    return false;
  }
  // A letter is compared in both cases at each position; matchesAt then starts at index 1 because
  // the first character has matched.
  const char firstUpper = static_cast<char>(first - 32);
  for (size_t i = 0; i <= last; ++i)
    if ((text[i] == first || text[i] == firstUpper) && matchesAt(i)) return true;
  return false;
}

}  // namespace varno
