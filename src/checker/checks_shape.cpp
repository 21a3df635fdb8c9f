// The checks that look at the shape of the lines: the XML declaration, one tag a
// line, and the tags themselves in rule-table order.
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "checker/document_checks.h"
#include "checker/short_search.h"
#include "common/codepage.h"
#include "common/textutil.h"

namespace varno::checker {
namespace {

// What the structure check needs to know of a line.
struct LineMarks {
  bool comment = false;     // holds "<!--" or "-->"
  bool spacesOnly = true;   // nothing but spaces (or nothing)
  size_t first = kNotFound;   // the first "<"
  size_t second = kNotFound;  // the second "<"
  size_t close = kNotFound;   // the first "</"
};

void MarkLess(std::string_view line, size_t k, LineMarks& marks) {
  const size_t size = line.size();
  if (marks.first == kNotFound)
    marks.first = k;
  else if (marks.second == kNotFound)
    marks.second = k;
  if (marks.close == kNotFound && k + 1 < size && line[k + 1] == '/') marks.close = k;
  if (k + 3 < size && line[k + 1] == '!' && line[k + 2] == '-' && line[k + 3] == '-') marks.comment = true;
}

void MarkDash(std::string_view line, size_t k, LineMarks& marks) {
  if (k + 2 < line.size() && line[k + 1] == '-' && line[k + 2] == '>') marks.comment = true;
}

// One pass over a document line (see kLinePadding), 16 characters at a time.
void ScanLine(std::string_view line, LineMarks& marks) {
  const size_t size = line.size();
#if defined(__SSE2__)
  const char* p = line.data();
  for (size_t i = 0; i < size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned valid = size - i >= 16 ? 0xFFFFu : (1u << (size - i)) - 1u;
    const unsigned space = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    if (~space & valid) marks.spacesOnly = false;
    unsigned less = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')))) & valid;
    unsigned dash = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')))) & valid;
    for (; less; less &= less - 1) MarkLess(line, i + static_cast<size_t>(__builtin_ctz(less)), marks);
    for (; dash; dash &= dash - 1) MarkDash(line, i + static_cast<size_t>(__builtin_ctz(dash)), marks);
  }
#else
  for (size_t i = 0; i < size; ++i) {
    if (line[i] != ' ') marks.spacesOnly = false;
    if (line[i] == '<') MarkLess(line, i, marks);
    if (line[i] == '-') MarkDash(line, i, marks);
  }
#endif
}

// ASCII-lowered copy.
std::string Lowered(std::string_view text) { return AsciiLower(text); }

bool ContainsNoCase(std::string_view text, std::string_view lowerNeedle) {
  if (lowerNeedle.size() > text.size()) return false;
  const auto it = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
  });
  return it != text.end();
}

// Whether the line's first closing tag is "</name>" and ends the line (see
// kLinePadding).
bool ClosesOnLine(std::string_view line, const std::string& name) {
  const size_t close = FindPairPadded(line, '<', '/');
  const std::string_view rest = close == kNotFound ? line : line.substr(close);
  return rest.size() == name.size() + 3 && rest.substr(0, 2) == "</" && rest.substr(2, name.size()) == name &&
         rest.back() == '>';
}

}  // namespace

bool DocumentChecks::CheckDeclaration(Feedback& feedback) {
  const std::string tail = W("\r\nEzért a fájl ellenőrzése nem lehetséges!");
  int number = 0;
  std::string lower;
  for (int i = 0; i < lines_.Count(); ++i) {
    const std::string_view line = lines_[i];
    if (ContainsNoCase(line, "<?xml")) {
      number = i + 1;
      lower = Lowered(line);
      break;
    }
  }

  // The encoding name: from the first "encoding" on, in upper case, between the
  // first and the second double quote.
  const size_t enc = lower.find("encoding");
  if (enc != std::string::npos) {
    const std::string upper = AsciiUpper(std::string_view(lower).substr(enc));
    const size_t q1 = upper.find('"');
    const size_t q2 = q1 == std::string::npos ? std::string::npos : upper.find('"', q1 + 1);
    encoding_ = q2 == std::string::npos ? std::string() : upper.substr(q1 + 1, q2 - q1 - 1);
  }

  std::string message;
  if (number == 0) {
    message = W("A fájl nem tartalmazza az xml definiciót (<?xml) az értelmező számára.") + tail;
  } else if (number != 1) {
    message = W("A fájl nem az első sorban tartalmazza az xml definiciót (<?xml) az értelmező számára.") + tail;
  } else if (lower.compare(0, 5, "<?xml") != 0) {
    message = W("Az xml definició (<?xml) nem a sor elején kezdődik.\r\n\r\nHibás sor:\r\n") + lower + "\r\n\r\n" +
              W("Feltételezhető hibák:") + "\r\n" + W("- a definició valóban nem a sor elején található,") + "\r\n" +
              W("- a fájl UTF-8 kódolással készült, majd ettől eltérő kódolással szerkesztve, majd mentve lett.");
  } else if (lower.find("version=") == std::string::npos) {
    message = W("Nem lett definiálva az XML verziószáma az értelmező számára (version=\"1.0\").");
  } else if (lower.find("version=\"1.0\"") == std::string::npos) {
    message = W("Az 1.0-ásnál nagyobb verziójú XML nem olvasható be (version=\"1.0\").");
  } else if (lower.find("encoding=") == std::string::npos) {
    message = W("Nem lett definiálva az XML karakterkészletének kódolása az értelmező számára (pl.: encoding=\"UTF-8\").");
  } else if (encoding_.empty()) {
    message =
        W("Hiányosan lett definiálva az XML karakterkészletének kódolása az értelmező számára (pl.: encoding=\"UTF-8\").");
  }
  if (message.empty()) return true;
  feedback.ShowError(message);
  return false;
}

void DocumentChecks::CheckStructure() {
  AddInfo(W("Egyedi XML struktúra ellenőrzése"), true);
  const std::string emptyLine = W("Az Adatexport XML nem tartalmazhat üres sorokat.");
  const std::string oneTagPerLine = W("Az Adatexport XML-ben a cimkéket (TAG-eket) tagoltan, soronként kell megadni.");
  const int count = lines_.Count();
  walk_.lineIndex = 0;
  while (walk_.lineIndex < count) {
    const std::string_view line = lines_[walk_.lineIndex];
    ++walk_.lineIndex;
    const int n = walk_.lineIndex;
    steps_.Step();
    LineMarks marks;
    ScanLine(line, marks);
    if (marks.comment) continue;
    if (marks.spacesOnly) AddError(n, {}, emptyLine);
    // A second "<" is allowed only where the first closing tag starts, or after it.
    if (marks.second == kNotFound) continue;
    if (marks.close == kNotFound || marks.close < marks.second || n == 1) AddError(n, line, oneTagPerLine);
  }
}

bool DocumentChecks::CheckTags() {
  AddInfo(W("Címkék ellenőrzése"), true);
  const int count = lines_.Count();
  const int last = rules_.LastRuleIndex;
  SkipPastRootLine();
  walk_.ruleIndex = 1;
  while (walk_.lineIndex < count) {
    std::string_view line = lines_[walk_.lineIndex];
    const std::string_view readLine = line;
    ++walk_.lineIndex;
    const int n = walk_.lineIndex;
    steps_.Step();
    if (walk_.ruleIndex > last - 1) continue;
    // Each line must match the very row at RuleIndex. Only an optional
    // container's row without a closing row of its own lets the same line be
    // compared with the following row: the closing row of an optional container
    // written as an empty element (such as "</Parameterek/>").
    for (int i = walk_.ruleIndex; i <= last - 1; ++i) {
      const TagMatch match = MatchTagRow(i, readLine, line);
      if (match == TagMatch::TryNextRow) continue;
      if (match == TagMatch::Wrong) {
        AddError(n, readLine, W("Nem megfelelő címke, a helyes címke: <") + rules_[i].TagName + ">");
        AddInfo(W("Címke hiba miatt az ellenőrzés meg lett szakítva."), true);
        AddInfo(W("Javítsa a címkével kapcsolatos hibát, majd ellenőrizze újra a fájlt!"), false);
        walk_.lineIndex = count;
        return false;
      }
      break;
    }
  }
  return true;
}

// From the second line on, to the line after the root start line; without one
// that is an error, and the walk starts after the last line.
void DocumentChecks::SkipPastRootLine() {
  const int count = lines_.Count();
  walk_.lineIndex = 1;
  const std::string_view root(kRootLine);
  while (walk_.lineIndex < count && TrimBlanks(lines_[walk_.lineIndex]) != root) ++walk_.lineIndex;
  if (walk_.lineIndex >= count) {
    walk_.lineIndex = count;
    AddError(count, {}, W("Hiányzó cimke: ") + kRootLine + ".");
  }
  ++walk_.lineIndex;
}

// Row `i` tried on the line just read. `line` is the line an optional
// container's closing tag is looked for in: the line read, or, once a record's
// closing row has matched, the line after it (for the rows tried after it too).
DocumentChecks::TagMatch DocumentChecks::MatchTagRow(int i, std::string_view readLine, std::string_view& line) {
  const TXMLCimkeRecord& row = rules_[i];
  const bool optionalContainer = !row.Mandatory && !row.IsLeaf;
  if (TagIsPadded(readLine, row.OpenPad)) {
    if (!row.OccursOnce) {
      if (!row.Closing) {
        walk_.recordRuleIndex = i;
      } else {
        line = lines_[walk_.lineIndex];
        if (TagIsPadded(line, rules_[walk_.recordRuleIndex].OpenPad)) {
          walk_.ruleIndex = walk_.recordRuleIndex;
          return TagMatch::Matched;
        }
      }
    }
    // An optional container opened and closed on one line has no children.
    if (optionalContainer && ClosesOnLine(line, row.TagName))
      return SkipOptionalChildren(i) ? TagMatch::Matched : TagMatch::TryNextRow;
    walk_.ruleIndex = i + 1;
    return TagMatch::Matched;
  }
  if (TagIsPadded(readLine, row.EmptyPad)) {
    if (optionalContainer) return SkipOptionalChildren(i) ? TagMatch::Matched : TagMatch::TryNextRow;
    walk_.ruleIndex = i + 1;
    return TagMatch::Matched;
  }
  return TagMatch::Wrong;
}

// Skips the children of an optional container: on to the row after its closing
// row. False when the table has no closing row for it.
bool DocumentChecks::SkipOptionalChildren(int i) {
  const std::string closing = "/" + rules_[i].TagName;
  for (int j = i + 1; j <= rules_.LastRuleIndex - 1; ++j) {
    if (rules_[j].TagName == closing) {
      walk_.ruleIndex = j + 1;
      return true;
    }
  }
  walk_.ruleIndex = 0;
  return false;
}

}  // namespace varno::checker
