/*
 * Matches two trial balances by account number and derives the roll-forward from the result.
 * ComparePriorYear checks the tax numbers first, then gathers both years in a map keyed by number,
 * whose order becomes the order of the rows. RollForwardOf reads those rows and RollForwardText
 * puts its outcome into one sentence. Balances are signed, debit minus credit.
 */
#include "analysis/prior_year.h"

#include <map>

#include "common/codepage.h"
#include "common/textutil.h"

namespace varno::analysis {
namespace {

std::string DigitsOf(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

Amount Signed(const DebitCredit& dc) { return SubAmount(dc.debit, dc.credit); }

}  // namespace

bool SameTaxpayer(std::string_view a, std::string_view b) {
  const std::string da = DigitsOf(a), db = DigitsOf(b);
  // Eight digits on both sides are needed: 12345678-2-41 and 12345678-1-13 agree on 12345678. If
  // either is shorter, the texts themselves are compared without their surrounding blanks.
  if (da.size() >= 8 && db.size() >= 8) return da.compare(0, 8, db, 0, 8) == 0;
  return TrimBlanks(a) == TrimBlanks(b);
}

bool ComparePriorYear(const TrialBalance& current, std::string_view currentTaxNumber, const TrialBalance& prior,
                      std::string_view priorTaxNumber, PriorYearComparison& out, std::string& refusal) {
  out = PriorYearComparison{};
  if (!SameTaxpayer(currentTaxNumber, priorTaxNumber)) {
    refusal = W("Az előző évi dokumentum más cég adatait tartalmazza (adószám: ") + std::string(priorTaxNumber) +
              W(", a vizsgált dokumentumban: ") + std::string(currentTaxNumber) +
              W("), ezért az összehasonlítás nem készíthető el.");
    return false;
  }
  out.currentTaxNumber = std::string(currentTaxNumber);
  out.priorTaxNumber = std::string(priorTaxNumber);

  std::map<std::string, PriorYearRow> byNumber;
  for (const auto& r : current.rows) {
    PriorYearRow& row = byNumber[r.account];
    row.account = r.account;
    // The first row of an account gives the name; a later row with the same number adds its
    // amounts and replaces the name only while it is empty.
    if (!row.inCurrent || row.name.empty()) row.name = r.name;
    row.inCurrent = true;
    AddAmount(row.currentBalance, Signed(r.Closing()));
    AddAmount(row.currentOpening, Signed(r.opening));
    row.currentTurnover.Add(r.turnover);
  }
  for (const auto& r : prior.rows) {
    PriorYearRow& row = byNumber[r.account];
    row.account = r.account;
    // Last year's name fills in only where this year gave none.
    if (row.name.empty()) row.name = r.name;
    row.inPrior = true;
    AddAmount(row.priorBalance, Signed(r.Closing()));
    row.priorTurnover.Add(r.turnover);
  }
  for (auto& [number, row] : byNumber) {
    AddAmount(out.totals.currentBalance, row.currentBalance);
    AddAmount(out.totals.priorBalance, row.priorBalance);
    AddAmount(out.totals.currentOpening, row.currentOpening);
    out.totals.currentTurnover.Add(row.currentTurnover);
    out.totals.priorTurnover.Add(row.priorTurnover);
    // The row is moved away, so its amounts must be in the totals before this.
    out.rows.push_back(std::move(row));
  }
  return true;
}

bool IsBalanceSheetAccount(std::string_view account) { return !account.empty() && account[0] >= '1' && account[0] <= '4'; }

RollForward RollForwardOf(const PriorYearComparison& comparison) {
  RollForward r;
  for (const PriorYearRow& row : comparison.rows) {
    if (!IsBalanceSheetAccount(row.account)) continue;
    if (!row.inCurrent) r.onlyPrior.push_back(row.account);
    if (!row.inPrior) r.onlyCurrent.push_back(row.account);
    RollForwardRow line{row.account, row.name, row.priorBalance, row.currentOpening};
    // An account of one year with a zero balance is still listed in onlyPrior or onlyCurrent, but
    // makes no difference line.
    if (line.Difference() == 0) continue;
    r.totalDifference += line.Difference();
    r.differences.push_back(std::move(line));
  }
  return r;
}

std::string RollForwardText(const RollForward& r) {
  if (r.Balanced()) return W("A nyitó egyenlegek egyeznek az előző év záró egyenlegeivel");
  return std::to_string(r.differences.size()) + W(" számla nyitó egyenlege eltér az előző év záró egyenlegétől");
}

}  // namespace varno::analysis
