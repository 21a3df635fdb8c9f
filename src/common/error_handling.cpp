#include "common/error_handling.h"

#include "common/codepage.h"
#include "common/dialogs.h"
#include "common/errors.h"

namespace varno {

std::string ExceptionText(const std::exception& e) {
  if (dynamic_cast<const Error*>(&e) != nullptr) return e.what();
  std::string out;
  if (Utf8ToCp1250(e.what(), out)) return out;
  return e.what();
}

void ShowExceptionError(const std::exception& e) {
  WaitClose();
  ShowError(ExceptionText(e));
}

bool RunGuarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError(e);
  } catch (...) {
    WaitClose();
    ShowError(W("Ismeretlen hiba történt."));
  }
  return false;
}

}  // namespace varno
