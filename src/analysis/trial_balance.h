#pragma once
// Trial balance (főkönyvi kivonat) from the ledger items: per account the opening
// items, the turnover and the closing balance, optionally the turnover per period,
// subtotals per account class, grand totals, the monthly turnover, and the
// integrity lines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/amount.h"
#include "analysis/ledger_view.h"

namespace varno::analysis {


// The opening journals are the view's (LedgerView).
struct TrialBalanceSettings {
  bool perPeriod = false;  // one turnover column pair per period
};

struct DebitCredit {
  Amount debit = 0;
  Amount credit = 0;
  void Add(const DebitCredit& o) {
    AddAmount(debit, o.debit);
    AddAmount(credit, o.credit);
  }
};

// The balance of debit minus credit, on its side: only one of the two is non-zero.
DebitCredit BalanceOf(Amount debitMinusCredit);

struct TrialBalanceRow {
  std::string account;          // number as shown (Windows-1250)
  std::string name;             // empty for an account the accounts table lacks
  int32_t kod = 0;              // the code the items use
  bool inAccountsTable = false;
  DebitCredit opening;          // items of the opening journals
  DebitCredit turnover;         // the other items
  std::vector<DebitCredit> perPeriod;  // when asked for: one per TrialBalance::periods
  int64_t items = 0;            // items that post to the account (either side)

  DebitCredit Cumulated() const;
  DebitCredit Closing() const;
};

// Sums of rows: the six amounts of a subtotal or total line.
struct TrialBalanceSum {
  DebitCredit opening, turnover, closing;
  std::vector<DebitCredit> perPeriod;
  DebitCredit Cumulated() const;
  void Add(const TrialBalanceRow& row);
};

struct AccountClassSubtotal {
  std::string accountClass;  // the first digit of the account number; "" for numbers without one
  TrialBalanceSum sum;
  int64_t items = 0;         // items that post to an account of the class (either side, an item once)
};

struct PeriodColumn {
  int32_t kod = 0;
  bool none = false;  // the column of documents without a period (or with one the table lacks)
  std::string name;
};

struct MonthTurnover {
  int32_t month = 0;  // MonthKey: year * 12 + month - 1
  DebitCredit turnover;
  int64_t items = 0;
};

struct UnbalancedDocument {
  int32_t bizid = 0;
  std::string number;          // BIZSZAM; empty when the document is missing
  Amount debit = 0, credit = 0;
  int32_t firstPosition = 0;   // its items are the positions firstPosition .. endPosition - 1
  int32_t endPosition = 0;
};

struct TrialBalance {
  std::vector<TrialBalanceRow> rows;  // by account number text, then code
  std::vector<AccountClassSubtotal> classes;  // in the order of the rows
  TrialBalanceSum totals;
  std::vector<PeriodColumn> periods;  // when per-period turnover was asked for
  // Turnover per calendar month of the document date, without the opening items;
  // items without a document date are left out.
  std::vector<MonthTurnover> months;

  // Integrity.
  std::vector<int32_t> oneSidedItems;       // a side names no account
  std::vector<int32_t> unknownAccountItems; // a side names an account the table lacks
  std::vector<UnbalancedDocument> unbalancedDocuments;  // debit and credit do not net to zero
  bool Balanced() const;  // cumulated debit equals cumulated credit
};

// Builds the trial balance item by item (items in position order).
class TrialBalanceBuilder {
 public:
  TrialBalanceBuilder(const LedgerView& view, const TrialBalanceSettings& settings);
  ~TrialBalanceBuilder();
  void Visit(const ItemContext& item);
  TrialBalance Finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The trial balance alone (e.g. of last year's document): a step of its own,
// with the wait window "A főkönyvi kivonat elkészítése"; one walk over the items.
TrialBalance ComputeTrialBalance(const LedgerView& view, const TrialBalanceSettings& settings, Feedback& feedback);

}  // namespace varno::analysis
