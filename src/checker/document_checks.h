#pragma once
// The checks a run is made of: the document's lines, the rule table, the walk
// along it, the event list, and what the checks find out on the way (the
// encoding the declaration names, the special characters the values hold).
// Each check appends its "Info - " and "Hiba - " lines to the event list; each
// can be driven alone (the tests do). The run (Checker) decides which run and
// in what order.
//
// For the checker's own files and its tests; the front ends see Checker.
#include <string>
#include <string_view>
#include <utility>

#include "checker/checker.h"
#include "checker/document_lines.h"
#include "checker/event_lines.h"
#include "checker/key_set.h"
#include "checker/rule_walk.h"
#include "checker/tag_rules.h"
#include "common/feedback.h"

namespace varno::checker {

// A value as the length check counts it: surrounding blanks and control
// characters removed, then "&lt;", "&amp;", "&apos;", "&quot;", "&gt;", "&#39;"
// and "&reg;" replaced, each throughout the text and in this order.
std::string Unescape(std::string_view text);

// The root start line that the tag check looks for.
extern const char* const kRootLine;

class DocumentChecks {
 public:
  DocumentChecks();  // builds the rule table
  DocumentChecks(const DocumentChecks&) = delete;
  DocumentChecks& operator=(const DocumentChecks&) = delete;

  DocumentLines& Lines() { return lines_; }
  const DocumentLines& Lines() const { return lines_; }
  const TagRuleTable& TagRules() const { return rules_; }
  // Builds the rule table again (the contents are always the same).
  void BuildTagRules();
  EventList& Events() { return events_; }
  const EventList& Events() const { return events_; }

  // Who hears of the lines read and of the event list's changes.
  void SetObserver(CheckObserver* observer);
  // The running run's feedback, for the event passes of the walks; null between runs.
  void SetFeedback(Feedback* feedback) { steps_.SetFeedback(feedback); }

  const std::string& Encoding() const { return encoding_; }
  void SetEncoding(std::string encoding) { encoding_ = std::move(encoding); }
  bool AmpFound() const { return ampFound_; }
  bool LtFound() const { return ltFound_; }
  int LineIndex() const { return walk_.lineIndex; }
  int RecordRuleIndex() const { return walk_.recordRuleIndex; }
  // Whether later walks replay the notes of the first (on by default; off only
  // to compare both ways in tests).
  void UseWalkNotes(bool on) { walk_.UseNotes(on); }
  // Empties the event list and the counter, clears Encoding and the two flags.
  void ResetEvents();

  // What a stopped run puts back as the run before left it (the event list
  // itself is set aside in the list).
  struct Kept {
    int errorCount;
    std::string encoding;
    bool ampFound, ltFound;
    int recordRuleIndex;
  };
  Kept Keep() const;
  void PutBack(Kept kept);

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

 private:
  void AddInfo(const std::string& text, bool blankLineFirst) { events_.AddInfo(text, blankLineFirst); }
  // "Hiba - " + message [+ " (n. sor)"] [+ ": " + line text, decoded]; counts the error.
  void AddError(int lineNumber, std::string_view lineText, const std::string& message);
  // The record element opened last ("Naplo", "Biz", ...).
  const std::string& RecordName() const { return rules_[walk_.recordRuleIndex].TagName; }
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
  EventList events_;
  LineSteps steps_;
  RuleWalk walk_{lines_, rules_, steps_};
  std::string encoding_;
  bool ampFound_ = false;
  bool ltFound_ = false;

  // Reused line buffers of the checks (no allocation per line).
  std::string aheadBuffer_;
  std::string scratch_;
};

}  // namespace varno::checker
