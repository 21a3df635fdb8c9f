#pragma once
// Account ledger (számlakarton): the items of one account in date order with the
// contra account, the partner, the amount on its side and the running balance.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/amount.h"
#include "analysis/ledger_view.h"
#include "analysis/trial_balance.h"

namespace varno::analysis {


struct AccountLedgerLine {
  int32_t position = 0;       // the item
  int32_t day = kNoDay;       // document date
  bool opening = false;       // an item of an opening journal
  std::string documentNumber; // Windows-1250 texts
  std::string text;
  std::string contraAccount;  // the other side's account number; empty when it names none
  std::string partner;        // partner name
  Amount debit = 0, credit = 0;
  Amount balance = 0;         // running: debits minus credits up to this line
};

struct AccountLedger {
  int32_t kod = 0;
  std::string account, name;
  // Opening items first, then by document date (items without one last), then
  // in item order.
  std::vector<AccountLedgerLine> lines;
  DebitCredit totals;
  Amount Balance() const { return lines.empty() ? 0 : lines.back().balance; }
};

// The ledger of the account whose code the items use (TrialBalanceRow::kod): a
// step of its own, with the wait window "A számlakarton elkészítése"; one walk
// over the items.
AccountLedger BuildAccountLedger(const LedgerView& view, int32_t kod, Feedback& feedback);

}  // namespace varno::analysis
