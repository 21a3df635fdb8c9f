#pragma once
// The front ends' general error handling: every event handler and command body
// runs inside RunGuarded, so an error that a step leaves uncaught (a conversion,
// a file access) closes the wait window and is shown in an error box, and the
// program goes on.
//
// A cancelled step (Cancelled, feedback.h) is no error: RunGuarded closes the
// wait window and passes it on untouched, so that the caller can tell it from a
// failure (the windows put their state back, the command-line tool ends with its
// own exit code).
#include <exception>
#include <functional>
#include <string>

#include "common/feedback.h"

namespace varno {

// The Windows-1250 text of an exception: varno::Error texts are already
// Windows-1250; running out of memory (std::bad_alloc) or of room for another
// thread (std::system_error of EAGAIN or ENOMEM) is OutOfMemoryText(); other
// texts are taken as UTF-8 (as they are, when they are not).
std::string ExceptionText(const std::exception& e);

// "Nincs elég memória a művelethez."
std::string OutOfMemoryText();

// Closes the wait window and shows the text of the exception with ShowError.
void ShowExceptionError(Feedback& feedback, const std::exception& e);

// Runs `body`. On an exception: WaitClose, ShowError with its text, and false.
// True when the body ran to its end. Cancelled is rethrown after WaitClose.
bool RunGuarded(Feedback& feedback, const std::function<void()>& body);

}  // namespace varno
