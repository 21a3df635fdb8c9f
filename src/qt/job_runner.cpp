#include "qt/job_runner.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "common/error_handling.h"
#include "qt/wait_window.h"

namespace varno {

// A question of the job to the window's thread: a message box or a file dialog.
struct JobRunner::Request {
  enum class Kind { Message, OpenFile, SaveFile } kind = Kind::Message;
  MessageKind messageKind = MessageKind::Info;
  std::string text;      // the message, or the path chosen in a dialog
  std::string caption;
  FileDialogRequest dialog;
  // Written on the window's thread under the job's mutex.
  bool answered = false;
  bool result = false;
};

// The job's side: the UserInterface its Feedback reports through, called on
// the worker thread. Shared by the worker and the runner; the runner outlives
// the worker's use of it (Shutdown waits for the worker).
class JobRunner::Job : public UserInterface, public std::enable_shared_from_this<Job> {
 public:
  Job(JobRunner* runner, std::chrono::milliseconds interval) : runner_(runner), feedback(*this, interval) {}

  bool Message(MessageKind kind, const std::string& text, const std::string& caption) override {
    auto request = std::make_shared<Request>();
    request->messageKind = kind;
    request->text = text;
    request->caption = caption;
    return Ask(request);
  }
  bool OpenFileDialog(const FileDialogRequest& dialog, std::string& chosen) override {
    return Dialog(Request::Kind::OpenFile, dialog, chosen);
  }
  bool SaveFileDialog(const FileDialogRequest& dialog, std::string& chosen) override {
    return Dialog(Request::Kind::SaveFile, dialog, chosen);
  }

  void WaitOpen() override { Queue({WaitEvent::Open, {}}); }
  void WaitUpdate(const WaitState& state) override {
    if (runner_->onWorkerWaitState) runner_->onWorkerWaitState(state);
    Queue({WaitEvent::Update, state});
  }
  void WaitDestroy() override { Queue({WaitEvent::Destroy, {}}); }
  // The window's thread handles its events by itself.
  void ProcessEvents() override {}
  bool CancelRequested() override { return cancel.load(std::memory_order_relaxed); }

  struct WaitEvent {
    enum Kind { Open, Update, Destroy } kind;
    WaitState state;
  };

  // Takes the queued wait-window changes (window's thread).
  std::deque<WaitEvent> TakeWaitEvents() {
    std::deque<WaitEvent> events;
    std::lock_guard<std::mutex> lock(mutex);
    events.swap(waitQueue_);
    return events;
  }

  // Lets the worker go on with the answer (window's thread).
  void Answered(Request& request, bool result) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      request.answered = true;
      request.result = result;
    }
    changed_.notify_all();
  }

  // Wakes everything the worker waits for with the default answers, and queues
  // nothing more (the runner is going away).
  void Abandon() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      abandoned_ = true;
    }
    changed_.notify_all();
  }

  JobRunner* const runner_;
  Feedback feedback;
  std::atomic<bool> cancel{false};
  std::atomic<bool> quiet{false};
  JobEnd end = JobEnd::Finished;  // written by the worker before the job ends
  std::mutex mutex;

 private:
  bool Dialog(Request::Kind kind, const FileDialogRequest& dialog, std::string& chosen) {
    auto request = std::make_shared<Request>();
    request->kind = kind;
    request->dialog = dialog;
    if (!Ask(request)) return false;
    chosen = request->text;
    return true;
  }

  // Posts the question to the window's thread and waits for the answer; the
  // default answer (No, Cancel) when the runner goes away meanwhile.
  bool Ask(const std::shared_ptr<Request>& request) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (abandoned_) return false;
    }
    std::shared_ptr<Job> self = shared_from_this();
    QMetaObject::invokeMethod(
        runner_, [self, request] { self->runner_->Answer(self, request); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mutex);
    changed_.wait(lock, [&] { return request->answered || abandoned_; });
    return request->answered && request->result;
  }

  // Queues a wait-window change. An update of the phase that the last queued
  // update shows replaces it; the window's thread is asked to drain the queue
  // only when it was empty, so at most one drain is pending at any time.
  void Queue(WaitEvent event) {
    bool post = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (abandoned_) return;
      if (event.kind == WaitEvent::Update && !waitQueue_.empty()) {
        WaitEvent& last = waitQueue_.back();
        if (last.kind == WaitEvent::Update && last.state.message == event.state.message &&
            last.state.progressMode == event.state.progressMode) {
          last.state = std::move(event.state);
          return;
        }
      }
      post = waitQueue_.empty();
      waitQueue_.push_back(std::move(event));
    }
    if (post) {
      std::shared_ptr<Job> self = shared_from_this();
      QMetaObject::invokeMethod(
          runner_, [self] { self->runner_->Drain(*self); }, Qt::QueuedConnection);
    }
  }

  std::condition_variable changed_;
  bool abandoned_ = false;
  std::deque<WaitEvent> waitQueue_;
};

JobRunner::JobRunner(UserInterface& ui, QWidget* owner) : ui_(ui), owner_(owner) {
  // One worker thread: the jobs of a window never run side by side.
  pool_.setMaxThreadCount(1);
  connect(&watcher_, &QFutureWatcher<void>::finished, this, &JobRunner::JobFinished);
}

JobRunner::~JobRunner() { Shutdown(); }

bool JobRunner::StartJob(std::function<void(Feedback&)> work, std::function<void(JobEnd)> done) {
  if (running_) return false;
  running_ = true;
  lastCancelRequested_ = false;
  endHeld_ = false;
  job_ = std::make_shared<Job>(this, eventInterval);
  done_ = std::move(done);
  std::shared_ptr<Job> job = job_;
  watcher_.setFuture(QtConcurrent::run(&pool_, [job, work = std::move(work)] {
    try {
      // The general error handling of the window, on this thread: an error
      // closes the wait window and is shown (the worker waits for the box).
      if (!RunGuarded(job->feedback, [&] { work(job->feedback); })) job->end = JobEnd::Failed;
    } catch (const Cancelled&) {
      job->end = JobEnd::Cancelled;
    }
    job->feedback.WaitClose();
  }));
  return true;
}

void JobRunner::Cancel(bool quietly) {
  if (!job_) return;
  if (quietly) job_->quiet.store(true);
  job_->cancel.store(true);
}

bool JobRunner::CancelRequested() const { return job_ ? job_->cancel.load() : lastCancelRequested_; }

void JobRunner::Hold() { ++holds_; }

void JobRunner::Release() {
  if (holds_ == 0 || --holds_ > 0) return;
  // Not from inside the caller (a window's close handler, say): on the next
  // turn of the event loop.
  QMetaObject::invokeMethod(this, &JobRunner::ResumeHeld, Qt::QueuedConnection);
}

void JobRunner::ResumeHeld() {
  while (holds_ == 0 && !held_.empty()) {
    std::function<void()> next = std::move(held_.front());
    held_.pop_front();
    next();
  }
  if (holds_ == 0 && endHeld_) {
    endHeld_ = false;
    JobFinished();
  }
}

T_frmWaitWin* JobRunner::WaitWindow() const { return waitWindow_.data(); }

void JobRunner::Drain(Job& job) {
  // A drain that comes late for a job that has ended finds nothing to do.
  if (&job == job_.get()) ShowWaitEvents(job);
}

void JobRunner::ShowWaitEvents(Job& job) {
  for (Job::WaitEvent& event : job.TakeWaitEvents()) {
    switch (event.kind) {
      case Job::WaitEvent::Open:
      case Job::WaitEvent::Update:
        if (!waitWindow_) {
          waitWindow_ = new T_frmWaitWin(owner_.data());
          waitWindow_->SetCancel([this] { Cancel(); });
        }
        if (event.kind == Job::WaitEvent::Open) break;
        waitWindow_->ShowState(event.state);
        if (onWaitShown) onWaitShown(event.state);
        break;
      case Job::WaitEvent::Destroy:
        CloseWaitWindow();
        break;
    }
  }
}

void JobRunner::Answer(const std::shared_ptr<Job>& job, const std::shared_ptr<Request>& request) {
  if (job != job_) {  // a job that was shut down; it does not wait any more
    job->Answered(*request, false);
    return;
  }
  if (holds_ > 0) {
    held_.push_back([this, job, request] { Answer(job, request); });
    return;
  }
  if (job->quiet.load()) {
    job->Answered(*request, false);  // the default answer, nothing shown
    return;
  }
  // The box or dialog is modal: it runs an event loop of its own until it is
  // answered. The window does not go away while its job runs, and its job's end
  // cannot come before the answer (the job waits for it); nothing of the runner
  // is touched after the dialog, only the job, which the request holds.
  if (beforeDialog) beforeDialog();
  bool result = false;
  switch (request->kind) {
    case Request::Kind::Message:
      result = ui_.Message(request->messageKind, request->text, request->caption);
      break;
    case Request::Kind::OpenFile:
      result = ui_.OpenFileDialog(request->dialog, request->text);
      break;
    case Request::Kind::SaveFile:
      result = ui_.SaveFileDialog(request->dialog, request->text);
      break;
  }
  job->Answered(*request, result);
}

void JobRunner::JobFinished() {
  if (!job_) return;
  if (holds_ > 0) {
    endHeld_ = true;
    return;
  }
  std::shared_ptr<Job> job = std::move(job_);
  // What the job showed last, then the window goes.
  ShowWaitEvents(*job);
  CloseWaitWindow();
  running_ = false;
  lastCancelRequested_ = job->cancel.load();
  const JobEnd end = job->end;
  std::function<void(JobEnd)> done = std::move(done_);
  done_ = nullptr;
  job.reset();
  if (done) done(end);
}

void JobRunner::CloseWaitWindow() {
  if (!waitWindow_) return;
  // The keyboard goes back to the window the work belongs to: when the wait
  // window had it, and also when the window system has not yet handed it to the
  // wait window (the owner still has it then, and the hand-over still to come
  // names a window that is gone).
  const QWidget* active = QApplication::activeWindow();
  const bool giveBack = active == waitWindow_.data() || (owner_ && active == owner_->window());
  delete waitWindow_.data();
  if (giveBack && owner_ && owner_->isVisible()) owner_->activateWindow();
}

void JobRunner::Shutdown() {
  if (job_) {
    job_->quiet.store(true);
    job_->cancel.store(true);
    job_->Abandon();
  }
  watcher_.disconnect(this);
  pool_.waitForDone();
  held_.clear();
  job_.reset();
  done_ = nullptr;
  running_ = false;
  CloseWaitWindow();
}

}  // namespace varno
