#include "checker/schema_validation.h"

#include <libxml/SAX2.h>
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
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "checker/schema_messages.h"
#include "common/codepage.h"
#include "common/file_errors.h"
#include "common/fileutil.h"
#include "common/textutil.h"

namespace varno::checker {

namespace {

// A text from libxml2 (UTF-8) or from the file system; kept as it is when it is
// not UTF-8.
std::string FromUtf8(std::string_view text) {
  std::string out;
  if (Utf8ToCp1250(text, out)) return out;
  return std::string(text);
}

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
  // The error's parts, for its description in Hungarian.
  int domain = 0;
  int int1 = 0;
  std::string str1, str2, str3;  // UTF-8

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
    domain = e->domain;
    int1 = e->int1;
    str1 = e->str1 ? e->str1 : "";
    str2 = e->str2 ? e->str2 : "";
    str3 = e->str3 ? e->str3 : "";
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

// The line `line` (1-based) of a file: its text without the line break (at most
// kMaxSourceText + 1 bytes of it: the rest of a long line is not read), and the
// byte offset of its first character. False when the file or the line is not there.
bool ReadSourceLine(const std::string& nativePath, int64_t line, std::string& text, int64_t& offset) {
  if (line <= 0) return false;
  const OpenedForReading file = OpenRegularFile(nativePath);
  if (!file.Opened()) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{file.fd};
  char buffer[65536];
  int64_t current = 1;
  int64_t position = 0;
  offset = 0;
  text.clear();
  bool inLine = (line == 1);
  auto finish = [&text] {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return true;
  };
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i, ++position) {
      const char c = buffer[i];
      if (inLine) {
        if (c == '\n') return finish();
        text += c;
        if (text.size() > SchemaVerdict::kMaxSourceText) return true;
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
  return finish();
}

void FillFromCatcher(const ErrorCatcher& c, const std::string& fallbackNativeFile, SchemaVerdict& v) {
  const bool error = c.haveError;
  v.valid = false;
  v.errorCode = error ? c.code : c.warningCode;
  std::string message = error ? c.message : c.warningMessage;
  if (error && c.message.empty() && c.haveWarning) message = c.warningMessage;
  std::string file = error ? c.file : c.warningFile;
  if (file.empty()) file = fallbackNativeFile;
  v.url = ShownPath(file);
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
  // The common errors in Hungarian; any other in the library's own words.
  if (error) {
    ValidatorError parts;
    parts.domain = c.domain;
    parts.code = c.code;
    parts.message = c.message;
    parts.str1 = c.str1;
    parts.str2 = c.str2;
    parts.str3 = c.str3;
    parts.int1 = c.int1;
    parts.line = v.line;
    parts.element = c.nodeName;
    parts.lineText = source;
    v.reason = HungarianValidatorMessage(parts);
  }
  if (v.reason.empty()) v.reason = FromUtf8(TrimMessage(message));
}

// A file that could not be used: not there, not readable, or not a regular file.
SchemaVerdict NotOpened(const std::string& path, const OpenedForReading& file, ValidationInput input) {
  SchemaVerdict v;
  v.valid = false;
  v.input = input;
  v.errorCode = XML_IO_LOAD_ERROR;
  if (file.Refused())
    v.reason = NotRegularFileText(path, file.kind);
  else
    v.reason = W("A fájl nem nyitható meg: ") + ShownPath(path) + " (" + ReadErrorReason(file.error) + ")";
  v.url = ShownPath(path);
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
//
// One pass of the parser with the validator plugged in, for every document. The
// document's own (internal) entities are expanded by the parser itself, so the
// validator sees their text; external entities and external DTDs are never read.
// Limits that hold for any input, so that time stays linear in the size of the
// file and memory stays bounded:
//  - a text between two tags holds at most kMaxTextRun bytes (the library's own
//    limit on a text node, which a tree-building parse applies);
//  - everything handed to the validator (text, names and attribute values) plus
//    every entity reference is counted, and the total may be at most
//    kAmplification times the file plus kWorkAllowance: a document without
//    entities stays below its own size, a small file whose entities would expand
//    to gigabytes is stopped early;
//  - the document's internal DTD (its own text and the text its parameter
//    entities put in) holds at most kMaxDeclared bytes;
//  - elements nest at most 256 deep (the parser's own limit).
// Besides the parser's input buffer, memory is bounded by the text run and the
// declarations (kMaxTextRun + kMaxDeclared, 20 MB, and the validator's copies of
// one value); a schema with identity constraints keeps its key tables as well.

enum class StreamResult { Valid, Invalid, Unusable };

constexpr uint64_t kMaxTextRun = XML_MAX_TEXT_LENGTH;   // 10 000 000 bytes
constexpr uint64_t kMaxDeclared = XML_MAX_TEXT_LENGTH;  // 10 000 000 bytes
constexpr uint64_t kAmplification = 10;
constexpr uint64_t kWorkAllowance = uint64_t{1} << 20;

struct StreamState {
  xmlParserCtxtPtr parser = nullptr;
  ErrorCatcher* errors = nullptr;
  // Called with the bytes of the document read so far.
  const std::function<void(uint64_t)>* progress = nullptr;
  unsigned elements = 0;
  uint64_t textRun = 0;    // bytes of text since the last tag
  std::string text;        // that text, not yet handed to the validator
  uint64_t work = 0;       // bytes handed on and entity references met
  uint64_t workLimit = 0;
  uint64_t subsetStart = 0;     // where the internal DTD begins in the file
  uint64_t parameterText = 0;   // bytes the DTD's parameter entities put in
  bool halted = false;
  // What `progress` threw (a cancel): the parser is stopped, and the exception
  // goes on once the parser has returned. Nothing may be thrown through it.
  std::exception_ptr thrown;
};

// Elements between two progress calls.
constexpr unsigned kProgressStride = 4096;

// The SAX callbacks get the document's parser: the validator's layer passes it
// on, also for the content of an entity, which the library parses with a
// parser of its own.
StreamState& State(void* ctx) {
  return *static_cast<StreamState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// Ends the parse at the parser's next check, the way the library's own callbacks
// do it: nothing is freed under the parser's feet.
void Halt(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  State(ctx).halted = true;
  ctxt->instate = XML_PARSER_EOF;
  ctxt->disableSAX = 1;
}

// A limit of ours was reached: the error is reported where the parser stands
// (for an entity's content, at the reference), and the parse ends.
void Refuse(void* ctx, int code, const std::string& cp1250Message) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  StreamState& state = State(ctx);
  if (!state.errors->haveError) {
    xmlError e;
    std::memset(&e, 0, sizeof e);
    e.domain = XML_FROM_PARSER;
    e.code = code;
    e.level = XML_ERR_FATAL;
    const std::string message = Cp1250ToUtf8(cp1250Message);
    e.message = const_cast<char*>(message.c_str());
    e.file = ctxt->input != nullptr ? const_cast<char*>(ctxt->input->filename) : nullptr;
    e.line = ctxt->input != nullptr ? ctxt->input->line : 0;
    e.int2 = ctxt->input != nullptr ? ctxt->input->col : 0;
    state.errors->Take(&e);
  }
  Halt(ctx);
}

// Counts work; false (after refusing the document) when it is over the limit.
bool Charge(void* ctx, uint64_t amount) {
  StreamState& state = State(ctx);
  if (state.halted) return false;
  state.work += amount;
  if (state.work <= state.workLimit) return true;
  Refuse(ctx, XML_ERR_ENTITY_LOOP,
         W("A dokumentum entitásai a fájl méretének több mint ") + std::to_string(kAmplification) +
             W("-szeresére bővülnének; a dokumentum nem ellenőrizhető."));
  return false;
}

// Counts text of `len` bytes since the last tag; false (after refusing the
// document) when the text or the work is over its limit.
bool ChargeText(void* ctx, int len) {
  StreamState& state = State(ctx);
  if (state.halted) return false;
  if (len <= 0) return true;
  state.textRun += static_cast<uint64_t>(len);
  if (state.textRun > kMaxTextRun) {
    Refuse(ctx, XML_ERR_NO_MEMORY,
           W("Túl hosszú szöveg egy elemben (több mint ") + std::to_string(kMaxTextRun) + W(" bájt)."));
    return false;
  }
  return Charge(ctx, static_cast<uint64_t>(len));
}

void OnComment(void* ctx, const xmlChar* value) {
  if (value != nullptr) Charge(ctx, xmlStrlen(value));
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  Charge(ctx, static_cast<uint64_t>(xmlStrlen(target)) + static_cast<uint64_t>(xmlStrlen(data)));
}

// Only counts, and stops the parser after the first error (the page's parser
// stops there too); the validator's layer calls it before it takes the element.
void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar*, int nbNamespaces,
                    const xmlChar** namespaces, int nbAttributes, int, const xmlChar** attributes) {
  StreamState& state = State(ctx);
  if (state.errors->haveError) {
    Halt(ctx);
    return;
  }
  uint64_t size = static_cast<uint64_t>(xmlStrlen(localname)) + 1;
  for (int i = 0; i < nbNamespaces; ++i) size += static_cast<uint64_t>(xmlStrlen(namespaces[2 * i + 1]));
  for (int i = 0; i < nbAttributes; ++i) {
    const xmlChar* const* attribute = attributes + 5 * i;  // name, prefix, URI, value, end of value
    size += static_cast<uint64_t>(xmlStrlen(attribute[0])) + static_cast<uint64_t>(attribute[4] - attribute[3]);
  }
  if (!Charge(ctx, size)) return;
  if (++state.elements % kProgressStride == 0 && state.progress != nullptr && *state.progress) {
    try {
      const long consumed = xmlByteConsumed(state.parser);
      (*state.progress)(consumed > 0 ? static_cast<uint64_t>(consumed) : 0);
    } catch (...) {
      state.thrown = std::current_exception();
      Halt(ctx);
    }
  }
}

// ---- the validator's layer, wrapped ----
//
// The validator appends every piece of text it is given to the value it builds,
// which costs the length of the value each time: pieces of a few KB make a long
// value cost its square. Its text callbacks are therefore wrapped so that it gets
// the text between two tags in one piece, just before the next tag. The wrappers
// are called with the validator's own context; the state of the run on this
// thread is found here.
thread_local StreamState* tStream = nullptr;

struct ValidatorLayer {
  startElementNsSAX2Func startElement = nullptr;
  endElementNsSAX2Func endElement = nullptr;
  charactersSAXFunc characters = nullptr;
  cdataBlockSAXFunc cdataBlock = nullptr;
};
thread_local ValidatorLayer tLayer;

void FlushText(void* layer) {
  StreamState& state = *tStream;
  if (!state.text.empty() && !state.halted)
    tLayer.characters(layer, reinterpret_cast<const xmlChar*>(state.text.data()), static_cast<int>(state.text.size()));
  state.text.clear();
  state.textRun = 0;
}

void TextToLayer(void*, const xmlChar* ch, int len) {
  StreamState& state = *tStream;
  if (!ChargeText(state.parser, len)) {
    state.text.clear();
    return;
  }
  state.text.append(reinterpret_cast<const char*>(ch), static_cast<size_t>(len));
}

void CdataToLayer(void* layer, const xmlChar* value, int len) {
  StreamState& state = *tStream;
  const uint64_t run = state.textRun;
  FlushText(layer);
  state.textRun = run;  // a CDATA section does not end the text
  if (ChargeText(state.parser, len)) tLayer.cdataBlock(layer, value, len);
}

void StartElementToLayer(void* layer, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                         int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                         const xmlChar** attributes) {
  FlushText(layer);
  if (tStream->halted) return;  // the rest of the parse is not validated
  tLayer.startElement(layer, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
}

void EndElementToLayer(void* layer, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
  FlushText(layer);
  if (tStream->halted) return;
  tLayer.endElement(layer, localname, prefix, uri);
}

// Puts the wrappers in place for one run and takes them away again.
class LayerWrap {
 public:
  LayerWrap(xmlSAXHandlerPtr layer, StreamState& state) {
    tStream = &state;
    tLayer = {layer->startElementNs, layer->endElementNs, layer->characters, layer->cdataBlock};
    layer->startElementNs = StartElementToLayer;
    layer->endElementNs = EndElementToLayer;
    layer->characters = TextToLayer;
    layer->ignorableWhitespace = TextToLayer;
    layer->cdataBlock = CdataToLayer;
  }
  ~LayerWrap() {
    tStream = nullptr;
    tLayer = {};
  }
  LayerWrap(const LayerWrap&) = delete;
  LayerWrap& operator=(const LayerWrap&) = delete;
};

void RefuseExternal(void* ctx, const xmlChar* name) {
  Refuse(ctx, XML_IO_LOAD_ERROR,
         W("Külső entitást (") + FromUtf8(reinterpret_cast<const char*>(name)) +
             W(") nem olvas be a program; a dokumentum nem ellenőrizhető."));
}

// The document's own entities, looked up without ever loading an external one.
// A reference is charged as it is written; what the entity's text gives the
// validator is charged when it is handed on.
xmlEntityPtr OnGetEntity(void* ctx, const xmlChar* name) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (State(ctx).halted) return nullptr;
  if (ctxt->inSubset == 0) {
    if (xmlEntityPtr predefined = xmlGetPredefinedEntity(name)) return predefined;
  }
  xmlEntityPtr entity = ctxt->myDoc != nullptr ? xmlGetDocEntity(ctxt->myDoc, name) : nullptr;
  if (entity != nullptr && entity->etype != XML_INTERNAL_GENERAL_ENTITY &&
      entity->etype != XML_INTERNAL_PREDEFINED_ENTITY) {
    RefuseExternal(ctx, name);
    return nullptr;
  }
  if (!Charge(ctx, static_cast<uint64_t>(xmlStrlen(name)) + 2)) return nullptr;
  return entity;
}

// A parameter entity's text is parsed as part of the DTD, where no callback
// hands it on: each reference is charged with it.
xmlEntityPtr OnGetParameterEntity(void* ctx, const xmlChar* name) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  StreamState& state = State(ctx);
  if (state.halted) return nullptr;
  xmlEntityPtr entity = ctxt->myDoc != nullptr ? xmlGetParameterEntity(ctxt->myDoc, name) : nullptr;
  if (entity != nullptr && entity->etype != XML_INTERNAL_PARAMETER_ENTITY) {
    RefuseExternal(ctx, name);
    return nullptr;
  }
  const uint64_t text = entity != nullptr ? static_cast<uint64_t>(xmlStrlen(entity->content)) : 0;
  state.parameterText += text;
  if (!Charge(ctx, static_cast<uint64_t>(xmlStrlen(name)) + 2 + text)) return nullptr;
  return entity;
}

// Bytes of the file the parser has gone past.
uint64_t FileOffset(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  const xmlParserInputPtr in = ctxt->inputNr > 0 ? ctxt->inputTab[0] : ctxt->input;
  return in != nullptr ? static_cast<uint64_t>(in->consumed) + static_cast<uint64_t>(in->cur - in->base) : 0;
}

void OnInternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
  State(ctx).subsetStart = FileOffset(ctx);
  xmlSAX2InternalSubset(ctx, name, externalId, systemId);
}

// A declaration of the internal DTD may be kept while the DTD is within its
// limit; false (after refusing the document) when it is not.
bool DeclarationAllowed(void* ctx) {
  StreamState& state = State(ctx);
  if (state.halted) return false;
  const uint64_t offset = FileOffset(ctx);
  const uint64_t literal = offset > state.subsetStart ? offset - state.subsetStart : 0;
  if (literal + state.parameterText <= kMaxDeclared) return true;
  Refuse(ctx, XML_ERR_NO_MEMORY,
         W("A dokumentum DTD-je túl nagy (több mint ") + std::to_string(kMaxDeclared) + W(" bájt)."));
  return false;
}

void OnEntityDecl(void* ctx, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                  xmlChar* content) {
  if (DeclarationAllowed(ctx)) xmlSAX2EntityDecl(ctx, name, type, publicId, systemId, content);
}

void OnUnparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId,
                          const xmlChar* notationName) {
  if (DeclarationAllowed(ctx)) xmlSAX2UnparsedEntityDecl(ctx, name, publicId, systemId, notationName);
}

void OnNotationDecl(void* ctx, const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId) {
  if (DeclarationAllowed(ctx)) xmlSAX2NotationDecl(ctx, name, publicId, systemId);
}

void OnElementDecl(void* ctx, const xmlChar* name, int type, xmlElementContentPtr content) {
  if (DeclarationAllowed(ctx)) xmlSAX2ElementDecl(ctx, name, type, content);
}

void OnAttributeDecl(void* ctx, const xmlChar* elem, const xmlChar* fullname, int type, int def,
                     const xmlChar* defaultValue, xmlEnumerationPtr tree) {
  if (DeclarationAllowed(ctx))
    xmlSAX2AttributeDecl(ctx, elem, fullname, type, def, defaultValue, tree);
  else if (tree != nullptr)
    xmlFreeEnumeration(tree);  // the callback owns it
}

// Where the validator is: the parser's current file and line.
int StreamLocator(void* ctx, const char** file, unsigned long* line) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (file != nullptr) *file = ctxt->input != nullptr ? ctxt->input->filename : nullptr;
  if (line != nullptr) *line = ctxt->input != nullptr ? static_cast<unsigned long>(ctxt->input->line) : 0;
  return 0;
}

// The SAX2 callbacks that keep the document's own entity declarations (and
// the empty document that holds them), none that build a tree; the validator
// adds its own element and text callbacks behind ours.
void SetSaxHandlers(xmlParserCtxtPtr ctxt) {
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  xmlSAXVersion(&sax, 2);
  sax.startElementNs = OnStartElement;
  sax.endElementNs = nullptr;
  sax.startElement = nullptr;
  sax.endElement = nullptr;
  sax.characters = nullptr;  // text is counted on its way to the validator (LayerWrap)
  sax.ignorableWhitespace = nullptr;
  sax.cdataBlock = nullptr;
  sax.comment = OnComment;
  sax.processingInstruction = OnProcessingInstruction;
  sax.reference = nullptr;
  sax.getEntity = OnGetEntity;
  sax.getParameterEntity = OnGetParameterEntity;
  sax.internalSubset = OnInternalSubset;
  sax.entityDecl = OnEntityDecl;
  sax.unparsedEntityDecl = OnUnparsedEntityDecl;
  sax.notationDecl = OnNotationDecl;
  sax.elementDecl = OnElementDecl;
  sax.attributeDecl = OnAttributeDecl;
  sax.externalSubset = nullptr;  // an external DTD is never read
  std::memcpy(ctxt->sax, &sax, sizeof sax);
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
  state.workLimit = kAmplification * static_cast<uint64_t>(std::max<int64_t>(fileSize, 0)) + kWorkAllowance;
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
