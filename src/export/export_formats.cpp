/*
 * One constant table ties each output kind to its name, extension, dialog texts, row limits and
 * writer, and the functions after it answer their questions by scanning that table. A row carries
 * either a workbook factory or a whole-document writer and null for the other, so a caller must
 * test the pointer before calling it. Lookups that match nothing fall back to xlsx and do not
 * report the miss.
 */
#include "export/export_formats.h"

#include <iterator>

#include "common/codepage.h"
#include "common/fileutil.h"
#include "export/item_csv.h"
#include "export/ledger_database.h"
#include "export/workbook_writer_impl.h"

namespace varno {

namespace {

std::unique_ptr<WorkbookWriter> NewXlsx(const WriteTarget& target) { return NewXlsxWriter(target); }

// Gives the item writer the signature of the WriteDocument column. The items must be loaded by
// then, since document.Items is dereferenced here.
void WriteCsv(const LoadedDocument& document, const WriteTarget& target, Feedback& feedback) {
  WriteItemCsv(*document.Items, document.Header, target, feedback);
}

constexpr const char* kToWorkbook = "Főkönyvi tételek exportálása a megadott munkafüzetbe";

// clang-format off
constexpr ExportFormat kFormats[] = {
    {WorkbookKind::Xls, "xls", ".xls", "Microsoft Excel munkafüzet (*.xls)|*.xls", nullptr,
     "RExcel97", "Excel 97-2003 (xls)", kXlsMaxRows - 1, 3, NewXlsWriter, nullptr, "", kToWorkbook},
    {WorkbookKind::Sqlite, "sqlite", ".sqlite", "SQLite adatbázis (*.sqlite)|*.sqlite", nullptr,
     "RSQLite", "SQLite adatbázis (*.sqlite)", 0, 0, nullptr, WriteLedgerDatabase, "",
     "Főkönyvi tételek exportálása a megadott adatbázisba"},
    {WorkbookKind::Csv, "csv", ".csv", "CSV fájl (*.csv)|*.csv", nullptr,
     nullptr, nullptr, 0, 0, nullptr, WriteCsv, kCsvDescriptionSuffix,
     "Főkönyvi tételek exportálása a megadott CSV fájlba"},
    {WorkbookKind::Xlsx, "xlsx", ".xlsx", "Microsoft Excel munkafüzet (*.xlsx)|*.xlsx",
     "Excel 2007 munkafüzet (*.xlsx)|*.xlsx", "RExcel2010", "Excel 2007-2013 (xlsx)", kXlsxMaxRows - 1, 30, NewXlsx,
     nullptr, "", kToWorkbook},
};
// clang-format on

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && StartsWithNoCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

std::span<const ExportFormat> ExportFormats() { return kFormats; }

const ExportFormat& FormatOf(WorkbookKind kind) {
  for (const ExportFormat& f : kFormats)
    if (f.Kind == kind) return f;
  return kFormats[std::size(kFormats) - 1];
}

WorkbookKind KindOfName(std::string_view name) {
  for (const ExportFormat& f : kFormats)
    if (name == f.Name) return f.Kind;
  return kDefaultExportKind;
}

WorkbookKind KindOfFileName(std::string_view path) {
  // The dot is compared too, so "a.xlsx" does not match ".xls" and the order of the rows does not
  // matter.
  for (const ExportFormat& f : kFormats)
    if (EndsWithNoCase(path, f.Extension)) return f.Kind;
  return kDefaultExportKind;
}

std::string WithExportExtension(std::string_view path, WorkbookKind kind) {
  if (path.empty()) return std::string();
  const std::string extension = FormatOf(kind).Extension;
  const std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  // A leading dot belongs to the name: ".xls" counts as having no extension and becomes ".xls.xls"
  // for Xls.
  const std::string_view current =
      dot == std::string::npos || dot == 0 ? std::string_view() : std::string_view(name).substr(dot);
  auto same = [](std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); };
  if (same(current, extension)) return std::string(path);
  // For Xlsx, "book.CSV" loses its last 4 characters and becomes "book.xlsx", while "march.2024"
  // matches no row and becomes "march.2024.xlsx".
  for (const ExportFormat& f : kFormats)
    if (same(current, f.Extension)) return std::string(path.substr(0, path.size() - current.size())) + extension;
  return std::string(path) + extension;
}

std::vector<std::string> ExportFiles(WorkbookKind kind, const std::string& path) {
  const std::string companion = FormatOf(kind).CompanionSuffix;
  if (companion.empty()) return {path};
  return {path, path + companion};
}

}  // namespace varno
