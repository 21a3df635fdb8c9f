#pragma once
// The front end's face towards the user: message boxes, the wait window, file
// dialogs and the cancel request. The core never calls a UserInterface itself:
// it reports through a Feedback (feedback.h), which a front end builds on its
// UserInterface (Qt windows, the terminal, or a recording one in tests).
//
// A front end may run the core on a worker thread: then every call of this
// interface comes from that thread, not from the one that owns the windows. An
// implementation either is safe to call from any thread or passes the call on to
// its own thread. The core itself assumes no particular thread.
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

  // A modal message box. `caption` is never empty here (Feedback fills in the
  // default captions). For MessageKind::Confirm the result is true only when the
  // user chose Yes; No is the default answer. Other kinds return false.
  virtual bool Message(MessageKind kind, const std::string& text, const std::string& caption) = 0;

  // Wait window: called by Feedback's WaitShow/WaitStep/WaitClose with the state
  // to show. WaitOpen creates the window (not shown yet), WaitUpdate refreshes it (shows it
  // the first time), WaitDestroy closes and destroys it.
  virtual void WaitOpen() {}
  virtual void WaitUpdate(const WaitState& state) { (void)state; }
  virtual void WaitDestroy() {}

  // Lets the windows repaint and handle pending input. Called from WaitStep at most
  // every few tens of milliseconds, and by long operations that have no bar. A
  // front end that runs the core on a worker thread has nothing to do here.
  virtual void ProcessEvents() {}

  // Whether the user asked the running operation to stop. Asked at every event
  // pass of a long operation (throttled) and at its natural break points; keep it
  // cheap (an atomic flag). The operation then throws Cancelled (feedback.h).
  virtual bool CancelRequested() { return false; }

  // File dialogs; return false when the user cancelled. The chosen path, like the
  // initial folder and file of the request, is the file system's bytes.
  virtual bool OpenFileDialog(const FileDialogRequest& request, std::string& chosen) {
    (void)request; (void)chosen; return false;
  }
  virtual bool SaveFileDialog(const FileDialogRequest& request, std::string& chosen) {
    (void)request; (void)chosen; return false;
  }
};

}  // namespace varno
