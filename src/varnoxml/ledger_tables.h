#pragma once
// The ledger tables of a loaded document, one data module per schema family:
// TXML_DM_1000 for "1.0.0.0", TXML_DM_1010 for "1.0.1.0"/"1.0.1.1" and
// TXML_DM_2000 for "2.0.0.0". The modules only hold tables; the reader fills a
// new module for every load, and the loaded document owns it.
#include <memory>
#include <string>
#include <vector>

#include "common/memtable.h"
#include "varnoxml/schema_family.h"

namespace varno {

// A data source binds a table to a grid; here it is the table with its name.
struct DataSource {
  std::string name;  // e.g. "dsFkNaplo"
  MemTable* table = nullptr;
};

class LedgerDataModule {
 public:
  virtual ~LedgerDataModule() = default;
  SchemaFamily Family() const { return family_; }

  // Tables; a table the family does not have is null (tblRogzito in 1000,
  // tblAfaKulcs outside 2000).
  MemTable* tblFkNaplo = nullptr;
  MemTable* tblIdoszak = nullptr;
  MemTable* tblSzamlaszam = nullptr;
  MemTable* tblPartner = nullptr;
  MemTable* tblRogzito = nullptr;
  MemTable* tblAfaKulcs = nullptr;
  MemTable* tblFkBiz = nullptr;
  MemTable* tblFkTet = nullptr;

  // Data sources: dsFkNaplo, dsIdoszak, dsSzamlaszam, dsPartnerek, dsRogzito,
  // dsAfaKulcs, dsFkBiz, dsFkTet (only those of existing tables).
  const std::vector<DataSource>& DataSources() const { return sources_; }
  MemTable* DataSourceTable(const std::string& dataSourceName) const;  // null when none
  // Tables in the order listed above, without the missing ones.
  std::vector<MemTable*> Tables() const;
  MemTable* TableByName(const std::string& tableName) const;  // "tblFkTet"; null when none

 protected:
  explicit LedgerDataModule(SchemaFamily family);
  MemTable* NewTable(const std::string& tableName, const std::string& dataSourceName);

 private:
  SchemaFamily family_;
  std::vector<std::unique_ptr<MemTable>> owned_;
  std::vector<DataSource> sources_;
};

class TXML_DM_1000 : public LedgerDataModule {
 public:
  TXML_DM_1000();
};
class TXML_DM_1010 : public LedgerDataModule {
 public:
  TXML_DM_1010();
};
class TXML_DM_2000 : public LedgerDataModule {
 public:
  TXML_DM_2000();
};

// A new, empty data module of the family: TXML_DM_1000, TXML_DM_1010 or TXML_DM_2000.
std::unique_ptr<LedgerDataModule> NewLedgerDataModule(SchemaFamily family);

}  // namespace varno
