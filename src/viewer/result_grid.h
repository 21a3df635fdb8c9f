#pragma once
// What the analysis window's tabs and its result lists share: a read-only grid
// over a result the window holds, the grid's looks, and the texts of its cells.
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/amount.h"
#include "viewer/base_forms.h"

class QFont;
class QObject;
class QPushButton;
class QTableView;

namespace Ui {
class ResultListWindow;
}

namespace varno::viewer {

// A read-only grid over a result the window holds: the cells are read from it
// when shown, nothing is copied.
class ResultModel : public QAbstractTableModel {
 public:
  struct Column {
    QString title;
    bool number = false;
  };
  using Cell = std::function<QString(int row, int column)>;
  using Bold = std::function<bool(int row)>;

  explicit ResultModel(QObject* parent) : QAbstractTableModel(parent) {}

  void Reset(std::vector<Column> columns, int rows, Cell cell, Bold bold = {});

  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<Column> columns_;
  int rows_ = 0;
  Cell cell_;
  Bold bold_;
};

// A window of one result list (result_list.ui): its grid over a ResultModel,
// and its "Bezár", which Esc presses.
class ResultListDialog : public T_frm1max1 {
 public:
  ResultListDialog(QWidget* parent, const QString& title, int width, int height);
  ~ResultListDialog() override;

  QTableView* Grid() const;
  // Fills the grid and fits its columns.
  void Show(std::vector<ResultModel::Column> columns, int rows, ResultModel::Cell cell, ResultModel::Bold bold = {});

 private:
  std::unique_ptr<Ui::ResultListWindow> list_;
  ResultModel* model_;
};

// What a result grid's form cannot say: rows as high as `rowFont` needs, headings
// on the left.
void SetUpGrid(QTableView* grid, const QFont& rowFont);
// Every column as wide as its contents: the rows in sight (the grid measures
// only those), the last row (a list's totals, out of sight under a long list)
// and the heading; a text column at most 560 pixels, a number never cut.
void FitColumns(QTableView* grid);
// Enter or a double click on a row of the grid.
void OnRowActivated(QTableView* grid, QObject* context, std::function<void(int)> handler);

// The cells' texts: an amount as the currency texts write it, a day
// "yyyy.mm.dd" (empty for none), a month key "yyyy.mm", a count "1 234 567"
// (digit groups parted by blanks, like the amounts), a ratio with a decimal comma.
QString Money(analysis::Amount a);
QString DayText(int32_t day);
QString MonthText(int32_t key);
QString Count(int64_t n);
QString Ratio(double v, int decimals);

}  // namespace varno::viewer
