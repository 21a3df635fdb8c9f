#pragma once
// Shared strings of a workbook: each distinct text once, in order of first use,
// found again by its bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace varno {

class StringPool {
 public:
  // The index of `s`, added when it is new.
  uint32_t Intern(std::string_view s);
  size_t Count() const { return count_; }
  std::string_view At(size_t i) const {
    return {bytes_.data() + offsets_[i], static_cast<size_t>(offsets_[i + 1] - offsets_[i])};
  }

 private:
  void Grow();

  std::vector<char> bytes_;
  std::vector<uint64_t> offsets_{0};
  struct Slot {
    uint32_t index = 0;  // of the text + 1; 0: empty
    uint32_t tag = 0;    // the upper half of its hash
  };
  std::vector<uint64_t> hashes_;
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace varno
