#include "cli/output_check.h"

#include <cstdio>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"

namespace varno::cli {

std::vector<FileIdentity> IdentitiesOf(std::initializer_list<std::string> paths) {
  std::vector<FileIdentity> inputs;
  for (const std::string& path : paths)
    if (const auto id = IdentityOf(path)) inputs.push_back(*id);
  return inputs;
}

bool OutputAllowed(const char* command, const WriteTarget& target, bool ask, Feedback& feedback) {
  if (ask && FileExists(target.path) && !feedback.AskConfirm(OverwriteQuestion())) {
    std::fprintf(stderr, "varno %s: %s már létezik; a --force felülírja\n", command,
                 ForStream(stderr, target.path, false).c_str());
    return false;
  }
  try {
    CheckWriteTarget(target);
  } catch (const FileError& e) {
    feedback.ShowError(e.what());
    return false;
  }
  return true;
}

}  // namespace varno::cli
