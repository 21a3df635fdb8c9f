/*
 * Writes a table as CSV text into a buffer and passes it on to a replacing file in large pieces.
 * The header row comes first, then the records in index order, each cell formatted by its field
 * type. Control ends in a forced flush and the commit, so an exception on the way, from a write or
 * a cancel, leaves before the commit.
 */
#include "cli/table_csv.h"

#include <cerrno>
#include <cstdio>

#include "common/codepage.h"
#include "common/currency.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "common/safe_file.h"

namespace varno::cli {

namespace {

void AppendCell(std::string& out, std::string_view utf8) { AppendCsvField(out, utf8, ','); }

}  // namespace

void WriteTableCsv(const MemTable& table, const WriteTarget& target, Feedback& feedback) {
  ReplacingFile file(target);
  FILE* f = file.Stream();
  std::string buf;
  buf.reserve(1 << 20);
  // Runs after each row but writes only once the buffer holds 1 MiB, so the buffer can pass that
  // size by one row. With `force` the size does not matter, and an empty buffer writes nothing.
  auto flush = [&](bool force) {
    if (!force && buf.size() < (1u << 20)) return;
    if (!buf.empty() && std::fwrite(buf.data(), 1, buf.size(), f) != buf.size())
      ThrowWriteError(file.Target(), errno);  // the temporary file is removed, the old file kept
    buf.clear();
  };
  const int fields = table.FieldCount();
  for (int c = 0; c < fields; ++c) {
    if (c) buf += ',';
    AppendCell(buf, table.Field(c).name);
  }
  buf += '\n';
  std::string utf8;
  for (int pos = 0; pos < table.RecordCount(); ++pos) {
    // `pos` counts in index order, while the getters take the row number that RowAt gives for it.
    const int row = table.RowAt(pos);
    for (int c = 0; c < fields; ++c) {
      if (c) buf += ',';
      // The separator is already out, so a null still holds its column: 1, null, 3 gives "1,,3".
      if (table.IsNull(row, c)) continue;
      switch (table.Field(c).type) {
        // Numbers and dates skip AppendCell, since their text holds no comma, quote or line break.
        case FieldType::Integer: buf += std::to_string(table.GetInteger(row, c)); break;
        case FieldType::String:
          utf8 = Cp1250ToUtf8(table.GetString(row, c));
          AppendCell(buf, utf8);
          break;
        case FieldType::Currency: AppendCurrencyText(buf, table.GetCurrency(row, c)); break;
        case FieldType::Date: AppendIsoDateTime(buf, table.GetFloat(row, c), false); break;
        case FieldType::DateTime: AppendIsoDateTime(buf, table.GetFloat(row, c), true); break;
      }
    }
    buf += '\n';
    flush(false);
    // True at pos 4095, 8191 and so on: once in 4096 rows.
    if ((pos & 0xFFF) == 0xFFF) feedback.ProcessPendingEvents();  // a cancel leaves nothing behind
  }
  flush(true);
  // Must follow the forced flush, or the last rows would be missing from the finished file.
  file.Commit();
}

}  // namespace varno::cli
