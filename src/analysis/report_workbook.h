#pragma once
// The report workbook of the analyses (.xlsx): a summary sheet, one sheet per
// analysis, and native charts of the Benford tests and of the monthly turnover.
#include <string>

#include "analysis/account_ledger.h"
#include "analysis/analyses.h"
#include "analysis/prior_year.h"
#include "common/safe_file.h"
#include "varnoxml/document.h"

namespace varno::analysis {

// What the summary sheet says about the document (Windows-1250 texts).
struct ReportHeader {
  std::string fileName;
  std::string company;
  std::string taxNumber;
  std::string schemaVersion;
  std::string yearStart, yearEnd;  // the business year as the document gives it
  std::string priorFileName;       // with a prior-year comparison
};

// The summary's lines of a loaded document (without a prior one).
ReportHeader ReportHeaderOf(const LoadedDocument& document);

struct ReportContent {
  const LedgerView& view;
  const AnalysisSettings& settings;
  const AnalysisReport& report;
  ReportHeader header;
  const AccountLedger* accountLedger = nullptr;  // adds the "Számlakarton" sheet
  const PriorYearComparison* prior = nullptr;    // adds the "Előző év" sheet
};

// Sheet names (Windows-1250), in the order of the workbook; the test sheets come
// from JournalTestSheetName.
std::string SummarySheetName();        // "Összesítő"
std::string TrialBalanceSheetName();   // "Főkönyvi kivonat"
std::string MonthlySheetName();        // "Havi forgalom"
std::string BenfordSheetName();        // "Benford"
std::string AccountLedgerSheetName();  // "Számlakarton"
std::string PriorYearSheetName();      // "Előző év"
std::string RollForwardSheetName();    // "Nyitó egyenlegek"
std::string StrataSheetName();         // "Értéksávok"
std::string LastTwoDigitsSheetName();  // "Utolsó két számjegy"
std::string RepeatedValuesSheetName(); // "Ismétlődő összegek"
// The summaries' sheets: "Számlaosztályok", "Partnerek", "Hónapok", "Naplók",
// "ÁFA-kulcsok" (the recorders' is JournalTestSheetName(ByRecorder)).

// Writes the workbook at `target`. It appears there only when it was
// written whole: a failure throws FileError naming the path, keeps the file that
// was there and leaves nothing behind; so does a cancel (Cancelled). A step of
// its own, with the wait window "Az elemzések munkafüzetének írása".
void WriteAnalysisWorkbook(const WriteTarget& target, const ReportContent& content, Feedback& feedback);

}  // namespace varno::analysis
