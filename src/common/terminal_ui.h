#pragma once
// A UserInterface for the command-line tool: messages go to stderr in UTF-8, the
// wait window becomes a one-line progress display when stderr is a terminal, and
// a cancel is requested when the program's interrupt flag is set (the command-line
// tool sets it from its SIGINT and SIGTERM handlers).
#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/dialogs.h"

namespace varno {

// UTF-8 text as a terminal may be given it: every C0 control character, DEL and
// C1 control character (also one that stands as a lone byte 80..9F) becomes
// "\xNN" (its code, "\x1b", "\x9b"), so that a document's value or a file
// name cannot move the cursor, retitle the window, ring the bell or hide what
// follows. Tab and line feed stay when `keepLineBreaks` (texts of several lines),
// else they are escaped too (a value that must stay on its line).
std::string EscapeControls(std::string_view utf8, bool keepLineBreaks = true);

// Whether the stream goes to a terminal.
bool IsTerminal(FILE* stream);

// The text for `stream`: EscapeControls when it is a terminal; files and pipes
// get the exact text.
std::string ForStream(FILE* stream, std::string_view utf8, bool keepLineBreaks = true);

class TerminalUserInterface : public UserInterface {
 public:
  // `assumeYes`: answer AskConfirm with Yes (e.g. --force); otherwise No, the default.
  // `interrupted`, when given, is the flag that asks the running step to stop; it
  // must outlive the interface.
  explicit TerminalUserInterface(bool assumeYes = false, const std::atomic<bool>* interrupted = nullptr);
  ~TerminalUserInterface() override;

  bool Message(MessageKind kind, const std::string& text, const std::string& caption) override;
  void WaitUpdate(const WaitState& state) override;
  void WaitDestroy() override;
  bool CancelRequested() override;

  // For one of several runs that share the terminal: every line this interface
  // writes begins with `prefixUtf8` and ": ", and no progress line is shown.
  void PrefixLines(const std::string& prefixUtf8);
  // A line of the command's own on stderr (UTF-8), after the prefix; on a
  // terminal with its control characters escaped.
  void Note(const std::string& textUtf8);

 protected:
  bool assumeYes_;

 private:
  const std::atomic<bool>* interrupted_;
  bool tty_;
  bool bar_ = true;  // the progress line (on a terminal)
  bool lineOpen_ = false;
  std::string prefix_;
  void ClearLine();
};

// The terminal interface that also keeps every message in order, for commands
// that report them once more (for example as JSON). With `echo` false the
// messages are only kept, not printed.
class CollectingTerminalUserInterface : public TerminalUserInterface {
 public:
  struct Msg {
    MessageKind kind;
    std::string text;     // Windows-1250
    std::string caption;  // Windows-1250
  };
  explicit CollectingTerminalUserInterface(bool assumeYes = false, bool echo = true,
                                           const std::atomic<bool>* interrupted = nullptr);

  bool Message(MessageKind kind, const std::string& text, const std::string& caption) override;

  std::vector<Msg> messages;

 private:
  bool echo_;
};

// "info", "error", "warning" or "question".
const char* MessageKindName(MessageKind kind);

}  // namespace varno
