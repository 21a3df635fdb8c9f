#pragma once
// Hungarian reasons for a failed file operation, shown in brackets after the
// path: "A fájl mentése nem sikerült: <path> (nincs elég hely a lemezen)". The
// system's own texts are English, so every errno a user may meet has its text.
#include <string>

namespace varno {

// Worded for writing (and creating folders), e.g. "nincs írási jog".
std::string FileErrorReason(int errnoValue);

// Worded for opening and reading, e.g. "a fájl nem létezik", "nincs olvasási jog".
std::string ReadErrorReason(int errnoValue);

}  // namespace varno
