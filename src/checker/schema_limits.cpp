#include "checker/schema_limits.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstring>

#include "common/codepage.h"

namespace varno::checker {

namespace {

// The limits (see schema_limits.h).
constexpr uint64_t kMaxTextRun = XML_MAX_TEXT_LENGTH;   // 10 000 000 bytes
constexpr uint64_t kMaxDeclared = XML_MAX_TEXT_LENGTH;  // 10 000 000 bytes
constexpr uint64_t kAmplification = 10;
constexpr uint64_t kWorkAllowance = uint64_t{1} << 20;

// Elements between two progress calls.
constexpr unsigned kProgressStride = 4096;

// The SAX callbacks get the document's parser: the validator's layer passes it
// on, also for the content of an entity, which the library parses with a
// parser of its own.
StreamState& State(void* ctx) { return *static_cast<StreamState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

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

}  // namespace

uint64_t WorkLimitOf(int64_t fileSize) {
  return kAmplification * static_cast<uint64_t>(std::max<int64_t>(fileSize, 0)) + kWorkAllowance;
}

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

LayerWrap::LayerWrap(xmlSAXHandlerPtr layer, StreamState& state) {
  tStream = &state;
  tLayer = {layer->startElementNs, layer->endElementNs, layer->characters, layer->cdataBlock};
  layer->startElementNs = StartElementToLayer;
  layer->endElementNs = EndElementToLayer;
  layer->characters = TextToLayer;
  layer->ignorableWhitespace = TextToLayer;
  layer->cdataBlock = CdataToLayer;
}

LayerWrap::~LayerWrap() {
  tStream = nullptr;
  tLayer = {};
}

}  // namespace varno::checker
