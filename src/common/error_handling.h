#pragma once
// The front ends' general error handling: every event handler and command body
// runs inside RunGuarded, so an error that a step leaves uncaught (a conversion,
// a file access) closes the wait window and is shown in an error box, and the
// program goes on.
#include <exception>
#include <functional>
#include <string>

namespace varno {

// The Windows-1250 text of an exception: varno::Error texts are already
// Windows-1250; other texts are taken as UTF-8 (as they are, when they are not).
std::string ExceptionText(const std::exception& e);

// Closes the wait window and shows the text of the exception with ShowError.
void ShowExceptionError(const std::exception& e);

// Runs `body`. On an exception: WaitClose, ShowError with its text, and false.
// True when the body ran to its end.
bool RunGuarded(const std::function<void()>& body);

}  // namespace varno
