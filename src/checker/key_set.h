#pragma once
// A table's primary keys, asked only whether a value is among them.
//
// Keys of a table are mostly a dense run of numbers (1, 2, 3, ...): those are
// held in a bitmap over the range they fill, one bit a key, which stays in the
// processor's cache and is read in order as the keys come. Keys far from that
// range go to an open-addressing hash set (4 bytes a slot, at most half full).
// The bitmap grows, doubling, as long as it stays small next to the number of
// keys; every key is in exactly one of the two.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace varno::checker {

class TPrimaryKeys {
 public:
  // Adds the key; false when it was already there.
  bool Insert(int32_t key) {
    if (!InDense(key) && !GrowDenseFor(key)) {
      if (!sparse_.Insert(key)) return false;
      ++size_;
      return true;
    }
    uint64_t& word = dense_[Word(key)];
    const uint64_t bit = uint64_t{1} << Bit(key);
    if (word & bit) return false;
    word |= bit;
    ++size_;
    return true;
  }
  bool Contains(int32_t key) const {
    if (InDense(key)) return (dense_[Word(key)] >> Bit(key)) & 1u;
    return sparse_.Contains(key);
  }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  void Clear() { *this = TPrimaryKeys(); }

  // Every key, in ascending order.
  std::vector<int32_t> Sorted() const {
    std::vector<int32_t> out = sparse_.Keys();
    for (size_t w = 0; w < dense_.size(); ++w)
      for (uint64_t bits = dense_[w]; bits; bits &= bits - 1)
        out.push_back(static_cast<int32_t>(base_ + static_cast<int64_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)))));
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  // The hash set of the keys outside the bitmap's range.
  class HashSet {
   public:
    bool Insert(int32_t key) {
      if (key == kFree) {
        if (hasFree_) return false;
        hasFree_ = true;
        return true;
      }
      if ((count_ + 1) * 2 > slots_.size()) Grow();
      size_t i = Slot(key);
      while (slots_[i] != kFree) {
        if (slots_[i] == key) return false;
        i = (i + 1) & mask_;
      }
      slots_[i] = key;
      ++count_;
      return true;
    }
    bool Contains(int32_t key) const {
      if (key == kFree) return hasFree_;
      if (slots_.empty()) return false;
      size_t i = Slot(key);
      while (slots_[i] != kFree) {
        if (slots_[i] == key) return true;
        i = (i + 1) & mask_;
      }
      return false;
    }
    std::vector<int32_t> Keys() const {
      std::vector<int32_t> out;
      if (hasFree_) out.push_back(kFree);
      for (const int32_t key : slots_)
        if (key != kFree) out.push_back(key);
      return out;
    }

   private:
    // The one value that marks a free slot is kept aside in a flag.
    static constexpr int32_t kFree = INT32_MIN;

    size_t Slot(int32_t key) const {
      // Fibonacci hashing spreads patterned keys.
      const uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ull;
      return static_cast<size_t>(h >> 32) & mask_;
    }
    void Grow() {
      const size_t capacity = slots_.empty() ? 64 : slots_.size() * 2;
      std::vector<int32_t> old;
      old.swap(slots_);
      slots_.assign(capacity, kFree);
      mask_ = capacity - 1;
      for (const int32_t key : old)
        if (key != kFree) {
          size_t i = Slot(key);
          while (slots_[i] != kFree) i = (i + 1) & mask_;
          slots_[i] = key;
        }
    }

    std::vector<int32_t> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
    bool hasFree_ = false;
  };

  // The bitmap's range is [base_, base_ + 64 * dense_.size()); base_ is a
  // multiple of 64.
  bool InDense(int32_t key) const {
    const int64_t offset = static_cast<int64_t>(key) - base_;
    return offset >= 0 && offset < static_cast<int64_t>(dense_.size()) * 64;
  }
  size_t Word(int32_t key) const { return static_cast<size_t>((static_cast<int64_t>(key) - base_) >> 6); }
  unsigned Bit(int32_t key) const { return static_cast<unsigned>((static_cast<int64_t>(key) - base_) & 63); }

  static int64_t FloorTo64(int64_t v) { return v >= 0 ? v / 64 * 64 : -((-v + 63) / 64) * 64; }

  // Widens the bitmap to take `key` when it stays small next to the number of
  // keys: at most 32 bits a key (4 bytes, as the hash set's half-empty slots),
  // plus 64 KB. It doubles towards the key, so that a run of keys rebuilds it
  // only a few times.
  bool GrowDenseFor(int32_t key) {
    const int64_t at = FloorTo64(key);
    const int64_t end = base_ + static_cast<int64_t>(dense_.size()) * 64;
    // The least range holding the bitmap and the key ...
    const int64_t low = dense_.empty() ? at : std::min(base_, at);
    const int64_t high = dense_.empty() ? at + 64 : std::max(end, at + 64);
    // ... and the same doubled towards the key.
    const int64_t room = std::max<int64_t>(high - low, 4096);
    int64_t wantLow = low, wantHigh = high;
    if (dense_.empty() || key >= base_)
      wantHigh = std::min<int64_t>(low + 2 * room, int64_t{1} << 31);
    else
      wantLow = std::max<int64_t>(FloorTo64(high - 2 * room), INT32_MIN);
    const int64_t limit = 32 * (static_cast<int64_t>(size_) + 1) + (int64_t{1} << 19);
    if (wantHigh - wantLow > limit) {
      if (high - low > limit) return false;
      wantLow = low;
      wantHigh = high;
    }
    std::vector<uint64_t> grown(static_cast<size_t>((wantHigh - wantLow) / 64), 0);
    if (!dense_.empty()) std::copy(dense_.begin(), dense_.end(), grown.begin() + (base_ - wantLow) / 64);
    dense_.swap(grown);
    base_ = wantLow;
    // Keys of the hash set that the new range covers move into the bitmap.
    HashSet rest;
    for (const int32_t old : sparse_.Keys()) {
      if (InDense(old))
        dense_[Word(old)] |= uint64_t{1} << Bit(old);
      else
        rest.Insert(old);
    }
    sparse_ = std::move(rest);
    return true;
  }

  std::vector<uint64_t> dense_;
  int64_t base_ = 0;
  HashSet sparse_;
  size_t size_ = 0;
};

}  // namespace varno::checker
