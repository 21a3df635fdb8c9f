/*
 * Wraps LoadXMLTables for a front end: it shows the wait window, turns the loaded tables into
 * display rows and compares their counts with the header's control numbers. The ledger then moves
 * into the returned document. A failed load yields no rows and no document, only the place of the
 * error if one is known.
 */
#include "varnoxml/load_step.h"

#include "common/codepage.h"
#include "common/textutil.h"
#include "varnoxml/load_driver.h"

namespace varno {

namespace {

// Closes the wait window however the step ends.
struct WaitCloser {
  Feedback& feedback;
  // ReadTableRow may have closed the window already before showing its error, so this can be a
  // second close.
  ~WaitCloser() { feedback.WaitClose(); }
};

}  // namespace

LoadTablesResult LoadTables(const std::string& path, const DocumentHeader& header, Feedback& feedback) {
  LoadTablesResult result;
  WaitCloser closer{feedback};
  feedback.WaitShow(W("Az XML tartalmának a beolvasása"), "", 0, true);
  result.SchemaVersion = header.XMLAdatokRec.Verzio;
  LoadXMLTablesResult load = LoadXMLTables(path, header, feedback);
  result.Ok = load.Ok;
  result.MissingDataFiles = std::move(load.MissingDataFiles);

  if (result.Ok) {
    const LedgerDataModule& module = *load.Ledger;
    for (const LedgerTableInfo& info : LedgerTableInfos()) {
      LoadedTable t;
      t.Id = info.Id;
      t.TableName = info.TableName;
      // A table the family lacks still gets a row, with count 0 and no text, and the check below
      // skips it.
      t.Visible = HasTable(info, module.Family());
      if (t.Visible) {
        const MemTable* table = module.Table(info.Id);
        t.Count = table ? table->RecordCount() : 0;
        t.CountText = GroupThousands(std::to_string(t.Count)) + " rekord";
      }
      result.Tables.push_back(std::move(t));
    }
    // Count check, in the order of the rows: each difference is one warning.
    for (const LoadedTable& t : result.Tables) {
      if (!t.Visible) continue;
      const LedgerTableInfo& info = InfoOf(t.Id);
      // 1200 rows against a control number of 1250 give one warning, and Ok stays true.
      if (t.Count != StrToInt(header.EllenorzesRec.*info.Control)) {
        std::string text = W(info.CountWarningUtf8);
        feedback.ShowWarning(text);
        result.Warnings.push_back(std::move(text));
      }
    }
    LoadedDocument document;
    document.Path = path;
    document.Header = header;
    // Moved only after the counting, which reaches the tables through load.Ledger.
    document.Ledger = std::move(load.Ledger);
    result.Document = std::move(document);
  } else {
    result.ErrorLocation = std::move(load.ErrorLocation);
    // For an unknown schema version or a missing document this is empty, and LoadXMLTables has
    // already shown its own message.
    if (!result.ErrorLocation.empty())
      feedback.ShowError(W("Hiba az XML beolvasása során.\r\n\r\nA hibát a következő TAG váltotta ki:\r\n") +
                         result.ErrorLocation);
  }
  return result;
}

std::vector<FileIdentity> DocumentFiles(const LoadedDocument& document) {
  std::vector<FileIdentity> files;
  // Identities are looked up at the time of the call, so a file without one is left out.
  if (const auto main = IdentityOf(document.Path)) files.push_back(*main);
  for (const TFajlRecord& f : document.Header.FajlokRec.Items)
    if (const auto data = IdentityOf(f.Path)) files.push_back(*data);
  return files;
}

}  // namespace varno
