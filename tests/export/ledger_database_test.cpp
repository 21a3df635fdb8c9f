/*
 * Reads back the SQLite file written by WriteLedgerDatabase and compares it with the document in
 * memory. Query turns a result set into Cells, and Expected builds the Cell that a table value
 * should have become, so that storage class and value are compared together. The parameterised
 * fixture loads a schema version, adds awkward rows and only then joins, since the view is checked
 * against that join. A last test covers cancelling and a missing target folder.
 */
#include "export/ledger_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/currency.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/textutil.h"
#include "export/mem_to_xls.h"
#include "export_test_support.h"
#include "ledger_fixture.h"
#include "testsupport/recording_ui.h"
#include "testsupport/temp_dir.h"

using namespace varno;
using namespace varno::test;
using namespace std::chrono_literals;

namespace {

// A cell as SQLite holds it: its storage class and its value as text.
struct Cell {
  // A REAL fills only `real`, other non-null values fill only `text`, and a null fills neither.
  // The unused member keeps its default on both sides, so operator== can compare all three.
  int type = SQLITE_NULL;
  std::string text;
  double real = 0;
  bool operator==(const Cell& o) const { return type == o.type && text == o.text && real == o.real; }
};

// googletest finds this overload through the argument's namespace and uses it to show a Cell in a
// failure message.
void PrintTo(const Cell& c, std::ostream* os) { *os << "(" << c.type << " " << c.text << " " << c.real << ")"; }

struct Result {
  std::vector<std::string> columns;
  std::vector<std::vector<Cell>> rows;
};

// Runs one statement and returns its column names and rows. It opens read-only, so a missing file
// is a failure and is not created as an empty database. The checks are EXPECT because googletest's
// ASSERT macros cannot be used in a function that returns a value.
Result Query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  Result r;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  for (int c = 0; c < sqlite3_column_count(st); ++c) r.columns.push_back(sqlite3_column_name(st, c));
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<Cell> row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      Cell cell;
      // The type has to be read before the value: sqlite3_column_text may convert the cell, after
      // which its reported type is undefined.
      cell.type = sqlite3_column_type(st, c);
      // Floats are kept as doubles so that no text formatting enters the comparison. Nulls are
      // skipped because sqlite3_column_text returns a null pointer for them, from which no
      // std::string may be built.
      if (cell.type == SQLITE_FLOAT)
        cell.real = sqlite3_column_double(st, c);
      else if (cell.type != SQLITE_NULL)
        cell.text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      row.push_back(cell);
    }
    r.rows.push_back(row);
  }
  // The statement goes first, as sqlite3_close refuses to close a connection that still has one
  // open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return r;
}

// A table cell as the database must hold it.
Cell Expected(const MemTable& t, int row, int f) {
  Cell c;
  // A default Cell already has the type SQLITE_NULL.
  if (t.IsNull(row, f)) return c;
  switch (t.Field(f).type) {
    case FieldType::Integer:
      c.type = SQLITE_INTEGER;
      c.text = std::to_string(t.GetInteger(row, f));
      break;
    case FieldType::Currency:
      // The expected value goes through the same rounding to a double, so an amount such as
      // INT64_MAX, which no double holds exactly, still compares equal.
      c.type = SQLITE_FLOAT;
      c.real = CurrencyToDouble(t.GetCurrency(row, f));
      break;
    case FieldType::String:
      c.type = SQLITE_TEXT;
      c.text = Cp1250ToUtf8(t.GetString(row, f));
      break;
    case FieldType::Date:
    case FieldType::DateTime:
      // Both date types become TEXT. The value is a day serial, for example 40983 for 2012-03-15,
      // and the last argument is true only for DateTime.
      c.type = SQLITE_TEXT;
      AppendIsoDateTime(c.text, t.GetFloat(row, f), t.Field(f).type == FieldType::DateTime);
      break;
  }
  return c;
}

class LedgerDatabaseTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    doc = LoadFixture(GetParam());
    LedgerDataModule& d = *doc.Ledger;
    // A faulty document: repeated keys (the first row wins the join, both are
    // kept), a lookup row without a key (never found), an amount beyond a
    // double's precision, a time with milliseconds, text with quotes.
    AddRow(d.tblFkNaplo, {{"KOD", 2}, {"NEV", "Második bank"}});
    AddRow(d.tblFkNaplo, {{"NEV", "Kulcs nélkül"}});
    AddRow(d.tblPartner, {{"KOD", 5}, {"NEV", "Ismétlődő partner"}});
    MemTable& items = *d.tblFkTet;
    AddRow(&items, {{"BIZID", 10}, {"TETID", 2}, {"SZOVEG", "\"Idézett\"; tétel"}, {"PARTNER", 5},
                    {"ROGZITVE", kMarch15At1430 + 0.123 / 86400}});
    // Used directly as a row number, not passed through RowAt, relying on an appended row taking
    // the last number whatever the sort order.
    const int pos = items.RecordCount() - 1;
    items.SetCurrency(pos, items.FieldByName("OSSZEG"), INT64_MAX);
    // Joined after all the added rows, so the flat table holds five items: the four of the fixture
    // and the one above.
    doc.Items = JoinLedgerItems(doc, fb);
  }

  LoadedDocument doc;
  // Must stay declared before fb, which is constructed from it; members are initialised in
  // declaration order.
  RecordingUserInterface ui;
  Feedback fb{ui, 0ms};
  TempDir dir;
};

// Every ledger table's rows in its order with their types, and the view
// against the flat item table of the join, cell by cell.
TEST_P(LedgerDatabaseTest, TablesAndTheViewOfTheJoin) {
  const std::string path = dir / "f.sqlite";
  WriteLedgerDatabase(doc, path, fb);
  for (const MemTable* t : doc.Ledger->Tables()) {
    SCOPED_TRACE(t->Name());
    const Result r = Query(path, "SELECT * FROM \"" + t->Name() + "\" ORDER BY rowid");
    // The sizes are asserted first because the loops below index the result by the table's own
    // counts.
    ASSERT_EQ(r.rows.size(), size_t(t->RecordCount()));
    ASSERT_EQ(r.columns.size(), size_t(t->FieldCount()));
    for (int f = 0; f < t->FieldCount(); ++f) EXPECT_EQ(r.columns[size_t(f)], t->Field(f).name);
    // RowAt turns a position in the table's current order into a row number, so the rowid order in
    // the file has to follow that order.
    for (int pos = 0; pos < t->RecordCount(); ++pos)
      for (int f = 0; f < t->FieldCount(); ++f)
        EXPECT_EQ(r.rows[size_t(pos)][size_t(f)], Expected(*t, t->RowAt(pos), f)) << pos << " " << t->Field(f).name;
  }

  const MemTable& flat = *doc.Items;
  // Queried without ORDER BY on purpose of the comparison below: the view has to deliver the rows
  // in the join's order by itself.
  const Result view = Query(path, "SELECT * FROM tetelek");
  std::vector<int> visible;
  for (int f = 0; f < flat.FieldCount(); ++f)
    if (flat.Field(f).visible) visible.push_back(f);
  ASSERT_EQ(view.columns.size(), visible.size());
  for (size_t c = 0; c < visible.size(); ++c) EXPECT_EQ(view.columns[c], Cp1250ToUtf8(flat.DisplayName(visible[c])));
  ASSERT_EQ(view.rows.size(), size_t(flat.RecordCount()));
  for (int pos = 0; pos < flat.RecordCount(); ++pos)
    for (size_t c = 0; c < visible.size(); ++c)
      EXPECT_EQ(view.rows[size_t(pos)][c], Expected(flat, flat.RowAt(pos), visible[c]))
          << pos << " " << flat.Field(visible[c]).name;
}

TEST_P(LedgerDatabaseTest, IndexesHeaderAndControlNumbers) {
  const std::string path = dir / "f.sqlite";
  WriteLedgerDatabase(doc, path, fb);
  // Plain indexes: each table's key and the keys the join follows.
  std::vector<std::string> indexes;
  for (const auto& row : Query(path, "SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name").rows) {
    indexes.push_back(row[0].text);
    // A unique index would reject the repeated keys added in SetUp, such as the second partner 5.
    EXPECT_EQ(row[1].text.find("UNIQUE"), std::string::npos) << row[1].text;
  }
  const bool v1000 = doc.Family() == SchemaFamily::V1000, v2000 = doc.Family() == SchemaFamily::V2000;
  std::vector<std::string> expected = {"tblFkBiz_BIZID", "tblFkBiz_IDOSZAK", "tblFkBiz_NAPLO", "tblFkNaplo_KOD",
                                       "tblFkTet_BIZID_TETID", "tblFkTet_KOVETEL", "tblFkTet_PARTNER",
                                       "tblFkTet_TARTOZIK", "tblIdoszak_KOD", "tblPartner_KOD", "tblSzamlaszam_KOD"};
  if (v2000) expected.insert(expected.end(), {"tblAfaKulcs_KOD", "tblFkTet_AFAKULCS"});
  if (!v1000) expected.insert(expected.end(), {"tblFkTet_ROGZITO", "tblRogzito_KOD"});
  // std::string sorts by bytes, as does SQLite's default collation in the ORDER BY above.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(indexes, expected);

  // The header field by field, the data files' entries each as a section.
  const Result header = Query(path, "SELECT szakasz, mezo, ertek FROM fejlec");
  // Returns the first match. The marker "(none)" keeps a missing entry apart from one stored with
  // an empty value.
  auto value = [&](const char* section, const char* field) {
    for (const auto& row : header.rows)
      if (row[0].text == section && row[1].text == field) return row[2].text;
    return std::string("(none)");
  };
  EXPECT_EQ(value("XMLAdatok", "Verzio"), GetParam());
  EXPECT_EQ(value("Cegadatok", "Nev"), "Példa Őrség Kft.");
  EXPECT_EQ(value("Cegadatok", "Cim"), "1011 Budapest, Fő utca 1.");
  EXPECT_EQ(value("Ellenorzes", "FkTetelek"), "4");

  // The control numbers as declared beside the rows read.
  const Result control = Query(path, "SELECT tabla, nev, ellenorzo_szam, beolvasott FROM ellenorzo_szamok");
  ASSERT_EQ(control.rows.size(), doc.Ledger->Tables().size());
  for (const auto& row : control.rows) {
    if (row[0].text != "tblFkTet") continue;
    EXPECT_EQ(row[1].text, "FkTetelek");
    // The declared number stays at the header's 4 while 5 rows were read, because SetUp added an
    // item: the difference is recorded, not evened out.
    EXPECT_EQ(row[2], (Cell{SQLITE_INTEGER, "4", 0}));
    EXPECT_EQ(row[3], (Cell{SQLITE_INTEGER, "5", 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, LedgerDatabaseTest, testing::Values("1.0.0.0", "1.0.1.1", "2.0.0.0"));

// A cancel at any step and a target that cannot be written leave the file that
// was there, and nothing beside it.
TEST(LedgerDatabase, CancelAndFailureKeepTheOldFile) {
  TempDir dir;
  const std::string path = dir.Write("f.sqlite", "old");
  LoadedDocument doc = LoadFixture("2.0.0.0");
  // Limits 0 to 3 cancel at the first to the fourth check, each time with a fresh interface.
  for (int checks = 0; checks < 4; ++checks) {
    RecordingUserInterface ui;
    Feedback fb(ui, 0ms);
    ui.cancelAfterChecks = checks;
    EXPECT_THROW(WriteLedgerDatabase(doc, path, fb), Cancelled) << checks;
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"f.sqlite"});
  }
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  // Caught by hand because the message is examined too; EXPECT_THROW would check only the type.
  // FAIL covers the case that nothing is thrown.
  try {
    WriteLedgerDatabase(doc, dir / "nincs/f.sqlite", fb);
    FAIL() << "written into a missing folder";
  } catch (const FileError& e) {
    EXPECT_NE(Cp1250ToUtf8(e.what()).find("a mappa nem létezik"), std::string::npos) << e.what();
  }
}

}  // namespace
