#include "checker/schema_validation.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "common/codepage.h"
#include "common/fileutil.h"

namespace varno::checker {

namespace {

// A text from libxml2 (UTF-8) or from the file system; kept as it is when it is
// not UTF-8.
std::string FromUtf8(std::string_view text) { return PathFromNative(text); }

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

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// ---- libxml2 guards ----

// Refuses every external entity and external DTD subset that a document or a
// schema asks for while it is being parsed, and every non-file URL. Files that
// the validator opens itself (the document, the schema and the schemas it
// includes or imports) are opened by a fresh parser that has no input yet.
xmlParserInputPtr GuardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (ctxt != nullptr && ctxt->inputNr > 0) return nullptr;
  std::string_view scheme;
  if (url != nullptr && HasScheme(url, &scheme)) {
    std::string lower = AsciiLower(scheme);
    if (lower != "file") return nullptr;
  }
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

// The first error reported; the first warning stands in when no error comes
// (a schema file that cannot be loaded is only a warning of the I/O layer,
// followed by an error without a place).
struct ErrorCatcher {
  bool haveError = false;
  bool haveWarning = false;
  int code = 0;
  int64_t line = 0;
  int64_t column = 0;
  std::string message;  // UTF-8 as reported
  std::string file;     // native
  std::string nodeName;  // element the validator was looking at, when known

  int warningCode = 0;
  std::string warningMessage;
  std::string warningFile;

  void Take(const xmlError* e) {
    if (e == nullptr) return;
    if (e->level == XML_ERR_WARNING) {
      if (!haveWarning) {
        haveWarning = true;
        warningCode = e->code;
        warningMessage = e->message ? e->message : "";
        warningFile = e->file ? e->file : "";
      }
      return;
    }
    if (e->level < XML_ERR_ERROR || haveError) return;
    haveError = true;
    code = e->code;
    line = e->line > 0 ? e->line : 0;
    column = e->domain == XML_FROM_PARSER || e->domain == XML_FROM_NAMESPACE ? (e->int2 > 0 ? e->int2 : 0) : 0;
    message = e->message ? e->message : "";
    file = e->file ? e->file : "";
    if (e->node != nullptr) {
      const auto* node = static_cast<const xmlNode*>(e->node);
      if (node->type == XML_ELEMENT_NODE && node->name != nullptr) {
        nodeName = reinterpret_cast<const char*>(node->name);
        if (node->ns != nullptr && node->ns->prefix != nullptr)
          nodeName = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + nodeName;
      }
      if (line == 0 && node->line > 0) line = node->line;
    }
    if (nodeName.empty() && e->domain == XML_FROM_SCHEMASV) {
      // While streaming, the validator names the element only in its message:
      // "Element 'Kod': ..." or "Element '{namespace}Kod': ...".
      static constexpr std::string_view kPrefix = "Element '";
      if (message.compare(0, kPrefix.size(), kPrefix) == 0) {
        const size_t end = message.find('\'', kPrefix.size());
        if (end != std::string::npos) {
          std::string name = message.substr(kPrefix.size(), end - kPrefix.size());
          const size_t brace = name.rfind('}');
          if (brace != std::string::npos) name.erase(0, brace + 1);
          nodeName = name;
        }
      }
    }
  }
};

void CatchError(void* data, xmlErrorPtr error) { static_cast<ErrorCatcher*>(data)->Take(error); }

std::string TrimMessage(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

// The line `line` (1-based) of a file: its text without the line break, and the
// byte offset of its first character. False when the file or the line is not there.
bool ReadSourceLine(const std::string& nativePath, int64_t line, std::string& text, int64_t& offset) {
  if (line <= 0) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(nativePath.c_str(), "rb"), &std::fclose);
  if (!f) return false;
  char buffer[65536];
  int64_t current = 1;
  int64_t position = 0;
  offset = 0;
  text.clear();
  bool inLine = (line == 1);
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
    for (size_t i = 0; i < n; ++i, ++position) {
      const char c = buffer[i];
      if (inLine) {
        if (c == '\n') {
          if (!text.empty() && text.back() == '\r') text.pop_back();
          return true;
        }
        if (text.size() < SchemaVerdict::kMaxSourceText + 1) text += c;
      } else if (c == '\n') {
        ++current;
        if (current == line) {
          inLine = true;
          offset = position + 1;
        }
      }
    }
  }
  if (!inLine) return false;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return true;
}

void FillFromCatcher(const ErrorCatcher& c, const std::string& fallbackNativeFile, SchemaVerdict& v) {
  const bool error = c.haveError;
  v.valid = false;
  v.errorCode = error ? c.code : c.warningCode;
  std::string message = error ? c.message : c.warningMessage;
  if (error && c.message.empty() && c.haveWarning) message = c.warningMessage;
  v.reason = FromUtf8(TrimMessage(message));
  std::string file = error ? c.file : c.warningFile;
  if (file.empty()) file = fallbackNativeFile;
  v.url = FromUtf8(file);
  v.line = error ? c.line : 0;
  v.linePos = error ? c.column : 0;
  v.filePos = 0;
  std::string source;
  int64_t offset = 0;
  if (v.line > 0 && ReadSourceLine(file, v.line, source, offset)) {
    if (v.linePos == 0 && !c.nodeName.empty()) {
      // The validator knows the element, not the column: point at its start tag.
      const size_t at = source.find("<" + c.nodeName);
      if (at != std::string::npos) v.linePos = static_cast<int64_t>(at) + 1;
    }
    if (source.size() > SchemaVerdict::kMaxSourceText) source.resize(SchemaVerdict::kMaxSourceText);
    v.srcText = FromUtf8(source);
    if (v.srcText.empty() && !source.empty()) v.srcText = source;  // cut inside a UTF-8 sequence
    v.filePos = offset + v.linePos;
  }
}

SchemaVerdict NotOpened(const std::string& path, int error, ValidationInput input) {
  SchemaVerdict v;
  v.valid = false;
  v.input = input;
  v.errorCode = XML_IO_LOAD_ERROR;
  v.reason = W("A fájl nem nyitható meg: ") + path + " (" + FromUtf8(std::strerror(error)) + ")";
  v.url = path;
  return v;
}

}  // namespace

std::string SchemaVerdict::Text(std::string_view successMessage) const {
  if (valid) return std::string(successMessage);
  std::string t;
  t += W("Hibaszám: ") + std::to_string(errorCode) + "\n";
  t += W("fájlpozíció: ") + std::to_string(filePos) + "\n";
  t += "sor: " + std::to_string(line) + "\n";
  t += "karakter: " + std::to_string(linePos) + "\n";
  t += W("leírás: ") + reason + "\n";
  t += W("forrás szöveg: ") + srcText + "\n";
  t += "URL: " + url;
  return t;
}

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

// ---- the document, streamed through the validator (never held as a tree) ----

enum class StreamResult { Valid, Invalid, NeedsEntities, Unusable };

struct StreamState {
  const ErrorCatcher* errors = nullptr;
  bool entityDeclared = false;
  const std::function<void()>* progress = nullptr;
  unsigned elements = 0;
  // What `progress` threw (a cancel): the parser is stopped, and the exception
  // goes on once the parser has returned. Nothing may be thrown through it.
  std::exception_ptr thrown;
};

// Elements between two progress calls.
constexpr unsigned kProgressStride = 4096;

// Only counts, and stops the parser after the first error (the page's parser
// stops there too); the validator plugged in behind it gets the element itself.
// The parser is stopped here and not in the error handler: an error raised
// while the parser refills its input (a byte the encoding cannot convert) would
// otherwise free the input under the parser's feet.
void OnStartElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                    const xmlChar**) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* state = static_cast<StreamState*>(ctxt->_private);
  if (state->errors->haveError) {
    xmlStopParser(ctxt);
    return;
  }
  if (++state->elements % kProgressStride == 0 && state->progress != nullptr && *state->progress) {
    try {
      (*state->progress)();
    } catch (...) {
      state->thrown = std::current_exception();
      xmlStopParser(ctxt);
    }
  }
}

// An entity declared by the document itself: the fast stream does not expand
// entities, so such a document goes through the reader (below), which does.
void OnEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  static_cast<StreamState*>(ctxt->_private)->entityDeclared = true;
  xmlStopParser(ctxt);
}

void OnUnparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId,
                          const xmlChar*) {
  OnEntityDecl(ctx, name, 0, publicId, systemId, nullptr);
}

// Where the validator is: the parser's current file and line.
int StreamLocator(void* ctx, const char** file, unsigned long* line) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (file != nullptr) *file = ctxt->input != nullptr ? ctxt->input->filename : nullptr;
  if (line != nullptr) *line = ctxt->input != nullptr ? static_cast<unsigned long>(ctxt->input->line) : 0;
  return 0;
}

// SAX parse with the validator plugged in and no tree built: the fast way for
// documents without entity declarations of their own.
StreamResult ValidateStream(xmlSchemaPtr schema, const std::string& nativeDoc, ErrorCatcher& errors,
                            const std::function<void()>& progress) {
  std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxtPtr)> valid(xmlSchemaNewValidCtxt(schema),
                                                                              &xmlSchemaFreeValidCtxt);
  if (!valid) return StreamResult::Unusable;
  xmlSetStructuredErrorFunc(&errors, CatchError);
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(
      xmlCreateURLParserCtxt(nativeDoc.c_str(), XML_PARSE_NONET), &xmlFreeParserCtxt);
  if (!ctxt) return errors.haveError ? StreamResult::Invalid : StreamResult::Unusable;

  // The SAX2 callbacks without the ones that build a tree; the validator adds
  // its own element and text callbacks.
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  xmlSAXVersion(&sax, 2);
  sax.startDocument = nullptr;
  sax.endDocument = nullptr;
  sax.startElementNs = OnStartElement;
  sax.endElementNs = nullptr;
  sax.startElement = nullptr;
  sax.endElement = nullptr;
  sax.characters = nullptr;
  sax.ignorableWhitespace = nullptr;
  sax.cdataBlock = nullptr;
  sax.comment = nullptr;
  sax.processingInstruction = nullptr;
  sax.reference = nullptr;
  sax.entityDecl = OnEntityDecl;
  sax.unparsedEntityDecl = OnUnparsedEntityDecl;
  std::memcpy(ctxt->sax, &sax, sizeof sax);
  StreamState state;
  state.errors = &errors;
  state.progress = &progress;
  ctxt->_private = &state;

  xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(valid.get(), &ctxt->sax, &ctxt->userData);
  if (plug == nullptr) return StreamResult::Unusable;
  xmlSchemaValidateSetLocator(valid.get(), StreamLocator, ctxt.get());
  xmlSchemaSetValidStructuredErrors(valid.get(), CatchError, &errors);
  xmlParseDocument(ctxt.get());
  xmlSchemaSAXUnplug(plug);
  if (ctxt->myDoc != nullptr) {
    xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
  }
  if (state.thrown) std::rethrow_exception(state.thrown);
  if (state.entityDeclared && !errors.haveError) return StreamResult::NeedsEntities;
  if (!errors.haveError && ctxt->wellFormed && xmlSchemaIsValid(valid.get()) == 1) return StreamResult::Valid;
  return StreamResult::Invalid;
}

// The reader expands the document's own entities for the validator (it never
// reads external ones: no entity substitution option, and the guarded loader).
// True when valid.
bool ValidateWithReader(xmlSchemaPtr schema, const std::string& nativeDoc, ErrorCatcher& errors,
                        const std::function<void()>& progress) {
  std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxtPtr)> valid(xmlSchemaNewValidCtxt(schema),
                                                                              &xmlSchemaFreeValidCtxt);
  std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
      xmlReaderForFile(nativeDoc.c_str(), nullptr, XML_PARSE_NONET), &xmlFreeTextReader);
  if (!valid || !reader) return false;
  if (xmlTextReaderSchemaValidateCtxt(reader.get(), valid.get(), 0) != 0) return false;
  // Parser errors reach the thread's structured handler (the reader's own
  // handler cannot be used once the validator is plugged into its parser).
  xmlSetStructuredErrorFunc(&errors, CatchError);
  xmlSchemaSetValidStructuredErrors(valid.get(), CatchError, &errors);
  int status;
  unsigned nodes = 0;
  while ((status = xmlTextReaderRead(reader.get())) == 1) {
    if (errors.haveError) break;
    if (++nodes % kProgressStride == 0 && progress) progress();
  }
  return !errors.haveError && status == 0 && xmlTextReaderIsValid(reader.get()) == 1;
}

}  // namespace

SchemaVerdict ValidateWithSchema(const std::string& documentPath, const std::string& schemaPath,
                                 Feedback& feedback) {
  const std::function<void()> progress = [&feedback] { feedback.ProcessPendingEvents(); };
  const std::string nativeDoc = NativePath(documentPath);
  const std::string nativeSchema = NativePath(schemaPath);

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
      v.reason = W("Hálózati cím nem használható: ") + *p;
      v.url = *p;
      return v;
    }
  }

  // The schema.
  {
    std::FILE* f = std::fopen(nativeSchema.c_str(), "rb");
    if (f == nullptr) return NotOpened(schemaPath, errno, ValidationInput::SchemaUnusable);
    std::fclose(f);
  }
  ErrorCatcher schemaErrors;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(nativeSchema.c_str());
  if (parser == nullptr) return NotOpened(schemaPath, ENOMEM, ValidationInput::SchemaUnusable);
  xmlSchemaSetParserStructuredErrors(parser, CatchError, &schemaErrors);
  xmlSetStructuredErrorFunc(&schemaErrors, CatchError);
  std::unique_ptr<xmlSchema, void (*)(xmlSchemaPtr)> schema(xmlSchemaParse(parser), &xmlSchemaFree);
  xmlSchemaFreeParserCtxt(parser);
  if (!schema || schemaErrors.haveError) {
    SchemaVerdict v;
    v.input = ValidationInput::SchemaUnusable;
    FillFromCatcher(schemaErrors, nativeSchema, v);
    if (v.reason.empty()) v.reason = W("A séma nem használható: ") + schemaPath;
    return v;
  }

  feedback.CheckCancel();

  // The document.
  {
    std::FILE* f = std::fopen(nativeDoc.c_str(), "rb");
    if (f == nullptr) return NotOpened(documentPath, errno, ValidationInput::DocumentUnusable);
    std::fclose(f);
  }
  ErrorCatcher docErrors;
  SchemaVerdict v;
  const StreamResult streamed = ValidateStream(schema.get(), nativeDoc, docErrors, progress);
  if (streamed == StreamResult::Unusable) return NotOpened(documentPath, EIO, ValidationInput::DocumentUnusable);
  if (streamed == StreamResult::Valid) {
    v.valid = true;
    return v;
  }
  if (streamed == StreamResult::NeedsEntities) {
    docErrors = ErrorCatcher();
    if (ValidateWithReader(schema.get(), nativeDoc, docErrors, progress)) {
      v.valid = true;
      return v;
    }
  }
  FillFromCatcher(docErrors, nativeDoc, v);
  if (v.reason.empty()) v.reason = W("A dokumentum nem felel meg a sémának.");
  return v;
}

bool AskPageNames(std::string& documentUrl, std::string& schemaUrl, const NamePrompt& prompt) {
  if (!documentUrl.empty()) return true;
  const std::string label = W("Dokumentum neve");
  std::string name;
  if (!prompt || !prompt(label, std::string(), name)) return false;
  std::string schema;
  if (!prompt(label, name + ".xsd", schema)) return false;
  documentUrl = name + ".xml";
  schemaUrl = schema;
  return true;
}

bool RunValidatorPage(std::string_view documentUrl, std::string_view schemaUrl, std::string_view pageFolder,
                      const NamePrompt& prompt, SchemaVerdict& verdict, Feedback& feedback) {
  std::string doc(documentUrl);
  std::string schema(schemaUrl);
  if (!AskPageNames(doc, schema, prompt)) return false;
  verdict = ValidateWithSchema(ResolvePageUrl(doc, pageFolder), ResolvePageUrl(schema, pageFolder), feedback);
  return true;
}

}  // namespace varno::checker
