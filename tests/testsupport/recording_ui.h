#pragma once
// A UserInterface for tests: records every message and wait-window change, answers
// AskConfirm and the file dialogs from a script, and asks for a cancel when told.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/dialogs.h"

namespace varno {

class RecordingUserInterface : public UserInterface {
 public:
  struct Msg {
    MessageKind kind;
    std::string text;     // Windows-1250
    std::string caption;  // Windows-1250
  };
  enum class WaitEvent { Open, Update, Destroy };
  struct WaitRecord {
    WaitEvent event;
    WaitState state;
  };


  bool Message(MessageKind kind, const std::string& text, const std::string& caption) override;
  void WaitOpen() override;
  void WaitUpdate(const WaitState& state) override;
  void WaitDestroy() override;
  void ProcessEvents() override { ++eventPasses; if (onEvents) onEvents(); }
  bool CancelRequested() override;
  bool OpenFileDialog(const FileDialogRequest& request, std::string& chosen) override;
  bool SaveFileDialog(const FileDialogRequest& request, std::string& chosen) override;

  // Script: answers for AskConfirm in order; when the queue is empty the answer is
  // No (the default button).
  std::deque<bool> confirmAnswers;
  // Script: answers for the file dialogs in order; an empty string means Cancel.
  std::deque<std::string> fileAnswers;
  // Script: with no answer queued, a save dialog is accepted as it opens, on the
  // name it proposes (its initial file, in its initial folder unless the name is
  // a whole path), as a user who presses Enter.
  bool acceptProposedNames = false;
  // Called from ProcessEvents, e.g. to look at the state mid-operation.
  std::function<void()> onEvents;
  // Script: CancelRequested answers No this many times, then Yes (every time);
  // negative: always No.
  int cancelAfterChecks = -1;

  std::vector<Msg> messages;
  std::vector<WaitRecord> wait;           // every open/update/destroy
  std::vector<FileDialogRequest> fileRequests;
  int eventPasses = 0;
  int cancelChecks = 0;  // CancelRequested calls so far

  // Convenience: message texts converted to UTF-8, in order.
  std::vector<std::string> TextsUtf8() const;
  // Wait messages (lUzenet texts) shown, UTF-8, consecutive duplicates collapsed.
  std::vector<std::string> WaitMessagesUtf8() const;
  void Clear();
};

}  // namespace varno
