#pragma once
// A table as a CSV file, for `varno load --dump-tables`.
#include <string>

#include "common/feedback.h"
#include "common/memtable.h"
#include "common/safe_file.h"

namespace varno::cli {

// Writes `table` to `path` (a file-system path, UTF-8): a header row of the field names,
// then the rows in the order of the active index, fields separated by ",", lines
// ended by LF. Texts are converted to UTF-8; a null field is an empty cell;
// Integer in decimal; Currency with up to four decimals and "." as the point;
// Date as YYYY-MM-DD; DateTime as YYYY-MM-DD HH:MM:SS (.zzz after it when the time
// has milliseconds). A cell holding a comma, a
// double quote, CR or LF is quoted, its quotes doubled. The file is written
// through ReplacingFile: it appears only when complete. Throws FileError with
// the Hungarian cause when it cannot be written (no partial file is left, an
// older file at the path is kept), and Cancelled when the feedback asks to stop
// (the temporary file is removed).
void WriteTableCsv(const MemTable& table, const WriteTarget& target, Feedback& feedback);

}  // namespace varno::cli
