#include "export/string_pool.h"

#include <functional>

namespace varno {

uint32_t StringPool::Intern(std::string_view s) {
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t h = std::hash<std::string_view>{}(s);
  const size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
    const uint32_t v = slots_[i];
    if (v == 0) {
      bytes_.insert(bytes_.end(), s.begin(), s.end());
      offsets_.push_back(bytes_.size());
      hashes_.push_back(static_cast<uint32_t>(h));
      slots_[i] = static_cast<uint32_t>(++count_);
      return static_cast<uint32_t>(count_ - 1);
    }
    if (hashes_[v - 1] == static_cast<uint32_t>(h) && At(v - 1) == s) return v - 1;
  }
}

void StringPool::Grow() {
  std::vector<uint32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (size_t k = 0; k < count_; ++k) {
    size_t i = hashes_[k] & mask;  // the low bits of the full hash, as Intern uses them
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<uint32_t>(k + 1);
  }
  slots_.swap(slots);
}

}  // namespace varno
