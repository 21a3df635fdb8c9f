#pragma once
// A UserInterface for the command-line tool: messages go to stderr in UTF-8, the
// wait window becomes a one-line progress display when stderr is a terminal.
#include <string>
#include <vector>

#include "common/dialogs.h"

namespace varno {

class TerminalUserInterface : public UserInterface {
 public:
  // `assumeYes`: answer AskConfirm with Yes (e.g. --force); otherwise No, the default.
  explicit TerminalUserInterface(bool assumeYes = false);
  ~TerminalUserInterface() override;

  bool Message(MessageKind kind, const std::string& text, const std::string& caption) override;
  void WaitUpdate(const WaitState& state) override;
  void WaitDestroy() override;

 protected:
  bool assumeYes_;

 private:
  bool tty_;
  bool lineOpen_ = false;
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
  explicit CollectingTerminalUserInterface(bool assumeYes = false, bool echo = true);

  bool Message(MessageKind kind, const std::string& text, const std::string& caption) override;

  std::vector<Msg> messages;

 private:
  bool echo_;
};

// "info", "error", "warning" or "question".
const char* MessageKindName(MessageKind kind);

}  // namespace varno
