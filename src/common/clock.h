#pragma once
// The clock of the units that wait or throttle: the steady clock in the programs,
// a clock the test moves by hand in the tests.
#include <chrono>
#include <functional>

namespace varno {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

inline std::chrono::steady_clock::time_point SteadyNow() { return std::chrono::steady_clock::now(); }

}  // namespace varno
