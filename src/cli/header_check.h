#pragma once
// The header check the commands that read a document start with.
#include <optional>
#include <string>

#include "varnoxml/document.h"
#include "varnoxml/verify.h"

namespace varno::cli {

// The header check of the viewer's first page on the document at `path`
// (Windows-1250), under the general error handling: a schema version that is not
// a dotted list of numbers, or a file that cannot be read, ends the check with an
// error message like any other failure, as HeaderMissing. A cancel is passed on.
HeaderCheckResult GuardedHeaderCheck(const std::string& path, Feedback& feedback);

// The document at `path` loaded as `varno load` loads it: header check, load,
// count check. Nothing when that failed (the messages said why); `warnings` is
// set when the counts differed from the control numbers.
std::optional<LoadedDocument> LoadCheckedDocument(const std::string& path, Feedback& feedback, bool& warnings);

}  // namespace varno::cli
