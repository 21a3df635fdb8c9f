#pragma once
// The checker's rule table: one row for every opening and every closing tag line
// of a Varno XML document of the 1.0.1.x structure, in document order, with the
// element's nesting level, whether it is mandatory, carries a value, repeats, its
// value type, maximum text length and key role. Plus the two line readers.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "checker/short_search.h"

namespace varno::checker {

enum class ValueKind : uint8_t { None, Str, Int, Cur, Date, DateTime };
enum class KeyRole : uint8_t { None, PK, FK };

struct TXMLCimkeRecord {
  int32_t Ordinal = 0;
  int32_t Level = 0;
  bool Mandatory = false;
  bool IsLeaf = false;
  bool OccursOnce = false;
  std::string ValueType;  // "str", "int", "cur", "date", "datetime" or empty
  int32_t MaxLength = 0;
  std::string KeyKind;    // "PK", "FK" or empty
  std::string RefTable;   // FK rows: the table section whose keys the value names
  std::string TagName;    // "/Name" for a closing row

  // Derived when the row is written, for matching and dispatch.
  std::string OpenForm;   // "<" + TagName + ">"
  std::string EmptyForm;  // "<" + TagName + "/>"
  PaddedForm OpenPad;     // the same two, padded for fast comparison
  PaddedForm EmptyPad;
  ValueKind Kind = ValueKind::None;
  KeyRole Key = KeyRole::None;
  bool Closing = false;   // TagName begins with "/"
};

// The table: 119 rows in room for 120.
struct TagRuleTable {
  static constexpr int kCapacity = 120;
  std::array<TXMLCimkeRecord, kCapacity> Rows;
  int Count = 0;           // rows written
  int LastRuleIndex = -1;  // index of the last row (118 when built)

  const TXMLCimkeRecord& operator[](int index) const { return Rows[static_cast<size_t>(index)]; }
};

// Fills the table with its 119 rows and sets LastRuleIndex to 118; a repeated
// call rebuilds the same contents.
void BuildTagRules(TagRuleTable& rules);

// Writes one row at the next free index.
void AddTagRule(TagRuleTable& rules, int32_t ordinal, int32_t level, bool mandatory, bool isLeaf, bool occursOnce,
                std::string_view tagName, std::string_view valueType, int32_t maxLength, std::string_view keyKind,
                std::string_view refTable);

// The line up to and including its first ">", with every space and tab removed;
// empty when the line has no ">".
std::string TagOfLine(std::string_view line);
// Same, into a buffer the caller keeps (no allocation once the buffer has grown);
// the result views either the line or the buffer.
std::string_view TagOfLine(std::string_view line, std::string& buffer);

// The text after the line's first ">" up to, not including, the first "</" after
// it; empty when no "</" follows (or the line has no ">"). Not trimmed, entities
// kept, not converted.
std::string_view ValueOfLine(std::string_view line);

// Index of a table's section row: the first row from index 0 up to
// LastRuleIndex - 1 with this name that is not a leaf; -1 when there is none.
int FindSectionRule(const TagRuleTable& rules, std::string_view tableName);

}  // namespace varno::checker
