#include "checker/schema_validation.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>

#include "checker/schema_errors.h"
#include "checker/schema_limits.h"
#include "common/codepage.h"
#include "common/file_errors.h"
#include "common/fileutil.h"
#include "common/textutil.h"

namespace varno::checker {

namespace {

bool HasScheme(std::string_view url, std::string_view* scheme = nullptr) {
  // scheme ":" with a scheme of two or more letters, digits, "+", "-", "."
  // beginning with a letter (so a drive letter "C:" is not a scheme).
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!(letter || (i > 0 && other))) return false;
  }
  if (scheme != nullptr) *scheme = url.substr(0, colon);
  return true;
}

// ---- libxml2 guards ----

// Refuses every external entity and external DTD subset that a document or a
// schema asks for while it is being parsed, and every non-file URL. Files that
// the validator opens itself (the document, the schema and the schemas it
// includes or imports) are opened by a fresh parser that has no input yet.
// Files are opened only when they are regular files: a FIFO or a device named
// by a schema's include would keep the parser waiting or reading for ever.
xmlParserInputPtr GuardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (ctxt != nullptr && ctxt->inputNr > 0) return nullptr;
  if (url == nullptr) return nullptr;
  std::string_view scheme;
  std::string path = url;
  if (HasScheme(url, &scheme)) {
    if (AsciiLower(scheme) != "file") return nullptr;
    path = ResolvePageUrl(url, "");
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  return xmlNoNetExternalEntityLoader(url, id, ctxt);
}

class LoaderGuard {
 public:
  LoaderGuard() : previous_(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(GuardedLoader); }
  ~LoaderGuard() { xmlSetExternalEntityLoader(previous_); }
  LoaderGuard(const LoaderGuard&) = delete;
  LoaderGuard& operator=(const LoaderGuard&) = delete;

 private:
  xmlExternalEntityLoader previous_;
};

// Keeps libxml2's own reporting off stderr while we collect errors ourselves.
void SilentGeneric(void*, const char*, ...) {}

class QuietGuard {
 public:
  QuietGuard() {
    xmlSetGenericErrorFunc(nullptr, SilentGeneric);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
  }
  ~QuietGuard() {
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
  }
};

}  // namespace

std::string ResolvePageUrl(std::string_view url, std::string_view pageFolder) {
  std::string_view scheme;
  if (HasScheme(url, &scheme)) {
    if (AsciiLower(scheme) != "file") return std::string(url);
    std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.substr(0, 2) == "//") {
      rest.remove_prefix(2);
      if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
      else if (!rest.empty() && rest.front() != '/') return std::string(url);  // another host
    }
    return PercentDecode(rest);
  }
  if (!url.empty() && url.front() == '/') return std::string(url);
  return std::string(pageFolder) + std::string(url);
}

namespace {

enum class StreamResult { Valid, Invalid, Unusable };

// Where the validator is: the parser's current file and line.
int StreamLocator(void* ctx, const char** file, unsigned long* line) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (file != nullptr) *file = ctxt->input != nullptr ? ctxt->input->filename : nullptr;
  if (line != nullptr) *line = ctxt->input != nullptr ? static_cast<unsigned long>(ctxt->input->line) : 0;
  return 0;
}

// The document (open at `fd`, which is taken over) parsed with the validator
// plugged in and no tree built.
StreamResult ValidateStream(xmlSchemaPtr schema, int fd, int64_t fileSize, const std::string& nativeDoc,
                            ErrorCatcher& errors, const std::function<void(uint64_t)>& progress) {
  xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateFd(fd, XML_CHAR_ENCODING_NONE);
  if (buffer == nullptr) {
    ::close(fd);
    return StreamResult::Unusable;
  }
  buffer->closecallback = [](void* context) { return ::close(static_cast<int>(reinterpret_cast<intptr_t>(context))); };
  std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxtPtr)> valid(xmlSchemaNewValidCtxt(schema),
                                                                              &xmlSchemaFreeValidCtxt);
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), &xmlFreeParserCtxt);
  if (!valid || !ctxt) {
    xmlFreeParserInputBuffer(buffer);
    return StreamResult::Unusable;
  }
  // NOENT: the parser itself puts the text of the document's own entities in
  // place of their references.
  xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOENT);
  xmlParserInputPtr input = xmlNewIOInputStream(ctxt.get(), buffer, XML_CHAR_ENCODING_NONE);
  if (input == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    return StreamResult::Unusable;
  }
  input->filename = reinterpret_cast<const char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(nativeDoc.c_str())));
  if (inputPush(ctxt.get(), input) < 0) {
    xmlFreeInputStream(input);
    return StreamResult::Unusable;
  }
  xmlSetStructuredErrorFunc(&errors, CatchError);

  SetSaxHandlers(ctxt.get());
  StreamState state;
  state.parser = ctxt.get();
  state.errors = &errors;
  state.progress = &progress;
  state.workLimit = WorkLimitOf(fileSize);
  ctxt->_private = &state;

  xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(valid.get(), &ctxt->sax, &ctxt->userData);
  if (plug == nullptr) return StreamResult::Unusable;
  xmlSchemaValidateSetLocator(valid.get(), StreamLocator, ctxt.get());
  xmlSchemaSetValidStructuredErrors(valid.get(), CatchError, &errors);
  {
    const LayerWrap wrap(ctxt->sax, state);  // ctxt->sax is the validator's layer now
    xmlParseDocument(ctxt.get());
  }
  xmlSchemaSAXUnplug(plug);
  if (ctxt->myDoc != nullptr) {
    xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
  }
  if (state.thrown) std::rethrow_exception(state.thrown);
  if (!errors.haveError && !state.halted && ctxt->wellFormed && xmlSchemaIsValid(valid.get()) == 1)
    return StreamResult::Valid;
  return StreamResult::Invalid;
}

}  // namespace

SchemaVerdict ValidateWithSchema(const std::string& documentPath, const std::string& schemaPath,
                                 Feedback& feedback) {
  const std::string& nativeDoc = documentPath;
  const std::string& nativeSchema = schemaPath;

  xmlInitParser();
  QuietGuard quiet;
  LoaderGuard loader;

  // Network-scheme URLs are never opened.
  for (const std::string* p : {&schemaPath, &documentPath}) {
    std::string_view scheme;
    if (HasScheme(*p, &scheme) && AsciiLower(scheme) != "file") {
      SchemaVerdict v;
      v.input = p == &schemaPath ? ValidationInput::SchemaUnusable : ValidationInput::DocumentUnusable;
      v.errorCode = XML_IO_NETWORK_ATTEMPT;
      v.reason = W("Hálózati cím nem használható: ") + ShownPath(*p);
      v.url = ShownPath(*p);
      return v;
    }
  }

  // The schema: a regular file (a FIFO or a device would keep the parser waiting).
  {
    const OpenedForReading f = OpenRegularFile(nativeSchema);
    if (!f.Opened()) return NotOpened(schemaPath, f, ValidationInput::SchemaUnusable);
    ::close(f.fd);
  }
  ErrorCatcher schemaErrors;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(nativeSchema.c_str());
  if (parser == nullptr) return NotOpened(schemaPath, OpenedForReading{-1, ENOMEM}, ValidationInput::SchemaUnusable);
  xmlSchemaSetParserStructuredErrors(parser, CatchError, &schemaErrors);
  xmlSetStructuredErrorFunc(&schemaErrors, CatchError);
  std::unique_ptr<xmlSchema, void (*)(xmlSchemaPtr)> schema(xmlSchemaParse(parser), &xmlSchemaFree);
  xmlSchemaFreeParserCtxt(parser);
  if (!schema || schemaErrors.haveError) {
    SchemaVerdict v;
    v.input = ValidationInput::SchemaUnusable;
    FillFromCatcher(schemaErrors, nativeSchema, v);
    if (v.reason.empty()) v.reason = W("A séma nem használható: ") + ShownPath(schemaPath);
    return v;
  }

  feedback.CheckCancel();

  // The document: opened once, refused at once when it is not a regular file.
  const OpenedForReading doc = OpenRegularFile(nativeDoc);
  if (!doc.Opened()) return NotOpened(documentPath, doc, ValidationInput::DocumentUnusable);
  ErrorCatcher docErrors;
  SchemaVerdict v;
  // While a wait window with a bar is up, the bar follows the bytes read. A
  // cancel is seen at the next stride, whether or not an event pass was due.
  const uint64_t size = doc.size > 0 ? static_cast<uint64_t>(doc.size) : 0;
  const std::function<void(uint64_t)> progress = [&feedback, size](uint64_t read) {
    const WaitState& wait = feedback.CurrentWaitState();
    if (feedback.WaitShown() && wait.progressMode && wait.maximum > 0 && size > 0)
      feedback.WaitStepTo(static_cast<int>(std::min(read, size) * static_cast<uint64_t>(wait.maximum) / size));
    else
      feedback.ProcessPendingEvents();
    feedback.CheckCancel();
  };
  const StreamResult streamed = ValidateStream(schema.get(), doc.fd, doc.size, nativeDoc, docErrors, progress);
  if (streamed == StreamResult::Unusable)
    return NotOpened(documentPath, OpenedForReading{-1, EIO}, ValidationInput::DocumentUnusable);
  if (streamed == StreamResult::Valid) {
    v.valid = true;
    return v;
  }
  FillFromCatcher(docErrors, nativeDoc, v);
  if (v.reason.empty()) v.reason = W("A dokumentum nem felel meg a sémának.");
  return v;
}

}  // namespace varno::checker
