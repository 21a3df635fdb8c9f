#pragma once
// A UserInterface for the command-line tool: messages go to stderr in UTF-8, the
// wait window becomes a one-line progress display when stderr is a terminal.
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

 private:
  bool assumeYes_;
  bool tty_;
  bool lineOpen_ = false;
  void ClearLine();
};

}  // namespace varno
