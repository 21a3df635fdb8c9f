#pragma once
// The ledger tables of a loaded document, one data module per schema family:
// TXML_DM_1000 for "1.0.0.0", TXML_DM_1010 for "1.0.1.0"/"1.0.1.1" and
// TXML_DM_2000 for "2.0.0.0". The modules only hold tables; the reader fills them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/memtable.h"

namespace varno {

enum class SchemaFamily { V1000, V1010, V2000 };

// The family of a schema version text: "1.0.0.0" V1000, "1.0.1.0" and "1.0.1.1"
// V1010, "2.0.0.0" V2000; none for any other text.
std::optional<SchemaFamily> FamilyOfVersion(std::string_view schemaVersion);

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

// Process-wide instances: created by the front end (the viewer's main window, the
// command-line tool) and freed when it closes. Null while they do not exist.
extern std::unique_ptr<TXML_DM_1000> XML_DM_1000;
extern std::unique_ptr<TXML_DM_1010> XML_DM_1010;
extern std::unique_ptr<TXML_DM_2000> XML_DM_2000;
void CreateLedgerDataModules();
void FreeLedgerDataModules();

// The module of a schema version text ("1.0.0.0", "1.0.1.0", "1.0.1.1", "2.0.0.0"),
// or null for any other text or when the modules do not exist.
LedgerDataModule* DataModuleForVersion(const std::string& schemaVersion);

}  // namespace varno
