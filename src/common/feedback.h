#pragma once
// What the core tells the user while it works, and how the user stops it: the
// four message dialogs, the wait window protocol and the cancel request, on top
// of the UserInterface of the front end.
//
// Every long operation of the core takes a Feedback and reports through it; the
// core keeps no other way to the user. The front end owns the Feedback (one per
// window, command or job) and with it the wait window's state and the throttling
// of event passes. A Feedback is used by one thread at a time: the thread that
// runs the operation. Only RequestCancel and CancelRequested may be called from
// any thread.
//
// All texts are Windows-1250.
#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/dialogs.h"

namespace varno {

// Thrown out of a long operation when the user asked it to stop. It is not a
// varno::Error: the general error handling never shows it as an error. An
// operation that throws it has put back everything it changed (a new table is
// dropped, a temporary file removed, the file that was there kept).
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

class Feedback {
 public:
  // Minimum time between two event passes of WaitStep and ProcessPendingEvents.
  static constexpr std::chrono::milliseconds kDefaultEventInterval{40};

  // `ui` must outlive the Feedback. The first event pass is due at once; the
  // next one when `eventInterval` has passed on `clock` since the last one.
  explicit Feedback(UserInterface& ui, std::chrono::milliseconds eventInterval = kDefaultEventInterval,
                    SteadyClock clock = SteadyNow);
  ~Feedback();  // closes a wait window left open
  Feedback(const Feedback&) = delete;
  Feedback& operator=(const Feedback&) = delete;

  UserInterface& Ui() const { return ui_; }

  // ---- The four dialogs; an empty caption selects the default caption
  // ("Információ", "Hiba", "Figyelmeztetés", "Jóváhagyás"). AskConfirm is true
  // only when the user chose Yes (No is the default answer).
  void ShowInfo(const std::string& text, const std::string& caption = {});
  void ShowError(const std::string& text, const std::string& caption = {});
  void ShowWarning(const std::string& text, const std::string& caption = {});
  bool AskConfirm(const std::string& text, const std::string& caption = {});

  // ---- The wait window protocol.
  // Opens the window or updates it: the message, the caption when one is given,
  // the bar of `steps` parts (0: message mode, no bar); `reset` puts the bar back
  // to 0, otherwise the bar keeps its position across phases.
  void WaitShow(const std::string& message, const std::string& caption, int steps, bool reset);
  // One part more on the bar and "Feldolgozva: N%" in the caption. At most once
  // per event interval it lets the events through and looks at the cancel
  // request: throws Cancelled then. Does nothing while the window is closed.
  void WaitStep();
  // Moves the bar forward to `position` (clamped to the maximum; never back), as
  // that many WaitSteps would: for work that knows how far it is rather than
  // counting steps (bytes packed, bytes read).
  void WaitStepTo(int position);
  void WaitClose();
  bool WaitShown() const { return shown_; }
  const WaitState& CurrentWaitState() const { return wait_; }

  // ---- Events and cancel.
  // Lets pending events through (at most once per event interval) and then
  // throws Cancelled when a cancel was requested. For the loops that run without
  // the wait window's bar.
  void ProcessPendingEvents();
  // The same event pass, without looking at the cancel request: for waits that
  // cannot be given up halfway.
  void LetEventsThrough();
  // Throws Cancelled when a cancel was requested. No event pass; cheap enough for
  // the natural break points of an operation (between sections, files, phases).
  void CheckCancel() const;
  // Whether the front end (UserInterface::CancelRequested) or RequestCancel asked
  // the running operation to stop.
  bool CancelRequested() const;
  // Asks the operation that reports through this Feedback to stop at its next
  // check. Safe from any thread.
  void RequestCancel() { cancel_.store(true, std::memory_order_relaxed); }
  // Forgets a request made with RequestCancel (before the next operation).
  void ClearCancel() { cancel_.store(false, std::memory_order_relaxed); }

  std::chrono::milliseconds EventInterval() const { return interval_; }
  // Tests drive every step through the event pass with 0.
  void SetEventInterval(std::chrono::milliseconds interval) { interval_ = interval; }

 private:
  bool Show(MessageKind kind, const std::string& text, const std::string& caption, const char* defaultCaption);
  bool EventsDue();
  // The caption and the event pass after the bar moved.
  void BarMoved();

  UserInterface& ui_;
  std::chrono::milliseconds interval_;
  SteadyClock clock_;
  // When the last event pass ran; none yet before the first.
  std::optional<std::chrono::steady_clock::time_point> lastEvents_;
  bool shown_ = false;
  WaitState wait_;
  // The percentage the caption shows after a step; -1 when the caption shows
  // something else. Spares formatting the caption on every step of a long phase.
  int captionPercent_ = -1;
  std::atomic<bool> cancel_{false};
};

}  // namespace varno
