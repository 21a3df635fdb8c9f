#pragma once
// Where the running program lives: the files it ships with (the checker's
// schema) and the files it writes beside itself (the validation page) are found
// through this folder.
#include <string>

namespace varno {

// The folder of the running program's executable (file system bytes), ending with "/".
// Empty when it cannot be found out.
std::string ProgramFolder();

}  // namespace varno
