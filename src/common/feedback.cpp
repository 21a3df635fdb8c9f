/*
 * Passes messages, wait window updates and event passes on to the front end, and turns a cancel
 * request into an exception. WaitShow sets up the state, the step methods move the bar, and both
 * end in BarMoved, which redraws and runs the event pass. One time stamp throttles all event
 * passes, whether they come from the bar or from loops without one.
 */
#include "common/feedback.h"

#include <cstdio>
#include <utility>

#include "common/codepage.h"

namespace varno {

Feedback::Feedback(UserInterface& ui, std::chrono::milliseconds eventInterval, SteadyClock clock)
    : ui_(ui), interval_(eventInterval), clock_(std::move(clock)) {}

Feedback::~Feedback() { WaitClose(); }

bool Feedback::Show(MessageKind kind, const std::string& text, const std::string& caption,
                    const char* defaultCaption) {
  return ui_.Message(kind, text, caption.empty() ? W(defaultCaption) : caption);
}

void Feedback::ShowInfo(const std::string& text, const std::string& caption) {
  Show(MessageKind::Info, text, caption, "Információ");
}
void Feedback::ShowError(const std::string& text, const std::string& caption) {
  Show(MessageKind::Error, text, caption, "Hiba");
}
void Feedback::ShowWarning(const std::string& text, const std::string& caption) {
  Show(MessageKind::Warning, text, caption, "Figyelmeztetés");
}
bool Feedback::AskConfirm(const std::string& text, const std::string& caption) {
  return Show(MessageKind::Confirm, text, caption, "Jóváhagyás");
}

// A true answer also records the time, so a caller asks once per pass and keeps the result. With
// 40 ms: true at 0, false at 39, true at 40.
bool Feedback::EventsDue() {
  const auto now = clock_();
  if (lastEvents_ && now - *lastEvents_ < interval_) return false;
  lastEvents_ = now;
  return true;
}

void Feedback::WaitShow(const std::string& message, const std::string& caption, int steps, bool reset) {
  const bool wasShown = shown_;
  if (!wasShown) {
    wait_ = WaitState{};
    wait_.caption = "Dolgozom";
    // A new window's bar starts at 0 of 100, like any fresh progress bar: a step
    // in message mode before any progress phase then counts against 100.
    wait_.maximum = 100;
    captionPercent_ = -1;
    ui_.WaitOpen();
  }
  if (!caption.empty()) {
    wait_.caption = caption;
    captionPercent_ = -1;
  }
  wait_.message = message;
  if (steps != 0) {
    if (reset) wait_.position = 0;
    wait_.maximum = steps;
    // Without `reset` the old position may lie beyond the new phase: 70 of 100 becomes 50 when
    // `steps` is 50.
    if (wait_.position > wait_.maximum) wait_.position = wait_.maximum;
    if (wait_.position < 0) wait_.position = 0;
    wait_.progressMode = true;
  } else {
    wait_.progressMode = false;
  }
  ui_.WaitUpdate(wait_);  // shows it the first time and repaints at once
  shown_ = true;
}

void Feedback::WaitStep() {
  if (!shown_) return;
  if (wait_.position < wait_.maximum) ++wait_.position;
  BarMoved();
}

void Feedback::WaitStepTo(int position) {
  if (!shown_) return;
  if (position > wait_.maximum) position = wait_.maximum;
  // A smaller position leaves the bar alone, but the event pass and cancel check still follow.
  if (position > wait_.position) wait_.position = position;
  BarMoved();
}

void Feedback::BarMoved() {
  // Widened before the multiplication, as position * 100 would overflow an int from 21 474 837 on.
  // A maximum of 0 counts as 0%.
  const int percent =
      wait_.maximum > 0 ? static_cast<int>(static_cast<long long>(wait_.position) * 100 / wait_.maximum) : 0;
  // The caption text changes at most a hundred times per phase; the bar moves every
  // step but is only redrawn together with the event pass.
  bool captionChanged = false;
  if (percent != captionPercent_) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Feldolgozva: %d%%", percent);
    // The percentage can be new while the text is not, for instance when WaitShow was given this
    // very caption; then no redraw is forced.
    captionChanged = wait_.caption != buf;
    if (captionChanged) wait_.caption = buf;
    captionPercent_ = percent;
  }
  const bool eventsDue = EventsDue();
  if (captionChanged || eventsDue) ui_.WaitUpdate(wait_);
  if (eventsDue) {
    // Events go first, so that a cancel the user asks for during this pass is seen by the check
    // right after it. The exception leaves the wait window open; RunGuarded or the destructor
    // closes it.
    ui_.ProcessEvents();
    CheckCancel();
  }
}

void Feedback::WaitClose() {
  // The flag makes a second call harmless, so error handling and the destructor can both close
  // without asking.
  if (shown_) ui_.WaitDestroy();
  shown_ = false;
}

void Feedback::ProcessPendingEvents() {
  if (!EventsDue()) return;
  ui_.ProcessEvents();
  CheckCancel();
}

void Feedback::LetEventsThrough() {
  // Uses up the shared interval too: a ProcessPendingEvents right after it returns without looking
  // at the cancel request.
  if (EventsDue()) ui_.ProcessEvents();
}

bool Feedback::CancelRequested() const {
  // Relaxed order is enough, because the flag stands alone and announces no other data.
  // ClearCancel resets only this flag, not the front end's own answer.
  return cancel_.load(std::memory_order_relaxed) || ui_.CancelRequested();
}

void Feedback::CheckCancel() const {
  if (CancelRequested()) throw Cancelled();
}

}  // namespace varno
