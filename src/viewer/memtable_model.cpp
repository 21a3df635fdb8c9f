/*
 * Turns the table's records into grid cells and, when a column is sorted, keeps a private
 * permutation of the records. A sort reads each record's key once into a small item, sorts the
 * items and gets back index positions, which sort() turns into physical rows (order_) and their
 * inverse (gridRows_). Both vectors are empty in the index order, and the row lookups test for
 * that. Refresh() compares the table's generation with the one last seen, and drops the sort on a
 * change, because the stored rows belong to the earlier set of records.
 */
#include "viewer/memtable_model.h"

#include <QBrush>
#include <QFont>
#include <algorithm>
#include <array>
#include <string_view>

#include "common/currency.h"
#include "viewer/qt_text.h"

namespace varno::viewer {

namespace {

// Sort ranks of the Windows-1250 bytes (1..255; 0 stands for "no more
// characters"): the Hungarian alphabet with each letter's capital on the same
// rank, other bytes by their code (ASCII punctuation and digits before the
// letters, the rest after them).
std::array<uint8_t, 256> SortRanks() {
  // Weights start with wide gaps so that the letters can be slotted in: ASCII bytes keep 0 to 127,
  // letters get 200 and up, and the bytes from 0x80 get 1128 and up unless they are Hungarian
  // letters.
  std::array<uint16_t, 256> weight{};
  for (int b = 0; b < 256; ++b) weight[static_cast<size_t>(b)] = static_cast<uint16_t>(b < 0x80 ? b : 1000 + b);
  // Base letters and, after each, its accented forms (lower, upper).
  struct Letter {
    char base;
    const char* accented;  // pairs of lower and upper case bytes
  };
  static const Letter kAlphabet[] = {
      {'a', "\xE1\xC1"}, {'b', ""}, {'c', ""}, {'d', ""}, {'e', "\xE9\xC9"}, {'f', ""}, {'g', ""},
      {'h', ""},         {'i', "\xED\xCD"}, {'j', ""}, {'k', ""}, {'l', ""}, {'m', ""}, {'n', ""},
      {'o', "\xF3\xD3\xF6\xD6\xF5\xD5"}, {'p', ""}, {'q', ""}, {'r', ""}, {'s', ""}, {'t', ""},
      {'u', "\xFA\xDA\xFC\xDC\xFB\xDB"}, {'v', ""}, {'w', ""}, {'x', ""}, {'y', ""}, {'z', ""}};
  uint16_t next = 200;
  // Each accented pair takes the next weight after its base letter: a and A get 200, the two bytes
  // of á and Á get 201, b and B get 202. The 26 letters and 9 accented pairs use 200 to 234, well
  // below 1128.
  for (const Letter& l : kAlphabet) {
    weight[static_cast<unsigned char>(l.base)] = next;
    weight[static_cast<unsigned char>(l.base - 'a' + 'A')] = next;
    ++next;
    for (const char* p = l.accented; p[0] != 0; p += 2) {
      weight[static_cast<unsigned char>(p[0])] = next;
      weight[static_cast<unsigned char>(p[1])] = next;
      ++next;
    }
  }
  // Dense ranks of the weights (fewer than 256 distinct ones).
  std::vector<uint16_t> distinct(weight.begin(), weight.end());
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::array<uint8_t, 256> rank{};
  // Ranks are the position among the distinct weights plus 1, so no byte has rank 0. Merging 26
  // capitals and 9 accented pairs leaves 221 distinct weights, which fit a byte.
  for (size_t b = 0; b < 256; ++b)
    rank[b] = static_cast<uint8_t>(1 + (std::lower_bound(distinct.begin(), distinct.end(), weight[b]) - distinct.begin()));
  return rank;
}

// Built at the first call and shared by both the packed keys and CompareForSort, which must agree
// on the order.
const std::array<uint8_t, 256>& Ranks() {
  static const std::array<uint8_t, 256> kRanks = SortRanks();
  return kRanks;
}

// One record in the sort: its key and its index position (the tie-breaker, so
// that equal keys keep the index order).
struct NumberItem {
  double number;
  int position;
  bool null;
};
// An amount's key is its exact value.
struct AmountItem {
  int64_t amount;
  int position;
  bool null;
};
// A text's first sixteen ranks packed into two words, so that most comparisons
// never look at the texts themselves.
struct TextItem {
  uint64_t high;
  uint64_t low;
  int position;
  bool null;
};

// The first character goes into the top byte of its word, so comparing high and then low as
// integers gives the same result as comparing rank by rank. Places past the end of the text hold
// 0, below every rank, so "ab" comes before "abc".
TextItem MakeTextItem(std::string_view text, int position, bool null) {
  TextItem item{0, 0, position, null};
  const auto& ranks = Ranks();
  for (size_t i = 0; i < 16; ++i) {
    const uint64_t r = i < text.size() ? ranks[static_cast<unsigned char>(text[i])] : 0;
    uint64_t& word = i < 8 ? item.high : item.low;
    word = (word << 8) | r;
  }
  return item;
}

// Sorts the items by `compare` (-1, 0, 1 on the keys; nulls first), in `order`,
// equal keys by index position, and returns the positions.
template <class Item, class Compare>
std::vector<int> SortItems(std::vector<Item>& items, Qt::SortOrder order, Compare compare) {
  const int direction = order == Qt::AscendingOrder ? 1 : -1;
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    // A null's key is not compared, two nulls are equal. The direction flips this result too, so
    // in descending order the nulls come last.
    int c = a.null != b.null ? (a.null ? -1 : 1) : (a.null ? 0 : compare(a, b));
    c *= direction;
    // The position is left out of the flip: records with equal keys keep the index order in both
    // directions. As positions differ, no two items tie, and std::sort needs no stability of its
    // own.
    return c != 0 ? c < 0 : a.position < b.position;
  });
  std::vector<int> positions(items.size());
  for (size_t i = 0; i < items.size(); ++i) positions[i] = items[i].position;
  return positions;
}

}  // namespace

// Compares rank by rank over the common length, then puts the shorter text first. Texts that
// differ in case alone give 0, so the caller needs its own tie-breaker.
int CompareForSort(std::string_view a, std::string_view b) {
  const auto& ranks = Ranks();
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ra = ranks[static_cast<unsigned char>(a[i])];
    const int rb = ranks[static_cast<unsigned char>(b[i])];
    if (ra != rb) return ra - rb;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

// The results are positions in the table's active index, not physical rows; sort() passes them
// through RowAt. One of three key kinds is chosen by the field type: exact amounts, numbers (dates
// and integers among them) or texts.
std::vector<int> MemTableModel::SortedPositions(int field, Qt::SortOrder order) const {
  const auto n = static_cast<size_t>(table_->RecordCount());
  // The keys are read once, in the index order; the sort moves small items only.
  if (table_->Field(field).type == FieldType::Currency) {
    std::vector<AmountItem> items(n);
    for (size_t p = 0; p < n; ++p) {
      AmountItem& item = items[p];
      item.position = static_cast<int>(p);
      const int row = table_->RowAt(item.position);
      item.null = table_->IsNull(row, field);
      item.amount = table_->GetCurrency(row, field);
    }
    return SortItems(items, order, [](const AmountItem& a, const AmountItem& b) {
      return a.amount < b.amount ? -1 : (b.amount < a.amount ? 1 : 0);
    });
  }
  if (table_->Field(field).type != FieldType::String) {
    std::vector<NumberItem> items(n);
    for (size_t p = 0; p < n; ++p) {
      std::string_view unused;
      NumberItem& item = items[p];
      item.position = static_cast<int>(p);
      // ReadCell's false result is taken as null; the number is then not looked at by the
      // comparison.
      item.null = !table_->ReadCell(table_->RowAt(item.position), field, item.number, unused);
    }
    return SortItems(items, order, [](const NumberItem& a, const NumberItem& b) {
      return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    });
  }
  std::vector<TextItem> items(n);
  // The texts stay where they are while the items move, so an item finds its text through its
  // position.
  std::vector<std::string_view> texts(n);
  for (size_t p = 0; p < n; ++p) {
    double unused = 0;
    const bool null = !table_->ReadCell(table_->RowAt(static_cast<int>(p)), field, unused, texts[p]);
    items[p] = MakeTextItem(texts[p], static_cast<int>(p), null);
  }
  return SortItems(items, order, [&texts](const TextItem& a, const TextItem& b) {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    // Reached when the first sixteen ranks are equal. A text of exactly 16 characters and a longer
    // one with the same start still need the full comparison, which puts the shorter first.
    const std::string_view ta = texts[static_cast<size_t>(a.position)], tb = texts[static_cast<size_t>(b.position)];
    if (ta.size() <= 16 && tb.size() <= 16) return 0;  // the packed ranks held both whole
    return CompareForSort(ta, tb);
  });
}

MemTableModel::MemTableModel(MemTable* table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
  ReadColumns();
  generation_ = table_ ? table_->Generation() : 0;
}

// Runs in the constructor alone, so the grid's columns stay as the fields' visible flags were
// then; Refresh() does not read them again.
void MemTableModel::ReadColumns() {
  columns_.clear();
  if (!table_) return;
  for (int f = 0; f < table_->FieldCount(); ++f)
    if (table_->Field(f).visible) columns_.push_back(f);
}

// A width set on the field wins over the type's default. A text field's size is held between 1 and
// 40, so a size of 200 gives 40 characters and a size of 0 gives 1.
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

// The grid row must be within the record count; it is not checked here.
int MemTableModel::RowOfGridRow(int gridRow) const {
  return order_.empty() ? table_->RowAt(gridRow) : order_[static_cast<size_t>(gridRow)];
}

int MemTableModel::GridRowOfRow(int row) const {
  return order_.empty() ? table_->PositionOf(row) : gridRows_[static_cast<size_t>(row)];
}

int MemTableModel::CurrentGridRow() const {
  // RecNo counts from 1, with 0 for no current record, so record 3 is grid row 2 in the index
  // order.
  if (!table_ || table_->RecNo() == 0) return -1;
  return order_.empty() ? table_->RecNo() - 1 : GridRowOfRow(table_->CurrentRow());
}

// The two vectors are emptied together, as the lookups in both directions decide by order_ alone.
// It sends no signal: the caller has to be inside a reset or a layout change.
void MemTableModel::DropOrder() {
  sortColumn_ = -1;
  sortOrder_ = Qt::AscendingOrder;
  order_ = {};
  gridRows_ = {};
}

void MemTableModel::Refresh() {
  if (!table_ || table_->Generation() == generation_) return;
  beginResetModel();
  generation_ = table_->Generation();
  // Forgetting the old indicator row makes CurrentRecordChanged() below announce the new one
  // without touching a row that may be gone.
  indicatorRow_ = -1;
  DropOrder();
  endResetModel();
  CurrentRecordChanged();
}

void MemTableModel::sort(int column, Qt::SortOrder order) {
  if (!table_) return;
  // Must come first: the vectors built below are sized by the record count, and a reset may not
  // happen inside the layout change.
  Refresh();
  // A new order of the same rows: the views keep their columns, widths and
  // scroll position, and the cells they hold (the current one, the selection)
  // follow their records.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Taken after the signal, since views may create persistent indexes in answer to it. Their
  // records have to be looked up before DropOrder(), while grid rows still mean the old order.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> records;
  records.reserve(static_cast<size_t>(before.size()));
  for (const QModelIndex& index : before) records.push_back(RowOfGridRow(index.row()));
  indicatorRow_ = -1;
  DropOrder();
  // Any column outside the grid, such as -1, leaves the vectors empty and so shows the index
  // order.
  if (column >= 0 && column < columnCount()) {
    sortColumn_ = column;
    sortOrder_ = order;
    const std::vector<int> positions = SortedPositions(FieldOfColumn(column), order);
    const int n = static_cast<int>(positions.size());
    order_.resize(static_cast<size_t>(n));
    gridRows_.resize(static_cast<size_t>(n));
    // Fills both directions in one pass. If the index order is rows 0, 1, 2 and the positions are
    // 2, 0, 1, order_ becomes 2, 0, 1 and gridRows_ becomes 1, 2, 0. It relies on physical rows
    // being numbered from 0 to n-1.
    for (int g = 0; g < n; ++g) {
      const int row = table_->RowAt(positions[static_cast<size_t>(g)]);
      order_[static_cast<size_t>(g)] = row;
      gridRows_[static_cast<size_t>(row)] = g;
    }
  }
  // Each held cell keeps its column and moves to the grid row where its record is now. This has to
  // be done before layoutChanged tells the views to use their indexes again.
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i)
    after << index(GridRowOfRow(records[static_cast<size_t>(i)]), before[i].column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  CurrentRecordChanged();
}

// Repaints just the header cells the mark leaves and enters, so moving the cursor costs the same
// in a table of any size.
void MemTableModel::CurrentRecordChanged() {
  const int row = CurrentGridRow();
  if (row == indicatorRow_) return;
  const int old = indicatorRow_;
  indicatorRow_ = row;
  if (old >= 0 && old < rowCount()) emit headerDataChanged(Qt::Vertical, old, old);
  if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

int MemTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  if (parent.isValid() || !table_) return 0;
  return table_->RecordCount();
}

int MemTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(columns_.size());
}

QString MemTableModel::CellText(int gridRow, int column) const {
  const int row = RowOfGridRow(gridRow);
  const int f = FieldOfColumn(column);
  if (table_->IsNull(row, f)) return QString();
  switch (table_->Field(f).type) {
    case FieldType::Integer: return QString::number(table_->GetInteger(row, f));
    case FieldType::Currency: return QString::fromLatin1(CurrencyDisplay(table_->GetCurrency(row, f)));
    case FieldType::String: return Q(table_->GetString(row, f));
    case FieldType::Date:
    case FieldType::DateTime: return QString::fromStdString(table_->AsText(row, f));
  }
  return QString();
}

QVariant MemTableModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the table itself, as records may have been removed before Refresh()
  // told the views.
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
