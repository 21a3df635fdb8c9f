#pragma once
// The header records and collected messages as JSON, shared by the commands
// that report on a document.
#include <vector>

#include "cli/json_writer.h"
#include "common/terminal_ui.h"
#include "varnoxml/header_reader.h"

namespace varno::cli {

// "messages": [{"kind": ..., "text": ...}, ...] as a member of the open object.
void WriteMessages(JsonWriter& json, const std::vector<CollectingTerminalUserInterface::Msg>& messages);

// The five header records as members "XMLAdatok", "Cegadatok", "Parameterek",
// "Ellenorzes" and "Fajlok" of the open object, with the records' field names.
void WriteHeaderRecords(JsonWriter& json, const DocumentHeader& header);

}  // namespace varno::cli
