#pragma once
// The header records and collected messages as JSON, shared by the commands
// that report on a document.
#include <vector>

#include "cli/json_output.h"
#include "common/terminal_ui.h"
#include "varnoxml/header_json.h"

namespace varno::cli {

// "messages": [{"kind": ..., "text": ...}, ...] added to `object`.
void AddMessages(Json& object, const std::vector<CollectingTerminalUserInterface::Msg>& messages);

}  // namespace varno::cli
