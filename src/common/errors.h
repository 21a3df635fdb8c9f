#pragma once
// Exceptions of the core. Their texts are Windows-1250. Errors that the program's
// steps do not catch themselves end up in the front end's general error handling,
// which shows the text in an error box and carries on.
#include <stdexcept>
#include <string>

namespace varno {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// A text that cannot be converted to a number or a date.
class ConvertError : public Error {
 public:
  using Error::Error;
};

// A file that cannot be read or written.
class FileError : public Error {
 public:
  using Error::Error;
};

}  // namespace varno
