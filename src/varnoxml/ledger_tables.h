#pragma once
// The ledger tables of a loaded document, one data module per schema family:
// TXML_DM_1000 for "1.0.0.0", TXML_DM_1010 for "1.0.1.0"/"1.0.1.1" and
// TXML_DM_2000 for "2.0.0.0". The modules only hold tables; the reader fills a
// new module for every load, and the loaded document owns it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/memtable.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/schema_family.h"

namespace varno {

// The eight ledger tables, in the order of the data page and of the count check:
// journals, documents, items, accounts, partners, periods, recorders, VAT rates.
enum class LedgerTableId { FkNaplo, FkBiz, FkTet, Szamlaszam, Partner, Idoszak, Rogzito, AfaKulcs };
inline constexpr int kLedgerTableCount = 8;

// The row counts of a load (progress maxima of the sections), in this order.
enum CountSlot : int {
  csIdoszakok,
  csSzamlaszamok,
  csPartnerek,
  csRogzitok,
  csAfaKulcsok,
  csNaplok,
  csFkBizonylatok,
  csFkTetelek,
};
inline constexpr int kCountSlots = 8;

// Bit (1 << SchemaFamily) of a family, for family sets.
constexpr unsigned FamilyBit(SchemaFamily family) { return 1u << static_cast<unsigned>(family); }
inline constexpr unsigned kAllFamilies = 7;

// Everything known about one ledger table, in one place: the loader, the count
// check, the data page, the command-line tool and the header sheet read it here.
struct LedgerTableInfo {
  LedgerTableId Id;
  const char* TableName;       // "tblFkNaplo"
  const char* DataSourceName;  // "dsFkNaplo"
  const char* Section;         // section element: "Naplok"
  const char* Section2000;     // its name in 2.0.0.0 documents: "FkNaplok"
  const char* RowTag;          // row element: "Naplo"
  const char* WaitTextUtf8;    // wait text while its section is read
  CountSlot Count;            // its slot among the load's row counts
  std::string TEllenorzesRecord::*Control;  // its control number
  const char* ControlName;                  // "Naplok"
  int32_t TFajlRecord::*FileCount;          // its count in a 2.0.0.0 data file entry
  const char* CaptionUtf8;       // "Naplók:" (data page, header sheet, `varno load`)
  const char* CountWarningUtf8;  // shown when its row count differs from the control number
  unsigned Families;             // FamilyBit of each family that has it
};

// The eight tables in the order of LedgerTableId.
std::span<const LedgerTableInfo> LedgerTableInfos();
const LedgerTableInfo& InfoOf(LedgerTableId id);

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
  MemTable* Table(LedgerTableId id) const;  // null when the family lacks it

 protected:
  explicit LedgerDataModule(SchemaFamily family);
  MemTable* NewTable(LedgerTableId id);
  bool Has(LedgerTableId id) const;  // the family has the table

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
