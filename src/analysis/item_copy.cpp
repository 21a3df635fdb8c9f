/*
 * Picks the table that an analysis's positions refer to, and copies chosen rows of such a table,
 * cell by cell and by type, into a new memory table.
 */
#include "analysis/item_copy.h"

#include "analysis/progress.h"
#include "common/codepage.h"

namespace varno::analysis {

const MemTable& ItemTableOf(const LoadedDocument& document) {
  return document.Items ? *document.Items : *document.Ledger->tblFkTet;
}

std::unique_ptr<MemTable> CopyItems(const MemTable& table, const std::vector<int32_t>& positions, Feedback& feedback) {
  auto out = std::make_unique<MemTable>(table.Name());
  for (int f = 0; f < table.FieldCount(); ++f) out->AddField(table.Field(f));
  const int64_t n = static_cast<int64_t>(positions.size());
  out->Reserve(static_cast<int>(n));
  AnalysisWait wait(feedback, W("A tételek összegyűjtése"), StepsOf(n));
  ItemSteps steps(feedback);
  feedback.CheckCancel();
  for (const int32_t p : positions) {
    steps.Tick();
    // A position outside the table has already ticked the step counter but adds no row, so the
    // copy can be shorter than the list.
    if (p < 0 || p >= table.RecordCount()) continue;
    const int row = table.RowAt(p);
    out->Append();
    for (int f = 0; f < table.FieldCount(); ++f) {
      // A null cell is left unset in the appended row, not written as zero or empty text.
      if (table.IsNull(row, f)) continue;
      switch (table.Field(f).type) {
        case FieldType::Integer: out->FieldSetInteger(f, table.GetInteger(row, f)); break;
        case FieldType::String: out->FieldSetString(f, table.GetString(row, f)); break;
        case FieldType::Currency: out->FieldSetCurrency(f, table.GetCurrency(row, f)); break;
        case FieldType::Date:
        // Both date types travel as the floating-point value, so a time of day is not cut off
        // here.
        case FieldType::DateTime: out->FieldSetDateTime(f, table.GetFloat(row, f)); break;
      }
    }
    out->Post();
  }
  steps.Finish();
  // The browser stands on the first item, not on the last one added.
  if (out->RecordCount() > 0) out->First();
  return out;
}

}  // namespace varno::analysis
