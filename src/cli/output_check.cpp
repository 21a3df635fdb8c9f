/*
 * Identifies a command's input files and vets its output path. The overwrite question comes before
 * the target check, so a No ends with a single refusal.
 */
#include "cli/output_check.h"

#include <string>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"

namespace varno::cli {

std::vector<FileIdentity> IdentitiesOf(std::initializer_list<std::string> paths) {
  std::vector<FileIdentity> inputs;
  // A path without an identity is skipped, so positions in the result need not match `paths`.
  for (const std::string& path : paths)
    if (const auto id = IdentityOf(path)) inputs.push_back(*id);
  return inputs;
}

bool OutputAllowed(const char* command, const WriteTarget& target, bool ask, TerminalUserInterface& ui,
                   Feedback& feedback) {
  if (ask && FileExists(target.path) && !feedback.AskConfirm(OverwriteQuestion())) {
    ui.Note(std::string("varno ") + command + ": " + ForStream(stderr, target.path, false) +
            " már létezik; a --force felülírja");
    return false;
  }
  // Only a FileError becomes a message and false; other exceptions reach the caller.
  try {
    CheckWriteTarget(target);
  } catch (const FileError& e) {
    feedback.ShowError(e.what());
    return false;
  }
  return true;
}

}  // namespace varno::cli
