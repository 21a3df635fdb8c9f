#pragma once
// The results of `varno analyze` as members of the open JSON object.
#include "analysis/account_ledger.h"
#include "analysis/analyses.h"
#include "analysis/prior_year.h"
#include "cli/json_writer.h"

namespace varno::cli {

// "trial_balance", "benford" and "tests".
void WriteAnalysisJson(JsonWriter& json, const analysis::AnalysisReport& report,
                       const analysis::AnalysisSettings& settings);
// "prior_comparison".
void WritePriorYearJson(JsonWriter& json, const analysis::PriorYearComparison& comparison);
// "account_ledger".
void WriteAccountLedgerJson(JsonWriter& json, const analysis::AccountLedger& ledger);

}  // namespace varno::cli
