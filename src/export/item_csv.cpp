/*
 * Turns the visible fields of a table into delimited UTF-8 text and describes the result in a JSON
 * file beside it. Both outputs take their columns from the same selection, so the description
 * lists them in the order the CSV holds them. The two files are opened first, the rows are then
 * streamed through a memory buffer, and the description is built from the same table. Neither file
 * is committed until both are filled and a last cancel check has passed.
 */
#include "export/item_csv.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/codepage.h"
#include "common/currency.h"
#include "common/fileutil.h"
#include "common/json_output.h"
#include "common/safe_file.h"
#include "common/textutil.h"
#include "varnoxml/header_json.h"

namespace varno {
namespace {

constexpr char kSeparator = ';';
constexpr const char* kLineEnd = "\r\n";

// The visible fields: the export's columns.
std::vector<int> Columns(const MemTable& table) {
  // Holds field indexes, not column positions: with fields 0, 2 and 3 visible, column 1 is field
  // 2.
  std::vector<int> columns;
  for (int f = 0; f < table.FieldCount(); ++f)
    if (table.Field(f).visible) columns.push_back(f);
  return columns;
}

// Appends a Windows-1250 text as a CSV field in UTF-8.
void AppendText(std::string& out, std::string& utf8, std::string_view text) {
  // The conversion appends, so the previous cell's text has to go first; the caller lends one
  // string for all cells to reuse its storage.
  utf8.clear();
  AppendCp1250AsUtf8(utf8, text);
  AppendCsvField(out, utf8, kSeparator);
}

void WriteCsv(const MemTable& table, ReplacingFile& file, Feedback& feedback) {
  FILE* f = file.Stream();
  // The byte-order mark is put in the buffer before anything else, so it leads the file.
  std::string buf = kCsvByteOrderMark, utf8;
  auto flush = [&](bool force) {
    // Rows collect until the buffer reaches 1 MiB (1048576 bytes); it can exceed that by part of a
    // row, because the size is tested only between rows.
    if (!force && buf.size() < (1u << 20)) return;
    if (!buf.empty() && std::fwrite(buf.data(), 1, buf.size(), f) != buf.size()) file.Fail(errno);
    buf.clear();
  };
  const std::vector<int> columns = Columns(table);
  for (size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) buf += kSeparator;
    AppendText(buf, utf8, table.DisplayName(columns[c]));
  }
  buf += kLineEnd;
  for (int pos = 0; pos < table.RecordCount(); ++pos) {
    const int row = table.RowAt(pos);
    for (size_t c = 0; c < columns.size(); ++c) {
      // The separator goes in before the null test, so an empty cell keeps its place: 1, null, 3
      // gives "1;;3".
      if (c > 0) buf += kSeparator;
      const int field = columns[c];
      if (table.IsNull(row, field)) continue;
      switch (table.Field(field).type) {
        case FieldType::Integer: buf += std::to_string(table.GetInteger(row, field)); break;
        case FieldType::Currency: AppendCurrencyText(buf, table.GetCurrency(row, field)); break;
        case FieldType::String: AppendText(buf, utf8, table.GetString(row, field)); break;
        case FieldType::Date: AppendIsoDateTime(buf, table.GetFloat(row, field), false); break;
        case FieldType::DateTime: AppendIsoDateTime(buf, table.GetFloat(row, field), true); break;
      }
    }
    buf += kLineEnd;
    flush(false);
    feedback.WaitStep();
  }
  // Writes what is left below the threshold; for a table without rows this is the mark and the
  // heading line.
  flush(true);
}

Json ColumnJson(const MemTable& table, int field) {
  const FieldDef& def = table.Field(field);
  Json column = Json::object();
  column["name"] = Cp1250Text(table.DisplayName(field));
  column["field"] = Text(def.name);
  switch (def.type) {
    case FieldType::Integer: column["type"] = "integer"; break;
    case FieldType::String: column["type"] = "string"; break;
    case FieldType::Currency:
      column["type"] = "number";
      column["decimals"] = 4;
      break;
    case FieldType::Date:
      column["type"] = "date";
      column["format"] = "yyyy-mm-dd";
      break;
    case FieldType::DateTime:
      column["type"] = "datetime";
      column["format"] = "yyyy-mm-dd hh:nn:ss[.zzz]";
      break;
  }
  return column;
}

std::string Description(const MemTable& table, const DocumentHeader& header, const std::string& path) {
  Json d = Json::object();
  d["file"] = Text(ExtractFileName(path));
  d["encoding"] = "UTF-8";
  d["byte_order_mark"] = true;
  d["delimiter"] = std::string(1, kSeparator);
  d["quote"] = "\"";
  d["line_end"] = kLineEnd;
  d["decimal_point"] = ".";
  d["header_row"] = true;
  // Data rows only; the heading line is not counted.
  d["rows"] = table.RecordCount();
  Json columns = Json::array();
  for (int field : Columns(table)) columns.push_back(ColumnJson(table, field));
  d["columns"] = std::move(columns);
  Json records = Json::object();
  AddHeaderRecords(records, header);
  d["header"] = std::move(records);
  return Dump(d) + "\n";
}

}  // namespace

// The byte-order mark is not added here, so a caller starting a file puts it first. An empty list
// gives a bare line end.
void AppendCsvLine(std::string& out, const std::vector<std::string>& fieldsUtf8) {
  for (size_t i = 0; i < fieldsUtf8.size(); ++i) {
    if (i > 0) out += kSeparator;
    AppendCsvField(out, fieldsUtf8[i], kSeparator);
  }
  out += kLineEnd;
}

void WriteItemCsv(const MemTable& table, const DocumentHeader& header, const WriteTarget& target,
                  Feedback& feedback) {
  ReplacingFile csv(target);
  // The description takes over the target's replace and inputs settings, so both files follow the
  // same rules.
  ReplacingFile description(WriteTarget(target.path + kCsvDescriptionSuffix, target.replace, target.inputs));
  feedback.WaitShow(W("Exportálás folyamatban"), "", table.RecordCount(), true);
  WriteCsv(table, csv, feedback);
  const std::string text = Description(table, header, target.path);
  if (std::fwrite(text.data(), 1, text.size(), description.Stream()) != text.size()) description.Fail(errno);
  // Last point where a cancel can stop the export before the CSV, then the description, is put in
  // place.
  feedback.CheckCancel();
  csv.Commit();
  description.Commit();
}

}  // namespace varno
