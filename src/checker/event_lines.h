#pragma once
// The event list of a check run: Windows-1250 lines without line breaks.
//
// A run may list millions of lines. They are held in blocks, so that the list
// grows without ever moving the lines it already holds (a contiguous array
// would copy all of them, with tens of milliseconds of page faults, each time
// it doubled while the window waits for its events); a line is still found by
// its index at once.
#include <deque>
#include <string>
#include <string_view>

namespace varno::checker {

using EventLines = std::deque<std::string>;

// The beginning of an error line ("Hiba - " + message ...); the other lines are
// "Info - " lines and empty ones.
inline constexpr std::string_view kErrorEventPrefix = "Hiba - ";
inline bool IsErrorEvent(std::string_view event) { return event.substr(0, kErrorEventPrefix.size()) == kErrorEventPrefix; }

}  // namespace varno::checker
