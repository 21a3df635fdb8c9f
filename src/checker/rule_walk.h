#pragma once
// The walk of a document's lines along the rule table, which the value and key
// checks are made of, with the notes that let every later walk of the same
// lines replay the first one instead of matching each line again, and the
// values of the key rows noted on the way (what the key checks and the key
// collection would otherwise read again).
//
// For the checker's own files: the walk's bodies are templates, with the
// short-line searches they use.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker.h"
#include "checker/document_lines.h"
#include "checker/short_search.h"
#include "checker/tag_rules.h"
#include "common/feedback.h"

namespace varno::checker {

// What every line a check reads costs besides the check: one part more on the
// line bar, and every few lines a pass of the pending events.
class LineSteps {
 public:
  void SetObserver(CheckObserver* observer) { observer_ = observer; }
  // The running run's feedback; null between runs.
  void SetFeedback(Feedback* feedback) { feedback_ = feedback; }

  // A line read by a check: the line bar moves.
  void Step() {
    if (observer_) observer_->LineStep();
    Pass();
  }
  // For every line a loop reads, also where the line bar does not move (the
  // key collection): pending events are let through every few lines. Asking the
  // clock for every one of millions of lines would cost more than checking
  // them, and a few hundred lines take microseconds.
  void Pass() {
    if ((++count_ & (kEventStride - 1)) == 0 && feedback_ != nullptr) feedback_->ProcessPendingEvents();
  }

 private:
  static constexpr unsigned kEventStride = 256;  // a power of two
  unsigned count_ = 0;
  CheckObserver* observer_ = nullptr;
  Feedback* feedback_ = nullptr;
};

// What a key check finds on the line of a key row: no value, an integer, or
// another text.
enum class KeyText : uint8_t { Empty, Integer, Other };

class RuleWalk {
 public:
  RuleWalk(const DocumentLines& lines, const TagRuleTable& rules, LineSteps& steps)
      : lines_(lines), rules_(rules), steps_(steps) {}
  RuleWalk(const RuleWalk&) = delete;
  RuleWalk& operator=(const RuleWalk&) = delete;

  // Where the walks and the checks that walk the lines themselves stand: the
  // line read next, the row tried next, and the record row opened last (which
  // is carried over between checks and runs).
  int lineIndex = 0;
  int ruleIndex = 0;
  int recordRuleIndex = 0;

  // Pairs the lines, from the second on, with the rule table: each line is
  // tried against the rows from ruleIndex on and moves the position past the
  // row it matches; a line that matches no row is passed over; after a record's
  // closing row the walk goes back to the record's opening row when the next
  // line opens another record of the same kind. `onOpen` is called for a row
  // matched in its opening form, `onEmpty` for one in its empty-element form,
  // each with (row index, current line, current line number). After a record's
  // last closing row the current line is the line after it. Every line read
  // moves the line bar.
  template <class OnOpen, class OnEmpty>
  void Walk(OnOpen&& onOpen, OnEmpty&& onEmpty);

  // The key collection's walks of one table, from its section row `section`
  // matched on line `start`, to the end of the table's record group. `onKey`
  // is called with (line, line number) for every line of a primary key row.
  // ReplayTable does it from the notes of the last walk, when they tell what
  // the walk would do (false, with some keys given maybe, when they cannot);
  // WalkTable reads the lines. Neither moves the line bar.
  template <class OnKey>
  bool ReplayTable(int start, int section, OnKey&& onKey);
  template <class OnKey>
  void WalkTable(int start, int section, OnKey&& onKey);

  // The value of the line of the key row being walked: from the walk notes
  // when they hold it (the line is then not read), else from the line.
  template <class Line>
  KeyText KeyOf(const Line& line, int32_t& key) const {
    return keyAt_ >= 0 ? NotedKey(static_cast<size_t>(keyAt_), key) : ParseKey(line, key);
  }

  // Whether walks replay the notes of the first (on by default; off only to
  // compare both ways in tests).
  void UseNotes(bool on) { useNotes_ = on; }
  bool UsesNotes() const { return useNotes_; }
  // The rule table was built again: the notes no longer hold.
  void Forget() { trace_.valid = false; }

 private:
  enum class WalkMode { Check, Collect };
  template <class OnOpen, class OnEmpty>
  void WalkLines(OnOpen& onOpen, OnEmpty& onEmpty, WalkMode mode);

  KeyText NotedKey(size_t ordinal, int32_t& key) const;
  static KeyText ParseKey(std::string_view line, int32_t& key);
  // Notes the value of a key row's line in the walk notes; keyAt_ names it.
  void NoteKey(std::string_view line);
  void StartKeyNotes(size_t lines);

  const DocumentLines& lines_;
  const TagRuleTable& rules_;
  LineSteps& steps_;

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

  // Reused line buffer of the walks (no allocation per line).
  std::string tagBuffer_;
};

template <class OnOpen, class OnEmpty>
void RuleWalk::WalkLines(OnOpen& onOpen, OnEmpty& onEmpty, WalkMode mode) {
  const int count = lines_.Count();
  const int last = rules_.LastRuleIndex;
  // A check walk notes what it did with every line, so that the next check can
  // replay it (see Walk).
  uint8_t* const codes = mode == WalkMode::Check ? trace_.codes.get() : nullptr;
  bool opened = false;  // a record row opened in this walk
  while (lineIndex < count) {
    const int index = lineIndex;
    std::string_view line = lines_[lineIndex];
    ++lineIndex;
    if (codes) {
      codes[index] = kTracePassed;  // unless a row takes the line below
      steps_.Step();
    } else {
      steps_.Pass();
    }
    if (ruleIndex > last - 1) continue;
    // The rows from ruleIndex on are tried in turn, each in its opening and then
    // its empty-element form; the first that matches takes the line. Most lines
    // match the first row tried, which is tested without building the tag.
    int i = ruleIndex;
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
      onEmpty(i, line, lineIndex);
      ruleIndex = i + 1;
      continue;
    }
    if (!row.OccursOnce) {
      if (!row.Closing) {
        recordRuleIndex = i;
        opened = true;
      } else {
        // The closing row of a record: when the next line opens another record of
        // the same kind, go back to the record's opening row; that line is then
        // read again.
        if (codes && !opened) trace_.startUsed = true;
        line = lines_[lineIndex];
        if (TagIsPadded(line, rules_[recordRuleIndex].OpenPad)) {
          if (codes) codes[index] = kTraceLoop;
          ruleIndex = recordRuleIndex;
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
    onOpen(i, line, lineIndex);
    ruleIndex = i + 1;
  }
}

template <class OnOpen, class OnEmpty>
void RuleWalk::Walk(OnOpen&& onOpen, OnEmpty&& onEmpty) {
  lineIndex = 1;
  ruleIndex = 0;
  const int count = lines_.Count();
  // The walk depends only on the lines and on the record row opened last before
  // it, never on what the checks do: a walk already made from the same start is
  // replayed from its notes, with the same actions in the same order.
  if (useNotes_ && trace_.valid && trace_.generation == lines_.Generation() &&
      (trace_.startRecord == recordRuleIndex || !trace_.startUsed)) {
    const uint8_t* const codes = trace_.codes.get();
    size_t keyOrdinal = 0;
    for (int index = 1; index < count; ++index) {
      lineIndex = index + 1;
      steps_.Step();
      const uint8_t code = codes[index];
      if (code == kTracePassed || code == kTraceLoop) continue;
      // The actions get the line to read when they look at it.
      if (code >= kTraceEmpty) {
        onEmpty(code - kTraceEmpty, LazyLine(lines_, index), lineIndex);
        continue;
      }
      const int i = code;
      const TXMLCimkeRecord& row = rules_[i];
      int line = index;
      if (!row.OccursOnce) {
        if (!row.Closing)
          recordRuleIndex = i;
        else
          line = lineIndex;  // the line after the record's last closing line
      }
      if (row.Key != KeyRole::None) {
        keyAt_ = trace_.keysComplete ? static_cast<int64_t>(keyOrdinal) : -1;
        ++keyOrdinal;
      }
      onOpen(i, LazyLine(lines_, line), lineIndex);
    }
    // recordRuleIndex has followed the walk's record rows on the way.
    lineIndex = trace_.endLineIndex;
    ruleIndex = trace_.endRuleIndex;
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
  trace_.startRecord = recordRuleIndex;
  trace_.startUsed = false;
  StartKeyNotes(lines);
  WalkLines(onOpen, onEmpty, WalkMode::Check);
  trace_.endLineIndex = lineIndex;
  trace_.endRuleIndex = ruleIndex;
  trace_.keysComplete = trace_.keysNoting;
  trace_.valid = true;
}

template <class OnKey>
bool RuleWalk::ReplayTable(int start, int section, OnKey&& onKey) {
  // The collection walk from the section's line matches the section row there,
  // as the check walk did when its notes say so; from then on both walks try
  // the same rows on the same lines, and differ only if a record's closing row
  // comes before any record was opened (the closing row's look-ahead depends on
  // the record opened last). Until then, and in every other case, the notes tell
  // what the collection walk would do.
  if (!trace_.valid || trace_.generation != lines_.Generation() || trace_.codes[static_cast<size_t>(start)] != section)
    return false;
  const uint8_t* const codes = trace_.codes.get();
  const int count = lines_.Count();
  int record = recordRuleIndex;
  bool opened = false;
  // The key values from the notes, from the first key line after the start on.
  size_t keyOrdinal = 0;
  if (trace_.keysComplete) {
    for (int index = 0; index <= start; ++index)
      if (codes[index] < kTraceEmpty && rules_[codes[index]].Key != KeyRole::None) ++keyOrdinal;
  }
  for (int index = start + 1; index < count; ++index) {
    steps_.Pass();
    const uint8_t code = codes[index];
    if (code == kTraceLoop) {
      if (!opened) return false;
      continue;
    }
    if (code == kTracePassed || code >= kTraceEmpty) continue;  // nothing, or an empty element
    const TXMLCimkeRecord& row = rules_[code];
    if (!row.OccursOnce) {
      if (!row.Closing) {
        record = code;
        opened = true;
      } else {
        if (!opened) return false;
        // The end of the table's record group.
        lineIndex = index + 1;
        ruleIndex = code;
        recordRuleIndex = record;
        return true;
      }
    }
    if (row.Key == KeyRole::None) continue;
    keyAt_ = trace_.keysComplete ? static_cast<int64_t>(keyOrdinal) : -1;
    ++keyOrdinal;
    if (row.Key == KeyRole::PK) onKey(LazyLine(lines_, index), index + 1);
  }
  lineIndex = count;
  recordRuleIndex = record;
  return true;
}

template <class OnKey>
void RuleWalk::WalkTable(int start, int section, OnKey&& onKey) {
  lineIndex = start;
  ruleIndex = section;
  auto onOpen = [&](int i, std::string_view line, int n) {
    if (rules_[i].Key == KeyRole::PK) onKey(line, n);
  };
  auto onEmpty = [](int, std::string_view, int) {};
  WalkLines(onOpen, onEmpty, WalkMode::Collect);
}

}  // namespace varno::checker
