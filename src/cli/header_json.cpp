/*
 * Puts the collected messages, in their order, under "messages"; the array is there, empty, even
 * when nothing was collected.
 */
#include "cli/header_json.h"

#include <utility>

namespace varno::cli {

void AddMessages(Json& object, const std::vector<CollectingTerminalUserInterface::Msg>& messages) {
  Json list = Json::array();
  for (const auto& m : messages) list.push_back({{"kind", MessageKindName(m.kind)}, {"text", Cp1250Text(m.text)}});
  object["messages"] = std::move(list);
}

}  // namespace varno::cli
