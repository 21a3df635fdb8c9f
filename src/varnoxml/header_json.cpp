#include "varnoxml/header_json.h"

#include <span>
#include <string>
#include <utility>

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
  AddRecord(object, "Ellenorzes", header.EllenorzesRec, EllenorzesFields());

  Json items = Json::array();
  for (const auto& f : header.FajlokRec.Items) {
    Json item = Json::object();
    item["Kod"] = Cp1250Text(f.Kod);
    item["Nev"] = Cp1250Text(f.Nev);
    item["Path"] = Text(f.Path);  // the file system's bytes, UTF-8 on our systems
    for (const FajlCountField& c : FajlCountFields()) item[c.Name] = f.*c.Member;
    items.push_back(std::move(item));
  }
  Json files = Json::object();
  files["Found"] = header.FajlokRec.Found;
  files["Items"] = std::move(items);
  object["Fajlok"] = std::move(files);
}

}  // namespace varno
