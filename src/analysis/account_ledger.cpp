/*
 * Builds the ledger of one account in three passes. A walk over the items keeps those that name
 * the account on either side and resolves their document, contra account and partner. The lines
 * are then sorted, and only after that does the last pass add up the totals and the running
 * balance, since each balance depends on the lines before it.
 */
#include "analysis/account_ledger.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/progress.h"
#include "common/codepage.h"

namespace varno::analysis {

AccountLedger BuildAccountLedger(const LedgerView& view, int32_t kod, Feedback& feedback) {
  AccountLedger ledger;
  ledger.kod = kod;
  ledger.account = view.AccountNumber(kod);
  const int a = view.AccountIndex(kod);
  // A code without an account row leaves the name empty, but its items are still collected.
  if (a >= 0) ledger.name = view.Accounts()[static_cast<size_t>(a)].name;

  const MemTable& t = view.Items();
  const auto& f = view.F();
  std::unordered_map<int32_t, std::string> partners;
  const int32_t n = view.ItemCount();
  AnalysisWait wait(feedback, W("A számlakarton elkészítése"), StepsOf(n));
  DocumentCursor documents(view);
  ItemSteps steps(feedback);
  feedback.CheckCancel();
  for (int32_t p = 0; p < n; ++p) {
    steps.Tick();
    const int row = view.RowAt(p);
    const bool onDebit = !view.SideMissing(row, f.tartozik) && t.GetInteger(row, f.tartozik) == kod;
    const bool onCredit = !view.SideMissing(row, f.kovetel) && t.GetInteger(row, f.kovetel) == kod;
    if (!onDebit && !onCredit) continue;
    AccountLedgerLine line;
    line.position = p;
    const Amount amount = view.ItemAmount(row);
    if (onDebit) line.debit = amount;
    if (onCredit) line.credit = amount;
    // An item with the account on both sides stays one line: it carries debit and credit, names
    // the account itself as contra account, and leaves the balance unchanged.
    const int contraField = onDebit ? f.kovetel : f.tartozik;
    if (!view.SideMissing(row, contraField)) line.contraAccount = view.AccountNumber(t.GetInteger(row, contraField));
    if (const DocumentInfo* doc = documents.At(p)) {
      line.day = doc->day;
      line.opening = doc->opening;
      line.documentNumber = std::string(view.DocumentNumber(*doc));
    }
    line.text = std::string(t.GetString(row, f.szoveg));
    if (!t.IsNull(row, f.partner)) {
      const int32_t pk = t.GetInteger(row, f.partner);
      auto it = partners.find(pk);
      if (it == partners.end()) it = partners.emplace(pk, view.PartnerName(pk)).first;
      line.partner = it->second;
    }
    ledger.lines.push_back(std::move(line));
  }
  steps.Finish();

  // Position breaks ties within a day, so the order is fully determined.
  std::stable_sort(ledger.lines.begin(), ledger.lines.end(), [](const AccountLedgerLine& x, const AccountLedgerLine& y) {
    if (x.opening != y.opening) return x.opening;
    const bool xd = x.day != kNoDay, yd = y.day != kNoDay;
    if (xd != yd) return xd;
    if (x.day != y.day) return x.day < y.day;
    return x.position < y.position;
  });
  // A debit of 100 followed by a credit of 30 gives the balances 100 and 70.
  Amount balance = 0;
  for (auto& line : ledger.lines) {
    AddAmount(ledger.totals.debit, line.debit);
    AddAmount(ledger.totals.credit, line.credit);
    AddAmount(balance, line.debit);
    balance = SubAmount(balance, line.credit);
    line.balance = balance;
  }
  return ledger;
}

}  // namespace varno::analysis
