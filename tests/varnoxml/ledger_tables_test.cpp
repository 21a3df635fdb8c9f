/*
 * Checks the table layouts each schema family gets, without reading a document. Version strings
 * are first mapped to a family, then one data module per family is built and its table count,
 * field order, types, labels, indexes and data source lookups are compared with literals.
 */
#include "varnoxml/ledger_tables.h"

#include <gtest/gtest.h>

#include "common/codepage.h"

using namespace varno;

namespace {

// Joins the names in field order, so a single comparison catches a missing, extra or moved field.
std::string Fields(const MemTable& t) {
  std::string s;
  for (int f = 0; f < t.FieldCount(); ++f) {
    if (f) s += ",";
    s += t.Field(f).name;
  }
  return s;
}

}  // namespace

TEST(LedgerTables, FamiliesHaveTheirTablesAndFields) {
  EXPECT_EQ(FamilyOfVersion("1.0.0.0"), SchemaFamily::V1000);
  EXPECT_EQ(FamilyOfVersion("1.0.1.0"), SchemaFamily::V1010);
  EXPECT_EQ(FamilyOfVersion("1.0.1.1"), SchemaFamily::V1010);
  EXPECT_EQ(FamilyOfVersion("2.0.0.0"), SchemaFamily::V2000);
  // An unknown version gives no family, even though it shares the "1.0." start with known ones.
  EXPECT_EQ(FamilyOfVersion("1.0.2.0"), std::nullopt);
  const auto XML_DM_1000 = NewLedgerDataModule(SchemaFamily::V1000);
  const auto XML_DM_1010 = NewLedgerDataModule(SchemaFamily::V1010);
  const auto XML_DM_2000 = NewLedgerDataModule(SchemaFamily::V2000);
  EXPECT_EQ(XML_DM_1010->Family(), SchemaFamily::V1010);

  EXPECT_EQ(XML_DM_1000->Tables().size(), 6u);
  EXPECT_EQ(XML_DM_1010->Tables().size(), 7u);
  EXPECT_EQ(XML_DM_2000->Tables().size(), 8u);
  // A table the family lacks is a null pointer, not an empty table, so test the member before
  // using it.
  EXPECT_EQ(XML_DM_1000->tblRogzito, nullptr);
  EXPECT_EQ(XML_DM_1010->tblAfaKulcs, nullptr);

  EXPECT_EQ(Fields(*XML_DM_1000->tblSzamlaszam), "KOD,NEV,IDEGENKOD,IDEGENNEV");
  EXPECT_EQ(Fields(*XML_DM_2000->tblSzamlaszam), "KOD,TKOD,NEV,ITKOD,INEV");
  EXPECT_EQ(Fields(*XML_DM_2000->tblFkBiz), "BIZID,BIZAZO,NAPLO,BIZSZAM,DATUM,IDOSZAK");
  EXPECT_EQ(Fields(*XML_DM_1010->tblFkTet),
            "BIZID,TETID,SZOVEG,TARTOZIK,KOVETEL,OSSZEG,DEVOSSZEG,DEVNEM,AFAALAP,AFAKULCS,PARTNER,PUAZO,"
            "TELJDATUM,FIZHATARIDO,SZT,SZTTETID,ROGZITO,ROGZITVE");
  const MemTable& tet1000 = *XML_DM_1000->tblFkTet;
  // A field name does not fix its type: ROGZITO is text in V1000 and AFAKULCS an integer in V2000.
  EXPECT_EQ(tet1000.Field(tet1000.FieldByName("ROGZITO")).type, FieldType::String);
  EXPECT_EQ(XML_DM_2000->tblFkTet->Field(XML_DM_2000->tblFkTet->FieldByName("AFAKULCS")).type, FieldType::Integer);
  EXPECT_EQ(Cp1250ToUtf8(tet1000.Field(tet1000.FieldByName("TARTOZIK")).displayLabel), "Tartozik számla");
  EXPECT_EQ(tet1000.ActiveIndexName(), "idxBIZID_TETID");
  EXPECT_EQ(XML_DM_1000->tblFkTet->IndexNames().size(), 6u);
  EXPECT_EQ(XML_DM_2000->tblFkTet->IndexNames().size(), 7u);
  EXPECT_EQ(XML_DM_2000->DataSourceTable("dsAfaKulcs"), XML_DM_2000->tblAfaKulcs);
  EXPECT_EQ(XML_DM_1000->DataSourceTable("dsAfaKulcs"), nullptr);
  EXPECT_EQ(XML_DM_1010->DataSourceTable("dsPartnerek"), XML_DM_1010->tblPartner);
}
