#include "viewer/memtable_model.h"

#include <QBrush>
#include <QFont>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "viewer/qt_text.h"

namespace varno::viewer {

QString FormatCurrencyMask(double value) {
  if (!std::isfinite(value)) return QString();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(value));
  std::string digits(buf);
  const size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  const std::string frac = digits.substr(dot + 1);
  std::string grouped;
  const size_t n = whole.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) grouped += ' ';
    grouped += whole[i];
  }
  // "-0,00" is shown as "0,00".
  const bool negative = value < 0 && (whole != "0" || frac != "00");
  return QString::fromLatin1((negative ? "-" : "") + grouped + "," + frac);
}

MemTableModel::MemTableModel(MemTable* table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
  ReadColumns();
  generation_ = table_ ? table_->Generation() : 0;
}

void MemTableModel::ReadColumns() {
  columns_.clear();
  if (!table_) return;
  for (int f = 0; f < table_->FieldCount(); ++f)
    if (table_->Field(f).visible) columns_.push_back(f);
}

int MemTableModel::ColumnOfField(int field) const {
  auto it = std::find(columns_.begin(), columns_.end(), field);
  return it == columns_.end() ? -1 : static_cast<int>(it - columns_.begin());
}

int MemTableModel::DisplayWidthChars(int column) const {
  const FieldDef& def = table_->Field(FieldOfColumn(column));
  if (def.displayWidth > 0) return def.displayWidth;
  switch (def.type) {
    case FieldType::Integer: return 11;
    case FieldType::Currency: return 15;
    case FieldType::Date: return 11;
    case FieldType::DateTime: return 19;
    case FieldType::String: return std::clamp(def.size, 1, 40);
  }
  return 10;
}

void MemTableModel::Refresh() {
  if (!table_ || table_->Generation() == generation_) return;
  beginResetModel();
  generation_ = table_->Generation();
  indicatorRow_ = -1;
  endResetModel();
  CurrentRecordChanged();
}

void MemTableModel::CurrentRecordChanged() {
  const int row = table_ ? table_->RecNo() - 1 : -1;
  if (row == indicatorRow_) return;
  const int old = indicatorRow_;
  indicatorRow_ = row;
  if (old >= 0 && old < rowCount()) emit headerDataChanged(Qt::Vertical, old, old);
  if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

int MemTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !table_) return 0;
  return table_->RecordCount();
}

int MemTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(columns_.size());
}

QString MemTableModel::CellText(int position, int column) const {
  const int row = table_->RowAt(position);
  const int f = FieldOfColumn(column);
  if (table_->IsNull(row, f)) return QString();
  switch (table_->Field(f).type) {
    case FieldType::Integer: return QString::number(table_->GetInteger(row, f));
    case FieldType::Currency: return FormatCurrencyMask(table_->GetFloat(row, f));
    case FieldType::String: return Q(table_->GetString(row, f));
    case FieldType::Date:
    case FieldType::DateTime: return QString::fromStdString(table_->AsText(row, f));
  }
  return QString();
}

QVariant MemTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !table_ || index.row() >= table_->RecordCount()) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    const FieldType t = table_->Field(FieldOfColumn(index.column())).type;
    if (t == FieldType::Integer || t == FieldType::Currency)
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return {};
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!table_) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return Q(table_->DisplayName(FieldOfColumn(section)));
    return {};
  }
  // Record indicator.
  if (role == Qt::DisplayRole) return section == indicatorRow_ ? QStringLiteral("\u25B6") : QString();
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace varno::viewer
