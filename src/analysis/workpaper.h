#pragma once
// The sampling workpaper (.xlsx): the sheet "Mintavétel" with every parameter of
// the sample, and the sheet "Minta" with one row per selected item, in which the
// auditor fills in the audited values with a spreadsheet program. Evaluation
// reads it back (ReadWorkpaper) after LibreOffice or Excel saved it.
//
// Every row of "Mintavétel" and "Minta" carries a check code (a CRC-32 of what
// the row says; a "Minta" row's code also covers the codes of "Mintavétel"), so
// a changed parameter, a changed or added item row and a removed one are found
// and named by their row. The codes guard against slips, not against forgery.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/report_workbook.h"
#include "analysis/sampling.h"
#include "common/feedback.h"
#include "common/memtable.h"

namespace varno::analysis {

std::string WorkpaperParametersSheetName();  // "Mintavétel"
std::string WorkpaperSampleSheetName();      // "Minta"

struct WorkpaperContent {
  // The flat item table: its visible columns describe each selected item. Its
  // physical row p is the item at position p of the item table (ledger_view.h),
  // as the join builds it, whatever order a record browser set on it since.
  const MemTable& flatItems;
  const Population& population;
  const PopulationFilters& filters;
  const SamplePlan& plan;
  const Sample& sample;
  ReportHeader header;     // the document
  std::string selectedAt;  // when the sample was selected, as shown ("2024.05.31 10:20:30")
};

// Writes the workpaper at `path`; it appears there only when it was written
// whole (FileError naming the path otherwise; the old file is kept; so on a
// cancel, Cancelled). A step of its own, with the wait window "A mintavételi
// munkafüzet írása".
void WriteWorkpaper(const WriteTarget& target, const WorkpaperContent& content, Feedback& feedback);

// One row of "Minta" as the auditor left it.
struct WorkpaperItem {
  int sheetRow = 0;        // 1-based, as the sheet shows it
  int64_t number = 0;      // 1-based number in the sample
  int64_t row = 0;         // 0-based position in the population
  BookValue bookValue = 0;
  int32_t hits = 0;
  bool key = false;
  Amount audited = 0;
};

// What evaluation needs of a workpaper.
struct Workpaper {
  SelectionMethod method = SelectionMethod::Mus;
  Likelihood likelihood = Likelihood::Poisson;
  double confidence = 0;
  double materiality = 0;       // forint
  int64_t populationItems = 0;
  double populationValue = 0;   // forint
  int64_t points = 0;           // n
  std::vector<WorkpaperItem> items;  // by number
};

// Reads the workpaper at `path`. Throws FileError when the file cannot be read
// and Error (Windows-1250, naming the sheet and the row) when it is not a
// workpaper or was changed where the auditor has nothing to change: a row of
// "Mintavétel", an item row added, removed or changed, an audited value missing
// or not a number. Lets the events through every kItemsPerStep rows of a sheet
// (progress.h) and throws Cancelled when the user asked to stop.
Workpaper ReadWorkpaper(const std::string& path, Feedback& feedback);

}  // namespace varno::analysis
