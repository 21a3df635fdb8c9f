#pragma once
// The validator's common findings in Hungarian: a missing or unexpected element,
// a value against a pattern, a length, a type, a set of values or a bound, text
// where only elements may stand, and a document that is not well-formed XML.
// Built from the parts of libxml2's structured error (its domain, its code, its
// strings and numbers), not from its English text; where the library puts a
// part only into its text (the element's name, the expected elements, a type's
// name), that part is taken from there.
#include <cstdint>
#include <string>

namespace varno::checker {

// One error as the validator reported it.
struct ValidatorError {
  int domain = 0;        // xmlErrorDomain
  int code = 0;          // xmlParserErrors
  std::string message;   // the library's text, UTF-8
  std::string str1, str2, str3;  // UTF-8, empty when not given
  int int1 = 0;
  int64_t line = 0;      // 0 when unknown
  std::string element;   // the element's name, when known
  std::string lineText;  // the text of the error's line, UTF-8 (for a value the error does not carry)
};

// The description (Windows-1250) of a common error, naming its element, its
// value and its line; empty for any other error (its own text is shown then).
std::string HungarianValidatorMessage(const ValidatorError& e);

}  // namespace varno::checker
