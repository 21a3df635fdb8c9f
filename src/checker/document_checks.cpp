// The parts of the checks that are not a check: the state they share, the
// error lines, the values they read.
#include "checker/document_checks.h"

#include "common/codepage.h"
#include "common/errors.h"
#include "common/textutil.h"

namespace varno::checker {

DocumentChecks::DocumentChecks() { checker::BuildTagRules(rules_); }

void DocumentChecks::BuildTagRules() {
  checker::BuildTagRules(rules_);
  // walk_ was built with a reference to this same table, so notes it took from the old rows must
  // not outlive them.
  walk_.Forget();
}

void DocumentChecks::SetObserver(CheckObserver* observer) {
  events_.SetObserver(observer);
  steps_.SetObserver(observer);
}

void DocumentChecks::ResetEvents() {
  events_.Clear();
  encoding_.clear();
  ampFound_ = false;
  ltFound_ = false;
}

DocumentChecks::Kept DocumentChecks::Keep() const {
  // Filled by position, in the field order of Kept; swapping the two adjacent flags would still
  // compile.
  return {events_.ErrorCount(), encoding_, ampFound_, ltFound_, walk_.recordRuleIndex};
}

void DocumentChecks::PutBack(Kept kept) {
  encoding_ = std::move(kept.encoding);
  ampFound_ = kept.ampFound;
  ltFound_ = kept.ltFound;
  walk_.recordRuleIndex = kept.recordRuleIndex;
  events_.PutBack(kept.errorCount);
}

std::string DocumentChecks::Decoded(std::string_view text) const {
  // The match is exact: with "utf-8", or after ResetEvents has cleared the encoding, the bytes
  // come back unconverted.
  if (!Utf8()) return std::string(text);
  std::string out;
  DocumentTextToCp1250(text, out);
  return out;
}

void DocumentChecks::AddError(int lineNumber, std::string_view lineText, const std::string& message) {
  events_.AddError(lineNumber, lineText.empty() ? std::string() : Decoded(lineText), message);
}

int32_t DocumentChecks::ReadInteger(std::string_view value, int lineNumber) const {
  int32_t v;
  if (TryStrToInt(value, v)) return v;
  std::string shown = Decoded(value);
  // When decoding yields nothing, the raw bytes are shown, so the quotes in the message are empty
  // only for an empty value.
  if (shown.empty()) shown = std::string(value);
  // Thrown, not added through AddError, so the calling check stops here and this method leaves the
  // event list untouched.
  throw ConvertError(W("Az ellenőrzés megszakadt: a(z) ") + std::to_string(lineNumber) +
                     W(". sor értéke nem egész szám: '") + shown + "'");
}

}  // namespace varno::checker
