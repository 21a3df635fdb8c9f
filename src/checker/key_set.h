#pragma once
// A table's primary keys, asked only whether a value is among them: an
// open-addressing hash set of 32-bit integers (4 bytes a slot, at most half full).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace varno::checker {

class TPrimaryKeys {
 public:
  // Adds the key; false when it was already there.
  bool Insert(int32_t key) {
    if (key == kFree) {
      if (hasFree_) return false;
      hasFree_ = true;
      ++size_;
      return true;
    }
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Slot(key);
    while (slots_[i] != kFree) {
      if (slots_[i] == key) return false;
      i = (i + 1) & mask_;
    }
    slots_[i] = key;
    ++size_;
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
  size_t Size() const { return size_; }
  // Every key, in ascending order.
  std::vector<int32_t> Sorted() const {
    std::vector<int32_t> out;
    if (hasFree_) out.push_back(kFree);
    for (const int32_t key : slots_)
      if (key != kFree) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
  }
  bool Empty() const { return size_ == 0; }
  void Clear() {
    std::vector<int32_t>().swap(slots_);
    mask_ = 0;
    size_ = 0;
    hasFree_ = false;
  }

 private:
  // The one value that marks a free slot is kept aside in a flag.
  static constexpr int32_t kFree = INT32_MIN;

  size_t Slot(int32_t key) const {
    // Fibonacci hashing spreads runs of consecutive keys.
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
  size_t size_ = 0;
  bool hasFree_ = false;
};

}  // namespace varno::checker
