#pragma once
// The header check the commands that read a document start with.
#include <string>

#include "varnoxml/verify.h"

namespace varno::cli {

// The header check of the viewer's first page on the document at `path`
// (Windows-1250), under the general error handling: a schema version that is not
// a dotted list of numbers, or a file that cannot be read, ends the check with an
// error message like any other failure, as HeaderMissing. A cancel is passed on.
HeaderCheckResult GuardedHeaderCheck(const std::string& path, Feedback& feedback);

}  // namespace varno::cli
