#pragma once
// The flat item table as CSV, for analysis tools and scripts, with a small JSON
// description beside it (PATH.json) so that they can import it typed.
//
// The CSV (RFC 4180): UTF-8 with a byte-order mark, ";" between fields, CR LF
// after every line, a heading row of the export's column headings, then the
// visible fields of every row in the table's order. A field holding ";", a
// double quote, CR or LF is quoted, its quotes doubled. Integers in decimal,
// amounts exactly with "." and up to four decimals, dates "yyyy-mm-dd",
// date-times "yyyy-mm-dd hh:nn:ss" (".zzz" after it when the time has
// milliseconds), an empty field empty.
//
// The description: the CSV's file name, its form (encoding, byte-order mark,
// delimiter, quote, line end, decimal point), its row count, its columns (name,
// field, type: "integer", "string", "number", "date" or "datetime", with the
// format of dates and the decimals of amounts) and the document's header records
// as `varno info --json` gives them.
#include <string>
#include <vector>

#include "common/feedback.h"
#include "common/memtable.h"
#include "common/safe_file.h"
#include "varnoxml/header_reader.h"

namespace varno {

// A CSV file of this form (also the batch runs' summary): its first bytes, and
// one line of UTF-8 fields appended to `out`.
inline constexpr const char* kCsvByteOrderMark = "\xEF\xBB\xBF";
void AppendCsvLine(std::string& out, const std::vector<std::string>& fieldsUtf8);

// The description's path is the CSV's with this after it.
inline constexpr const char* kCsvDescriptionSuffix = ".json";

// Writes `table` to `target` and its description beside it (the target's path
// + kCsvDescriptionSuffix, written as the target allows). Both are written whole
// before either is put in place, and an older file stays where a write failed or
// was cancelled. The wait window follows the rows (a cancel there throws
// Cancelled). Throws FileError naming the file.
void WriteItemCsv(const MemTable& table, const DocumentHeader& header, const WriteTarget& target,
                  Feedback& feedback);

}  // namespace varno
