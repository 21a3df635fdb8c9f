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

namespace varno::checker {

using EventLines = std::deque<std::string>;

}  // namespace varno::checker
