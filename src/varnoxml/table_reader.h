#pragma once
// The table sections reader: reads one table section of a document into one
// ledger table, row element by row element, each child element into the field of
// the same name in capitals, converted by the element's type. It reads on from
// the open file of the table load and shares the line scanner with the header
// reader; where it stopped is kept in the load's context (ErrorLocation,
// LastElementText).
//
// Reading is strict about position: every child element of a row is looked for on
// its own line, in the order of the section's element list. A missing element, or
// an empty value where one is required, ends the section with a message; a value
// that cannot be converted ends it without one.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/feedback.h"
#include "common/memtable.h"
#include "varnoxml/ledger_tables.h"
#include "varnoxml/line_reader.h"
#include "varnoxml/line_scan.h"
#include "varnoxml/value_parse.h"

namespace varno {

// One expected child element of a row.
struct TRowElement {
  std::string TagName;   // without angle brackets
  std::string TypeCode;  // "int", "str", "cur" or "dat"
  bool Required = false;

  // Prepared when the element list is set for a table.
  TagPattern Tag;
  char Type = 's';  // 'i', 's', 'c', 'd'
  int Field = -1;   // field of the context's Table named TagName in capitals
};

// The state of one table load, shared by all readers of that load.
struct TLoadContext {
  explicit TLoadContext(Feedback& feedback) : Progress(feedback) {}

  Feedback& Progress;  // messages, the wait window and the cancel request
  std::string Encoding;       // the main document's declared encoding (upper case)
  std::string SchemaVersion;  // named in the required-value message
  // Where reading stands: the section start tag, then, indented, the row element
  // and the last element read (CR LF between the lines).
  std::string ErrorLocation;
  // The last element looked at, rebuilt as start tag + value + end tag.
  std::string LastElementText;

  LineReader File;
  std::string_view Line;  // the current line; valid until the next NextLine
  MemTable* Table = nullptr;
  std::vector<TRowElement> Elements;
  // The row counts announced for the sections (progress maxima), by LedgerTableId.
  std::array<int32_t, kLedgerTableCount> Counts{};
  DateFormatSettings DateSettings;
  int64_t FileBytes = 0;  // size of the open file (bounds the room reserved for rows)
  // A section with more than two pieces of bytes left in the file is read in
  // pieces of this size by this many workers side by side (one: on this thread
  // alone); the result is the same (see ReadTableSection).
  unsigned Workers = 1;
  int64_t PieceBytes = int64_t{4} << 20;

  // Reads the next line into Line (empty at the end of the file); false at the end.
  bool NextLine();

  // Working buffers of the row reader, reused for every value.
  std::string DecodeBuffer;
  std::string ConvertBuffer;
};

// One member of the family of section loaders: which table, for which schema
// families, with which element list. The section and row tags, the wait text
// and the progress count are the table's (LedgerTableInfo).
struct ElementDef {
  const char* TagName;
  const char* TypeCode;
  bool Required;
};

struct SectionLoader {
  LedgerTableId Table;
  unsigned Families;  // FamilyBit of each family that has it
  std::span<const ElementDef> Elements;
};

// The section element a loader reads: "Naplok", or "FkNaplok" for the loader of
// 2.0.0.0 (start tag "<FkNaplok>").
const char* SectionName(const SectionLoader& loader);

// The fourteen section loaders.
std::span<const SectionLoader> SectionLoaders();
// The loader of a section for a schema family; null when the family has none.
const SectionLoader* FindSectionLoader(std::string_view section, SchemaFamily family);
// The loader of a table for a schema family; null when the family lacks it.
const SectionLoader* FindSectionLoader(LedgerTableId table, SchemaFamily family);

// Runs a section loader: WaitShow with its wait text and count (reset), the
// context's Table := `table`, its ErrorLocation := the section's start tag, its
// Elements := the loader's list; then ReadTableSection with its row tag. Throws
// Cancelled when the user stops it.
bool RunSectionLoader(const SectionLoader& loader, MemTable& table, TLoadContext& context);

// Sets the context's Elements to `defs`, prepared for the context's Table.
void SetRowElements(TLoadContext& context, std::span<const ElementDef> defs);

// Reads every row of the current section; `rowTag` is the row element's start
// tag ("<Tet>"). Leaves in the context's Line the first line after the last row
// that holds no row tag (normally the section's end tag). False when a row failed
// or the section had no row; the context's ErrorLocation then ends with the row
// tag and the last element.
//
// With more than one worker a big section is cut into pieces at lines that hold
// the row tag, read side by side, each into a table of its own, and the pieces
// are put together in the document's order. A piece counts only when the one
// before it ended exactly where it begins; where that fails, or a piece's row
// fails, the rest of the section is read here, row by row, so every row, message,
// line number and ErrorLocation is the one-thread reader's.
bool ReadTableSection(const std::string& rowTag, TLoadContext& context);

// Reads one row element into a new row of the context's Table.
bool ReadTableRow(TLoadContext& context);

// Fills every null or empty TKOD of `table` with the text of `sourceField`; false
// (no message) when a step fails.
bool FillMissingTKod(MemTable& table, const std::string& sourceField);

// The required-value message for an element of a document of `schemaVersion`.
std::string RequiredValueMessage(const std::string& tagName, const std::string& schemaVersion);

}  // namespace varno
