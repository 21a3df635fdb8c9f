// The check run: event list, error counter and the run driver.
#include "checker/checker.h"

#include <algorithm>

#include "checker/findings.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "common/version.h"

namespace varno::checker {

// Runs the ticked checks over one document and keeps what they share: the event list, the error
// counter and the notes of key values. RunChecks wraps Run: Run loads the lines, tests the
// declaration, then calls the checks in enum order, and RunChecks restores the earlier state when
// Cancelled comes through. AddInfo and AddError both end in AppendEvent, so the list and the
// observer move together. The key notes must be started by StartKeyNotes before NoteKey fills
// them, and NotedKey reads them back by ordinal.
const char* const kRootLine =
    "<Adatok xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";

namespace {

// clang-format off
constexpr CheckInfo kChecks[] = {
    {Check::Structure, "structure", "chkEgyediXML",       "Egyedi XML struktúra (soronként tagolt, stb.)", false},
    {Check::Tags,      "tags",      "chkCimke",           "Címkék (TAG-ek) megléte, betű érzékenység",     false},
    {Check::NotNull,   "notnull",   "chkNotNull",         "Kitöltöttség (kötelezően megadott értékek)",    true},
    {Check::Format,    "format",    "chkFormat",          "Formátumok (Integer, Date, DateTime)",          true},
    {Check::MaxLength, "maxlength", "chkMaxLength",       "Szöveges mezők hosszúsága",                     true},
    {Check::PK,        "pk",        "chkPK",              "PK mezők egyedisége",                           true},
    {Check::FK,        "fk",        "chkFK",              "FK mezők kitöltöttsége, PK-FK kapcsolatok",     true},
    {Check::Control,   "control",   "chkEllenorzoSzamok", "Ellenőrző számok megfelelősége",                false},
};
// clang-format on
static_assert(std::size(kChecks) == kCheckCount);

}  // namespace

CheckSet CheckSet::All() {
  CheckSet all;
  all.ticked_.fill(true);
  return all;
}

int CheckSet::Count() const {
  int n = 0;
  for (const bool t : ticked_) n += t ? 1 : 0;
  return n;
}

std::span<const CheckInfo> CheckInfos() { return kChecks; }

std::string CheckNameList(std::string_view separator) {
  std::string list;
  for (const CheckInfo& c : kChecks) list += (list.empty() ? "" : std::string(separator)) + c.CliName;
  return list;
}

// Names are matched exactly, without trimming or case folding, and a repeated name does no harm.
// An empty list, "pk,,fk" and a trailing comma all fail with an empty `bad`. On failure `checks`
// keeps the names ticked before the bad one: "pk,xyz" returns false with PK set.
bool ParseCheckList(std::string_view list, CheckSet& checks, std::string& bad) {
  checks = CheckSet{};
  for (;;) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    bool known = false;
    for (const CheckInfo& c : kChecks) {
      if (name == c.CliName) {
        checks.Set(c.Id, true);
        known = true;
      }
    }
    if (!known) {
      bad = std::string(name);
      return false;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

std::string ErrorCountText(int count) { return std::to_string(count) + " hiba"; }

Checker::Checker() : versionText_(ProgramVersion()) { checker::BuildTagRules(rules_); }

std::string Checker::NowText() const { return nowText_ ? nowText_() : varno::NowText(false); }

// Does not announce the zeroed counter to the observer; Run has done that itself before loading.
// The record row carried between walks and the walk notes stay as they are.
void Checker::ResetEvents() {
  events_.clear();
  if (observer_) observer_->EventsCleared();
  errorCount_ = 0;
  encoding_.clear();
  ampFound_ = false;
  ltFound_ = false;
}

void Checker::AppendEvent(std::string line) {
  events_.push_back(std::move(line));
  // The observer gets a reference to the stored line, not to the moved-from parameter.
  if (observer_) observer_->EventAppended(events_.back());
}

void Checker::AddInfo(const std::string& text, bool blankLineFirst) {
  if (blankLineFirst) AppendEvent(std::string());
  AppendEvent("Info - " + text);
}

std::string Checker::Decoded(std::string_view text) const {
  if (!Utf8()) return std::string(text);
  std::string out;
  DocumentTextToCp1250(text, out);
  return out;
}

// A line number of 0 means the error belongs to no line, and the "(n. sor)" part is left out. The
// line text is dropped too when its decoded form is empty, so no event ends in a bare ": ".
void Checker::AddError(int lineNumber, std::string_view lineText, const std::string& message) {
  ++errorCount_;
  std::string event = std::string(kErrorEventPrefix) + message;
  if (lineNumber != 0) event += " (" + std::to_string(lineNumber) + ". sor)";
  if (!lineText.empty()) {
    const std::string text = Decoded(lineText);
    if (!text.empty()) event += ": " + text;
  }
  AppendEvent(std::move(event));
  if (observer_) observer_->ErrorCountChanged(errorCount_);
}

int32_t Checker::ReadInteger(std::string_view value, int lineNumber) const {
  int32_t v;
  if (TryStrToInt(value, v)) return v;
  std::string shown = Decoded(value);
  // When decoding yields nothing, the raw bytes are shown, so that the message still names a
  // value.
  if (shown.empty()) shown = std::string(value);
  throw ConvertError(W("Az ellenőrzés megszakadt: a(z) ") + std::to_string(lineNumber) +
                     W(". sor értéke nem egész szám: '") + shown + "'");
}

// `key` has a meaning only when the result is Integer; an empty value returns before it is
// touched.
Checker::KeyText Checker::ParseKey(std::string_view line, int32_t& key) {
  const std::string_view v = ValueOfLinePadded(line);
  if (v.empty()) return KeyText::Empty;
  return TryStrToInt(v, key) ? KeyText::Integer : KeyText::Other;
}

Checker::KeyText Checker::NotedKey(size_t ordinal, int32_t& key) const {
  key = trace_.keys[ordinal];
  // A nonzero note can only be an integer. A 0 is ambiguous: it may be a real 0, an empty value or
  // another text, which the two lists below tell apart.
  if (key != 0) return KeyText::Integer;
  // Empty values and other texts are noted as 0 and listed apart.
  const uint32_t at = static_cast<uint32_t>(ordinal);
  // Binary search works because NoteKey appends ordinals in rising order.
  if (std::binary_search(trace_.emptyKeys.begin(), trace_.emptyKeys.end(), at)) return KeyText::Empty;
  if (std::binary_search(trace_.otherKeys.begin(), trace_.otherKeys.end(), at)) return KeyText::Other;
  return KeyText::Integer;
}

void Checker::StartKeyNotes(size_t lines) {
  // Two bytes a line at most: four for each key line and for each listed one.
  trace_.keys.clear();
  trace_.emptyKeys.clear();
  trace_.otherKeys.clear();
  // With 1000 lines the limit is 516 entries of four bytes, about two bytes a line; the 16 gives
  // tiny documents some room.
  trace_.keyLimit = lines / 2 + 16;
  trace_.keysNoting = useNotes_;
  trace_.keysComplete = false;
  keyAt_ = -1;
}

// Leaves keyAt_ at -1 whenever nothing is noted, which makes KeyOf parse the line itself.
void Checker::NoteKey(std::string_view line) {
  keyAt_ = -1;
  if (!trace_.keysNoting) return;
  // An empty or non-integer value takes two entries, one in keys and one in its list, so all three
  // sizes count.
  if (trace_.keys.size() + trace_.emptyKeys.size() + trace_.otherKeys.size() >= trace_.keyLimit) {
    // The later key checks read the lines themselves.
    trace_.keysNoting = false;
    // Swapping with a temporary gives the memory back, which clear() need not do.
    std::deque<int32_t>().swap(trace_.keys);
    std::vector<uint32_t>().swap(trace_.emptyKeys);
    std::vector<uint32_t>().swap(trace_.otherKeys);
    return;
  }
  // Taken before the push below, so it equals the index the key will get.
  const uint32_t ordinal = static_cast<uint32_t>(trace_.keys.size());
  int32_t key = 0;
  switch (ParseKey(line, key)) {
    case KeyText::Empty:
      trace_.emptyKeys.push_back(ordinal);
      key = 0;
      break;
    case KeyText::Other:
      trace_.otherKeys.push_back(ordinal);
      // The note must be 0 here whatever the failed conversion left, or NotedKey would report an
      // integer.
      key = 0;
      break;
    case KeyText::Integer:
      break;
  }
  trace_.keys.push_back(key);
  keyAt_ = ordinal;
}

// Format alone gives true; structure with control gives false, as neither has NeedsTags.
bool NeedsTagCheckWarning(const CheckSet& checks) {
  return !checks.Has(Check::Tags) && std::any_of(std::begin(kChecks), std::end(kChecks),
                                                 [&](const CheckInfo& c) { return c.NeedsTags && checks.Has(c.Id); });
}

void Checker::BuildTagRules() {
  checker::BuildTagRules(rules_);
  // The walk notes store indexes into the rule table, so they are dropped with the old table and
  // the next walk reads the lines again.
  trace_.valid = false;
}

bool Checker::RunChecks(const std::string& path, const CheckSet& checks, Feedback& feedback) {
  // What a cancelled run puts back: everything the run changes that the front
  // end sees or that the next run starts from. The event list itself is moved
  // aside when the run empties it (Run).
  struct Before {
    int errorCount;
    std::string encoding;
    bool ampFound, ltFound;
    RunOutcome outcome;
    int recordRuleIndex;
  } before{errorCount_, encoding_, ampFound_, ltFound_, outcome_, recordRuleIndex_};
  struct Running {
    Checker& checker;
    // Runs on each way out, and after the catch block below, which still needs eventsAside_ and
    // eventsBefore_. The swap then frees the older list.
    ~Running() {
      checker.feedback_ = nullptr;
      checker.eventsAside_ = false;
      EventLines().swap(checker.eventsBefore_);
    }
  } running{*this};
  feedback_ = &feedback;
  try {
    return Run(path, checks, feedback);
  } catch (const Cancelled&) {
    // A cancel during loading comes before the list is moved aside; events_ is then still the old
    // list, and moving eventsBefore_ over it would lose it.
    if (eventsAside_) events_ = std::move(eventsBefore_);
    errorCount_ = before.errorCount;
    encoding_ = std::move(before.encoding);
    ampFound_ = before.ampFound;
    ltFound_ = before.ltFound;
    outcome_ = before.outcome;
    // RuleWalk starts from this row and compares it with the one in its notes. The notes need no
    // restoring: an interrupted walk leaves them invalid.
    recordRuleIndex_ = before.recordRuleIndex;
    if (observer_) {
      // EventAppended is not repeated for the restored lines; they are found through Events().
      observer_->EventsCleared();
      observer_->ErrorCountChanged(errorCount_);
    }
    throw;
  }
}

bool Checker::Run(const std::string& path, const CheckSet& checks, Feedback& feedback) {
  // Set first, so that an exception from loading or from a check leaves Stopped behind.
  outcome_ = RunOutcome::Stopped;
  errorCount_ = 0;
  if (observer_) observer_->ErrorCountChanged(0);
  const int total = checks.Count();
  if (observer_) observer_->ChecksPlanned(total);
  if (total == 0) {
    outcome_ = RunOutcome::NoCheckSelected;
    feedback.ShowInfo(NoCheckSelectedText());
    return false;
  }

  // The window shows the hourglass while the file loads, also when it fails.
  if (observer_) observer_->LoadStarted();
  try {
    lines_.Load(path, &feedback);
    feedback.ProcessPendingEvents();
  } catch (...) {
    if (observer_) observer_->LoadFinished();
    throw;
  }
  if (observer_) observer_->LoadFinished();

  // The list of the run before is kept aside until this run ends.
  eventsBefore_ = std::move(events_);
  eventsAside_ = true;
  ResetEvents();
  if (!CheckDeclaration(feedback)) {
    outcome_ = RunOutcome::DeclarationRejected;
    return true;
  }
  AddInfo(W("Ellenőrző program verziószáma: ") + versionText_, false);
  AddInfo(W("Ellenőrzött fájl: ") + ShownPath(path), false);
  AddInfo(W("Ellenőrzés kezdetének időpontja: ") + NowText(), false);

  int done = 0;
  // Stays true when the tag check is not ticked, so the later checks then run.
  bool tagsOk = true;
  for (int c = 0; c < kCheckCount; ++c) {
    const Check check = static_cast<Check>(c);
    if (!checks.Has(check)) continue;
    // A tag error makes every later check meaningless: they are skipped.
    if (!tagsOk && check != Check::Structure && check != Check::Tags) continue;
    if (observer_) observer_->LinesPlanned(lines_.Count());
    switch (check) {
      case Check::Structure: CheckStructure(); break;
      case Check::Tags: tagsOk = CheckTags(); break;
      case Check::NotNull: CheckNotNull(); break;
      case Check::Format: CheckFormat(); break;
      case Check::MaxLength: CheckMaxLength(); break;
      case Check::PK: CheckPK(); break;
      case Check::FK: CheckFK(); break;
      case Check::Control: CheckControlNumbers(); break;
    }
    // Skipped checks are not counted: with eight ticked and a tag error, the bar stops at 2 of 8.
    ++done;
    if (observer_) observer_->CheckDone(done, total);
    feedback.CheckCancel();
  }

  AppendEvent(std::string());
  // Both flags were cleared by ResetEvents, so if no check that ran sets them, the last text is
  // written.
  if (ampFound_ && ltFound_)
    AddInfo(W("A fájl tartalmazza a teszteléshez szükséges speciális karaktereket: &, <"), false);
  else if (ampFound_)
    AddInfo(W("A fájl nem tartalmazza a teszteléshez szükséges speciális karaktert: <"), false);
  else if (ltFound_)
    AddInfo(W("A fájl nem tartalmazza a teszteléshez szükséges speciális karaktert: &"), false);
  else
    AddInfo(W("A fájl nem tartalmazza a teszteléshez szükséges speciális karaktereket: &, <"), false);
  AddInfo(W("Ellenőrzés befejezésének időpontja: ") + NowText(), true);
  if (errorCount_ > 0) AddInfo(W("A beolvasott fájl ") + std::to_string(errorCount_) + W(" hibát tartalmaz."), true);
  outcome_ = RunOutcome::Completed;
  return true;
}

}  // namespace varno::checker
