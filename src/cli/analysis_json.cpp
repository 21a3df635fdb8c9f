/*
 * Turns finished analysis results into members of a JSON object that the caller owns; the figures
 * come from the report structures and their methods. AddAnalysisJson writes the trial balance,
 * summaries, strata, Benford results and journal tests, and sets roll_forward to null.
 * AddPriorYearJson replaces that null and adds prior_comparison, so it has to run after
 * AddAnalysisJson. AddAccountLedgerJson stands apart and adds a single member. Texts from the
 * document pass through Cp1250Text and amounts through Money.
 */
#include "cli/analysis_json.h"

#include <cstdio>
#include <string>

#include "analysis/calendar.h"
#include "analysis/settings_table.h"

namespace varno::cli {

using namespace varno::analysis;

namespace {

// Amounts as JSON numbers with up to four decimals, exactly as kept.
Json Money(Amount a) { return RawNumber(CurrencyText(a)); }
// A share that cannot be given becomes null, which a reader can tell from a true share of 0.
Json Share(std::optional<double> share) { return share ? Json(*share) : Json(nullptr); }

// Takes seconds since midnight: 30600 gives 30600 / 3600 = 8 hours and 510 % 60 = 30 minutes, so
// "08:30:00". The hours are not wrapped, so 86400 comes out as "24:00:00".
std::string Clock(int32_t second) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return buf;
}

// Expects a real day number. The kNoDay marker has no case here, so a caller that may hold it
// tests for it first, as AddAccountLedgerJson does.
std::string IsoDay(int32_t day) {
  int y, m, d;
  CivilFromDay(day, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// Serves the three digit tests, which differ in the range from first to last. Every digit of the
// range gets a key, even with a count of 0, so the set of keys does not depend on the data.
Json BenfordJson(const BenfordTest& t) {
  Json counts = Json::object();
  for (int d = t.first; d <= t.last; ++d) counts[std::to_string(d)] = t.CountOf(d);
  Json test = Json::object();
  test["counts"] = std::move(counts);
  test["n"] = t.n;
  test["mad"] = t.mad ? Json(*t.mad) : Json(nullptr);
  test["conformity"] = t.conformity ? Json(ConformityName(*t.conformity)) : Json(nullptr);
  // With no amounts counted there is nothing to measure: chi_square is null and stand_out stays an
  // empty list, whatever the structure holds.
  test["chi_square"] = t.n > 0 ? Json(t.chiSquare) : Json(nullptr);
  Json standOut = Json::array();
  if (t.n > 0)
    for (int d : t.standOut) standOut.push_back(d);
  test["stand_out"] = std::move(standOut);
  return test;
}

// A summary's rows: the key (null for the items without one), the name where
// there is a lookup (null when it has no such row), the count, the total, then
// what `extra(row, r)` adds.
template <typename Extra>
Json SummaryJson(const std::vector<SummaryRow>& rows, bool withName, Extra&& extra) {
  // The rows keep the order of the summary.
  Json out = Json::array();
  for (const SummaryRow& r : rows) {
    Json row = Json::object();
    row["key"] = r.none ? Json(nullptr) : Cp1250Text(r.key);
    // Without a lookup the "name" member is left out altogether, while a lookup that has no such
    // row gives null.
    if (withName) row["name"] = r.named ? Cp1250Text(r.name) : Json(nullptr);
    row["count"] = r.count;
    row["total"] = Money(r.total);
    // Called before the row is moved into the list, as the moved-from row can no longer be added
    // to.
    extra(row, r);
    out.push_back(std::move(row));
  }
  return out;
}

// Draws on three parts of the report: partners, months, journals and VAT rates come from the
// summaries, recorders from the by-recorder test, and classes from the trial balance.
Json SummariesJson(const AnalysisReport& report) {
  const Summaries& s = report.summaries;
  // For the summaries with no columns of their own, since SummaryJson always calls its last
  // argument.
  auto nothing = [](Json&, const SummaryRow&) {};
  Json partners = SummaryJson(s.partners, true, [&](Json& row, const SummaryRow& r) {
    row["tax_number"] = nullptr;  // the document gives none for partners
    row["share"] = Share(s.ShareOf(r));
  });
  Json recorders = Json::array();
  for (const RecorderRow& r : report.tests.byRecorder.rows) {
    Json row = Json::object();
    // The family decides which field identifies the recorder. A row with code "07" and name
    // "Import" gives key "Import" and name null for V1000, but key "07" and name "Import" for the
    // other families.
    const bool byText = report.family == SchemaFamily::V1000;  // the recorder is the item's text
    row["key"] = r.none ? Json(nullptr) : Cp1250Text(byText ? r.name : r.code);
    row["name"] = r.none || byText || r.name.empty() ? Json(nullptr) : Cp1250Text(r.name);
    row["count"] = r.items;
    row["total"] = Money(r.total);
    recorders.push_back(std::move(row));
  }
  Json vat = SummaryJson(s.vatRates, true, [](Json& row, const SummaryRow& r) { row["vat_base"] = Money(r.vatBase); });
  Json classes = Json::array();
  for (const AccountClassSubtotal& c : report.trialBalance.classes) {
    const DebitCredit dc = c.sum.Cumulated();
    Json row = Json::object();
    row["class"] = c.accountClass.empty() ? Json(nullptr) : Cp1250Text(c.accountClass);
    row["count"] = c.items;
    row["debit"] = Money(dc.debit);
    row["credit"] = Money(dc.credit);
    // Debit less credit, so a class with debit 100 and credit 250 has a net of -150.
    row["net"] = Money(SubAmount(dc.debit, dc.credit));
    classes.push_back(std::move(row));
  }
  Json j = Json::object();
  j["partners"] = std::move(partners);
  j["months"] = SummaryJson(s.months, false, nothing);
  j["journals"] = SummaryJson(s.journals, true, nothing);
  j["recorders"] = std::move(recorders);
  j["vat_rates"] = std::move(vat);
  j["classes"] = std::move(classes);
  return j;
}

Json StrataJson(const Strata& strata) {
  Json bands = Json::array();
  for (const Stratum& s : strata.bands) {
    Json band = Json::object();
    band["from"] = Money(s.band.from);
    // A band without an upper bound has null here, so readers must not expect a number in every
    // band.
    band["to"] = s.band.to ? Money(*s.band.to) : Json(nullptr);
    band["count"] = s.count;
    band["total"] = Money(s.total);
    band["share"] = Share(strata.ShareOf(s));
    bands.push_back(std::move(band));
  }
  Json j = Json::object();
  j["bands"] = std::move(bands);
  return j;
}

// Gives the parameters to be shown beside a test's result. They come from the settings passed in,
// not from the report, so these must be the settings the report was made with; nothing here
// compares the two. A test without parameters gets an empty object. The switch has no default,
// which lets a compiler warn when a new test id is not handled.
Json SettingsJson(JournalTestId id, const AnalysisSettings& settings) {
  const JournalTestSettings& s = settings.tests;
  Json j = Json::object();
  switch (id) {
    case JournalTestId::WeekendHoliday:
      // Worded by the settings table through its WeekendDate row, so the JSON carries the same
      // text as that table.
      j["date"] = AnalysisSettingText(RowOf(AnalysisSettingId::WeekendDate), settings);
      break;
    case JournalTestId::AfterHours:
      j["from"] = Clock(s.workdayStart);
      j["to"] = Clock(s.workdayEnd);
      break;
    case JournalTestId::LateRecorded: j["days"] = s.lateDays; break;
    case JournalTestId::RoundAmounts:
      j["minimum"] = Money(s.roundMinimum);
      j["multiple"] = s.roundMultiple;
      break;
    // A fixed list, not read from the settings.
    case JournalTestId::Duplicates: j["fields"] = {"OSSZEG", "TARTOZIK", "KOVETEL", "GEDATUM", "PARTNER"}; break;
    case JournalTestId::NumberGaps: j["by_prefix"] = s.numberSeriesByPrefix; break;
    case JournalTestId::Reversals: break;
    case JournalTestId::RarePairs: j["fewer_than"] = s.rarePairBelow; break;
    case JournalTestId::Largest: j["n"] = s.largestCount; break;
    case JournalTestId::ByRecorder: break;
    case JournalTestId::SeldomAccounts: j["fewer_than"] = s.seldomBelow; break;
    case JournalTestId::NewAccounts: break;
    case JournalTestId::OutsideYear: break;
    case JournalTestId::BelowThreshold:
      // The threshold and its lower limit are asked from the settings' own methods, so the range
      // is not worked out a second time here. The percentage is held in basis points, hundredths
      // of a percent: 250 stands for 2.5 percent.
      j["threshold"] = Money(s.Threshold());
      j["from"] = Money(s.ThresholdFloor());
      j["percent"] = RawNumber(PercentText(s.belowThresholdBasisPoints));
      break;
  }
  return j;
}

}  // namespace

// Adds to the object without clearing it: other members stay, and members with the same names are
// overwritten.
void AddAnalysisJson(Json& object, const AnalysisReport& report, const AnalysisSettings& settings) {
  const TrialBalance& tb = report.trialBalance;
  Json accounts = Json::array();
  for (const TrialBalanceRow& r : tb.rows) {
    // Worked out once for each account from its row, whereas the closing totals further down are
    // read from a field of their own.
    const DebitCredit closing = r.Closing();
    Json row = Json::object();
    row["account"] = Cp1250Text(r.account);
    row["name"] = Cp1250Text(r.name);
    row["opening_debit"] = Money(r.opening.debit);
    row["opening_credit"] = Money(r.opening.credit);
    row["debit"] = Money(r.turnover.debit);
    row["credit"] = Money(r.turnover.credit);
    row["closing_debit"] = Money(closing.debit);
    row["closing_credit"] = Money(closing.credit);
    accounts.push_back(std::move(row));
  }
  Json totals = Json::object();
  totals["opening_debit"] = Money(tb.totals.opening.debit);
  totals["opening_credit"] = Money(tb.totals.opening.credit);
  totals["debit"] = Money(tb.totals.turnover.debit);
  totals["credit"] = Money(tb.totals.turnover.credit);
  totals["closing_debit"] = Money(tb.totals.closing.debit);
  totals["closing_credit"] = Money(tb.totals.closing.credit);
  Json balance = Json::object();
  balance["accounts"] = std::move(accounts);
  balance["totals"] = std::move(totals);
  // These three members report only how many entries each list has; the entries themselves are not
  // written. The cast turns the unsigned size into a signed number like the other counts.
  balance["one_sided_items"] = static_cast<int64_t>(tb.oneSidedItems.size());
  balance["unknown_account_items"] = static_cast<int64_t>(tb.unknownAccountItems.size());
  balance["unbalanced_documents"] = static_cast<int64_t>(tb.unbalancedDocuments.size());
  balance["balanced"] = tb.Balanced();
  object["trial_balance"] = std::move(balance);

  object["summaries"] = SummariesJson(report);
  object["strata"] = StrataJson(report.strata);
  object["roll_forward"] = nullptr;  // AddPriorYearJson fills it in

  const BenfordResult& b = report.benford;
  Json benford = Json::object();
  benford["first_digit"] = BenfordJson(b.firstDigit);
  benford["first_two_digits"] = BenfordJson(b.firstTwoDigits);
  benford["second_digit"] = BenfordJson(b.secondDigit);
  Json lastCounts = Json::object();
  // Keys always have two digits so that the leading zero is kept: 7 gives '0' and '7', so "07",
  // and 42 gives "42". All 100 endings are written, including those that never occur.
  for (int d = 0; d < 100; ++d)
    lastCounts[std::string(1, static_cast<char>('0' + d / 10)) + static_cast<char>('0' + d % 10)] =
        b.lastTwoDigits.counts[static_cast<size_t>(d)];
  Json lastTwo = Json::object();
  lastTwo["counts"] = std::move(lastCounts);
  lastTwo["n"] = b.lastTwoDigits.n;
  // Null when no amounts were counted, the same rule as in BenfordJson.
  lastTwo["chi_square"] = b.lastTwoDigits.n > 0 ? Json(b.lastTwoDigits.chiSquare) : Json(nullptr);
  benford["last_two_digits"] = std::move(lastTwo);
  Json top = Json::array();
  for (const RepeatedValue& v : b.repeatedValues.top) {
    Json value = Json::object();
    value["amount"] = Money(v.amount);
    value["count"] = v.count;
    top.push_back(std::move(value));
  }
  Json repeated = Json::object();
  repeated["average_frequency"] =
      b.repeatedValues.averageFrequency ? Json(*b.repeatedValues.averageFrequency) : Json(nullptr);
  repeated["top"] = std::move(top);
  benford["repeated_values"] = std::move(repeated);
  object["benford"] = std::move(benford);

  const JournalTests& tests = report.tests;
  Json all = Json::object();
  // Every test id gets a member. Null means that the test did not run, while an object with count
  // 0 means that it ran and found nothing.
  for (JournalTestId id : kJournalTestIds) {
    const ItemList& list = JournalTestItems(tests, id);
    if (!list.ran) {
      all[JournalTestKey(id)] = nullptr;
      continue;
    }
    Json test = Json::object();
    test["count"] = list.count;
    test["total"] = Money(list.total);
    // Set before the switch below, because the OutsideYear case adds to this object.
    test["settings"] = SettingsJson(id, settings);
    // Adds what only some tests have. WeekendHoliday, AfterHours, LateRecorded, RoundAmounts and
    // Largest fall to the default and keep just count, total and settings.
    switch (id) {
      case JournalTestId::Duplicates: test["groups"] = tests.duplicates.groups; break;
      case JournalTestId::NumberGaps:
        test["gaps"] = static_cast<int64_t>(tests.numberGaps.gaps.size());
        test["missing_numbers"] = tests.numberGaps.missingNumbers;
        test["repeated_numbers"] = static_cast<int64_t>(tests.numberGaps.repeats.size());
        break;
      case JournalTestId::Reversals: test["missing_targets"] = tests.reversals.missingTargets; break;
      case JournalTestId::RarePairs: test["pairs"] = static_cast<int64_t>(tests.rarePairs.pairs.size()); break;
      // Code and name are both written as they stand, without the family rule and the nulls that
      // SummariesJson applies to the same rows.
      case JournalTestId::ByRecorder: {
        Json recorders = Json::array();
        for (const RecorderRow& r : tests.byRecorder.rows) {
          Json row = Json::object();
          row["code"] = Cp1250Text(r.code);
          row["name"] = Cp1250Text(r.name);
          row["items"] = r.items;
          row["total"] = Money(r.total);
          recorders.push_back(std::move(row));
        }
        test["recorders"] = std::move(recorders);
        break;
      }
      // Here "accounts" is a number, while under NewAccounts the same name holds a list of account
      // numbers.
      case JournalTestId::SeldomAccounts:
        test["accounts"] = static_cast<int64_t>(tests.seldomAccounts.accounts.size());
        break;
      case JournalTestId::NewAccounts: {
        Json accounts = Json::array();
        for (const std::string& a : tests.newAccounts.accounts) accounts.push_back(Cp1250Text(a));
        test["accounts"] = std::move(accounts);
        break;
      }
      case JournalTestId::OutsideYear:
        // SettingsJson leaves this test's object empty, since the limits are not a setting: the
        // first and last day come from the year held in the test's result.
        test["settings"]["from"] = IsoDay(tests.outsideYear.year.first);
        test["settings"]["to"] = IsoDay(tests.outsideYear.year.last);
        break;
      case JournalTestId::BelowThreshold: test["partners"] = tests.belowThreshold.groups; break;
      default: break;
    }
    all[JournalTestKey(id)] = std::move(test);
  }
  object["tests"] = std::move(all);
}

// Writes two members from one comparison. Calling it before AddAnalysisJson would lose the
// roll-forward, which that function sets to null. When it is not called, roll_forward stays null
// but prior_comparison is missing altogether.
void AddPriorYearJson(Json& object, const PriorYearComparison& cmp) {
  // Shared by the account rows and the totals, which are a PriorYearRow too. Account and name are
  // added outside it, as the totals row shows neither.
  auto amounts = [](Json& j, const PriorYearRow& r) {
    j["current_balance"] = Money(r.currentBalance);
    j["prior_balance"] = Money(r.priorBalance);
    j["change"] = Money(r.Change());
    j["opening_difference"] = Money(r.OpeningDifference());
  };
  Json accounts = Json::array();
  for (const PriorYearRow& r : cmp.rows) {
    Json row = Json::object();
    row["account"] = Cp1250Text(r.account);
    row["name"] = Cp1250Text(r.name);
    amounts(row, r);
    accounts.push_back(std::move(row));
  }
  Json totals = Json::object();
  amounts(totals, cmp.totals);
  Json j = Json::object();
  j["prior_tax_number"] = Cp1250Text(cmp.priorTaxNumber);
  j["accounts"] = std::move(accounts);
  j["totals"] = std::move(totals);
  object["prior_comparison"] = std::move(j);

  // Derived from the same comparison as the member above, so both describe the same pair of years.
  const RollForward rf = RollForwardOf(cmp);
  Json differences = Json::array();
  for (const RollForwardRow& r : rf.differences) {
    Json row = Json::object();
    row["account"] = Cp1250Text(r.account);
    row["prior_closing"] = Money(r.priorClosing);
    row["opening"] = Money(r.opening);
    row["difference"] = Money(r.Difference());
    differences.push_back(std::move(row));
  }
  // Makes a plain list of account numbers, in the order given; an empty input gives an empty list,
  // not null.
  auto numbers = [](const std::vector<std::string>& list) {
    Json a = Json::array();
    for (const std::string& s : list) a.push_back(Cp1250Text(s));
    return a;
  };
  Json roll = Json::object();
  roll["differences"] = std::move(differences);
  roll["only_prior"] = numbers(rf.onlyPrior);
  roll["only_current"] = numbers(rf.onlyCurrent);
  roll["total_difference"] = Money(rf.totalDifference);
  roll["balanced"] = rf.Balanced();
  object["roll_forward"] = std::move(roll);
}

// Writes one account's ledger under a fixed name, so a second call on the same object replaces the
// first ledger. The lines keep the ledger's order, which matters because each one carries its own
// balance.
void AddAccountLedgerJson(Json& object, const AccountLedger& ledger) {
  Json lines = Json::array();
  for (const AccountLedgerLine& l : ledger.lines) {
    Json line = Json::object();
    line["position"] = l.position;
    // The check must come before IsoDay, which would otherwise format the marker as if it were a
    // date.
    line["date"] = l.day != kNoDay ? Json(IsoDay(l.day)) : Json(nullptr);
    line["document"] = Cp1250Text(l.documentNumber);
    line["contra_account"] = Cp1250Text(l.contraAccount);
    line["debit"] = Money(l.debit);
    line["credit"] = Money(l.credit);
    line["balance"] = Money(l.balance);
    lines.push_back(std::move(line));
  }
  Json j = Json::object();
  j["account"] = Cp1250Text(ledger.account);
  j["name"] = Cp1250Text(ledger.name);
  j["lines"] = std::move(lines);
  j["debit"] = Money(ledger.totals.debit);
  j["credit"] = Money(ledger.totals.credit);
  // The balance of the ledger as a whole, taken from its own method and not from the last line, so
  // it is also present when there are no lines.
  j["balance"] = Money(ledger.Balance());
  object["account_ledger"] = std::move(j);
}

}  // namespace varno::cli
