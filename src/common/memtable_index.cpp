// The orders of the indexes, rebuilt lazily after a change, and the key lookup.
#include <algorithm>
#include <numeric>

#include "common/errors.h"
#include "common/memtable.h"
#include "common/memtable_storage.h"

namespace varno {

// Null means insertion order, where position and physical row are the same number.
const MemTable::Index* MemTable::ActiveIndex() const {
  return activeIndex_ < 0 ? nullptr : indexes_[static_cast<size_t>(activeIndex_)].get();
}

// The first key field that differs decides. A result of 0 means equal in all key fields, which
// lets the stable sort keep insertion order.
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
        // Texts compare by their bytes, with case significant, not by the rules of an alphabet.
        const int r = sa.Str().compare(sb.Str());
        if (r != 0) return r < 0 ? -1 : 1;
        break;
      }
      case FieldType::Currency: {
        const int64_t x = sa.Cur(), y = sb.Cur();
        if (x != y) return x < y ? -1 : 1;
        break;
      }
      case FieldType::Date:
      case FieldType::DateTime: {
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
  // Flipping the sign bit makes unsigned order agree with signed order: -1 becomes 0x7FFFFFFF and
  // 0 becomes 0x80000000.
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
      // Two values use all 64 bits, so no key is left to stand for a null. Nothing has been
      // written to index.order yet, so the generic sort still finds the rows in insertion order.
      if (s1.Null() || s2.Null()) return false;
      // The first field takes the high half and so decides before the second: (1, -1) gives
      // 0x80000001 followed by 7FFFFFFF.
      key = (biased(s1.Int()) << 32) | biased(s2.Int());
    } else {
      // Adding 1 keeps 0 free for null: the smallest int32 gets key 1. The sum is taken in 64
      // bits, so the largest value does not wrap.
      key = s1.Null() ? 0 : biased(s1.Int()) + 1;
    }
    keyed[r] = {key, static_cast<int>(r)};
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.row < b.row; });
  // BuildOrder has already sized index.order to n.
  for (size_t p = 0; p < n; ++p) index.order[p] = keyed[p].row;
  return true;
}

void MemTable::EnsureOrder(const Index& index) const {
  // The usual path takes no lock: a set flag read with acquire also makes the finished order
  // visible to this thread.
  if (index.ready.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> lock(cacheMutex_);
  BuildOrder(index);
}

void MemTable::BuildOrder(const Index& index) const {
  if (index.ready.load(std::memory_order_relaxed)) return;  // built by another reader meanwhile
  index.order.resize(static_cast<size_t>(committedRows_));
  std::iota(index.order.begin(), index.order.end(), 0);
  bool sorted = true;
  // Rows often arrive in key order already; then this single pass is enough and the sort is
  // skipped. Equal neighbours count as sorted.
  for (int r = 1; r < committedRows_ && sorted; ++r)
    if (CompareRows(index, r - 1, r) > 0) sorted = false;
  if (!sorted && !SortByPackedKeys(index)) {
    std::stable_sort(index.order.begin(), index.order.end(),
                     [&](int a, int b) { return CompareRows(index, a, b) < 0; });
  }
  // Must stay the last step, since other threads read the order without the lock as soon as they
  // see the flag.
  index.ready.store(true, std::memory_order_release);
}

void MemTable::EnsureInverse() const {
  if (inverseReady_.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> lock(cacheMutex_);
  if (inverseReady_.load(std::memory_order_relaxed)) return;
  inverse_.resize(static_cast<size_t>(committedRows_));
  const Index* idx = ActiveIndex();
  if (idx) {
    // EnsureOrder would lock cacheMutex_ again, and a std::mutex held by the same thread must not
    // be locked twice. BuildOrder expects it to be held already.
    BuildOrder(*idx);
    // An order of {2, 0, 1} gives the inverse {1, 2, 0}: row 0 stands at position 1.
    for (int p = 0; p < committedRows_; ++p) inverse_[static_cast<size_t>(idx->order[static_cast<size_t>(p)])] = p;
  } else {
    std::iota(inverse_.begin(), inverse_.end(), 0);
  }
  inverseReady_.store(true, std::memory_order_release);
}

int MemTable::RowAt(int position) const {
  // The limit is committedRows_, so a pending new row is not reachable by position.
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

void MemTable::OrdersChanged() {
  // A write: no reader runs, so the flags need no ordering of their own.
  for (auto& i : indexes_) i->ready.store(false, std::memory_order_relaxed);
  inverseReady_.store(false, std::memory_order_relaxed);
}

void MemTable::RowsChanged() {
  OrdersChanged();
  // Raised even when no index is active, because the number of rows alone may have changed.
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
      indexes_[i]->ready.store(false, std::memory_order_relaxed);
      // Positions depend on the active index only. Another index that uses the field is just
      // marked, and FindKey rebuilds it when it is next asked.
      if (static_cast<int>(i) == activeIndex_) {
        inverseReady_.store(false, std::memory_order_relaxed);
        ++generation_;
      }
    }
  }
}

int MemTable::FindKey(const std::string& indexName, std::initializer_list<int32_t> key) const {
  const Index* index = nullptr;
  for (const auto& i : indexes_)
    if (i->name == indexName) index = i.get();
  if (!index) throw Error("Index '" + indexName + "' not found in " + name_);
  // Fewer values than key fields are allowed: the lookup then matches on the leading fields alone.
  if (key.size() > index->fields.size()) throw Error("Too many key values for index " + indexName);
  EnsureOrder(*index);
  // Compares a row with the key: <0 row before key, 0 equal, >0 after.
  auto cmp = [&](int row) {
    size_t k = 0;
    for (int32_t want : key) {
      const int f = index->fields[k++];
      const Slot s = CellSlot(f, static_cast<size_t>(row));
      // Agrees with CompareRows, which puts nulls first, and also keeps a null from ever counting
      // as a match.
      if (s.Null()) return -1;  // nulls sort first
      switch (columns_[static_cast<size_t>(f)]->type) {
        case FieldType::String: return -1;
        case FieldType::Integer: {
          const int32_t have = s.Int();
          if (have != want) return have < want ? -1 : 1;
          break;
        }
        case FieldType::Currency: {
          // The wanted whole number is widened to 64 bits before scaling, so 5 is compared as
          // 50000 and large values do not overflow.
          const int64_t have = s.Cur(), w = int64_t(want) * kCurrencyScale;
          if (have != w) return have < w ? -1 : 1;
          break;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
          const double have = s.Real();
          if (have != want) return have < want ? -1 : 1;
          break;
        }
      }
    }
    return 0;
  };
  const auto& ord = index->order;
  // The binary search relies on all rows before the key standing together at the front, which
  // holds because the index was sorted by these same fields. Among keys 10, 20, 20, 30 a search
  // for 20 stops at position 1, the earlier inserted of the two.
  auto it = std::partition_point(ord.begin(), ord.end(), [&](int row) { return cmp(row) < 0; });
  // The search also stops where a key would belong: looking for 25 lands on 30, which compares
  // greater, so the result is -1.
  if (it == ord.end() || cmp(*it) != 0) return -1;
  return *it;
}

}  // namespace varno
