#pragma once
// How an in-memory table holds its cells: one column per field, each a vector of
// its type's values and a vector of null flags, the texts in a pool of chunks;
// the place a cell's value is read from (Slot), and an index's order. Only the
// table's own files include this.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/currency.h"
#include "common/memtable.h"
#include "common/textutil.h"

namespace varno {

namespace memtable {

constexpr uint64_t kChunkBits = 20;  // 1 MiB text chunks
constexpr uint64_t kChunkSize = uint64_t(1) << kChunkBits;
constexpr uint64_t kLenBits = 24;

}  // namespace memtable

// The values of one column. Texts live in fixed-size chunks that never move, so
// views stay valid while the pool grows; a text cell is a packed (global offset,
// length) pair.
struct MemTable::Column {
  FieldType type;
  int size;
  std::vector<uint8_t> isNull;
  std::vector<int32_t> ints;     // Integer
  std::vector<int64_t> curs;     // Currency: ten-thousandths
  std::vector<double> reals;     // Date, DateTime: day serials
  std::vector<uint64_t> strs;    // String
  std::vector<std::unique_ptr<char[]>> chunks;
  uint64_t used = memtable::kChunkSize;  // offset inside the last chunk; full at start
  // A shown field holds no values: they are read from its sources.
  struct Source {
    const MemTable* table;
    int field;
    std::shared_ptr<const RowMap> rows;
    bool nullAsZero;
  };
  bool shown = false;
  std::vector<Source> sources;

  Column(FieldType t, int s) : type(t), size(s) {}

  // Calls `fn` with the vector of values of this column's type.
  template <typename Fn>
  void WithValues(Fn&& fn) {
    switch (type) {
      case FieldType::Integer: fn(ints); break;
      case FieldType::String: fn(strs); break;
      case FieldType::Currency: fn(curs); break;
      case FieldType::Date:
      case FieldType::DateTime: fn(reals); break;
    }
  }

  void PushNull() {
    isNull.push_back(1);
    WithValues([](auto& v) { v.emplace_back(); });
  }
  void FillNull(size_t n) {
    isNull.assign(n, 1);
    WithValues([n](auto& v) { v.assign(n, {}); });
  }
  void PopBack() {
    isNull.pop_back();
    WithValues([](auto& v) { v.pop_back(); });
  }
  void Reserve(size_t n) {
    isNull.reserve(n);
    WithValues([n](auto& v) { v.reserve(n); });
  }
  uint64_t Store(std::string_view v) {
    using namespace memtable;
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
    used += v.size();
    return (global << kLenBits) | v.size();
  }
  std::string_view View(uint64_t cell) const {
    using namespace memtable;
    const uint64_t len = cell & ((uint64_t(1) << kLenBits) - 1);
    if (len == 0) return {};
    const uint64_t global = cell >> kLenBits;
    return {chunks[global >> kChunkBits].get() + (global & (kChunkSize - 1)), static_cast<size_t>(len)};
  }
  void Clear() {
    isNull.clear();
    isNull.shrink_to_fit();
    WithValues([](auto& v) {
      v.clear();
      v.shrink_to_fit();
    });
    chunks.clear();
    used = memtable::kChunkSize;
    shown = false;
    sources.clear();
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
      case FieldType::Currency: return static_cast<int32_t>(col->curs[row] / kCurrencyScale);
      default: return static_cast<int32_t>(Real());
    }
  }
  double Real() const {
    if (!Has()) return 0;
    switch (col->type) {
      case FieldType::Integer: return col->ints[row];
      case FieldType::String: return 0;
      case FieldType::Currency: {
        const double v = CurrencyToDouble(col->curs[row]);
        return floorDate ? std::floor(v) : v;
      }
      default: return floorDate ? std::floor(col->reals[row]) : col->reals[row];
    }
  }
  int64_t Cur() const {
    if (!Has()) return 0;
    switch (col->type) {
      case FieldType::Currency: return col->curs[row];
      case FieldType::Integer: return int64_t(col->ints[row]) * kCurrencyScale;
      case FieldType::String: return 0;
      default: {
        int64_t v = 0;
        return TryCurrencyFromDouble(col->reals[row], v) ? v : 0;
      }
    }
  }
  std::string_view Str() const {
    if (!Has() || col->type != FieldType::String) return {};
    const std::string_view v = col->View(col->strs[row]);
    return v.size() > cut ? v.substr(0, cut) : v;
  }
};

// An index: its key fields and, built when first asked for after a change, the
// physical rows in key order. `ready` is set (with release) once the order is
// built and cleared by every write that may change it.
struct MemTable::Index {
  std::string name;
  std::vector<int> fields;
  mutable std::vector<int> order;
  mutable std::atomic<bool> ready{false};
};

// Inline: every read of a cell goes through it.
inline MemTable::Slot MemTable::CellSlot(int f, size_t row) const {
  const Column& c = *columns_[static_cast<size_t>(f)];
  if (!c.shown) return {&c, row};
  for (auto it = c.sources.rbegin(); it != c.sources.rend(); ++it) {
    const int32_t sr = (*it->rows)[row];
    if (sr < 0) continue;
    if (sr >= it->table->committedRows_) ShownRowMissing(*it->table);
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

}  // namespace varno
