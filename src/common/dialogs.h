#pragma once
// Message dialogs and the wait window. The core calls these free functions;
// what they look like is decided by the UserInterface installed by the front
// end (Qt windows, the terminal, or a recording one in tests).
//
// All texts are Windows-1250.
#include <string>
#include <vector>

namespace varno {

enum class MessageKind { Info, Error, Warning, Confirm };

// What the wait window shows at a moment.
struct WaitState {
  std::string caption;   // window caption: "Dolgozom" or the last "Feldolgozva: N%"
  std::string message;   // text of lUzenet
  bool progressMode = false;  // bar visible (outer height 130), else message mode (100)
  int position = 0;      // bar position, 0..maximum
  int maximum = 0;       // bar maximum (100 in a new window)
  int Height() const { return progressMode ? 130 : 100; }
};

// One file-dialog request. `filter` uses the "Description (*.ext)|*.ext" form
// (several pairs joined by "|"; several masks of one pair joined by ";").
struct FileDialogRequest {
  std::string filter;
  std::string initialFile;  // may be empty; a bare name is taken in initialDir
  std::string title;        // may be empty
  std::string initialDir;   // may be empty: the folder the dialog starts in
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A modal message box. `caption` is never empty here (the default captions are
  // filled in by the free functions). For MessageKind::Confirm the result is true
  // only when the user chose Yes; No is the default answer. Other kinds return false.
  virtual bool Message(MessageKind kind, const std::string& text, const std::string& caption) = 0;

  // Wait window: called by WaitShow/WaitStep/WaitClose with the state to show.
  // WaitOpen creates the window (not shown yet), WaitUpdate refreshes it (shows it
  // the first time), WaitDestroy closes and destroys it.
  virtual void WaitOpen() {}
  virtual void WaitUpdate(const WaitState& state) { (void)state; }
  virtual void WaitDestroy() {}

  // Lets the windows repaint and handle pending input. Called from WaitStep at most
  // every few tens of milliseconds, and by long operations that have no bar.
  virtual void ProcessEvents() {}

  // File dialogs; return false when the user cancelled. The chosen path is Windows-1250.
  virtual bool OpenFileDialog(const FileDialogRequest& request, std::string& chosen) {
    (void)request; (void)chosen; return false;
  }
  virtual bool SaveFileDialog(const FileDialogRequest& request, std::string& chosen) {
    (void)request; (void)chosen; return false;
  }
};

// Installs the interface used by the free functions below (not owned). With none
// installed, messages are dropped and AskConfirm answers No.
void SetUserInterface(UserInterface* ui);
UserInterface* CurrentUserInterface();

// The four dialogs; an empty caption selects the default caption
// ("Információ", "Hiba", "Figyelmeztetés", "Jóváhagyás").
void ShowInfo(const std::string& text, const std::string& caption = {});
void ShowError(const std::string& text, const std::string& caption = {});
void ShowWarning(const std::string& text, const std::string& caption = {});
bool AskConfirm(const std::string& text, const std::string& caption = {});

// Wait window protocol.
void WaitShow(const std::string& message, const std::string& caption, int steps, bool reset);
void WaitStep();
void WaitClose();
bool WaitShown();
const WaitState& CurrentWaitState();

// Minimum time between two event-processing passes of WaitStep, in milliseconds.
// The caption and bar are computed on every step; only the repaint is throttled.
void SetWaitStepInterval(int milliseconds);

// Lets pending events through now (throttled like WaitStep); for long loops that
// run without the wait window's bar.
void ProcessPendingEvents();

}  // namespace varno
