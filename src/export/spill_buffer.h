#pragma once
// Bytes kept in memory up to a limit, then in an unnamed temporary file in a given
// folder (it disappears with the process, whatever happens).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varno {

class SpillBuffer {
 public:
  // `folder` (native) and `target` (named in error messages) must outlive the buffer.
  SpillBuffer(const std::string* folder, const std::string* target) : folder_(folder), target_(target) {}
  SpillBuffer(SpillBuffer&& o) noexcept;
  SpillBuffer& operator=(SpillBuffer&&) = delete;
  ~SpillBuffer();

  // Throws FileError naming the target when the temporary file cannot be written.
  void Append(const uint8_t* p, size_t n);
  uint64_t Size() const { return onDisk_ + buf_.size(); }
  // Drops the content (and the temporary file).
  void Clear();

  // Hands the whole content to `sink(const uint8_t*, size_t)` in pieces.
  template <typename Sink>
  void CopyTo(Sink&& sink) {
    if (onDisk_ > 0) {
      std::vector<uint8_t> chunk(1 << 20);
      uint64_t pos = 0;
      while (pos < onDisk_) {
        const size_t got = ReadAt(pos, chunk.data(), chunk.size());
        sink(static_cast<const uint8_t*>(chunk.data()), got);
        pos += got;
      }
    }
    if (!buf_.empty()) sink(static_cast<const uint8_t*>(buf_.data()), buf_.size());
  }

 private:
  static constexpr size_t kLimit = 256 * 1024;

  void Flush();
  void Open();
  // Reads up to `n` bytes of the file part from `pos`; throws on a failed read.
  size_t ReadAt(uint64_t pos, uint8_t* p, size_t n);

  const std::string* folder_;
  const std::string* target_;
  std::vector<uint8_t> buf_;
  int fd_ = -1;
  uint64_t onDisk_ = 0;
};

}  // namespace varno
