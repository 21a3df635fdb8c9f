#include "cli/header_check.h"

#include "common/error_handling.h"

namespace varno::cli {

HeaderCheckResult GuardedHeaderCheck(const std::string& path) {
  HeaderCheckResult check;
  check.status = HeaderCheck::HeaderMissing;
  RunGuarded([&] { check = VerifyXMLHeader(path); });
  return check;
}

}  // namespace varno::cli
