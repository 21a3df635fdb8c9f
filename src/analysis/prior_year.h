#pragma once
// Prior-year comparison: the trial balances of two documents of the same company
// side by side, matched by account number, with the change per account; and the
// roll-forward, this year's opening balances against last year's closing ones.
#include <string>
#include <string_view>
#include <vector>

#include "analysis/amount.h"
#include "analysis/trial_balance.h"

namespace varno::analysis {

struct PriorYearRow {
  std::string account;        // number as shown
  std::string name;           // this year's name, or last year's when the account is new
  bool inCurrent = false, inPrior = false;
  Amount currentBalance = 0;  // closing balance, debit minus credit
  Amount priorBalance = 0;
  Amount currentOpening = 0;  // this year's opening balance, debit minus credit
  DebitCredit currentTurnover, priorTurnover;  // without the opening items
  Amount Change() const { return SubAmount(currentBalance, priorBalance); }
  // This year's opening balance against last year's closing balance.
  Amount OpeningDifference() const { return SubAmount(currentOpening, priorBalance); }
};

struct PriorYearComparison {
  std::string currentTaxNumber, priorTaxNumber;  // Windows-1250
  std::vector<PriorYearRow> rows;                // by account number
  PriorYearRow totals;                           // sums of the amounts
};

// True when two tax numbers name the same taxpayer: their first eight digits (the
// core number) agree; the VAT code and the county code may change over the years.
// Tax numbers with fewer than eight digits must be equal as written.
bool SameTaxpayer(std::string_view taxNumberA, std::string_view taxNumberB);

// Compares this year's trial balance with last year's. Returns false, with the
// Hungarian refusal (Windows-1250) in `refusal`, when the tax numbers do not name
// the same company.
bool ComparePriorYear(const TrialBalance& current, std::string_view currentTaxNumber, const TrialBalance& prior,
                      std::string_view priorTaxNumber, PriorYearComparison& out, std::string& refusal);

// The balance-sheet accounts: classes 1 to 4 of the chart of accounts, by the
// first digit of the number as shown.
bool IsBalanceSheetAccount(std::string_view account);

struct RollForwardRow {
  std::string account, name;
  Amount priorClosing = 0;  // debit minus credit
  Amount opening = 0;       // of the opening journals, debit minus credit
  Amount Difference() const { return SubAmount(opening, priorClosing); }
};

struct RollForward {
  // The balance-sheet accounts whose opening balance differs from last year's
  // closing balance (an account of one year only has 0 in the other), by number.
  std::vector<RollForwardRow> differences;
  // The balance-sheet accounts of one of the two trial balances only.
  std::vector<std::string> onlyPrior, onlyCurrent;
  Amount totalDifference = 0;
  bool Balanced() const { return differences.empty(); }
};

RollForward RollForwardOf(const PriorYearComparison& comparison);

// The roll-forward's integrity line (Windows-1250): "A nyitó egyenlegek egyeznek
// az előző év záró egyenlegeivel", or how many accounts differ.
std::string RollForwardText(const RollForward& r);

}  // namespace varno::analysis
