#pragma once
#include <string>

namespace varno {

// The running program's version text, stored by each program's main window when it
// is created; the about box and the checker read it.
extern std::string ProgramVersion;

// The program's file version: four numbers joined by dots (the project version).
std::string ProgramVersionText();

}  // namespace varno
