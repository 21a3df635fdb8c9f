#pragma once
// The Qt face of the dialogs and the wait window: real message boxes, Qt file
// dialogs and the wait window T_frmWaitWin.
#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "common/dialogs.h"

class QMessageBox;
class QWidget;

namespace varno {

class T_frmWaitWin;

// Windows-1250 text -> QString, and back (characters the code page lacks become '?').
QString FromCp1250(std::string_view text);
std::string ToCp1250(const QString& text);

// A path (the file system's bytes) -> QString, and back: for the path fields and
// the file dialogs. Never through Windows-1250, so every file name survives.
QString FromPath(std::string_view path);
std::string ToPath(const QString& path);

// A message text for display: Windows-1250 -> QString with CR LF as line breaks.
QString MessageText(std::string_view text);

// "Desc (*.ext)|*.ext|Other|*.a;*.b" -> "Desc (*.ext);;Other (*.a *.b)".
QString QtFileFilter(std::string_view filter);

// The message box of one dialog kind, not shown: icon and buttons of the kind,
// No as the default button of a question, plain text (no markup, "&" as it is).
std::unique_ptr<QMessageBox> CreateMessageBox(MessageKind kind, const std::string& text, const std::string& caption,
                                              QWidget* parent);

// The program's dialogs, on the GUI thread only. Long work runs on a worker
// thread (JobRunner, job_runner.h), which passes its messages and file dialogs
// on to this interface and shows its own wait window. Work that stays on the
// GUI thread (a search in the record browser) reports here directly: its wait
// window is this interface's, and events are processed at its steps.
class QtUserInterface : public UserInterface {
 public:
  QtUserInterface();
  ~QtUserInterface() override;  // destroys the wait window

  bool Message(MessageKind kind, const std::string& text, const std::string& caption) override;
  void WaitOpen() override;
  void WaitUpdate(const WaitState& state) override;
  void WaitDestroy() override;
  void ProcessEvents() override;
  bool OpenFileDialog(const FileDialogRequest& request, std::string& chosen) override;
  bool SaveFileDialog(const FileDialogRequest& request, std::string& chosen) override;

  // The wait window while it is up, else nullptr.
  T_frmWaitWin* WaitWindow() const { return waitWindow_.get(); }

 private:
  bool FileDialog(const FileDialogRequest& request, bool save, std::string& chosen);
  std::unique_ptr<T_frmWaitWin> waitWindow_;
};

}  // namespace varno
