/*
 * Feeds result lists to Qt table views and turns amounts, days, months, counts and ratios into
 * cell text. A caller hands columns, a row count and callbacks to ResultModel::Reset, directly or
 * through ResultListDialog::Show; the view then asks data() for one cell at a time and the
 * callback makes its text. Whatever the callbacks refer to must therefore stay alive while the
 * model can still be drawn. FitColumns comes after the model is set and filled, because it
 * measures through the grid's own model.
 */
#include "viewer/result_grid.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <string>

#include "analysis/calendar.h"
#include "analysis/ledger_view.h"
#include "common/currency.h"
#include "ui_result_list.h"
#include "viewer/qt_text.h"
#include "viewer/widgets.h"

namespace varno::viewer {

void ResultModel::Reset(std::vector<Column> columns, int rows, Cell cell, Bold bold) {
  beginResetModel();
  // Columns, row count and callbacks change together between the begin and end calls, so an
  // attached view drops its old indexes and does not pair the old row count with the new
  // callbacks.
  columns_ = std::move(columns);
  rows_ = rows;
  cell_ = std::move(cell);
  bold_ = std::move(bold);
  endResetModel();
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  // The row test comes before any callback, so a model reset to no rows can hold an empty `cell_`
  // without it being called.
  if (!index.isValid() || index.row() >= rows_ || index.column() >= columnCount()) return {};
  if (role == Qt::DisplayRole) return cell_(index.row(), index.column());
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(
        (columns_[static_cast<size_t>(index.column())].number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  // Subtotal and total lines stand out by their background (the window's font is bold already).
  if (role == Qt::BackgroundRole && bold_ && bold_(index.row())) return QBrush(QColor(0xE8, 0xEE, 0xF7));
  if (role == Qt::ForegroundRole && bold_ && bold_(index.row())) return QBrush(QColor(kNavy));
  return {};
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  return columns_[static_cast<size_t>(section)].title;
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void SetUpGrid(QTableView* grid, const QFont& rowFont) {
  grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(rowFont).height() + 4);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void FitColumns(QTableView* grid) {
  constexpr int kMaxTextColumn = 560;
  grid->resizeColumnsToContents();
  const QAbstractItemModel* model = grid->model();
  const int last = model->rowCount() - 1;
  const QFontMetrics metrics(grid->font());
  for (int c = 0; c < model->columnCount(); ++c) {
    int width = grid->columnWidth(c);
    if (last >= 0) width = std::max(width, metrics.horizontalAdvance(model->index(last, c).data().toString()) + 12);
    // With no rows `last` is -1 and each column counts as text; otherwise the alignment from
    // data() tells the number columns apart. A measured width of 600 becomes 608 for a number and
    // 560 for text.
    const bool number = last >= 0 && (model->index(last, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    grid->setColumnWidth(c, number ? width + 8 : std::min(width + 8, kMaxTextColumn));
  }
}

ResultListDialog::ResultListDialog(QWidget* parent, const QString& title, int width, int height)
    : T_frm1max1(parent), list_(std::make_unique<Ui::ResultListWindow>()) {
  setWindowTitle(title);
  SetDefaultSize(width, height);
  list_->setupUi(ClientArea());
  QPushButton* close = list_->closeButton;
  close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  SetCancelButton(close);
  QObject::connect(close, &QPushButton::clicked, this, &QWidget::close);
  SetUpGrid(list_->resultGrid, list_->resultGrid->font());
  model_ = new ResultModel(this);
}

ResultListDialog::~ResultListDialog() = default;

QTableView* ResultListDialog::Grid() const { return list_->resultGrid; }

void ResultListDialog::Show(std::vector<ResultModel::Column> columns, int rows, ResultModel::Cell cell,
                            ResultModel::Bold bold) {
  model_->Reset(std::move(columns), rows, std::move(cell), std::move(bold));
  list_->resultGrid->setModel(model_);
  FitColumns(list_->resultGrid);
}

void OnRowActivated(QTableView* grid, QObject* context, std::function<void(int)> handler) {
  // The connection ends with `context`, so what the handler captures need only live as long as
  // that object.
  QObject::connect(grid, &QAbstractItemView::activated, context, [handler](const QModelIndex& index) {
    if (index.isValid()) handler(index.row());
  });
}

QString Money(analysis::Amount a) { return Q(CurrencyDisplay(a)); }

QString DayText(int32_t day) {
  if (day == analysis::kNoDay) return QString();
  int y, m, d;
  analysis::CivilFromDay(day, y, m, d);
  return QString::asprintf("%04d.%02d.%02d", y, m, d);
}

// The key is year * 12 + month - 1: 24290 gives 24290 / 12 = 2024 and 24290 % 12 + 1 = 3, hence
// "2024.03".
QString MonthText(int32_t key) { return QString::asprintf("%04d.%02d", key / 12, key % 12 + 1); }

QString Count(int64_t n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A blank goes in where the digits still to come are a multiple of three: in "1234567" before
    // index 1 (six left) and index 4 (three left). `i > 0` keeps "123456" from starting with a
    // blank.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return QString::fromLatin1(out.c_str());
}

QString Ratio(double v, int decimals) { return QString::number(v, 'f', decimals).replace('.', ','); }

}  // namespace varno::viewer
