/*
 * Tests JoinLedgerItems, which turns the ledger tables of a document into one flat item table, and
 * the table definitions from NewFlatItemTable. The fixture loads a document for a schema version,
 * and Rows flattens a table into text maps that can be compared after the table is gone. The tests
 * cover the looked-up fields, unusual keys, repeated and empty runs, and cancelling. The join only
 * returns its table, so a test that needs it in the document assigns it itself.
 */
#include "export/mem_to_xls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <chrono>

#include "common/codepage.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "ledger_fixture.h"
#include "varnoxml/ledger_tables.h"

using namespace varno;
using namespace varno::test;
using namespace std::chrono_literals;

namespace {

class JoinTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { doc = LoadFixture(GetParam()); }

  // The flat table's rows as "field=value" texts (empty for null), in table order.
  static std::vector<std::map<std::string, std::string>> Rows(MemTable* t) {
    // Copies everything into strings, so the result does not depend on the table's lifetime. A
    // null and an empty text both come out as "" and cannot be told apart here.
    std::vector<std::map<std::string, std::string>> rows;
    for (int p = 0; p < t->RecordCount(); ++p) {
      std::map<std::string, std::string> row;
      for (int f = 0; f < t->FieldCount(); ++f) {
        // p is a position in the active index order; RowAt gives the row number that the cell
        // accessors expect.
        const int r = t->RowAt(p);
        row[t->Field(f).name] = t->IsNull(r, f) ? "" : Cp1250ToUtf8(t->AsText(r, f));
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::string version() const { return GetParam(); }
  bool v1000() const { return version() == "1.0.0.0"; }
  // A version that is neither v1000 nor v2000 belongs to the 1.0.1.x family, which the tests treat
  // as the remaining case.
  bool v2000() const { return version() == "2.0.0.0"; }
  LoadedDocument doc;
  RecordingUserInterface ui;
  // Built from ui, so ui has to be declared above it.
  Feedback fb{ui, 0ms};
};

TEST_P(JoinTest, EveryLookupRule) {
  const std::unique_ptr<MemTable> t = JoinLedgerItems(doc, fb);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Name(), v1000() ? "MemTable_1000" : v2000() ? "MemTable_2000" : "MemTable_1010");
  EXPECT_EQ(doc.Items, nullptr);  // the caller puts it into the document
  const auto rows = Rows(t.get());
  // Asserted, since the code below indexes rows 0 to 3.
  ASSERT_EQ(rows.size(), 4u);
  // Items in BIZID order, one document's items in TETID order, whatever the order
  // they were added in.
  const std::pair<const char*, const char*> order[] = {{"10", "1"}, {"20", "3"}, {"20", "7"}, {"99", "1"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].at("BIZID"), order[i].first);
    EXPECT_EQ(rows[i].at("TETID"), order[i].second);
  }
  // Named after TETID, except r10, which is document 10, and orphan, whose document 99 does not
  // exist. Fields are read with at(), which throws for an unknown name, so a missing field cannot
  // pass for an empty one.
  const auto& r10 = rows[0];
  const auto& r3 = rows[1];
  const auto& r7 = rows[2];
  const auto& orphan = rows[3];

  // Document, journal and period.
  EXPECT_EQ(r7.at("NAPLO"), "2");
  EXPECT_EQ(r7.at("NAPLO_NEV"), "Bank");
  EXPECT_EQ(r7.at("BIZSZAM"), "SZ-002");
  EXPECT_EQ(r7.at("GEDATUM"), "2012.03.16");
  EXPECT_EQ(r7.at("IDOSZAK"), "1");
  EXPECT_EQ(r7.at("IDOSZAK_NEV"), "2012. március");
  EXPECT_EQ(r10.at("NAPLO_NEV"), "Vegyes napló");
  if (v2000()) {
    EXPECT_EQ(r7.at("BIZAZO"), "B-20");
    EXPECT_EQ(r7.at("TETAZO"), "T-7");
  }
  // No document: its fields stay empty; journal and period then look for key 0,
  // which does not exist.
  for (const char* f : {"NAPLO", "BIZSZAM", "GEDATUM", "IDOSZAK", "NAPLO_NEV", "IDOSZAK_NEV"})
    EXPECT_EQ(orphan.at(f), "") << f;
  if (v2000()) {
    EXPECT_EQ(orphan.at("BIZAZO"), "");
  }

  // Accounts, partner, recorder, VAT rate.
  EXPECT_EQ(r7.at("TARTOZIK_NEV"), "Vevők");
  EXPECT_EQ(r7.at("KOVETEL_NEV"), "Árbevétel");
  EXPECT_EQ(r7.at("PARTNER_NEV"), "Kovács és Társa Kft.");
  EXPECT_EQ(r3.at("PARTNER_NEV"), "Nulla partner") << "an empty PARTNER looks up partner 0";
  if (v1000()) {
    // Account 311 is the debit side of r7 and the credit side of r10, so its foreign code 9311
    // turns up in a different column for each.
    EXPECT_EQ(r7.at("TARTOZIK_IDEGENKOD"), "9311");
    EXPECT_EQ(r7.at("TARTOZIK_IDEGENNEV"), "Customers");
    EXPECT_EQ(r10.at("TARTOZIK_IDEGENKOD"), "0") << "an existing account without foreign code gives 0";
    EXPECT_EQ(r10.at("TARTOZIK_IDEGENNEV"), "");
    EXPECT_EQ(r10.at("KOVETEL_IDEGENKOD"), "9311");
    EXPECT_EQ(orphan.at("KOVETEL_IDEGENKOD"), "") << "no credit account: nothing transferred";
    EXPECT_EQ(r7.at("ROGZITO"), "Ödön");
    EXPECT_EQ(r7.at("AFAKULCS"), "27%");
  } else {
    EXPECT_EQ(r7.at("TARTOZIK_AZO"), "311");
    EXPECT_EQ(r7.at("TARTOZIK_ITKOD"), "C311");
    EXPECT_EQ(r7.at("TARTOZIK_INEV"), "Customers");
    EXPECT_EQ(r7.at("KOVETEL_AZO"), "911");
    EXPECT_EQ(r7.at("KOVETEL_ITKOD"), "");
    EXPECT_EQ(r7.at("PARTNER_AZO"), "P5");
    EXPECT_EQ(r3.at("PARTNER_AZO"), "P0");
    EXPECT_EQ(r7.at("ROGZITO_AZO"), "R1");
    EXPECT_EQ(r7.at("ROGZITO_NEV"), "Rögzítő Ödön");
    EXPECT_EQ(orphan.at("ROGZITO_NEV"), "");
  }
  if (v2000()) {
    EXPECT_EQ(r7.at("AFAKULCS_NEV"), "27%");
    EXPECT_EQ(r7.at("AFAKULCS_MERTEK"), "27");
  }
  if (!v1000() && !v2000()) {
    EXPECT_EQ(r7.at("AFAKULCS"), "27%");
  }

  // PUAZO is 20 characters wide except in the 1.0.1.x table.
  const std::string puazo = v1000() || v2000() ? std::string(kLongPuazo).substr(0, 20) : kLongPuazo;
  EXPECT_EQ(r7.at("PUAZO"), puazo);
  // Item fields come over unchanged.
  EXPECT_EQ(r7.at("OSSZEG"), "1234.5");
  EXPECT_EQ(r7.at("ROGZITVE"), "2012.03.15 14:30:00");
  EXPECT_EQ(r3.at("SZTTETID"), "7");

  // One message for the whole join, and the window must be gone on return, with Destroy as its
  // last event.
  EXPECT_EQ(ui.WaitMessagesUtf8(), std::vector<std::string>{"A főkönyvi tételek és a kapcsolodó táblák illesztése"});
  EXPECT_FALSE(fb.WaitShown());
  EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
}

// Keys far apart, negative or repeated find what the key index finds: the first
// row of a key in index order. The names are shown from the partner table, not
// copied into each row.
TEST_P(JoinTest, LookupsFindWhatTheKeyIndexFinds) {
  MemTable* partners = doc.Ledger->tblPartner;
  AddRow(partners, {{"KOD", 5}, {"NEV", "Second five"}});
  AddRow(partners, {{"KOD", 2000000000}, {"NEV", "Far"}});
  AddRow(partners, {{"KOD", -2000000000}, {"NEV", "Far below"}});
  MemTable* items = doc.Ledger->tblFkTet;
  const int partner = items->FieldByName("PARTNER");
  // The outer keys lie 4,000,000,000 apart, a difference that does not fit in a 32-bit int. Key 5
  // now occurs twice and 77 belongs to no partner.
  const int keys[] = {2000000000, -2000000000, 5, 77};
  // With four items, p % 4 gives each of them a different key, so all four cases occur in a single
  // join.
  for (int p = 0; p < items->RecordCount(); ++p) items->SetInteger(items->RowAt(p), partner, keys[p % 4]);
  const auto t = JoinLedgerItems(doc, fb);
  const int key = t->FieldByName("PARTNER"), name = t->FieldByName("PARTNER_NEV");
  EXPECT_TRUE(t->IsShown(name));
  std::vector<std::string> got, expected;
  for (int p = 0; p < t->RecordCount(); ++p) {
    const int r = t->RowAt(p);
    got.push_back(Cp1250ToUtf8(t->AsText(r, name)));
    // FindKey yields a row number, or a negative value when the key is missing. The expected name
    // is then read straight from the partner table, independently of the join.
    const int found = partners->FindKey("idxKOD", {t->GetInteger(r, key)});
    expected.push_back(found < 0 ? "" : Cp1250ToUtf8(partners->AsText(found, partners->FieldByName("NEV"))));
  }
  EXPECT_EQ(got, expected);
  // Guards against both lists agreeing on something wrong: each of the four outcomes must really
  // occur, and key 5 must give the original partner, not "Second five".
  for (const char* n : {"Far", "Far below", "Kovács és Társa Kft.", ""})
    EXPECT_NE(std::find(got.begin(), got.end(), n), got.end()) << n;
}

TEST_P(JoinTest, RunningTwiceGivesTheSameTable) {
  // The temporary table lives until the end of the full expression, long enough for Rows to copy
  // it. A second run can match only if the first left the ledger tables fit for joining again.
  const auto once = Rows(JoinLedgerItems(doc, fb).get());
  EXPECT_EQ(Rows(JoinLedgerItems(doc, fb).get()), once);
}

TEST_P(JoinTest, EmptyItemTable) {
  // Closing and reopening empties the table; the join must then still return a table, with no
  // rows, and not a null pointer.
  doc.Ledger->tblFkTet->Close();
  doc.Ledger->tblFkTet->Open();
  const auto t = JoinLedgerItems(doc, fb);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->RecordCount(), 0);
}

// Cancelled at its first, second, middle and last check, the join throws
// Cancelled and closes the wait window; the document keeps the flat item table
// it had.
TEST_P(JoinTest, CancelLeavesTheDocumentsTableAsItWas) {
  doc.Items = JoinLedgerItems(doc, fb);
  // Only an observer; doc.Items remains the owner. It serves to show later that the very same
  // table is still there.
  MemTable* held = doc.Items.get();
  const auto before = Rows(held);
  ui.Clear();
  // A trial run whose result is dropped; it only counts how often the join asks about cancelling.
  JoinLedgerItems(doc, fb);
  const int checks = ui.cancelChecks;
  // With a single check, the limit of 1 below would never be reached and nothing would be thrown.
  ASSERT_GT(checks, 1);
  // A limit of n cancels at check n + 1, so checks - 1 hits the last one. With 10 checks these
  // would be the first, second, sixth and tenth.
  for (int n : {0, 1, checks / 2, checks - 1}) {
    SCOPED_TRACE(n);
    ui.Clear();
    ui.cancelAfterChecks = n;
    // The exception leaves the right-hand side before the assignment happens, so doc.Items is not
    // touched.
    EXPECT_THROW(doc.Items = JoinLedgerItems(doc, fb), Cancelled);
    EXPECT_FALSE(fb.WaitShown());
    EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
  }
  EXPECT_EQ(doc.Items.get(), held);
  EXPECT_EQ(Rows(held), before);
}

INSTANTIATE_TEST_SUITE_P(Versions, JoinTest, testing::Values("1.0.0.0", "1.0.1.0", "1.0.1.1", "2.0.0.0"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = std::string("v") + info.param;
                           for (char& c : n) c = c == '.' ? '_' : c;
                           return n;
                         });

// The parts of the definitions the grid uses; the exported columns (labels, widths
// from types and sizes) are checked on the written workbooks.
TEST(Join, FlatTableDefinitions) {
  const auto MemTable_1000 = NewFlatItemTable(SchemaFamily::V1000);
  const auto MemTable_1010 = NewFlatItemTable(SchemaFamily::V1010);
  const auto MemTable_2000 = NewFlatItemTable(SchemaFamily::V2000);
  struct Def {
    // Borrowed from the unique_ptrs above, which outlive the list.
    MemTable* table;
    int fields;
    std::vector<std::string> hidden;
    std::map<std::string, int> displayWidths;
  };
  const std::map<std::string, int> common = {{"GEDATUM", 12}, {"OSSZEG", 15}, {"DEVOSSZEG", 15}, {"AFAALAP", 15},
                                             {"PARTNER_NEV", 50}, {"TELJDATUM", 12}, {"FIZHATARIDO", 12},
                                             {"ROGZITVE", 25}};
  // insert does not overwrite existing keys, so an entry in extra would win over a common one.
  // Adding PARTNER to the eight common widths gives nine.
  auto with = [&](std::map<std::string, int> extra) {
    extra.insert(common.begin(), common.end());
    return extra;
  };
  const Def defs[] = {
      {MemTable_1000.get(), 31, {}, with({{"PARTNER", 12}})},
      {MemTable_1010.get(), 36, {"TARTOZIK", "KOVETEL", "PARTNER", "ROGZITO"}, with({{"PARTNER_AZO", 12}})},
      {MemTable_2000.get(), 40, {"TARTOZIK", "KOVETEL", "AFAKULCS", "PARTNER", "ROGZITO"}, with({{"PARTNER_AZO", 12}})},
  };
  for (const Def& d : defs) {
    SCOPED_TRACE(d.table->Name());
    ASSERT_EQ(d.table->FieldCount(), d.fields);
    std::vector<std::string> hidden;
    std::map<std::string, int> widths;
    for (int f = 0; f < d.table->FieldCount(); ++f) {
      const FieldDef& def = d.table->Field(f);
      if (!def.visible) hidden.push_back(def.name);
      // Zero counts as no width set. Since the whole map is compared, a width on a field that is
      // not listed fails as well.
      if (def.displayWidth != 0) widths[def.name] = def.displayWidth;
    }
    EXPECT_EQ(hidden, d.hidden);
    EXPECT_EQ(widths, d.displayWidths);
    // The active index is what puts the flat table's rows into document order.
    EXPECT_EQ(d.table->ActiveIndexName(), "idxBIZID");
    EXPECT_EQ(d.table->IndexNames(), (std::vector<std::string>{"idxBIZID", "idxTETID"}));
  }
}

}  // namespace
