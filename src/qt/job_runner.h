#pragma once
// Long work beside the event loop. A window hands each long step (a load, a
// join, an export, a check run, a validation) to its JobRunner, which runs it on
// a worker thread with a Feedback of its own, while the window's thread only
// shows what the job reports:
// - messages and file dialogs go to the window's UserInterface on the window's
//   thread, and the job waits for the answer;
// - the wait window is the runner's own: a window of the owner (it stays above
//   it), with a "Mégse" button that stops the job. Its changes are queued; the
//   updates within one phase (same text, same mode) are merged, so the window's
//   thread sees at most one pending update however fast the job steps;
// - what else the job tells its window while it goes (a check run's findings
//   and bars) takes the same way: the worker adds to a JobReport that waits in
//   the queue, the window's thread takes it at the job's next event pass (at
//   most once per event interval, however often the job reports), in order
//   with the wait window's changes and before the job's next question and its
//   end;
// - the cancel request is an atomic flag the job looks at in its steps.
// When the job has ended, a continuation runs on the window's thread with how it
// ended and what it returned. One job at a time per runner.
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>

#include "common/feedback.h"

class QWidget;

namespace varno {

class T_frmWaitWin;

// How a job ended.
enum class JobEnd {
  Finished,   // the work ran to its end
  Failed,     // an error ended it; the error box has been shown (RunGuarded)
  Cancelled,  // it was stopped; it put back what it had changed
};

// What a job reports to its window besides the wait window. A window derives
// its own kind; the reports that come one after another while the window's
// thread is busy are one report by the time it takes them.
class JobReport {
 public:
  virtual ~JobReport() = default;
};

class JobRunner : public QObject {
  Q_OBJECT
 public:
  // `ui` (the program's dialogs) and `owner` (the window whose work this is)
  // must outlive the runner.
  JobRunner(UserInterface& ui, QWidget* owner);
  ~JobRunner() override;  // Shutdown()

  bool Running() const { return running_; }

  // Starts `work(Feedback&)` on the worker thread. When it has ended, `done` runs
  // on this thread: done(JobEnd) for work that returns nothing, else
  // done(JobEnd, std::optional<R>) with the result when the work finished. Both
  // are copied (std::function). False, and nothing started, while a job runs.
  template <class Work, class Done>
  bool Start(Work work, Done done);

  // Asks the running job to stop at its next step. `quietly`: the messages and
  // dialogs it still sends are answered with their default button without being
  // shown (the window is going away).
  void Cancel(bool quietly = false);
  // Whether the job that runs (in a continuation: the job that just ended) was
  // asked to stop.
  bool CancelRequested() const;

  // While held, the job's messages and dialogs and its end wait: the window asks
  // something of its own meanwhile. They go on, in order, after the last Release.
  void Hold();
  void Release();

  // Cancels the running job, answers what it waits for with the defaults, and
  // waits until the worker thread has let go of it. No continuation runs.
  void Shutdown();

  // The wait window while it is up, else nullptr.
  T_frmWaitWin* WaitWindow() const;

  // Called by the running job's work, on the worker thread: `add(R&)` writes
  // into the report of kind R (derived from JobReport) that waits to be shown,
  // a new one when none waits. It runs under the queue's lock: keep it short.
  // Nothing is kept when no job runs.
  template <class R, class Add>
  void Report(Add&& add);
  // Called by the running job's work, on the worker thread: what it has
  // reported goes to this thread now, not at its next event pass.
  void HandOverReports();
  // Called on this thread with each report taken from the queue.
  std::function<void(JobReport&)> onReport;

  // Event interval of the jobs' feedback (tests make every step an event pass).
  std::chrono::milliseconds eventInterval = Feedback::kDefaultEventInterval;

  // Called on the worker thread with every state the job gives its wait window,
  // before it is queued: tests hold the job there while they act on the windows.
  std::function<void(const WaitState&)> onWorkerWaitState;
  // Called on this thread after the wait window has shown a state.
  std::function<void(const WaitState&)> onWaitShown;

 private:
  class Job;
  friend class Job;
  struct Request;

  bool StartJob(std::function<void(Feedback&)> work, std::function<void(JobEnd)> done);
  void AddReport(const std::type_info& kind, std::unique_ptr<JobReport> (*make)(),
                 const std::function<void(JobReport&)>& add);
  void Drain(Job& job);
  void ShowQueued(Job& job);
  void Answer(const std::shared_ptr<Job>& job, const std::shared_ptr<Request>& request);
  void JobFinished();
  void CloseWaitWindow();
  void ResumeHeld();

  UserInterface& ui_;
  QPointer<QWidget> owner_;
  QThreadPool pool_;
  QFutureWatcher<void> watcher_;
  std::shared_ptr<Job> job_;
  std::function<void(JobEnd)> done_;
  bool running_ = false;
  bool lastCancelRequested_ = false;
  int holds_ = 0;
  bool endHeld_ = false;
  std::deque<std::function<void()>> held_;
  QPointer<T_frmWaitWin> waitWindow_;
};

template <class Work, class Done>
bool JobRunner::Start(Work work, Done done) {
  using R = std::invoke_result_t<Work&, Feedback&>;
  if constexpr (std::is_void_v<R>) {
    return StartJob(std::function<void(Feedback&)>(std::move(work)), std::function<void(JobEnd)>(std::move(done)));
  } else {
    // The worker writes the result before the job ends; the continuation reads it after.
    auto result = std::make_shared<std::optional<R>>();
    return StartJob([work = std::move(work), result](Feedback& feedback) mutable { result->emplace(work(feedback)); },
                    [done = std::move(done), result](JobEnd end) mutable {
                      std::optional<R> value;
                      if (end == JobEnd::Finished) value = std::move(*result);
                      result->reset();
                      done(end, std::move(value));
                    });
  }
}

template <class R, class Add>
void JobRunner::Report(Add&& add) {
  static_assert(std::is_base_of_v<JobReport, R>);
  AddReport(
      typeid(R), [] { return std::unique_ptr<JobReport>(new R()); },
      [&add](JobReport& report) { add(static_cast<R&>(report)); });
}

}  // namespace varno
