/*
 * Stores texts back to back in one byte vector and finds them through a hash table with linear
 * probing. Text i spans offsets_[i] to offsets_[i + 1], so its index stays the same when the table
 * grows.
 */
#include "export/string_pool.h"

#include <functional>

namespace varno {

uint32_t StringPool::Intern(std::string_view s) {
  // Keeps at least half the slots empty, so the probe below ends: with 1024 slots and 512 texts,
  // 513 * 2 exceeds 1024 and the table doubles first.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t h = std::hash<std::string_view>{}(s);
  const uint32_t tag = static_cast<uint32_t>(h >> 32);
  const size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.index == 0) {
      bytes_.insert(bytes_.end(), s.begin(), s.end());
      offsets_.push_back(bytes_.size());
      hashes_.push_back(h);
      slot = Slot{static_cast<uint32_t>(++count_), tag};
      return static_cast<uint32_t>(count_ - 1);
    }
    // The hash beside the index: most other texts are told apart without reading them.
    if (slot.tag == tag && At(slot.index - 1) == s) return slot.index - 1;
  }
}

void StringPool::Grow() {
  // Sizes stay powers of two, which the mask needs.
  std::vector<Slot> slots(slots_.empty() ? 1024 : slots_.size() * 2);
  const size_t mask = slots.size() - 1;
  for (size_t k = 0; k < count_; ++k) {
    size_t i = static_cast<size_t>(hashes_[k]) & mask;
    while (slots[i].index != 0) i = (i + 1) & mask;
    slots[i] = Slot{static_cast<uint32_t>(k + 1), static_cast<uint32_t>(hashes_[k] >> 32)};
  }
  slots_.swap(slots);
}

}  // namespace varno
