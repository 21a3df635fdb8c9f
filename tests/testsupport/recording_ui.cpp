/*
 * Stands in for the user: calls are logged before they are answered from the front of a queue, so
 * a refused dialog still leaves its record. Texts stay in Windows-1250 until the UTF-8 getters
 * convert copies.
 */
#include "testsupport/recording_ui.h"

#include "common/codepage.h"

namespace varno {

bool RecordingUserInterface::Message(MessageKind kind, const std::string& text, const std::string& caption) {
  messages.push_back({kind, text, caption});
  // Other kinds return before the queue is touched, so they never use up a scripted answer.
  if (kind != MessageKind::Confirm) return false;
  if (confirmAnswers.empty()) return false;
  const bool answer = confirmAnswers.front();
  confirmAnswers.pop_front();
  return answer;
}

bool RecordingUserInterface::CancelRequested() {
  const int n = cancelChecks++;
  // With cancelAfterChecks = 2, n is 0, 1, 2: No, No, Yes.
  return cancelAfterChecks >= 0 && n >= cancelAfterChecks;
}

void RecordingUserInterface::WaitOpen() { wait.push_back({WaitEvent::Open, {}}); }
void RecordingUserInterface::WaitUpdate(const WaitState& state) { wait.push_back({WaitEvent::Update, state}); }
void RecordingUserInterface::WaitDestroy() { wait.push_back({WaitEvent::Destroy, {}}); }

bool RecordingUserInterface::OpenFileDialog(const FileDialogRequest& request, std::string& chosen) {
  fileRequests.push_back(request);
  if (fileAnswers.empty()) return false;
  chosen = fileAnswers.front();
  fileAnswers.pop_front();
  // An empty answer is consumed and also empties `chosen`; an empty queue leaves `chosen`
  // untouched.
  return !chosen.empty();
}

bool RecordingUserInterface::SaveFileDialog(const FileDialogRequest& request, std::string& chosen) {
  // Queued answers win over the proposed name. OpenFileDialog records the request itself, so
  // recording it earlier would log it twice.
  if (!fileAnswers.empty() || !acceptProposedNames || request.initialFile.empty())
    return OpenFileDialog(request, chosen);
  fileRequests.push_back(request);
  const std::string& file = request.initialFile;
  if (file.front() == '/' || request.initialDir.empty())
    chosen = file;
  else
    chosen = request.initialDir + (request.initialDir.back() == '/' ? "" : "/") + file;
  return true;
}

std::vector<std::string> RecordingUserInterface::TextsUtf8() const {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(Cp1250ToUtf8(m.text));
  return out;
}

std::vector<std::string> RecordingUserInterface::WaitMessagesUtf8() const {
  std::vector<std::string> out;
  for (const auto& w : wait) {
    if (w.event != WaitEvent::Update) continue;
    std::string m = Cp1250ToUtf8(w.state.message);
    // Compares with the last kept text only: A, A, B, A gives A, B, A.
    if (out.empty() || out.back() != m) out.push_back(m);
  }
  return out;
}

// Scripted answers and cancelAfterChecks survive; the cancel count restarts from 0.
void RecordingUserInterface::Clear() {
  messages.clear();
  wait.clear();
  fileRequests.clear();
  eventPasses = 0;
  cancelChecks = 0;
}

}  // namespace varno
