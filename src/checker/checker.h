#pragma once
// The checker engine: a document's lines checked one by one against the rule
// table, every finding ("event") appended to an event list of Windows-1250 lines.
//
// A front end (the checker window, `varno check`) owns one Checker for its whole
// life, ticks the checks, calls RunChecks and shows what the CheckObserver tells
// it. Everything runs on the calling thread; while a check reads lines the engine
// lets the front end process pending events through the run's Feedback
// (throttled), and stops when a cancel is requested there.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/document_lines.h"
#include "checker/event_lines.h"
#include "checker/key_set.h"
#include "checker/short_search.h"
#include "checker/tag_rules.h"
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

// A value as the length check counts it: surrounding blanks and control
// characters removed, then "&lt;", "&amp;", "&apos;", "&quot;", "&gt;", "&#39;"
// and "&reg;" replaced, each throughout the text and in this order.
std::string Unescape(std::string_view text);

// The root start line that the tag check looks for.
extern const char* const kRootLine;

class Checker {
 public:
  Checker();  // builds the rule table

  void SetObserver(CheckObserver* observer) { observer_ = observer; }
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
  const EventLines& Events() const { return events_; }
  int ErrorCount() const { return errorCount_; }
  const std::string& Encoding() const { return encoding_; }
  bool AmpFound() const { return ampFound_; }
  bool LtFound() const { return ltFound_; }

  // --- The parts a run is made of; public so that each can be driven alone. ---

  DocumentLines& Lines() { return lines_; }
  const TagRuleTable& TagRules() const { return rules_; }
  // Builds the rule table again (the window does it each time it is shown; the
  // contents are always the same).
  void BuildTagRules();
  int LineIndex() const { return lineIndex_; }
  int RuleIndex() const { return ruleIndex_; }
  int RecordRuleIndex() const { return recordRuleIndex_; }
  void SetEncoding(std::string encoding) { encoding_ = std::move(encoding); }
  // Whether later walks of a run replay the notes of the first (on by default;
  // off only to compare both ways in tests).
  void UseWalkNotes(bool on) { useNotes_ = on; }
  // Empties the event list and the counter, clears Encoding and the two flags.
  void ResetEvents();

  // "Info - " + text, after an empty line when `blankLineFirst`.
  void AddInfo(const std::string& text, bool blankLineFirst);
  // "Hiba - " + message [+ " (n. sor)"] [+ ": " + line text]; counts the error.
  void AddError(int lineNumber, std::string_view lineText, const std::string& message);

  // Shows its error with the feedback's ShowError.
  bool CheckDeclaration(Feedback& feedback);
  void CheckStructure();
  bool CheckTags();
  void CheckNotNull();
  void CheckFormat();
  void CheckMaxLength();
  void CheckPK();
  void CheckFK();
  void CheckControlNumbers();
  TPrimaryKeys CollectKeys(std::string_view tableName);

  // Pairs the lines, from the second on, with the rule table: each line is
  // tried against the rows from RuleIndex on and moves the position past the
  // row it matches; a line that matches no row is passed over; after a record's
  // closing row the walk goes back to the record's opening row when the next
  // line opens another record of the same kind. `onOpen` is called for a row
  // matched in its opening form, `onEmpty` for one in its empty-element form,
  // each with (row index, current line, current line number). After a record's
  // last closing row the current line is the line after it.
  template <class OnOpen, class OnEmpty>
  void RuleWalk(OnOpen&& onOpen, OnEmpty&& onEmpty);

 private:
  enum class WalkMode { Check, Collect };

  template <class OnOpen, class OnEmpty>
  void Walk(OnOpen& onOpen, OnEmpty& onEmpty, WalkMode mode);

  // One part more on the line bar, for every line a check reads.
  void StepLine() {
    if (observer_) observer_->LineStep();
    PassLine();
  }
  // For every line a loop reads, also where the line bar does not move (the
  // key collection): pending events are let through every few lines. Asking the
  // clock for every one of millions of lines would cost more than checking
  // them, and a few hundred lines take microseconds.
  void PassLine() {
    if ((++stepCount_ & (kEventStride - 1)) == 0 && feedback_ != nullptr) feedback_->ProcessPendingEvents();
  }
  // RunChecks without putting things back on a cancel.
  bool Run(const std::string& path, const CheckSet& checks, Feedback& feedback);
  void AppendEvent(std::string line);
  std::string NowText() const;
  // The record element opened last ("Naplo", "Biz", ...).
  const std::string& RecordName() const { return rules_[recordRuleIndex_].TagName; }
  // CollectKeys from the notes of the last check walk, when they tell what the
  // collection walk would do; false when they cannot.
  bool CollectFromTrace(int start, int section, TPrimaryKeys& keys);

  // What a key check finds on the line of a key row: no value, an integer, or
  // another text (which ReadInteger then names).
  enum class KeyText : uint8_t { Empty, Integer, Other };
  // The value of the line of the key row being walked: from the walk notes
  // when they hold it (the line is then not read), else from the line.
  template <class Line>
  KeyText KeyOf(const Line& line, int32_t& key) const {
    return keyAt_ >= 0 ? NotedKey(static_cast<size_t>(keyAt_), key) : ParseKey(line, key);
  }
  KeyText NotedKey(size_t ordinal, int32_t& key) const;
  static KeyText ParseKey(std::string_view line, int32_t& key);
  // Notes the value of a key row's line in the walk notes; keyAt_ names it.
  void NoteKey(std::string_view line);
  void StartKeyNotes(size_t lines);
  // Reads a key or control value; throws ConvertError naming the line and value.
  int32_t ReadInteger(std::string_view value, int lineNumber) const;
  // Text decoded from UTF-8 when Encoding is "UTF-8", else as read.
  std::string Decoded(std::string_view text) const;
  bool Utf8() const { return encoding_ == "UTF-8"; }
  void CheckDateParts(std::string_view value, int lineNumber, std::string_view line, const std::string& name);
  void CheckTimeParts(std::string_view value, int lineNumber, std::string_view line, const std::string& name);
  // The format check, a line at a time: the special characters, then the value's
  // kind (true when the kind has a format of its own), else the field's own form.
  struct FormatTexts;
  void CheckSpecialCharacters(std::string_view value, int lineNumber, std::string_view line, const FormatTexts& texts);
  bool CheckValueKind(ValueKind kind, std::string_view value, int lineNumber, std::string_view line,
                      const FormatTexts& texts);
  void CheckFieldValue(const std::string& tagName, std::string_view value, int lineNumber, std::string_view line,
                       const FormatTexts& texts);
  // The tag check: past the root start line; one rule row tried on a line.
  enum class TagMatch { Matched, TryNextRow, Wrong };
  void SkipPastRootLine();
  TagMatch MatchTagRow(int i, std::string_view readLine, std::string_view& line);
  bool SkipOptionalChildren(int i);

  DocumentLines lines_;
  TagRuleTable rules_;
  int lineIndex_ = 0;
  int ruleIndex_ = 0;
  int recordRuleIndex_ = 0;  // carried over between checks and runs

  EventLines events_;
  EventLines eventsBefore_;  // the list of the run before, while a run goes on
  bool eventsAside_ = false;
  int errorCount_ = 0;
  std::string encoding_;
  bool ampFound_ = false;
  bool ltFound_ = false;
  RunOutcome outcome_ = RunOutcome::NotRun;

  static constexpr unsigned kEventStride = 256;  // a power of two
  unsigned stepCount_ = 0;
  CheckObserver* observer_ = nullptr;
  Feedback* feedback_ = nullptr;  // the running RunChecks' feedback
  std::function<std::string()> nowText_;
  std::string versionText_;

  // What the last complete check walk did with each line: the row matched in
  // its opening form (the row index), in its empty-element form (kTraceEmpty +
  // index), a record's closing line followed by another record (kTraceLoop), or
  // nothing (kTracePassed). One byte a line.
  static constexpr uint8_t kTraceEmpty = 128;
  static constexpr uint8_t kTraceLoop = 0xFE;
  static constexpr uint8_t kTracePassed = 0xFF;
  static_assert(TagRuleTable::kCapacity <= kTraceEmpty - 2, "row indexes must fit the trace codes");
  struct WalkTrace {
    bool valid = false;
    uint64_t serial = 0;  // changes whenever the notes are written anew
    uint64_t generation = 0;
    int startRecord = 0;
    // Whether the walk went by the record opened before it: only when a record's
    // closing row came before any record's opening row. When not, the notes
    // hold for a walk from any record.
    bool startUsed = true;
    int endLineIndex = 0, endRuleIndex = 0;
    // One code a line, written by the check walk for every line it reads; kept
    // from run to run. Not cleared beforehand: a fresh block's pages then come
    // as the walk goes, not all at once before it.
    std::unique_ptr<uint8_t[]> codes;
    size_t capacity = 0;
    // The value of every line the walk took in a key row's opening form (a
    // table's primary key or a reference), in line order, so that the key checks
    // and the key collection need not read those lines again: the integer, 0
    // for an empty value or one that is not an integer, whose ordinals are also
    // listed apart. Given up (keysComplete false) rather than grown past two
    // bytes a line.
    std::deque<int32_t> keys;  // grows without moving what it holds
    std::vector<uint32_t> emptyKeys, otherKeys;
    size_t keyLimit = 0;
    bool keysNoting = false;
    bool keysComplete = false;
  } trace_;
  bool useNotes_ = true;
  // The note of the key row being walked (an ordinal of trace_.keys), -1 none.
  int64_t keyAt_ = -1;

  // Reused line buffers of the walks (no allocation per line).
  std::string tagBuffer_;
  std::string aheadBuffer_;
  std::string scratch_;
};

template <class OnOpen, class OnEmpty>
void Checker::Walk(OnOpen& onOpen, OnEmpty& onEmpty, WalkMode mode) {
  const int count = lines_.Count();
  const int last = rules_.LastRuleIndex;
  // A check walk notes what it did with every line, so that the next check can
  // replay it (see RuleWalk).
  uint8_t* const codes = mode == WalkMode::Check ? trace_.codes.get() : nullptr;
  bool opened = false;  // a record row opened in this walk
  while (lineIndex_ < count) {
    const int index = lineIndex_;
    std::string_view line = lines_[lineIndex_];
    ++lineIndex_;
    if (codes) {
      codes[index] = kTracePassed;  // unless a row takes the line below
      StepLine();
    } else {
      PassLine();
    }
    if (ruleIndex_ > last - 1) continue;
    // The rows from RuleIndex on are tried in turn, each in its opening and then
    // its empty-element form; the first that matches takes the line. Most lines
    // match the first row tried, which is tested without building the tag.
    int i = ruleIndex_;
    bool open = TagIsPadded(line, rules_[i].OpenPad);
    bool empty = !open && TagIsPadded(line, rules_[i].EmptyPad);
    if (!open && !empty) {
      const std::string_view tag = TagOfLine(line, tagBuffer_);
      if (tag.empty()) continue;  // no row has the empty tag
      for (++i; i <= last - 1; ++i) {
        open = Same(tag, rules_[i].OpenForm);
        empty = !open && Same(tag, rules_[i].EmptyForm);
        if (open || empty) break;
      }
      if (!open && !empty) continue;  // the line is passed over
    }
    const TXMLCimkeRecord& row = rules_[i];
    if (empty) {
      if (codes) codes[index] = static_cast<uint8_t>(kTraceEmpty + i);
      onEmpty(i, line, lineIndex_);
      ruleIndex_ = i + 1;
      continue;
    }
    if (!row.OccursOnce) {
      if (!row.Closing) {
        recordRuleIndex_ = i;
        opened = true;
      } else {
        // The closing row of a record: when the next line opens another record of
        // the same kind, go back to the record's opening row; that line is then
        // read again.
        if (codes && !opened) trace_.startUsed = true;
        line = lines_[lineIndex_];
        if (TagIsPadded(line, rules_[recordRuleIndex_].OpenPad)) {
          if (codes) codes[index] = kTraceLoop;
          ruleIndex_ = recordRuleIndex_;
          continue;
        }
        if (mode == WalkMode::Collect) return;  // the end of the table's record group
      }
    }
    if (codes) {
      codes[index] = static_cast<uint8_t>(i);
      if (row.Key != KeyRole::None) NoteKey(line);
    } else {
      keyAt_ = -1;
    }
    onOpen(i, line, lineIndex_);
    ruleIndex_ = i + 1;
  }
}

template <class OnOpen, class OnEmpty>
void Checker::RuleWalk(OnOpen&& onOpen, OnEmpty&& onEmpty) {
  lineIndex_ = 1;
  ruleIndex_ = 0;
  const int count = lines_.Count();
  // The walk depends only on the lines and on the record row opened last before
  // it, never on what the checks do: a walk already made from the same start is
  // replayed from its notes, with the same actions in the same order.
  if (useNotes_ && trace_.valid && trace_.generation == lines_.Generation() &&
      (trace_.startRecord == recordRuleIndex_ || !trace_.startUsed)) {
    const uint8_t* const codes = trace_.codes.get();
    size_t keyOrdinal = 0;
    for (int index = 1; index < count; ++index) {
      lineIndex_ = index + 1;
      StepLine();
      const uint8_t code = codes[index];
      if (code == kTracePassed || code == kTraceLoop) continue;
      // The actions get the line to read when they look at it.
      if (code >= kTraceEmpty) {
        onEmpty(code - kTraceEmpty, LazyLine(lines_, index), lineIndex_);
        continue;
      }
      const int i = code;
      const TXMLCimkeRecord& row = rules_[i];
      int line = index;
      if (!row.OccursOnce) {
        if (!row.Closing)
          recordRuleIndex_ = i;
        else
          line = lineIndex_;  // the line after the record's last closing line
      }
      if (row.Key != KeyRole::None) {
        keyAt_ = trace_.keysComplete ? static_cast<int64_t>(keyOrdinal) : -1;
        ++keyOrdinal;
      }
      onOpen(i, LazyLine(lines_, line), lineIndex_);
    }
    // RecordRuleIndex has followed the walk's record rows on the way.
    lineIndex_ = trace_.endLineIndex;
    ruleIndex_ = trace_.endRuleIndex;
    return;
  }
  trace_.valid = false;
  ++trace_.serial;
  const size_t lines = static_cast<size_t>(count > 0 ? count : 0);
  if (trace_.capacity < lines) {
    trace_.codes.reset();  // the old block goes first: never both at once
    trace_.codes.reset(new uint8_t[lines]);
    trace_.capacity = lines;
  }
  if (lines > 0) trace_.codes[0] = kTracePassed;  // the walk starts at the second line
  trace_.generation = lines_.Generation();
  trace_.startRecord = recordRuleIndex_;
  trace_.startUsed = false;
  StartKeyNotes(lines);
  Walk(onOpen, onEmpty, WalkMode::Check);
  trace_.endLineIndex = lineIndex_;
  trace_.endRuleIndex = ruleIndex_;
  trace_.keysComplete = trace_.keysNoting;
  trace_.valid = true;
}

}  // namespace varno::checker
