#pragma once
// Item model over an in-memory table for a read-only grid: one row per record in
// the table's active order (random access through RowAt, so a million rows scroll
// smoothly), one column per visible field with its display label. The vertical
// header is the record indicator: it marks the table's current record.
#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "common/memtable.h"

namespace varno::viewer {

// An amount in the grid's currency mask "### ### ### ### ##0.00": two decimals
// after ",", digit groups parted by blanks ("-1 234 567,80").
QString FormatCurrencyMask(double value);

class MemTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit MemTableModel(MemTable* table, QObject* parent = nullptr);

  MemTable* Table() const { return table_; }
  // Field number of a grid column.
  int FieldOfColumn(int column) const { return columns_[static_cast<size_t>(column)]; }
  // Grid column of a field, -1 when the field is hidden.
  int ColumnOfField(int field) const;
  // Width of a column in characters: the field's display width, or a default by type.
  int DisplayWidthChars(int column) const;

  // Re-reads the table when rows were added or removed since the last look.
  void Refresh();
  // The record indicator moves to the table's current record.
  void CurrentRecordChanged();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The text a cell shows.
  QString CellText(int position, int column) const;

 private:
  void ReadColumns();

  MemTable* table_;
  std::vector<int> columns_;
  uint64_t generation_ = 0;
  int indicatorRow_ = -1;
};

}  // namespace varno::viewer
