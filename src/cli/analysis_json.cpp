#include "cli/analysis_json.h"

#include <cstdio>
#include <string>

#include "analysis/calendar.h"

namespace varno::cli {

using namespace varno::analysis;

namespace {

// Amounts as JSON numbers with up to four decimals, exactly as kept.
void Money(JsonWriter& json, std::string_view key, Amount a) { json.Key(key).RawNumber(AmountText(a)); }

std::string Clock(int32_t second) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return buf;
}

std::string IsoDay(int32_t day) {
  int y, m, d;
  CivilFromDay(day, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

void WriteBenfordTest(JsonWriter& json, const BenfordTest& t) {
  json.BeginObject();
  json.Key("counts").BeginObject();
  for (int d = t.first; d <= t.last; ++d) json.Member(std::to_string(d), t.CountOf(d));
  json.EndObject();
  json.Member("n", t.n);
  json.Key("mad");
  if (t.mad)
    json.Number(*t.mad);
  else
    json.Null();
  json.Key("conformity");
  if (t.conformity)
    json.String(ConformityName(*t.conformity));
  else
    json.Null();
  json.Key("chi_square");
  if (t.n > 0)
    json.Number(t.chiSquare);
  else
    json.Null();
  json.Key("stand_out").BeginArray();
  if (t.n > 0)
    for (int d : t.standOut) json.Int(d);
  json.EndArray();
  json.EndObject();
}

void WriteSettings(JsonWriter& json, JournalTestId id, const JournalTestSettings& s) {
  json.Key("settings").BeginObject();
  switch (id) {
    case JournalTestId::WeekendHoliday:
      json.Member("date", s.weekendDate == DateBasis::Document   ? "document"
                          : s.weekendDate == DateBasis::Recorded ? "recorded"
                                                                 : "both");
      break;
    case JournalTestId::AfterHours:
      json.Member("from", Clock(s.workdayStart));
      json.Member("to", Clock(s.workdayEnd));
      break;
    case JournalTestId::LateRecorded: json.Member("days", s.lateDays); break;
    case JournalTestId::RoundAmounts:
      Money(json, "minimum", s.roundMinimum);
      json.Member("multiple", s.roundMultiple);
      break;
    case JournalTestId::Duplicates:
      json.Key("fields").BeginArray();
      for (const char* f : {"OSSZEG", "TARTOZIK", "KOVETEL", "GEDATUM", "PARTNER"}) json.String(f);
      json.EndArray();
      break;
    case JournalTestId::NumberGaps: json.Member("by_prefix", s.numberSeriesByPrefix); break;
    case JournalTestId::Reversals: break;
    case JournalTestId::RarePairs: json.Member("fewer_than", s.rarePairBelow); break;
    case JournalTestId::Largest: json.Member("n", s.largestCount); break;
    case JournalTestId::ByRecorder: break;
  }
  json.EndObject();
}

}  // namespace

void WriteAnalysisJson(JsonWriter& json, const AnalysisReport& report, const AnalysisSettings& settings) {
  const TrialBalance& tb = report.trialBalance;
  json.Key("trial_balance").BeginObject();
  json.Key("accounts").BeginArray();
  for (const TrialBalanceRow& r : tb.rows) {
    const DebitCredit closing = r.Closing();
    json.BeginObject();
    json.MemberCp1250("account", r.account);
    json.MemberCp1250("name", r.name);
    Money(json, "opening_debit", r.opening.debit);
    Money(json, "opening_credit", r.opening.credit);
    Money(json, "debit", r.turnover.debit);
    Money(json, "credit", r.turnover.credit);
    Money(json, "closing_debit", closing.debit);
    Money(json, "closing_credit", closing.credit);
    json.EndObject();
  }
  json.EndArray();
  json.Key("totals").BeginObject();
  Money(json, "opening_debit", tb.totals.opening.debit);
  Money(json, "opening_credit", tb.totals.opening.credit);
  Money(json, "debit", tb.totals.turnover.debit);
  Money(json, "credit", tb.totals.turnover.credit);
  Money(json, "closing_debit", tb.totals.closing.debit);
  Money(json, "closing_credit", tb.totals.closing.credit);
  json.EndObject();
  json.Member("one_sided_items", static_cast<int64_t>(tb.oneSidedItems.size()));
  json.Member("unknown_account_items", static_cast<int64_t>(tb.unknownAccountItems.size()));
  json.Member("unbalanced_documents", static_cast<int64_t>(tb.unbalancedDocuments.size()));
  json.Member("balanced", tb.Balanced());
  json.EndObject();

  json.Key("benford").BeginObject();
  json.Key("first_digit");
  WriteBenfordTest(json, report.benford.firstDigit);
  json.Key("first_two_digits");
  WriteBenfordTest(json, report.benford.firstTwoDigits);
  json.EndObject();

  const JournalTests& tests = report.tests;
  json.Key("tests").BeginObject();
  for (JournalTestId id : kJournalTestIds) {
    const ItemList& list = JournalTestItems(tests, id);
    json.Key(JournalTestKey(id)).BeginObject();
    json.Member("count", list.count);
    Money(json, "total", list.total);
    WriteSettings(json, id, settings.tests);
    switch (id) {
      case JournalTestId::Duplicates: json.Member("groups", tests.duplicates.groups); break;
      case JournalTestId::NumberGaps:
        json.Member("gaps", static_cast<int64_t>(tests.numberGaps.gaps.size()));
        json.Member("missing_numbers", tests.numberGaps.missingNumbers);
        json.Member("repeated_numbers", static_cast<int64_t>(tests.numberGaps.repeats.size()));
        break;
      case JournalTestId::Reversals: json.Member("missing_targets", tests.reversals.missingTargets); break;
      case JournalTestId::RarePairs: json.Member("pairs", static_cast<int64_t>(tests.rarePairs.pairs.size())); break;
      case JournalTestId::ByRecorder:
        json.Key("recorders").BeginArray();
        for (const RecorderRow& r : tests.byRecorder.rows) {
          json.BeginObject();
          json.MemberCp1250("code", r.code);
          json.MemberCp1250("name", r.name);
          json.Member("items", r.items);
          Money(json, "total", r.total);
          json.EndObject();
        }
        json.EndArray();
        break;
      default: break;
    }
    json.EndObject();
  }
  json.EndObject();
}

void WritePriorYearJson(JsonWriter& json, const PriorYearComparison& cmp) {
  json.Key("prior_comparison").BeginObject();
  json.MemberCp1250("prior_tax_number", cmp.priorTaxNumber);
  json.Key("accounts").BeginArray();
  auto amounts = [&](const PriorYearRow& r) {
    Money(json, "current_balance", r.currentBalance);
    Money(json, "prior_balance", r.priorBalance);
    Money(json, "change", r.Change());
    Money(json, "opening_difference", r.OpeningDifference());
  };
  for (const PriorYearRow& r : cmp.rows) {
    json.BeginObject();
    json.MemberCp1250("account", r.account);
    json.MemberCp1250("name", r.name);
    amounts(r);
    json.EndObject();
  }
  json.EndArray();
  json.Key("totals").BeginObject();
  amounts(cmp.totals);
  json.EndObject();
  json.EndObject();
}

void WriteAccountLedgerJson(JsonWriter& json, const AccountLedger& ledger) {
  json.Key("account_ledger").BeginObject();
  json.MemberCp1250("account", ledger.account);
  json.MemberCp1250("name", ledger.name);
  json.Key("lines").BeginArray();
  for (const AccountLedgerLine& l : ledger.lines) {
    json.BeginObject();
    json.Member("position", l.position);
    json.Key("date");
    if (l.day != kNoDay)
      json.String(IsoDay(l.day));
    else
      json.Null();
    json.MemberCp1250("document", l.documentNumber);
    json.MemberCp1250("contra_account", l.contraAccount);
    Money(json, "debit", l.debit);
    Money(json, "credit", l.credit);
    Money(json, "balance", l.balance);
    json.EndObject();
  }
  json.EndArray();
  Money(json, "debit", ledger.totals.debit);
  Money(json, "credit", ledger.totals.credit);
  Money(json, "balance", ledger.Balance());
  json.EndObject();
}

}  // namespace varno::cli
