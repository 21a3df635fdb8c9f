#include "common/terminal_ui.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/codepage.h"

namespace varno {

TerminalUserInterface::TerminalUserInterface(bool assumeYes, const std::atomic<bool>* interrupted)
    : assumeYes_(assumeYes), interrupted_(interrupted), tty_(isatty(STDERR_FILENO) == 1) {}

TerminalUserInterface::~TerminalUserInterface() { ClearLine(); }

bool TerminalUserInterface::CancelRequested() {
  return interrupted_ != nullptr && interrupted_->load(std::memory_order_relaxed);
}

void TerminalUserInterface::ClearLine() {
  if (lineOpen_) {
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
  std::string line = prefix_ + Cp1250ToUtf8(caption) + ": " + clean + "\n";
  if (kind == MessageKind::Confirm) line += prefix_ + (assumeYes_ ? "-> Igen\n" : "-> Nem\n");
  // One write: the lines of runs side by side do not mix.
  std::fputs(line.c_str(), stderr);
  return kind == MessageKind::Confirm && assumeYes_;
}

void TerminalUserInterface::PrefixLines(const std::string& prefixUtf8) {
  ClearLine();
  prefix_ = prefixUtf8 + ": ";
  tty_ = false;
}

void TerminalUserInterface::Note(const std::string& textUtf8) {
  ClearLine();
  std::fputs((prefix_ + textUtf8 + "\n").c_str(), stderr);
}

void TerminalUserInterface::WaitUpdate(const WaitState& state) {
  if (!tty_) return;
  std::string line = Cp1250ToUtf8(state.message);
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
  return kind == MessageKind::Confirm && assumeYes_;
}

const char* MessageKindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Info: return "info";
    case MessageKind::Error: return "error";
    case MessageKind::Warning: return "warning";
    case MessageKind::Confirm: return "question";
  }
  return "info";
}

}  // namespace varno
