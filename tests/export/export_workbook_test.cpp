/*
 * Writes ledger tables to .xls and .xlsx workbooks, reads them back with an independent reader and
 * compares cells, widths, sheet splits and progress. The first half calls WriteWorkbook()
 * directly, with joined fixture documents or with small generated tables whose cell values follow
 * from the row number. The second half goes through ExportLedgerItems(), which writes the workbook
 * and, when asked, opens it in a fake Excel; there the result, the registry value and the messages
 * are checked as well. Documents must pass through JoinLedgerItems() before an export, since the
 * flat table it returns is what gets written.
 */
#include "export/export_workbook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/user_registry.h"
#include "export/export_formats.h"
#include "export/mem_to_xls.h"
#include "export_test_support.h"
#include "fake_excel.h"
#include "ledger_fixture.h"
#include "testsupport/recording_ui.h"
#include "varnoxml/ledger_tables.h"

using namespace varno;
using namespace varno::test;
using namespace std::chrono_literals;

namespace {

// Column widths of the item sheets, A onwards, as the workbook format fixes them.
const std::map<std::string, std::string> kWidths = {
    {"1.0.0.0", "14 10 21 51 12 12 21 10 51 15 51 14 51 15 15 9 15 11 12 50 21 12 13 17 18 21 18 41 33 41 34"},
    {"1.0.1.0", "14 10 21 51 12 12 21 10 51 15 51 14 51 15 15 9 15 11 11 50 51 12 13 17 18 11 51 18 51 33 51 34"},
    {"2.0.0.0", "14 34 10 21 51 12 12 21 10 30 51 15 51 14 51 15 15 9 15 11 17 11 50 21 12 13 17 18 11 51 18 51 33 51 34"},
};

// Splits a width list at its blanks; reading stops at the end of the text or at the first thing
// that is not a number.
std::vector<int> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> v;
  for (int x; in >> x;) v.push_back(x);
  return v;
}

// The width the reader is expected to report for a width of `chars` characters. An .xls gives it
// back unchanged; an .xlsx holds it with padding, cut to 1/256 of a character. For 14: 14 * 7 =
// 98, plus 5 is 103, 103 / 7 * 256 = 3766.86, cut to 3766, and 3766 / 256 = 14.7109375.
double ReportedWidth(bool xls, double chars) {
  return xls ? chars : std::floor((std::floor(chars * 7 + 0.5) + 5) / 7 * 256) / 256;
}

std::string Family(const std::string& version) { return version == "1.0.1.1" ? "1.0.1.0" : version; }

struct Case {
  const char* version;
  const char* kind;
};

// Runs the same checks for each pair of schema version and file kind; the document is loaded and
// joined anew for each.
class ExportedWorkbook : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    doc = LoadFixture(GetParam().version);
    doc.Items = JoinLedgerItems(doc, fb);
    // Drops what the join reported, so that the wait messages compared at the end of the test come
    // from the writing alone.
    ui.Clear();
  }
  bool Xls() const { return std::string(GetParam().kind) == "xls"; }
  std::string Path() const { return dir / (std::string("export.") + GetParam().kind); }

  TempDir dir;
  RecordingUserInterface ui;
  Feedback fb{ui, 0ms};
  LoadedDocument doc;
};

TEST_P(ExportedWorkbook, HeaderSheetItemSheetCellsAndWidths) {
  const std::string version = GetParam().version;
  MemTable* table = doc.Items.get();
  // A date of 0 counts as no date.
  const int orphan = table->RowAt(3);
  // Must happen before the writing. RowAt() counts from 0, so this is the fourth item, found in
  // sheet row 4 below the headings.
  table->SetDateTime(orphan, table->FieldByName("GEDATUM"), 0);

  // The result counts the item sheets; "Adatlap" is not among them.
  ASSERT_EQ(WriteWorkbook(*table, doc.Header, Path(), KindOfName(GetParam().kind), true, 0, fb), 1);
  EXPECT_TRUE(table->Eof()) << "the table is left past its last row";
  const WorkbookDump d = DumpWorkbook(Path());
  ASSERT_EQ(d.sheets, (std::vector<std::string>{"Adatlap", "Fk_tételek_1"}));

  // "Adatlap": every cell, with the version-dependent "-".
  const bool v1000 = version == "1.0.0.0", v2000 = version == "2.0.0.0";
  // Keys are row numbers as Excel shows them, from 1, while Cell() counts from 0. An empty second
  // text means that column B has no cell in that row.
  const std::map<int, std::pair<std::string, std::string>> header = {
      {1, {"XML adatok", ""}},
      {2, {"Séma verzió:", version}},
      {3, {"Létrehozás időpontja:", "2017.10.13 08:30:00"}},
      {4, {"Létrehozó program neve:", "Könyvelő program"}},
      {5, {"Verzió száma:", "3.1"}},
      {7, {"Cégadatok", ""}},
      {8, {"Cégnév:", "Példa Őrség Kft."}},
      {9, {"Adószám:", "12345678-2-42"}},
      {10, {"Könyvelési év kezdete:", "2012.01.01"}},
      {11, {"Könyvelési év vége:", "2012.12.31"}},
      {12, {"Könyvelési pénznem:", "HUF"}},
      {13, {"Könyvelési pénz egység:", "1"}},
      {14, {"Cím:", "1011 Budapest, Fő utca 1."}},
      {15, {"Kapcsolat tartó:", "Kiss Éva"}},
      {16, {"Telefonszám:", "+36 1 234 5678"}},
      {19, {"Állomány adatok", ""}},
      {20, {"Rögzitők:", v1000 ? "-" : "1"}},
      {21, {"Időszakok:", "1"}},
      {22, {"ÁFA kulcsok:", v2000 ? "1" : "-"}},
      {23, {"Partnerek:", "2"}},
      {24, {"Számlaszámok:", "2"}},
      {25, {"Naplók:", "2"}},
      {26, {"Bizonylatok:", "2"}},
      {27, {"Tételek:", "4"}},
  };
  // Counts the cells expected, so that the comparison after the loop also catches cells in rows
  // not listed, such as 6, 17 and 18. The 24 rows listed give 24 labels and 21 values, 45 cells in
  // all.
  int cells = 0;
  for (const auto& [row, texts] : header) {
    SCOPED_TRACE(row);
    const DumpCell* a = d.Cell(0, row - 1, 0);
    // Cell() gives a null pointer for a cell that is not in the file, so the test has to stop here
    // before `a` is used.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, 's');
    EXPECT_EQ(a->text, texts.first);
    EXPECT_EQ(a->bold, row == 1 || row == 7 || row == 19);
    ++cells;
    if (!texts.second.empty()) {
      const DumpCell* b = d.Cell(0, row - 1, 1);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->type, 's');
      EXPECT_EQ(b->text, texts.second);
      EXPECT_FALSE(b->bold);
      ++cells;
    }
  }
  EXPECT_EQ(d.CellCount(0), cells);
  EXPECT_NEAR(d.widths.at({0, 0}), ReportedWidth(Xls(), 30), 1e-6);
  EXPECT_NEAR(d.widths.at({0, 1}), ReportedWidth(Xls(), 80), 1e-6);
  EXPECT_NEAR(d.widths.at({0, 2}), ReportedWidth(Xls(), 10), 1e-6);

  // Headings: the labels of the visible fields, bold, in field order; widths by
  // the width rule.
  std::map<std::string, int> col;  // field name -> column
  for (int f = 0; f < table->FieldCount(); ++f) {
    if (table->Field(f).visible) {
      // The size before the insertion is the next free column; read after col[...] has added the
      // field, it would be one too high.
      const int c = static_cast<int>(col.size());
      col[table->Field(f).name] = c;
      const DumpCell* h = d.Cell(1, 0, c);
      ASSERT_NE(h, nullptr) << c;
      EXPECT_EQ(h->text, Cp1250ToUtf8(table->Field(f).displayLabel));
      EXPECT_TRUE(h->bold);
    }
  }
  const std::vector<int> widths = Numbers(kWidths.at(Family(version)));
  ASSERT_EQ(widths.size(), col.size());
  for (size_t c = 0; c < widths.size(); ++c) {
    ASSERT_TRUE(d.widths.count({1, static_cast<int>(c)})) << c;
    EXPECT_NEAR(d.widths.at({1, static_cast<int>(c)}), ReportedWidth(Xls(), widths[c]), 1e-6) << c;
  }
  EXPECT_EQ(d.Cell(1, 0, static_cast<int>(col.size())), nullptr) << "hidden fields take no column";
  EXPECT_EQ(d.Cell(1, 0, col.at("PUAZO"))->text, "Pénzügyi azonosító");
  EXPECT_EQ(d.Cell(1, 0, col.at("ROGZITVE"))->text, "Rögzítve");

  // Data rows in table order, by the cell-type rule.
  auto cell = [&](int row, const char* field) { return d.Cell(1, row, col.at(field)); };
  // `row` is the sheet row, with the headings in row 0, so item 1 is in row 1. The expected cell
  // type follows from the format: 0 is a plain number, any other id (14 and 22 here) a date.
  auto number = [&](int row, const char* field, double value, int format = 0) {
    SCOPED_TRACE(std::string(field) + " row " + std::to_string(row));
    const DumpCell* c = cell(row, field);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, format == 0 ? 'n' : 'd');
    EXPECT_NEAR(c->number, value, 1e-8);
    EXPECT_EQ(c->format, format);
    EXPECT_FALSE(c->bold);
  };
  auto text = [&](int row, const char* field, const std::string& value) {
    SCOPED_TRACE(std::string(field) + " row " + std::to_string(row));
    const DumpCell* c = cell(row, field);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 's');
    EXPECT_EQ(c->text, value);
  };
  number(1, "BIZID", 10);
  number(1, "TETID", 1);
  number(1, "OSSZEG", 0.1);
  number(1, "GEDATUM", kMarch15, 14);
  text(2, "SZOVEG", "Hármas tétel");
  number(2, "OSSZEG", -250.25);
  number(2, "ROGZITVE", kMarch15, 14);       // midnight: a date
  number(3, "ROGZITVE", kMarch15At1430, 22); // with time of day
  number(3, "OSSZEG", 1234.5);
  number(3, "TELJDATUM", kMarch15, 14);
  // Dates are stored as day counts, so adding 30 gives the day 30 days later.
  number(2, "FIZHATARIDO", kMarch15 + 30, 14);
  text(3, "PARTNER_NEV", "Kovács és Társa Kft.");
  text(3, "NAPLO_NEV", "Bank");
  number(4, "BIZID", 99);
  // The first item has a date in this same column, so the cell is missing here because of the 0
  // set above, not because the column is left out.
  EXPECT_EQ(cell(4, "GEDATUM"), nullptr) << "a date of 0 gives no cell";
  EXPECT_EQ(cell(4, "NAPLO"), nullptr) << "no value, no cell";
  EXPECT_EQ(cell(3, "FIZHATARIDO"), nullptr);
  EXPECT_EQ(cell(3, "DEVOSSZEG"), nullptr);
  // col.at() throws for a field that the version does not have, so fields that differ between
  // versions are looked up inside their own branch.
  if (v1000) {
    number(1, "TARTOZIK_IDEGENKOD", 0);
    text(3, "ROGZITO", "Ödön");
  } else {
    text(3, "ROGZITO_NEV", "Rögzítő Ödön");
  }
  if (v2000) {
    number(3, "AFAKULCS_MERTEK", 27);
  }
  // No data row reaches past the last heading, so hidden fields leak no values either.
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(d.Cell(1, r, static_cast<int>(col.size())), nullptr);
  for (int r = 5; r < 8; ++r) EXPECT_EQ(d.Cell(1, r, 0), nullptr) << "four items, four rows";
  if (Xls()) {
    EXPECT_EQ(CheckBiff(Path()), "");
  }
  EXPECT_EQ(ui.WaitMessagesUtf8(),
            (std::vector<std::string>{"Exportálás folyamatban", "Ideiglenes munkafüzet mentése folyamatban"}));
}

INSTANTIATE_TEST_SUITE_P(Families, ExportedWorkbook,
                         testing::Values(Case{"1.0.0.0", "xls"}, Case{"1.0.0.0", "xlsx"}, Case{"1.0.1.0", "xls"},
                                         Case{"1.0.1.0", "xlsx"}, Case{"2.0.0.0", "xls"}, Case{"2.0.0.0", "xlsx"}),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string n = std::string("v") + info.param.version + "_" + info.param.kind;
                           // gtest does not accept dots in a parameter name; the results look like
                           // v1_0_0_0_xls.
                           for (char& c : n) c = c == '.' ? '_' : c;
                           return n;
                         });

// A plain table: ID (Integer) and NAME (Text(10)).
std::unique_ptr<MemTable> SimpleTable(int rows) {
  auto t = std::make_unique<MemTable>("t");
  t->AddField(FieldDef("ID", FieldType::Integer, 0, W("Azonosító")));
  t->AddField(FieldDef("NAME", FieldType::String, 10, W("Név")));
  t->Reserve(rows);
  // Row i holds i and "n" followed by i, so a cell read back tells which record it came from. The
  // longest name used here, "n65536", has 6 characters and fits the field's 10.
  for (int i = 1; i <= rows; ++i) {
    t->Append();
    // Fields are addressed by the order in which they were added: 0 is ID, 1 is NAME.
    t->FieldSetInteger(0, i);
    t->FieldSetString(1, "n" + std::to_string(i));
    t->Post();
  }
  return t;
}

// Splits small tables over several sheets by passing a low row limit, so the split can be checked
// without writing tens of thousands of rows.
class SheetSplit : public testing::TestWithParam<const char*> {
 protected:
  TempDir dir;
  RecordingUserInterface ui;
  Feedback fb{ui, 0ms};
  DocumentHeader header;
};

TEST_P(SheetSplit, AtTheRowLimitWithOneProgressBar) {
  const std::string kind = GetParam();
  struct Expect {
    int rows;
    std::vector<int> perSheet;
    std::vector<std::string> messages;
  };
  const Expect cases[] = {
      // The sheet being written first, then how many there are.
      {7, {3, 3, 1}, {"Exportálás folyamatban (1/3)", "Exportálás folyamatban (2/3)", "Exportálás folyamatban (3/3)"}},
      {6, {3, 3}, {"Exportálás folyamatban (1/2)", "Exportálás folyamatban (2/2)"}},
      {3, {3}, {"Exportálás folyamatban"}},
  };
  for (const Expect& e : cases) {
    SCOPED_TRACE(e.rows);
    fb.WaitClose();  // each export in a wait window of its own, as the driver opens it
    ui.Clear();
    auto t = SimpleTable(e.rows);
    const std::string path = dir / (std::to_string(e.rows) + "." + kind);
    // The last argument allows 3 records per sheet, headings not counted: 7 records need sheets of
    // 3, 3 and 1, while exactly 3 stay on one sheet and 6 fill two without an empty third.
    EXPECT_EQ(WriteWorkbook(*t, header, path, KindOfName(kind), true, 0, fb, 3), static_cast<int>(e.perSheet.size()));
    std::vector<std::string> messages = e.messages;
    messages.push_back("Ideiglenes munkafüzet mentése folyamatban");
    EXPECT_EQ(ui.WaitMessagesUtf8(), messages);
    // One bar over the whole export: never reset between the sheets nor for the
    // saving, which goes on from the rows' end (following the bytes packed) to
    // the full bar.
    const std::string saving = W("Ideiglenes munkafüzet mentése folyamatban");
    // For 7 rows the bar runs to 1007: positions up to 7 belong to the rows, the rest to the
    // saving.
    const int steps = e.rows + 1000;  // the saving's share is at least 1000 parts
    // -1 means that no update of that phase has been seen yet.
    int last = -1, lastSaved = -1;
    for (const auto& w : ui.wait) {
      if (w.event != RecordingUserInterface::WaitEvent::Update) continue;
      // ASSERT, because the maximum and position checked next belong to a bar.
      ASSERT_TRUE(w.state.progressMode);
      EXPECT_EQ(w.state.maximum, steps);
      if (w.state.message == saving) {
        // The first saving update is measured against the end of the rows, the later ones against
        // the one before: with 7 rows, a first position of 6 would fail.
        EXPECT_GE(w.state.position, std::max(lastSaved, e.rows)) << "the bar never goes back";
        lastSaved = w.state.position;
        continue;
      }
      // Once a saving update has been seen, a further row update would mean that the two phases
      // are mixed.
      EXPECT_EQ(lastSaved, -1) << "the rows before the saving";
      EXPECT_GE(w.state.position, last);
      last = w.state.position;
    }
    // Both phases must reach their end: for 7 rows the row updates finish at 7 and the saving at
    // 1007.
    EXPECT_EQ(last, e.rows);
    EXPECT_EQ(lastSaved, steps);

    const WorkbookDump d = DumpWorkbook(path);
    ASSERT_EQ(d.sheets.size(), e.perSheet.size() + 1);
    // Runs on across the sheets, so a record lost or written twice at a sheet boundary shifts the
    // numbers after it and fails. With 7 records, the third sheet has to begin at 7.
    int id = 1;
    for (size_t s = 0; s < e.perSheet.size(); ++s) {
      const int sheet = static_cast<int>(s) + 1;
      EXPECT_EQ(d.sheets[s + 1], "Fk_tételek_" + std::to_string(sheet));
      ASSERT_NE(d.Cell(sheet, 0, 0), nullptr);
      EXPECT_EQ(d.Cell(sheet, 0, 0)->text, "Azonosító");
      EXPECT_TRUE(d.Cell(sheet, 0, 1)->bold);
      for (int r = 1; r <= e.perSheet[s]; ++r, ++id) {
        ASSERT_NE(d.Cell(sheet, r, 0), nullptr);
        EXPECT_EQ(d.Cell(sheet, r, 0)->number, id);
        EXPECT_EQ(d.Cell(sheet, r, 1)->text, "n" + std::to_string(id));
      }
      // Two columns for the records and the heading row: a sheet with 1 record has 2 * (1 + 1) = 4
      // cells. A stray cell changes the count.
      EXPECT_EQ(d.CellCount(sheet), 2 * (e.perSheet[s] + 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SheetSplit, testing::Values("xls", "xlsx"));

// An .xls sheet has 65536 rows and the headings take one, which leaves 65535 records. Record 65536
// is the first that does not fit.
TEST(WriteWorkbook, RealXlsLimitGivesASecondSheetForRow65536) {
  TempDir dir;
  RecordingUserInterface ui;
  Feedback fb(ui);
  auto t = SimpleTable(65536);
  const std::string path = dir / "full.xls";
  EXPECT_EQ(WriteWorkbook(*t, DocumentHeader{}, path, WorkbookKind::Xls, false, 0, fb), 2);
  EXPECT_TRUE(ui.wait.empty()) << "no progress asked for";
  EXPECT_EQ(CheckBiff(path), "");
  const WorkbookDump d = DumpWorkbook(path);
  ASSERT_EQ(d.sheets, (std::vector<std::string>{"Adatlap", "Fk_tételek_1", "Fk_tételek_2"}));
  // 65535 records and the headings fill the sheet to its last row, which is index 65535 counted
  // from 0.
  EXPECT_EQ(d.CellCount(1), 2 * 65536);
  ASSERT_NE(d.Cell(1, 65535, 0), nullptr);
  EXPECT_EQ(d.Cell(1, 65535, 0)->number, 65535);
  // The second sheet repeats the headings above its single record: 2 + 2 cells.
  EXPECT_EQ(d.CellCount(2), 4);
  EXPECT_EQ(d.Cell(2, 1, 0)->number, 65536);
  EXPECT_EQ(d.Cell(2, 1, 1)->text, "n65536");
}

TEST(WriteWorkbook, KindIsExactlyXlsForTheOldForm) {
  TempDir dir;
  RecordingUserInterface ui;
  Feedback fb(ui);
  auto t = SimpleTable(1);
  for (const char* kind : {"xls", "XLS", "xlsx", ""}) {
    // These names have no extension, so the format written can depend on the kind alone.
    const std::string path = dir / (std::string("k_") + kind);
    WriteWorkbook(*t, DocumentHeader{}, path, KindOfName(kind), false, 0, fb);
    // The first four bytes tell the two containers apart whatever the file is called.
    const std::string head = ReadAll(path).substr(0, 4);
    if (std::string(kind) == "xls") {
      EXPECT_EQ(head, "\xD0\xCF\x11\xE0") << kind;  // OLE2 compound file
    } else {
      EXPECT_EQ(head, "PK\x03\x04") << kind;  // zip package
    }
  }
}

TEST(WriteWorkbook, EmptyTableStillWritesTheHeaderSheet) {
  TempDir dir;
  RecordingUserInterface ui;
  Feedback fb(ui);
  auto t = SimpleTable(0);
  for (const char* kind : {"xls", "xlsx"}) {
    const std::string path = dir / (std::string("empty.") + kind);
    // 0 item sheets is a normal result here, not a failure: the file is written all the same.
    EXPECT_EQ(WriteWorkbook(*t, DocumentHeader{}, path, KindOfName(kind), true, 0, fb), 0);
    EXPECT_EQ(DumpWorkbook(path).sheets, std::vector<std::string>{"Adatlap"});
  }
}

// A text field of 20 gives 20 + 1 = 21, and a longer label wins over a small field: 17 characters
// against 1 + 1 = 2. Very long fields come out as 50 (255 + 1 and 300 + 1 here), but 50 is not a
// plain upper limit, as the item sheets above have columns of 51.
TEST(WriteWorkbook, WidthRule) {
  struct W_ {
    FieldDef def;
    int width;
  };
  const W_ cases[] = {
      {FieldDef("X", FieldType::Integer, 0, "Id"), 9},
      {FieldDef("X", FieldType::Currency, 0, "Ft"), 15},
      {FieldDef("X", FieldType::Date, 0, "D"), 12},
      {FieldDef("X", FieldType::DateTime, 0, "D"), 18},
      {FieldDef("X", FieldType::String, 20, "Napló"), 21},
      {FieldDef("X", FieldType::String, 255, W("Partner megnevezés")), 50},
      {FieldDef("X", FieldType::String, 1, W("Sztornózott tétel")), 17},  // the label is longer
      {FieldDef("X", FieldType::String, 300, std::string(60, 'l')), 50},  // 301 beats the label
      {FieldDef("LONGFIELDNAME", FieldType::Integer, 0, ""), 13},          // no label: the name shows
  };
  for (const W_& c : cases) EXPECT_EQ(ColumnWidthFor(c.def), c.width) << c.def.displayLabel;
}

// ---- The export driver.

class ExportDriver : public testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }
  std::optional<uint32_t> Block(const std::string& v) {
    return UserRegistryFile().ReadInteger(FileBlockKey(v), "XL2Worksheets");
  }
  // The fixture document of `version`, joined.
  LoadedDocument Joined(const std::string& version) {
    // The join fills doc.Items, which the export needs. Clearing ui afterwards keeps the join's
    // messages out of what the tests compare.
    LoadedDocument doc = LoadFixture(version);
    doc.Items = JoinLedgerItems(doc, fb);
    ui.Clear();
    return doc;
  }
  bool Export(LoadedDocument& doc, const std::string& path, const std::string& kind, bool open) {
    return ExportLedgerItems(doc, path, KindOfName(kind), open, session, fb);
  }
  TempDir dir;
  RecordingUserInterface ui;
  Feedback fb{ui, 0ms};
  FakeLauncher excel;
  SpreadsheetSession session{&excel};  // the registry: the per-user file under XDG_CONFIG_HOME
};

TEST_F(ExportDriver, ExportsAndOpensWithTheFileBlockPutBack) {
  LoadedDocument doc = Joined("1.0.1.1");
  const std::string path = dir / "fkt.xlsx";
  std::optional<uint32_t> whileOpening;
  // Reads the registry while the workbook is being opened; after the export the value is 2 again
  // and the 0 would no longer show.
  excel.setup = [&](FakeExcel& app) { app.onOpen = [&] { whileOpening = Block("14.0"); }; };
  EXPECT_TRUE(Export(doc, path, "xlsx", true));
  EXPECT_EQ(ui.WaitMessagesUtf8(),
            (std::vector<std::string>{"Főkönyvi tételek exportálása a megadott munkafüzetbe", "Exportálás folyamatban",
                                      "Ideiglenes munkafüzet mentése folyamatban", "Munkafüzet megnyitása"}));
  EXPECT_FALSE(fb.WaitShown());
  EXPECT_EQ(whileOpening, 0u);
  EXPECT_EQ(Block("14.0"), 2u);
  EXPECT_TRUE(excel.running->visible);
  // "1.0.1.1" exports the 1.0.1.x table: 32 columns.
  const WorkbookDump d = DumpWorkbook(path);
  ASSERT_EQ(d.sheets.size(), 2u);
  // Columns count from 0, so index 31 is the last of the 32 and index 32 must be empty.
  EXPECT_NE(d.Cell(1, 0, 31), nullptr);
  EXPECT_EQ(d.Cell(1, 0, 32), nullptr);
  EXPECT_EQ(d.Cell(1, 0, 25)->text, "Rögzítőkód");
}

TEST_F(ExportDriver, BlockThatWasZeroStaysZero) {
  LoadedDocument doc = Joined("2.0.0.0");
  excel.version = "15.0";
  // Written before the export, so that the export finds the 0 and has nothing to lift and nothing
  // to put back.
  ASSERT_TRUE(UserRegistryFile().WriteInteger(FileBlockKey("15.0"), "XL2Worksheets", 0));
  EXPECT_TRUE(Export(doc, dir / "a.xls", "xls", true));
  EXPECT_EQ(Block("15.0"), 0u);
}

TEST_F(ExportDriver, WithoutOpeningNeitherExcelNorTheRegistryIsTouched) {
  LoadedDocument doc = Joined("1.0.0.0");
  EXPECT_TRUE(Export(doc, dir / "a.xls", "xls", false));
  EXPECT_TRUE(excel.log.empty());
  // Even the settings folder is not created, so the check covers more than the registry file.
  EXPECT_FALSE(std::filesystem::exists(dir / "varno"));
}

TEST_F(ExportDriver, EmptyTableWritesAdatlapAloneAndDoesNotStartExcel) {
  LoadedDocument doc = LoadFixture("1.0.0.0");
  // Closing and opening the item table again leaves it without rows. This has to come before the
  // join, which builds the flat table from it.
  doc.Ledger->tblFkTet->Close();
  doc.Ledger->tblFkTet->Open();
  doc.Items = JoinLedgerItems(doc, fb);
  ui.Clear();
  const std::string path = dir / "empty.xlsx";
  // False tells the caller that no item was exported, though the workbook with "Adatlap" is
  // written and no message is shown.
  EXPECT_FALSE(Export(doc, path, "xlsx", true));
  EXPECT_EQ(DumpWorkbook(path).sheets, std::vector<std::string>{"Adatlap"});
  EXPECT_TRUE(excel.log.empty());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExportDriver, ExcelNotInstalledLeavesTheResultTrue) {
  LoadedDocument doc = Joined("1.0.1.0");
  excel.installed = false;
  // The result speaks of the written workbook, not of its opening, so it stays true while the user
  // is told that Excel did not start.
  EXPECT_TRUE(Export(doc, dir / "a.xlsx", "xlsx", true));
  EXPECT_EQ(ui.TextsUtf8(), (std::vector<std::string>{"Cannot start Excel/Excel not installed ?",
                                                      "Nem sikerült létrehozni a munkafüzet objektumot."}));
}

// An automation error that the opening does not handle itself (here: the version
// cannot be read) is shown, and the export still counts as done.
TEST_F(ExportDriver, UnhandledAutomationErrorDoesNotChangeTheResult) {
  LoadedDocument doc = Joined("1.0.1.0");
  // The application is created but already dead, so the first question to it, for the version,
  // fails.
  excel.setup = [](FakeExcel& app) { app.dead = true; };
  EXPECT_TRUE(Export(doc, dir / "a.xlsx", "xlsx", true));
  EXPECT_EQ(ui.TextsUtf8(), std::vector<std::string>{"RPC server unavailable"});
  EXPECT_FALSE(fb.WaitShown());
}

TEST_F(ExportDriver, NotJoinedOrUnwritablePath) {
  LoadedDocument doc = LoadFixture("1.0.1.0");  // no flat item table
  // Without a joined table the export ends with false before anything is written, so no file
  // appears at the path.
  EXPECT_FALSE(Export(doc, dir / "x.xlsx", "xlsx", true));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.xlsx"));
  doc.Items = JoinLedgerItems(doc, fb);
  // A folder in the place of the target cannot be replaced by a file. This is reported as an
  // exception, not as false, and Excel is not started.
  std::filesystem::create_directory(dir / "folder.xls");
  EXPECT_THROW(Export(doc, dir / "folder.xls", "xls", true), FileError);
  EXPECT_TRUE(excel.log.empty());
}

// Cancelled at any check of the writing or the saving, the export throws
// Cancelled: the file that was at the path is kept byte for byte, no temporary
// file is left in the folder, the spreadsheet program is not started. The
// checks are tried one by one until the export runs to its end (the saving of an
// .xlsx checks as long as its packing takes).
TEST_F(ExportDriver, CancelKeepsTheOldFileAndLeavesNothingBehind) {
  for (const char* kind : {"xls", "xlsx"}) {
    SCOPED_TRACE(kind);
    LoadedDocument doc = Joined("2.0.0.0");
    const std::string path = dir / (std::string("old.") + kind);
    WriteAll(path, "the workbook that was here");
    // Includes the old workbook, so the comparison after each cancelled run shows both a lost file
    // and a leftover one.
    const auto before = ListDir(dir.path());
    int n = 0;
    // Each round lets the export pass n checks before it is cancelled, so the cancelling moves on
    // by one check per round. The loop ends when a run finishes without throwing; n is declared
    // outside to be read afterwards.
    for (;; ++n) {
      SCOPED_TRACE(n);
      ui.Clear();
      ui.cancelAfterChecks = n;
      try {
        Export(doc, path, kind, false);
        break;  // no check was left to cancel at
      } catch (const Cancelled&) {
      }
      EXPECT_EQ(ReadAll(path), "the workbook that was here");
      EXPECT_EQ(ListDir(dir.path()), before);
      EXPECT_FALSE(fb.WaitShown());
      EXPECT_TRUE(ui.messages.empty());
    }
    ui.cancelAfterChecks = -1;
    // n is now the number of runs that were cancelled. The document has 4 items, so more than 4
    // shows that there are checks beyond one for each row.
    EXPECT_GT(n, 4) << "a check at every row and in the saving";
    // The last run was not cancelled, so the old content has now been replaced by a complete
    // workbook.
    EXPECT_EQ(DumpWorkbook(path).sheets, (std::vector<std::string>{"Adatlap", "Fk_tételek_1"}));
    std::filesystem::remove(path);
  }
  EXPECT_TRUE(excel.log.empty());
}

}  // namespace
