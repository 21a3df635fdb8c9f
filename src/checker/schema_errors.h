#pragma once
// The validator's error texts: the first error (or warning) libxml2 reports
// while a schema is compiled or a document validated, and the verdict made of
// it, with the error's line read back from its file.
//
// For the validation's own files (schema_validation.cpp, schema_limits.cpp).
#include <libxml/xmlerror.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "checker/schema_validation.h"
#include "common/fileutil.h"

namespace varno::checker {

// A text from libxml2 (UTF-8) or from the file system; kept as it is when it is
// not UTF-8.
std::string FromUtf8(std::string_view text);

// The first error reported; the first warning stands in when no error comes
// (a schema file that cannot be loaded is only a warning of the I/O layer,
// followed by an error without a place).
struct ErrorCatcher {
  bool haveError = false;
  bool haveWarning = false;
  int code = 0;
  int64_t line = 0;
  int64_t column = 0;
  std::string message;   // UTF-8 as reported
  std::string file;      // native
  std::string nodeName;  // element the validator was looking at, when known
  // The error's parts, for its description in Hungarian.
  int domain = 0;
  int int1 = 0;
  std::string str1, str2, str3;  // UTF-8

  int warningCode = 0;
  std::string warningMessage;
  std::string warningFile;

  void Take(const xmlError* e);
};

// libxml2's structured error callback; `data` is the ErrorCatcher.
void CatchError(void* data, xmlErrorPtr error);

// The verdict of what `c` caught: the message (the common errors in Hungarian,
// schema_messages.h), the file (`fallbackNativeFile` when the error names none),
// the line and column, and the text of that line with the byte offset of the
// error in the file.
void FillFromCatcher(const ErrorCatcher& c, const std::string& fallbackNativeFile, SchemaVerdict& v);

// A file that could not be used: not there, not readable, or not a regular file.
SchemaVerdict NotOpened(const std::string& path, const OpenedForReading& file, ValidationInput input);

}  // namespace varno::checker
