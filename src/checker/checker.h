#pragma once
// The checker engine: a document's lines checked one by one against the rule
// table, every finding ("event") appended to an event list of Windows-1250 lines.
//
// A front end (the checker window, `varno check`) owns one Checker for its whole
// life, ticks the checks, calls RunChecks and shows what the CheckObserver tells
// it. Everything runs on the calling thread; while a check reads lines the engine
// lets the front end process pending events through the run's Feedback
// (throttled), and stops when a cancel is requested there.
//
// The run is made of parts of its own: the checks over the document's lines
// (document_checks.h), the walk along the rule table they share (rule_walk.h)
// and the event list (event_lines.h).
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "checker/event_lines.h"
#include "common/feedback.h"

namespace varno::checker {

// The eight checks a run may tick, in the order a run performs them.
enum class Check { Structure, Tags, NotNull, Format, MaxLength, PK, FK, Control };
inline constexpr int kCheckCount = 8;

class CheckSet {
 public:
  static CheckSet All();
  bool Has(Check check) const { return ticked_[static_cast<size_t>(check)]; }
  void Set(Check check, bool on) { ticked_[static_cast<size_t>(check)] = on; }
  int Count() const;

 private:
  std::array<bool, kCheckCount> ticked_{};
};

// Everything known about one check, in one place: the run, `varno check` and the
// checker window read it here. Texts are UTF-8.
struct CheckInfo {
  Check Id;
  const char* CliName;      // its name in `varno check --checks`: "structure"
  const char* CheckBox;     // the window's check box (object name in its form): "chkEgyediXML"
  const char* CaptionUtf8;  // the check box's caption
  // Ticked without the tag check, it shows the warning that its findings may be
  // wrong (NeedsTagCheckWarning).
  bool NeedsTags;
};

// The eight checks in the order of Check.
std::span<const CheckInfo> CheckInfos();
// The command-line names joined by `separator`: "structure,tags,...,control".
std::string CheckNameList(std::string_view separator);
// "structure,format" -> those two ticked. False (and `bad` = the offending name)
// for an unknown or empty name.
bool ParseCheckList(std::string_view list, CheckSet& checks, std::string& bad);

// What a run tells the front end while it goes. Every method has an empty default.
class CheckObserver {
 public:
  virtual ~CheckObserver() = default;
  // The error counter changed (lHiba shows ErrorCountText(count), red when >= 1).
  virtual void ErrorCountChanged(int count) { (void)count; }
  // The event list was emptied / got one more line (Windows-1250).
  virtual void EventsCleared() {}
  virtual void EventAppended(const std::string& line) { (void)line; }
  // The check bar: `total` parts with none done, label "0/total" ...
  virtual void ChecksPlanned(int total) { (void)total; }
  // ... and one part more after each check, label "done/total".
  virtual void CheckDone(int done, int total) { (void)done, (void)total; }
  // Loading the file: the window shows the hourglass cursor in between. Finished
  // is called also when loading fails.
  virtual void LoadStarted() {}
  virtual void LoadFinished() {}
  // The line bar: reset to `lines` parts at the start of each check ...
  virtual void LinesPlanned(int lines) { (void)lines; }
  // ... and one part more for every line a check reads. Called millions of
  // times: keep it cheap (count, and repaint when events are processed).
  virtual void LineStep() {}
};

// How the last RunChecks ended.
enum class RunOutcome {
  NotRun,
  NoCheckSelected,      // nothing loaded, nothing listed
  DeclarationRejected,  // the declaration check showed its error; the list is empty
  Completed,            // every ticked check ran (a tag error skips the later ones)
  Stopped,              // loading failed or a value that must be an integer was not
};
// (A cancelled run leaves the outcome, like everything else, as the run before
// left it.)

// "0 hiba", "12 hiba".
std::string ErrorCountText(int count);

// Whether the red warning about checks that depend on the tag check is shown:
// the tag check is not ticked and one of the checks that need it (the mandatory
// value, format, length, primary and foreign key checks) is.
bool NeedsTagCheckWarning(const CheckSet& checks);

class DocumentChecks;
class DocumentLines;

class Checker {
 public:
  Checker();  // builds the rule table
  ~Checker();
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  void SetObserver(CheckObserver* observer);
  // Source of the "yyyy-mm-dd hh:mm:ss" time in the event list; local time by
  // default. Tests fix it.
  void SetClock(std::function<std::string()> nowText) { nowText_ = std::move(nowText); }
  // The program version named in the event list; ProgramVersion() by default.
  // Tests fix it.
  void SetVersionText(std::string version) { versionText_ = std::move(version); }

  // One check run: loads the file at `path` (the file system's bytes; the
  // event list shows it as ShownPath does), runs the declaration check, then the ticked checks in their
  // fixed order, and writes the closing lines. Messages, event passes and the
  // cancel request go through `feedback`. Returns false only when no check is
  // ticked (after ShowInfo). Throws varno::Error when the file cannot be read
  // (every check reads it again: also when it changes during the run) or a key
  // or control value is not an integer: the run stops there, the event list
  // keeps what was written. Throws Cancelled when the user stops the run: the
  // event list, the error count and everything else a run leaves behind are then
  // put back as the run before left them.
  bool RunChecks(const std::string& path, const CheckSet& checks, Feedback& feedback);
  RunOutcome Outcome() const { return outcome_; }

  // The event list of the last run, Windows-1250 lines without line breaks.
  const EventLines& Events() const;
  int ErrorCount() const;
  // The encoding the document's declaration names ("UTF-8", ...).
  const std::string& Encoding() const;
  // The lines the last run read.
  const DocumentLines& Lines() const;
  // Builds the rule table again (the window does it each time it is shown; the
  // contents are always the same).
  void BuildTagRules();
  // Empties the event list and the counter, and forgets the encoding and the
  // special characters found.
  void ResetEvents();

  // The parts a run is made of (document_checks.h), for the tests that drive
  // one check alone or look at the walk.
  DocumentChecks& Parts() { return *parts_; }

 private:
  // RunChecks without putting things back on a cancel.
  bool Run(const std::string& path, const CheckSet& checks, Feedback& feedback);
  std::string NowText() const;

  std::unique_ptr<DocumentChecks> parts_;
  RunOutcome outcome_ = RunOutcome::NotRun;
  CheckObserver* observer_ = nullptr;
  std::function<std::string()> nowText_;
  std::string versionText_;
};

}  // namespace varno::checker
