#include "export/mem_to_xls.h"

#include <gtest/gtest.h>

#include <map>

#include "common/codepage.h"
#include "common/recording_ui.h"
#include "ledger_fixture.h"
#include "varnoxml/ledger_tables.h"

using namespace varno;
using namespace varno::test;

namespace {

class JoinTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { LoadFixture(GetParam()); }
  void TearDown() override { FreeLedgerDataModules(); }

  // The flat table's rows as "field=value" texts (empty for null), in table order.
  static std::vector<std::map<std::string, std::string>> Rows(MemTable* t) {
    std::vector<std::map<std::string, std::string>> rows;
    for (int p = 0; p < t->RecordCount(); ++p) {
      std::map<std::string, std::string> row;
      for (int f = 0; f < t->FieldCount(); ++f) {
        const int r = t->RowAt(p);
        row[t->Field(f).name] = t->IsNull(r, f) ? "" : Cp1250ToUtf8(t->AsText(r, f));
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::string version() const { return GetParam(); }
  bool v1000() const { return version() == "1.0.0.0"; }
  bool v2000() const { return version() == "2.0.0.0"; }
  TDM_MemToXLS dm;
  RecordingUserInterface ui;
};

TEST_P(JoinTest, EveryLookupRule) {
  ASSERT_TRUE(dm.JoinLedgerItems(version()));
  MemTable* t = dm.TableForVersion(version());
  const auto rows = Rows(t);
  ASSERT_EQ(rows.size(), 4u);
  // Items in BIZID order, one document's items in TETID order, whatever the order
  // they were added in.
  const std::pair<const char*, const char*> order[] = {{"10", "1"}, {"20", "3"}, {"20", "7"}, {"99", "1"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].at("BIZID"), order[i].first);
    EXPECT_EQ(rows[i].at("TETID"), order[i].second);
  }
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

  EXPECT_EQ(ui.WaitMessagesUtf8(), std::vector<std::string>{"A főkönyvi tételek és a kapcsolodó táblák illesztése"});
  EXPECT_FALSE(WaitShown());
  EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
}

TEST_P(JoinTest, RunningTwiceGivesTheSameTable) {
  dm.JoinLedgerItems(version());
  const auto once = Rows(dm.TableForVersion(version()));
  dm.JoinLedgerItems(version());
  EXPECT_EQ(Rows(dm.TableForVersion(version())), once);
}

TEST_P(JoinTest, EmptyItemTable) {
  dm.JoinLedgerItems(version());  // a full table first: the next join must empty it
  ASSERT_EQ(dm.TableForVersion(version())->RecordCount(), 4);
  DataModuleForVersion(version())->tblFkTet->Close();
  DataModuleForVersion(version())->tblFkTet->Open();
  EXPECT_TRUE(dm.JoinLedgerItems(version()));
  EXPECT_EQ(dm.TableForVersion(version())->RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, JoinTest, testing::Values("1.0.0.0", "1.0.1.0", "1.0.1.1", "2.0.0.0"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = std::string("v") + info.param;
                           for (char& c : n) c = c == '.' ? '_' : c;
                           return n;
                         });

TEST(Join, VersionSelectsTheTable) {
  TDM_MemToXLS dm;
  EXPECT_EQ(dm.TableForVersion("1.0.0.0"), dm.MemTable_1000);
  EXPECT_EQ(dm.TableForVersion("1.0.1.0"), dm.MemTable_1010);
  EXPECT_EQ(dm.TableForVersion("1.0.1.1"), dm.MemTable_1010);
  EXPECT_EQ(dm.TableForVersion("2.0.0.0"), dm.MemTable_2000);
  EXPECT_EQ(dm.TableForVersion("3.0.0.0"), nullptr);
  EXPECT_EQ(dm.dsMemTable.table, dm.MemTable_1000);
  // Any other version: no table is touched, no progress is shown.
  RecordingUserInterface ui;
  EXPECT_TRUE(dm.JoinLedgerItems("1.0"));
  EXPECT_TRUE(ui.wait.empty());
}

// The parts of the definitions the grid uses; the exported columns (labels, widths
// from types and sizes) are checked on the written workbooks.
TEST(Join, FlatTableDefinitions) {
  TDM_MemToXLS dm;
  struct Def {
    MemTable* table;
    int fields;
    std::vector<std::string> hidden;
    std::map<std::string, int> displayWidths;
  };
  const std::map<std::string, int> common = {{"GEDATUM", 12}, {"OSSZEG", 15}, {"DEVOSSZEG", 15}, {"AFAALAP", 15},
                                             {"PARTNER_NEV", 50}, {"TELJDATUM", 12}, {"FIZHATARIDO", 12},
                                             {"ROGZITVE", 25}};
  auto with = [&](std::map<std::string, int> extra) {
    extra.insert(common.begin(), common.end());
    return extra;
  };
  const Def defs[] = {
      {dm.MemTable_1000, 31, {}, with({{"PARTNER", 12}})},
      {dm.MemTable_1010, 36, {"TARTOZIK", "KOVETEL", "PARTNER", "ROGZITO"}, with({{"PARTNER_AZO", 12}})},
      {dm.MemTable_2000, 40, {"TARTOZIK", "KOVETEL", "AFAKULCS", "PARTNER", "ROGZITO"}, with({{"PARTNER_AZO", 12}})},
  };
  for (const Def& d : defs) {
    SCOPED_TRACE(d.table->Name());
    ASSERT_EQ(d.table->FieldCount(), d.fields);
    std::vector<std::string> hidden;
    std::map<std::string, int> widths;
    for (int f = 0; f < d.table->FieldCount(); ++f) {
      const FieldDef& def = d.table->Field(f);
      if (!def.visible) hidden.push_back(def.name);
      if (def.displayWidth != 0) widths[def.name] = def.displayWidth;
    }
    EXPECT_EQ(hidden, d.hidden);
    EXPECT_EQ(widths, d.displayWidths);
    EXPECT_EQ(d.table->ActiveIndexName(), "idxBIZID");
    EXPECT_EQ(d.table->IndexNames(), (std::vector<std::string>{"idxBIZID", "idxTETID"}));
  }
}

}  // namespace
