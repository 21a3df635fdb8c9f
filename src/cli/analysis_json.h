#pragma once
// The results of `varno analyze` as members of a JSON object.
#include "analysis/account_ledger.h"
#include "analysis/analyses.h"
#include "analysis/prior_year.h"
#include "cli/json_output.h"

namespace varno::cli {

// "trial_balance", "summaries", "strata", "roll_forward" (null), "benford" and "tests".
void AddAnalysisJson(Json& object, const analysis::AnalysisReport& report, const analysis::AnalysisSettings& settings);
// "prior_comparison", and "roll_forward" in its place.
void AddPriorYearJson(Json& object, const analysis::PriorYearComparison& comparison);
// "account_ledger".
void AddAccountLedgerJson(Json& object, const analysis::AccountLedger& ledger);

}  // namespace varno::cli
