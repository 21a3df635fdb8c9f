#pragma once
// XML Schema validation of a document, in-process with libxml2: what the
// validation page (validator_page.h) asks its browser to do, with the verdict the
// page would show in its alert.
//
// Documents and schemas are read with network access off; no external DTD is
// loaded and no external entity is read, so a document cannot make the validator
// open other files or reach the network. Only the schema file itself and the
// schemas it includes or imports are read besides the document.
//
// All texts are Windows-1250; paths and URLs are the file system's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/feedback.h"

namespace varno::checker {

// Whether validation could use the files at all.
enum class ValidationInput {
  Usable,
  SchemaUnusable,    // the schema could not be read or compiled
  DocumentUnusable,  // the document file could not be opened
};

// The verdict of one validation.
struct SchemaVerdict {
  bool valid = false;
  ValidationInput input = ValidationInput::Usable;
  // The first error, when not valid.
  int errorCode = 0;     // the parser's error number
  int64_t filePos = 0;   // byte offset of the error's line in the file + linePos
  int64_t line = 0;      // 1-based; 0 when unknown
  int64_t linePos = 0;   // 1-based column; 0 when unknown
  std::string reason;    // the parser's message
  std::string srcText;   // the text of the error's line (at most kMaxSourceText bytes)
  std::string url;       // the file the error is in

  static constexpr size_t kMaxSourceText = 1024;

  // The alert text: the seven labelled lines "Hibaszám: ", "fájlpozíció: ",
  // "sor: ", "karakter: ", "leírás: ", "forrás szöveg: ", "URL: " joined by "\n",
  // or successMessage when valid.
  std::string Text(std::string_view successMessage) const;
};

// Validates the document against the schema (a schema without target namespace
// or one whose namespace the document uses); both are file paths. Stops at the
// first error, as the page's parser does. Never throws for bad input: a missing
// or unreadable file, a broken schema and a malformed document are all verdicts.
// A folder, a device or a FIFO is refused without being read (an unusable
// input); limits on a text node, on what the document's own entities expand to
// and on its DTD keep the time linear in the size of the file and the memory
// bounded (schema_validation.cpp gives them).
// Every few thousand elements of the document the feedback lets events through;
// a cancel there stops the parser and throws Cancelled. When the caller has the
// wait window up with a bar, the bar follows the bytes of the document read.
SchemaVerdict ValidateWithSchema(const std::string& documentPath, const std::string& schemaPath,
                                 Feedback& feedback);

// A URL of the page taken the way the browser takes it: relative to the page's
// folder (pageFolder ends with "/"), an absolute path as it is, a "file://" URL
// turned into its path. Other schemes ("http:", ...) are returned as they are
// and are then refused by the validator (no network access).
std::string ResolvePageUrl(std::string_view url, std::string_view pageFolder);

}  // namespace varno::checker
