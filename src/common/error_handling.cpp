/*
 * Gives exceptions one way to the user: the wait window closes first, then one error box shows the
 * text.
 */
#include "common/error_handling.h"

#include "common/codepage.h"
#include "common/errors.h"

namespace varno {

std::string ExceptionText(const std::exception& e) {
  if (dynamic_cast<const Error*>(&e) != nullptr) return e.what();
  std::string out;
  if (Utf8ToCp1250(e.what(), out)) return out;
  return e.what();
}

void ShowExceptionError(Feedback& feedback, const std::exception& e) {
  feedback.WaitClose();
  feedback.ShowError(ExceptionText(e));
}

bool RunGuarded(Feedback& feedback, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const Cancelled&) {
    // Cancelled derives from std::exception too, so this handler must stand first, or a cancel
    // would be shown as an error.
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
