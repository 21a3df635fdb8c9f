#pragma once
#include <string>

namespace varno {

// The program's file version: four numbers joined by dots (the project version).
std::string ProgramVersionText();

// The running program's version text, as the about box, the window captions and
// the checker show it. A function of the compiled-in version, so no program has
// to store it first.
inline std::string ProgramVersion() { return ProgramVersionText(); }

}  // namespace varno
