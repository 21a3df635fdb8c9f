#include "export/export_workbook.h"

#include <algorithm>
#include <vector>

#include "common/codepage.h"
#include "common/errors.h"
#include "export/export_formats.h"
#include "varnoxml/ledger_tables.h"

namespace varno {
namespace {

void WriteHeaderSheet(TXlsxSeged& seged, const DocumentHeader& header) {
  WorkbookWriter& book = seged.Book();
  const int s = book.AddSheet(W("Adatlap"));
  book.SetColumnWidth(s, 0, 30);
  book.SetColumnWidth(s, 1, 80);
  book.SetColumnWidth(s, 2, 10);
  // Rows are 1-based, as the sheet shows them.
  auto title = [&](int row, const char* textUtf8) { book.WriteText(s, row - 1, 0, W(textUtf8), true); };
  auto line = [&](int row, const char* labelUtf8, const std::string& value) {
    book.WriteText(s, row - 1, 0, W(labelUtf8), false);
    book.WriteText(s, row - 1, 1, value);
  };

  using X = TXMLAdatokRecord;
  title(1, "XML adatok");
  int row = 2;
  for (auto m : {&X::Verzio, &X::Letrehozva, &X::ProgramNev, &X::ProgramVerzio})
    line(row++, LabelOf(XMLAdatokFields(), m), header.XMLAdatokRec.*m);

  title(7, "Cégadatok");
  row = 8;
  for (const auto& f : CegadatokFields())
    if (f.LabelUtf8) line(row++, f.LabelUtf8, header.CegAdatokRec.*f.Member);

  // The control numbers under the tables' captions, each in its row; "-" for a
  // table the version does not have.
  title(19, "Állomány adatok");
  std::vector<const LedgerTableInfo*> tables;
  for (const LedgerTableInfo& t : LedgerTableInfos()) tables.push_back(&t);
  std::sort(tables.begin(), tables.end(), [](auto* a, auto* b) { return a->HeaderSheetRow < b->HeaderSheetRow; });
  for (const LedgerTableInfo* t : tables)
    line(t->HeaderSheetRow, PlainCaption(*t).c_str(),
         HasTable(*t, header.Family) ? header.EllenorzesRec.*t->Control : std::string("-"));
}

}  // namespace

TXlsxSeged::TXlsxSeged(WorkbookKind kind, const WriteTarget& target)
    : kind_(kind), book_(CreateWorkbookWriter(kind, target)) {}

int TXlsxSeged::AddSheet(const std::string& name) {
  try {
    // A sheet name keeps at most 31 characters.
    return book_->AddSheet(name.substr(0, kMaxSheetNameLength));
  } catch (const Error&) {
    // A sheet the writer refuses is reported as -1 instead of an exception.
    return -1;
  }
}

// The wider of data and heading wins: an Integer with a 12-character label gets 12, a String of
// size 10 with a 6-character label gets 11. A String of size 254 would need 255 and is held to 50,
// unless its label is longer still.
int ColumnWidthFor(const FieldDef& field) {
  int width = 0;
  switch (field.type) {
    case FieldType::Integer: width = 9; break;
    case FieldType::Currency: width = 15; break;
    case FieldType::Date: width = 12; break;
    case FieldType::DateTime: width = 18; break;
    case FieldType::String: width = field.size + 1; break;
  }
  // The heading is the label (the name when there is none); Windows-1250, one
  // byte a character.
  const int label = static_cast<int>((field.displayLabel.empty() ? field.name : field.displayLabel).size());
  if (label > width) return label;
  if (width >= 255) return 50;
  return width > 0 ? width : 0;
}

std::vector<ItemColumn> VisibleColumns(const MemTable& table) {
  std::vector<ItemColumn> columns;
  for (int f = 0; f < table.FieldCount(); ++f)
    if (table.Field(f).visible) columns.push_back({f, table.Field(f).type});
  return columns;
}

void WriteItemHeadings(WorkbookWriter& book, int sheet, int firstColumn, const MemTable& table,
                       const std::vector<ItemColumn>& columns) {
  for (size_t c = 0; c < columns.size(); ++c) {
    const int col = firstColumn + static_cast<int>(c);
    book.WriteText(sheet, 0, col, table.DisplayName(columns[c].field), true);
    const int width = ColumnWidthFor(table.Field(columns[c].field));
    if (width > 0) book.SetColumnWidth(sheet, col, width);
  }
}

void WriteItemCells(WorkbookWriter& book, int sheet, int sheetRow, int firstColumn, const MemTable& table, int row,
                    const std::vector<ItemColumn>& columns) {
  for (size_t c = 0; c < columns.size(); ++c) {
    double number = 0;
    std::string_view text;
    if (!table.ReadCell(row, columns[c].field, number, text)) continue;
    const int col = firstColumn + static_cast<int>(c);
    switch (columns[c].type) {
      case FieldType::Integer:
      case FieldType::Currency: book.WriteNumber(sheet, sheetRow, col, number); break;
      case FieldType::Date:
      case FieldType::DateTime:
        if (number > 0) book.WriteDate(sheet, sheetRow, col, number);
        break;
      case FieldType::String: book.WriteText(sheet, sheetRow, col, text); break;
    }
  }
}

namespace {

// The bar's parts of the saving beside n rows: the format's share (an .xlsx is
// packed while its rows are written and its saving takes about a thirtieth of
// their time; an .xls is written out whole at the end, about a third), and at
// least enough parts to move smoothly.
int SaveSteps(int rows, WorkbookKind kind) { return std::max(rows / FormatOf(kind).RowsPerSavePart, 1000); }

}  // namespace

int WriteWorkbook(MemTable& table, const DocumentHeader& header, const WriteTarget& target, WorkbookKind kind,
                  bool showProgress, int rowCount, Feedback& feedback, int rowsPerSheet) {
  const int n = rowCount != 0 ? rowCount : table.RecordCount();
  TXlsxSeged seged(kind, target);
  const int limit = rowsPerSheet > 0 ? rowsPerSheet : FormatOf(seged.Kind()).RowsPerSheet;
  WorkbookWriter& book = seged.Book();

  WriteHeaderSheet(seged, header);

  const std::vector<ItemColumn> columns = VisibleColumns(table);

  const int sheets = n / limit + (n % limit > 0 ? 1 : 0);
  // One bar over the whole export: the rows, then the saving, which goes on from
  // where the rows left it (a share of the bar as long as it takes beside them).
  const int saveSteps = SaveSteps(n, seged.Kind());
  const int steps = n + saveSteps;
  int result = 0;
  for (int i = 1; i <= sheets; ++i) {
    if (showProgress) {
      if (sheets == 1) {
        feedback.WaitShow(W("Exportálás folyamatban"), "", steps, true);
      } else {
        // The sheet being written, then how many there are: "(8/16)", the eighth of sixteen.
        feedback.WaitShow(W("Exportálás folyamatban (") + std::to_string(i) + "/" + std::to_string(sheets) + ")", "",
                          steps, false);
      }
    }
    const int k = seged.AddSheet(W("Fk_tételek_") + std::to_string(i));
    WriteItemHeadings(book, k, 0, table, columns);
    if (i == 1) table.First();
    const int last = i * limit;  // rows of this sheet: positions up to here
    int r = 1;
    while (!table.Eof() && table.RecNo() <= last) {
      WriteItemCells(book, k, r, 0, table, table.CurrentRow(), columns);
      ++r;
      table.Next();
      if (feedback.WaitShown()) feedback.WaitStep();
    }
    result = i;
    feedback.CheckCancel();
  }
  // The saving goes on on the same bar, following the bytes packed; it lets the
  // events through and can be cancelled like the rows.
  if (showProgress) feedback.WaitShow(W("Ideiglenes munkafüzet mentése folyamatban"), "", steps, sheets == 0);
  struct Passes : SaveProgress {
    Feedback& feedback;
    bool bar;
    int from, share;
    Passes(Feedback& f, bool b, int start, int s) : feedback(f), bar(b), from(start), share(s) {}
    void Packed(uint64_t done, uint64_t total) override {
      if (bar && feedback.WaitShown() && total > 0)
        feedback.WaitStepTo(from + static_cast<int>(std::min(done, total) * static_cast<uint64_t>(share) / total));
      else
        feedback.ProcessPendingEvents();
    }
  } passes(feedback, showProgress, n, saveSteps);
  book.Save(&passes);
  return result;
}

}  // namespace varno
