/*
 * Turns exceptions into message texts and runs a body so that its failures end in an error box,
 * with cancellation passed through to the caller.
 */
#include "common/error_handling.h"

#include <new>
#include <system_error>

#include "common/codepage.h"
#include "common/errors.h"

namespace varno {

std::string OutOfMemoryText() { return W("Nincs elég memória a művelethez."); }

std::string ExceptionText(const std::exception& e) {
  // Tested first: this text is Windows-1250 already, and converting it as UTF-8 would spoil
  // accented letters.
  if (dynamic_cast<const Error*>(&e) != nullptr) return e.what();
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return OutOfMemoryText();
  if (const auto* s = dynamic_cast<const std::system_error*>(&e)) {
    if (s->code() == std::errc::resource_unavailable_try_again || s->code() == std::errc::not_enough_memory)
      return OutOfMemoryText();
  }
  std::string out;
  if (Utf8ToCp1250(e.what(), out)) return out;
  return e.what();
}

void ShowExceptionError(Feedback& feedback, const std::exception& e) {
  // The wait window goes before the message box, which is modal, opens.
  feedback.WaitClose();
  feedback.ShowError(ExceptionText(e));
}

bool RunGuarded(Feedback& feedback, const std::function<void()>& body) {
  try {
    body();
    // Must stand before the std::exception handler: Cancelled derives from it and would otherwise
    // be shown as an error.
    return true;
  } catch (const Cancelled&) {
    feedback.WaitClose();
    throw;
  } catch (const std::exception& e) {
    ShowExceptionError(feedback, e);
  } catch (...) {
    feedback.WaitClose();
    feedback.ShowError(W("Ismeretlen hiba történt."));
  }
  return false;
}

}  // namespace varno
