/*
 * Implements a column-wise table whose rows stay at their physical number while named indexes hold
 * sorted lists of those numbers. Reads resolve a cell to a slot, which points either into this
 * table's own column or, for a shown field, into a column of a source table. Writes first turn a
 * shown field into owned storage, then mark the orders that depend on the field as dirty. Orders
 * and their inverse are rebuilt at the next navigation, position lookup or key search. An appended
 * row counts in rows_ at once but enters committedRows_, and so the orders, at Post.
 */
#include "common/memtable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/textutil.h"

namespace varno {

namespace {

constexpr uint64_t kChunkBits = 20;                 // 1 MiB text chunks
constexpr uint64_t kChunkSize = uint64_t(1) << kChunkBits;
// 24 bits of a cell hold the length, which leaves 40 for the global offset: the low 20 locate the
// byte inside a chunk, the rest number the chunk. AddField caps text sizes so that a length fits
// here.
constexpr uint64_t kLenBits = 24;

// These types share the reals vector, so values pass between them without a conversion through
// text; a Date target still drops the time.
bool IsFloatType(FieldType t) {
  return t == FieldType::Currency || t == FieldType::Date || t == FieldType::DateTime;
}

}  // namespace

// Texts of one column: fixed-size chunks that never move, so views stay valid while
// the pool grows. A cell is a packed (global offset, length) pair.
struct MemTable::Column {
  FieldType type;
  int size;
  // Decides alone whether a cell is null; the value stored beside it is then a placeholder. Of
  // ints, reals and strs, the one that matches type is in use and has as many entries as isNull.
  // For a shown column all of them are empty.
  std::vector<uint8_t> isNull;
  std::vector<int32_t> ints;
  std::vector<double> reals;
  std::vector<uint64_t> strs;
  std::vector<std::unique_ptr<char[]>> chunks;
  // Starting at the chunk size makes the first non-empty Store open a chunk, so chunks.back() is
  // not reached while there is none.
  uint64_t used = kChunkSize;  // offset inside the last chunk; full at start
  // A shown field holds no values: they are read from its sources.
  struct Source {
    const MemTable* table;
    int field;
    // Shared, so several fields can read through one map, and the map lives as long as any column
    // that uses it.
    std::shared_ptr<const RowMap> rows;
    bool nullAsZero;
  };
  bool shown = false;
  std::vector<Source> sources;

  Column(FieldType t, int s) : type(t), size(s) {}

  // Pushes a placeholder value along with the null flag, so that a row number indexes both vectors
  // alike.
  void PushNull() {
    isNull.push_back(1);
    switch (type) {
      case FieldType::Integer: ints.push_back(0); break;
      case FieldType::String: strs.push_back(0); break;
      default: reals.push_back(0); break;
    }
  }
  void FillNull(size_t n) {
    isNull.assign(n, 1);
    switch (type) {
      case FieldType::Integer: ints.assign(n, 0); break;
      case FieldType::String: strs.assign(n, 0); break;
      default: reals.assign(n, 0); break;
    }
  }
  void PopBack() {
    isNull.pop_back();
    switch (type) {
      case FieldType::Integer: ints.pop_back(); break;
      case FieldType::String: strs.pop_back(); break;
      default: reals.pop_back(); break;
    }
  }
  void Reserve(size_t n) {
    isNull.reserve(n);
    switch (type) {
      case FieldType::Integer: ints.reserve(n); break;
      case FieldType::String: strs.reserve(n); break;
      default: reals.reserve(n); break;
    }
  }
  // Copies the bytes behind those already stored and returns the packed cell. With two chunks and
  // used at 10, a 5-byte text gets global offset 1048576 + 10 = 1048586 and the cell (1048586 <<
  // 24) | 5. Rewriting a cell stores a new copy; the bytes of the old text stay in the pool until
  // the column is cleared or destroyed.
  uint64_t Store(std::string_view v) {
    // Empty text needs no chunk: View tests the length first and returns an empty view for cell 0.
    // Whether the cell is null is told by isNull, not by this value.
    if (v.empty()) return 0;
    if (used + v.size() > kChunkSize) {
      // A value longer than a chunk gets a chunk of its own size; it fills it.
      // The pages of a chunk are touched only as they are used.
      chunks.push_back(std::make_unique_for_overwrite<char[]>(std::max<size_t>(kChunkSize, v.size())));
      used = 0;
    }
    char* dst = chunks.back().get() + used;
    std::memcpy(dst, v.data(), v.size());
    const uint64_t global = ((chunks.size() - 1) << kChunkBits) + used;
    // After an oversized value, used is at or above kChunkSize, so the next non-empty text opens a
    // new chunk and chunk offsets stay below 20 bits.
    used += v.size();
    return (global << kLenBits) | v.size();
  }
  std::string_view View(uint64_t cell) const {
    const uint64_t len = cell & ((uint64_t(1) << kLenBits) - 1);
    if (len == 0) return {};
    const uint64_t global = cell >> kLenBits;
    return {chunks[global >> kChunkBits].get() + (global & (kChunkSize - 1)), static_cast<size_t>(len)};
  }
  // Frees the chunks, so every view into this column's texts ends here. It also turns a shown
  // column back into one that holds values, with no rows.
  void Clear() {
    isNull.clear();
    ints.clear();
    reals.clear();
    strs.clear();
    chunks.clear();
    used = kChunkSize;
    shown = false;
    sources.clear();
    ints.shrink_to_fit();
    reals.shrink_to_fit();
    strs.shrink_to_fit();
    isNull.shrink_to_fit();
  }
};

// Where a cell's value is held: a column holding values and its row, and how the
// value reads in the cell's own field. No column: the cell is null.
struct MemTable::Slot {
  const Column* col = nullptr;
  size_t row = 0;
  bool zero = false;       // a null value reads as 0, not null
  bool floorDate = false;  // the time is dropped
  size_t cut = SIZE_MAX;   // texts keep at most this many bytes

  // Differs from Has when zero is set: a null source value is then neither Null nor Has, and the
  // getters below fall through to 0 or an empty text.
  bool Null() const { return col == nullptr || (col->isNull[row] != 0 && !zero); }
  bool Has() const { return col != nullptr && col->isNull[row] == 0; }
  int32_t Int() const {
    if (!Has()) return 0;
    switch (col->type) {
      case FieldType::Integer: return col->ints[row];
      case FieldType::String: {
        int32_t v;
        return TryStrToInt(Str(), v) ? v : 0;
      }
      default: return static_cast<int32_t>(Real());
    }
  }
  double Real() const {
    if (!Has()) return 0;
    switch (col->type) {
      case FieldType::Integer: return col->ints[row];
      case FieldType::String: return 0;
      default: return floorDate ? std::floor(col->reals[row]) : col->reals[row];
    }
  }
  std::string_view Str() const {
    if (!Has() || col->type != FieldType::String) return {};
    const std::string_view v = col->View(col->strs[row]);
    // Cuts the view and copies nothing, so the source keeps its full text while this field shows
    // at most its own size.
    return v.size() > cut ? v.substr(0, cut) : v;
  }
};

struct MemTable::Index {
  std::string name;
  std::vector<int> fields;
  // Mutable, as const lookups sort on demand. Valid when dirty is false and its size equals
  // committedRows_.
  mutable std::vector<int> order;  // physical rows in key order
  mutable bool dirty = true;
};

MemTable::MemTable(std::string name) : name_(std::move(name)) {}
MemTable::~MemTable() = default;

int MemTable::AddField(FieldDef def) {
  // A new column starts without entries, so with rows present its vectors would be shorter than
  // those of the other columns.
  if (rows_ > 0) throw Error("Cannot add a field to table " + name_ + " while it holds rows");
  if (def.type == FieldType::String && def.size <= 0) def.size = 255;
  // 0xFFFFFF is the largest length that fits the 24 length bits of a packed cell.
  if (def.size > 0xFFFFFF) def.size = 0xFFFFFF;
  // Type and size are copied into the column, and cell access goes by those copies. fields_ and
  // columns_ are parallel: one field number indexes both.
  columns_.push_back(std::make_unique<Column>(def.type, def.size));
  fields_.push_back(std::move(def));
  return static_cast<int>(fields_.size()) - 1;
}

void MemTable::AddIndex(const std::string& indexName, const std::vector<std::string>& fieldNames) {
  auto idx = std::make_unique<Index>();
  idx->name = indexName;
  // Fields must exist before an index names them. FieldByName throws on an unknown name before the
  // index is added, so the table stays as it was.
  for (const auto& fn : fieldNames) idx->fields.push_back(FieldByName(fn));
  indexes_.push_back(std::move(idx));
}

void MemTable::SetActiveIndex(const std::string& indexName) {
  activeIndex_ = -1;
  activeIndexName_.clear();
  if (!indexName.empty()) {
    for (size_t i = 0; i < indexes_.size(); ++i)
      if (indexes_[i]->name == indexName) activeIndex_ = static_cast<int>(i);
    if (activeIndex_ < 0) throw Error("Index '" + indexName + "' not found in " + name_);
    activeIndexName_ = indexName;
  }
  // The inverse belongs to the active order alone. The orders of the indexes are kept, so
  // switching back to one that is still valid costs no new sort.
  inverseValid_ = false;
  ++generation_;
}

std::vector<std::string> MemTable::IndexNames() const {
  std::vector<std::string> out;
  for (const auto& i : indexes_) out.push_back(i->name);
  return out;
}

int MemTable::FieldIndex(std::string_view fieldName) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == fieldName) return static_cast<int>(i);
  return -1;
}

int MemTable::FieldByName(std::string_view fieldName) const {
  const int f = FieldIndex(fieldName);
  if (f < 0) throw Error(name_ + ": Field '" + std::string(fieldName) + "' not found");
  return f;
}

std::string MemTable::DisplayName(int f) const {
  const auto& d = Field(f);
  return d.displayLabel.empty() ? d.name : d.displayLabel;
}

// Drops rows, orders and cursor but keeps the field and index definitions and the choice of active
// index, so the table can be filled again at once. A pending new row is lost, not posted.
void MemTable::Close() {
  for (auto& c : columns_) c->Clear();
  for (auto& i : indexes_) {
    i->order.clear();
    i->order.shrink_to_fit();
    i->dirty = true;
  }
  rows_ = committedRows_ = 0;
  state_ = State::Browse;
  cursorRow_ = editRow_ = -1;
  inverse_.clear();
  inverseValid_ = false;
  open_ = false;
  ++generation_;
}

void MemTable::Open() { open_ = true; }

void MemTable::Reserve(int rows) {
  // Shown columns are skipped because they hold no storage of their own.
  for (auto& c : columns_)
    if (!c->shown) c->Reserve(static_cast<size_t>(rows));
}

// ---- order

const MemTable::Index* MemTable::ActiveIndex() const {
  return activeIndex_ < 0 ? nullptr : indexes_[static_cast<size_t>(activeIndex_)].get();
}

// Goes through slots, so shown fields sort like stored ones. The first field that differs decides;
// two nulls count as equal and pass on to the next field.
int MemTable::CompareRows(const Index& index, int a, int b) const {
  for (int f : index.fields) {
    const Slot sa = CellSlot(f, static_cast<size_t>(a)), sb = CellSlot(f, static_cast<size_t>(b));
    const bool na = sa.Null(), nb = sb.Null();
    if (na || nb) {
      if (na && nb) continue;
      return na ? -1 : 1;  // nulls first
    }
    switch (columns_[static_cast<size_t>(f)]->type) {
      case FieldType::Integer: {
        const int32_t x = sa.Int(), y = sb.Int();
        if (x != y) return x < y ? -1 : 1;
        break;
      }
      case FieldType::String: {
        // Compares byte by byte as unsigned codes, not by the alphabet of a language; upper and
        // lower case differ.
        const int r = sa.Str().compare(sb.Str());
        if (r != 0) return r < 0 ? -1 : 1;
        break;
      }
      default: {
        const double x = sa.Real(), y = sb.Real();
        if (x != y) return x < y ? -1 : 1;
        break;
      }
    }
  }
  return 0;
}

// Orders by one or two Integer fields through packed 64-bit keys: a null sorts
// first (key 0 of a one-field index); the row number breaks ties, so the order is
// stable. False when the index does not qualify (other types, more fields, or a
// null in a two-field key); the generic sort then does the work.
bool MemTable::SortByPackedKeys(const Index& index) const {
  const auto& fl = index.fields;
  if (fl.empty() || fl.size() > 2) return false;
  for (int f : fl)
    if (columns_[static_cast<size_t>(f)]->type != FieldType::Integer) return false;
  const bool two = fl.size() == 2;
  const size_t n = static_cast<size_t>(committedRows_);
  // Flipping the sign bit makes unsigned order match signed order: the smallest int32 becomes 0,
  // -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000.
  auto biased = [](int32_t v) { return static_cast<uint64_t>(static_cast<uint32_t>(v) ^ 0x80000000u); };
  struct Keyed {
    uint64_t key;
    int row;
  };
  std::vector<Keyed> keyed(n);
  for (size_t r = 0; r < n; ++r) {
    uint64_t key;
    const Slot s1 = CellSlot(fl[0], r);
    if (two) {
      const Slot s2 = CellSlot(fl[1], r);
      // Two 32-bit values fill the whole key, so no value is left over to stand for null. Leaving
      // here is harmless to the fallback, as index.order is written only after all keys are built.
      if (s1.Null() || s2.Null()) return false;
      key = (biased(s1.Int()) << 32) | biased(s2.Int());
    } else {
      // Adding 1 keeps 0 free for null: the smallest int32 gets key 1 and so still sorts behind
      // the nulls.
      key = s1.Null() ? 0 : biased(s1.Int()) + 1;
    }
    keyed[r] = {key, static_cast<int>(r)};
  }
  // std::sort is not stable by itself; comparing the row numbers on equal keys gives the same
  // result as the stable sort in EnsureOrder.
  std::sort(keyed.begin(), keyed.end(),
            [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.row < b.row; });
  for (size_t p = 0; p < n; ++p) index.order[p] = keyed[p].row;
  return true;
}

// Called from const methods, so reading by position can write the mutable order. Callers use
// index.order only after this.
void MemTable::EnsureOrder(const Index& index) const {
  if (!index.dirty && static_cast<int>(index.order.size()) == committedRows_) return;
  index.order.resize(static_cast<size_t>(committedRows_));
  // Row order is the starting point for both outcomes: it is already the answer when the rows
  // prove to be sorted, and it lets stable_sort keep equal keys in insertion order.
  std::iota(index.order.begin(), index.order.end(), 0);
  bool sorted = true;
  // One linear pass over neighbours saves the sort for rows that were added in key order, and
  // stops at the first pair out of order.
  for (int r = 1; r < committedRows_ && sorted; ++r)
    if (CompareRows(index, r - 1, r) > 0) sorted = false;
  if (!sorted && !SortByPackedKeys(index)) {
    std::stable_sort(index.order.begin(), index.order.end(),
                     [&](int a, int b) { return CompareRows(index, a, b) < 0; });
  }
  index.dirty = false;
}

void MemTable::EnsureInverse() const {
  if (inverseValid_ && static_cast<int>(inverse_.size()) == committedRows_) return;
  inverse_.resize(static_cast<size_t>(committedRows_));
  const Index* idx = ActiveIndex();
  if (idx) {
    EnsureOrder(*idx);
    // Turns position -> row into row -> position: the order {2, 0, 1} gives the inverse {1, 2, 0},
    // so row 2 is at position 0.
    for (int p = 0; p < committedRows_; ++p) inverse_[static_cast<size_t>(idx->order[static_cast<size_t>(p)])] = p;
  } else {
    std::iota(inverse_.begin(), inverse_.end(), 0);
  }
  inverseValid_ = true;
}

int MemTable::RowAt(int position) const {
  // Counts committed rows only, so a pending new row has no position until Post.
  if (position < 0 || position >= committedRows_) return -1;
  const Index* idx = ActiveIndex();
  if (!idx) return position;
  EnsureOrder(*idx);
  return idx->order[static_cast<size_t>(position)];
}

int MemTable::PositionOf(int row) const {
  if (row < 0 || row >= committedRows_) return -1;
  EnsureInverse();
  return inverse_[static_cast<size_t>(row)];
}

// A change in the number of rows affects every index, whatever its fields, unlike a changed value,
// for which TouchField marks just the indexes that use the field.
void MemTable::RowsChanged() {
  for (auto& i : indexes_) i->dirty = true;
  inverseValid_ = false;
  ++generation_;
}

void MemTable::TouchField(int f) {
  if (state_ == State::Insert && editRow_ == rows_ - 1) {
    // The pending row is in no order yet; Post marks the orders.
    return;
  }
  for (size_t i = 0; i < indexes_.size(); ++i) {
    const auto& flds = indexes_[i]->fields;
    if (std::find(flds.begin(), flds.end(), f) != flds.end()) {
      indexes_[i]->dirty = true;
      // Only the active order is visible to views and to the inverse; another index just becomes
      // dirty and is sorted when it is next used.
      if (static_cast<int>(i) == activeIndex_) {
        inverseValid_ = false;
        ++generation_;
      }
    }
  }
}

// ---- cells

void MemTable::CheckRow(int row, int f) const {
  // Tests against rows_, not committedRows_, so that the pending new row can be read and written
  // by its number.
  if (row < 0 || row >= rows_ || f < 0 || f >= FieldCount())
    throw Error(name_ + ": no such row or field");
}

const MemTable::Column& MemTable::CellColumn(int row, int f) const {
  CheckRow(row, f);
  return *columns_[static_cast<size_t>(f)];
}

MemTable::Column& MemTable::CellColumn(int row, int f) {
  CheckRow(row, f);
  // Must come before the reference is taken: Materialize replaces the Column object, and a shown
  // column has no vectors to write into.
  Materialize(f);
  return *columns_[static_cast<size_t>(f)];
}

// Resolves a cell in at most two steps, since ShowFrom refuses a source field that is itself
// shown. The slot points into a column, so take a fresh one after a write instead of keeping it.
// Row and field are not checked here.
MemTable::Slot MemTable::CellSlot(int f, size_t row) const {
  const Column& c = *columns_[static_cast<size_t>(f)];
  if (!c.shown) return {&c, row};
  for (auto it = c.sources.rbegin(); it != c.sources.rend(); ++it) {
    const int32_t sr = (*it->rows)[row];
    // Only a missing row passes on to an earlier source. A mapped row whose value is null ends the
    // search, and the cell reads null, or 0 with nullAsZero.
    if (sr < 0) continue;
    if (sr >= it->table->committedRows_) throw Error(name_ + ": a shown row is missing from " + it->table->name_);
    Slot s;
    s.col = it->table->columns_[static_cast<size_t>(it->field)].get();
    s.row = static_cast<size_t>(sr);
    s.zero = it->nullAsZero;
    s.floorDate = c.type == FieldType::Date;
    if (c.type == FieldType::String) s.cut = static_cast<size_t>(c.size);
    return s;
  }
  return {};
}

bool MemTable::IsNull(int row, int f) const {
  CheckRow(row, f);
  return CellSlot(f, static_cast<size_t>(row)).Null();
}

int32_t MemTable::GetInteger(int row, int f) const {
  CheckRow(row, f);
  return CellSlot(f, static_cast<size_t>(row)).Int();
}

double MemTable::GetFloat(int row, int f) const {
  CheckRow(row, f);
  return CellSlot(f, static_cast<size_t>(row)).Real();
}

std::string_view MemTable::GetString(int row, int f) const {
  const Column& c = CellColumn(row, f);
  if (c.type != FieldType::String) return {};
  return CellSlot(f, static_cast<size_t>(row)).Str();
}

// Resolves the slot once for both the null test and the value. The output that does not fit the
// field's type is left untouched.
bool MemTable::ReadCell(int row, int f, double& number, std::string_view& text) const {
  CheckRow(row, f);
  const Slot s = CellSlot(f, static_cast<size_t>(row));
  if (s.Null()) return false;
  if (columns_[static_cast<size_t>(f)]->type == FieldType::String) text = s.Str();
  else number = s.Real();
  return true;
}

std::string MemTable::AsText(int row, int f) const {
  const Column& c = CellColumn(row, f);
  const Slot s = CellSlot(f, static_cast<size_t>(row));
  if (s.Null()) return {};
  switch (c.type) {
    case FieldType::Integer: return std::to_string(s.Int());
    case FieldType::String: return std::string(s.Str());
    case FieldType::Currency: {
      char buf[64];
      // Four decimals are printed and then trimmed: 12.5 gives "12.5000" and then "12.5"; 3 gives
      // "3.0000", "3." and then "3". The point stops the trimming, so the zeros of 100 survive.
      std::snprintf(buf, sizeof buf, "%.4f", s.Real());
      std::string s = buf;
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
      // A tiny negative such as -0.00001 prints as "-0.0000" and trims to "-0".
      if (s == "-0") s = "0";
      return s;
    }
    case FieldType::Date: return FormatDisplayDate(s.Real());
    case FieldType::DateTime: return FormatDisplayDateTime(s.Real());
  }
  return {};
}

void MemTable::SetNull(int row, int f) {
  Column& c = CellColumn(row, f);
  // The old value stays behind the flag; readers test isNull before they look at it.
  c.isNull[static_cast<size_t>(row)] = 1;
  TouchField(f);
}

void MemTable::SetInteger(int row, int f, int32_t value) {
  Column& c = CellColumn(row, f);
  const size_t r = static_cast<size_t>(row);
  switch (c.type) {
    case FieldType::Integer:
          c.ints[r] = value;
      c.isNull[r] = 0;
      TouchField(f);
      return;
    case FieldType::String: SetString(row, f, std::to_string(value)); return;
    default: SetFloat(row, f, value); return;
  }
}

void MemTable::SetFloat(int row, int f, double value) {
  Column& c = CellColumn(row, f);
  const size_t r = static_cast<size_t>(row);
  switch (c.type) {
    case FieldType::Integer: {
      const double v = RoundHalfEven(value);
      // The range is checked after rounding and before the cast, which is undefined for values
      // outside int32. Written as a negated test, it also rejects NaN, for which both comparisons
      // are false.
      if (!(v >= -2147483648.0 && v <= 2147483647.0)) throw ConvertError(W("Az érték túl nagy egy egész számhoz"));
      SetInteger(row, f, static_cast<int32_t>(v));
      return;
    }
    case FieldType::String: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", value);
      SetString(row, f, buf);
      return;
    }
    // Dates are stored as whole days, which LocateTest relies on when it compares them for exact
    // equality.
    case FieldType::Date: value = std::floor(value); [[fallthrough]];
    default:
          c.reals[r] = value;
      c.isNull[r] = 0;
      TouchField(f);
      return;
  }
}

void MemTable::SetDateTime(int row, int f, double serial) { SetFloat(row, f, serial); }

void MemTable::SetString(int row, int f, std::string_view value) {
  Column& c = CellColumn(row, f);
  const size_t r = static_cast<size_t>(row);
  switch (c.type) {
    case FieldType::String:
          if (value.size() > static_cast<size_t>(c.size)) value = value.substr(0, static_cast<size_t>(c.size));
      // The value may be a view of another cell of this column: storing adds chunks but does not
      // move existing ones, so the view stays readable during the copy.
      c.strs[r] = c.Store(value);
      c.isNull[r] = 0;
      TouchField(f);
      return;
    case FieldType::Integer: SetInteger(row, f, StrToInt(value)); return;
    // Points become commas first, so "12.5" and "12,5" reach StrToFloat as the same text.
    case FieldType::Currency: SetFloat(row, f, StrToFloat(ReplaceAll(value, ".", ","))); return;
    case FieldType::Date:
    case FieldType::DateTime: {
      double s;
      if (!TryParseDisplayDateTime(value, s))
        throw ConvertError("'" + std::string(value) + W("' nem érvényes dátum és időpont"));
      SetFloat(row, f, s);
      return;
    }
  }
}

// ---- editing

int MemTable::CurrentRowChecked() const {
  if (cursorRow_ < 0) throw Error(name_ + ": no current record");
  return cursorRow_;
}

void MemTable::Append() {
  if (state_ != State::Browse) Post();
  // Needed before the row is added: a shown column has no entries to push onto, and its row maps
  // need not cover one more row. Materialize also sizes its copy by rows_, which must still be the
  // old count.
  MaterializeAll();
  for (auto& c : columns_) c->PushNull();
  ++rows_;
  state_ = State::Insert;
  editRow_ = cursorRow_ = rows_ - 1;
}

void MemTable::Edit() {
  if (state_ == State::Edit && editRow_ == cursorRow_) return;
  // Ends a pending insert or the edit of another row first. If no row is current, the check below
  // throws after that Post has taken effect.
  if (state_ != State::Browse) Post();
  CurrentRowChecked();
  state_ = State::Edit;
  editRow_ = cursorRow_;
}

void MemTable::Post() {
  if (state_ == State::Insert) {
    // Here the new row becomes part of the table and gets a position. After an Edit nothing is
    // left to do for the orders, since each write has already marked them through TouchField.
    committedRows_ = rows_;
    RowsChanged();
  }
  state_ = State::Browse;
  editRow_ = -1;
}

void MemTable::Cancel() {
  if (state_ == State::Insert) {
    // The pending row is the last entry of every column and is in no order yet, so popping it
    // leaves the indexes valid. The cursor then goes to the last row of the active order.
    for (auto& c : columns_) c->PopBack();
    --rows_;
    state_ = State::Browse;
    editRow_ = -1;
    cursorRow_ = committedRows_ > 0 ? RowAt(committedRows_ - 1) : -1;
    return;
  }
  // An edit is not undone: nothing edits a row it might have to restore.
  if (state_ == State::Edit) throw Error(name_ + ": an edit cannot be cancelled");
}

// ---- navigation

void MemTable::First() {
  if (state_ != State::Browse) Post();
  cursorRow_ = committedRows_ > 0 ? RowAt(0) : -1;
}

void MemTable::Next() {
  if (state_ != State::Browse) Post();
  if (cursorRow_ < 0) return;
  // The position is looked up afresh from the row. If an edit changed an active key field, the row
  // may have moved, and the walk goes on from its new place, which can skip rows or visit them
  // again.
  const int pos = PositionOf(cursorRow_);
  cursorRow_ = pos + 1 < committedRows_ ? RowAt(pos + 1) : -2;  // -2: past the end
}

bool MemTable::Eof() const { return cursorRow_ == -2 || committedRows_ == 0 || cursorRow_ == -1; }

int MemTable::RecNo() const {
  // A pending new row lies at or beyond committedRows_ and so reports 0.
  if (cursorRow_ < 0 || cursorRow_ >= committedRows_) return 0;
  return PositionOf(cursorRow_) + 1;
}

void MemTable::SetRecNo(int recNo) {
  if (state_ != State::Browse) Post();
  // Handled apart because std::clamp requires its lower bound not to exceed the upper one. With 10
  // rows, 0 becomes 1 and 99 becomes 10.
  if (committedRows_ == 0) {
    cursorRow_ = -1;
    return;
  }
  recNo = std::clamp(recNo, 1, committedRows_);
  cursorRow_ = RowAt(recNo - 1);
}

int MemTable::CurrentRow() const { return cursorRow_ >= 0 ? cursorRow_ : -1; }

// ---- lookups

int MemTable::FindKey(const std::string& indexName, std::initializer_list<int32_t> key) const {
  const Index* index = nullptr;
  for (const auto& i : indexes_)
    if (i->name == indexName) index = i.get();
  if (!index) throw Error("Index '" + indexName + "' not found in " + name_);
  // Fewer values than fields are allowed: the search then compares the leading fields only and
  // returns the first row with that prefix.
  if (key.size() > index->fields.size()) throw Error("Too many key values for index " + indexName);
  EnsureOrder(*index);
  // Compares a row with the key: <0 row before key, 0 equal, >0 after.
  auto cmp = [&](int row) {
    size_t k = 0;
    for (int32_t want : key) {
      const int f = index->fields[k++];
      const Slot s = CellSlot(f, static_cast<size_t>(row));
      // Placing a null before any wanted value agrees with CompareRows; the binary search needs
      // both to order rows the same way.
      if (s.Null()) return -1;  // nulls sort first
      double have;
      switch (columns_[static_cast<size_t>(f)]->type) {
        case FieldType::Integer: have = s.Int(); break;
        case FieldType::String: return -1;
        default: have = s.Real(); break;
      }
      if (have != want) return have < want ? -1 : 1;
    }
    return 0;
  };
  const auto& ord = index->order;
  // Finds the first row not before the key, in O(log n) comparisons. That row may lie after the
  // key, so equality is tested separately.
  auto it = std::partition_point(ord.begin(), ord.end(), [&](int row) { return cmp(row) < 0; });
  if (it == ord.end() || cmp(*it) != 0) return -1;
  return *it;
}

bool MemTable::Locate(int f, std::string_view text) {
  // Built before Post, so text that cannot be converted throws while a pending row or edit is
  // still open.
  const std::function<bool(int)> matches = LocateTest(f, text);
  if (state_ != State::Browse) Post();
  for (int pos = 0; pos < committedRows_; ++pos) {
    const int row = RowAt(pos);
    if (matches(row)) {
      cursorRow_ = row;
      return true;
    }
  }
  return false;
}

// Converts the text once and returns a test that is cheap per row. The test owns a copy of the
// text but refers to this table, so it must not outlive it; it reads the cell anew at each call
// and does not check the row.
std::function<bool(int row)> MemTable::LocateTest(int f, std::string_view text) const {
  if (f < 0 || f >= FieldCount()) throw Error(name_ + ": no such field");
  const FieldType type = columns_[static_cast<size_t>(f)]->type;
  int32_t wantInt = 0;
  double wantReal = 0;
  switch (type) {
    case FieldType::String: break;
    case FieldType::Integer: wantInt = StrToInt(text); break;
    case FieldType::Currency: wantReal = StrToFloat(ReplaceAll(text, ".", ",")); break;
    case FieldType::Date:
    case FieldType::DateTime: {
      // Brings ISO-style input to the display form: "2024-03-05T10:20" becomes "2024.03.05 10:20".
      const std::string t = ReplaceAll(ReplaceAll(text, "-", "."), "T", " ");
      if (!TryParseDisplayDateTime(t, wantReal))
        throw ConvertError("'" + std::string(text) + W("' nem érvényes dátum és időpont"));
      if (type == FieldType::Date) wantReal = std::floor(wantReal);
      break;
    }
  }
  return [this, f, type, wantInt, wantReal, prefix = std::string(text)](int row) {
    const Slot s = CellSlot(f, static_cast<size_t>(row));
    if (s.Null()) return false;
    switch (type) {
      case FieldType::String: return StartsWithNoCase(s.Str(), prefix);
      case FieldType::Integer: return s.Int() == wantInt;
      // Floating values are compared with a tolerance: half of the fourth decimal for Currency,
      // and half a second, as a fraction of a day, for DateTime.
      case FieldType::Currency: return std::fabs(s.Real() - wantReal) < 0.00005;
      case FieldType::DateTime: return std::fabs(s.Real() - wantReal) < 0.5 / 86400.0;
      default: return s.Real() == wantReal;
    }
  };
}

// ---- bulk

void MemTable::LoadFrom(const MemTable& source, Feedback* feedback) {
  // Runs before the source is read, so the source must be a different table.
  Close();
  Open();
  try {
    CopyRowsFrom(source, feedback);
  } catch (...) {
    // A failed conversion or a cancel partway would leave some fields filled and others null; the
    // table is emptied instead and the exception passed on.
    Close();
    Open();
    throw;
  }
}

void MemTable::CopyRowsFrom(const MemTable& source, Feedback* feedback) {
  auto letEventsThrough = [feedback] {
    if (feedback != nullptr) feedback->ProcessPendingEvents();
  };
  const int n = source.RecordCount();
  Reserve(n);
  std::vector<int> map(fields_.size(), -1);
  // Maps each field here to the source field of the same name; -1 leaves the column at the nulls
  // set by FillNull.
  for (size_t f = 0; f < fields_.size(); ++f) map[f] = source.FieldIndex(fields_[f].name);
  for (auto& c : columns_) {
    c->FillNull(static_cast<size_t>(n));
    letEventsThrough();
  }
  // Set before the copying, because SetString checks the row number against rows_.
  rows_ = committedRows_ = n;
  for (size_t f = 0; f < fields_.size(); ++f) {
    if (map[f] < 0) continue;
    Column& dst = *columns_[f];
    const FieldType srcType = source.columns_[static_cast<size_t>(map[f])]->type;
    for (int pos = 0; pos < n; ++pos) {
      if ((pos & 0xFFF) == 0) letEventsThrough();  // a big copy keeps the windows painting
      // The position in the source's active order becomes the physical row here, so that order
      // turns into this table's insertion order. A row still pending in the source is not copied.
      const size_t sr = static_cast<size_t>(source.RowAt(pos));
      const size_t dr = static_cast<size_t>(pos);
      const Slot src = source.CellSlot(map[f], sr);
      if (src.Null()) continue;
      if (dst.type == srcType || (IsFloatType(dst.type) && IsFloatType(srcType))) {
        dst.isNull[dr] = 0;
        switch (dst.type) {
          case FieldType::Integer: dst.ints[dr] = src.Int(); break;
          case FieldType::String: {
            std::string_view v = src.Str();
            if (v.size() > static_cast<size_t>(dst.size)) v = v.substr(0, static_cast<size_t>(dst.size));
            dst.strs[dr] = dst.Store(v);
            break;
          }
          case FieldType::Date: dst.reals[dr] = std::floor(src.Real()); break;
          default: dst.reals[dr] = src.Real(); break;
        }
      } else {
        // Differing types go through text: an Integer 5 becomes "5" and is parsed again by the
        // target field's rules. Text that does not convert throws, and LoadFrom then empties the
        // table.
        SetString(pos, static_cast<int>(f), source.AsText(static_cast<int>(sr), map[f]));
      }
    }
  }
  // The direct writes above bypass TouchField, so the orders must be marked here before RowAt uses
  // them.
  RowsChanged();
  cursorRow_ = n > 0 ? RowAt(0) : -1;
}

// ---- shown fields

void MemTable::ResetShownRows(int rows) {
  if (rows < 0) throw Error(name_ + ": negative row count");
  Close();
  Open();
  // Close has just reset shown and the sources, so it must run first. A shown column without
  // sources resolves to an empty slot, which reads null.
  for (auto& c : columns_) c->shown = true;
  rows_ = committedRows_ = rows;
  RowsChanged();
}

void MemTable::ShowFrom(int f, const MemTable& source, int sourceField, std::shared_ptr<const RowMap> rows,
                        bool nullAsZero) {
  if (f < 0 || f >= FieldCount() || sourceField < 0 || sourceField >= source.FieldCount())
    throw Error(name_ + ": no such field to show");
  Column& c = *columns_[static_cast<size_t>(f)];
  const Column& sc = *source.columns_[static_cast<size_t>(sourceField)];
  // The target must still be shown, so ResetShownRows has to come first and no write may have
  // materialized the field. The source must hold its values, because CellSlot reads the source
  // column's vectors directly.
  if (!c.shown || sc.shown || &source == this)
    throw Error(name_ + ": field " + fields_[static_cast<size_t>(f)].name + " cannot show " + source.name_ + "." +
                source.fields_[static_cast<size_t>(sourceField)].name);
  if (!(c.type == sc.type || (IsFloatType(c.type) && IsFloatType(sc.type))))
    throw Error(name_ + ": field " + fields_[static_cast<size_t>(f)].name + " is of another type than " +
                source.name_ + "." + source.fields_[static_cast<size_t>(sourceField)].name);
  // CellSlot indexes the map without a bounds check, so its length is verified here. It stays
  // sufficient because Append materializes shown fields before the table grows.
  if (!rows || rows->size() < static_cast<size_t>(rows_)) throw Error(name_ + ": the row map is too short");
  c.sources.push_back({&source, sourceField, std::move(rows), nullAsZero});
  TouchField(f);
}

bool MemTable::IsShown(int f) const {
  if (f < 0 || f >= FieldCount()) throw Error(name_ + ": no such field");
  return columns_[static_cast<size_t>(f)]->shown;
}

// Reads through CellSlot while the old column is still in place, then swaps in the copy, so an
// exception midway leaves the field shown as before. The values do not change, so no order is
// marked dirty. Afterwards the field no longer depends on its source tables or row maps.
void MemTable::Materialize(int f) {
  const Column& c = *columns_[static_cast<size_t>(f)];
  if (!c.shown) return;
  auto owned = std::make_unique<Column>(c.type, c.size);
  const size_t n = static_cast<size_t>(rows_);
  owned->FillNull(n);
  for (size_t r = 0; r < n; ++r) {
    const Slot s = CellSlot(f, r);
    if (s.Null()) continue;
    owned->isNull[r] = 0;
    switch (c.type) {
      case FieldType::Integer: owned->ints[r] = s.Int(); break;
      case FieldType::String: owned->strs[r] = owned->Store(s.Str()); break;
      default: owned->reals[r] = s.Real(); break;
    }
  }
  columns_[static_cast<size_t>(f)] = std::move(owned);
}

void MemTable::MaterializeAll() {
  for (int f = 0; f < FieldCount(); ++f)
    if (columns_[static_cast<size_t>(f)]->shown) Materialize(f);
}

}  // namespace varno
