#include "common/terminal_ui.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/codepage.h"
#include "common/textutil.h"

namespace varno {

std::string EscapeControls(std::string_view utf8, bool keepLineBreaks) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    const size_t length = DecodeUtf8(utf8, i, cp);
    if (length == 0) {
      // Not UTF-8: shown byte for byte, but for a byte a terminal may take for a C1 control.
      if (c >= 0x80 && c <= 0x9f)
        AppendEscapedControl(out, c);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    if ((cp == '\t' || cp == '\n') ? !keepLineBreaks : (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f)))
      AppendEscapedControl(out, static_cast<unsigned>(cp));
    else
      out.append(utf8.substr(i, length));
    i += length;
  }
  return out;
}

bool IsTerminal(FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

std::string ForStream(FILE* stream, std::string_view utf8, bool keepLineBreaks) {
  return IsTerminal(stream) ? EscapeControls(utf8, keepLineBreaks) : std::string(utf8);
}

TerminalUserInterface::TerminalUserInterface(bool assumeYes, const std::atomic<bool>* interrupted)
    : assumeYes_(assumeYes), interrupted_(interrupted), tty_(isatty(STDERR_FILENO) == 1) {}

TerminalUserInterface::~TerminalUserInterface() { ClearLine(); }

bool TerminalUserInterface::CancelRequested() {
  // Relaxed order is enough: only the flag itself is read, and no other data depends on it here.
  return interrupted_ != nullptr && interrupted_->load(std::memory_order_relaxed);
}

void TerminalUserInterface::ClearLine() {
  if (lineOpen_) {
    // CR returns to the first column and the escape sequence erases to the end of the line.
    // lineOpen_ is set only on a terminal, so redirected output gets no such codes.
    std::fputs("\r\033[K", stderr);
    lineOpen_ = false;
  }
}

bool TerminalUserInterface::Message(MessageKind kind, const std::string& text, const std::string& caption) {
  ClearLine();
  std::string body = Cp1250ToUtf8(text);
  // Message texts use CR LF line breaks; the terminal wants LF.
  std::string clean;
  clean.reserve(body.size());
  for (char c : body)
    if (c != '\r') clean += c;
  // Messages quote documents and paths: on a terminal their control characters are shown escaped.
  if (tty_) clean = EscapeControls(clean);
  std::string line = prefix_ + Cp1250ToUtf8(caption) + ": " + clean + "\n";
  if (kind == MessageKind::Confirm) line += prefix_ + (assumeYes_ ? "-> Igen\n" : "-> Nem\n");
  // One write: the lines of runs side by side do not mix.
  std::fputs(line.c_str(), stderr);
  return kind == MessageKind::Confirm && assumeYes_;
}

void TerminalUserInterface::PrefixLines(const std::string& prefixUtf8) {
  ClearLine();
  prefix_ = (tty_ ? EscapeControls(prefixUtf8, false) : prefixUtf8) + ": ";
  bar_ = false;
}

void TerminalUserInterface::Note(const std::string& textUtf8) {
  ClearLine();
  std::fputs((prefix_ + (tty_ ? EscapeControls(textUtf8) : textUtf8) + "\n").c_str(), stderr);
}

void TerminalUserInterface::WaitUpdate(const WaitState& state) {
  if (!tty_ || !bar_) return;
  std::string line = EscapeControls(Cp1250ToUtf8(state.message), false);
  if (state.progressMode && state.maximum > 0) {
    const int width = 30;
    const int filled = static_cast<int>(static_cast<long long>(state.position) * width / state.maximum);
    line += " [" + std::string(filled, '#') + std::string(width - filled, '.') + "] " +
            std::to_string(static_cast<long long>(state.position) * 100 / state.maximum) + "%";
  }
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
  lineOpen_ = true;
}

void TerminalUserInterface::WaitDestroy() { ClearLine(); }

CollectingTerminalUserInterface::CollectingTerminalUserInterface(bool assumeYes, bool echo,
                                                                 const std::atomic<bool>* interrupted)
    : TerminalUserInterface(assumeYes, interrupted), echo_(echo) {}

bool CollectingTerminalUserInterface::Message(MessageKind kind, const std::string& text, const std::string& caption) {
  messages.push_back({kind, text, caption});
  if (echo_) return TerminalUserInterface::Message(kind, text, caption);
  // The same answer the base class gives, without the output.
  return kind == MessageKind::Confirm && assumeYes_;
}

const char* MessageKindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Info: return "info";
    case MessageKind::Error: return "error";
    case MessageKind::Warning: return "warning";
    case MessageKind::Confirm: return "question";
  }
  // Reached only by a value outside the enumerators; callers get a valid string even then.
  return "info";
}

}  // namespace varno
