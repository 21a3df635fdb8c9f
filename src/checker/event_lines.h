#pragma once
// The event list of a check run: Windows-1250 lines without line breaks, and
// the error counter beside them.
//
// A run may list millions of lines. They are held in blocks, so that the list
// grows without ever moving the lines it already holds (a contiguous array
// would copy all of them, with tens of milliseconds of page faults, each time
// it doubled while the window waits for its events); a line is still found by
// its index at once.
#include <deque>
#include <string>
#include <string_view>

namespace varno::checker {

class CheckObserver;

using EventLines = std::deque<std::string>;

// The beginning of an error line ("Hiba - " + message ...); the other lines are
// "Info - " lines and empty ones.
inline constexpr std::string_view kErrorEventPrefix = "Hiba - ";
inline bool IsErrorEvent(std::string_view event) { return event.substr(0, kErrorEventPrefix.size()) == kErrorEventPrefix; }

// The lines and the error counter of the last run. The observer hears of every
// line added, of the list emptied and of every change of the counter.
//
// A run keeps the list of the run before aside from the moment it empties it
// until it ends, so that a stopped run can put it back.
class EventList {
 public:
  const EventLines& Lines() const { return lines_; }
  int ErrorCount() const { return errorCount_; }
  void SetObserver(CheckObserver* observer) { observer_ = observer; }

  // Empties the list (the observer hears it) and the counter.
  void Clear();
  // A line as it stands.
  void Append(std::string line);
  // "Info - " + text, after an empty line when `blankLineFirst`.
  void AddInfo(const std::string& text, bool blankLineFirst);
  // "Hiba - " + message [+ " (n. sor)" when `lineNumber` is not 0] [+ ": " +
  // `shownLine` when it is not empty]; counts the error.
  void AddError(int lineNumber, const std::string& shownLine, const std::string& message);
  // Sets the counter, and tells the observer.
  void SetErrorCount(int count);

  // Moves the lines aside; the list is empty then.
  void SetAside();
  // Puts the lines set aside back (those of the run before) and the counter
  // the run found; the observer hears the list emptied and the counter.
  void PutBack(int errorCount);
  // Lets go of the lines set aside (the run has ended).
  void ForgetAside();

 private:
  EventLines lines_;
  EventLines before_;  // the list of the run before, while a run goes on
  bool aside_ = false;
  int errorCount_ = 0;
  CheckObserver* observer_ = nullptr;
};

}  // namespace varno::checker
