#pragma once
// The validator's limits: how a document is streamed through the validator so
// that no input can make it take more than linear time or bounded memory, and
// no document makes it read another file.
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
//
// For the validation's own files (schema_validation.cpp).
#include <libxml/parser.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "checker/schema_errors.h"

namespace varno::checker {

// One validation's run: what counts against the limits, and how it stops.
struct StreamState {
  xmlParserCtxtPtr parser = nullptr;
  ErrorCatcher* errors = nullptr;
  // Called with the bytes of the document read so far.
  const std::function<void(uint64_t)>* progress = nullptr;
  unsigned elements = 0;
  uint64_t textRun = 0;  // bytes of text since the last tag
  std::string text;      // that text, not yet handed to the validator
  uint64_t work = 0;     // bytes handed on and entity references met
  uint64_t workLimit = 0;
  uint64_t subsetStart = 0;    // where the internal DTD begins in the file
  uint64_t parameterText = 0;  // bytes the DTD's parameter entities put in
  bool halted = false;
  // What `progress` threw (a cancel): the parser is stopped, and the exception
  // goes on once the parser has returned. Nothing may be thrown through it.
  std::exception_ptr thrown;
};

// The most work (bytes handed to the validator and entity references) a
// document of `fileSize` bytes may make.
uint64_t WorkLimitOf(int64_t fileSize);

// The SAX2 callbacks that keep the document's own entity declarations (and
// the empty document that holds them), none that build a tree; the validator
// adds its own element and text callbacks behind ours.
void SetSaxHandlers(xmlParserCtxtPtr ctxt);

// The validator's own element and text callbacks wrapped for one run: the
// validator gets the text between two tags in one piece (it would otherwise
// append every piece to the value it builds, at the cost of the value's length
// each time), and what it gets counts against the limits. `layer` is the
// parser's SAX handler once the validator is plugged in. One run at a time on a
// thread: the wrappers find the run in a thread_local.
class LayerWrap {
 public:
  LayerWrap(xmlSAXHandlerPtr layer, StreamState& state);
  ~LayerWrap();
  LayerWrap(const LayerWrap&) = delete;
  LayerWrap& operator=(const LayerWrap&) = delete;
};

}  // namespace varno::checker
