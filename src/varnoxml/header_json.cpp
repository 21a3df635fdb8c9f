#include "varnoxml/header_json.h"

#include <span>
#include <string>
#include <utility>

#include "varnoxml/ledger_tables.h"

namespace varno {

namespace {

// A header record as the member `name`: "Found", then its texts in the record's order.
template <class Record>
void AddRecord(Json& object, const char* name, const Record& record, std::span<const HeaderField<Record>> fields) {
  Json out = Json::object();
  out["Found"] = record.Found;
  for (const auto& f : fields) out[f.Name] = Cp1250Text(record.*f.Member);
  object[name] = std::move(out);
}

}  // namespace

void AddHeaderRecords(Json& object, const DocumentHeader& header) {
  AddRecord(object, "XMLAdatok", header.XMLAdatokRec, XMLAdatokFields());
  AddRecord(object, "Cegadatok", header.CegAdatokRec, CegadatokFields());
  AddRecord(object, "Parameterek", header.ParameterSzamlakRec, ParameterekFields());
  // The control numbers in the record's order (that of 2.0.0.0 documents), by
  // their 1.0.x names; a data file entry's counts by their 2.0.0.0 names.
  const std::span<const LedgerTableInfo* const> tables = TablesInDocumentOrder(SchemaFamily::V2000);
  Json control = Json::object();
  control["Found"] = header.EllenorzesRec.Found;
  for (const LedgerTableInfo* t : tables) control[t->Section] = Cp1250Text(header.EllenorzesRec.*t->Control);
  object["Ellenorzes"] = std::move(control);

  Json items = Json::array();
  for (const auto& f : header.FajlokRec.Items) {
    Json item = Json::object();
    item["Kod"] = Cp1250Text(f.Kod);
    item["Nev"] = Cp1250Text(f.Nev);
    item["Path"] = Text(f.Path);  // the file system's bytes, UTF-8 on our systems
    for (const LedgerTableInfo* t : tables) item[t->Section2000] = f.*t->FileCount;
    items.push_back(std::move(item));
  }
  Json files = Json::object();
  files["Found"] = header.FajlokRec.Found;
  files["Items"] = std::move(items);
  object["Fajlok"] = std::move(files);
}

}  // namespace varno
