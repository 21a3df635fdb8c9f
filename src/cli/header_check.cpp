#include "cli/header_check.h"

#include "common/error_handling.h"
#include "varnoxml/load_step.h"

namespace varno::cli {

HeaderCheckResult GuardedHeaderCheck(const std::string& path, Feedback& feedback) {
  HeaderCheckResult check;
  // In place: an error keeps the header read so far (the JSON output shows it),
  // with the status HeaderMissing.
  RunGuarded(feedback, [&] { VerifyXMLHeader(path, feedback, check); });
  return check;
}

std::optional<LoadedDocument> LoadCheckedDocument(const std::string& path, Feedback& feedback, bool& warnings) {
  const HeaderCheckResult check = GuardedHeaderCheck(path, feedback);
  if (!check.Ok()) return std::nullopt;
  LoadTablesResult load;
  if (!RunGuarded(feedback, [&] { load = LoadTables(path, check.Header, feedback); }) || !load.Ok) return std::nullopt;
  if (!load.Warnings.empty()) warnings = true;
  return std::move(load.Document);
}

}  // namespace varno::cli
