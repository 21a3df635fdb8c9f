#pragma once
// The record browser: one in-memory table in a read-only grid, with a search for
// the first record whose chosen column matches a typed value.
#include "viewer/base_forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace varno {
class Feedback;
class MemTable;
}

namespace varno::viewer {

class MemTableModel;

class TXML_frmMemTableRecords : public T_frm1max1 {
  Q_OBJECT
 public:
  // `feedback` shows the search's error box; it must outlive the window.
  explicit TXML_frmMemTableRecords(Feedback& feedback, QWidget* parent = nullptr);

  // Connects the grid to a table (the data source).
  void SetTable(MemTable* table);
  MemTable* Table() const { return table_; }
  MemTableModel* Model() const { return model_; }

  QComboBox* cbxColumns = nullptr;
  QLabel* lOszlopban = nullptr;
  QLineEdit* eValue = nullptr;
  QLabel* lErtekre = nullptr;
  QPushButton* btnSzures = nullptr;
  QPushButton* btnCancel = nullptr;
  QTableView* DBGrid1 = nullptr;
  QLabel* pnlCaption = nullptr;   // "Rekordszám:"
  QLabel* pnlPosition = nullptr;  // "n / total"
  QLabel* pnlEmpty = nullptr;

  int Total() const { return total_; }

  void btnSzuresClick();
  // The position panel shows the current record number and the total.
  void RefreshPosition();

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void SelectCurrentRecordInGrid();
  void GridCurrentChanged(const QModelIndex& current);
  void ApplyColumnWidths();

  Feedback& feedback_;
  MemTable* table_ = nullptr;
  MemTableModel* model_ = nullptr;
  int total_ = 0;
  bool syncing_ = false;
};

}  // namespace varno::viewer
