/*
 * Sums the ledger's items into a trial balance in one walk: an item adds its amount to the rows of
 * its debit and credit accounts and, in the same step, feeds the period columns, the month sums
 * and the run of its document. The items must come in position order, because a document is closed
 * when the next one begins. Finish closes the last document, sorts the rows and derives the
 * subtotals and totals from them. It moves the result out, so it is called once, after the last
 * Visit.
 */
#include "analysis/trial_balance.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "analysis/calendar.h"
#include "analysis/progress.h"
#include "common/codepage.h"

namespace varno::analysis {

// Zero takes the credit branch and leaves both sides zero. For example, -300 gives debit 0 and
// credit 300.
DebitCredit BalanceOf(Amount debitMinusCredit) {
  DebitCredit b;
  if (debitMinusCredit > 0)
    b.debit = debitMinusCredit;
  else
    b.credit = SubAmount(0, debitMinusCredit);
  return b;
}

DebitCredit TrialBalanceRow::Cumulated() const {
  DebitCredit c = opening;
  c.Add(turnover);
  return c;
}

// Nets the cumulated sides into one: opening debit 100 with turnover debit 50 and credit 200
// cumulates to 150 and 200, which closes as credit 50.
DebitCredit TrialBalanceRow::Closing() const {
  const DebitCredit c = Cumulated();
  return BalanceOf(SubAmount(c.debit, c.credit));
}

DebitCredit TrialBalanceSum::Cumulated() const {
  DebitCredit c = opening;
  c.Add(turnover);
  return c;
}

void TrialBalanceSum::Add(const TrialBalanceRow& row) {
  opening.Add(row.opening);
  turnover.Add(row.turnover);
  // Each row is netted before it is summed, so a subtotal may show closing amounts on both sides:
  // closings of debit 50 and credit 30 stay 50 and 30, not debit 20.
  closing.Add(row.Closing());
  if (perPeriod.size() < row.perPeriod.size()) perPeriod.resize(row.perPeriod.size());
  for (size_t i = 0; i < row.perPeriod.size(); ++i) perPeriod[i].Add(row.perPeriod[i]);
}

bool TrialBalance::Balanced() const {
  const DebitCredit c = totals.Cumulated();
  return c.debit == c.credit;
}

namespace {

// The subtotal of an account number: its first digit, 10 for numbers without one.
size_t ClassIndex(const std::string& account) {
  const char ch = account.empty() ? '\0' : account[0];
  return ch >= '0' && ch <= '9' ? static_cast<size_t>(ch - '0') : 10;
}

}  // namespace

struct TrialBalanceBuilder::State {
  // Held by reference: the view must outlive the builder.
  const LedgerView& view;
  TrialBalanceSettings settings;
  TrialBalance tb;
  // One row per account of the table, then one per code the items use that the
  // table lacks.
  std::vector<TrialBalanceRow> rows;
  // Holds indexes into rows, not pointers, because appending a row may move the others.
  std::unordered_map<int32_t, int> unknownRow;
  // Period columns: the periods table in code order, then one for the rest.
  std::unordered_map<int32_t, int> periodColumn;
  int noneColumn = -1;
  std::map<int32_t, MonthTurnover> months;
  // Counted apart from the rows' items: an item that posts to two accounts of one class counts in
  // both rows but once here.
  std::array<int64_t, 11> classItems{};
  // The day and month last used, which spare the map lookup while the day stays the same. The
  // pointer stays valid as months grows, since std::map does not move its elements.
  int32_t lastDay = kNoDay;
  MonthTurnover* month = nullptr;
  // The document being summed: the items of one BIZID are consecutive positions.
  bool runOpen = false, runNull = false, runOneSided = false;
  int32_t runBizid = 0, runStart = 0;
  int runDocRow = -1;
  Amount runDebit = 0, runCredit = 0;

  State(const LedgerView& v, const TrialBalanceSettings& s) : view(v), settings(s) {
    rows.reserve(view.Accounts().size());
    // The rows keep the order of view.Accounts(), because RowOf uses AccountIndex as an index into
    // them.
    for (const AccountInfo& a : view.Accounts()) {
      TrialBalanceRow r;
      r.account = a.number;
      r.name = a.name;
      r.kod = a.kod;
      r.inAccountsTable = true;
      rows.push_back(std::move(r));
    }
    if (settings.perPeriod) {
      for (const auto& [kod, name] : view.Periods()) {
        // The column's index is the number of columns so far; a code that comes again keeps its
        // first column.
        if (periodColumn.emplace(kod, static_cast<int>(tb.periods.size())).second)
          tb.periods.push_back(PeriodColumn{kod, false, name});
      }
    }
  }

  // The reference holds only until the next call, which may append a row and move the others;
  // Visit is done with the debit row before it asks for the credit row. The flag is set but not
  // cleared, so both sides of an item can share it.
  TrialBalanceRow& RowOf(int32_t kod, bool& unknown) {
    const int i = view.AccountIndex(kod);
    if (i >= 0) return rows[static_cast<size_t>(i)];
    unknown = true;
    auto [it, added] = unknownRow.emplace(kod, static_cast<int>(rows.size()));
    if (added) {
      TrialBalanceRow r;
      r.account = std::to_string(kod);
      r.kod = kod;
      rows.push_back(std::move(r));
    }
    return rows[static_cast<size_t>(it->second)];
  }

  int ColumnOf(const DocumentInfo* doc) {
    if (doc != nullptr && doc->hasPeriod) {
      const auto it = periodColumn.find(doc->period);
      if (it != periodColumn.end()) return it->second;
    }
    // This column is added at its first use, so it stands after the table's periods and is absent
    // when nothing needs it.
    if (noneColumn < 0) {
      noneColumn = static_cast<int>(tb.periods.size());
      tb.periods.push_back(PeriodColumn{0, true, {}});
    }
    return noneColumn;
  }

  static void PostPeriod(TrialBalanceRow& r, int column, Amount debit, Amount credit) {
    if (r.perPeriod.size() <= static_cast<size_t>(column)) r.perPeriod.resize(static_cast<size_t>(column) + 1);
    AddAmount(r.perPeriod[static_cast<size_t>(column)].debit, debit);
    AddAmount(r.perPeriod[static_cast<size_t>(column)].credit, credit);
  }

  void CloseRun(int32_t end) {
    // An item with both sides adds the same amount to each, so only a document with a one-sided
    // item can differ. Items of 100 on both sides and 40 on debit alone give 140 against 100.
    if (runOpen && runOneSided && runDebit != runCredit) {
      UnbalancedDocument u;
      u.bizid = runBizid;
      if (runDocRow >= 0) u.number = std::string(view.DocumentNumber(view.DocumentAt(runDocRow)));
      u.debit = runDebit;
      u.credit = runCredit;
      u.firstPosition = runStart;
      u.endPosition = end;
      tb.unbalancedDocuments.push_back(std::move(u));
    }
    runOpen = false;
  }

  void Visit(const ItemContext& c) {
    const MemTable& t = view.Items();
    const auto& f = view.F();
    const int row = c.row;
    const Amount amount = c.amount;
    const DocumentInfo* doc = c.doc;
    const bool opening = doc != nullptr && doc->opening;

    const bool isNull = t.IsNull(row, f.bizid);
    const int32_t bizid = t.GetInteger(row, f.bizid);
    // Null is compared apart from the value, so items without a BIZID form a run of their own.
    if (!runOpen || isNull != runNull || bizid != runBizid) {
      CloseRun(c.position);
      runOpen = true;
      runNull = isNull;
      runBizid = bizid;
      runStart = c.position;
      runDocRow = doc != nullptr ? doc->row : -1;
      runDebit = runCredit = 0;
      runOneSided = false;
    }

    const bool debitMissing = c.debitMissing;
    const bool creditMissing = c.creditMissing;
    if (debitMissing || creditMissing) {
      tb.oneSidedItems.push_back(c.position);
      runOneSided = true;
    }
    bool unknown = false;
    const int column = settings.perPeriod ? ColumnOf(doc) : -1;
    const int32_t debitKod = c.debit;
    const int32_t creditKod = c.credit;
    // Matches no class, so the credit side is counted when the debit side is missing.
    size_t debitClass = SIZE_MAX;
    if (!debitMissing) {
      TrialBalanceRow& r = RowOf(debitKod, unknown);
      AddAmount(opening ? r.opening.debit : r.turnover.debit, amount);
      if (column >= 0 && !opening) PostPeriod(r, column, amount, 0);
      ++r.items;
      AddAmount(runDebit, amount);
      debitClass = ClassIndex(r.account);
      ++classItems[debitClass];
    }
    if (!creditMissing) {
      TrialBalanceRow& r = RowOf(creditKod, unknown);
      AddAmount(opening ? r.opening.credit : r.turnover.credit, amount);
      if (column >= 0 && !opening) PostPeriod(r, column, 0, amount);
      // An item with the same account on both sides counts once in its row.
      if (debitMissing || creditKod != debitKod) ++r.items;
      AddAmount(runCredit, amount);
      if (const size_t k = ClassIndex(r.account); k != debitClass) ++classItems[k];
    }
    if (unknown) tb.unknownAccountItems.push_back(c.position);

    if (!opening && doc != nullptr && doc->day != kNoDay) {
      if (doc->day != lastDay) {
        month = &months[MonthKey(doc->day)];
        lastDay = doc->day;
      }
      if (!debitMissing) AddAmount(month->turnover.debit, amount);
      if (!creditMissing) AddAmount(month->turnover.credit, amount);
      ++month->items;
    }
  }

  TrialBalance Finish() {
    // No later item closes the last document, so it ends at the item count.
    CloseRun(view.ItemCount());
    for (auto& [key, m] : months) {
      m.month = key;
      tb.months.push_back(m);
    }
    // Every row gets a column for every period, so that grids are rectangular.
    if (settings.perPeriod)
      for (auto& r : rows) r.perPeriod.resize(tb.periods.size());

    // Sorting ends the link between indexes and rows, so RowOf must not be called after this.
    // Numbers compare as text: "1000" comes before "311".
    std::stable_sort(rows.begin(), rows.end(), [](const TrialBalanceRow& a, const TrialBalanceRow& b) {
      if (a.account != b.account) return a.account < b.account;
      if (a.inAccountsTable != b.inAccountsTable) return a.inAccountsTable;
      return a.kod < b.kod;
    });
    tb.rows = std::move(rows);

    // Subtotals per class: the digits in order, then the numbers without one.
    std::array<TrialBalanceSum, 11> classSums;
    std::array<bool, 11> used{};
    for (const auto& r : tb.rows) {
      const size_t k = ClassIndex(r.account);
      classSums[k].Add(r);
      used[k] = true;
      tb.totals.Add(r);
    }
    for (size_t k = 0; k < classSums.size(); ++k) {
      // A class appears when it has a row, even if no item posts to its accounts.
      if (!used[k]) continue;
      AccountClassSubtotal sub;
      if (k < 10) sub.accountClass = std::string(1, static_cast<char>('0' + k));
      sub.sum = std::move(classSums[k]);
      sub.items = classItems[k];
      tb.classes.push_back(std::move(sub));
    }
    // Without rows nothing has sized the totals, so they get their columns here.
    if (settings.perPeriod) tb.totals.perPeriod.resize(tb.periods.size());
    return std::move(tb);
  }
};

TrialBalanceBuilder::TrialBalanceBuilder(const LedgerView& view, const TrialBalanceSettings& settings)
    : s_(std::make_unique<State>(view, settings)) {}
TrialBalanceBuilder::~TrialBalanceBuilder() = default;
void TrialBalanceBuilder::Visit(const ItemContext& item) { s_->Visit(item); }
TrialBalance TrialBalanceBuilder::Finish() { return s_->Finish(); }

TrialBalance ComputeTrialBalance(const LedgerView& view, const TrialBalanceSettings& settings, Feedback& feedback) {
  AnalysisWait wait(feedback, W("A főkönyvi kivonat elkészítése"), StepsOf(view.ItemCount()));
  TrialBalanceBuilder builder(view, settings);
  ForEachItem(view, feedback, [&](const ItemContext& c) { builder.Visit(c); });
  return builder.Finish();
}

}  // namespace varno::analysis
