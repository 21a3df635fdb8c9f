/*
 * Keeps a run's event lines and error counter, and can move the earlier lines aside and put them
 * back. AddInfo and AddError build a text and hand it to Append, which stores the line before the
 * observer sees it.
 */
#include "checker/event_lines.h"

#include <utility>

#include "checker/checker.h"

namespace varno::checker {

void EventList::Clear() {
  lines_.clear();
  if (observer_) observer_->EventsCleared();
  errorCount_ = 0;
}

void EventList::Append(std::string line) {
  lines_.push_back(std::move(line));
  if (observer_) observer_->EventAppended(lines_.back());
}

void EventList::AddInfo(const std::string& text, bool blankLineFirst) {
  if (blankLineFirst) Append(std::string());
  Append("Info - " + text);
}

// With line number 12, shown line "abc" and message "x" the event reads "Hiba - x (12. sor): abc".
void EventList::AddError(int lineNumber, const std::string& shownLine, const std::string& message) {
  ++errorCount_;
  std::string event = std::string(kErrorEventPrefix) + message;
  if (lineNumber != 0) event += " (" + std::to_string(lineNumber) + ". sor)";
  if (!shownLine.empty()) event += ": " + shownLine;
  Append(std::move(event));
  if (observer_) observer_->ErrorCountChanged(errorCount_);
}

void EventList::SetErrorCount(int count) {
  errorCount_ = count;
  if (observer_) observer_->ErrorCountChanged(errorCount_);
}

void EventList::SetAside() {
  before_ = std::move(lines_);
  lines_.clear();
  aside_ = true;
}

void EventList::PutBack(int errorCount) {
  if (aside_) lines_ = std::move(before_);
  errorCount_ = errorCount;
  if (observer_) {
    observer_->EventsCleared();
    observer_->ErrorCountChanged(errorCount_);
  }
}

void EventList::ForgetAside() {
  aside_ = false;
  // Swapping with a temporary frees the old lines at the end of this statement.
  EventLines().swap(before_);
}

}  // namespace varno::checker
