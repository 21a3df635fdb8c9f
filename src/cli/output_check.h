#pragma once
// What the commands check about their output before they start any work.
#include <initializer_list>
#include <string>
#include <vector>

#include "common/feedback.h"
#include "common/safe_file.h"
#include "common/terminal_ui.h"

namespace varno::cli {

// The identities of those of `paths` that exist: the documents a command reads.
std::vector<FileIdentity> IdentitiesOf(std::initializer_list<std::string> paths);

// Whether the command `command` may write `target`. With `ask` an existing file
// is replaced only when the overwrite question is answered Yes (--force);
// otherwise the question, its No and "varno COMMAND: OUT már létezik; a --force
// felülírja" (a line of `ui`) are shown. A target that the write would refuse (a
// folder, a link to nothing, one of the command's documents) is refused now, with
// the write's message. False after the message.
bool OutputAllowed(const char* command, const WriteTarget& target, bool ask, TerminalUserInterface& ui,
                   Feedback& feedback);

}  // namespace varno::cli
