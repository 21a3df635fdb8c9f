#pragma once
// The ledger tables of a loaded document, one data module per schema family:
// TXML_DM_1000 for "1.0.0.0", TXML_DM_1010 for "1.0.1.0"/"1.0.1.1" and
// TXML_DM_2000 for "2.0.0.0". The modules only hold tables; the reader fills a
// new module for every load, and the loaded document owns it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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

// Bit (1 << SchemaFamily) of a family, for family sets.
constexpr unsigned FamilyBit(SchemaFamily family) { return 1u << static_cast<unsigned>(family); }
inline constexpr unsigned kAllFamilies = 7;

// Everything known about one ledger table, in one place: the data module, the
// header reader, the loader, the count check, the data page, the record browser,
// the command-line tool and the header sheet read it here. Texts are UTF-8.
struct LedgerTableInfo {
  LedgerTableId Id;
  const char* TableName;       // "tblFkNaplo"
  const char* DataSourceName;  // "dsFkNaplo"
  unsigned Families;           // FamilyBit of each family that has it

  // In the document. The section's name is also the name of its control number
  // (the element and the TEllenorzesRecord field); 2.0.0.0 documents may name
  // both otherwise, and name the count of a data file entry alike.
  const char* Section;      // "Naplok"
  const char* Section2000;  // "FkNaplok"
  const char* RowTag;       // "Naplo"
  // Its place among the sections and control numbers of a 1.0.x and of a 2.0.0.0
  // document (from 1): the order in which the header reader expects the control
  // numbers and the loader tests for the sections. The 1.0.x place of a table
  // that only 2.0.0.0 has orders the control numbers that `varno info` lists.
  int Order1x;
  int Order2000;
  std::string TEllenorzesRecord::*Control;  // its control number
  int32_t TFajlRecord::*FileCount;          // its count in a 2.0.0.0 data file entry

  const char* WaitTextUtf8;  // wait text while its section is read
  // The data page's caption with its accelerator; without the "&" it is the
  // caption of the header sheet and of `varno load`.
  const char* CaptionUtf8;         // "N&aplók:"
  const char* BrowserCaptionUtf8;  // the record browser's caption: "Naplók"
  const char* ControlCaptionUtf8;  // its control number in `varno info`: "Naplók:"
  const char* CountWarningUtf8;    // shown when its row count differs from the control number
  int HeaderSheetRow;              // the row (from 1) of its control number on the header sheet

  // The data page's controls of the table (object names in its form): the "..."
  // button that opens the record browser and the label of the record count. The
  // caption is the label whose buddy is the button.
  const char* DetailsButton;  // "btnReszletekFkNaplo"
  const char* CountLabel;     // "lNaplokFk"
};

// The eight tables in the order of LedgerTableId.
std::span<const LedgerTableInfo> LedgerTableInfos();
const LedgerTableInfo& InfoOf(LedgerTableId id);
// Whether the family has the table; with no family (a version the program
// cannot load), the tables every family has.
bool HasTable(const LedgerTableInfo& info, std::optional<SchemaFamily> family);
// The family's tables in the order of its documents' sections and control numbers.
std::span<const LedgerTableInfo* const> TablesInDocumentOrder(SchemaFamily family);
// All eight in the order of the control numbers of a 1.0.x document (AfaKulcsok
// after Rogzitok), as `varno info` lists them.
std::span<const LedgerTableInfo* const> ControlNumbersIn1xOrder();
// The caption without its accelerator: "Naplók:".
std::string PlainCaption(const LedgerTableInfo& info);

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

  // The table of a data source ("dsFkNaplo", see LedgerTableInfo); null when
  // the family lacks it or there is no such data source.
  MemTable* DataSourceTable(const std::string& dataSourceName) const;
  // The family's tables in the order of LedgerTableId.
  std::vector<MemTable*> Tables() const;
  MemTable* Table(LedgerTableId id) const { return tables_[static_cast<size_t>(id)]; }  // null when the family lacks it

 protected:
  explicit LedgerDataModule(SchemaFamily family);
  MemTable* NewTable(LedgerTableId id);
  bool Has(LedgerTableId id) const;  // the family has the table

 private:
  SchemaFamily family_;
  std::vector<std::unique_ptr<MemTable>> owned_;
  std::array<MemTable*, kLedgerTableCount> tables_{};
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
