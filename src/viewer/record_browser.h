#pragma once
// TXML_frmMemTableRecords, the record browser: one in-memory table in a read-only grid, with a search for
// a record whose chosen column matches a typed value. The layout is the Designer
// form record_browser.ui; this class wires its behaviour.
//
// Besides the search, the grid can be sorted by a column (its heading), a
// selection of cells copied as tab-separated text, and the table exported as it is
// shown (.xlsx or CSV).
#include <QModelIndex>
#include <QString>
#include <memory>

#include "viewer/base_forms.h"

class QAction;

namespace Ui {
class TXML_frmMemTableRecords;
}

namespace varno {
class Feedback;
class MemTable;
struct WriteTarget;
}

namespace varno::viewer {

class MemTableModel;

class TXML_frmMemTableRecords : public T_frm1max1 {
  Q_OBJECT
 public:
  // `feedback` shows the messages and the wait window; it must outlive the window.
  explicit TXML_frmMemTableRecords(Feedback& feedback, QWidget* parent = nullptr);
  ~TXML_frmMemTableRecords() override;

  // Connects the grid to a table (the data source).
  void SetTable(MemTable* table);
  MemTable* Table() const { return table_; }
  MemTableModel* Model() const { return model_; }

  int Total() const { return total_; }

  // The search button: a new value searches from the first record shown, the same
  // column and value again go on after the current record.
  void btnSzuresClick();
  // F3: the last search again, after the current record.
  void FindNext();
  // The selected cells as tab-separated text with the column titles over them.
  QString SelectionText() const;
  void CopySelection();
  // Asks for a file and writes the shown table to it (.xlsx, or CSV by the name).
  void ExportShownTable();
  // Writes the shown table: grid columns and order; .csv (any letter case) gives
  // CSV, anything else an .xlsx workbook. Errors go to the feedback; false then.
  bool WriteShownTable(const WriteTarget& target);
  // The position panel shows the current record's place in the grid and the total.
  void RefreshPosition();

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpGrid();
  void SetUpStatusBar();
  void SetUpActions();
  void FormShow();
  void SizePositionPanel();
  void Search(bool fromCurrent);
  void ShowNotFound(bool notFound);
  void SelectCurrentRecordInGrid();
  void GridCurrentChanged(const QModelIndex& current);
  void HeaderClicked(int column);
  void ApplyColumnWidths();

  std::unique_ptr<Ui::TXML_frmMemTableRecords> ui_;
  Feedback& feedback_;
  MemTable* table_ = nullptr;
  MemTableModel* model_ = nullptr;
  int total_ = 0;
  bool syncing_ = false;
  // The last search that ran, for "again" and F3.
  int lastColumn_ = -1;
  QString lastValue_;
};

}  // namespace varno::viewer
