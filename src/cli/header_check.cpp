#include "cli/header_check.h"

#include "common/error_handling.h"

namespace varno::cli {

HeaderCheckResult GuardedHeaderCheck(const std::string& path, Feedback& feedback) {
  HeaderCheckResult check;
  // In place: an error keeps the header read so far (the JSON output shows it),
  // with the status HeaderMissing.
  RunGuarded(feedback, [&] { VerifyXMLHeader(path, feedback, check); });
  return check;
}

}  // namespace varno::cli
