// The check run: which checks run, in what order, with the lines before and
// after them, and what a stopped run puts back.
#include "checker/checker.h"

#include <algorithm>

#include "checker/document_checks.h"
#include "checker/findings.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "common/version.h"

namespace varno::checker {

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

bool NeedsTagCheckWarning(const CheckSet& checks) {
  return !checks.Has(Check::Tags) && std::any_of(std::begin(kChecks), std::end(kChecks),
                                                 [&](const CheckInfo& c) { return c.NeedsTags && checks.Has(c.Id); });
}

Checker::Checker() : parts_(std::make_unique<DocumentChecks>()), versionText_(ProgramVersion()) {}

Checker::~Checker() = default;

void Checker::SetObserver(CheckObserver* observer) {
  observer_ = observer;
  parts_->SetObserver(observer);
}

const EventLines& Checker::Events() const { return parts_->Events().Lines(); }

int Checker::ErrorCount() const { return parts_->Events().ErrorCount(); }

const std::string& Checker::Encoding() const { return parts_->Encoding(); }

const DocumentLines& Checker::Lines() const { return parts_->Lines(); }

void Checker::BuildTagRules() { parts_->BuildTagRules(); }

void Checker::ResetEvents() { parts_->ResetEvents(); }

std::string Checker::NowText() const { return nowText_ ? nowText_() : varno::NowText(false); }

bool Checker::RunChecks(const std::string& path, const CheckSet& checks, Feedback& feedback) {
  // What a cancelled run puts back: everything the run changes that the front
  // end sees or that the next run starts from. The event list itself is moved
  // aside when the run empties it (Run).
  DocumentChecks::Kept before = parts_->Keep();
  const RunOutcome outcomeBefore = outcome_;
  struct Running {
    DocumentChecks& parts;
    ~Running() {
      parts.SetFeedback(nullptr);
      parts.Events().ForgetAside();
    }
  } running{*parts_};
  parts_->SetFeedback(&feedback);
  try {
    return Run(path, checks, feedback);
  } catch (const Cancelled&) {
    outcome_ = outcomeBefore;
    parts_->PutBack(std::move(before));
    throw;
  }
}

bool Checker::Run(const std::string& path, const CheckSet& checks, Feedback& feedback) {
  DocumentChecks& parts = *parts_;
  EventList& events = parts.Events();
  outcome_ = RunOutcome::Stopped;
  events.SetErrorCount(0);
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
    parts.Lines().Load(path, &feedback);
    feedback.ProcessPendingEvents();
  } catch (...) {
    if (observer_) observer_->LoadFinished();
    throw;
  }
  if (observer_) observer_->LoadFinished();

  // The list of the run before is kept aside until this run ends.
  events.SetAside();
  parts.ResetEvents();
  if (!parts.CheckDeclaration(feedback)) {
    outcome_ = RunOutcome::DeclarationRejected;
    return true;
  }
  events.AddInfo(W("Ellenőrző program verziószáma: ") + versionText_, false);
  events.AddInfo(W("Ellenőrzött fájl: ") + ShownPath(path), false);
  events.AddInfo(W("Ellenőrzés kezdetének időpontja: ") + NowText(), false);

  int done = 0;
  bool tagsOk = true;
  for (int c = 0; c < kCheckCount; ++c) {
    const Check check = static_cast<Check>(c);
    if (!checks.Has(check)) continue;
    // A tag error makes every later check meaningless: they are skipped.
    if (!tagsOk && check != Check::Structure && check != Check::Tags) continue;
    if (observer_) observer_->LinesPlanned(parts.Lines().Count());
    switch (check) {
      case Check::Structure: parts.CheckStructure(); break;
      case Check::Tags: tagsOk = parts.CheckTags(); break;
      case Check::NotNull: parts.CheckNotNull(); break;
      case Check::Format: parts.CheckFormat(); break;
      case Check::MaxLength: parts.CheckMaxLength(); break;
      case Check::PK: parts.CheckPK(); break;
      case Check::FK: parts.CheckFK(); break;
      case Check::Control: parts.CheckControlNumbers(); break;
    }
    ++done;
    if (observer_) observer_->CheckDone(done, total);
    feedback.CheckCancel();
  }

  events.Append(std::string());
  const bool amp = parts.AmpFound();
  const bool lt = parts.LtFound();
  if (amp && lt)
    events.AddInfo(W("A fájl tartalmazza a teszteléshez szükséges speciális karaktereket: &, <"), false);
  else if (amp)
    events.AddInfo(W("A fájl nem tartalmazza a teszteléshez szükséges speciális karaktert: <"), false);
  else if (lt)
    events.AddInfo(W("A fájl nem tartalmazza a teszteléshez szükséges speciális karaktert: &"), false);
  else
    events.AddInfo(W("A fájl nem tartalmazza a teszteléshez szükséges speciális karaktereket: &, <"), false);
  events.AddInfo(W("Ellenőrzés befejezésének időpontja: ") + NowText(), true);
  if (events.ErrorCount() > 0)
    events.AddInfo(W("A beolvasott fájl ") + std::to_string(events.ErrorCount()) + W(" hibát tartalmaz."), true);
  outcome_ = RunOutcome::Completed;
  return true;
}

}  // namespace varno::checker
