/*
 * Turns libxml2's error reports into the verdict shown to the user. CatchError passes each report
 * to ErrorCatcher::Take, which copies the first error and the first warning. After the run
 * FillFromCatcher picks one of them, reads the reported line back from the file on disk, and fills
 * in position, source text and reason. NotOpened builds a verdict for a file that could not be
 * opened at all, and SchemaVerdict::Text prints any verdict. Caught texts stay in UTF-8 until the
 * verdict is filled, because the element search compares them with the file's raw bytes.
 */
#include "checker/schema_errors.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <unistd.h>

#include <cerrno>

#include "checker/schema_messages.h"
#include "common/codepage.h"
#include "common/file_errors.h"
#include "common/fileutil.h"

namespace varno::checker {

std::string FromUtf8(std::string_view text) {
  std::string out;
  if (Utf8ToCp1250(text, out)) return out;
  return std::string(text);
}

// Later errors are ignored, since they are often consequences of the first. The strings are copied
// because libxml2 owns them and may free them once the callback returns.
void ErrorCatcher::Take(const xmlError* e) {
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
  // Only parser and namespace errors carry a column in int2. For other domains 0 means "not
  // known", which makes FillFromCatcher look for the element instead.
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
        // For "Element '{urn:x}Kod': ..." the quoted name is "{urn:x}Kod"; the brace is at 6, so
        // seven characters go and "Kod" remains.
        if (brace != std::string::npos) name.erase(0, brace + 1);
        nodeName = name;
      }
    }
  }
}

void CatchError(void* data, xmlErrorPtr error) { static_cast<ErrorCatcher*>(data)->Take(error); }

namespace {

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as negative and be
// trimmed as if they were blanks.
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
    // A read interrupted by a signal is retried; any other failure ends the loop just as the end
    // of the file does.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i, ++position) {
      const char c = buffer[i];
      if (inLine) {
        if (c == '\n') return finish();
        text += c;
        // The one byte beyond the limit tells the caller that the line was cut.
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
  // A last line without a line break still counts, and so does the empty one after a final break.
  if (!inLine) return false;
  return finish();
}

}  // namespace

// Expects v.reason to be empty on entry: for a warning, a reason already there would be kept.
// v.input is left as the caller set it.
void FillFromCatcher(const ErrorCatcher& c, const std::string& fallbackNativeFile, SchemaVerdict& v) {
  const bool error = c.haveError;
  v.valid = false;
  v.errorCode = error ? c.code : c.warningCode;
  std::string message = error ? c.message : c.warningMessage;
  // An error without text borrows the warning's message but keeps its own code and place.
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
    // Columns are 1-based: in "  <Kod>" the tag is found at index 2, giving linePos 3. If it is
    // not on this line, linePos stays 0.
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
    // Still the file's own bytes, not the converted srcText; empty when the line could not be
    // read.
    parts.lineText = source;
    v.reason = HungarianValidatorMessage(parts);
  }
  if (v.reason.empty()) v.reason = FromUtf8(TrimMessage(message));
}

SchemaVerdict NotOpened(const std::string& path, const OpenedForReading& file, ValidationInput input) {
  SchemaVerdict v;
  v.valid = false;
  v.input = input;
  v.errorCode = XML_IO_LOAD_ERROR;
  // A path refused for its kind is described by that kind; otherwise the error number of the
  // failed open gives the reason.
  if (file.Refused())
    v.reason = NotRegularFileText(path, file.kind);
  else
    v.reason = W("A fájl nem nyitható meg: ") + ShownPath(path) + " (" + ReadErrorReason(file.error) + ")";
  v.url = ShownPath(path);
  return v;
}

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

}  // namespace varno::checker
