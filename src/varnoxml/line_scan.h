#pragma once
// The line scanner shared by the header reader and the table reader. Neither
// parses XML: a tag is recognised as a case-sensitive substring of one line.
#include <string>
#include <string_view>

namespace varno {

// The tag texts of one element name, built once and reused for every line.
struct TagPattern {
  TagPattern() = default;
  explicit TagPattern(std::string_view name);

  std::string name;         // "Nev"
  std::string open;         // "<Nev"   (an element is found by this prefix)
  std::string startTag;     // "<Nev>"
  std::string endTag;       // "</Nev>"
  std::string selfClosing;  // "<Nev/>"
};

inline bool Contains(std::string_view line, std::string_view what) {
  return line.find(what) != std::string_view::npos;
}

// The line holds "<" + name: a prefix test, so "Szt" is also found in a line
// that holds the element "SztTetID".
inline bool HasElement(std::string_view line, const TagPattern& tag) { return Contains(line, tag.open); }

// A section starts on a line that holds its start tag but not its end tag, so a
// section written on one line is never entered.
inline bool IsSectionStart(std::string_view line, const TagPattern& tag) {
  return Contains(line, tag.startTag) && !Contains(line, tag.endTag);
}

// The value of an element as cut from its line, not decoded: from the character
// after "<" + name + ">" up to the first end tag of the name on the line. Empty
// when the line lacks the element or the end tag, or the end tag stands before
// the value (so a self-closing element reads as empty).
std::string_view ElementValue(std::string_view line, const TagPattern& tag);
std::string_view ElementValue(std::string_view line, std::string_view name);

// Trims characters with codes 32 and below at both ends, then replaces "&lt;"
// by "<", "&amp;" by "&" and "&#39;" by "'", in this order. Other entities stay
// as written.
std::string DecodeXMLText(std::string_view value);
// Same, into `out` (reuses its buffer).
void DecodeXMLText(std::string_view value, std::string& out);

// A decoded value of a document in the given encoding (the declaration's name,
// upper-cased) as Windows-1250: the bytes are taken as UTF-8 and converted when
// the encoding is exactly "UTF-8" (a value that is not valid UTF-8 becomes
// empty); otherwise the value stays byte for byte.
void ValueToCp1250(std::string& value, std::string_view encoding);

// True when `text` contains `what` in any ASCII letter case (`what` lower case).
bool ContainsNoCaseAscii(std::string_view text, std::string_view what);

}  // namespace varno
