#pragma once
// The lines of the document being checked, held once: the whole file in one
// buffer and the start offset of every line. The bytes stay as they are in the
// file (no code page conversion).
//
// A line ends at CR LF, at a CR alone or at an LF alone. A single line break at
// the very end of the file does not make an extra empty last line; any further
// empty lines at the end are lines. A line is read back with at most its first
// 4096 characters; the rest of a longer line is never seen.
#include <cstdint>
#include <string>
#include <string_view>

#include "checker/line_scan.h"
#include "common/feedback.h"

namespace varno::checker {

class DocumentLines {
 public:
  static constexpr size_t kMaxLineLength = 4096;

  // Reads the whole file at `path` (the file system's bytes, as every path in the program);
  // replaces the previous contents. Throws FileError when the file cannot be
  // read (the text names the file and the cause). With a `feedback`, events are
  // let through between slices of the reading and indexing, and a cancel throws
  // Cancelled (the lines are then empty).
  void Load(const std::string& path, Feedback* feedback = nullptr);
  // Takes the given bytes as the file's contents (used by tests).
  void Assign(std::string_view bytes);
  void Clear();

  int Count() const { return count_; }
  // The line at a 0-based index, at most kMaxLineLength characters; the empty
  // text at or past the end (and before the start). A line is followed by at
  // least kLinePadding readable bytes.
  std::string_view operator[](int index) const {
    if (index < 0 || index >= count_) return {};
    const uint64_t begin = Offset(index);
    uint64_t end = Offset(index + 1);
    // The line's own break: LF, CR or CR LF (a line never holds CR or LF itself).
    const char* const data = data_.get();
    if (end > begin && data[end - 1] == '\n') --end;
    if (end > begin && data[end - 1] == '\r') --end;
    uint64_t length = end - begin;
    if (length > kMaxLineLength) length = kMaxLineLength;
    return std::string_view(data + begin, static_cast<size_t>(length));
  }
  // Bytes of the file.
  uint64_t Size() const { return size_; }
  // Changes whenever the contents are replaced.
  uint64_t Generation() const { return generation_; }

 private:
  uint64_t Offset(int index) const {
    return wide_ ? offsets64_[index] : offsets32_[index];
  }
  void Index(Feedback* feedback);  // builds the offsets from data_/size_

  // A block of memory for large arrays: anonymous pages asked to be huge pages
  // where the system has them (far fewer page faults for a file of hundreds of
  // megabytes).
  class Block {
   public:
    Block() = default;
    explicit Block(size_t bytes);
    Block(Block&& other) noexcept { *this = std::move(other); }
    Block& operator=(Block&& other) noexcept;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block();
    char* get() const { return data_; }

   private:
    void Release();
    char* data_ = nullptr;
    size_t bytes_ = 0;
    bool mapped_ = false;
  };

  Block data_;
  uint64_t generation_ = 0;
  uint64_t size_ = 0;
  int count_ = 0;
  // count_ + 1 entries: the start of every line, then the end of the file. 32-bit
  // offsets for files below 4 GiB keep the index at 4 bytes a line.
  bool wide_ = false;
  Block offsets_;
  const uint32_t* offsets32_ = nullptr;
  const uint64_t* offsets64_ = nullptr;
};

}  // namespace varno::checker
