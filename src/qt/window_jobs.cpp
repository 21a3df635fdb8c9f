#include "qt/window_jobs.h"

#include <QWidget>

#include "common/error_handling.h"

namespace varno {

WindowJobs::WindowJobs(QWidget& window, Feedback& feedback)
    : window_(window), feedback_(feedback), runner_(feedback.Ui(), &window) {}

WindowJobs::~WindowJobs() = default;

void WindowJobs::Started() {
  busy_ = true;
  focusBeforeWork_ = window_.focusWidget();
  if (onStart) onStart();
}

bool WindowJobs::Ended(JobEnd end, LateStop lateStop) {
  busy_ = false;
  if (onEnd) onEnd(end);
  if (focusBeforeWork_ && focusBeforeWork_->isEnabled() && focusBeforeWork_->isVisible())
    focusBeforeWork_->setFocus(Qt::OtherFocusReason);
  focusBeforeWork_ = nullptr;
  // After a Yes to leaving, the window only closes.
  if (closeAfterWork_) {
    window_.close();
    return false;
  }
  // Nothing of work that failed or was stopped is taken over, nor of work that
  // was asked to stop and ended before it looked (unless it keeps what it did).
  const bool stopped = runner_.CancelRequested() && lateStop == LateStop::Discard;
  return end == JobEnd::Finished && !stopped;
}

bool WindowJobs::MayClose() {
  if (busy_ && closeAfterWork_) return false;  // asked already; the work is stopping
  if (!closeAfterWork_ && closeQuestion) {
    bool yes = true;
    // The work goes on meanwhile; what it asks, and its end, wait for the answer.
    if (busy_) runner_.Hold();
    try {
      RunGuarded(feedback_, [&] { yes = closeQuestion(); });
    } catch (const Cancelled&) {}
    if (busy_) runner_.Release();
    if (!yes) return false;
  }
  if (busy_) {
    // The work stops at its next step, answering what it still asks with the
    // default, unseen; the window closes once it has ended.
    closeAfterWork_ = true;
    runner_.Cancel(true);
    return false;
  }
  closeAfterWork_ = false;
  return true;
}

void WindowJobs::Guarded(const std::function<void()>& handler) {
  try {
    RunGuarded(feedback_, handler);
  } catch (const Cancelled&) {
    // The step put back what it had changed; nothing to tell.
  }
  if (closeAfterWork_ && !busy_) window_.close();  // the question was answered already
}

}  // namespace varno
