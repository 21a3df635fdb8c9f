#pragma once
// Item model over an in-memory table for a read-only grid: one row per record in
// the table's active order (random access through RowAt, so a million rows scroll
// smoothly), one column per visible field with its display label. The vertical
// header is the record indicator: it marks the table's current record.
//
// The grid can also show the records sorted by one column (sort()): the model then
// keeps its own order of the physical rows and leaves the table, its index and its
// cursor alone; sorting by no column (-1) goes back to the index order.
#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "common/memtable.h"

namespace varno::viewer {

class MemTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit MemTableModel(MemTable* table, QObject* parent = nullptr);

  MemTable* Table() const { return table_; }
  // Field number of a grid column.
  int FieldOfColumn(int column) const { return columns_[static_cast<size_t>(column)]; }
  // Width of a column in characters: the field's display width, or a default by type.
  int DisplayWidthChars(int column) const;

  // Physical row shown in a grid row, and the grid row of a physical row.
  int RowOfGridRow(int gridRow) const;
  int GridRowOfRow(int row) const;
  // Grid row of the table's current record, -1 when there is none.
  int CurrentGridRow() const;
  // Column the grid is sorted by, -1 in the index order.
  int SortColumn() const { return sortColumn_; }
  Qt::SortOrder SortOrder() const { return sortOrder_; }

  // Re-reads the table when rows were added or removed since the last look.
  void Refresh();
  // The record indicator moves to the table's current record.
  void CurrentRecordChanged();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Stable: records with equal values keep their index order. Nulls come first.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // The text a cell shows (by grid row).
  QString CellText(int gridRow, int column) const;

 private:
  void ReadColumns();
  void DropOrder();
  // Index positions of the records in the order of one field.
  std::vector<int> SortedPositions(int field, Qt::SortOrder order) const;

  MemTable* table_;
  std::vector<int> columns_;
  uint64_t generation_ = 0;
  int indicatorRow_ = -1;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  std::vector<int> order_;     // grid row -> physical row; empty: the index order
  std::vector<int> gridRows_;  // physical row -> grid row, with order_
};

// Orders texts for the grid's sort: letters regardless of case, each accented
// Hungarian letter right after its base letter ("a" < "á" < "b", "o" < "ó" < "ö"
// < "ő" < "p"), other bytes by their code. Returns <0, 0 or >0.
int CompareForSort(std::string_view a, std::string_view b);

}  // namespace varno::viewer
