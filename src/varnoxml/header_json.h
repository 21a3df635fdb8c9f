#pragma once
// The header records of a document as JSON: the command-line tool's --json
// output and the description beside a CSV export show them alike.
#include "common/json_output.h"
#include "varnoxml/header_reader.h"

namespace varno {

// The five header records as members "XMLAdatok", "Cegadatok", "Parameterek",
// "Ellenorzes" and "Fajlok" of `object`, with the records' field names.
void AddHeaderRecords(Json& object, const DocumentHeader& header);

}  // namespace varno
