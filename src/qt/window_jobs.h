#pragma once
// How a window runs its long work. Every window that hands work to a worker
// thread keeps one WindowJobs (its last member: it stops and waits for running
// work before the rest of the window goes), which does the same for all of them:
// - Run: nothing starts while work runs. The window's controls go into their
//   working state (onStart: the window disables what could start, change or end
//   work) and the focus is noted; the work goes to the JobRunner's worker, with
//   its wait window and "Mégse".
// - When the work has ended: the controls come back (onEnd, with how it ended),
//   the focus returns to where it was, then the continuation takes the result,
//   inside the window's general error handling: only when the work finished and
//   was not asked to stop meanwhile (a stop asked too late to stop it drops the
//   result, unless the run keeps it: LateStop::Keep).
// - Closing: MayClose, from the window's closeEvent, asks closeQuestion (the
//   work goes on meanwhile; what it asks, and its end, wait for the answer).
//   While work runs a Yes stops it quietly, and the window closes once it has
//   ended, without asking again.
// - Guarded: a handler of the window inside the general error handling; a stop
//   ends it quietly.
#include <QPointer>
#include <functional>
#include <utility>

#include "common/feedback.h"
#include "qt/job_runner.h"

class QWidget;

namespace varno {

// What becomes of the result of work that was asked to stop when it had done
// its work already.
enum class LateStop {
  Discard,  // the window stays as it was before the work
  Keep,     // what the work did stands (a file written): the result is taken
};

class WindowJobs {
 public:
  // `window` runs the work and `feedback` is its own (its messages, its event
  // interval); both must outlive the WindowJobs.
  WindowJobs(QWidget& window, Feedback& feedback);
  ~WindowJobs();

  WindowJobs(const WindowJobs&) = delete;
  WindowJobs& operator=(const WindowJobs&) = delete;

  // The working state of the window's controls: onStart as work starts, onEnd
  // when it has ended (before the focus returns and the result is taken).
  std::function<void()> onStart;
  std::function<void(JobEnd)> onEnd;
  // Asked before the window closes; false keeps it open. None: it closes.
  std::function<bool()> closeQuestion;

  // True from Run until the work has ended and the controls are back.
  bool Busy() const { return busy_; }
  JobRunner& Runner() { return runner_; }

  // Starts `work(Feedback&)` on the worker thread; `then` takes its result
  // (nothing for work that returns nothing) on the window's thread. False, and
  // nothing started, while work runs.
  template <class Work, class Then>
  bool Run(Work work, Then then, LateStop lateStop = LateStop::Discard);

  // Asks the running work to stop at its next step.
  void Stop() { runner_.Cancel(); }

  // For the window's closeEvent (and a dialog's done): true when the window may
  // close now; false when it stays (No) or closes later (after running work).
  bool MayClose();

  // Runs a handler inside the general error handling; a cancelled step ends
  // quietly. The window closes afterwards when that was asked during the work.
  void Guarded(const std::function<void()>& handler);

  // Stops running work and waits for the worker; no continuation runs. For a
  // window's destructor, before it takes apart what the work uses.
  void Shutdown() { runner_.Shutdown(); }

 private:
  void Started();
  // The controls back; true when the result is to be taken.
  bool Ended(JobEnd end, LateStop lateStop);

  QWidget& window_;
  Feedback& feedback_;
  bool busy_ = false;
  bool closeAfterWork_ = false;
  QPointer<QWidget> focusBeforeWork_;
  JobRunner runner_;
};

template <class Work, class Then>
bool WindowJobs::Run(Work work, Then then, LateStop lateStop) {
  if (busy_) return false;
  runner_.eventInterval = feedback_.EventInterval();
  Started();
  return runner_.Start(std::move(work), [this, then = std::move(then), lateStop](JobEnd end, auto&&... result) mutable {
    // A finished job always brings its result; `then` gets the value itself.
    if (Ended(end, lateStop) && (true && ... && result.has_value())) Guarded([&] { then(std::move(*result)...); });
  });
}

}  // namespace varno
